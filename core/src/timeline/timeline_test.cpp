/*
 * Checks the shared hour axis and the per-zone hour grids against real zone rules. The axis tests
 * cover its bounds around an anchor, daylight-saving days of 23 or 25 hours, the minute shift that
 * moves tile 0 back, empty windows, and day labels of tiles off the axis. The grid tests cover
 * hour_kind's bands, a half-hour offset change, an unknown zone read as UTC, the stated blind spot
 * for a change undone between the grid's ends, and zero steps. Instants come from utc, so every
 * expectation is an exact millisecond.
 */
#include "timeline/timeline.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tav {
namespace {

// Milliseconds since the epoch of a UTC civil time; utc(2024, 6, 10, 3) is 03:00Z on 10 June 2024.
Instant utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0) {
  return days_from_civil(y, mo, d) * kMsPerDay + h * kMsPerHour + mi * kMsPerMinute;
}

TEST(Timeline, SpansThirtySevenLocalDaysAroundTheAnchor) {
  // 03:00Z is 12:00 in Tokyo (+9), so the anchor's local day is 10 June, whose midnight is 15:00Z
  // on 9 June; 7 days back and 30 ahead make 37 days.
  const Timeline t = build_timeline("Asia/Tokyo", utc(2024, 6, 10, 3), 7, 30, 0);
  EXPECT_EQ(t.today, utc(2024, 6, 9, 15));  // 00:00 on 10 June in Tokyo
  EXPECT_EQ(t.start, utc(2024, 6, 2, 15));
  EXPECT_EQ(t.end, utc(2024, 7, 9, 15));
  EXPECT_EQ(t.hours, 24u * 37);
  ASSERT_EQ(t.days.size(), 37u);
  for (std::size_t d = 0; d < t.days.size(); ++d) {
    // Tokyo has no offset change, so day d begins exactly at tile 24d.
    EXPECT_EQ(t.days[d].hour, static_cast<std::int64_t>(24 * d)) << d;
  }
  // Index 7 is the anchor's own day, since 7 days precede it.
  EXPECT_EQ(t.days[7].midnight, t.today);
  EXPECT_EQ(t.days[7].label, "Mon, 10 Jun");
  EXPECT_EQ(t.zone, "Asia/Tokyo");
}

// The day of the change has 23 (March) or 25 (October) hours, and every
// later day marker moves by that hour.
TEST(Timeline, DaylightSavingDayShiftsLaterMarkers) {
  struct Case {
    Instant anchor;
    int delta;
  };
  const std::vector<Case> cases = {
      {utc(2024, 3, 31, 10), -1},   // last Sunday of March
      {utc(2024, 10, 27, 10), +1},  // last Sunday of October
  };
  for (const Case& c : cases) {
    // The anchor lies on the change day, which is therefore day 7: markers up to index 7 sit at
    // 24d and every later one moves by delta.
    const Timeline t = build_timeline("Europe/Berlin", c.anchor, 7, 30, 0);
    EXPECT_EQ(static_cast<std::int64_t>(t.hours), 24 * 37 + c.delta);
    ASSERT_EQ(t.days.size(), 37u);
    for (std::size_t d = 0; d < t.days.size(); ++d) {
      const std::int64_t plain = 24 * static_cast<std::int64_t>(d);
      EXPECT_EQ(t.days[d].hour, d <= 7 ? plain : plain + c.delta) << d;
    }
  }
}

TEST(Timeline, ShiftMovesTheStartBackAndAddsATile) {
  const Instant anchor = utc(2024, 6, 10, 12);
  const Timeline plain = build_timeline("Europe/Berlin", anchor, 7, 30, 0);
  const Timeline shifted = build_timeline("Europe/Berlin", anchor, 7, 30, 30);
  // Tile 0 now covers 23:30 to 00:30, so the first tile at or after the first midnight is tile 1
  // and the extra half hour costs one more tile.
  EXPECT_EQ(shifted.start, plain.start - 30 * kMsPerMinute);
  EXPECT_EQ(shifted.end, plain.end);
  EXPECT_EQ(shifted.hours, plain.hours + 1);
  EXPECT_EQ(shifted.shift, 30);
  EXPECT_EQ(shifted.days[0].hour, 1);
  EXPECT_EQ(shifted.days[1].hour, 25);
  EXPECT_EQ(day_index_at(shifted, 0), 0u);  // before every marker: the first day
  // Tile 24 starts at 23:30 of day 0, still before day 1's midnight.
  EXPECT_EQ(day_index_at(shifted, 24), 0u);
  EXPECT_EQ(day_index_at(shifted, 25), 1u);
  EXPECT_EQ(day_index_at(shifted, 100000), 36u);
}

