#pragma once
// One-shot main-loop sources that hold only a weak reference to their owner.
#include <gtk/gtk.h>

#include <functional>

namespace tav {

// Runs `callback` once from an idle source at the default idle priority,
// unless `object` has been finalized by then.
void add_weak_idle(gpointer object, std::function<void(GObject*)> callback);

// The same, but the idle is added only once the widget's first frame has been
// painted: for work the first frame does not need, which must not delay it.
void add_weak_idle_after_first_frame(GtkWidget* widget, std::function<void(GObject*)> callback);

}  // namespace tav
