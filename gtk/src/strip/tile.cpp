/*
 * Implements the hour tile: a label box (number over small word) and a sup label as its two
 * children, plus an optional vertical now line drawn during snapshot. Allocation places the labels
 * so they avoid the line where possible and records the vertical spans where a label still covers
 * it; snapshot then draws the line in pieces around those spans. The now fraction and the inset
 * flag are set from outside through tile_set_now and tile_set_inset, and each changes what the
 * next allocation or draw does. Per-instance state is a TileData created in init and freed in
 * finalize.
 */
#include "strip/tile.hpp"

#include <algorithm>
#include <cmath>

#include "layout/layout.hpp"
#include "lib/widget_children.hpp"
#include "lib/widget_data.hpp"
#include "style/style.hpp"

namespace {

struct TileData {
  // Rebuilt on each allocation; holds at most one span, top and bottom in tile pixels.
  std::vector<std::pair<float, float>> gaps;  // spans where the now line is not drawn
  std::optional<double> now;                  // fraction of the hour, on the now tile only
  bool inset = false;                         // inside the strip's selection span
};

}  // namespace

struct _TavimorenTile {
  GtkWidget parent_instance;
  TileData* d;
};

G_DEFINE_FINAL_TYPE(TavimorenTile, tavimoren_tile, GTK_TYPE_WIDGET)

namespace tav {

// Tiles under 9 px get a centred line; wider ones keep it 4 px from either edge. With w 40,
// fraction 0.05 gives 2 and is raised to 4, and 0.5 gives 20.
double now_line_offset(double w, double fraction) {
  if (w < 9) return 0.5 * w;
  return std::clamp(fraction * w, 4.0, w - 4);
}

bool tile_set_now(TavimorenTile* tile, std::optional<double> fraction) {
  if (tile->d->now == fraction) return false;
  tile->d->now = fraction;
  // Allocation is queued as well as drawing because the label positions depend on where the line
  // is.
  gtk_widget_queue_allocate(GTK_WIDGET(tile));
  gtk_widget_queue_draw(GTK_WIDGET(tile));
  return true;
}

bool tile_has_now(TavimorenTile* tile) { return tile->d->now.has_value(); }

// Queues nothing: the flag changes only the line's length, so the caller redraws when the tile has
// a line.
bool tile_set_inset(TavimorenTile* tile, bool inset) {
  if (tile->d->inset == inset) return false;
  tile->d->inset = inset;
  return true;
}

const std::vector<std::pair<float, float>>& tile_gaps(TavimorenTile* tile) { return tile->d->gaps; }

}  // namespace tav

