/*
 * Checks the engine against a five-city state whose zone offsets have 0, 30 and 45 minute parts,
 * so every kind of axis shift appears. The fixture builds the engine at a fixed instant with
 * Berlin as home. Each test drives it through clicks, drags, place queries and city edits, then
 * checks the selection, the temporary row, the shift and the rebuilt axis. The last test checks
 * the range and now-button texts in the current language.
 */
#include "engine/engine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tav {
namespace {

Instant utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0) {
  // Days since the epoch times one day, plus hour and minute milliseconds, all in UTC.
  return days_from_civil(y, mo, d) * kMsPerDay + h * kMsPerHour + mi * kMsPerMinute;
}

constexpr Instant kHour = kMsPerHour;
constexpr Instant kHalf = 30 * kMsPerMinute;

// Indices follow the order in sample_state; kSavedRows is also the index of the temporary row.
enum Row : std::size_t { kBerlin, kKolkata, kKathmandu, kStJohns, kNewYork, kSavedRows };

// Home Berlin; the axis starts at Berlin midnight of 3 June 2024 (22:00Z).
class EngineTest : public ::testing::Test {
 protected:
  static AppState sample_state() {
    AppState state;
    state.cities = {new_city_entry("Berlin", "Europe/Berlin"),
                    new_city_entry("Bengaluru", "Asia/Kolkata"),
                    new_city_entry("Kathmandu", "Asia/Kathmandu"),
                    new_city_entry("St. John's", "America/St_Johns"),
                    new_city_entry("New York", "America/New_York")};
    return state;
  }

  // Seven days before 10 June is 3 June. Berlin is UTC+2 in summer, so its midnight is 22:00Z on 2
  // June.
  const Instant now = utc(2024, 6, 10, 12);
  Engine engine = make_engine(sample_state(), now);
  const Instant midnight = utc(2024, 6, 2, 22);
};

TEST_F(EngineTest, StartsUnselectedOnTheHomeZoneAxis) {
  EXPECT_FALSE(engine.selection);
  EXPECT_FALSE(engine.pending);
  EXPECT_EQ(engine.anchor, now);
  EXPECT_EQ(engine.shift, 0);
  EXPECT_EQ(engine.timeline.zone, "Europe/Berlin");
  EXPECT_EQ(engine.timeline.start, midnight);
  // 7 days back plus 30 ahead gives 37 days of 24 tiles each.
  EXPECT_EQ(engine.timeline.hours, 24u * 37);
}

TEST_F(EngineTest, SelectionShiftsTheAxisToTheRowsWholeHours) {
  struct Case {
    std::size_t row;
    std::int32_t shift;
  };
  // Kolkata (UTC+5:30) and St. John's (UTC−2:30) have their whole local hours at :30 UTC, so the
  // axis moves back 30 minutes. Kathmandu (UTC+5:45) has them at :15, which needs 45. New York and
  // Berlin sit on whole UTC hours.
  const std::vector<Case> cases = {
      {kKolkata, 30}, {kKathmandu, 45}, {kStJohns, 30}, {kNewYork, 0}, {kBerlin, 0}};
  for (const Case& c : cases) {
    const Instant t = select_hour(engine, 10, c.row);
    EXPECT_EQ(engine.shift, c.shift) << c.row;
    EXPECT_EQ(engine.timeline.shift, c.shift) << c.row;
    EXPECT_EQ(engine.timeline.start, midnight - c.shift * kMsPerMinute) << c.row;
    // The clicked hour is a whole local hour of the row and now a tile edge.
    const Instant local = t + offset_minutes(engine.state.cities[c.row].zone, t) * kMsPerMinute;
    EXPECT_EQ(local % kHour, 0) << c.row;
    EXPECT_EQ((t - engine.timeline.start) % kHour, 0) << c.row;
    EXPECT_EQ(*engine.selection, (Selection{t, t + kHour, c.row}));
  }

  // Berlin, the last case, left the shift at 0, so clearing returns false. After Kolkata, clearing
  // returns true and the axis goes back to midnight.
  EXPECT_FALSE(set_selection(engine, std::nullopt));  // Berlin left the shift at 0
  select_hour(engine, 10, kKolkata);
  EXPECT_TRUE(set_selection(engine, std::nullopt));
  EXPECT_EQ(engine.shift, 0);
  EXPECT_EQ(engine.timeline.start, midnight);
  EXPECT_EQ(engine.timeline.hours, 24u * 37);
}

