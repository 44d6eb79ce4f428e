#pragma once
// Owning and weak holders for GObject references, so every toolkit object the
// application keeps is released exactly once.
#include <glib-object.h>

#include <memory>
#include <utility>

namespace tav {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes ownership of a reference the caller already holds (a "transfer full"
// return value).
template <typename T>
GObjectPtr<T> adopt_object(T* object) {
  return GObjectPtr<T>(object);
}

// Adds a reference; a floating reference (a new widget) is sunk into it, so
// the holder stays valid however the widget is later parented or removed.
template <typename T>
GObjectPtr<T> keep_object(T* object) {
  if (object != nullptr) g_object_ref_sink(object);
  return GObjectPtr<T>(object);
}

// A copyable strong reference, for signal handlers (which must be copyable)
// that keep an object alive.
template <typename T>
std::shared_ptr<T> share_object(T* object) {
  g_object_ref(object);
  return std::shared_ptr<T>(object, [](T* held) { g_object_unref(held); });
}

// A weak reference that clears itself when the object is finalized.
class WeakObject {
 public:
  explicit WeakObject(gpointer object) { g_weak_ref_init(&ref_, object); }
  ~WeakObject() { g_weak_ref_clear(&ref_); }
  WeakObject(const WeakObject&) = delete;
  WeakObject& operator=(const WeakObject&) = delete;

  // A strong reference while the object lives, else empty.
  template <typename T = GObject>
  GObjectPtr<T> get() {
    return GObjectPtr<T>(static_cast<T*>(g_weak_ref_get(&ref_)));
  }

 private:
  GWeakRef ref_;
};

}  // namespace tav
