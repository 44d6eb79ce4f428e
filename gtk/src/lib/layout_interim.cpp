/*
 * Pure geometry for the widgets: place_tile_label centres a label in a tile and shifts it clear of
 * a vertical line, and flow_layout wraps sized children into rows.
 */
#include "lib/layout_interim.hpp"

#include <algorithm>
#include <cmath>

namespace tav {

std::pair<bool, double> place_tile_label(bool line_present, double w_tile, double w,
                                         double line) {
  const double x0 = std::max((w_tile - w) / 2, 0.0);
  if (!line_present) return {false, x0};
  constexpr double kEps = 1e-9;
  const struct {
    double gap, margin;
  } passes[] = {{3, 2}, {2, 1}};
  for (const auto& pass : passes) {
    if (x0 >= pass.margin &&
        (x0 + w <= line - pass.gap + kEps || x0 >= line + pass.gap - kEps)) {
      return {false, x0};
    }
    const double left_lo = pass.margin, left_hi = line - pass.gap;
    const double right_lo = line + pass.gap, right_hi = w_tile - pass.margin;
    const bool take_left = (left_hi - left_lo) >= (right_hi - right_lo);
    const double lo = take_left ? left_lo : right_lo;
    const double hi = take_left ? left_hi : right_hi;
    if (w <= hi - lo) {
      const double x = std::round((lo + hi - w) / 2);
      return {false, std::clamp(x, std::ceil(lo), std::floor(hi - w))};
    }
  }
  // True when neither pass fits the label beside the line: it stays centred over it.
  return {true, x0};
}

FlowLayout flow_layout(const std::vector<std::pair<std::int32_t, std::int32_t>>& sizes,
                       std::int32_t width, std::int32_t hgap, std::int32_t vgap) {
  FlowLayout layout;
  const std::int32_t clamp_width = std::max(width, 0);
  std::int32_t x = 0, y = 0, line_height = 0;
  for (const auto& [w, h] : sizes) {
    // Wraps only after a row holds a child, so an over-wide child sits alone on its row.
    if (x > 0 && x + w > width) {
      y += line_height + vgap;
      x = 0;
      line_height = 0;
    }
    layout.rects.insert(layout.rects.end(), {x, y, std::min(w, clamp_width), h});
    line_height = std::max(line_height, h);
    x += w + hgap;
  }
  layout.height = y + line_height;
  return layout;
}

}  // namespace tav
