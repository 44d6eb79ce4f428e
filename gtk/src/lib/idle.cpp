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
  if (auto object = idle->target.get()) idle->callback(object.get());
  return G_SOURCE_REMOVE;
}

void free_weak_idle(gpointer data) { delete static_cast<WeakIdle*>(data); }

}  // namespace

void add_weak_idle(gpointer object, std::function<void(GObject*)> callback) {
  auto* idle = new WeakIdle{WeakObject(object), std::move(callback)};
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, run_weak_idle, idle, free_weak_idle);
}

}  // namespace tav
