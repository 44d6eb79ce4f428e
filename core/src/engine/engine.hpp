#pragma once
// The model of the one main window: the saved state, the shared hour axis
// built from it, the selected span of hours and the temporary row of a
// queried place that is not saved. Every operation here is total: an
// out-of-range row or tile does nothing harmful.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cities/city.hpp"
#include "zone/zone.hpp"
#include "i18n/language.hpp"
#include "state/state.hpp"
#include "cities/query_place.hpp"
#include "timeline/timeline.hpp"

namespace tav {

inline constexpr int kTimelineDaysBack = 7;
inline constexpr int kTimelineDaysAhead = 30;

// A span on one row, end exclusive. `row` equal to the number of saved cities
// names the temporary row.
struct Selection {
  Instant start = 0;
  Instant end = 0;
  std::size_t row = 0;

  friend bool operator==(const Selection&, const Selection&) = default;
};

struct Engine {
  std::optional<Selection> selection;
  AppState state;
  Timeline timeline;
  std::optional<CityEntry> pending;  // the temporary row, shown after the saved cities
  Instant anchor = 0;                // the axis covers the days around this instant
  std::int32_t shift = 0;            // minutes (0 to 59) the axis start is moved back
};

struct AddedCity {
  bool already_present = false;
  std::size_t index = 0;
};

// No selection, the axis around `now` for the home zone, no temporary row.
Engine make_engine(AppState state, Instant now);

// Zone of the home row (the first row when `home` is out of range), "UTC"
// without cities.
std::string home_zone(const AppState& state);

// The saved city at `row`, the temporary row at the row count, else null.
const CityEntry* row_city(const Engine& engine, std::size_t row);
std::size_t row_count(const Engine& engine);  // saved cities plus the temporary row

void refresh_view(Engine& engine);

// Returns whether the shift changed (the axis was then rebuilt).
bool set_selection(Engine& engine, std::optional<Selection> selection);

// Selects the local hour of `row` that holds tile k, or cycles through its
// halves on repeated clicks; returns the start of that hour.
Instant select_hour(Engine& engine, std::int64_t tile, std::size_t row);

// Whole-hour drag from the hour starting at `anchor` to the one holding tile k.
bool select_hour_span(Engine& engine, Instant anchor, std::int64_t tile);

// Half-hour drag; [drag_start, drag_end) is the span when the drag began.
bool select_half_hour_span(Engine& engine, Instant anchor, Instant drag_start, Instant drag_end,
                           std::int64_t tile, bool second_half);

// Selects a time-query answer on the saved row of that place, else on a
// temporary row; returns the row index.
std::size_t select_place_time(Engine& engine, const QueryPlace& place, Instant start, Instant end);

AddedCity engine_add_city(Engine& engine, const City& city);
void engine_remove_city(Engine& engine, std::size_t row);
SavedCities engine_reset_cities(Engine& engine, std::string_view zone);
void engine_restore_cities(Engine& engine, SavedCities saved);

// Local time range of `count` tiles from tile `first` on one row; empty
// without such a row.
std::string row_range_text(const Engine& engine, std::size_t row, std::int64_t first,
                           std::int64_t count);

// The now button's label in the home zone.
std::string now_button_text(const Engine& engine, Instant now);

}  // namespace tav
