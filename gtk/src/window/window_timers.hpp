#pragma once
// Time-driven work of the window: the minute tick that keeps clocks and the
// now line current, the refresh of a window brought back to the front, and
// the settled-selection usage report.
#include <functional>
#include <optional>

#include "lib/clock.hpp"
#include "lib/main_loop.hpp"
#include "window/window_fwd.hpp"
#include "zone/zone.hpp"

namespace tav {

// Timeline start, whether now lies on the axis, and now's tile, as of the
// last render: the minute tick compares them to decide whether the view
// follows the clock.
struct RenderSignature {
  Instant start = 0;
  bool now_on_axis = false;
  std::int64_t now_hour = 0;
  friend bool operator==(const RenderSignature&, const RenderSignature&) = default;
};

struct SelectionSeen {
  bool present = false;
  Instant start = 0;
  Instant end = 0;
  friend bool operator==(const SelectionSeen&, const SelectionSeen&) = default;
};

struct WindowTimers {
  // Where the window reads the time and arms every timeout of its own: the
  // wall clock, or a clock a test drives to cross minute and hour boundaries
  // and to fire timers at will. Declared first, so it outlives the slots.
  ClockPtr clock = wall_clock();
  SourceSlot minute;
  SourceSlot debounce;  // the pending "tool_time_selected" report
  RenderSignature render_signature;
  std::optional<RenderSignature> activation_memo;
  SelectionSeen debounce_last;  // selection last seen by a render
};

// The window's current time in milliseconds.
Instant window_now(const MainWindow& window);

// The clock the window's timeouts run on.
Clock& window_clock(const MainWindow& window);

// Milliseconds from `now` to 20 ms after the next minute boundary (a whole
// minute and 20 ms when `now` lies on a boundary).
Instant minute_tick_delay(Instant now);

// Arms the tick for 20 ms after the next minute boundary; it re-arms itself.
void schedule_minute_tick(const MainWindowPtr& window);

// One tick: renders, and moves the strips with the clock when the current
// hour was in view, there is no selection, and the hour has just left the
// visible range.
void minute_tick(const MainWindowPtr& window);

// Renders and brings the current hour back into view (a later activation).
void refresh_window(const MainWindowPtr& window);

// "notify::is-active": notes where the clock stood when the window lost the
// focus, and refreshes it on return when the current hour moved meanwhile.
void on_window_active_changed(const MainWindowPtr& window);

// Reports a selection only once it stayed unchanged for 1.5 s, so dragging
// across hours sends one event.
void debounce_selection(const MainWindowPtr& window);

}  // namespace tav
