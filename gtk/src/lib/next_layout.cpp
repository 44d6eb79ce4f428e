#include "lib/next_layout.hpp"

#include <utility>

namespace tav {

bool LayoutSlot::start(GtkWidget* widget, std::function<void()> body) {
  cancel();
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
  if (clock == nullptr) return false;
  clock_ = keep_object(clock);
  body_ = std::move(body);
  // After the toolkit's own handlers, which allocate the window's widgets.
  handler_ = g_signal_connect_after(clock, "layout", G_CALLBACK(on_layout), this);
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_LAYOUT);
  return true;
}

void LayoutSlot::cancel() {
  if (handler_ != 0) g_signal_handler_disconnect(clock_.get(), std::exchange(handler_, 0));
  clock_.reset();
  body_ = nullptr;
}

void LayoutSlot::on_layout(GdkFrameClock*, gpointer data) {
  auto* slot = static_cast<LayoutSlot*>(data);
  // Taken out first: the body may start the slot again.
  std::function<void()> body = std::move(slot->body_);
  slot->cancel();
  if (body) body();
}

}  // namespace tav