TEST_F(EngineTest, SelectionOnAMissingRowHasNoShift) {
  select_hour(engine, 10, kKolkata);
  ASSERT_EQ(engine.shift, 30);
  // That row has no city and there is no temporary row, so there is no zone. The shift drops from
  // 30 to 0 and the call returns true.
  EXPECT_TRUE(set_selection(engine, Selection{midnight, midnight + kHour, kSavedRows + 1}));
  EXPECT_EQ(engine.shift, 0);
  // A click on a missing row reads the home zone's hours.
  EXPECT_EQ(select_hour(engine, 3, kSavedRows + 4), midnight + 3 * kHour);
}

TEST_F(EngineTest, TimelineFollowsAHomeChangedOutsideTheModel) {
  // The home is set directly on state. set_selection sees that the axis zone differs from home and
  // rebuilds, but returns false because the shift is unchanged.
  engine.state.home = kKolkata;
  EXPECT_FALSE(set_selection(engine, std::nullopt));
  EXPECT_EQ(engine.timeline.zone, "Asia/Kolkata");
}

TEST_F(EngineTest, RepeatedClicksCycleWholeHourFirstHalfSecondHalf) {
  // Both a row with shift 0 and a row with shift 30 cycle; the fourth click returns to the whole
  // hour.
  for (const std::size_t row : {std::size_t{kBerlin}, std::size_t{kKolkata}}) {
    set_selection(engine, std::nullopt);
    const Instant t = select_hour(engine, 30, row);
    EXPECT_EQ(*engine.selection, (Selection{t, t + kHour, row}));
    EXPECT_EQ(select_hour(engine, 30, row), t);
    EXPECT_EQ(*engine.selection, (Selection{t, t + kHalf, row}));
    EXPECT_EQ(select_hour(engine, 30, row), t);
    EXPECT_EQ(*engine.selection, (Selection{t + kHalf, t + kHour, row}));
    EXPECT_EQ(select_hour(engine, 30, row), t);
    EXPECT_EQ(*engine.selection, (Selection{t, t + kHour, row}));
  }
}

TEST_F(EngineTest, ClickOnTheStartOfALongerSpanSelectsOneHour) {
  const Instant t = midnight + 30 * kHour;
  set_selection(engine, Selection{t, t + 3 * kHour, kBerlin});
  EXPECT_EQ(select_hour(engine, 30, kBerlin), t);
  EXPECT_EQ(*engine.selection, (Selection{t, t + kHour, kBerlin}));
  // The same hour on another row starts a fresh whole hour there.
  select_hour(engine, 30, kNewYork);
  EXPECT_EQ(*engine.selection, (Selection{t, t + kHour, kNewYork}));
}

TEST_F(EngineTest, WholeHourDragSpansBothWays) {
  // Without a selection there is nothing to drag.
  EXPECT_FALSE(select_hour_span(engine, midnight, 12));  // nothing selected yet
  const Instant a = select_hour(engine, 10, kBerlin);
  EXPECT_TRUE(select_hour_span(engine, a, 12));
  EXPECT_EQ(*engine.selection, (Selection{a, a + 3 * kHour, kBerlin}));
  EXPECT_FALSE(select_hour_span(engine, a, 12));  // unchanged
  // Dragging from tile 10 to tile 8 makes the span start two hours earlier and end after the
  // anchor's hour.
  EXPECT_TRUE(select_hour_span(engine, a, 8));
  EXPECT_EQ(*engine.selection, (Selection{a - 2 * kHour, a + kHour, kBerlin}));
  EXPECT_FALSE(select_hour_span(engine, a, 10));  // back on the anchor's hour
  EXPECT_EQ(*engine.selection, (Selection{a - 2 * kHour, a + kHour, kBerlin}));
}

