#include "lib/signals.hpp"

#include <utility>

namespace tav {
namespace {

using Handler = std::function<void()>;

void free_handler(gpointer data, GClosure*) { delete static_cast<Handler*>(data); }

// Connected swapped, so the handler's data comes first whatever arguments
// the signal passes (a handler reading it from second place would get a
// coordinate on platforms that pass floating-point arguments on the stack).
void run_handler(gpointer data) { (*static_cast<Handler*>(data))(); }

}  // namespace

gulong connect_plain(gpointer instance, const char* signal, std::function<void()> handler) {
  return g_signal_connect_data(instance, signal, G_CALLBACK(run_handler),
                               new Handler(std::move(handler)), free_handler, G_CONNECT_SWAPPED);
}

}  // namespace tav
