/*
 * Exercises the view records on a five-city engine homed in Berlin, whose zones have whole-hour,
 * half-hour and half-hour-changing offsets, built by make_engine around a fixed now. Header tests
 * check offsets, abbreviations, clocks, differences and status with and without a selection; axis
 * tests check now's column, day labels and day lengths under daylight saving and shift; tile tests
 * check words on both clocks and in Arabic, minute marks, selection columns and ranges far off the
 * axis. English expectations rely on the language current when none is set, which the Arabic test
 * restores.
 */
#include "view/rows_view.hpp"

#include <gtest/gtest.h>

#include "cities/localized.hpp"
#include "i18n/messages.hpp"
#include "i18n/time_text.hpp"

#include <limits>
#include <string>
#include <vector>

namespace tav {
namespace {

Instant utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0) {
  return days_from_civil(y, mo, d) * kMsPerDay + h * kMsPerHour + mi * kMsPerMinute;
}

constexpr Instant kHour = kMsPerHour;

// Cities are saved in the given order, matching the Row indexes; kSavedRows is both their count
// and the index of a temporary row.
AppState state_of(const std::vector<std::pair<std::string, std::string>>& cities) {
  AppState state;
  for (const auto& [name, zone] : cities) state.cities.push_back(new_city_entry(name, zone));
  return state;
}

enum Row : std::size_t { kBerlin, kKolkata, kNewYork, kStJohns, kLordHowe, kSavedRows };

// Home Berlin; the axis starts at Berlin midnight of 3 June 2024 (22:00Z);
// now is 14:15 in Berlin on 10 June.
class RowsViewTest : public ::testing::Test {
 protected:
  // now and midnight are declared before engine, so they are already set when the body uses now.
  RowsViewTest() {
    engine = make_engine(state_of({{"Berlin", "Europe/Berlin"},
                                   {"Bengaluru", "Asia/Kolkata"},
                                   {"New York", "America/New_York"},
                                   {"St. John's", "America/St_Johns"},
                                   {"Lord Howe Island", "Australia/Lord_Howe"}}),
                         now);
    engine.state.cities[kNewYork].tags = {Tag{TagKind::Team, "Sales"}};
  }

