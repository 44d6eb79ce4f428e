/*
 * WallClock serves the Clock interface from the system clock and GLib's main-context timeouts;
 * wall_clock returns a new shared one.
 */
#include "lib/clock.hpp"

#include <chrono>

namespace tav {

std::int64_t WallClock::now_ms() const {
  // Truncated to whole milliseconds since the epoch.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

guint WallClock::add_timeout(guint ms, GSourceFunc dispatch, gpointer data,
                             GDestroyNotify destroy) {
  return g_timeout_add_full(G_PRIORITY_DEFAULT, ms, dispatch, data, destroy);
}

ClockPtr wall_clock() { return std::make_shared<WallClock>(); }

}  // namespace tav
