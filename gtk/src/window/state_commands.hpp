#pragma once
// Window commands that change settings or saved cities, each through the
// commit step, and the usage events they send.
#include <adwaita.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "lib/gobject_ptr.hpp"
#include "state/state.hpp"
#include "window/window_fwd.hpp"

namespace tav {

// The cities a reset took out, kept until its undo notice ends (window/
// toasts.hpp); only the latest reset can be undone.
struct ResetUndo {
  SavedCities saved;
};

// Forgets the open tag form, emptying and hiding it when its row still has
// widgets.
void close_tag_form(MainWindow& window);

// "tool_city_added" with the zone, the source ("search" or "time") and the
// number of saved cities after the addition.
void track_city_added(MainWindow& window, std::string_view zone, std::string_view source);

// The style manager's colour scheme for a saved theme (absent: the system's).
void apply_color_scheme(const std::optional<Theme>& theme);

// Settings.
void set_clock(const MainWindowPtr& window, bool hour12);
void set_theme(const MainWindowPtr& window, std::optional<Theme> theme);
// A built-in language's code, or anything else for the environment's choice;
// re-labels the whole window in place.
void set_language(const MainWindowPtr& window, std::string_view code);

// Cities.
void make_home_city(const MainWindowPtr& window, std::size_t row);
void add_offered_city(const MainWindowPtr& window, const CityEntry& city);
void keep_temporary_city(const MainWindowPtr& window);
void remove_city_row(const MainWindowPtr& window, std::size_t row);

// Reset to the system zone's defaults, with a five-second undo.
void show_reset_popover(MainWindow& window);
void reset_cities_confirmed(const MainWindowPtr& window);
void undo_reset(const MainWindowPtr& window);

// Tags.
void show_tag_form(MainWindow& window, std::size_t row);
void add_tag_from_form(const MainWindowPtr& window, std::size_t row, TagKind kind,
                       const std::string& label);
void remove_tag(const MainWindowPtr& window, std::size_t row, std::size_t position);

}  // namespace tav
