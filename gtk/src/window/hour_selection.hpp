#pragma once
// Pointer and wheel input on the rows: selecting hours, hover, clicking
// away, day steps, back to now, strip animation, keeping a row in view and
// the row flash.
//
// Animations and scroll-into-view chains are never cancelled: each carries
// the generation it was started in and stops at its next tick once a newer
// request (or a wheel event) moved the generation on.
#include <gtk/gtk.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "lib/main_loop.hpp"
#include "strip/tile_strip.hpp"
#include "wheel/wheel.hpp"
#include "window/city_row.hpp"
#include "window/window_fwd.hpp"
#include "zone/zone.hpp"

namespace tav {

// From a press on a strip to the end of its drag.
struct DragState {
  bool active = false;
  Instant anchor = 0;  // start of the hour picked by the press
  bool half = false;   // the press left a 30-minute selection: the drag extends in halves
  Instant lo = 0;      // that selection, as it was when the drag began
  Instant hi = 0;
  std::size_t row = 0;
};

struct PointerInput {
  DragState drag;
  std::optional<std::uint32_t> hovered;
  bool hover_refresh_pending = false;
  bool scroll_began = false;  // a scroll gesture began since the last scroll event
  WheelState wheel;
  std::uint32_t scroll_generation = 0;
  std::uint32_t animation_generation = 0;
  // Where the running strip animation lands; none when no animation runs.
  std::optional<std::int64_t> animation_target;
  SourceSlot flash;  // the pending end of a row flash
};

struct WindowPoint {
  double x = 0;
  double y = 0;
};

// The day bar's buttons, the clear button, the window's click-away gesture
// and the list's wheel and scrolling.
void connect_hour_selection(const MainWindowPtr& window);

// A row's strip: press, drag, hover and leave.
void connect_strip_input(const MainWindowPtr& window, const RowWidgets& row, std::size_t index);

void start_drag_selection(const MainWindowPtr& window, std::size_t row, std::uint32_t hour);
void extend_drag_selection(const MainWindowPtr& window, std::uint32_t hour, bool second_half);
void end_drag_selection(MainWindow& window);

void set_hover_hour(MainWindow& window, std::optional<std::uint32_t> hour);

// Drops the selection and the temporary row; renders when either existed.
void clear_selection(const MainWindowPtr& window);

// direction -1: previous day, +1: next day.
void shift_day(const MainWindowPtr& window, int direction);
void back_to_now(const MainWindowPtr& window);

// Moves the strips to `target` in six eased steps over 150 ms, or at once
// when the toolkit's animations are off.
void animate_strip_offset(const MainWindowPtr& window, std::int64_t target);

// Ends a running strip animation where it stands: the strips were moved
// another way (a wheel step, a commit keeping an instant in view).
void stop_strip_animation(MainWindow& window);

// The first visible hour the strips show, or are on their way to while an
// animation runs: where the next day step or back-to-now starts from.
std::int64_t strip_destination(const MainWindow& window);

// Keeps `widget` (inside the rows box) in the list's view, again every
// 40 ms for `steps` more ticks while `generation` stays current.
void scroll_into_view(const MainWindowPtr& window, GtkWidget* widget, int steps,
                      std::uint32_t generation);

// Highlights a row for 1.2 s and keeps it in view while the list settles.
void flash_row(const MainWindowPtr& window, std::size_t row);

// A primary press anywhere in the window: clears the selection unless the
// press landed on a strip, a control, the selection bar or a tag form.
void on_rows_click(const MainWindowPtr& window, double x, double y);

// Positions are in the window's coordinates.
TavimorenTileStrip* strip_at_point(MainWindow& window, double x, double y);
std::optional<WindowPoint> pointer_position(MainWindow& window);
std::optional<std::uint32_t> hover_hour_at_pointer(MainWindow& window);

// One scroll event over the list; returns whether it was consumed (the
// strips moved or the gesture belongs to them).
bool scroll_strip(const MainWindowPtr& window, bool wheel_unit, bool shift, double x, double y,
                  double dx, double dy, std::int64_t time);

}  // namespace tav
