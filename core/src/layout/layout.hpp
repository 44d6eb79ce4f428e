#pragma once
// Geometry of the custom widgets, kept free of the toolkit so it can be
// tested on its own: where a tile's hour label goes beside the now line,
// which half of a tile a pointer is in, and how the wrap box flows its
// children into lines.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace tav {

struct TileLabelPlacement {
  bool on_line = false;  // no clear spot: the label stays centred over the line
  double x = 0;          // the label's left edge inside the tile
};

// W: tile width, w: label width, L: the now line's x inside the tile.
TileLabelPlacement place_tile_label(bool line_present, double tile_width, double label_width,
                                    double line_x);

// Whether pointer x lies in the later half of the tile under it, for a strip
// of `visible_tiles` tiles spread over `strip_width` pixels with 3-pixel gaps.
bool in_second_half(std::int32_t visible_tiles, double x, std::int32_t strip_width);

struct FlowRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;

  friend bool operator==(const FlowRect&, const FlowRect&) = default;
};

struct FlowLayout {
  std::vector<FlowRect> rects;  // one per child, in order
  std::int32_t height = 0;

  friend bool operator==(const FlowLayout&, const FlowLayout&) = default;
};

// Children as (width, height); a child that would pass the right edge starts a
// new line unless it is the first on its line, which is narrowed instead.
FlowLayout flow_layout(std::span<const std::pair<std::int32_t, std::int32_t>> sizes,
                       std::int32_t width, std::int32_t hgap, std::int32_t vgap);

}  // namespace tav