TEST_F(EngineTest, HalfHourDragGrowsFromTheClickedHalf) {
  // The second click leaves the first half of the Kolkata hour, with shift 30.
  const Instant a = select_hour(engine, 10, kKolkata);
  select_hour(engine, 10, kKolkata);  // first half
  const Selection at_press = *engine.selection;
  ASSERT_EQ(at_press, (Selection{a, a + kHalf, kKolkata}));

  // Still on the anchor's hour, so nothing changes even for its second half.
  EXPECT_FALSE(select_half_hour_span(engine, a, at_press.start, at_press.end, 10, true));
  // The first half of tile 11 starts at a+1h, giving [a, a+1h30m).
  EXPECT_TRUE(select_half_hour_span(engine, a, at_press.start, at_press.end, 11, false));
  EXPECT_EQ(*engine.selection, (Selection{a, a + kHour + kHalf, kKolkata}));
  EXPECT_TRUE(select_half_hour_span(engine, a, at_press.start, at_press.end, 11, true));
  EXPECT_EQ(*engine.selection, (Selection{a, a + 2 * kHour, kKolkata}));
  EXPECT_FALSE(select_half_hour_span(engine, a, at_press.start, at_press.end, 11, true));
  // The second half of tile 8 starts at a−1h30m. The end stays at the press-time end a+30m, which
  // is later than that half's end.
  EXPECT_TRUE(select_half_hour_span(engine, a, at_press.start, at_press.end, 8, true));
  EXPECT_EQ(*engine.selection, (Selection{a - kHour - kHalf, a + kHalf, kKolkata}));
  // The row is unchanged, so the shift stays 30.
  EXPECT_EQ(engine.shift, 30);
}

TEST_F(EngineTest, TemporaryRowLifecycle) {
  const Instant start = midnight + 40 * kHour;
  // A saved place under exactly its name and zone selects the saved row.
  EXPECT_EQ(select_place_time(engine, {"New York", "America/New_York", "United States"}, start,
                              start + kHour),
            kNewYork);
  EXPECT_FALSE(engine.pending);

  // Another name makes a temporary row after the saved ones.
  EXPECT_EQ(select_place_time(engine, {"Manhattan", "America/New_York", "United States"}, start,
                              start + kHour),
            kSavedRows);
  ASSERT_TRUE(engine.pending);
  EXPECT_EQ(engine.pending->name, "Manhattan");
  EXPECT_EQ(row_count(engine), kSavedRows + 1);
  EXPECT_EQ(row_city(engine, kSavedRows), &*engine.pending);
  EXPECT_EQ(row_city(engine, kSavedRows + 1), nullptr);

  // Adding another city pushes the temporary row, and its selection, down.
  City tokyo{"Tokyo", "Japan", "", "Asia/Tokyo", "tokyo", 1, 0};
  const AddedCity added = engine_add_city(engine, tokyo);
  EXPECT_FALSE(added.already_present);
  // Tokyo takes index kSavedRows, and the selection on the temporary row moves to kSavedRows+1
  // along with it.
  EXPECT_EQ(added.index, kSavedRows);
  EXPECT_EQ(engine.selection->row, kSavedRows + 1);
  EXPECT_EQ(row_city(engine, kSavedRows + 1)->name, "Manhattan");
  // Adding Tokyo again reports it as present and moves nothing.
  EXPECT_TRUE(engine_add_city(engine, tokyo).already_present);

  // Keeping the place moves the temporary row into the saved cities in place.
  City manhattan{"Manhattan", "United States", "", "America/New_York", "manhattan", 1, 0};
  const AddedCity kept = engine_add_city(engine, manhattan);
  EXPECT_FALSE(kept.already_present);
  // Manhattan takes the index the temporary row had, so the selection does not move.
  EXPECT_EQ(kept.index, kSavedRows + 1);
  EXPECT_FALSE(engine.pending);
  EXPECT_EQ(engine.selection->row, kSavedRows + 1);
  EXPECT_EQ(engine.state.cities.back().name, "Manhattan");

  // Clearing the selection drops a temporary row.
  select_place_time(engine, {"Osaka", "Asia/Tokyo", std::nullopt}, start, start + kHour);
  ASSERT_TRUE(engine.pending);
  set_selection(engine, std::nullopt);
  EXPECT_FALSE(engine.pending);
}

