#pragma once
// The one main window: its record, held by a counted handle.
//
// The application's "activate" handler keeps the only lasting strong handle.
// Every signal handler, timer, idle and strip listener holds the window
// weakly (`weakly` below) and does nothing once the record is gone.
//
// The record groups the widgets of each concern; each group is built,
// labelled and updated by its own file:
//   header_bar      add-city button, language pill, main menu
//   search_popover  the add-city popover
//   search_dismissal  when the add-city popover closes
//   popover_tab_cycle  Tab going round inside it, as with a grab
//   reset_popover   the reset confirmation
//   day_bar         day navigation and the now pill
//   selection_bar   selection summary, copy and clear
//   copy_menu       the copy menu under the copy button
//   rows_list       the stack, the scrolled rows and the empty page
//   rows_place      where the list stands across a change of its rows
//   time_room       the name columns' room for the widest time text
//   city_row        one city row (built from a row view, updated in place)
//   window_timers   minute tick, refresh and the selection report
//   toasts          the window's notices, one at a time (notice_bar shows them)
// and the window as a whole by window_build (tree and connections),
// render_rows (model to widgets), commit (saving model changes),
// window_texts (every interface text), window_size (fitting),
// menu_rebuild (the header's two menus replaced once no menu is shown) and
// focus_guard (where the focus goes when the focused control goes away).
#include <adwaita.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine.hpp"
#include "lib/clock.hpp"
#include "lib/gobject_ptr.hpp"
#include "state/state.hpp"
#include "strip/strip_shared.hpp"
#include "window/copy_menu.hpp"
#include "window/day_bar.hpp"
#include "window/header_bar.hpp"
#include "window/hour_selection.hpp"
#include "window/window_fwd.hpp"
#include "window/reset_popover.hpp"
#include "window/rows_list.hpp"
#include "window/search_dismissal.hpp"
#include "window/search_popover.hpp"
#include "window/search_results.hpp"
#include "window/selection_bar.hpp"
#include "window/state_commands.hpp"
#include "window/toasts.hpp"
#include "window/window_size.hpp"
#include "window/window_timers.hpp"

namespace tav {

struct WindowOptions {
  AppState state;
  std::filesystem::path save_path;
};

using UsageSink = std::function<void(std::string_view event, nlohmann::ordered_json properties)>;

struct MainWindow final : StripHooks, std::enable_shared_from_this<MainWindow> {
  WidgetRef window;
  HeaderBar header;
  SearchPopover search;
  SearchResults search_results;
  ResetPopover reset;
  DayBar day_bar;
  SelectionBar selection_bar;
  CopyMenu copy_menu;
  RowsList rows;
  StripSharedPtr strips;
  Engine engine;
  std::filesystem::path save_path;
  // The bits and group of a state file moved aside for its size, kept for
  // the file that replaces it until a save has written that file.
  std::optional<FileAccess> moved_state_access;
  // Seams for tests: what each save of the state does with its temporary
  // files (empty in the program).
  WriteHooks save_hooks;
  std::optional<UsageSink> usage_sink;
  WindowTimers timers;
  SearchDismissal search_dismissal;  // after `timers`: its sources run on their clock
  WindowFitting fitting;
  Notices notices;
  PointerInput pointer;

  void strips_laid_out() override;
  void strips_moved(std::uint32_t requested) override;
};

// Wraps a window operation for a signal handler or a main-loop source: the
// result holds the window weakly and does nothing (returning a default
// value) once it is gone. `body` takes the window handle first, then the
// handler's own arguments.
template <typename Body>
auto weakly(const MainWindowPtr& window, Body body) {
  return [weak = MainWindowWeak(window), body](auto... args) {
    using Result = decltype(body(std::declval<const MainWindowPtr&>(), args...));
    if (const MainWindowPtr strong = weak.lock()) return body(strong, args...);
    return Result();
  };
}

// Builds and wires the window and returns it unpresented. It reads the time
// from `clock` and arms its timeouts on it; none means the wall clock.
MainWindowPtr build_window(AdwApplication* application, WindowOptions options,
                           ClockPtr clock = nullptr);
void install_usage_tracker(MainWindow& window);
void track_window_opened(MainWindow& window);
void send_usage(MainWindow& window, std::string_view event, nlohmann::ordered_json properties);

Instant current_time_ms();

}  // namespace tav
