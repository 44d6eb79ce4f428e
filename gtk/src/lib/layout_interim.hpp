#pragma once
// INTERIM: the tile-label placement and flow layout of the core's layout
// module, until that module lands; then this file goes and the widgets
// include "layout/layout.hpp" instead.
#include <cstdint>
#include <utility>
#include <vector>

namespace tav {

struct FlowLayout {
  std::vector<std::int32_t> rects;  // x, y, width, height per child
  std::int32_t height = 0;
};

// (the label cannot avoid the now line, label x)
std::pair<bool, double> place_tile_label(bool line_present, double tile_width,
                                         double label_width, double line_x);

FlowLayout flow_layout(const std::vector<std::pair<std::int32_t, std::int32_t>>& sizes,
                       std::int32_t width, std::int32_t hgap, std::int32_t vgap);

}  // namespace tav
