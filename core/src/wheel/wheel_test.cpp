/*
 * Unit tests pin down wheel_step, which turns a stream of wheel or touchpad events into whole
 * steps along a strip, and scale_wheel_deltas with tile_step_pixels, which turn raw deltas into
 * pixels or notches. Each wheel_step call takes the state returned by the previous call, so the
 * tests chain one result's state into the next call. The cases cover carrying a remainder, gesture
 * timing, locking, clamping at the strip's ends, and non-finite or extreme numbers.
 */
#include "wheel/wheel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tav {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A smooth horizontal swipe over a strip, far from both ends.
WheelInput swipe(double dx, std::int64_t time) {
  // Position 50 of max 100 leaves 50 steps of room each way, and step 43 is the pixel width of one
  // step, so most expected values below are multiples of 43.
  WheelInput in;
  in.dx = dx;
  in.time = time;
  in.position = 50;
  in.max = 100;
  in.step = 43;
  in.over_strip = true;
  in.inside_list = true;
  return in;
}

// A discrete event also sets dy, so a notch can be vertical; the tests expect one notch to move
// one step rather than dx pixels.
WheelInput notch(double dx, double dy, std::int64_t time) {
  WheelInput in = swipe(dx, time);
  in.dy = dy;
  in.discrete = true;
  return in;
}

TEST(WheelStep, SmoothEventsCarryTheirRemainder) {
  // From a default state, 30 pixels is less than one 43-pixel step, so all of it stays in the
  // remainder.
  const WheelStep first = wheel_step(swipe(30, 1000), WheelState{});
  EXPECT_EQ(first.steps, 0);
  EXPECT_DOUBLE_EQ(first.state.remainder, 30);
  EXPECT_TRUE(first.consumed);
  EXPECT_FALSE(first.ignored);
  EXPECT_EQ(first.state.mode, kWheelModeSmooth);

  const WheelStep second = wheel_step(swipe(30, 1100), first.state);
  // 30 + 30 = 60 pixels gives one 43-pixel step with 17 left over.
  EXPECT_EQ(second.steps, 1);
  EXPECT_DOUBLE_EQ(second.state.remainder, 17);

  // 349 ms later continues the gesture, 350 ms starts a new one.
  EXPECT_EQ(wheel_step(swipe(30, 1349), first.state).steps, 1);
  const WheelStep late = wheel_step(swipe(30, 1350), first.state);
  EXPECT_EQ(late.steps, 0);
  EXPECT_DOUBLE_EQ(late.state.remainder, 30);
  // So does an event from the past, or an announced gesture.
  EXPECT_EQ(wheel_step(swipe(30, 999), first.state).steps, 0);
  WheelInput began = swipe(30, 1100);
  began.gesture_began = true;
  EXPECT_EQ(wheel_step(began, first.state).steps, 0);

  // Negative movement truncates towards zero.
  const WheelStep back = wheel_step(swipe(-100, 1000), WheelState{});
  // -100 / 43 truncates to -2 steps, leaving -100 + 86 = -14.
  EXPECT_EQ(back.steps, -2);
  EXPECT_DOUBLE_EQ(back.state.remainder, -14);
}

TEST(WheelStep, VerticalScrollOverTheListIsLeftToTheList) {
  WheelInput vertical = notch(0, 1, 1000);
  vertical.over_strip = false;
  const WheelStep over_rows = wheel_step(vertical, WheelState{});
  EXPECT_TRUE(over_rows.ignored);
  EXPECT_FALSE(over_rows.consumed);
  // The ignored event still records a lock in the returned state, so later events in the same
  // gesture inherit it.
  EXPECT_TRUE(over_rows.state.locked);

  // The same wheel over a strip moves the hours.
  const WheelStep over_strip = wheel_step(notch(0, 1, 1000), WheelState{});
  EXPECT_EQ(over_strip.steps, 1);
  EXPECT_EQ(over_strip.state.mode, kWheelModeDiscrete);

  // Shift turns it horizontal, so it moves the hours anywhere in the list.
  vertical.shift_held = true;
  vertical.dy = -3;
  EXPECT_EQ(wheel_step(vertical, WheelState{}).steps, -1);
}

TEST(WheelStep, AGestureLockedAtItsStartStaysLocked) {
  WheelInput outside = swipe(40, 1000);
  outside.over_strip = false;
  outside.inside_list = false;
  WheelStep step = wheel_step(outside, WheelState{});
  EXPECT_TRUE(step.ignored);
  // Events 100 ms apart stay within one gesture, so the lock set at time 1000 still holds now that
  // the pointer is over a strip.
  for (std::int64_t t = 1100; t <= 1400; t += 100) {
    step = wheel_step(swipe(40, t), step.state);  // now over a strip
    EXPECT_TRUE(step.ignored) << t;
    EXPECT_EQ(step.state.mode, kWheelModeSmooth);
    EXPECT_DOUBLE_EQ(step.state.remainder, 0);
  }
  // With nowhere to move, every new gesture is ignored.
  WheelInput stuck = swipe(400, 1000);
  stuck.max = 0;
  stuck.position = 0;
  EXPECT_TRUE(wheel_step(stuck, WheelState{}).ignored);
}

