/*
 * Keeps the window in step with time: a self-rearming minute tick re-renders the rows and may
 * scroll the strips to follow the clock, a focus handler refreshes the view when the hour moved
 * while the window was in the background, and a debounce delays the selection usage report. Every
 * time read and timeout goes through the clock in w.timers, so a test clock drives them all.
 * Timeout callbacks are wrapped by weakly around the window. minute_tick reads
 * timers.render_signature before and after render_rows to see what the render changed.
 */
#include "window/window_timers.hpp"

#include <utility>

#include "view/view_position.hpp"
#include "window/main_window.hpp"
#include "window/render_rows.hpp"

namespace tav {

Instant window_now(const MainWindow& w) { return w.timers.clock->now_ms(); }

Clock& window_clock(const MainWindow& w) { return *w.timers.clock; }

// floor_mod keeps the remainder non-negative even for instants before the epoch. Example: now =
// 125,000 gives 60,020 - 5,000 = 55,020 ms, firing at 180,020; now = 120,000 gives the full
// 60,020.
Instant minute_tick_delay(Instant now) { return 60'020 - floor_mod(now, 60'000); }

void minute_tick(const MainWindowPtr& window) {
  MainWindow& w = *window;
  const RenderSignature old = w.timers.render_signature;
  render_rows(window);
  const RenderSignature now = w.timers.render_signature;
  // The view follows the clock only along the same axis, without a
  // selection, and when the user left the current hour in view.
  if (now.start != old.start || !old.now_on_axis || !now.now_on_axis || w.engine.selection) return;
  // follow_clock gets the hours before and after the tick plus the first visible tile; only when
  // it yields a position do the strips jump there.
  if (const std::optional<std::int64_t> first =
          follow_clock(old.now_hour, now.now_hour, strip_eff_first(*w.strips), w.strips->count)) {
    set_strip_position(w.strips, static_cast<std::uint64_t>(*first));
  }
}

void schedule_minute_tick(const MainWindowPtr& window) {
  // The delay is recomputed from the clock on every arming, so a late timeout does not carry its
  // lateness into the next tick.
  const auto delay = static_cast<guint>(minute_tick_delay(window_now(*window)));
  window->timers.minute.start_timeout(window_clock(*window), delay,
                                      weakly(window, [](const MainWindowPtr& w) {
                                        // The tick renders first and only then arms the next one,
                                        // so each run computes its delay from a fresh time.
                                        minute_tick(w);
                                        schedule_minute_tick(w);
                                      }));
}

void refresh_window(const MainWindowPtr& window) {
  MainWindow& w = *window;
  // The first render brings engine and strips up to the current time before the visibility check
  // reads them.
  render_rows(window);
  if (!w.engine.selection) {
    const Instant now = window_now(w);
    const std::int64_t count = w.strips->count;
    const AxisPoint clock = axis_point(w.engine.timeline, now);
    // Without a selection, now is brought back into view when it lies off the axis or outside the
    // visible tiles.
    if (!clock.on_axis || !hour_in_view(clock.hour, strip_eff_first(*w.strips), count)) {
      show_first_hour(w, bring_into_view(w.engine, now, count, 1));
    }
  }
  // Rendered again so the moved position shows.
  render_rows(window);
}

void on_window_active_changed(const MainWindowPtr& window) {
  MainWindow& w = *window;
  const AxisPoint clock = axis_point(w.engine.timeline, window_now(w));
  // The same three values as a render signature, but taken from the clock now rather than from the
  // last render.
  const RenderSignature seen{w.engine.timeline.start, clock.on_axis, clock.hour};
  if (!gtk_window_is_active(GTK_WINDOW(w.window.get()))) {
    w.timers.activation_memo = seen;
    return;
  }
  // exchange clears the memo, so an activation with no deactivation before it does nothing.
  const std::optional<RenderSignature> memo = std::exchange(w.timers.activation_memo, std::nullopt);
  if (!memo) return;
  // Back within the same hour, the view stays where the user left it.
  const bool moved = memo->start != seen.start || memo->now_on_axis != seen.now_on_axis ||
                     (seen.now_on_axis && memo->now_hour != seen.now_hour);
  if (moved) refresh_window(window);
}

void debounce_selection(const MainWindowPtr& window) {
  MainWindow& w = *window;
  const std::optional<Selection>& s = w.engine.selection;
  const SelectionSeen seen = s ? SelectionSeen{true, s->start, s->end} : SelectionSeen{};
  if (seen == w.timers.debounce_last) return;
  w.timers.debounce_last = seen;
  w.timers.debounce.cancel();
  // Any change cancels a pending report; with no selection or no usage sink nothing new is armed.
  if (!s || !w.usage_sink) return;
  w.timers.debounce.start_timeout(
      window_clock(w), 1500, weakly(window, [seen](const MainWindowPtr& win) {
        send_usage(*win, "tool_time_selected",
                   {{"minutes", (seen.end - seen.start) / kMsPerMinute}});
      }));
}

}  // namespace tav
