#pragma once
// TavimorenTileStrip: one row's hour tiles. All strips of a window show the
// same columns, so one column is one instant in every row; tile widgets are
// reused as the visible range moves.
//
// Pointer input leaves the strip as signals carrying hour indexes:
//   "hour-pressed" (guint hour): a primary press on an hour starts a drag;
//   "hour-dragged" (guint hour, gboolean second_half): the drag is over an
//     hour, in the second half of its tile or not;
//   "drag-ended": the drag is over;
//   "hover-moved" (gint hour): the pointer moved; -1 when over no hour;
//   "hover-left": the pointer left the strip.
#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "strip/strip_shared.hpp"
#include "view/rows_view.hpp"

G_BEGIN_DECLS
#define TAVIMOREN_TYPE_TILE_STRIP (tavimoren_tile_strip_get_type())
G_DECLARE_FINAL_TYPE(TavimorenTileStrip, tavimoren_tile_strip, TAVIMOREN, TILE_STRIP, GtkWidget)
G_END_DECLS

namespace tav {

using HourSpan = std::pair<std::uint32_t, std::uint32_t>;  // first and last, inclusive

// `shared` may be null for a strip used outside a window (24 hours then).
GtkWidget* tile_strip_new(const StripSharedPtr& shared);

void set_strip_tiles(TavimorenTileStrip* strip, std::uint32_t first_hour,
                     const std::vector<TileView>& tiles);
void set_strip_now(TavimorenTileStrip* strip, std::optional<std::uint32_t> now, double fraction);
void set_strip_selection(TavimorenTileStrip* strip, std::optional<HourSpan> span,
                         bool has_selection);
void set_strip_hover(TavimorenTileStrip* strip, std::optional<std::uint32_t> hour);
std::optional<std::uint32_t> hour_at_x(TavimorenTileStrip* strip, double x);

// Left edge of column j (hour - first visible hour) in a strip W wide
// showing n tiles; tiles are 3 px apart and the last visible one ends at W.
std::int64_t strip_column_x(std::int64_t j, std::int32_t width, std::uint32_t count);

// Inspection for tests and the window: the hour of the front tile and the
// tiles in hour order.
std::uint32_t strip_first_tile_hour(TavimorenTileStrip* strip);
std::vector<GtkWidget*> strip_tiles(TavimorenTileStrip* strip);
GtkWidget* strip_tile_number(TavimorenTileStrip* strip, std::size_t index);
// The tooltip at a point in strip coordinates: the label of the tile there,
// empty between tiles.
std::string strip_tooltip_at(TavimorenTileStrip* strip, double x, double y);

}  // namespace tav
