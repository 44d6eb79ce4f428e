#pragma once
// TavimorenTile: one hour tile, its number, small word and minutes, with the
// now line drawn through it around the labels.
#include <gtk/gtk.h>

#include <optional>
#include <utility>
#include <vector>

G_BEGIN_DECLS
#define TAVIMOREN_TYPE_TILE (tavimoren_tile_get_type())
G_DECLARE_FINAL_TYPE(TavimorenTile, tavimoren_tile, TAVIMOREN, TILE, GtkWidget)
G_END_DECLS

namespace tav {

// The now line's distance from the tile's leading edge.
double now_line_offset(double tile_width, double fraction);

// Returns whether the fraction changed (allocation and drawing are queued then).
bool tile_set_now(TavimorenTile* tile, std::optional<double> fraction);
bool tile_has_now(TavimorenTile* tile);
// Returns whether the flag changed.
bool tile_set_inset(TavimorenTile* tile, bool inset);

// The vertical spans the now line skips (for tests).
const std::vector<std::pair<float, float>>& tile_gaps(TavimorenTile* tile);

}  // namespace tav