namespace {

// Tolerance for comparing the sup label's double edges against the line.
constexpr double kEps = 1e-9;

// Children are unparented before chaining up.
void tile_dispose(GObject* object) {
  tav::unparent_children(GTK_WIDGET(object));
  G_OBJECT_CLASS(tavimoren_tile_parent_class)->dispose(object);
}

void tile_finalize(GObject* object) {
  auto* tile = TAVIMOREN_TILE(object);
  tav::destroy_widget_data(tile->d);
  G_OBJECT_CLASS(tavimoren_tile_parent_class)->finalize(object);
}

void tile_measure(GtkWidget* widget, GtkOrientation orientation, int, int* minimum, int* natural,
                  int* minimum_baseline, int* natural_baseline) {
  tav::measure_children(widget, orientation);
  // Minimum 0 in both directions; natural 40 wide and 48 tall.
  tav::answer_measure(0, orientation == GTK_ORIENTATION_HORIZONTAL ? 40 : 48, minimum, natural,
                      minimum_baseline, natural_baseline);
}

void tile_size_allocate(GtkWidget* widget, int w, int h, int) {
  auto* tile = TAVIMOREN_TILE(widget);
  const bool rtl = gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL;
  // The first child is the label box and the second the sup label, the order the strip builds them
  // in.
  GtkWidget* box = gtk_widget_get_first_child(widget);
  GtkWidget* sup = box != nullptr ? gtk_widget_get_next_sibling(box) : nullptr;
  tile->d->gaps.clear();
  const bool line = tile->d->now.has_value();
  const double offset = line ? tav::now_line_offset(w, *tile->d->now) : 0;

  if (box != nullptr) {
    int bw = 0, bh = 0;
    gtk_widget_measure(box, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &bw, nullptr, nullptr);
    // The box is narrowed to the tile, then its height asked for at that width.
    bw = std::min(bw, w);
    gtk_widget_measure(box, GTK_ORIENTATION_VERTICAL, bw, nullptr, &bh, nullptr, nullptr);
    const tav::TileLabelPlacement placement = tav::place_tile_label(line, w, bw, offset);
    // on_line means no placement kept the label off the line, so the line must skip it.
    const bool cannot_avoid = placement.on_line;
    int bx = static_cast<int>(std::round(placement.x));
    // Positions are computed from the leading edge and mirrored here: w 40, bw 20, bx 4 put the
    // box at 16.
    if (rtl) bx = w - bw - bx;
    GtkAllocation a{bx, std::max((h - bh) / 2, 0), bw, std::min(h, bh)};
    gtk_widget_size_allocate(box, &a, -1);
    if (cannot_avoid) {
      // The skipped span reaches 2 px above and below the label box.
      tile->d->gaps.emplace_back(static_cast<float>(a.y - 2),
                                 static_cast<float>(a.y + a.height + 2));
    }
  }

  if (sup != nullptr && gtk_widget_get_visible(sup)) {
    int sw = 0, sh = 0;
    gtk_widget_measure(sup, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &sw, nullptr, nullptr);
    sw = std::min(sw, w);
    gtk_widget_measure(sup, GTK_ORIENTATION_VERTICAL, sw, nullptr, &sh, nullptr, nullptr);
    // The sup label starts at the trailing end of the tile.
    double x = std::max(w - sw, 0);
    if (line) {
      // Clear means it ends at least 2 px before the line or starts 2 px after it. With w 40, sw
      // 12 and offset 34, x 28 is not clear, and since 12 fits before 32 it moves to 0; a label
      // too wide to fit stays over the line.
      const bool clear = x + sw <= offset - 2 + kEps || x >= offset + 2 - kEps;
      if (!clear && sw <= offset - 2 + kEps) x = 0;
    }
    // Truncated toward zero, not rounded as the label box is.
    int sx = static_cast<int>(x);
    if (rtl) sx = w - sw - sx;
    GtkAllocation a{sx, 0, sw, std::min(h, sh)};
    gtk_widget_size_allocate(sup, &a, -1);
  }
}

void tile_snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
  auto* tile = TAVIMOREN_TILE(widget);
  if (tile->d->now.has_value()) {
    const double w = gtk_widget_get_width(widget);
    const double h = gtk_widget_get_height(widget);
    // Mirrored after the offset, to match the mirrored label positions.
    double x = tav::now_line_offset(w, *tile->d->now);
    if (gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL) x = w - x;
    GdkRGBA colour;
    // Opaque red is used when the palette colour does not parse.
    if (!gdk_rgba_parse(&colour, tav::current_palette().now_line)) colour = {1, 0, 0, 1};
    // Inside a selection the line stops 4 px short of top and bottom, unless the tile is too short
    // for that.
    const bool short_line = tile->d->inset && h >= 9;
    double y = short_line ? 4 : 0;
    const double bottom = short_line ? h - 4 : h;
    // Each piece is 2 px wide, centred on x.
    auto draw = [&](double from, double to) {
      const graphene_rect_t r = GRAPHENE_RECT_INIT(
          static_cast<float>(x - 1), static_cast<float>(from), 2.0f, static_cast<float>(to - from));
      gtk_snapshot_append_color(snapshot, &colour, &r);
    };
    // Draws from y down to each span and resumes below it, so spans must be ordered top to bottom;
    // with h 48 and a span (14, 34) the line is drawn over 0-14 and 34-48.
    for (const auto& [top, below] : tile->d->gaps) {
      const double stop = std::min<double>(top, bottom);
      if (stop > y) draw(y, stop);
      y = std::max<double>(y, below);
    }
    if (y < bottom) draw(y, bottom);
  }
  // Children are drawn after the line so the labels sit on top of it.
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    gtk_widget_snapshot_child(widget, child, snapshot);
  }
}

}  // namespace

static void tavimoren_tile_class_init(TavimorenTileClass* klass) {
  GObjectClass* object_class = G_OBJECT_CLASS(klass);
  object_class->dispose = tile_dispose;
  object_class->finalize = tile_finalize;
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->size_allocate = tile_size_allocate;
  widget_class->measure = tile_measure;
  widget_class->snapshot = tile_snapshot;
  gtk_widget_class_set_css_name(widget_class, "tile");
  // Each tile is announced as an item of the strip's list.
  gtk_widget_class_set_accessible_role(widget_class, GTK_ACCESSIBLE_ROLE_LIST_ITEM);
}

static void tavimoren_tile_init(TavimorenTile* tile) { tav::create_widget_data(tile->d); }
