#pragma once
// Turns scroll events into whole tile steps of the hour strips. A gesture's
// first event decides whether the strips take it at all, so a mostly vertical
// scroll over the list keeps scrolling the list for the whole gesture.
#include <cstdint>

namespace tav {

inline constexpr std::uint8_t kWheelModeDiscrete = 0;
inline constexpr std::uint8_t kWheelModeSmooth = 1;
inline constexpr std::uint8_t kWheelModeNone = 2;  // no event yet

struct WheelInput {
  double dx = 0;  // already scaled: notches, or pixels; negated right to left
  double dy = 0;
  std::int64_t time = 0;      // ms
  std::int64_t position = 0;  // the strips' first visible tile
  std::int64_t max = 0;       // the largest first visible tile
  double step = 43;           // pixels per tile
  bool shift_held = false;
  bool discrete = false;  // whole wheel notches
  bool over_strip = false;
  bool inside_list = false;
  bool gesture_began = false;
};

struct WheelState {
  std::int64_t time = 0;
  double remainder = 0;  // pixels not yet turned into a step
  bool locked = false;   // the current gesture is left to the list
  std::uint8_t mode = kWheelModeNone;

  friend bool operator==(const WheelState&, const WheelState&) = default;
};

struct WheelStep {
  WheelState state;
  std::int32_t steps = 0;  // tiles to move, already clamped to [0, max]
  bool ignored = false;
  bool consumed = false;  // always !ignored
};

// Pixels per tile of a strip `width` pixels wide showing `count` tiles 3
// pixels apart; 43 before the strip has a width.
double tile_step_pixels(std::int32_t width, std::uint32_t count);

// Raw scroll deltas as wheel_step takes them: wheel deltas that are whole
// notches stay notch counts (discrete), other wheel deltas become pixels,
// touchpad pixels pass as they are; right to left the horizontal delta is
// mirrored.
struct WheelDeltas {
  double dx = 0;
  double dy = 0;
  bool discrete = false;
};
WheelDeltas scale_wheel_deltas(double dx, double dy, bool wheel_unit, double step, bool rtl);

// Pure: the caller keeps the returned state for the next event. Any input,
// NaN, infinite or huge, gives a defined result; NaN counts as no movement.
WheelStep wheel_step(const WheelInput& input, const WheelState& state);

}  // namespace tav
