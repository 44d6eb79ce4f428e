#pragma once
// Where things fall on the shared hour axis, and which first visible hour
// brings an instant into view. The window reads these and computes no
// position of its own.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/engine.hpp"

namespace tav {

// The tile holding an instant, whether that tile lies on the axis, and how
// far into the hour the instant is (0 when off the axis).
struct AxisPoint {
  std::int64_t hour = 0;
  bool on_axis = false;
  double fraction = 0;
};

AxisPoint axis_point(const Timeline& timeline, Instant t);

// Selects a time-query answer on its row (select_place_time) and, when it
// does not lie wholly on the axis, rebuilds the axis around its start;
// returns the row.
std::size_t go_to_place_time(Engine& engine, const QueryPlace& place, Instant start, Instant end);

// First and last tile the selection covers, clipped to the axis; none
// without a selection or when it lies wholly off the axis.
using TileSpan = std::pair<std::uint32_t, std::uint32_t>;
std::optional<TileSpan> selection_tiles(const Engine& engine);

bool hour_in_view(std::int64_t hour, std::int64_t first_visible, std::int64_t count);

// Tiles a strip keeps built: the visible ones with three of margin on each
// side, cut to the axis. [first, end).
struct TileRange {
  std::int64_t first = 0;
  std::int64_t end = 0;
};
TileRange built_tile_range(std::int64_t first_visible, std::int64_t count, std::size_t hours);

// How the instant's tile is chosen: the one holding it, or the first one
// starting at or after it (a day step lands on the midnight tile).
enum class TileChoice { holding, starting_at_or_after };

// The first visible hour that puts `t` `margin` columns from the left edge,
// within [0, max(hours - count, 0)]. When t's tile lies off the axis (or,
// for starting_at_or_after, past the last possible first column) the axis
// is first rebuilt around t.
std::int64_t bring_into_view(Engine& engine, Instant t, std::int64_t count, std::int64_t margin,
                             TileChoice choice = TileChoice::holding);

// After the clock moved from tile `old_hour` to `new_hour`: when the old
// hour was in view and the new one is not, the first visible hour that
// shows it again (second column when it left on the left, last column when
// it left on the right); otherwise none.
std::optional<std::int64_t> follow_clock(std::int64_t old_hour, std::int64_t new_hour,
                                         std::int64_t first_visible, std::int64_t count);

// Where a day step lands: the local midnight starting the day after
// (direction > 0) or before (direction < 0) the day of the first visible
// hour, in the axis's zone. Midnights are looked up from the middle of the
// neighbouring day, so 23- and 25-hour days step to the right one.
Instant day_step_target(const Timeline& timeline, std::int64_t first_visible, int direction);

// The first visible hour that shows the selection: the current one when the
// selection's tiles are all in view, else the one that puts its first tile
// one column from the left edge.
std::int64_t reveal_selection(const Engine& engine, std::int64_t first_visible, std::int64_t count);

// The first visible hour at step `step` of the `steps`-step eased move from
// `from` to `target` (ease-out cubic); the last step is exactly the target.
std::int64_t eased_strip_position(std::int64_t from, std::int64_t target, int step, int steps);

}  // namespace tav
