/*
 * Turns the engine's timeline, cities and selection into the view records the window copies.
 * rows_view fills the axis fields (position of now, day label, length of the visible home-zone
 * day, selection columns) and gets the row headers from build_row_view. row_tiles asks
 * build_hour_grids for one row's clock at each tile start of a column range, then hour_tiles turns
 * each reading into texts, marks and a work kind. Texts come from the language passed in or
 * current_language(), and the 12-hour setting from the engine state.
 */
#include "view/rows_view.hpp"

#include <algorithm>

#include "abbr/abbr.hpp"
#include "cities/localized.hpp"
#include "i18n/messages.hpp"
#include "i18n/time_text.hpp"
#include "view/view_position.hpp"

namespace tav {
namespace {

struct Status {
  std::string_view key;
  std::uint8_t kind;
};

// Fixed bands equal to hour_kind's with kWorkHourStart and kWorkHourEnd, each with its own word: 9
// to 17 work, 6 to 8 morning, 18 to 21 evening, else night.
Status status_of(int hour) {
  if (hour >= 9 && hour <= 17) return {"status.work", 2};
  if (hour >= 6 && hour <= 8) return {"status.morning", 1};
  if (hour >= 18 && hour <= 21) return {"status.evening", 1};
  return {"status.night", 0};
}

// First tile of the home-zone day holding tile n (0 for an axis without days).
std::int64_t day_first_tile(const Timeline& timeline, std::int64_t tile) {
  if (timeline.days.empty()) return 0;
  // The marker's hour is clamped so the result is never before tile 0.
  return std::max<std::int64_t>(0, timeline.days[day_index_at(timeline, tile)].hour);
}

// An empty word gives no small text; the view borrows it, so the language must outlive the tile.
std::optional<std::string_view> word_or_none(const std::string& word) {
  if (word.empty()) return std::nullopt;
  return std::string_view(word);
}

// Borrowed inputs of hour_tiles for one row; `now` is the axis tile of now, left empty when now is
// off the axis, and `selection` is the inclusive tile span.
struct TileContext {
  const Engine& engine;
  const Language& language;
  std::string_view zone;
  const std::string& name;
  std::optional<std::int64_t> now;
  std::optional<TileSpan> selection;
};

// Entry i of the grid is the row's clock at tile first + i, so the grid must have been built from
// tile_start(first) in hourly steps.
std::vector<TileView> hour_tiles(const TileContext& context, std::int64_t first,
                                 const HourGrid& grid) {
  const Timeline& timeline = context.engine.timeline;
  const bool hour12 = context.engine.state.hour12;
  const DateWords& words = context.language.file.date;
  const std::string& list_sep = context.language.file.formats.listSep;

  std::vector<TileView> tiles;
  tiles.reserve(grid.hours.size());
  // -1 can never equal day_first_tile's result, which is at least 0, so the first tile always
  // reads its reference minute.
  std::int64_t reference_day = -1;
  int reference_minute = 0;
  // The optionals are compared, or read through a pointer: GCC 12 at -O2
  // cannot follow their engaged flags across the loop and warns that their
  // values may be used uninitialized.
  const TileSpan* selection = context.selection ? &*context.selection : nullptr;
  for (std::size_t i = 0; i < grid.hours.size(); ++i) {
    const std::int64_t tile = first + static_cast<std::int64_t>(i);
    const int hour = grid.hours[i];
    const int minute = grid.minutes[i];

    // Minutes show only where they differ from those at the start of the
    // home-zone day, so a row whose offset moves by part of an hour shows
    // them from the change until the next day begins.
    const std::int64_t day_tile = day_first_tile(timeline, tile);
    // The reference is re-read only when the tile crosses into another home-zone day; it is this
    // row's local minute at that day's first tile, e.g. 30 for Lord Howe at +10:30, so after a
    // change to +11:00 tiles read ":00" until the next home-zone day re-reads 0.
    if (day_tile != reference_day) {
      reference_day = day_tile;
      reference_minute = local_parts(context.zone, tile_start(timeline, day_tile)).minute;
    }

    TileView view;
    view.num = format_hour_number(hour, hour12);
    view.label = tr_in(
        context.language, "row.tile",
        {{"name", context.name}, {"time", format_time(hour, minute, hour12, context.language)}});
    if (minute != reference_minute) {
      std::string sup = ":";  // appended apart: GCC 12 -O3 warns on ":" + a string
      sup += time_parts(hour, minute, context.language).mm;
      view.sup = std::move(sup);
    }
    // Local hour 0 is the row's own midnight; its weekday is read in the row's zone at the tile's
    // start.
    view.is_day = hour == 0;
    if (view.is_day) {
      const Instant start = tile_start(timeline, tile);
      const std::size_t weekday = local_parts(context.zone, start).weekday;
      view.label += list_sep;
      view.label += words.weekdays[weekday];
      view.small = word_or_none(words.weekdaysTile[weekday]);
    } else if (hour12) {
      view.small = word_or_none(hour < 12 ? words.amTile : words.pmTile);
    }
    // Compares the optional directly; an empty `now` never equals a tile.
    view.is_now = context.now == tile;
    // Both ends of the span count as selected.
    view.in_selection = selection != nullptr &&
                        tile >= static_cast<std::int64_t>(selection->first) &&
                        tile <= static_cast<std::int64_t>(selection->second);
    view.kind = grid.kinds[i];
    tiles.push_back(std::move(view));
  }
  return tiles;
}

}  // namespace

// Rows run over row_count, which can include one temporary row at index `saved` after the saved
// cities; that row is flagged is_temp and never home.
std::vector<RowView> build_row_view(const Engine& engine, Instant now, Instant reference,
                                    std::string_view home_zone, const Language& language) {
  const bool hour12 = engine.state.hour12;
  const std::size_t saved = engine.state.cities.size();
  std::vector<RowView> rows;
  rows.reserve(row_count(engine));
  for (std::size_t row = 0; row < row_count(engine); ++row) {
    const CityEntry& city = *row_city(engine, row);
    RowView view;
    view.name = localized_city_name_in(language, city.name, city.zone);
    view.zone = city.zone;
    // Zone label, offset text and clock use now, while status and difference use `reference`.
    view.zone_label = zone_label(city.zone, now);
    view.offset_text = city.zone + " · " + utc_offset_text(offset_minutes(city.zone, now));
    if (engine.selection) {
      view.time_text = format_range_label(city.zone, engine.selection->start, engine.selection->end,
                                          hour12, now, language);
      // 2 marks the row the selection was made in, 1 every other row.
      view.sel_state = engine.selection->row == row ? 2 : 1;
    } else {
      const LocalParts clock = local_parts(city.zone, now);
      view.time_text = format_time(clock.hour, clock.minute, hour12, language);
    }
    const Status status = status_of(local_parts(city.zone, reference).hour);
    view.status = std::string(lookup_text(language, status.key));
    view.status_kind = status.kind;
    view.is_home = row < saved && row == engine.state.home;
    view.is_temp = row == saved;
    // The home row keeps an empty difference text.
    if (!view.is_home) view.diff_text = format_diff(home_zone, city.zone, reference, language);
    view.tags = city.tags;
    rows.push_back(std::move(view));
  }
  return rows;
}

RowsView rows_view(const Engine& engine, Instant now, std::int64_t first_visible) {
  const Language& language = current_language();
  const Timeline& timeline = engine.timeline;
  const std::string home = home_zone(engine.state);
  const bool hour12 = engine.state.hour12;

  RowsView view;
  view.hours = timeline.hours;
  // Gives now's tile even off the axis, with a fraction of 0 there.
  const AxisPoint clock = axis_point(timeline, now);
  view.now_hour = clock.hour;
  view.now_visible = clock.on_axis;
  view.now_fraction = clock.fraction;

  const Instant reference = engine.selection ? engine.selection->start : now;
  view.rows = build_row_view(engine, now, reference, home, language);

  // The summary names the selected row's city; if that row does not exist it falls back to the
  // home city, and without one to the home zone as both name and zone.
  if (engine.selection) {
    std::string name = home;
    std::string zone = home;
    const CityEntry* city = row_city(engine, engine.selection->row);
    if (city == nullptr && engine.state.home < engine.state.cities.size()) {
      city = &engine.state.cities[engine.state.home];
    }
    if (city != nullptr) {
      name = city->name;
      zone = city->zone;
    }
    // Appended in two steps: GCC 12 -O3 warns on " " + a string.
    std::string summary = " ";
    summary += format_selection_summary(zone, engine.selection->start, engine.selection->end,
                                        hour12, now, language);
    view.selection = SelectionInfo{localized_city_name_in(language, name, zone), std::move(summary)};
  }

  view.day_label = timeline_day_label(timeline, first_visible);
  view.now_text = now_button_text(engine, now);

  // Tiles from the visible day's first tile to the next marker, or to the axis end on the last
  // day; Berlin's 31 March gives 23, and day 0 of an axis shifted by 30 minutes gives 25 - max(0,
  // 1) = 24.
  if (timeline.days.empty()) {
    view.day_hours = timeline.hours;  // one undivided stretch
  } else {
    const std::size_t day = day_index_at(timeline, first_visible);
    const std::int64_t next = day + 1 < timeline.days.size()
                                  ? timeline.days[day + 1].hour
                                  : static_cast<std::int64_t>(timeline.hours);
    const std::int64_t length = next - std::max<std::int64_t>(0, timeline.days[day].hour);
    // Clamped so a marker past the next one's tile cannot give a negative length.
    view.day_hours = static_cast<std::size_t>(std::max<std::int64_t>(0, length));
  }

  if (const std::optional<TileSpan> span = selection_tiles(engine)) {
    view.sel_visible = true;
    view.sel_first = span->first;
    view.sel_last = span->second;
  }
  return view;
}

std::vector<TileView> row_tiles(const Engine& engine, std::size_t row, std::int64_t first,
                                std::int64_t end, Instant now) {
  const CityEntry* city = row_city(engine, row);
  const Timeline& timeline = engine.timeline;
  // Tiles past the axis end are never built; a row_city of null (no such row) also gives no tiles.
  const std::int64_t stop = std::min(end, static_cast<std::int64_t>(timeline.hours));
  if (city == nullptr || first >= stop) return {};
  // The range may start far before the axis; no caller shows more tiles than
  // the axis holds, so the list is cut there (at its end, so that the first
  // tile stays `first`). The difference is taken unsigned: stop - first
  // overflows a signed number when first is far off.
  const std::uint64_t span = static_cast<std::uint64_t>(stop) - static_cast<std::uint64_t>(first);
  // With first = -3 and stop = 2 the span is 5 and kept; with first at the int64 minimum the span
  // is about 2^63 and is cut to `hours`.
  const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(span, timeline.hours));
  if (count == 0) return {};

  const Language& language = current_language();
  const std::string name = localized_city_name_in(language, city->name, city->zone);
  // Hourly steps from tile `first`, one zone, so the only grid is front().
  const HourGrids grids = build_hour_grids({city->zone}, tile_start(timeline, first), count, 60,
                                           kWorkHourStart, kWorkHourEnd);
  // Now is marked on a tile only when it lies on the axis.
  const AxisPoint clock = axis_point(timeline, now);
  const TileContext context{engine,
                            language,
                            city->zone,
                            name,
                            clock.on_axis ? std::optional<std::int64_t>(clock.hour) : std::nullopt,
                            selection_tiles(engine)};
  return hour_tiles(context, first, grids.grids.front());
}

}  // namespace tav
