#pragma once
// Connecting C++ callables to toolkit signals; the callable is freed with the
// connection.
#include <glib-object.h>

#include <functional>
#include <type_traits>
#include <utility>

namespace tav {

// For any signal whose arguments the handler does not need ("clicked",
// "show", "closed", "notify::<property>", a motion controller's "enter").
gulong connect_plain(gpointer instance, const char* signal, std::function<void()> handler);

namespace detail {

template <typename R, typename... Args>
struct SignalHandler {
  using Function = std::function<R(Args...)>;

  // The toolkit calls this with the emitting instance first, the signal's
  // own arguments next and the handler's data last; the types must be the
  // signal's exactly, since floating-point arguments travel in their own
  // registers.
  static R call(gpointer, Args... args, gpointer data) {
    return (*static_cast<Function*>(data))(args...);
  }

  static void free(gpointer data, GClosure*) { delete static_cast<Function*>(data); }
};

}  // namespace detail

// For signals whose arguments the handler reads: R and Args are the
// signal's return and argument types after the instance, e.g.
// connect_signal<gboolean, guint, guint, GdkModifierType>(controller,
// "key-pressed", ...).
// The handler's type is not deduced, so a lambda converts to it.
template <typename R, typename... Args>
gulong connect_signal(gpointer instance, const char* signal,
                      std::type_identity_t<std::function<R(Args...)>> handler) {
  using Handler = detail::SignalHandler<R, Args...>;
  return g_signal_connect_data(instance, signal, G_CALLBACK(Handler::call),
                               new typename Handler::Function(std::move(handler)), Handler::free,
                               GConnectFlags{});
}

}  // namespace tav
