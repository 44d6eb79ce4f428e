/*
 * Builds the rows of a copied selection in four steps that must run in order. next_copy_city turns
 * one model row into a CopyCity, and copy_cities collects these until the first absent row.
 * copy_rows merges cities whose local start, local end and zone label all match into one row.
 * sort_copy_rows orders the rows, and group_rows_by_day cuts the sorted list into runs that share
 * a start date. Grouping only compares each row with the last day it opened, so unsorted rows
 * could open the same date twice.
 */
#include "copy/copy_rows.hpp"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "abbr/abbr.hpp"
#include "cities/localized.hpp"

namespace tav {
namespace {

// The largest size_t, so with no selection no real row index can equal it and is_selected_row
// stays false.
constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

bool same_date(const LocalParts& a, const LocalParts& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

// Shifts the instant by the offset so that, read as UTC, it shows the local wall clock: 08:00Z
// with offset 60 gives an instant that reads 09:00.
Instant reading(Instant t, OffsetMinutes offset) {
  return add_ms(t, std::int64_t{offset} * kMsPerMinute);
}

// Lower sorts first: a row holding the selected city comes before one holding home, which comes
// before any other.
int rank(const CopyRow& row) {
  if (row.has_selected) return 0;
  if (row.has_home) return 1;
  return 2;
}

}  // namespace

std::optional<CopyCity> next_copy_city(const Engine& engine, std::size_t row,
                                       const Language& copy_language) {
  const CityEntry* entry = row_city(engine, row);
  if (!entry) return std::nullopt;
  // The temporary row is never marked home, whatever index state.home holds.
  const bool temporary = row >= engine.state.cities.size();
  const std::size_t selected_row = engine.selection ? engine.selection->row : kNoRow;
  CopyCity city;
  city.name = localized_city_name_in(copy_language, entry->name, entry->zone);
  city.zone = entry->zone;
  city.is_home = !temporary && row == engine.state.home;
  city.is_selected_row = row == selected_row;
  return city;
}

std::vector<CopyCity> copy_cities(const Engine& engine, const Language& copy_language) {
  std::vector<CopyCity> cities;
  // Stops at the first row with no city, so every row after that one is left out.
  for (std::size_t row = 0;; ++row) {
    std::optional<CopyCity> city = next_copy_city(engine, row, copy_language);
    if (!city) break;
    cities.push_back(std::move(*city));
  }
  return cities;
}

std::vector<CopyRow> copy_rows(const std::vector<CopyCity>& cities, Instant start, Instant end) {
  std::vector<CopyRow> rows;
  // Keyed by local start, local end and label, and mapped to an index in rows. A later city with
  // an equal key joins the earlier row, as Berlin and Paris do at 09:00–10:00 CET.
  std::map<std::tuple<Instant, Instant, std::string>, std::size_t> positions;
  for (std::size_t k = 0; k < cities.size(); ++k) {
    const CopyCity& city = cities[k];
    const OffsetMinutes start_offset = offset_minutes(city.zone, start);
    const OffsetMinutes end_offset = offset_minutes(city.zone, end);
    const Instant local_start = reading(start, start_offset);
    const Instant local_end = reading(end, end_offset);
    // The label is taken at the start instant only, even when the span runs past a change of
    // offset.
    std::string label = zone_label(city.zone, start);

    auto key = std::make_tuple(local_start, local_end, label);
    auto found = positions.find(key);
    if (found == positions.end()) {
      CopyRow row;
      row.zone = city.zone;
      row.label = std::move(label);
      row.start = local_parts_of_reading(local_start, start_offset);
      row.end = local_parts_of_reading(local_end, end_offset);
      row.local_start = local_start;
      row.order = k;
      // An empty or reversed span skips this check, so crosses stays false.
      if (start < end) {
        // The last millisecond of the span decides, so a span ending at
        // local midnight stays on its day.
        const Instant last = end - 1;
        const LocalParts last_parts =
            local_parts_of_reading(reading(last, offset_minutes(city.zone, last)), 0);
        row.crosses = !same_date(last_parts, row.start);
      }
      // rows.size() before the push is the index the new row will get.
      found = positions.emplace(std::move(key), rows.size()).first;
      rows.push_back(std::move(row));
    }
    CopyRow& row = rows[found->second];
    // Names are kept unique within a row, so a city that is both saved and temporary counts once.
    if (std::find(row.names.begin(), row.names.end(), city.name) == row.names.end())
      row.names.push_back(city.name);
    row.has_selected = row.has_selected || city.is_selected_row;
    row.has_home = row.has_home || city.is_home;
  }
  return rows;
}

void sort_copy_rows(std::vector<CopyRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const CopyRow& a, const CopyRow& b) {
    return std::make_tuple(a.local_start, rank(a), a.order) <
           std::make_tuple(b.local_start, rank(b), b.order);
  });
}

std::vector<CopyDay> group_rows_by_day(std::vector<CopyRow> sorted_rows) {
  std::vector<CopyDay> days;
  for (CopyRow& row : sorted_rows) {
    if (days.empty() || !same_date(days.back().date, row.start)) {
      CopyDay day;
      day.date = row.start;
      days.push_back(std::move(day));
    }
    days.back().rows.push_back(std::move(row));
  }
  return days;
}

}  // namespace tav
