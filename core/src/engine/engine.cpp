/*
 * Keeps the window model consistent through clicks, drags, place queries and city edits. Every
 * selection change goes through set_selection, which works out how many minutes the shared hour
 * axis must move back so that the selected row's whole local hours fall on tile edges. It then
 * rebuilds the axis with refresh_view when that shift or the home zone has changed. The click and
 * drag helpers first turn a tile index into a whole local hour of the row. City edits first clear
 * the selection, the temporary row and the shift, because they change the row indices, and then
 * rebuild the axis.
 */
#include "engine/engine.hpp"

#include <algorithm>
#include <utility>

#include "i18n/messages.hpp"
#include "i18n/time_text.hpp"

namespace tav {
namespace {

constexpr Instant kHalfHour = 30 * kMsPerMinute;

// Zone of a selection's row: a saved city, the temporary row, else none.
std::optional<std::string> selection_row_zone(const Engine& engine, std::size_t row) {
  // row_city covers both the saved rows and the temporary row; a missing row gives no zone, so
  // set_selection leaves the shift at 0.
  if (const CityEntry* city = row_city(engine, row)) return city->zone;
  return std::nullopt;
}

// A click on a row that does not exist reads the home zone's hours.
std::string click_zone(const Engine& engine, std::size_t row) {
  // Unlike selection_row_zone, this falls back to the home zone, so a click on a missing row still
  // lands on a whole hour of the axis zone.
  if (const CityEntry* city = row_city(engine, row)) return city->zone;
  return home_zone(engine.state);
}

// Start of the row's local hour holding the start of tile k.
Instant hour_start_at_tile(const Engine& engine, std::string_view zone, std::int64_t tile) {
  const Instant t = tile_start(engine.timeline, tile);
  // Subtracts the local minute of the tile start. Example: a tile at 22:00Z reads 03:30 in
  // Asia/Kolkata, so the hour starts at 21:30Z.
  return add_ms(t, -std::int64_t{local_parts(zone, t).minute} * kMsPerMinute);
}

// Selection edits clear everything tied to the old row numbering.
void forget_selection(Engine& engine) {
  engine.selection.reset();
  engine.pending.reset();
  // The shift was derived from the selected row, so it goes too; callers then call refresh_view to
  // rebuild the axis without it.
  engine.shift = 0;
}

}  // namespace

std::string home_zone(const AppState& state) {
  if (state.cities.empty()) return "UTC";
  // An out-of-range home index falls back to the first city instead of failing.
  const std::size_t index = state.home < state.cities.size() ? state.home : 0;
  return state.cities[index].zone;
}

const CityEntry* row_city(const Engine& engine, std::size_t row) {
  const std::size_t saved = engine.state.cities.size();
  if (row < saved) return &engine.state.cities[row];
  // The temporary row exists only at the index equal to the saved count, and only while pending is
  // set.
  if (row == saved && engine.pending) return &*engine.pending;
  return nullptr;
}

std::size_t row_count(const Engine& engine) {
  return engine.state.cities.size() + (engine.pending ? 1 : 0);
}

Engine make_engine(AppState state, Instant now) {
  Engine engine;
  engine.state = std::move(state);
  engine.anchor = now;
  // The anchor is stored so that later rebuilds cover the same days; the first axis has no shift.
  engine.timeline =
      build_timeline(home_zone(engine.state), now, kTimelineDaysBack, kTimelineDaysAhead, 0);
  return engine;
}

void refresh_view(Engine& engine) {
  // Reads the home zone afresh, so a home change made directly in state is picked up here.
  engine.timeline = build_timeline(home_zone(engine.state), engine.anchor, kTimelineDaysBack,
                                   kTimelineDaysAhead, engine.shift);
}

bool set_selection(Engine& engine, std::optional<Selection> selection) {
  engine.selection = selection;
  // Clearing the selection also drops the temporary row, which exists only to carry a selection.
  if (!selection) engine.pending.reset();

  std::int32_t shift = 0;
  if (selection) {
    if (const std::optional<std::string> zone = selection_row_zone(engine, selection->row)) {
      // The unshifted start is a home-zone midnight; move it back to the
      // nearest earlier instant that is a whole local hour of the row.
      const std::int64_t minute = local_parts(*zone, selection->start).minute;
      const Instant unshifted_plus_minute =
          add_ms(engine.timeline.start, (minute + engine.timeline.shift) * kMsPerMinute);
      // Reduced before subtracting: a selection far off the axis must not overflow.
      const std::int64_t gap =
          floor_mod(unshifted_plus_minute, kMsPerHour) - floor_mod(selection->start, kMsPerHour);
      // floor_mod keeps the gap in [0, one hour), so the shift is always 0 to 59 minutes.
      shift = static_cast<std::int32_t>(floor_mod(gap, kMsPerHour) / kMsPerMinute);
    }
  }

  if (shift != engine.shift) {
    engine.shift = shift;
    refresh_view(engine);
    return true;
  }
  // With the same shift, a home zone changed elsewhere still rebuilds the axis; the result stays
  // false because the shift did not change.
  if (engine.timeline.zone != home_zone(engine.state)) refresh_view(engine);
  return false;
}

Instant select_hour(Engine& engine, std::int64_t tile, std::size_t row) {
  const Instant t = hour_start_at_tile(engine, click_zone(engine, row), tile);
  Selection span{t, add_ms(t, kMsPerHour), row};
  // Repeated clicks on the same row and start cycle through whole hour, first half and second
  // half. A second-half span starts at t+30 min, so it fails the start check and falls back to the
  // whole hour, as does a longer span starting at t.
  if (engine.selection && engine.selection->row == row && engine.selection->start == t) {
    if (engine.selection->end == add_ms(t, kMsPerHour)) {
      span.end = add_ms(t, kHalfHour);
    } else if (engine.selection->end == add_ms(t, kHalfHour)) {
      span.start = add_ms(t, kHalfHour);
    }
  }
  set_selection(engine, span);
  return t;
}

bool select_hour_span(Engine& engine, Instant anchor, std::int64_t tile) {
  if (!engine.selection) return false;
  const std::size_t row = engine.selection->row;
  const Instant t = hour_start_at_tile(engine, click_zone(engine, row), tile);
  // Dragging back onto the anchor's hour keeps the current span as it is; it is not reduced to one
  // hour.
  if (t == anchor) return false;
  // Covers both end hours whichever way the drag goes: anchor a and a tile two hours later give
  // [a, a+3h).
  const Selection span{std::min(anchor, t), add_ms(std::max(anchor, t), kMsPerHour), row};
  if (span == *engine.selection) return false;
  set_selection(engine, span);
  return true;
}

bool select_half_hour_span(Engine& engine, Instant anchor, Instant drag_start, Instant drag_end,
                           std::int64_t tile, bool second_half) {
  if (!engine.selection) return false;
  const std::size_t row = engine.selection->row;
  const Instant t = hour_start_at_tile(engine, click_zone(engine, row), tile);
  // Within the anchor's own hour the span made by the click stays.
  if (t == anchor) return false;
  const Instant half = second_half ? add_ms(t, kHalfHour) : t;
  // The span only grows from the span held at press time. Example: press span [a, a+30m) and the
  // first half of the next hour give [a, a+1h30m).
  const Selection span{std::min(drag_start, half), std::max(drag_end, add_ms(half, kHalfHour)),
                       row};
  if (span == *engine.selection) return false;
  set_selection(engine, span);
  return true;
}

std::size_t select_place_time(Engine& engine, const QueryPlace& place, Instant start, Instant end) {
  const auto& cities = engine.state.cities;
  const auto saved = std::find_if(cities.begin(), cities.end(), [&](const CityEntry& city) {
    // Both name and zone must match exactly; the same zone under another name makes a temporary
    // row.
    return city.name == place.name && city.zone == place.zone;
  });
  std::size_t row = cities.size();
  if (saved != cities.end()) {
    engine.pending.reset();
    row = static_cast<std::size_t>(saved - cities.begin());
  } else {
    // Replaces any earlier temporary row; its index stays the saved count.
    engine.pending = new_city_entry(place.name, place.zone);
  }
  set_selection(engine, Selection{start, end, row});
  return row;
}

AddedCity engine_add_city(Engine& engine, const City& city) {
  AppState& state = engine.state;
  if (engine.pending && engine.pending->name == city.name && engine.pending->zone == city.zone) {
    // The temporary row becomes the last saved row; its index, and so a
    // selection on it, does not move.
    state.cities.push_back(std::move(*engine.pending));
    engine.pending.reset();
    // size − 1 is the index the temporary row already had, so a selection on it needs no
    // adjustment.
    return {false, state.cities.size() - 1};
  }
  const std::size_t old_count = state.cities.size();
  const auto [already_present, index] = add_city(state, city);
  // An already saved city moves no rows and no selection.
  if (already_present) return {true, index};
  // The temporary row moves down past the new city, and its selection with it.
  if (engine.pending && engine.selection && engine.selection->row == old_count) {
    engine.selection->row = old_count + 1;
  }
  return {false, index};
}

void engine_remove_city(Engine& engine, std::size_t row) {
  // The selection is cleared before removal because every row after the removed one changes its
  // index.
  forget_selection(engine);
  remove_city(engine.state, row);
  refresh_view(engine);
}

SavedCities engine_reset_cities(Engine& engine, std::string_view zone) {
  forget_selection(engine);
  SavedCities saved = reset_cities(engine.state, zone);
  refresh_view(engine);
  return saved;
}

void engine_restore_cities(Engine& engine, SavedCities saved) {
  forget_selection(engine);
  // home is clamped against saved.cities before those cities are moved out; swapping these two
  // lines would read the size of a moved-from vector.
  engine.state.home = saved.home < saved.cities.size() ? saved.home : 0;
  engine.state.cities = std::move(saved.cities);
  refresh_view(engine);
}

std::string row_range_text(const Engine& engine, std::size_t row, std::int64_t first,
                           std::int64_t count) {
  const CityEntry* city = row_city(engine, row);
  // A missing row gives empty text instead of failing.
  if (city == nullptr) return {};
  const Language& language = current_language();
  const Instant a = tile_start(engine.timeline, first);
  // Example: tile 0 at 22:00Z with count 2 in Asia/Kolkata gives a at 03:30 and b at 05:30 local.
  const Instant b = add_ms(a, hours_ms(count));
  auto clock_at = [&](Instant t) {
    const LocalParts local = local_parts(city->zone, t);
    return format_time(local.hour, local.minute, engine.state.hour12, language);
  };
  return fill_template(language.file.formats.range, {{"a", clock_at(a)}, {"b", clock_at(b)}});
}

std::string now_button_text(const Engine& engine, Instant now) {
  return format_now_label(home_zone(engine.state), now, engine.state.hour12, current_language());
}

}  // namespace tav
