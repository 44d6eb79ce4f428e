// The minute tick and the refresh of a window brought back to the front.
#include <algorithm>

#include "window/main_window.hpp"

namespace tav {
namespace {

struct ClockPosition {
  std::int64_t now_hour;
  bool on_axis;
};

ClockPosition clock_position(const Timeline& timeline, Instant now) {
  const std::int64_t hour = floor_div(now - timeline.start, kMsPerHour);
  return {hour, hour >= 0 && hour < static_cast<std::int64_t>(timeline.hours)};
}

void minute_tick(const MainWindowPtr& window) {
  MainWindow& w = *window;
  const RenderSignature old = w.render_signature;
  render_rows(window);
  const RenderSignature now = w.render_signature;
  if (now.start != old.start || !now.now_on_axis || w.engine.selection ||
      (old.now_on_axis && old.now_hour == now.now_hour)) {
    return;
  }
  const std::int64_t first = strip_eff_first(*w.strips);
  const std::int64_t count = w.strips->count;
  if (!old.now_on_axis) return;
  const bool was_visible = old.now_hour >= first && old.now_hour < first + count;
  const bool is_visible = now.now_hour >= first && now.now_hour < first + count;
  if (!was_visible || is_visible) return;
  // The view follows the clock only when the user left the current hour in view.
  std::int64_t moved = first;
  if (now.now_hour < first) {
    moved = std::max<std::int64_t>(now.now_hour - 1, 0);
  } else {
    moved = now.now_hour - (std::max<std::int64_t>(count, 1) - 1);
  }
  set_strip_position(w.strips, static_cast<std::uint64_t>(std::max<std::int64_t>(moved, 0)));
}

struct WeakWindow {
  MainWindowWeak window;
};

gboolean on_minute_timer(gpointer data) {
  if (auto window = static_cast<WeakWindow*>(data)->window.lock()) {
    // Cleared first so re-arming does not remove the timer that is running.
    window->minute_timer = 0;
    minute_tick(window);
    schedule_minute_tick(window);
  }
  return G_SOURCE_REMOVE;
}

void free_weak_window(gpointer data) { delete static_cast<WeakWindow*>(data); }

}  // namespace

void schedule_minute_tick(const MainWindowPtr& window) {
  const Instant now = current_time_ms();
  const auto delay = static_cast<guint>(60'020 - floor_mod(now, 60'000));
  const guint id = g_timeout_add_full(G_PRIORITY_DEFAULT, delay, on_minute_timer,
                                      new WeakWindow{window}, free_weak_window);
  if (window->minute_timer != 0) g_source_remove(window->minute_timer);
  window->minute_timer = id;
}

void refresh_window(const MainWindowPtr& window) {
  MainWindow& w = *window;
  render_rows(window);
  Engine& engine = w.engine;
  const Instant now = current_time_ms();
  std::int64_t first = strip_eff_first(*w.strips);
  const std::int64_t count = w.strips->count;
  auto first_for = [&](std::int64_t now_hour) {
    return std::min(std::max<std::int64_t>(now_hour - 1, 0),
                    std::max<std::int64_t>(static_cast<std::int64_t>(engine.timeline.hours) - count, 0));
  };
  if (!engine.selection) {
    ClockPosition clock = clock_position(engine.timeline, now);
    if (!clock.on_axis) {
      engine.anchor = now;
      refresh_view(engine);
      clock = clock_position(engine.timeline, now);
      first = clock.on_axis ? first_for(clock.now_hour) : 0;
    } else if (clock.now_hour < first || clock.now_hour >= first + count) {
      first = first_for(clock.now_hour);
    }
  }
  set_strip_hours(w.strips, engine.timeline.hours);
  set_strip_position(w.strips, static_cast<std::uint64_t>(first));
  render_rows(window);
}

}  // namespace tav
