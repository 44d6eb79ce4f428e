/*
 * Turns pointer input on a tile strip into hour-level signals. A primary-button drag gesture and a
 * motion controller feed handlers that map x to an hour through hour_at_x and re-emit the result
 * as hour-pressed, hour-dragged, drag-ended, hover-moved and hover-left.
 * register_strip_input_signals must run during class set-up before any handler fires, because
 * every emission indexes the signal-id table it fills. The motion handlers also keep the strip's
 * pointer-inside flag current, which the strip uses to decide whether relabelling should re-query
 * its tooltip.
 */
#include "strip/strip_input.hpp"

#include <cstdint>
#include <optional>

namespace tav {
namespace {

// Indexes into the signal-id table; kSignalCount is the table size, not a signal.
enum StripSignal { kHourPressed, kHourDragged, kDragEnded, kHoverMoved, kHoverLeft, kSignalCount };
// Stays zero until register_strip_input_signals runs; emitting with a zero id would not reach any
// listener.
guint strip_signals[kSignalCount];

// The sequence is claimed only when the press lands on an hour; a press outside every tile is left
// unclaimed and emits nothing.
void on_drag_begin(GtkGestureDrag* gesture, double x, double, gpointer data) {
  auto* strip = TAVIMOREN_TILE_STRIP(data);
  if (const std::optional<std::uint32_t> hour = hour_at_x(strip, x)) {
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
    g_signal_emit(strip, strip_signals[kHourPressed], 0, *hour);
  }
}

void on_drag_update(GtkGestureDrag* gesture, double dx, double, gpointer data) {
  auto* strip = TAVIMOREN_TILE_STRIP(data);
  double start_x = 0;
  // drag-update reports only the offset from the start, so x is rebuilt from the start point:
  // start 100 and dx 30 give x 130.
  if (!gtk_gesture_drag_get_start_point(gesture, &start_x, nullptr)) return;
  const double x = start_x + dx;
  const std::optional<std::uint32_t> hour = hour_at_x(strip, x);
  // Dragging past the strip's ends maps to no hour, and that update is dropped rather than
  // reported.
  if (!hour) return;
  const bool second_half = strip_in_second_half(strip, x);
  g_signal_emit(strip, strip_signals[kHourDragged], 0, *hour, second_half ? TRUE : FALSE);
}

// This handler has no condition of its own and carries no hour.
void on_drag_end(GtkGestureDrag*, double, double, gpointer data) {
  g_signal_emit(data, strip_signals[kDragEnded], 0);
}

void on_motion(GtkEventControllerMotion*, double x, double, gpointer data) {
  auto* strip = TAVIMOREN_TILE_STRIP(data);
  strip_set_pointer_inside(strip, true);
  const std::optional<std::uint32_t> hour = hour_at_x(strip, x);
  // The signal is typed gint so that -1 can stand for a pointer over the strip but between or
  // beyond tiles.
  g_signal_emit(strip, strip_signals[kHoverMoved], 0, hour ? static_cast<gint>(*hour) : -1);
}

void on_leave(GtkEventControllerMotion*, gpointer data) {
  // The flag is cleared before listeners run, so a relabel they trigger does not re-query a
  // tooltip that cannot show.
  strip_set_pointer_inside(TAVIMOREN_TILE_STRIP(data), false);
  g_signal_emit(data, strip_signals[kHoverLeft], 0);
}

}  // namespace

// All five signals run last, have no class handler (offset 0) and no accumulator.
void register_strip_input_signals(GType type) {
  strip_signals[kHourPressed] = g_signal_new("hour-pressed", type, G_SIGNAL_RUN_LAST, 0, nullptr,
                                             nullptr, nullptr, G_TYPE_NONE, 1, G_TYPE_UINT);
  strip_signals[kHourDragged] =
      g_signal_new("hour-dragged", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
                   G_TYPE_NONE, 2, G_TYPE_UINT, G_TYPE_BOOLEAN);
  strip_signals[kDragEnded] = g_signal_new("drag-ended", type, G_SIGNAL_RUN_LAST, 0, nullptr,
                                           nullptr, nullptr, G_TYPE_NONE, 0);
  strip_signals[kHoverMoved] = g_signal_new("hover-moved", type, G_SIGNAL_RUN_LAST, 0, nullptr,
                                            nullptr, nullptr, G_TYPE_NONE, 1, G_TYPE_INT);
  strip_signals[kHoverLeft] = g_signal_new("hover-left", type, G_SIGNAL_RUN_LAST, 0, nullptr,
                                           nullptr, nullptr, G_TYPE_NONE, 0);
}

// Both controllers pass the strip as user data without taking a reference; they belong to the
// widget once added, so they end with it.
void add_strip_pointer_input(TavimorenTileStrip* strip) {
  GtkWidget* widget = GTK_WIDGET(strip);
  GtkGesture* drag = gtk_gesture_drag_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
  g_signal_connect(drag, "drag-begin", G_CALLBACK(on_drag_begin), strip);
  g_signal_connect(drag, "drag-update", G_CALLBACK(on_drag_update), strip);
  g_signal_connect(drag, "drag-end", G_CALLBACK(on_drag_end), strip);
  gtk_widget_add_controller(widget, GTK_EVENT_CONTROLLER(drag));
  GtkEventController* motion = gtk_event_controller_motion_new();
  g_signal_connect(motion, "motion", G_CALLBACK(on_motion), strip);
  g_signal_connect(motion, "leave", G_CALLBACK(on_leave), strip);
  gtk_widget_add_controller(widget, motion);
}

}  // namespace tav
