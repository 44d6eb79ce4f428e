/*
 * Turns pointer, wheel and button input into changes of the hour selection, the hover highlight
 * and the strips' shared offset, with `w.pointer` holding the state they share. A press on a strip
 * starts a drag from an anchor, moves extend it, and the drag's end closes it. The day buttons and
 * the now button move the engine's view, hand the new hours to the strips, and then animate the
 * offset. Each animation and each scroll-into-view chain carries a generation number, and bumping
 * that number stops any older timer chain from acting.
 */
#include "window/hour_selection.hpp"

#include <adwaita.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "lib/signals.hpp"
#include "view/view_position.hpp"
#include "window/main_window.hpp"
#include "window/window_timers.hpp"
#include "window/render_rows.hpp"

namespace tav {
namespace {

// One animation runs kAnimationSteps ticks of kAnimationTickMs each, 6 × 25 ms, about 150 ms from
// start to end.
constexpr int kAnimationSteps = 6;
constexpr guint kAnimationTickMs = 25;
// scroll_into_view tries once at once, then up to 12 more times 40 ms apart, so a new row has
// about half a second to get its allocation.
constexpr guint kScrollIntoViewTickMs = 40;
constexpr int kScrollIntoViewSteps = 12;
// A row keeps the flash class for 1.2 s, unless a newer flash removes it first.
constexpr guint kFlashMs = 1200;

// Every row's strip gets the same hour, so the highlight marks one column across all cities.
void set_hover_on_strips(MainWindow& w, std::optional<std::uint32_t> hover) {
  for (const RowWidgets& row : w.rows.rows) set_strip_hover(row.tile_strip(), hover);
}

// Reads the toolkit-wide setting. With no default settings this returns false, so every move jumps
// straight to its target.
bool animations_enabled() {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return false;
  gboolean enabled = FALSE;
  g_object_get(settings, "gtk-enable-animations", &enabled, nullptr);
  return enabled != FALSE;
}

// Drops out once the window is gone or the generation has moved on, because a newer animation or a
// direct move owns the offset then. The last step clears animation_target, so strip_destination
// reads the strip itself again. Earlier steps schedule step + 1 after one more tick.
void strip_animation_step(const MainWindowWeak& weak, std::int64_t from, std::int64_t target,
                          std::uint32_t generation, int step) {
  const MainWindowPtr window = weak.lock();
  if (!window || window->pointer.animation_generation != generation) return;
  const std::int64_t position = eased_strip_position(from, target, step, kAnimationSteps);
  set_strip_position(window->strips, static_cast<std::uint64_t>(position));
  if (step >= kAnimationSteps) window->pointer.animation_target.reset();
  if (step < kAnimationSteps) {
    run_after(window_clock(*window), kAnimationTickMs, [weak, from, target, generation, step] {
      strip_animation_step(weak, from, target, generation, step + 1);
    });
  }
}

// Controls, popovers, the selection bar and the tag forms keep the
// selection when pressed: they act on it or beside it.
bool keeps_selection(GtkWidget* widget) {
  // on_rows_click tests the picked widget and each of its ancestors, so a press anywhere inside a
  // button, a field or the selection bar keeps the selection.
  return TAVIMOREN_IS_TILE_STRIP(widget) || GTK_IS_BUTTON(widget) || GTK_IS_MENU_BUTTON(widget) ||
         GTK_IS_EDITABLE(widget) || GTK_IS_TEXT_VIEW(widget) || GTK_IS_POPOVER(widget) ||
         GTK_IS_HEADER_BAR(widget) || ADW_IS_HEADER_BAR(widget) ||
         gtk_widget_has_css_class(widget, "sel-info") ||
         gtk_widget_has_css_class(widget, "tag-form");
}

// Walks up from the widget so that a pick landing on something inside a strip still finds it.
// Returns null when no strip is found.
TavimorenTileStrip* strip_holding(GtkWidget* widget) {
  for (; widget != nullptr; widget = gtk_widget_get_parent(widget)) {
    if (TAVIMOREN_IS_TILE_STRIP(widget)) return TAVIMOREN_TILE_STRIP(widget);
  }
  return nullptr;
}

// Prefers the pointer's live position. Otherwise it uses the event's own position, which is in
// surface coordinates, and subtracts the surface transform to get window coordinates. With
// neither, the scroll is left to the list.
std::optional<WindowPoint> event_position(MainWindow& w, GdkEvent* event) {
  if (std::optional<WindowPoint> pointer = pointer_position(w)) return pointer;
  double x = 0;
  double y = 0;
  if (event == nullptr || !gdk_event_get_position(event, &x, &y)) return std::nullopt;
  double sx = 0;
  double sy = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(w.window.get()), &sx, &sy);
  return WindowPoint{x - sx, y - sy};
}

// Fails when the window point cannot be mapped into the strip's coordinates. The strip then turns
// the local x into an hour.
std::optional<std::uint32_t> hour_under(MainWindow& w, TavimorenTileStrip* strip, double x,
                                        double y) {
  graphene_point_t in_window = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
  graphene_point_t in_strip;
  if (!gtk_widget_compute_point(w.window.get(), GTK_WIDGET(strip), &in_window, &in_strip)) {
    return std::nullopt;
  }
  return hour_at_x(strip, in_strip.x);
}

// The flag is cleared first, so a later value change can queue the next refresh.
void refresh_hover(const MainWindowPtr& window) {
  MainWindow& w = *window;
  w.pointer.hover_refresh_pending = false;
  set_hover_hour(w, hover_hour_at_pointer(w));
}

// Returning TRUE stops the scroll here once scroll_strip consumed it. FALSE lets the scrolled
// window scroll the list itself.
gboolean on_list_scroll(const MainWindowPtr& window, GtkEventControllerScroll* controller,
                        double dx, double dy) {
  auto* base = GTK_EVENT_CONTROLLER(controller);
  GdkEvent* event = gtk_event_controller_get_current_event(base);
  const std::optional<WindowPoint> at = event_position(*window, event);
  if (!at) return FALSE;
  const bool shift = (gtk_event_controller_get_current_event_state(base) & GDK_SHIFT_MASK) != 0;
  const bool wheel = gtk_event_controller_scroll_get_unit(controller) == GDK_SCROLL_UNIT_WHEEL;
  const auto time = static_cast<std::int64_t>(gtk_event_controller_get_current_event_time(base));
  return scroll_strip(window, wheel, shift, at->x, at->y, dx, dy, time) ? TRUE : FALSE;
}

void connect_list_scrolling(const MainWindowPtr& window) {
  GtkWidget* scroller = window->rows.scroller.get();
  GtkEventController* scroll =
      gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
  // Capture phase lets this controller see each scroll before the scrolled window does, so it can
  // claim wheel steps for the strips.
  gtk_event_controller_set_propagation_phase(scroll, GTK_PHASE_CAPTURE);
  // Marks the start of a scroll sequence. The next scroll_strip reads the flag and resets it.
  connect_plain(scroll, "scroll-begin",
                weakly(window, [](const MainWindowPtr& w) { w->pointer.scroll_began = true; }));
  auto* scroll_controller = GTK_EVENT_CONTROLLER_SCROLL(scroll);
  connect_signal<gboolean, double, double>(
      scroll, "scroll",
      weakly(window, [scroll_controller](const MainWindowPtr& w, double dx, double dy) {
        return on_list_scroll(w, scroll_controller, dx, dy);
      }));
  gtk_widget_add_controller(scroller, scroll);

  // Scrolling the list under a resting pointer moves the highlight with it.
  GtkAdjustment* vertical = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller));
  connect_plain(vertical, "value-changed", weakly(window, [](const MainWindowPtr& w) {
                  // Coalesces the many value changes of one scroll into a single idle refresh.
                  if (w->pointer.hover_refresh_pending) return;
                  w->pointer.hover_refresh_pending = true;
                  run_when_idle(weakly(w, refresh_hover));
                }));
}

}  // namespace

