#include "view/view_position.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "state/state.hpp"

namespace tav {
namespace {

Instant utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0) {
  return days_from_civil(y, mo, d) * kMsPerDay + h * kMsPerHour + mi * kMsPerMinute;
}

// Home Berlin; the axis runs from Berlin midnight of 3 June 2024 (22:00Z on
// the 2nd) for 38 days; now is 14:15 in Berlin on 10 June.
class ViewPositionTest : public ::testing::Test {
 protected:
  ViewPositionTest() {
    AppState state;
    state.cities.push_back(new_city_entry("Berlin", "Europe/Berlin"));
    engine = make_engine(state, now);
  }

  std::int64_t hour_of(Instant t) const { return floor_div(t - engine.timeline.start, kMsPerHour); }

  const Instant now = utc(2024, 6, 10, 12, 15);
  const Instant axis_start = utc(2024, 6, 2, 22);
  Engine engine;
};

TEST_F(ViewPositionTest, AxisPointHourOnAxisAndFraction) {
  ASSERT_EQ(engine.timeline.start, axis_start);
  const auto hours = static_cast<std::int64_t>(engine.timeline.hours);
  struct Case {
    Instant t;
    std::int64_t hour;
    bool on_axis;
    double fraction;
  };
  const std::vector<Case> cases = {
      {axis_start - 1, -1, false, 0},
      {axis_start, 0, true, 0},
      {now, 182, true, 0.25},
      {axis_start + hours * kMsPerHour - 1, hours - 1, true, 1 - 1.0 / kMsPerHour},
      {axis_start + hours * kMsPerHour, hours, false, 0},
  };
  for (const Case& c : cases) {
    const AxisPoint point = axis_point(engine.timeline, c.t);
    EXPECT_EQ(point.hour, c.hour) << c.t;
    EXPECT_EQ(point.on_axis, c.on_axis) << c.t;
    EXPECT_DOUBLE_EQ(point.fraction, c.fraction) << c.t;
  }
}

TEST_F(ViewPositionTest, SelectionTilesAreClippedToTheAxis) {
  EXPECT_FALSE(selection_tiles(engine));
  const Instant end =
      engine.timeline.start + static_cast<Instant>(engine.timeline.hours) * kMsPerHour;
  struct Case {
    Instant start;
    Instant end;
    std::optional<TileSpan> tiles;
  };
  const std::vector<Case> cases = {
      {now - 15 * kMsPerMinute, now + 105 * kMsPerMinute, TileSpan{182, 183}},
      {now, now + 30 * kMsPerMinute, TileSpan{182, 182}},  // inside one tile
      {axis_start - kMsPerDay, axis_start + kMsPerHour, TileSpan{0, 0}},
      {end - kMsPerHour, end + kMsPerDay,
       TileSpan{static_cast<std::uint32_t>(engine.timeline.hours - 1),
                static_cast<std::uint32_t>(engine.timeline.hours - 1)}},
      {axis_start - kMsPerDay, axis_start, std::nullopt},
      {end, end + kMsPerHour, std::nullopt},
  };
  for (const Case& c : cases) {
    engine.selection = Selection{c.start, c.end, 0};
    EXPECT_EQ(selection_tiles(engine), c.tiles) << c.start;
  }
}

// A time-query answer is shown on the axis, whatever day it names.
TEST_F(ViewPositionTest, GoToPlaceTimeShowsTheWholeAnswerOnTheAxis) {
  const QueryPlace tokyo{"Tokyo", "Asia/Tokyo", "Japan"};
  const QueryPlace kolkata{"Kolkata", "Asia/Kolkata", "India"};
  const auto axis_end = [this] {
    return engine.timeline.start + static_cast<Instant>(engine.timeline.hours) * kMsPerHour;
  };
  const auto on_axis = [&](Instant start, Instant end) {
    return engine.timeline.start <= start && end <= axis_end();
  };

  // Tomorrow: on the axis already, which stays; a temporary row holds it.
  Instant start = utc(2024, 6, 11, 6);
  EXPECT_EQ(go_to_place_time(engine, tokyo, start, start + kMsPerHour), 1U);
  EXPECT_EQ(engine.timeline.start, axis_start);
  ASSERT_TRUE(engine.pending);
  EXPECT_EQ(engine.pending->zone, "Asia/Tokyo");

  // A saved city's answer goes on its row.
  EXPECT_EQ(
      go_to_place_time(engine, {"Berlin", "Europe/Berlin", "Germany"}, start, start + kMsPerHour),
      0U);
  EXPECT_FALSE(engine.pending);

  // Next year: the axis moves to it.
  start = utc(2025, 3, 1, 6);
  go_to_place_time(engine, tokyo, start, start + kMsPerHour);
  EXPECT_TRUE(on_axis(start, start + kMsPerHour));

  // Back to the first axis, then a Kolkata hour that begins in its last half
  // hour: the shift that puts tile edges on Kolkata's hours takes that half
  // hour off the end, so the axis moves to the answer.
  engine = make_engine(engine.state, now);
  start = axis_end() - 30 * kMsPerMinute;
  go_to_place_time(engine, kolkata, start, start + kMsPerHour);
  EXPECT_TRUE(on_axis(start, start + kMsPerHour))
      << engine.timeline.start << " " << axis_end() << " " << start;
  ASSERT_TRUE(selection_tiles(engine));
}

TEST(BuiltTileRange, ThreeTilesOfMarginCutToTheAxis) {
  struct Case {
    std::int64_t first, count;
    std::size_t hours;
    std::int64_t begin, end;
  };
  const std::vector<Case> cases = {
      {0, 7, 100, 0, 10}, {50, 7, 100, 47, 60}, {95, 7, 100, 92, 100},
      {2, 24, 24, 0, 24}, {0, 7, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const TileRange range = built_tile_range(c.first, c.count, c.hours);
    EXPECT_EQ(range.first, c.begin) << c.first;
    EXPECT_EQ(range.end, c.end) << c.first;
  }
}

TEST_F(ViewPositionTest, BringIntoViewOnTheAxisKeepsTheAxis) {
  const Timeline before = engine.timeline;
  EXPECT_EQ(bring_into_view(engine, now, 7, 1), 181);  // now one column from the left
  EXPECT_EQ(bring_into_view(engine, axis_start, 7, 1), 0);
  const auto hours = static_cast<std::int64_t>(engine.timeline.hours);
  // Near the end the view stops where the last tile is the last column.
  EXPECT_EQ(bring_into_view(engine, axis_start + (hours - 2) * kMsPerHour, 7, 1), hours - 7);
  EXPECT_EQ(engine.timeline.start, before.start);
  EXPECT_EQ(engine.anchor, now);
}

TEST_F(ViewPositionTest, BringIntoViewOffTheAxisRebuildsItAroundTheInstant) {
  const Instant later = utc(2024, 9, 1, 10, 30);
  const std::int64_t first = bring_into_view(engine, later, 7, 1);
  EXPECT_EQ(engine.anchor, later);
  EXPECT_EQ(engine.timeline.start, utc(2024, 8, 24, 22));  // seven Berlin days back
  EXPECT_EQ(first, hour_of(later) - 1);
}

TEST_F(ViewPositionTest, DayStepsLandOnTheMidnightTile) {
  // Berlin midnight of 11 June is 22:00Z on the 10th.
  const Instant midnight = utc(2024, 6, 10, 22);
  EXPECT_EQ(bring_into_view(engine, midnight, 7, 0, TileChoice::starting_at_or_after),
            hour_of(midnight));
  // A shifted axis starts tiles 30 minutes early: the day's first tile is the
  // one starting after midnight, not the one holding it.
  engine.shift = 30;
  refresh_view(engine);
  EXPECT_EQ(bring_into_view(engine, midnight, 7, 0, TileChoice::starting_at_or_after),
            hour_of(midnight) + 1);
  // A midnight that cannot be the first column moves the axis there.
  const Instant last_midnight = engine.timeline.days.back().midnight;
  const std::int64_t first =
      bring_into_view(engine, last_midnight, 24 * 3, 0, TileChoice::starting_at_or_after);
  EXPECT_EQ(engine.anchor, last_midnight);
  EXPECT_EQ(first, ceil_div(last_midnight - engine.timeline.start, kMsPerHour));
}

TEST_F(ViewPositionTest, DayStepTargetsTheNeighbouringMidnights) {
  // The first visible hour anywhere in 10 June (Berlin), at its midnight too.
  for (const Instant shown : {utc(2024, 6, 10, 12), utc(2024, 6, 9, 22), utc(2024, 6, 10, 21)}) {
    const std::int64_t first = hour_of(shown);
    EXPECT_EQ(day_step_target(engine.timeline, first, +1), utc(2024, 6, 10, 22)) << shown;
    EXPECT_EQ(day_step_target(engine.timeline, first, -1), utc(2024, 6, 8, 22)) << shown;
  }
}

TEST(DayStepTarget, ShortAndLongDaysStepToTheNextLocalMidnight) {
  AppState state;
  state.cities.push_back(new_city_entry("Berlin", "Europe/Berlin"));
  // 31 March 2024 has 23 hours in Berlin, 27 October 25.
  Engine engine = make_engine(state, utc(2024, 3, 31, 9));
  auto hour_of = [&](Instant t) { return floor_div(t - engine.timeline.start, kMsPerHour); };
  EXPECT_EQ(day_step_target(engine.timeline, hour_of(utc(2024, 3, 30, 23)), +1),
            utc(2024, 3, 31, 22));
  EXPECT_EQ(day_step_target(engine.timeline, hour_of(utc(2024, 3, 31, 21)), +1),
            utc(2024, 3, 31, 22));
  EXPECT_EQ(day_step_target(engine.timeline, hour_of(utc(2024, 4, 1, 3)), -1),
            utc(2024, 3, 30, 23));
  engine = make_engine(state, utc(2024, 10, 27, 9));
  EXPECT_EQ(day_step_target(engine.timeline, hour_of(utc(2024, 10, 26, 22)), +1),
            utc(2024, 10, 27, 23));
  EXPECT_EQ(day_step_target(engine.timeline, hour_of(utc(2024, 10, 28, 5)), -1),
            utc(2024, 10, 26, 22));
}

TEST_F(ViewPositionTest, RevealSelectionMovesOnlyWhenTheSpanIsNotFullyInView) {
  const auto hours = static_cast<std::int64_t>(engine.timeline.hours);
  auto select = [&](std::int64_t first_tile, std::int64_t tiles) {
    const Instant start = axis_start + first_tile * kMsPerHour;
    engine.selection = Selection{start, start + tiles * kMsPerHour, 0};
  };
  struct Case {
    std::int64_t tile, tiles, first_visible, count, expected;
  };
  const std::vector<Case> cases = {
      {100, 3, 98, 7, 98},              // fully in view: stays
      {100, 3, 95, 7, 99},              // runs past the right edge
      {100, 3, 101, 7, 99},             // starts left of the view
      {100, 10, 98, 7, 99},             // longer than the view
      {0, 2, 50, 7, 0},                 // at the axis start
      {hours - 2, 2, 0, 7, hours - 7},  // near the end the last column stops it
  };
  for (const Case& c : cases) {
    select(c.tile, c.tiles);
    EXPECT_EQ(reveal_selection(engine, c.first_visible, c.count), c.expected) << c.tile;
  }
  engine.selection.reset();
  EXPECT_EQ(reveal_selection(engine, 40, 7), 0);
}

TEST(EasedStripPosition, SixStepsEaseOutAndEndOnTheTarget) {
  std::vector<std::int64_t> forward;
  std::vector<std::int64_t> back;
  for (int step = 1; step <= 6; ++step) {
    forward.push_back(eased_strip_position(0, 24, step, 6));
    back.push_back(eased_strip_position(24, 0, step, 6));
  }
  EXPECT_EQ(forward, (std::vector<std::int64_t>{10, 17, 21, 23, 24, 24}));
  EXPECT_EQ(back, (std::vector<std::int64_t>{14, 7, 3, 1, 0, 0}));
  // Halves round away from zero (3.5 and 0.5 here); nothing goes below the first hour.
  EXPECT_EQ(eased_strip_position(0, 4, 3, 6), 4);
  EXPECT_EQ(eased_strip_position(4, 0, 3, 6), 1);
  EXPECT_EQ(eased_strip_position(1, -30, 6, 6), 0);
  EXPECT_EQ(eased_strip_position(0, -30, 3, 6), 0);
}

TEST(FollowClock, MovesOnlyWhenTheClockWalksOutOfView) {
  struct Case {
    std::int64_t old_hour, new_hour, first, count;
    std::optional<std::int64_t> moved;
  };
  const std::vector<Case> cases = {
      {11, 12, 5, 7, 12 - 6},        // left on the right: becomes the last column
      {12, 13, 5, 7, std::nullopt},  // was not in view
      {9, 10, 5, 7, std::nullopt},   // still in view
      {5, 4, 5, 7, 3},               // left on the left: second column
      {0, 0, 0, 7, std::nullopt},
      {1, 0, 1, 7, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(follow_clock(c.old_hour, c.new_hour, c.first, c.count), c.moved)
        << c.old_hour << "->" << c.new_hour;
  }
}

}  // namespace
}  // namespace tav
