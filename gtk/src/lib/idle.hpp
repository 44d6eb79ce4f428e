#pragma once
// One-shot main-loop sources that hold only a weak reference to their owner.
#include <glib-object.h>

#include <functional>

namespace tav {

// Runs `callback` once from an idle source at the default idle priority,
// unless `object` has been finalized by then.
void add_weak_idle(gpointer object, std::function<void(GObject*)> callback);

}  // namespace tav
