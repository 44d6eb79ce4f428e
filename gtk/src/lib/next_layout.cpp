#include "lib/next_layout.hpp"

#include <utility>

namespace tav {

bool LayoutSlot::start(GtkWidget* widget, Body body) {
  cancel();
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
  if (clock == nullptr) return false;
  widget_ = keep_object(widget);
  clock_ = keep_object(clock);
  body_ = std::move(body);
  // After the toolkit's own handlers, which allocate the window's widgets.
  layout_handler_ = g_signal_connect_after(clock, "layout", G_CALLBACK(on_layout), this);
  // Before the toolkit's own handler, which destroys the window's surface
  // and its clock.
  unrealize_handler_ = g_signal_connect(widget, "unrealize", G_CALLBACK(on_unrealize), this);
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_LAYOUT);
  return true;
}

void LayoutSlot::cancel() {
  if (layout_handler_ != 0) {
    g_signal_handler_disconnect(clock_.get(), std::exchange(layout_handler_, 0));
  }
  if (unrealize_handler_ != 0) {
    g_signal_handler_disconnect(widget_.get(), std::exchange(unrealize_handler_, 0));
  }
  clock_.reset();
  widget_.reset();
  body_ = nullptr;
}

void LayoutSlot::finish(bool laid_out) {
  // Taken out first: the body may start the slot again.
  Body body = std::move(body_);
  cancel();
  if (body) body(laid_out);
}

void LayoutSlot::on_layout(GdkFrameClock*, gpointer data) {
  static_cast<LayoutSlot*>(data)->finish(true);
}

void LayoutSlot::on_unrealize(GtkWidget*, gpointer data) {
  static_cast<LayoutSlot*>(data)->finish(false);
}

}  // namespace tav
