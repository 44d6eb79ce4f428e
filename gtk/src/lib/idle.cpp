/*
 * Runs a callback once from an idle source unless its target GObject has been finalized,
 * optionally only after a widget's first painted frame. The first-frame path stages a
 * FirstFrameWait through realize and after-paint connections, each owning and freeing its wait on
 * disconnect, and ends in add_weak_idle.
 */
#include "lib/idle.hpp"

#include <memory>
#include <utility>

#include "lib/gobject_ptr.hpp"

namespace tav {
namespace {

struct WeakIdle {
  WeakObject target;
  std::function<void(GObject*)> callback;
};

gboolean run_weak_idle(gpointer data) {
  auto* idle = static_cast<WeakIdle*>(data);
  // The strong reference from get() keeps the target alive through the callback; the source
  // removes itself either way.
  if (auto object = idle->target.get()) idle->callback(object.get());
  return G_SOURCE_REMOVE;
}

void free_weak_idle(gpointer data) { delete static_cast<WeakIdle*>(data); }

// Waits for the first after-paint of a widget's frame clock, which exists
// only once the widget is realized.
struct FirstFrameWait {
  WeakObject target;
  std::function<void(GObject*)> callback;
};

void free_first_frame_wait(gpointer data, GClosure*) { delete static_cast<FirstFrameWait*>(data); }

void on_first_paint(GdkFrameClock* clock, gpointer data) {
  auto* wait = static_cast<FirstFrameWait*>(data);
  // The callback moves into the new idle before the disconnect frees the wait; a finalized widget
  // drops it.
  if (auto object = wait->target.get()) add_weak_idle(object.get(), std::move(wait->callback));
  // Frees wait: nothing of it may be used after this.
  g_signal_handlers_disconnect_by_data(clock, data);
}

void wait_for_first_paint(GtkWidget* widget, FirstFrameWait* wait) {
  g_signal_connect_data(gtk_widget_get_frame_clock(widget), "after-paint",
                        G_CALLBACK(on_first_paint), wait, free_first_frame_wait, GConnectFlags{});
}

void on_realize(GtkWidget* widget, gpointer data) {
  auto* wait = static_cast<FirstFrameWait*>(data);
  auto* moved = new FirstFrameWait{WeakObject(widget), std::move(wait->callback)};
  g_signal_handlers_disconnect_by_data(widget, data);  // frees wait
  wait_for_first_paint(widget, moved);
}

}  // namespace

void add_weak_idle_after_first_frame(GtkWidget* widget, std::function<void(GObject*)> callback) {
  auto* wait = new FirstFrameWait{WeakObject(widget), std::move(callback)};
  // A realized widget already has its frame clock; otherwise the clock exists only after realize.
  if (gtk_widget_get_realized(widget)) {
    wait_for_first_paint(widget, wait);
  } else {
    g_signal_connect_data(widget, "realize", G_CALLBACK(on_realize), wait, free_first_frame_wait,
                          GConnectFlags{});
  }
}

void add_weak_idle(gpointer object, std::function<void(GObject*)> callback) {
  auto* idle = new WeakIdle{WeakObject(object), std::move(callback)};
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, run_weak_idle, idle, free_weak_idle);
}

}  // namespace tav