  const Instant now = utc(2024, 6, 10, 12, 15);
  // 22:00Z on 2 June is Berlin's midnight of 3 June, seven days before now's day, so it is the
  // axis start.
  const Instant midnight = utc(2024, 6, 2, 22);
  Engine engine;
};

TEST(UtcOffsetText, SignOnceThenAbsoluteHoursAndMinutes) {
  // Offsets in minutes; the sign appears once, negative ones with a minus sign character, and
  // minutes only when not whole hours: -210 gives "UTC−3:30".
  const std::vector<std::pair<OffsetMinutes, std::string>> cases = {
      {0, "UTC+0"},       {330, "UTC+5:30"},      {-210, "UTC\u22123:30"}, {-300, "UTC\u22125"},
      {765, "UTC+12:45"}, {-30, "UTC\u22120:30"}, {840, "UTC+14"}};
  for (const auto& [offset, text] : cases) EXPECT_EQ(utc_offset_text(offset), text) << offset;
}

TEST_F(RowsViewTest, RowHeadersWithoutSelection) {
  struct Expected {
    std::string offset_text;
    std::string zone_label;
    std::string time_text;
    std::string diff_text;
    std::uint8_t status_kind;
  };
  // At 12:15Z Kolkata reads 17:45 (hour 17, work), New York 08:15 (morning), St. John's 09:45 and
  // Lord Howe 22:45 (night); differences are taken from Berlin's +2.
  const std::vector<Expected> expected = {
      {"Europe/Berlin · UTC+2", "CEST", "2:15 PM", "", 2},
      {"Asia/Kolkata · UTC+5:30", "IST", "5:45 PM", "+3h 30m", 2},
      {"America/New_York · UTC\u22124", "EDT", "8:15 AM", "\u22126h", 1},
      {"America/St_Johns · UTC\u22122:30", "NDT", "9:45 AM", "\u22124h 30m", 2},
      {"Australia/Lord_Howe · UTC+10:30", "LHST", "10:45 PM", "+8h 30m", 0},
  };
  const RowsView view = rows_view(engine, now, 24 * 7);
  ASSERT_EQ(view.rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const RowView& row = view.rows[i];
    SCOPED_TRACE(row.zone);
    EXPECT_EQ(row.zone, engine.state.cities[i].zone);
    EXPECT_EQ(row.name, engine.state.cities[i].name);
    EXPECT_EQ(row.offset_text, expected[i].offset_text);
    EXPECT_EQ(row.zone_label, expected[i].zone_label);
    EXPECT_EQ(row.time_text, expected[i].time_text);
    EXPECT_EQ(row.diff_text, expected[i].diff_text);
    EXPECT_EQ(row.status_kind, expected[i].status_kind);
    EXPECT_EQ(row.is_home, i == kBerlin);
    EXPECT_FALSE(row.is_temp);
    EXPECT_EQ(row.sel_state, 0);
  }
  EXPECT_EQ(view.rows[kNewYork].status, "Morning");
  EXPECT_EQ(view.rows[kNewYork].tags, engine.state.cities[kNewYork].tags);
  EXPECT_FALSE(view.selection);
  EXPECT_FALSE(view.sel_visible);
}

TEST_F(RowsViewTest, AxisFieldsAroundNow) {
  const RowsView view = rows_view(engine, now, 24 * 7 + 3);
  EXPECT_EQ(view.hours, 24u * 37);
  EXPECT_TRUE(view.now_visible);
  // Seven days plus 14 hours of Berlin time is tile 182, and 15 minutes past the hour gives 0.25.
  EXPECT_EQ(view.now_hour, 24 * 7 + 14);
  EXPECT_DOUBLE_EQ(view.now_fraction, 0.25);
  EXPECT_EQ(view.day_label, "Mon, 10 Jun");
  EXPECT_EQ(view.day_hours, 24u);
  EXPECT_EQ(view.now_text, "Now 2:15 PM");

  // One millisecond before midnight - 2h lies in tile -3, off the axis.
  const RowsView before = rows_view(engine, midnight - 2 * kHour - 1, 0);
  EXPECT_FALSE(before.now_visible);
  EXPECT_EQ(before.now_hour, -3);
  EXPECT_EQ(before.now_fraction, 0);
}

TEST_F(RowsViewTest, DayLengthFollowsDaylightSavingAndShift) {
  // Berlin's 31 March 2024 has 23 hours; the axis starts on 24 March.
  Engine march = make_engine(state_of({{"Berlin", "Europe/Berlin"}}), utc(2024, 3, 31, 10));
  // The axis starts on 24 March, so tile 168 is midnight of the 23-hour day, and tile 191 is the
  // first of 1 April.
  EXPECT_EQ(rows_view(march, march.anchor, 24 * 7).day_hours, 23u);
  EXPECT_EQ(rows_view(march, march.anchor, 24 * 8 - 1).day_label, "Mon, 1 Apr");

  // A shifted axis has a tile before the first marker: the first day is used.
  engine.shift = 30;
  // Rebuilds the timeline so the new shift moves tile 0 back to 23:30 on 2 June.
  refresh_view(engine);
  ASSERT_EQ(engine.timeline.days.front().hour, 1);
  const RowsView view = rows_view(engine, now, 0);
  EXPECT_EQ(view.day_hours, 24u);
  // The label follows tile 0's own date, while the length is that of the first marker's day.
  EXPECT_EQ(view.day_label, "Sun, 2 Jun");
}

TEST_F(RowsViewTest, SelectionTextsReferToTheSelectionStart) {
  // 01:30Z is 07:00 in Kolkata, 03:30 in Berlin and 21:30 the day before in New York.
  const Instant start = utc(2024, 6, 10, 1, 30);
  set_selection(engine, Selection{start, start + kHour, kKolkata});
  // A selection in a half-hour zone shifts the axis so that tile edges fall on Kolkata's whole
  // hours; 01:30Z is then seven days and four tiles after the shifted start.
  ASSERT_EQ(engine.shift, 30);
  const RowsView view = rows_view(engine, now, 24 * 7);

  for (std::size_t i = 0; i < view.rows.size(); ++i) {
    EXPECT_EQ(view.rows[i].sel_state, i == kKolkata ? 2 : 1) << i;
  }
  EXPECT_EQ(view.rows[kKolkata].time_text, "7:00 – 8:00 AM");
  EXPECT_EQ(view.rows[kBerlin].time_text, "3:30 – 4:30 AM");
  EXPECT_EQ(view.rows[kBerlin].status_kind, 0);
  EXPECT_EQ(view.rows[kKolkata].status_kind, 1);
  EXPECT_EQ(view.rows[kNewYork].status_kind, 1);
  // New York's reference day is Sunday while Berlin's is Monday, so the weekday is added.
  EXPECT_EQ(view.rows[kNewYork].diff_text, "\u22126h · Sun");

  ASSERT_TRUE(view.selection);
  EXPECT_EQ(view.selection->city, "Bengaluru");
  EXPECT_EQ(view.selection->text, " 7:00 – 8:00 AM · Mon 10 Jun · 1 h");
  EXPECT_TRUE(view.sel_visible);
  EXPECT_EQ(view.sel_first, 24u * 7 + 4);
  EXPECT_EQ(view.sel_last, 24u * 7 + 4);
}

TEST_F(RowsViewTest, TemporaryRowIsListedLast) {
  const Instant start = midnight + 30 * kHour;
  // Adds a temporary row after the saved cities, selected in it, which row_tiles serves like any
  // other row.
  select_place_time(engine, {"Manhattan", "America/New_York", "United States"}, start,
                    start + kHour);
  const RowsView view = rows_view(engine, now, 0);
  ASSERT_EQ(view.rows.size(), kSavedRows + 1);
  const RowView& temp = view.rows.back();
  EXPECT_EQ(temp.name, "Manhattan");
  EXPECT_TRUE(temp.is_temp);
  EXPECT_FALSE(temp.is_home);
  EXPECT_EQ(temp.sel_state, 2);
  EXPECT_EQ(temp.diff_text, "\u22126h");
  EXPECT_EQ(view.selection->city, "Manhattan");
  EXPECT_EQ(row_tiles(engine, kSavedRows, 0, 2, now).size(), 2u);
}

TEST_F(RowsViewTest, SelectionColumnsAreClippedToTheAxis) {
  struct Case {
    Instant start;
    Instant end;
    bool visible;
    std::size_t first;
    std::size_t last;
  };
  const Instant axis_end = midnight + 24 * 37 * kHour;
  // A span ending at the axis start is not shown, one crossing an end is cut to it, and half hours
  // mark each tile they touch.
  const std::vector<Case> cases = {
      {midnight - 3 * kHour, midnight, false, 0, 0},
      {midnight - 3 * kHour, midnight + 2 * kHour, true, 0, 1},
      {midnight + 5 * kHour + kHour / 2, midnight + 6 * kHour + kHour / 2, true, 5, 6},
      {midnight + 5 * kHour, midnight + 5 * kHour + kHour / 2, true, 5, 5},
      {axis_end - kHour, axis_end + 5 * kHour, true, 24 * 37 - 1, 24 * 37 - 1},
      {axis_end, axis_end + kHour, false, 0, 0},
  };
  for (const Case& c : cases) {
    set_selection(engine, Selection{c.start, c.end, kBerlin});
    const RowsView view = rows_view(engine, now, 0);
    EXPECT_EQ(view.sel_visible, c.visible) << c.start;
    if (!c.visible) continue;
    EXPECT_EQ(view.sel_first, c.first) << c.start;
    EXPECT_EQ(view.sel_last, c.last) << c.start;
    // The columns are the same in a row other than the selection's.
    const std::vector<TileView> tiles = row_tiles(engine, kNewYork, 0, 10, now);
    for (std::size_t g = 0; g < tiles.size(); ++g) {
      EXPECT_EQ(tiles[g].in_selection, g >= c.first && g <= c.last) << g;
    }
  }
}

TEST_F(RowsViewTest, TileWordsOnBothClocks) {
  // Tile 0 is Berlin's midnight of Monday 3 June, and tile 13 is 13:00 inside work hours.
  std::vector<TileView> tiles = row_tiles(engine, kBerlin, 0, 24, now);
  ASSERT_EQ(tiles.size(), 24u);
  EXPECT_EQ(tiles[0].num, "12");
  EXPECT_TRUE(tiles[0].is_day);
  EXPECT_EQ(tiles[0].small, "Mon");
  EXPECT_EQ(tiles[0].label, "Berlin: 12:00 AM, Mon");
  EXPECT_EQ(tiles[0].kind, 0);
  EXPECT_EQ(tiles[11].small, "am");
  EXPECT_EQ(tiles[13].num, "1");
  EXPECT_EQ(tiles[13].small, "pm");
  EXPECT_EQ(tiles[13].label, "Berlin: 1:00 PM");
  EXPECT_EQ(tiles[13].kind, 2);
  EXPECT_FALSE(tiles[13].is_day);

  engine.state.hour12 = false;
  tiles = row_tiles(engine, kBerlin, 0, 24, now);
  EXPECT_EQ(tiles[0].num, "0");
  EXPECT_EQ(tiles[0].small, "Mon");
  EXPECT_EQ(tiles[0].label, "Berlin: 00:00, Mon");
  EXPECT_EQ(tiles[13].num, "13");
  EXPECT_FALSE(tiles[13].small);
  EXPECT_EQ(tiles[13].label, "Berlin: 13:00");
}

// Arabic has shorter weekday words for the tiles than for the labels.
TEST_F(RowsViewTest, MidnightTileWordsInArabic) {
  const Language& arabic = language_by_code("ar");
  // The current language is cleared after the records are built, so later tests get their English
  // texts again.
  set_current_language(arabic);
  const std::vector<TileView> tiles = row_tiles(engine, kBerlin, 0, 2, now);
  const RowsView view = rows_view(engine, now, 0);
  current_language_cell() = nullptr;

  const DateWords& words = arabic.file.date;
  ASSERT_NE(words.weekdaysTile[1], words.weekdays[1]);
  EXPECT_EQ(tiles[0].small, words.weekdaysTile[1]);  // Monday
  const std::string suffix = arabic.file.formats.listSep + words.weekdays[1];
  EXPECT_EQ(tiles[0].label.substr(tiles[0].label.size() - suffix.size()), suffix);
  EXPECT_EQ(tiles[1].small, words.amTile);
  EXPECT_EQ(view.rows[kBerlin].status, lookup_text(arabic, "status.work"));
  EXPECT_EQ(view.day_label, format_day_nav("Europe/Berlin", midnight, arabic));

  const std::string berlin = localized_city_name_in(arabic, "Berlin", "Europe/Berlin");
  ASSERT_NE(berlin, "Berlin");
  EXPECT_EQ(view.rows[kBerlin].name, berlin);
  EXPECT_EQ(tiles[1].label.rfind(berlin, 0), 0u);
}

TEST_F(RowsViewTest, NowTileIsTheSameColumnInEveryRow) {
  for (const std::size_t row : {std::size_t{kBerlin}, std::size_t{kLordHowe}}) {
    const std::vector<TileView> tiles = row_tiles(engine, row, 24 * 7, 24 * 8, now);
    // The range starts at tile 168, so now's tile 182 is entry 14 in every row, whatever the
    // zone's offset.
    for (std::size_t i = 0; i < tiles.size(); ++i) EXPECT_EQ(tiles[i].is_now, i == 14) << i;
  }
}

// Rows whose hours start at another minute than the home zone's show no
// minutes; the shifted axis's tile before the first day reads the first day.
TEST_F(RowsViewTest, HalfHourRowsShowNoMinutes) {
  // Tile 0 is 22:00Z, 03:30 in Kolkata, and the day's first tile reads the same minute, so no mark
  // shows.
  std::vector<TileView> kolkata = row_tiles(engine, kKolkata, 0, 48, now);
  ASSERT_EQ(kolkata.size(), 48u);
  EXPECT_EQ(kolkata[0].label, "Bengaluru: 3:30 AM");
  for (const TileView& tile : kolkata) EXPECT_FALSE(tile.sup) << tile.label;

  const Instant start = utc(2024, 6, 10, 1, 30);
  set_selection(engine, Selection{start, start + kHour, kKolkata});
  ASSERT_EQ(engine.timeline.shift, 30);
  // After the shift tile 0 is 21:30Z, 23:30 in Berlin and 03:00 in Kolkata, again matching each
  // day's first tile.
  const std::vector<TileView> berlin = row_tiles(engine, kBerlin, 0, 48, now);
  EXPECT_EQ(berlin[0].label, "Berlin: 11:30 PM");
  for (const TileView& tile : berlin) EXPECT_FALSE(tile.sup) << tile.label;
  kolkata = row_tiles(engine, kKolkata, 0, 48, now);
  EXPECT_EQ(kolkata[0].label, "Bengaluru: 3:00 AM");
  for (const TileView& tile : kolkata) EXPECT_FALSE(tile.sup) << tile.label;
}

TEST_F(RowsViewTest, LordHoweShowsMinutesFromItsHalfHourChangeToTheNextDay) {
  // Lord Howe moves from +10:30 to +11:00 at 15:30Z on 5 October 2024; the
  // axis starts at Berlin midnight of 28 September (27 September, 22:00Z).
  Engine october = make_engine(
      state_of({{"Berlin", "Europe/Berlin"}, {"Lord Howe Island", "Australia/Lord_Howe"}}),
      utc(2024, 10, 5, 12));
  ASSERT_EQ(october.timeline.start, utc(2024, 9, 27, 22));
  // Berlin's day of 5 October runs from tile 168 to 192; its reference minute for Lord Howe is 30,
  // so tiles 186 to 191 after the change read ":00" until tile 192 re-reads 0.
  const std::int64_t first = 180;  // 10:00Z on 5 October; tile 186 is 16:00Z
  const std::vector<TileView> tiles = row_tiles(october, 1, first, 196, utc(2024, 10, 5, 12));
  ASSERT_EQ(tiles.size(), 16u);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const std::int64_t g = first + static_cast<std::int64_t>(i);
    if (g >= 186 && g < 192) {
      EXPECT_EQ(tiles[i].sup, ":00") << g;
    } else {
      EXPECT_FALSE(tiles[i].sup) << g;
    }
  }
  EXPECT_EQ(tiles[5].label, "Lord Howe Island: 1:30 AM");  // 15:00Z, before the change
  EXPECT_EQ(tiles[6].label, "Lord Howe Island: 3:00 AM");  // 16:00Z, after it
}

