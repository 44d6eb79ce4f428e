#pragma once
// Connecting C++ callables to toolkit signals; the callable is freed with the
// connection.
#include <glib-object.h>

#include <functional>

namespace tav {

// For signals whose handler takes only the emitting instance ("clicked",
// "show", "closed", "activate", "stop-search").
gulong connect_plain(gpointer instance, const char* signal, std::function<void()> handler);

// For "notify::<property>".
gulong connect_notify(gpointer instance, const char* signal, std::function<void()> handler);

}  // namespace tav
