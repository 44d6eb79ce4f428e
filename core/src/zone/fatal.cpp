/*
 * Prints a broken invariant to standard error, runs an optional process-wide hook, then aborts.
 */
#include "zone/fatal.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace tav {
namespace {
std::atomic<FatalHook> g_fatal_hook{nullptr};
}

FatalHook set_fatal_hook(FatalHook hook) { return g_fatal_hook.exchange(hook); }

void fatal_invariant(std::string_view message) {
  std::fprintf(stderr, "tavimoren: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  // The hook runs after the flush, so the message is already written even if the hook never
  // returns.
  if (FatalHook hook = g_fatal_hook.load()) hook(message);
  std::abort();
}

}  // namespace tav