void connect_hour_selection(const MainWindowPtr& window) {
  MainWindow& w = *window;
  connect_plain(w.day_bar.prev_button.get(), "clicked",
                weakly(window, [](const MainWindowPtr& win) { shift_day(win, -1); }));
  connect_plain(w.day_bar.next_button.get(), "clicked",
                weakly(window, [](const MainWindowPtr& win) { shift_day(win, +1); }));
  connect_plain(w.day_bar.now_button.get(), "clicked", weakly(window, back_to_now));
  connect_plain(w.selection_bar.clear_button.get(), "clicked", weakly(window, clear_selection));

  GtkGesture* click = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), GDK_BUTTON_PRIMARY);
  // Capture on the whole window: a press is seen before the widget under it acts, and
  // on_rows_click clears the selection unless that widget keeps it.
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(click), GTK_PHASE_CAPTURE);
  connect_signal<void, int, double, double>(
      click, "pressed", weakly(window, [](const MainWindowPtr& win, int, double x, double y) {
        on_rows_click(win, x, y);
      }));
  gtk_widget_add_controller(w.window.get(), GTK_EVENT_CONTROLLER(click));

  connect_list_scrolling(window);
}

// `index` is captured by value, so each strip reports the row position it had when it was
// connected.
void connect_strip_input(const MainWindowPtr& window, const RowWidgets& row, std::size_t index) {
  GtkWidget* strip = row.strip.get();
  connect_signal<void, guint>(strip, "hour-pressed",
                              weakly(window, [index](const MainWindowPtr& w, guint hour) {
                                start_drag_selection(w, index, hour);
                              }));
  connect_signal<void, guint, gboolean>(
      strip, "hour-dragged",
      weakly(window, [](const MainWindowPtr& w, guint hour, gboolean second_half) {
        extend_drag_selection(w, hour, second_half != FALSE);
      }));
  connect_plain(strip, "drag-ended",
                weakly(window, [](const MainWindowPtr& w) { end_drag_selection(*w); }));
  // The strip sends a negative hour for none, which becomes no hover.
  connect_signal<void, gint>(
      strip, "hover-moved", weakly(window, [](const MainWindowPtr& w, gint hour) {
        set_hover_hour(*w, hour >= 0 ? std::optional<std::uint32_t>(hour) : std::nullopt);
      }));
  connect_plain(strip, "hover-left", weakly(window, [](const MainWindowPtr& w) {
                  // Nothing hovered: returns early and skips redrawing every strip.
                  if (!w->pointer.hovered) return;
                  w->pointer.hovered.reset();
                  set_hover_on_strips(*w, std::nullopt);
                }));
}

