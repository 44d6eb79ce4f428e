/*
 * Converts scroll deltas into signed tile counts for the hour strips, carrying per-gesture state
 * from one event to the next. wheel_step decides on a gesture's first event whether the strips
 * take it or lock it to the list, then counts one tile per wheel notch or divides accumulated
 * pixels by the tile step, keeping the leftover as remainder in the returned state, which the
 * caller passes back with the next event. Saturating helpers keep huge or non-finite inputs from
 * overflowing. scale_wheel_deltas and tile_step_pixels prepare the deltas and step that wheel_step
 * reads.
 */
#include "wheel/wheel.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tav {
namespace {

// Events more than 349 ms after the previous one start a new gesture.
constexpr std::int64_t kGestureGapMs = 349;

double movement(double delta) { return std::isnan(delta) ? 0.0 : delta; }

// Truncates towards zero, saturating at the ends of the 64-bit range.
std::int64_t truncate_saturated(double v) {
  if (std::isnan(v)) return 0;
  // 2^63 is exact as a double; anything at or past it does not fit.
  constexpr double limit = 9223372036854775808.0;
  if (v >= limit) return std::numeric_limits<std::int64_t>::max();
  if (v <= -limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

std::int64_t add_saturated(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    // Overflow with a positive b can only go past the top; otherwise the sum went below the
    // bottom.
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
  }
  return sum;
}

std::int32_t difference_saturated32(std::int64_t a, std::int64_t b) {
  std::int64_t diff = 0;
  if (__builtin_sub_overflow(a, b, &diff)) {
    return a > b ? std::numeric_limits<std::int32_t>::max()
                 : std::numeric_limits<std::int32_t>::min();
  }
  // The subtraction fit in 64 bits but may still exceed 32, so it is clamped.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      diff, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool starts_gesture(const WheelInput& input, const WheelState& state) {
  // A clock going backwards also starts a new gesture, so the unsigned difference below never
  // wraps.
  if (state.mode == kWheelModeNone || input.gesture_began || input.time < state.time) return true;
  // time >= state.time here, so the unsigned difference is exact.
  const std::uint64_t elapsed =
      static_cast<std::uint64_t>(input.time) - static_cast<std::uint64_t>(state.time);
  return elapsed > static_cast<std::uint64_t>(kGestureGapMs);
}

WheelStep ignored(WheelState state) { return WheelStep{state, 0, true, false}; }

}  // namespace

WheelStep wheel_step(const WheelInput& input, const WheelState& state) {
  const double dx = movement(input.dx);
  const double dy = movement(input.dy);
  // Shift turns a vertical wheel into horizontal scrolling.
  const bool shifted = input.shift_held && dx == 0;
  const double primary = shifted ? dy : dx;
  const double other = shifted ? 0.0 : dy;
  const std::uint8_t event_mode = input.discrete ? kWheelModeDiscrete : kWheelModeSmooth;
  const std::int64_t max = std::max<std::int64_t>(input.max, 0);

  const bool fresh = starts_gesture(input, state);
  if (fresh) {
    // Locked when there is nowhere to scroll, or, away from a strip, when the move is not mostly
    // along the scroll axis or happens outside the list.
    const bool locked = max == 0 || (!input.over_strip &&
                                     (std::abs(primary) <= std::abs(other) || !input.inside_list));
    if (locked) return ignored({input.time, 0, true, event_mode});
  } else if (state.locked) {
    // A gesture already recorded as smooth stays smooth; otherwise the event's own mode is
    // recorded.
    const std::uint8_t mode = state.mode == kWheelModeSmooth ? kWheelModeSmooth : event_mode;
    return ignored({input.time, 0, true, mode});
  }

  // Over a strip a mostly vertical wheel moves the hours.
  const double value = std::abs(other) < std::abs(primary) ? primary : other;

  std::int64_t n = 0;
  double remainder = 0;
  std::uint8_t mode = kWheelModeSmooth;
  // A notch counts as one tile whatever its size, but a notch arriving mid-gesture after smooth
  // events is added to the pixel total instead.
  if (input.discrete && (fresh || state.mode != kWheelModeSmooth)) {
    n = value > 0 ? 1 : (value < 0 ? -1 : 0);
    mode = kWheelModeDiscrete;
  } else {
    const double carried = fresh ? 0.0 : movement(state.remainder);
    const double acc = value + carried;
    // A step floor of 1e-6 keeps the division from using zero, a negative or NaN.
    const double step = std::isnan(input.step) ? 1e-6 : std::max(input.step, 1e-6);
    // With a 43-pixel step, 20 new pixels plus 30 carried give 50, so one tile and 7 pixels left
    // over.
    n = truncate_saturated(acc / step);
    remainder = acc - input.step * static_cast<double>(n);
    // A remainder that is not a finite number would poison every later event.
    if (!std::isfinite(remainder)) remainder = 0;
  }

  const std::int64_t wanted = add_saturated(input.position, n);
  const std::int64_t target = std::clamp<std::int64_t>(wanted, 0, max);
  // Hitting either end drops the remainder so pushing against a bound does not store up movement.
  if (target != wanted) remainder = 0;

  return WheelStep{{input.time, remainder, false, mode},
                   difference_saturated32(target, input.position),
                   false,
                   true};
}

double tile_step_pixels(std::int32_t width, std::uint32_t count) {
  if (width < 1) return 43;
  // Adding 3 counts one more gap than tiles: 298 pixels showing 7 tiles give 43 per tile.
  return (static_cast<double>(width) + 3) / std::max<std::uint32_t>(count, 1);
}

WheelDeltas scale_wheel_deltas(double dx, double dy, bool wheel_unit, double step, bool rtl) {
  WheelDeltas out{rtl ? -dx : dx, dy, false};
  if (!wheel_unit) return out;
  const bool whole =
      std::isfinite(dx) && std::isfinite(dy) && std::trunc(dx) == dx && std::trunc(dy) == dy;
  // Whole finite notches stay counts; fractional wheel deltas become pixels, so 1.5 notches at 43
  // pixels per tile give 64.5, and all-zero deltas stay zero without being marked discrete.
  if (whole && (dx != 0 || dy != 0)) {
    out.discrete = true;
  } else {
    out.dx *= step;
    out.dy *= step;
  }
  return out;
}

}  // namespace tav
