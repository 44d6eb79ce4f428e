/*
 * Maps instants to hour tiles of the engine's timeline and picks the first visible hour for a
 * strip showing `count` columns. Tile indices are floor or ceil divisions of an instant's offset
 * from timeline.start by one hour, and the last usable first column is hours minus count, floored
 * at 0. go_to_place_time and bring_into_view may set engine.anchor and call refresh_view, which
 * can move timeline.start, so tile indices computed before those calls may not match afterwards.
 * The other functions only read the engine or their arguments.
 */
#include "view/view_position.hpp"

#include <algorithm>
#include <cmath>

namespace tav {

AxisPoint axis_point(const Timeline& timeline, Instant t) {
  AxisPoint point;
  // floor_div keeps instants before the axis start at negative hours: one millisecond before the
  // start gives -1, not 0.
  point.hour = floor_div(t - timeline.start, kMsPerHour);
  point.on_axis = point.hour >= 0 && point.hour < static_cast<std::int64_t>(timeline.hours);
  if (point.on_axis) {
    // floor_mod keeps the fraction in [0, 1); 15 minutes into a tile gives 0.25.
    point.fraction = static_cast<double>(floor_mod(t - timeline.start, kMsPerHour)) /
                     static_cast<double>(kMsPerHour);
  }
  return point;
}

std::size_t go_to_place_time(Engine& engine, const QueryPlace& place, Instant start, Instant end) {
  const std::size_t row = select_place_time(engine, place, start, end);
  // Both ends: an answer in the axis's last hour may run past its end.
  if (!axis_point(engine.timeline, start).on_axis ||
      (end > start && !axis_point(engine.timeline, add_ms(end, -1)).on_axis)) {
    engine.anchor = start;
    refresh_view(engine);
  }
  return row;
}

std::optional<TileSpan> selection_tiles(const Engine& engine) {
  if (!engine.selection) return std::nullopt;
  const Timeline& timeline = engine.timeline;
  const Instant axis_end =
      add_ms(timeline.start, static_cast<std::int64_t>(timeline.hours) * kMsPerHour);
  const Instant lo = std::max(engine.selection->start, timeline.start);
  const Instant hi = std::min(axis_end, engine.selection->end);
  // Empty when the selection ends at or before the axis start or begins at or after the axis end;
  // a selection ending exactly at timeline.start gives lo == hi.
  if (lo >= hi) return std::nullopt;
  return TileSpan{static_cast<std::uint32_t>(floor_div(lo - timeline.start, kMsPerHour)),
                  static_cast<std::uint32_t>(ceil_div(hi - timeline.start, kMsPerHour) - 1)};
}

bool hour_in_view(std::int64_t hour, std::int64_t first_visible, std::int64_t count) {
  return hour >= first_visible && hour < first_visible + count;
}

TileRange built_tile_range(std::int64_t first_visible, std::int64_t count, std::size_t hours) {
  const std::int64_t first = std::max<std::int64_t>(first_visible - 3, 0);
  const std::int64_t end =
      std::min<std::int64_t>(static_cast<std::int64_t>(hours), first_visible + count + 3);
  // First visible 50 with 7 columns on a 100-hour axis gives [47, 60); the outer max keeps the
  // range empty rather than reversed when hours is 0.
  return {first, std::max(first, end)};
}

namespace {

std::int64_t tile_of(const Timeline& timeline, Instant t, TileChoice choice) {
  // An instant on a tile edge gives the same tile either way; an instant inside a tile gives the
  // next tile under starting_at_or_after.
  return choice == TileChoice::holding ? floor_div(t - timeline.start, kMsPerHour)
                                       : ceil_div(t - timeline.start, kMsPerHour);
}

std::int64_t last_first(const Timeline& timeline, std::int64_t count) {
  return std::max<std::int64_t>(static_cast<std::int64_t>(timeline.hours) - count, 0);
}

bool reachable(const Timeline& timeline, std::int64_t tile, std::int64_t count, TileChoice choice) {
  // A starting_at_or_after tile must also work as the first column, so it may go no further than
  // hours minus count.
  const std::int64_t end = choice == TileChoice::holding ? static_cast<std::int64_t>(timeline.hours)
                                                         : last_first(timeline, count) + 1;
  return tile >= 0 && tile < end;
}

}  // namespace

std::int64_t bring_into_view(Engine& engine, Instant t, std::int64_t count, std::int64_t margin,
                             TileChoice choice) {
  std::int64_t tile = tile_of(engine.timeline, t, choice);
  if (!reachable(engine.timeline, tile, count, choice)) {
    engine.anchor = t;
    refresh_view(engine);
    // The tile is recomputed because the rebuilt axis has a new start.
    tile = tile_of(engine.timeline, t, choice);
    // A clock far off any axis we can build starts at the axis start; a day
    // step still lands as near its day as the axis allows.
    if (choice == TileChoice::holding && !reachable(engine.timeline, tile, count, choice)) return 0;
  }
  // With now in tile 182, margin 1 gives 181; a tile two from the end gives hours - 7 for 7
  // columns.
  return std::clamp<std::int64_t>(tile - margin, 0, last_first(engine.timeline, count));
}

std::optional<std::int64_t> follow_clock(std::int64_t old_hour, std::int64_t new_hour,
                                         std::int64_t first_visible, std::int64_t count) {
  if (old_hour == new_hour) return std::nullopt;
  if (!hour_in_view(old_hour, first_visible, count) ||
      hour_in_view(new_hour, first_visible, count)) {
    return std::nullopt;
  }
  // Leaving on the left puts the clock in the second column: old 5, new 4 with the view at 5 gives
  // 3; leaving on the right makes it the last column, new 12 with 7 columns gives 6.
  if (new_hour < first_visible) return std::max<std::int64_t>(new_hour - 1, 0);
  return std::max<std::int64_t>(new_hour - (std::max<std::int64_t>(count, 1) - 1), 0);
}

Instant day_step_target(const Timeline& timeline, std::int64_t first_visible, int direction) {
  const Instant shown = tile_start(timeline, first_visible);
  const Instant day_start = local_midnight(timeline.zone, shown);
  // Probing 36 hours after or 12 hours before the day's midnight lands near the middle of the
  // neighbouring day, so a 23- or 25-hour day cannot push the probe onto a day edge.
  const Instant probe =
      direction > 0 ? add_ms(day_start, 36 * kMsPerHour) : add_ms(day_start, -12 * kMsPerHour);
  return local_midnight(timeline.zone, probe);
}

std::int64_t reveal_selection(const Engine& engine, std::int64_t first_visible,
                              std::int64_t count) {
  const std::optional<TileSpan> span = selection_tiles(engine);
  // Without a selection both ends are 0, which makes the result 0 whatever the view.
  const std::int64_t first = span ? span->first : 0;
  const std::int64_t last = span ? span->second : 0;
  if (first >= first_visible && last < first_visible + std::max<std::int64_t>(count, 1)) {
    return first_visible;
  }
  // Tiles 100 to 102 with the view at 95 of 7 give 99; the min stops at the last possible first
  // column.
  return std::min(std::max<std::int64_t>(first - 1, 0), last_first(engine.timeline, count));
}

std::int64_t eased_strip_position(std::int64_t from, std::int64_t target, int step, int steps) {
  // Zero or negative steps, and any step at or past the last, jump straight to the target, floored
  // at 0.
  if (steps <= 0 || step >= steps) return std::max<std::int64_t>(target, 0);
  const double x = 1.0 - static_cast<double>(step) / steps;
  // Ease-out cubic: from 0 to 24 in 6 steps, step 1 has x = 5/6, eased about 0.421, position 10.1,
  // rounded to 10.
  const double eased = 1.0 - x * x * x;
  const double position =
      std::round(static_cast<double>(from) + static_cast<double>(target - from) * eased);
  return std::max<std::int64_t>(static_cast<std::int64_t>(position), 0);
}

}  // namespace tav