// select_hour picks the selection and returns the drag's anchor. When that selection is exactly 30
// minutes long, the drag runs in half-hour mode, keeping the half's bounds and row so later moves
// extend it by halves. For example, a press that selected 14:30 to 15:00 is extended that way.
void start_drag_selection(const MainWindowPtr& window, std::size_t row, std::uint32_t hour) {
  MainWindow& w = *window;
  const Instant anchor = select_hour(w.engine, hour, row);
  DragState drag{true, anchor};
  const std::optional<Selection>& selection = w.engine.selection;
  if (selection && selection->end - selection->start == 30 * kMsPerMinute) {
    drag.half = true;
    drag.lo = selection->start;
    drag.hi = selection->end;
    drag.row = selection->row;
  }
  w.pointer.drag = drag;
  render_rows(window);
}

// Ignored unless a drag is active. It redraws only when the engine reports a change, so moving
// within the same hour costs nothing.
void extend_drag_selection(const MainWindowPtr& window, std::uint32_t hour, bool second_half) {
  MainWindow& w = *window;
  const DragState& drag = w.pointer.drag;
  if (!drag.active) return;
  const bool changed =
      drag.half ? select_half_hour_span(w.engine, drag.anchor, drag.lo, drag.hi, hour, second_half)
                : select_hour_span(w.engine, drag.anchor, hour);
  if (changed) render_rows(window);
}

// The anchor and bounds stay in place, but nothing reads them until the next press sets a new
// drag.
void end_drag_selection(MainWindow& w) {
  w.pointer.drag.active = false;
  w.pointer.drag.half = false;
}

// No hover highlight shows while a selection exists. An unchanged hour returns early, leaving the
// strips untouched.
void set_hover_hour(MainWindow& w, std::optional<std::uint32_t> hour) {
  if (w.engine.selection) hour.reset();
  if (hour == w.pointer.hovered) return;
  w.pointer.hovered = hour;
  set_hover_on_strips(w, hour);
}

// Redraws only if a selection or a pending one existed, so a click with nothing selected redraws
// nothing.
void clear_selection(const MainWindowPtr& window) {
  MainWindow& w = *window;
  const bool had = w.engine.selection.has_value() || w.engine.pending.has_value();
  set_selection(w.engine, std::nullopt);
  if (had) render_rows(window);
}

void shift_day(const MainWindowPtr& window, int direction) {
  MainWindow& w = *window;
  const std::int64_t count = w.strips->count;
  // From where a running animation lands, so a step taken while the strips
  // still move is a whole day from what the user is about to see.
  const Instant target = day_step_target(w.engine.timeline, strip_destination(w), direction);
  // bring_into_view may move the engine's timeline and returns the first tile to show. The strips
  // therefore take the timeline's hours before the offset animates to that tile.
  const std::int64_t first =
      bring_into_view(w.engine, target, count, 0, TileChoice::starting_at_or_after);
  set_strip_hours(w.strips, w.engine.timeline.hours);
  animate_strip_offset(window, first);
  render_rows(window);
}

