#pragma once
// A clock the test moves by hand, for a window under test.
//
// It stands still until the test moves it. Each timeout armed on it is a
// source of the default main context that becomes ready only when `advance`
// moves the clock to its due time, so it runs from the main loop as a GLib
// timeout does (the same re-entrancy as in the program), and a busy machine
// cannot make it fire early or late relative to what the test looks at.
#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "lib/clock.hpp"

namespace tav::testing_window {

class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::int64_t start_ms) : now_(start_ms) {}
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  // Timeouts still pending (chains nobody cancels, such as a finished
  // animation's last step) go with the clock.
  ~ManualClock() override {
    for (Timeout* timeout : std::exchange(pending_, {})) {
      timeout->clock = nullptr;
      g_source_destroy(&timeout->source);
    }
  }

  std::int64_t now_ms() const override { return now_; }

  guint add_timeout(guint ms, GSourceFunc dispatch, gpointer data,
                    GDestroyNotify destroy) override {
    static GSourceFuncs funcs = {nullptr, nullptr, &Timeout::dispatch, &Timeout::finalize,
                                 nullptr, nullptr};
    GSource* source = g_source_new(&funcs, sizeof(Timeout));
    auto* timeout = reinterpret_cast<Timeout*>(source);
    timeout->clock = this;
    timeout->due = now_ + ms;
    timeout->order = next_order_++;
    timeout->fired = false;
    pending_.push_back(timeout);
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, dispatch, data, destroy);
    // Due already (a zero delay): the next turn of the loop runs it.
    g_source_set_ready_time(source, ms == 0 ? 0 : -1);
    const guint id = g_source_attach(source, nullptr);
    g_source_unref(source);
    return id;
  }

  // Moves the clock forward by `ms`, running every timeout that falls due on
  // the way, in the order of their due times (ties in the order they were
  // armed), each from the main loop with the clock standing at its due
  // time. Timeouts armed by those that run are included when they fall due
  // within the span, so a whole chain (an animation, a fitting series) runs.
  void advance(std::int64_t ms) {
    const std::int64_t target = now_ + std::max<std::int64_t>(ms, 0);
    while (Timeout* next = earliest_due_by(target)) {
      now_ = std::max(now_, next->due);
      GSource* source = &next->source;
      g_source_ref(source);
      g_source_set_ready_time(source, 0);
      const gint64 deadline = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
      while (!next->fired && !g_source_is_destroyed(source) && g_get_monotonic_time() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
      }
      const bool ran = next->fired || g_source_is_destroyed(source);
      g_source_unref(source);
      if (!ran) break;  // the main loop is stuck: the test's own wait reports it
      if (after_each) after_each();
    }
    now_ = std::max(now_, target);
  }

  // Runs after each timeout that `advance` ran, before the next one: the
  // fixture lets the window paint a frame here, as a screen would between
  // two ticks of a chain.
  std::function<void()> after_each;

  // Sets the time without running anything: a timeout that is due by then
  // runs at the next `advance` (`advance(0)` runs just those).
  void set(std::int64_t now_ms) { now_ = now_ms; }

  std::size_t pending() const { return pending_.size(); }

 private:
  struct Timeout {
    GSource source;  // first: GLib allocates the whole record
    ManualClock* clock;
    std::int64_t due;
    std::uint64_t order;
    bool fired;

    static gboolean dispatch(GSource* source, GSourceFunc callback, gpointer data) {
      reinterpret_cast<Timeout*>(source)->fired = true;
      g_source_set_ready_time(source, -1);
      return callback != nullptr ? callback(data) : G_SOURCE_REMOVE;
    }
    static void finalize(GSource* source) {
      auto* timeout = reinterpret_cast<Timeout*>(source);
      if (timeout->clock != nullptr) std::erase(timeout->clock->pending_, timeout);
    }
  };

  Timeout* earliest_due_by(std::int64_t target) const {
    Timeout* best = nullptr;
    for (Timeout* t : pending_) {
      if (t->due > target || t->fired || g_source_is_destroyed(&t->source)) continue;
      if (best == nullptr || t->due < best->due ||
          (t->due == best->due && t->order < best->order)) {
        best = t;
      }
    }
    return best;
  }

  std::int64_t now_;
  std::uint64_t next_order_ = 0;
  std::vector<Timeout*> pending_;
};

}  // namespace tav::testing_window
