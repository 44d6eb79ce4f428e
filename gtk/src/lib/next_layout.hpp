#pragma once
// Work that needs the sizes a change has queued: run right after the next
// layout of a widget's window, before that frame is painted, so what it sets
// shows in the same frame (the toolkit lays the window out again first).
#include <gtk/gtk.h>

#include <functional>

#include "lib/gobject_ptr.hpp"

namespace tav {

// Owns one pending wait, as a SourceSlot (lib/main_loop.hpp) owns a pending
// source: starting it again replaces the body, and destroying the slot ends
// the wait. The body runs at most once.
class LayoutSlot {
 public:
  LayoutSlot() = default;
  ~LayoutSlot() { cancel(); }
  LayoutSlot(const LayoutSlot&) = delete;
  LayoutSlot& operator=(const LayoutSlot&) = delete;

  // False, with nothing pending, while `widget` has no frame clock (it is
  // not realized: nothing of it is laid out).
  bool start(GtkWidget* widget, std::function<void()> body);
  void cancel();
  bool pending() const { return handler_ != 0; }

 private:
  static void on_layout(GdkFrameClock* clock, gpointer data);

  GObjectPtr<GdkFrameClock> clock_;
  gulong handler_ = 0;
  std::function<void()> body_;
};

}  // namespace tav
