#pragma once
// The shared hour axis of all rows and the local clocks of zones along it.
//
// Tile k of every row is the instant `start + k hours`; the axis covers whole
// local days of one zone (the home zone), optionally started a few minutes
// early so that tile edges fall on another zone's whole hours.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zone/zone.hpp"

namespace tav {

struct DayMarker {
  std::string label;      // day-navigation text of the day
  std::int64_t hour = 0;  // first tile starting at or after the day's midnight
  Instant midnight = 0;
};

struct Timeline {
  std::string zone;
  std::vector<DayMarker> days;
  Instant today = 0;  // local midnight of the anchor's day
  Instant start = 0;  // instant of tile 0
  Instant end = 0;    // local midnight ending the last day
  std::size_t hours = 0;
  std::int32_t shift = 0;  // minutes the start was moved back (0 to 59)
};

inline constexpr int kWorkHourStart = 9;
inline constexpr int kWorkHourEnd = 18;

// Local clock of one zone at evenly spaced instants, one entry per step.
struct HourGrid {
  std::string zone;
  std::vector<std::uint8_t> hours;    // 0 to 23
  std::vector<std::uint8_t> minutes;  // 0 to 59
  std::vector<std::uint8_t> kinds;    // 2 work, 1 shoulder, 0 night
};

struct HourGrids {
  std::vector<HourGrid> grids;
  Instant first = 0;
  std::size_t count = 0;
};

// 2 inside [work_start, work_end), 1 from three hours before to four after, else 0.
std::uint8_t hour_kind(int hour, int work_start, int work_end);

Timeline build_timeline(std::string_view zone, Instant anchor, int days_back, int days_ahead,
                        std::int32_t shift_minutes);

// Markers of the days at offsets [first_day, end_day) from `today`.
std::vector<DayMarker> day_markers(std::string_view zone, Instant today, Instant start,
                                   int first_day, int end_day);

HourGrids build_hour_grids(const std::vector<std::string>& zones, Instant first, std::size_t count,
                           std::int64_t step_minutes, int work_start, int work_end);

// Costs two offset lookups plus a bisection when the offsets at the two ends
// differ; a change that is undone between the ends is not seen.
HourGrid build_hour_grid(std::string_view zone, Instant first, Instant last, std::size_t count,
                         std::int64_t step_ms, int work_start, int work_end);

// `hours` hours in milliseconds, held at the ends of the 64-bit range so that
// no tile index, however far off the axis, overflows.
std::int64_t hours_ms(std::int64_t hours);

// Instant of the start of tile n (saturating, like every instant sum).
Instant tile_start(const Timeline& timeline, std::int64_t tile);

// Day-navigation text of the local date of tile n (n may lie past `hours`).
std::string timeline_day_label(const Timeline& timeline, std::int64_t tile);

// Index into `days` of the day holding tile n: the last marker starting at or
// before it, else the first (tile 0 of a shifted axis precedes every marker).
// 0 when there are no days; callers check `days` before indexing.
std::size_t day_index_at(const Timeline& timeline, std::int64_t tile);

}  // namespace tav
