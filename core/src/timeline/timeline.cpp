/*
 * Lays out a scrolling strip of hour tiles in one zone and the local hours shown for other zones
 * over the same span. build_timeline sets the span from local midnights days_back before and
 * days_ahead after the anchor's day, moves its start earlier by shift_minutes and counts the
 * tiles. day_markers records the first tile of each day, and day_index_at later searches those
 * markers. build_hour_grids gives each zone the local hour, minute and work kind of every step
 * from one shared first instant, and the tile helpers turn a tile number back into an instant or a
 * day label.
 */
#include "timeline/timeline.hpp"

#include <algorithm>
#include <limits>

#include "i18n/time_text.hpp"

namespace tav {
namespace {

// The midnight `days` calendar days from `today`. Aiming at noon keeps days of
// 23 or 25 hours in between from landing on a neighbouring day.
Instant midnight_days_from(std::string_view zone, Instant today, std::int64_t days) {
  // today is taken to be a midnight already, as build_timeline passes it.
  if (days == 0) return today;
  // Across a 25-hour day, midnight plus 24 hours is 23:00 on the same day and would give that day
  // again; 12 more hours make it 11:00 on the next day, whose midnight is the right one.
  return local_midnight(zone, add_ms(add_ms(today, days * kMsPerDay), kMsPerDay / 2));
}

}  // namespace

std::uint8_t hour_kind(int hour, int work_start, int work_end) {
  // With work from 9 to 17, hours 9 to 16 give 2, hours 6 to 8 and 17 to 20 give 1, and all other
  // hours give 0.
  if (hour >= work_start && hour < work_end) return 2;
  if (hour >= work_start - 3 && hour < work_end + 4) return 1;
  return 0;
}

Timeline build_timeline(std::string_view zone, Instant anchor, int days_back, int days_ahead,
                        std::int32_t shift_minutes) {
  Timeline timeline;
  timeline.zone = std::string(zone);
  timeline.today = local_midnight(zone, anchor);
  const Instant first_midnight = midnight_days_from(zone, timeline.today, -std::int64_t{days_back});
  timeline.end = midnight_days_from(zone, timeline.today, days_ahead);
  timeline.start = add_ms(first_midnight, -std::int64_t{shift_minutes} * kMsPerMinute);
  timeline.days = day_markers(zone, timeline.today, timeline.start, -days_back, days_ahead);
  // With one day back, two ahead and a 30-minute shift, and no clock change, the span is 72.5
  // hours, so there are 73 tiles; an empty or reversed span gives 0.
  timeline.hours =
      timeline.end > timeline.start
          ? static_cast<std::size_t>(ceil_div(timeline.end - timeline.start, kMsPerHour))
          : 0;
  timeline.shift = shift_minutes;
  return timeline;
}

std::vector<DayMarker> day_markers(std::string_view zone, Instant today, Instant start,
                                   int first_day, int end_day) {
  std::vector<DayMarker> days;
  if (end_day > first_day) days.reserve(static_cast<std::size_t>(end_day - first_day));
  for (int d = first_day; d < end_day; ++d) {
    DayMarker marker;
    marker.midnight = midnight_days_from(zone, today, d);
    marker.label = format_day_nav_current(zone, marker.midnight);
    // The first tile that starts at or after this midnight; with a 30-minute shift, the first
    // day's marker is tile 1. Markers rise with d, which day_index_at depends on.
    marker.hour = ceil_div(marker.midnight - start, kMsPerHour);
    days.push_back(std::move(marker));
  }
  return days;
}

HourGrids build_hour_grids(const std::vector<std::string>& zones, Instant first, std::size_t count,
                           std::int64_t step_minutes, int work_start, int work_end) {
  const std::int64_t step_ms = step_minutes * kMsPerMinute;
  // With count 0, last stays at first instead of stepping back one step.
  const Instant last =
      count == 0 ? first : add_ms(first, static_cast<std::int64_t>(count - 1) * step_ms);
  HourGrids result;
  result.first = first;
  result.count = count;
  result.grids.reserve(zones.size());
  for (const std::string& zone : zones) {
    result.grids.push_back(
        build_hour_grid(zone, first, last, count, step_ms, work_start, work_end));
  }
  return result;
}

HourGrid build_hour_grid(std::string_view zone, Instant first, Instant last, std::size_t count,
                         std::int64_t step_ms, int work_start, int work_end) {
  OffsetMinutes before = 0;
  OffsetMinutes after = 0;
  Instant change = last;  // steps at or after it take `after`
  // A zone that cannot be looked up keeps both offsets at 0, so its grid shows UTC times.
  if (const std::optional<ZoneHandle> handle = zone_lookup(zone)) {
    before = zone_offset_at(*handle, first);
    after = zone_offset_at(*handle, last);
    // Only the offsets at first and last are compared. The search over whole minutes keeps lo at
    // the before offset and hi off it, and ends with hi as the first minute of the new offset.
    if (before != after) {
      std::int64_t lo = floor_div(first, kMsPerMinute);
      std::int64_t hi = floor_div(last, kMsPerMinute);
      while (hi - lo > 1) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (zone_offset_at(*handle, mid * kMsPerMinute) == before) {
          lo = mid;
        } else {
          hi = mid;
        }
      }
      change = hi * kMsPerMinute;
    }
  }