TEST(WheelStep, ClampsAtBothEndsAndDropsTheRemainder) {
  WheelInput near_end = swipe(4 * 43 + 10, 1000);
  near_end.position = 98;
  const WheelStep end = wheel_step(near_end, WheelState{});
  // 182 pixels would be four steps, but position 98 of 100 leaves room for only two, and the
  // leftover pixels are dropped rather than carried.
  EXPECT_EQ(end.steps, 2);
  EXPECT_DOUBLE_EQ(end.state.remainder, 0);

  WheelInput near_start = notch(-1, 0, 1000);
  near_start.position = 0;
  const WheelStep start = wheel_step(near_start, WheelState{});
  // At position 0 a backward notch cannot move, yet the event still counts as consumed.
  EXPECT_EQ(start.steps, 0);
  EXPECT_TRUE(start.consumed);
}

TEST(WheelStep, DiscreteEventsInASmoothGestureCountAsSmooth) {
  const WheelStep smooth = wheel_step(swipe(30, 1000), WheelState{});
  // This notch continues the smooth gesture that began 100 ms earlier, so its dx of 1 is added as
  // pixels to the 30 already carried.
  const WheelStep next = wheel_step(notch(1, 0, 1100), smooth.state);
  EXPECT_EQ(next.steps, 0);  // 31 pixels, not one notch
  EXPECT_DOUBLE_EQ(next.state.remainder, 31);
  EXPECT_EQ(next.state.mode, kWheelModeSmooth);
}

TEST(WheelStep, HostileNumbersGiveDefinedResults) {
  constexpr std::int64_t i64max = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t i64min = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* what;
    WheelInput in;
    WheelState state;
    std::int32_t steps;
  };
  auto with = [](WheelInput in, auto change) {
    change(in);
    return in;
  };
  // This state is mid-gesture at time 1000 with 20 pixels carried, so the huge-delta cases are
  // added to an existing remainder.
  const WheelState carrying{1000, 20, false, kWheelModeSmooth};
  const Case cases[] = {
      {"NaN delta", swipe(kNaN, 1000), {}, 0},
      {"NaN both, discrete", with(notch(kNaN, kNaN, 1000), [](auto&) {}), {}, 0},
      {"NaN remainder carried", swipe(30, 1100), {1000, kNaN, false, kWheelModeSmooth}, 0},
      {"NaN step", with(swipe(30, 1000), [](auto& in) { in.step = kNaN; }), {}, 50},
      {"zero step", with(swipe(30, 1000), [](auto& in) { in.step = 0; }), {}, 50},
      {"infinite step", with(swipe(30, 1000), [](auto& in) { in.step = kInf; }), {}, 0},
      {"+inf delta", swipe(kInf, 1000), {}, 50},
      {"-inf delta", swipe(-kInf, 1000), {}, -50},
      {"huge delta", swipe(1e300, 1000), carrying, 50},
      {"huge negative delta", swipe(-1e300, 1100), carrying, -50},
      {"huge position",
       with(swipe(1e300, 1000), [](auto& in) { in.position = i64max; }),
       {},
       std::numeric_limits<std::int32_t>::min()},
      {"very negative position",
       with(swipe(-1e300, 1000), [](auto& in) { in.position = i64min; }),
       {},
       std::numeric_limits<std::int32_t>::max()},
      {"negative max", with(swipe(100, 1000), [](auto& in) { in.max = -5; }), {}, 0},
      {"times far apart", swipe(30, i64max), {i64min, 0, false, kWheelModeSmooth}, 0},
  };
  // Whatever the input, the remainder must stay finite and exactly one of consumed and ignored
  // must be true.
  for (const Case& c : cases) {
    const WheelStep step = wheel_step(c.in, c.state);
    EXPECT_EQ(step.steps, c.steps) << c.what;
    EXPECT_TRUE(std::isfinite(step.state.remainder)) << c.what;
    EXPECT_NE(step.consumed, step.ignored) << c.what;
  }
}

TEST(ScaleWheelDeltas, NotchesPixelsAndMirroring) {
  struct Case {
    const char* what;
    double dx, dy;
    bool wheel, rtl;
    WheelDeltas out;
  };
  const Case cases[] = {
      {"wheel notch", 0, 1, true, false, {0, 1, true}},
      {"notch right to left", 1, 0, true, true, {-1, 0, true}},
      {"fractional wheel", 0, 0.5, true, false, {0, 21.5, false}},
      {"no movement", 0, 0, true, false, {0, 0, false}},
      {"touchpad pixels", 12, -3, false, false, {12, -3, false}},
      {"touchpad right to left", 12, -3, false, true, {-12, -3, false}},
  };
  for (const Case& c : cases) {
    // 43 is the step width: a whole notch stays a notch, a fractional one becomes pixels (0.5 × 43
    // = 21.5), and right-to-left mirrors only dx.
    const WheelDeltas out = scale_wheel_deltas(c.dx, c.dy, c.wheel, 43, c.rtl);
    EXPECT_EQ(out.dx, c.out.dx) << c.what;
    EXPECT_EQ(out.dy, c.out.dy) << c.what;
    EXPECT_EQ(out.discrete, c.out.discrete) << c.what;
  }
  // A NaN delta is never reported as discrete.
  EXPECT_FALSE(scale_wheel_deltas(kNaN, 1, true, 43, false).discrete);
  EXPECT_EQ(tile_step_pixels(169, 4), 43);
  EXPECT_EQ(tile_step_pixels(0, 4), 43);
  EXPECT_EQ(tile_step_pixels(517, 0), 520);
}

}  // namespace
}  // namespace tav
