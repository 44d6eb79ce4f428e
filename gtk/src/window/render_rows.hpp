#pragma once
// Bringing the widgets in line with the model: one rows view is derived and
// every room shows its part of it.
#include <cstdint>

#include "window/window_fwd.hpp"
#include "zone/zone.hpp"

namespace tav {

// Rebuilds the rows only when the list of cities (with home and tags) or the
// temporary row changed; otherwise updates them in place.
void render_rows(const MainWindowPtr& window);

// The strips' tiles, now line and selection for the current position.
void refresh_all_strips(MainWindow& window);
void update_strip_labels(MainWindow& window);
void update_day_label(MainWindow& window);

// Makes `first` the first visible hour, after the strips learnt the axis's
// hour count.
void show_first_hour(MainWindow& window, std::int64_t first);

// Puts the instant's hour in the first column, moving the time window there
// when it lies outside (after the home zone changed).
void keep_instant_in_view(MainWindow& window, Instant t);

}  // namespace tav
