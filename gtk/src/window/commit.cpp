#include "window/commit.hpp"

#include <algorithm>
#include <iostream>
#include <string>

#include "analytics.hpp"
#include "window/main_window.hpp"
#include "window/render_rows.hpp"

namespace tav {

void save_state_or_report(const MainWindowPtr& window) {
  MainWindow& w = *window;
  if (w.save_path.empty()) return;
  const std::error_code error = save_state(w.engine.state, w.save_path);
  if (!error) {
    clear_save_failed(w);
    return;
  }
  std::cerr << "tavimoren: could not save " << w.save_path.string() << ": " << error.message()
            << '\n';
  report_use_error("Could not save the cities", error.message());
  // Unseen, the change would silently vanish at the next start.
  show_save_failed(window);
}

void commit_state(const MainWindowPtr& window, const std::function<void(Engine&)>& operation) {
  MainWindow& w = *window;
  Engine& engine = w.engine;
  const std::string zone_before = engine.timeline.zone;
  const auto hours = static_cast<std::int64_t>(std::max<std::size_t>(engine.timeline.hours, 1));
  const std::int64_t visible =
      std::min<std::int64_t>(std::max<std::uint32_t>(w.strips->count, 1), hours);
  const std::int64_t first = std::min<std::int64_t>(strip_eff_first(*w.strips), hours - visible);
  const Instant shown_first = tile_start(engine.timeline, first);

  operation(engine);
  if (home_zone(engine.state) != engine.timeline.zone) {
    refresh_view(engine);
    set_selection(engine, engine.selection);
  }
  save_state_or_report(window);
  if (engine.timeline.zone != zone_before) keep_instant_in_view(w, shown_first);
  render_rows(window);
}

}  // namespace tav