  HourGrid grid;
  grid.zone = std::string(zone);
  grid.hours.reserve(count);
  grid.minutes.reserve(count);
  grid.kinds.reserve(count);
  for (std::size_t j = 0; j < count; ++j) {
    const Instant t = add_ms(first, static_cast<std::int64_t>(j) * step_ms);
    const OffsetMinutes offset = (before != after && t >= change) ? after : before;
    // floor_mod keeps times before 1970 within one day. For example, 23:30 UTC with an offset of
    // +60 gives 00:30, which is hour 0 and minute 30.
    const std::int64_t time_of_day =
        floor_mod(add_ms(t, std::int64_t{offset} * kMsPerMinute), kMsPerDay);
    const int hour = static_cast<int>(time_of_day / kMsPerHour);
    const int minute = static_cast<int>(time_of_day % kMsPerHour / kMsPerMinute);
    grid.hours.push_back(static_cast<std::uint8_t>(hour));
    grid.minutes.push_back(static_cast<std::uint8_t>(minute));
    grid.kinds.push_back(hour_kind(hour, work_start, work_end));
  }
  return grid;
}

std::int64_t hours_ms(std::int64_t hours) {
  std::int64_t ms = 0;
  // Saturates rather than wraps, so a huge tile number gives an extreme instant and not one of the
  // wrong sign.
  if (__builtin_mul_overflow(hours, kMsPerHour, &ms))
    return hours < 0 ? std::numeric_limits<std::int64_t>::min()
                     : std::numeric_limits<std::int64_t>::max();
  return ms;
}

Instant tile_start(const Timeline& timeline, std::int64_t tile) {
  return add_ms(timeline.start, hours_ms(tile));
}

std::string timeline_day_label(const Timeline& timeline, std::int64_t tile) {
  return format_day_nav_current(timeline.zone, tile_start(timeline, tile));
}

std::size_t day_index_at(const Timeline& timeline, std::int64_t tile) {
  // With markers at tiles 1, 25 and 49, tile 25 stops at the marker for 49, which gives day 1;
  // tiles before the first marker, or no markers at all, give 0.
  const auto after =
      std::upper_bound(timeline.days.begin(), timeline.days.end(), tile,
                       [](std::int64_t t, const DayMarker& marker) { return t < marker.hour; });
  if (after == timeline.days.begin()) return 0;
  return static_cast<std::size_t>(after - timeline.days.begin()) - 1;
}

}  // namespace tav
