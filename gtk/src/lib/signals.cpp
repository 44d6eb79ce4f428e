#include "lib/signals.hpp"

#include <utility>

namespace tav {
namespace {

using Handler = std::function<void()>;

void free_handler(gpointer data, GClosure*) { delete static_cast<Handler*>(data); }

void run_plain(gpointer, gpointer data) { (*static_cast<Handler*>(data))(); }

void run_notify(GObject*, GParamSpec*, gpointer data) { (*static_cast<Handler*>(data))(); }

}  // namespace

gulong connect_plain(gpointer instance, const char* signal, std::function<void()> handler) {
  return g_signal_connect_data(instance, signal, G_CALLBACK(run_plain),
                               new Handler(std::move(handler)), free_handler, GConnectFlags{});
}

gulong connect_notify(gpointer instance, const char* signal, std::function<void()> handler) {
  return g_signal_connect_data(instance, signal, G_CALLBACK(run_notify),
                               new Handler(std::move(handler)), free_handler, GConnectFlags{});
}

}  // namespace tav
