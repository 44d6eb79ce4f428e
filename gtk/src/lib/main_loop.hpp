#pragma once
// One-shot main-loop sources: the one way this program runs something later.
//
// A body runs at most once. A SourceSlot owns the pending source of one job
// (the minute tick, a debounce): arming it again replaces the pending source,
// and destroying the slot removes it, so no source outlives the record that
// holds its slot. Bodies that act on a reference-counted record capture it
// weakly (see `weakly` in window/main_window.hpp) so a pending source never
// keeps its owner alive.
//
// Timeouts run on a Clock (lib/clock.hpp): the window passes its own, so the
// tests drive every timer of the window. Idle sources need no clock.
#include <glib.h>

#include <functional>

#include "lib/clock.hpp"

namespace tav {

class SourceSlot {
 public:
  SourceSlot() = default;
  ~SourceSlot() { cancel(); }
  SourceSlot(const SourceSlot&) = delete;
  SourceSlot& operator=(const SourceSlot&) = delete;

  // Runs `body` once after `ms` milliseconds of `clock`, at default
  // priority.
  void start_timeout(Clock& clock, guint ms, std::function<void()> body);
  // Runs `body` once from an idle source at default idle priority.
  void start_idle(std::function<void()> body);
  void cancel();
  bool pending() const { return id_ != 0; }

 private:
  friend struct SlotSource;
  guint id_ = 0;
};

// Sources nobody needs to cancel: chains that end themselves (an animation
// step checking its generation) and warm-ups.
void run_after(Clock& clock, guint ms, std::function<void()> body);
void run_when_idle(std::function<void()> body);

}  // namespace tav