TEST_F(EngineTest, AddedCityTakesASelectionPastTheRowsWhenNoTemporaryRowHoldsIt) {
  // Only a temporary row pushes its selection down; a selection on the row
  // past the saved cities without one now lands on the added city.
  set_selection(engine, Selection{midnight, midnight + kHour, kSavedRows});
  ASSERT_FALSE(engine.pending);
  const AddedCity added =
      engine_add_city(engine, City{"Tokyo", "Japan", "", "Asia/Tokyo", "tokyo", 1, 0});
  EXPECT_EQ(added.index, kSavedRows);
  EXPECT_EQ(engine.selection->row, kSavedRows);
}

TEST_F(EngineTest, CityEditsClearSelectionAndTemporaryRow) {
  // Goa is unsaved and in the Kolkata zone. now (12:00Z) is 17:30 there, which gives shift 30.
  select_place_time(engine, {"Goa", "Asia/Kolkata", "India"}, now, now + kHour);
  ASSERT_EQ(engine.shift, 30);

  engine_remove_city(engine, kBerlin);
  EXPECT_FALSE(engine.selection);
  EXPECT_FALSE(engine.pending);
  EXPECT_EQ(engine.shift, 0);
  // Removing Berlin, the home at index 0, makes Bengaluru the first city and so the home.
  EXPECT_EQ(engine.timeline.zone, "Asia/Kolkata");  // the next city became home

  const SavedCities saved = engine_reset_cities(engine, "Asia/Tokyo");
  // Returns the four cities held before the reset.
  EXPECT_EQ(saved.cities.size(), kSavedRows - 1);
  EXPECT_EQ(engine.timeline.zone, "Asia/Tokyo");

  engine.state.home = 1;
  select_hour(engine, 5, 0);
  // Home 9 exceeds the four cities and is clamped to 0. The first restored city is Bengaluru, so
  // the axis uses Kolkata.
  engine_restore_cities(engine, SavedCities{saved.cities, 9});  // home out of range
  EXPECT_FALSE(engine.selection);
  EXPECT_EQ(engine.state.home, 0u);
  EXPECT_EQ(engine.state.cities, saved.cities);
  EXPECT_EQ(engine.timeline.zone, "Asia/Kolkata");

  while (!engine.state.cities.empty()) engine_remove_city(engine, 0);
  // Removing from an empty list is harmless; the home zone falls back to UTC and the axis follows.
  engine_remove_city(engine, 0);  // nothing left: harmless
  EXPECT_EQ(home_zone(engine.state), "UTC");
  EXPECT_EQ(engine.timeline.zone, "UTC");
}

TEST_F(EngineTest, RangeAndNowTexts) {
  // Tile 0 is 22:00Z: 03:30 in Kolkata, 18:00 in New York (EDT).
  EXPECT_EQ(row_range_text(engine, kKolkata, 0, 2), "3:30 AM – 5:30 AM");
  // Tile 1 is 23:00Z, which is 7 PM in New York under EDT.
  EXPECT_EQ(row_range_text(engine, kNewYork, 1, 1), "7:00 PM – 8:00 PM");
  // There is no temporary row at kSavedRows, so the text is empty.
  EXPECT_EQ(row_range_text(engine, kSavedRows, 0, 1), "");
  // now (12:00Z) is 14:00 in Berlin.
  EXPECT_EQ(now_button_text(engine, now), "Now 2:00 PM");
  engine.state.hour12 = false;
  // 22:00Z is 03:45 in Kathmandu, shown in 24-hour form with a leading zero.
  EXPECT_EQ(row_range_text(engine, kKathmandu, 0, 1), "03:45 – 04:45");
  EXPECT_EQ(now_button_text(engine, now), "Now 14:00");
}

}  // namespace
}  // namespace tav
