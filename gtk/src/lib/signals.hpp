#pragma once
// Connecting C++ callables to toolkit signals; the callable is freed with the
// connection.
#include <glib-object.h>

#include <functional>

namespace tav {

// For any signal whose arguments the handler does not need ("clicked",
// "show", "closed", a motion controller's "enter" with its coordinates).
gulong connect_plain(gpointer instance, const char* signal, std::function<void()> handler);

// For "notify::<property>".
gulong connect_notify(gpointer instance, const char* signal, std::function<void()> handler);

}  // namespace tav