TEST_F(RowsViewTest, EmptyTileRanges) {
  // Equal and reversed ranges, a temporary row that does not exist, a range wholly past the end,
  // and one crossing the end cut to 2 tiles.
  EXPECT_TRUE(row_tiles(engine, kBerlin, 5, 5, now).empty());
  EXPECT_TRUE(row_tiles(engine, kBerlin, 7, 5, now).empty());
  EXPECT_TRUE(row_tiles(engine, kSavedRows, 0, 5, now).empty());
  const auto hours = static_cast<std::int64_t>(engine.timeline.hours);
  EXPECT_TRUE(row_tiles(engine, kBerlin, hours, hours + 5, now).empty());
  EXPECT_EQ(row_tiles(engine, kBerlin, hours - 2, hours + 5, now).size(), 2u);
}

// Tile indexes are plain signed numbers from pointer and scroll positions;
// any of them, however far off the axis, must stay defined.
TEST_F(RowsViewTest, TileIndexesAtTheEndsOfTheirRange) {
  // -tile - 1 maps each end of the int64 range to the other without overflow.
  for (const std::int64_t tile :
       {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
    EXPECT_FALSE(rows_view(engine, now, tile).day_label.empty()) << tile;
    EXPECT_FALSE(row_range_text(engine, kBerlin, tile, tile).empty()) << tile;
    EXPECT_TRUE(row_tiles(engine, kBerlin, tile, tile, now).empty()) << tile;
    const Instant t = select_hour(engine, tile, kBerlin);
    EXPECT_EQ(engine.selection->start, t) << tile;
    EXPECT_TRUE(select_hour_span(engine, t, -tile - 1)) << tile;  // to the other end
  }
  EXPECT_EQ(row_tiles(engine, kBerlin, std::numeric_limits<std::int64_t>::min(),
                      std::numeric_limits<std::int64_t>::min() + 2, now)
                .size(),
            2u);
}

// A range from far before the axis up to a visible tile holds at most as many
// tiles as the axis (not 2^63, nor a hundred million), still starting at
// `first`; ranges near the axis are not cut.
TEST_F(RowsViewTest, RangesFromFarBeforeTheAxisAreCut) {
  const auto hours = engine.timeline.hours;
  // Tiles -3 to -1 lie before the axis but are still built, so entries 3 and 4 are tiles 0 and 1.
  const std::vector<TileView> near = row_tiles(engine, kBerlin, -3, 2, now);
  EXPECT_EQ(near.size(), 5u);
  const std::vector<TileView> on_axis = row_tiles(engine, kBerlin, 0, 2, now);
  EXPECT_EQ(near[3].label, on_axis[0].label);
  EXPECT_EQ(near[4].label, on_axis[1].label);

  for (const std::int64_t first :
       {std::numeric_limits<std::int64_t>::min(), std::int64_t{-100'000'000},
        -static_cast<std::int64_t>(hours) - 1}) {
    const std::vector<TileView> tiles = row_tiles(engine, kBerlin, first, 5, now);
    ASSERT_EQ(tiles.size(), hours) << first;
    EXPECT_EQ(tiles.front().label, row_tiles(engine, kBerlin, first, first + 1, now).at(0).label);
  }
  // A range of hours + 5 tiles is also cut to `hours`.
  EXPECT_EQ(row_tiles(engine, kBerlin, -static_cast<std::int64_t>(hours), 5, now).size(), hours);
}

}  // namespace
}  // namespace tav
