#pragma once
// Work that needs the sizes a change has queued: run right after the next
// layout of a widget's window, before that frame is painted, so what it sets
// shows in the same frame (the toolkit lays the window out again first).
#include <gtk/gtk.h>

#include <functional>

#include "lib/gobject_ptr.hpp"

namespace tav {

// Owns one pending wait, as a SourceSlot (lib/main_loop.hpp) owns a pending
// source: starting it again replaces the body, and cancelling it or
// destroying the slot ends the wait with the body unrun.
//
// Otherwise the body runs exactly once: with true right after the layout,
// or with false when the widget is unrealized first (its window closed).
// The frame clock goes with the widget's window, and the toolkit drops the
// clock's handlers as it does, so the wait cannot outlive the window.
class LayoutSlot {
 public:
  using Body = std::function<void(bool laid_out)>;

  LayoutSlot() = default;
  ~LayoutSlot() { cancel(); }
  LayoutSlot(const LayoutSlot&) = delete;
  LayoutSlot& operator=(const LayoutSlot&) = delete;

  // False, with nothing pending, while `widget` has no frame clock (it is
  // not realized: nothing of it is laid out).
  bool start(GtkWidget* widget, Body body);
  void cancel();

 private:
  static void on_layout(GdkFrameClock* clock, gpointer data);
  static void on_unrealize(GtkWidget* widget, gpointer data);
  // Ends the wait, then runs the body.
  void finish(bool laid_out);

  GObjectPtr<GtkWidget> widget_;
  GObjectPtr<GdkFrameClock> clock_;
  gulong layout_handler_ = 0;
  gulong unrealize_handler_ = 0;
  Body body_;
};

}  // namespace tav
