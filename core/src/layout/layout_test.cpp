#include "layout/layout.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tav {
namespace {

using ::testing::ElementsAre;

TEST(PlaceTileLabel, KeepsTheLabelClearOfTheNowLine) {
  struct Case {
    bool line;
    double tile, label, line_x;
    bool on_line;
    double x;
  };
  const Case cases[] = {
      {false, 40, 20, 20, false, 10},
      {false, 10, 20, 5, false, 0},  // wider than the tile: starts at 0
      // No region fits in either pass: stays centred over the line.
      {true, 40, 20, 20, true, 10},
      // The centred label already clears the line.
      {true, 40, 10, 8, false, 15},
      {true, 40, 10, 32, false, 15},
      // The wider right region; 24.5 rounds away from zero.
      {true, 40, 10, 18, false, 25},
      // Equal regions: the left one is taken; 4.5 rounds to 5.
      {true, 40, 10, 20, false, 5},
      {true, 40, 14, 20, false, 3},
      // Only the second pass's narrower gap and margin make room.
      {true, 40, 36, 39.5, false, 1},
  };
  for (const Case& c : cases) {
    const TileLabelPlacement p = place_tile_label(c.line, c.tile, c.label, c.line_x);
    EXPECT_EQ(p.on_line, c.on_line) << c.tile << " " << c.label << " " << c.line_x;
    EXPECT_DOUBLE_EQ(p.x, c.x) << c.tile << " " << c.label << " " << c.line_x;
  }
}

TEST(PlaceTileLabel, FractionalLineStaysInsideTheFreeRegion) {
  // Right region [13.5, 23.7]: the whole-pixel bounds 14 and 13 cross.
  const TileLabelPlacement p = place_tile_label(true, 25.7, 10, 10.5);
  EXPECT_FALSE(p.on_line);
  EXPECT_DOUBLE_EQ(p.x, 14);
}

TEST(InSecondHalf, SplitsEachTileAtItsCentre) {
  struct Case {
    int n;
    double x;
    int width;
    bool second;
  };
  const Case cases[] = {
      {4, 19.9, 169, false},
      {4, 20, 169, true},
      {4, 41, 169, true},   // the gap after tile 0 counts for tile 0
      {4, 43, 169, false},  // tile 1 starts at 43, centre 63
      {4, 63, 169, true},
      {4, 1000, 169, true},  // clamped to the last tile
      {4, -50, 169, false},  // clamped to the first tile
      {0, 100, 169, false},
      {4, 100, 0, false},
      {4, std::numeric_limits<double>::quiet_NaN(), 169, false},
      {4, std::numeric_limits<double>::infinity(), 169, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(in_second_half(c.n, c.x, c.width), c.second) << c.n << " " << c.x << " " << c.width;
  }
}

TEST(FlowLayout, WrapsIntoLines) {
  const std::pair<std::int32_t, std::int32_t> sizes[] = {{50, 20}, {50, 30}, {50, 20}};
  const FlowLayout layout = flow_layout(sizes, 120, 4, 6);
  EXPECT_THAT(layout.rects, ElementsAre(FlowRect{0, 0, 50, 20}, FlowRect{54, 0, 50, 30},
                                        FlowRect{0, 36, 50, 20}));
  EXPECT_EQ(layout.height, 56);
}

TEST(FlowLayout, WideChildStaysFirstOnItsLineNarrowed) {
  const std::pair<std::int32_t, std::int32_t> sizes[] = {{300, 10}, {20, 10}, {400, 12}};
  const FlowLayout layout = flow_layout(sizes, 100, 4, 2);
  EXPECT_THAT(layout.rects, ElementsAre(FlowRect{0, 0, 100, 10}, FlowRect{0, 12, 20, 10},
                                        FlowRect{0, 24, 100, 12}));
  EXPECT_EQ(layout.height, 36);

  const FlowLayout none = flow_layout({}, 100, 4, 2);
  EXPECT_TRUE(none.rects.empty());
  EXPECT_EQ(none.height, 0);

  // A negative width narrows every child to nothing, one per line.
  const FlowLayout negative = flow_layout(sizes, -5, 4, 2);
  EXPECT_THAT(negative.rects,
              ElementsAre(FlowRect{0, 0, 0, 10}, FlowRect{0, 12, 0, 10}, FlowRect{0, 24, 0, 12}));
}

TEST(FlowLayout, HugeSizesDoNotOverflow) {
  constexpr std::int32_t big = std::numeric_limits<std::int32_t>::max();
  const std::pair<std::int32_t, std::int32_t> sizes[] = {{big, big}, {big, big}, {big, big}};
  const FlowLayout layout = flow_layout(sizes, big, big, big);
  ASSERT_EQ(layout.rects.size(), 3u);
  EXPECT_EQ(layout.rects[2].y, big);
  EXPECT_EQ(layout.height, big);
}

}  // namespace
}  // namespace tav