// Takes the same steps as shift_day, but around the window's current time.
void back_to_now(const MainWindowPtr& window) {
  MainWindow& w = *window;
  const std::int64_t first = bring_into_view(w.engine, window_now(w), w.strips->count, 1);
  set_strip_hours(w.strips, w.engine.timeline.hours);
  animate_strip_offset(window, first);
  render_rows(window);
}

// Bumping the generation makes every queued strip_animation_step return at once. Clearing the
// target makes strip_destination fall back to the strip's own position.
void stop_strip_animation(MainWindow& w) {
  ++w.pointer.animation_generation;
  w.pointer.animation_target.reset();
}

// Where the strips are headed. During an animation this is its target, clamped to the strip's
// current range of 0 to max_first; otherwise it is the current first tile.
std::int64_t strip_destination(const MainWindow& w) {
  const std::int64_t first = strip_eff_first(*w.strips);
  if (!w.pointer.animation_target) return first;
  return std::clamp<std::int64_t>(*w.pointer.animation_target, 0, strip_max_first(*w.strips));
}

// Any earlier animation is stopped first, and a negative target becomes 0. With animations on and
// a real distance, step 1 runs after one tick, so 10 to 34 takes six 25 ms ticks. Otherwise the
// strip jumps at once.
void animate_strip_offset(const MainWindowPtr& window, std::int64_t target) {
  MainWindow& w = *window;
  stop_strip_animation(w);
  const std::uint32_t generation = w.pointer.animation_generation;
  const std::int64_t from = strip_eff_first(*w.strips);
  target = std::max<std::int64_t>(target, 0);
  if (animations_enabled() && from != target) {
    w.pointer.animation_target = target;
    run_after(window_clock(w), kAnimationTickMs,
              [weak = MainWindowWeak(window), from, target, generation] {
                strip_animation_step(weak, from, target, generation, 1);
              });
  } else {
    set_strip_position(w.strips, static_cast<std::uint64_t>(target));
  }
}

// Scrolls by the least needed: a row above the view is aligned to the top, and one below is
// aligned to the bottom. For example, with value 100, page 300, y 380 and h 60, the bottom is 440
// > 400, so the value becomes 140. A newer generation, a gone window or a gone widget ends the
// chain.
void scroll_into_view(const MainWindowPtr& window, GtkWidget* widget, int steps,
                      std::uint32_t generation) {
  MainWindow& w = *window;
  if (generation != w.pointer.scroll_generation) return;
  graphene_rect_t bounds;
  // A row built a moment ago has no allocation yet: the later ticks place it.
  if (gtk_widget_compute_bounds(widget, w.rows.rows_box.get(), &bounds) && bounds.size.height > 0) {
    GtkAdjustment* adjustment =
        gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(w.rows.scroller.get()));
    const double value = gtk_adjustment_get_value(adjustment);
    const double page = gtk_adjustment_get_page_size(adjustment);
    const double y = bounds.origin.y;
    const double h = bounds.size.height;
    if (value > y) {
      gtk_adjustment_set_value(adjustment, y);
    } else if (y + h > value + page) {
      gtk_adjustment_set_value(adjustment, y + h - page);
    }
  }
  if (steps <= 0) return;
  run_after(window_clock(w), kScrollIntoViewTickMs,
            [weak = MainWindowWeak(window), target = std::make_shared<WeakObject>(widget), steps,
             generation] {
              const MainWindowPtr strong = weak.lock();
              const GObjectPtr<GtkWidget> still = target->get<GtkWidget>();
              if (strong && still) scroll_into_view(strong, still.get(), steps - 1, generation);
            });
}

// Cancels the previous flash's timeout and removes the class from all rows, so only one row
// flashes. An out-of-range row leaves none flashing. The timeout holds the row weakly, so a
// removed row is skipped.
void flash_row(const MainWindowPtr& window, std::size_t row) {
  MainWindow& w = *window;
  w.pointer.flash.cancel();
  for (const RowWidgets& widgets : w.rows.rows)
    gtk_widget_remove_css_class(widgets.row.get(), "flash");
  if (row >= w.rows.rows.size()) return;
  GtkWidget* widget = w.rows.rows[row].row.get();
  gtk_widget_add_css_class(widget, "flash");
  scroll_into_view(window, widget, kScrollIntoViewSteps, ++w.pointer.scroll_generation);
  w.pointer.flash.start_timeout(
      window_clock(w), kFlashMs, [flashed = std::make_shared<WeakObject>(widget)] {
        if (const GObjectPtr<GtkWidget> still = flashed->get<GtkWidget>()) {
          gtk_widget_remove_css_class(still.get(), "flash");
        }
      });
}

