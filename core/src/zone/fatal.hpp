#pragma once
// A broken internal invariant (a built-in file that does not parse, a row the
// index never produced) stops the program. The crash-report layer installs a
// hook that reports and flushes before the process ends.
#include <string_view>

namespace tav {

using FatalHook = void (*)(std::string_view message);

// Installs the hook run before the program stops; returns the previous one so
// a new hook can chain to it.
FatalHook set_fatal_hook(FatalHook hook);

// Writes "tavimoren: " and the message to standard error, runs the hook and aborts.
[[noreturn]] void fatal_invariant(std::string_view message);

}  // namespace tav
