#include "window/commit.hpp"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "analytics.hpp"
#include "state/state.hpp"
#include "window/main_window.hpp"
#include "window/render_rows.hpp"

namespace tav {

namespace {

// A failed save and a failed move of an oversized file end alike: the change
// would silently vanish at the next start unless the person sees it.
void report_failed_save(const MainWindowPtr& window, const std::error_code& error) {
  report_use_error("Could not save the cities", error.message());
  show_save_failed(window);
}

// A file past the size that loads would refuse every save: it moves aside,
// once, and the save below writes a fresh one. False when it had to move and
// could not; the failure is printed and reported.
bool set_aside_oversized_or_report(const MainWindowPtr& window) {
  const std::filesystem::path& path = window->save_path;
  const SetAside aside = set_aside_oversized_state(path);
  if (!aside.moved_to && !aside.error) return true;
  std::cerr << "tavimoren: " << path.string() << " is larger than a state file can be ("
            << (kMaxStateFileBytes >> 20) << " MiB)";
  if (aside.moved_to) {
    std::cerr << "; moved it to " << aside.moved_to->string() << '\n';
    window->moved_state_access = aside.access;
    return true;
  }
  std::cerr << " and could not move it aside: " << aside.error.message() << '\n';
  report_failed_save(window, aside.error);
  return false;
}

}  // namespace

void save_state_or_report(const MainWindowPtr& window) {
  MainWindow& w = *window;
  if (w.save_path.empty()) return;
  if (!set_aside_oversized_or_report(window)) return;
  const std::error_code error = save_state(w.engine.state, w.save_path, w.save_hooks, w.moved_state_access);
  if (!error) {
    w.moved_state_access.reset();
    clear_save_failed(w);
    return;
  }
  std::cerr << "tavimoren: could not save " << w.save_path.string() << ": " << error.message()
            << '\n';
  report_failed_save(window, error);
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