// Only matters while something is selected. Picks the deepest widget under the press and walks up
// through its parents.
void on_rows_click(const MainWindowPtr& window, double x, double y) {
  MainWindow& w = *window;
  if (!w.engine.selection) return;
  for (GtkWidget* widget = gtk_widget_pick(w.window.get(), x, y, GTK_PICK_DEFAULT);
       widget != nullptr; widget = gtk_widget_get_parent(widget)) {
    if (keeps_selection(widget)) return;
  }
  clear_selection(window);
}

TavimorenTileStrip* strip_at_point(MainWindow& w, double x, double y) {
  return strip_holding(gtk_widget_pick(w.window.get(), x, y, GTK_PICK_DEFAULT));
}

// The device position is relative to the surface. Subtracting the surface transform gives window
// coordinates, the same ones hover and scrolling use.
std::optional<WindowPoint> pointer_position(MainWindow& w) {
  GtkNative* native = GTK_NATIVE(w.window.get());
  GdkSurface* surface = gtk_native_get_surface(native);
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(w.window.get()));
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (surface == nullptr || pointer == nullptr) return std::nullopt;
  double x = 0;
  double y = 0;
  if (!gdk_surface_get_device_position(surface, pointer, &x, &y, nullptr)) return std::nullopt;
  double sx = 0;
  double sy = 0;
  gtk_native_get_surface_transform(native, &sx, &sy);
  return WindowPoint{x - sx, y - sy};
}

// Gives no hour unless the pointer lies over a strip.
std::optional<std::uint32_t> hover_hour_at_pointer(MainWindow& w) {
  const std::optional<WindowPoint> at = pointer_position(w);
  if (!at) return std::nullopt;
  TavimorenTileStrip* strip = strip_at_point(w, at->x, at->y);
  return strip != nullptr ? hour_under(w, strip, at->x, at->y) : std::nullopt;
}

// Builds a WheelInput from the strips' offset and the deltas scaled to one tile's width in pixels.
// wheel_step decides the tile steps and whether the event is consumed, and its state is kept in
// w.pointer.wheel for the next event.
bool scroll_strip(const MainWindowPtr& window, bool wheel_unit, bool shift, double x, double y,
                  double dx, double dy, std::int64_t time) {
  MainWindow& w = *window;
  GtkWidget* picked = gtk_widget_pick(w.window.get(), x, y, GTK_PICK_DEFAULT);
  TavimorenTileStrip* over_strip = strip_holding(picked);
  GtkWidget* scroller = w.rows.scroller.get();
  const bool inside_list =
      picked != nullptr && (picked == scroller || gtk_widget_is_ancestor(picked, scroller));
  const double step = tile_step_pixels(w.strips->width, w.strips->count);
  const WheelDeltas deltas = scale_wheel_deltas(
      dx, dy, wheel_unit, step, gtk_widget_get_direction(scroller) == GTK_TEXT_DIR_RTL);

  const std::int64_t first = strip_eff_first(*w.strips);
  const std::int64_t max_first = strip_max_first(*w.strips);
  WheelInput input;
  input.dx = deltas.dx;
  input.dy = deltas.dy;
  input.time = time;
  input.position = first;
  input.max = max_first;
  input.step = step;
  input.shift_held = shift;
  input.discrete = deltas.discrete;
  input.over_strip = over_strip != nullptr;
  input.inside_list = inside_list;
  // Read once: the flag is reset as it is taken.
  input.gesture_began = std::exchange(w.pointer.scroll_began, false);
  const WheelStep result = wheel_step(input, w.pointer.wheel);
  w.pointer.wheel = result.state;

  // The list scrolls natively: an older scroll-into-view chain must not
  // pull it back.
  if (result.ignored && inside_list) ++w.pointer.scroll_generation;
  // The animation is stopped first so a pending tick cannot overwrite this move. The new offset is
  // clamped, so first 20 with steps -25 gives 0. The hover follows when the pointer is over a
  // strip.
  if (result.steps != 0) {
    stop_strip_animation(w);
    set_strip_position(w.strips, static_cast<std::uint64_t>(
                                     std::clamp<std::int64_t>(first + result.steps, 0, max_first)));
    if (over_strip != nullptr && !result.ignored) {
      set_hover_hour(w, hour_under(w, over_strip, x, y));
    }
  }
  return result.consumed;
}

}  // namespace tav