// With no days back or ahead, start and end both equal today; only a shift adds time, here 15
// minutes, which takes one tile but holds no midnight.
TEST(Timeline, EmptyWindowHasATileOnlyWhenShifted) {
  const Instant anchor = utc(2024, 6, 10, 12);
  const Timeline empty = build_timeline("Europe/Berlin", anchor, 0, 0, 0);
  EXPECT_EQ(empty.start, empty.today);
  EXPECT_EQ(empty.end, empty.today);
  EXPECT_EQ(empty.hours, 0u);
  EXPECT_TRUE(empty.days.empty());
  EXPECT_EQ(day_index_at(empty, 0), 0u);

  const Timeline shifted = build_timeline("Europe/Berlin", anchor, 0, 0, 15);
  EXPECT_EQ(shifted.start, shifted.today - 15 * kMsPerMinute);
  EXPECT_EQ(shifted.hours, 1u);
  EXPECT_TRUE(shifted.days.empty());
}

TEST(Timeline, DayLabelFollowsTheTileEvenPastTheEnd) {
  // In UTC tile 0 is 00:00 on 3 June; 37 days later is 10 July, and 24 tiles past the end is 11
  // July; tile -1 is 23:00 on 2 June.
  const Timeline t = build_timeline("UTC", utc(2024, 6, 10, 12), 7, 30, 0);
  EXPECT_EQ(timeline_day_label(t, 0), "Mon, 3 Jun");
  EXPECT_EQ(timeline_day_label(t, 24 * 7 + 23), "Mon, 10 Jun");
  EXPECT_EQ(timeline_day_label(t, static_cast<std::int64_t>(t.hours) + 24), "Thu, 11 Jul");
  EXPECT_EQ(timeline_day_label(t, -1), "Sun, 2 Jun");
}

TEST(HourGrid, KindOfHour) {
  // With work hours 9 to 18, kind 2 covers 9 to 17 and kind 1 covers 6 to 8 and 18 to 21.
  const std::vector<std::pair<int, int>> cases = {{0, 0},  {5, 0},  {6, 1},  {8, 1},  {9, 2},
                                                  {17, 2}, {18, 1}, {21, 1}, {22, 0}, {23, 0}};
  for (const auto& [hour, kind] : cases) {
    EXPECT_EQ(hour_kind(hour, kWorkHourStart, kWorkHourEnd), kind) << hour;
  }
}

TEST(HourGrid, HalfHourChangeOfLordHowe) {
  // Clocks go from 02:00 (+10:30) to 02:30 (+11:00) on 6 October 2024, 15:30Z.
  const HourGrids set = build_hour_grids({"Australia/Lord_Howe", "Asia/Kathmandu", "Not/AZone"},
                                         utc(2024, 10, 5, 12), 6, 60, kWorkHourStart, kWorkHourEnd);
  EXPECT_EQ(set.first, utc(2024, 10, 5, 12));
  EXPECT_EQ(set.count, 6u);
  ASSERT_EQ(set.grids.size(), 3u);

  const HourGrid& howe = set.grids[0];
  EXPECT_EQ(howe.zone, "Australia/Lord_Howe");
  EXPECT_EQ(howe.hours, (std::vector<std::uint8_t>{22, 23, 0, 1, 3, 4}));
  EXPECT_EQ(howe.minutes, (std::vector<std::uint8_t>{30, 30, 30, 30, 0, 0}));
  EXPECT_EQ(howe.kinds, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0}));

  const HourGrid& kathmandu = set.grids[1];  // +5:45
  EXPECT_EQ(kathmandu.hours, (std::vector<std::uint8_t>{17, 18, 19, 20, 21, 22}));
  EXPECT_EQ(kathmandu.minutes, (std::vector<std::uint8_t>(6, 45)));
  EXPECT_EQ(kathmandu.kinds, (std::vector<std::uint8_t>{2, 1, 1, 1, 1, 0}));

  const HourGrid& unknown = set.grids[2];  // reads as UTC
  EXPECT_EQ(unknown.hours, (std::vector<std::uint8_t>{12, 13, 14, 15, 16, 17}));
  EXPECT_EQ(unknown.minutes, (std::vector<std::uint8_t>(6, 0)));
}

TEST(HourGrid, ChangeUndoneBetweenTheEndsIsNotSeen) {
  // January and December are both CET; the July step is read with +1 too.
  const HourGrids set = build_hour_grids({"Europe/Berlin"}, utc(2024, 1, 1, 12), 3, 182 * 24 * 60,
                                         kWorkHourStart, kWorkHourEnd);
  EXPECT_EQ(set.grids[0].hours, (std::vector<std::uint8_t>{13, 13, 13}));
}

TEST(HourGrid, NoStepsGivesEmptyLists) {
  const HourGrids set =
      build_hour_grids({"Europe/Berlin"}, utc(2024, 1, 1), 0, 60, kWorkHourStart, kWorkHourEnd);
  ASSERT_EQ(set.grids.size(), 1u);
  EXPECT_TRUE(set.grids[0].hours.empty());
  EXPECT_TRUE(set.grids[0].kinds.empty());
}

}  // namespace
}  // namespace tav
