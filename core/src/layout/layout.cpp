/*
 * Holds toolkit-free geometry for the widgets: where an hour label sits beside a line inside a
 * tile, which half of a tile a pointer is in, and how children flow into wrapped lines. Each
 * function works only on the numbers it is given and keeps no state. Sums that could pass the
 * int32 range are done in 64 bits and saturated back.
 */
#include "layout/layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tav {
namespace {

// Clamps to the int32 range, so for example 2^32 becomes 2147483647.
std::int32_t saturate32(std::int64_t v) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::min(std::max(v, lo), hi));
}

// One attempt at placing the label. `gap` is the room kept on each side of the line; `margin` is
// kept from the tile's left edge and, for the right region, from its right edge.
struct Pass {
  double gap;
  double margin;
};

}  // namespace

TileLabelPlacement place_tile_label(bool line_present, double tile_width, double label_width,
                                    double line_x) {
  const double w = label_width;
  const double centred = std::max((tile_width - w) / 2, 0.0);
  if (!line_present) return {false, centred};

  // The first pass asks for a 3-pixel gap and a 2-pixel margin, and the second relaxes these to 2
  // and 1. If neither pass fits, the label stays centred and on_line is set.
  for (Pass pass : {Pass{3, 2}, Pass{2, 1}}) {
    const bool clear =
        centred + w <= line_x - pass.gap + 1e-9 || centred >= line_x + pass.gap - 1e-9;
    if (centred >= pass.margin && clear) return {false, centred};

    const double left_lo = pass.margin, left_hi = line_x - pass.gap;
    const double right_lo = line_x + pass.gap, right_hi = tile_width - pass.margin;
    const bool take_left = left_hi - left_lo >= right_hi - right_lo;
    const double lo = take_left ? left_lo : right_lo;
    const double hi = take_left ? left_hi : right_hi;
    if (w <= hi - lo) {
      // With a fractional line position the bounds could cross; the lower one
      // wins then, so the label never starts before the free region.
      double x = std::round((lo + hi - w) / 2);
      x = std::min(x, std::floor(hi - w));
      x = std::max(x, std::ceil(lo));
      return {false, x};
    }
  }
  return {true, centred};
}

// Tile i covers [i*span/n, (i+1)*span/n - 3), where span adds one trailing gap to the width.
// Example: with n=4 and width 169, span is 172, tile 1 runs from 43 to 83, and its centre is
// (43+86-3)/2 = 63.
bool in_second_half(std::int32_t visible_tiles, double x, std::int32_t strip_width) {
  if (strip_width < 1 || visible_tiles <= 0) return false;
  const std::int64_t n = visible_tiles;
  const std::int64_t span = static_cast<std::int64_t>(strip_width) + 3;
  // A pointer in a gap counts for the nearer tile, hence the 1.5 shift.
  const double guess = std::floor(static_cast<double>(n) * (x + 1.5) / static_cast<double>(span));
  std::int64_t i = 0;
  // The guess is clamped while still a double, so a far-off or infinite x never converts out of
  // range. A NaN fails both tests and lands on tile 0, where x >= centre is false.
  if (guess >= static_cast<double>(n - 1)) {
    i = n - 1;
  } else if (guess > 0) {
    i = static_cast<std::int64_t>(guess);
  }
  const std::int64_t left = i * span / n;
  const std::int64_t right = (i + 1) * span / n;
  const double centre = static_cast<double>(left + right - 3) / 2;
  return x >= centre;
}

// x is the next child's left edge and line_height the tallest child on the current line. The test
// x > 0 keeps the first child of every line in place however wide it is; its width is then capped
// at the available width, floored at 0.
FlowLayout flow_layout(std::span<const std::pair<std::int32_t, std::int32_t>> sizes,
                       std::int32_t width, std::int32_t hgap, std::int32_t vgap) {
  FlowLayout layout;
  layout.rects.reserve(sizes.size());
  // 64-bit running sums: no child list of 32-bit sizes can overflow them.
  std::int64_t x = 0, y = 0, line_height = 0;
  const std::int32_t clamp_width = std::max(width, 0);
  for (const auto& [w, h] : sizes) {
    if (x > 0 && x + w > width) {
      y += line_height + vgap;
      x = 0;
      line_height = 0;
    }
    layout.rects.push_back({saturate32(x), saturate32(y), std::min(w, clamp_width), h});
    line_height = std::max<std::int64_t>(line_height, h);
    x += static_cast<std::int64_t>(w) + hgap;
  }
  // The height is the last line's top plus its tallest child, which is 0 when there are no
  // children.
  layout.height = saturate32(y + line_height);
  return layout;
}

}  // namespace tav
