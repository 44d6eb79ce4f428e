#pragma once
// The clock a window reads the time from and arms its timeouts on.
//
// The program runs on the wall clock and GLib's timeouts. A test gives its
// window a clock it drives itself (tests/manual_clock.hpp), so a timer fires
// when the test moves that clock past it, not after real time has passed on
// a machine that may be busy.
#include <glib.h>

#include <cstdint>
#include <memory>

namespace tav {

class Clock {
 public:
  virtual ~Clock() = default;

  // Milliseconds since the Unix epoch.
  virtual std::int64_t now_ms() const = 0;

  // Attaches a source to the default main context, at default priority,
  // that calls `dispatch` once `ms` milliseconds of this clock have passed;
  // `destroy` frees `data` when the source goes. Returns the source's id, so
  // g_source_remove cancels it as it cancels any other source.
  virtual guint add_timeout(guint ms, GSourceFunc dispatch, gpointer data,
                            GDestroyNotify destroy) = 0;
};

using ClockPtr = std::shared_ptr<Clock>;

// The system's time and GLib's timeouts.
class WallClock final : public Clock {
 public:
  std::int64_t now_ms() const override;
  guint add_timeout(guint ms, GSourceFunc dispatch, gpointer data, GDestroyNotify destroy) override;
};

ClockPtr wall_clock();

}  // namespace tav
