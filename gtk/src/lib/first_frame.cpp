/*
 * Defers a callable until a widget's first painted frame: it waits for realize if needed, then for
 * the frame clock's next after-paint, then hands the body to an idle source. Each signal
 * connection owns its FirstFrameWait and frees it on disconnect, so handlers move what they need
 * out first.
 */
#include "lib/first_frame.hpp"

#include <memory>
#include <utility>

#include "lib/gobject_ptr.hpp"
#include "lib/main_loop.hpp"

namespace tav {
namespace {

// The frame clock exists only once the widget is realized: wait for the
// realize first, then for the clock's first after-paint.
struct FirstFrameWait {
  WeakObject widget;
  std::function<void()> body;
};

void free_wait(gpointer data, GClosure*) { delete static_cast<FirstFrameWait*>(data); }

void on_first_paint(GdkFrameClock* clock, gpointer data) {
  auto* wait = static_cast<FirstFrameWait*>(data);
  // Shared because the idle body must be copyable and WeakObject is not; the body is skipped if
  // the widget is finalized before the idle runs.
  auto widget = std::make_shared<WeakObject>(wait->widget.get().get());
  run_when_idle([widget, body = std::move(wait->body)] {
    if (widget->get()) body();
  });
  g_signal_handlers_disconnect_by_data(clock, data);  // frees wait
}

void wait_for_first_paint(GtkWidget* widget, FirstFrameWait* wait) {
  g_signal_connect_data(gtk_widget_get_frame_clock(widget), "after-paint",
                        G_CALLBACK(on_first_paint), wait, free_wait, GConnectFlags{});
}

void on_realize(GtkWidget* widget, gpointer data) {
  auto* wait = static_cast<FirstFrameWait*>(data);
  // The body moves into a new wait before the disconnect frees this one.
  auto* moved = new FirstFrameWait{WeakObject(widget), std::move(wait->body)};
  g_signal_handlers_disconnect_by_data(widget, data);  // frees wait
  wait_for_first_paint(widget, moved);
}

}  // namespace

void run_after_first_frame(GtkWidget* widget, std::function<void()> body) {
  auto* wait = new FirstFrameWait{WeakObject(widget), std::move(body)};
  if (gtk_widget_get_realized(widget)) {
    wait_for_first_paint(widget, wait);
  } else {
    g_signal_connect_data(widget, "realize", G_CALLBACK(on_realize), wait, free_wait,
                          GConnectFlags{});
  }
}

}  // namespace tav
