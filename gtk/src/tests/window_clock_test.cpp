// The window against the clock: the minute tick that follows the current
// hour, and the refresh when the window comes back to the front. The clock
// is the test's, moved by hand, so nothing waits for a real minute.
#include <gtest/gtest.h>

#include <memory>

#include "strip/strip_shared.hpp"
#include "tests/window_driver.hpp"
#include "window/render_rows.hpp"
#include "window/window_timers.hpp"

namespace tav {
namespace {

using namespace testing_window;

TEST(MinuteTickDelay, FiresTwentyMillisecondsAfterTheNextMinute) {
  const Instant noon = 1'767'614'400'000;  // 2026-01-05T12:00:00Z
  const struct {
    Instant now;
    Instant delay;
  } cases[] = {{noon, 60'020}, {noon + 59'990, 30}, {noon + 1, 60'019}, {noon - 1, 21}};
  for (const auto& c : cases) EXPECT_EQ(minute_tick_delay(c.now), c.delay) << c.now;
}

class ClockTest : public WindowFixture {
 protected:
  MainWindow& open_on_clock() {
    MainWindow& w = open(default_state(system_zone_name()));
    // A whole hour of the axis, well inside it.
    boundary_ = w.engine.timeline.start + 100 * kMsPerHour;
    clock().set(boundary_ - 10);
    render_rows(window_);
    return w;
  }

  std::int64_t first() const { return strip_eff_first(*window_->strips); }
  std::int64_t count() const { return window_->strips->count; }
  void show_from(std::int64_t hour) {
    set_strip_position(window_->strips, static_cast<std::uint64_t>(hour));
    settle();
  }
  std::int64_t clock_hour() const {
    return floor_div(window_now(*window_) - window_->engine.timeline.start, kMsPerHour);
  }

  // Lets the armed minute tick fire once: the clock is 10 ms before an hour,
  // so the tick is due 30 ms later, and by then the hour has turned.
  void cross_the_hour_by_the_tick() {
    schedule_minute_tick(window_);
    advance(29);
    ASSERT_EQ(window_->timers.render_signature.now_hour, 99);
    advance(1);
    ASSERT_EQ(window_->timers.render_signature.now_hour, 100);
  }
  void set_clock(Instant now) { clock().set(now); }

  Instant boundary_ = 0;
};

TEST_F(ClockTest, TheTickKeepsTheCurrentHourInViewOnlyWhenTheUserLeftItThere) {
  const struct {
    const char* name;
    std::int64_t last_visible;  // hour shown in the last column before the tick
    bool selected;
    bool follows;
  } cases[] = {
      {"current hour last visible", 99, false, true},
      {"current hour scrolled away", 60, false, false},
      {"hours selected", 99, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow& w = open_on_clock();
    if (c.selected) {
      w.engine.selection = Selection{boundary_ + 5 * kMsPerHour, boundary_ + 6 * kMsPerHour, 0};
      render_rows(window_);
    }
    show_from(c.last_visible - (count() - 1));
    const std::int64_t before = first();
    cross_the_hour_by_the_tick();
    // Hour 100 becomes the last visible tile, or nothing moves.
    EXPECT_EQ(first(), c.follows ? before + 1 : before);
    // The tick armed the next one.
    EXPECT_TRUE(w.timers.minute.pending());
    gtk_window_destroy(GTK_WINDOW(w.window.get()));
    window_.reset();
  }
}

class ActivityTest : public ClockTest {
 protected:
  // Another window takes the focus, as a click on another application would.
  void switch_away() {
    other_ = gtk_window_new();
    gtk_window_present(GTK_WINDOW(other_));
    run_until([&] { return gtk_widget_get_mapped(other_); });
    run_command({"xdotool", "windowfocus", "--sync", std::to_string(x_window_of(other_))});
    run_until([&] { return !gtk_window_is_active(GTK_WINDOW(window_->window.get())); });
    ASSERT_FALSE(gtk_window_is_active(GTK_WINDOW(window_->window.get())));
  }
  void come_back() {
    run_command(
        {"xdotool", "windowfocus", "--sync", std::to_string(x_window_of(window_->window.get()))});
    run_until([&] { return gtk_window_is_active(GTK_WINDOW(window_->window.get())); });
    ASSERT_TRUE(gtk_window_is_active(GTK_WINDOW(window_->window.get())));
    gtk_window_destroy(GTK_WINDOW(other_));
  }
  void focus_window() {
    run_command(
        {"xdotool", "windowfocus", "--sync", std::to_string(x_window_of(window_->window.get()))});
    run_until([&] { return gtk_window_is_active(GTK_WINDOW(window_->window.get())); });
  }

  GtkWidget* other_ = nullptr;
};

TEST_F(ActivityTest, ComingBackWithinTheSameHourLeavesTheViewAlone) {
  open_on_clock();
  focus_window();
  show_from(20);
  set_clock(boundary_ - 50 * kMsPerMinute);
  switch_away();
  set_clock(boundary_ - 10 * kMsPerMinute);  // later, but the same hour
  come_back();
  EXPECT_EQ(first(), 20);
}

TEST_F(ActivityTest, ComingBackAfterTheHourBringsTheCurrentHourBack) {
  open_on_clock();
  focus_window();
  show_from(20);
  switch_away();
  set_clock(window_now(*window_) + kMsPerHour);
  come_back();
  EXPECT_EQ(first(), clock_hour() - 1);
}

TEST_F(ActivityTest, ComingBackAfterTheAxisEndsMovesTheTimeWindow) {
  MainWindow& w = open_on_clock();
  focus_window();
  const Instant start_before = w.engine.timeline.start;
  switch_away();
  set_clock(window_now(*window_) + 60LL * 24 * kMsPerHour);  // two months later
  come_back();
  EXPECT_GT(w.engine.timeline.start, start_before);
  EXPECT_GE(clock_hour(), 0);
  EXPECT_EQ(first(), clock_hour() - 1);
}

}  // namespace
}  // namespace tav
