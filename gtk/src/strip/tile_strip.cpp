/*
 * Implements the hour strip: a row of tile children for consecutive hours starting at slot0_hour,
 * plus a selection box and a now-mark triangle drawn above them. The window fills tiles through
 * set_strip_tiles and sets the now hour, the selection span and the hover through the other
 * setters; allocation places every child in columns relative to the first visible hour, taken from
 * the shared record when there is one. Allocation also writes the fitted tile count and width back
 * to that record and schedules a refill when the slots do not cover the visible hours, so a resize
 * leads to a later set_strip_tiles call. Snapshot fades the edges that have hidden hours beyond
 * them.
 */
#include "strip/tile_strip.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

#include "zone/zone.hpp"
#include "i18n/messages.hpp"
#include "layout/layout.hpp"
#include "strip/strip_input.hpp"
#include "lib/css_class.hpp"
#include "lib/widget_children.hpp"
#include "lib/widget_data.hpp"
#include "strip/tile.hpp"
#include "style/style.hpp"

namespace {

// Horizontal space between neighbouring tiles, also used in the column arithmetic.
constexpr int kGap = 3;
// Narrowest tile; sets how many tiles fit.
constexpr int kMinTile = 40;
// Tiles and the selection box sit 8 px below the strip's top, below the now mark.
constexpr int kTileTop = 8;
constexpr int kTileHeight = 48;
constexpr int kStripHeight = 58;
// Twelve tiles of the smallest width and the gaps between them.
constexpr int kNaturalWidth = 12 * (kMinTile + kGap) - kGap;

// One reusable tile with its label widgets; cache holds the last view applied, so an unchanged
// view costs nothing.
struct TileSlot {
  GtkWidget* tile = nullptr;  // owned by the strip as its child
  GtkWidget* num = nullptr;
  GtkWidget* small = nullptr;
  GtkWidget* sup = nullptr;
  std::optional<tav::TileView> cache;
};

// slots cover consecutive hours starting at slot0_hour. first, count and width are copies from the
// last allocation, read by hour_at_x and strip_in_second_half. Without shared, first is the
// strip's own and the hour count is 24.
struct StripData {
  std::optional<std::uint32_t> now;
  std::optional<tav::HourSpan> span;
  std::optional<std::uint32_t> hover;
  std::deque<TileSlot> slots;
  std::uint32_t slot0_hour = 0;
  GtkWidget* now_mark = nullptr;
  GtkWidget* sel_box = nullptr;
  double now_fraction = 0;
  tav::StripSharedPtr shared;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  std::int32_t width = 0;
  bool pointer_inside = false;  // a tooltip may show: re-query it when labels change
};

// Compares each field update_slot turns into widget state.
bool same_tile(const tav::TileView& a, const tav::TileView& b) {
  return a.kind == b.kind && a.is_day == b.is_day && a.is_now == b.is_now &&
         a.in_selection == b.in_selection && a.num == b.num && a.small == b.small &&
         a.sup == b.sup && a.label == b.label;
}

}  // namespace

struct _TavimorenTileStrip {
  GtkWidget parent_instance;
  StripData* d;
};

G_DEFINE_FINAL_TYPE(TavimorenTileStrip, tavimoren_tile_strip, GTK_TYPE_WIDGET)

namespace tav {

// Column j starts at floor(j * (width + gap) / count), so count columns with their gaps exactly
// fill width + gap. With width 297 and count 3 each column is 100 wide and each tile 97; column -1
// starts at -100 because the division floors.
std::int64_t strip_column_x(std::int64_t j, std::int32_t width, std::uint32_t count) {
  return floor_div(j * (static_cast<std::int64_t>(width) + kGap),
                   std::max<std::uint32_t>(count, 1));
}

}  // namespace tav

namespace {

std::uint32_t strip_hours(const StripData& d) { return d.shared ? d.shared->hours : 24; }
std::uint32_t strip_first(const StripData& d) {
  return d.shared ? tav::strip_eff_first(*d.shared) : d.first;
}

// A rectangle at x in strip coordinates, mirrored in right-to-left text.
GtkAllocation place(GtkWidget* strip, std::int64_t x, int y, std::int64_t w, int h) {
  const int width = gtk_widget_get_width(strip);
  // Mirrors the rectangle about the strip width so its trailing edge lands where the leading edge
  // would.
  if (gtk_widget_get_direction(strip) == GTK_TEXT_DIR_RTL) x = width - x - w;
  return {static_cast<int>(x), y, static_cast<int>(std::max<std::int64_t>(w, 0)), h};
}

void strip_dispose(GObject* object) {
  auto* d = TAVIMOREN_TILE_STRIP(object)->d;
  // Slots and the two child pointers are dropped before the children are unparented, so no field
  // points at a released widget.
  d->slots.clear();
  d->now_mark = nullptr;
  d->sel_box = nullptr;
  tav::unparent_children(GTK_WIDGET(object));
  G_OBJECT_CLASS(tavimoren_tile_strip_parent_class)->dispose(object);
}

void strip_finalize(GObject* object) {
  tav::destroy_widget_data(TAVIMOREN_TILE_STRIP(object)->d);
  G_OBJECT_CLASS(tavimoren_tile_strip_parent_class)->finalize(object);
}

// Height does not depend on width, or the other way round.
GtkSizeRequestMode strip_request_mode(GtkWidget*) { return GTK_SIZE_REQUEST_CONSTANT_SIZE; }

void strip_measure(GtkWidget* widget, GtkOrientation orientation, int, int* minimum, int* natural,
                   int* minimum_baseline, int* natural_baseline) {
  tav::measure_children(widget, orientation);
  const bool horizontal = orientation == GTK_ORIENTATION_HORIZONTAL;
  // Down to a single tile: on a small screen the strips give up width, so
  // the window stays on the screen and the name columns keep room for every
  // time text.
  tav::answer_measure(horizontal ? kMinTile : kStripHeight, horizontal ? kNaturalWidth : kStripHeight,
                      minimum, natural,
                      minimum_baseline, natural_baseline);
}

// fit is (width + gap) / (min tile + gap), at least 1: a width of 513 gives 516 / 43 = 12. The
// count shown is the smaller of that and the hour count.
void strip_size_allocate(GtkWidget* widget, int width, int, int) {
  auto* d = TAVIMOREN_TILE_STRIP(widget)->d;
  const std::uint32_t hours = strip_hours(*d);
  const auto fit = static_cast<std::uint32_t>(std::max((width + kGap) / (kMinTile + kGap), 1));
  const std::uint32_t n = std::min(std::max<std::uint32_t>(hours, 1), fit);
  // Every strip of a window writes here; only a real change schedules a refill.
  if (d->shared && (d->shared->count != n || d->shared->width != width)) {
    d->shared->count = n;
    d->shared->width = width;
    tav::schedule_strip_update(d->shared);
  }
  const std::uint32_t first = strip_first(*d);
  d->first = first;
  d->count = n;
  d->width = width;

  auto column = [&](std::int64_t j) { return tav::strip_column_x(j, width, n); };
  // Slots before first get negative columns and slots past the end fall beyond the width; overflow
  // is hidden, so they are clipped.
  for (std::size_t k = 0; k < d->slots.size(); ++k) {
    const std::int64_t j =
        static_cast<std::int64_t>(d->slot0_hour + k) - static_cast<std::int64_t>(first);
    GtkAllocation a =
        place(widget, column(j), kTileTop, column(j + 1) - column(j) - kGap, kTileHeight);
    gtk_widget_size_allocate(d->slots[k].tile, &a, -1);
  }

  if (d->now_mark != nullptr) {
    // The rectangle the mark keeps when no now hour is in range: off the strip's left.
    GtkAllocation a{-106, 0, 12, 8};
    // The mark is shown from one column before the visible range to one after it.
    if (d->now && static_cast<std::int64_t>(*d->now) >= static_cast<std::int64_t>(first) - 1 &&
        *d->now <= first + n) {
      const std::int64_t j = static_cast<std::int64_t>(*d->now) - first;
      const std::int64_t left = column(j);
      const std::int64_t right = column(j + 1) - kGap;
      const double tw = static_cast<double>(right - left);
      const double offset = tav::now_line_offset(tw, d->now_fraction);
      const bool rtl = gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL;
      // Mirrored by hand about the column's start. With width 297, count 3, first 5, now 6 and
      // fraction 0.5: j 1, left 100, tile 97 wide, offset 48.5, x 148.5 rounds to 149 and the mark
      // starts at 143.
      double x = rtl ? (width - left) - offset : left + offset;
      const auto line = static_cast<int>(std::round(x));
      a = {line - 6, 0, 12, 8};
    }
    gtk_widget_size_allocate(d->now_mark, &a, -1);
  }

  if (d->sel_box != nullptr) {
    // The rectangle the box keeps with no span in range: off the strip's left.
    GtkAllocation a{-200, kTileTop, 100, kTileHeight};
    if (d->span) {
      const std::uint32_t lo = first > 0 ? first - 1 : 0;
      const std::uint32_t hi = first + n;
      if (d->span->second >= lo && d->span->first <= hi) {
        // The span is cut to one hour either side of the visible range, then covers whole columns
        // from f through l minus the trailing gap.
        const std::int64_t f = std::max(d->span->first, lo) - static_cast<std::int64_t>(first);
        const std::int64_t l = std::min(d->span->second, hi) - static_cast<std::int64_t>(first);
        a = place(widget, column(f), kTileTop, column(l + 1) - kGap - column(f), kTileHeight);
      }
    }
    gtk_widget_size_allocate(d->sel_box, &a, -1);
  }

  // The slots must cover hours first up to end; otherwise the window is asked for new tiles.
  const std::uint32_t end = std::min(first + n, hours);
  const bool covered =
      !d->slots.empty() && d->slot0_hour <= first && d->slot0_hour + d->slots.size() >= end;
  if (!covered && d->shared) tav::schedule_strip_update(d->shared);
}

void strip_snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
  auto* d = TAVIMOREN_TILE_STRIP(widget)->d;
  const bool rtl = gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL;
  const std::uint32_t first = strip_first(*d);
  const std::uint32_t stored_first = d->shared ? d->shared->first : d->first;
  const std::uint32_t max_first = d->shared ? tav::strip_max_first(*d->shared) : 0;
  // The left side counts the effective first, the right side the stored one against the largest
  // allowed.
  bool left_hidden = first > 0;
  bool right_hidden = stored_first < max_first;
  if (rtl) std::swap(left_hidden, right_hidden);

  auto draw_children = [&] {
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
      gtk_widget_snapshot_child(widget, child, snapshot);
    }
  };
  if (!left_hidden && !right_hidden) {
    draw_children();
    return;
  }
  const float width = static_cast<float>(gtk_widget_get_width(widget));
  const float height = static_cast<float>(gtk_widget_get_height(widget));
  // The fade is 14 px as a fraction of the width, capped at half: at width 297 it is about 0.047.
  const float fade = std::min(14.0f / std::max(width, 1.0f), 0.5f);
  const float a_left = left_hidden ? 0.25f : 1.0f;
  const float a_right = right_hidden ? 0.25f : 1.0f;
  const graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, width, height);
  const graphene_point_t start = GRAPHENE_POINT_INIT(0, 0);
  const graphene_point_t stop = GRAPHENE_POINT_INIT(width, 0);
#if GTK_CHECK_VERSION(4, 10, 0)
  // Hidden edges are drawn at a quarter of full opacity, rising to full across the fade.
  const GskColorStop stops[] = {
      {0.0f, {0, 0, 0, a_left}},
      {fade, {0, 0, 0, 1}},
      {1.0f - fade, {0, 0, 0, 1}},
      {1.0f, {0, 0, 0, a_right}},
  };
  // The gradient between push and the first pop is the mask; the children drawn before the second
  // pop are what it masks.
  gtk_snapshot_push_mask(snapshot, GSK_MASK_MODE_ALPHA);
  gtk_snapshot_append_linear_gradient(snapshot, &bounds, &start, &stop, stops, 4);
  gtk_snapshot_pop(snapshot);
  draw_children();
  gtk_snapshot_pop(snapshot);
#else
  // Without masks: cover the hidden sides with the row's own background,
  // fading inwards, which looks the same over an opaque row.
  draw_children();
  GtkWidget* row = gtk_widget_get_parent(widget);
  // Rows with the temp class use the soft accent as their background; the others use the surface
  // colour.
  const bool temp_row = row != nullptr && gtk_widget_has_css_class(row, "temp");
  const tav::Palette& palette = tav::current_palette();
  GdkRGBA bg;
  if (!gdk_rgba_parse(&bg, temp_row ? palette.accent_soft : palette.surface)) bg = {1, 1, 1, 1};
  GdkRGBA edge_left = bg, edge_right = bg, clear = bg;
  // The cover is three-quarters opaque at a hidden edge, matching the 0.25 opacity of the mask
  // path; a shown edge gets no cover.
  edge_left.alpha = 1.0f - a_left;
  edge_right.alpha = 1.0f - a_right;
  clear.alpha = 0;
  const GskColorStop stops[] = {
      {0.0f, edge_left},
      {fade, clear},
      {1.0f - fade, clear},
      {1.0f, edge_right},
  };
  gtk_snapshot_append_linear_gradient(snapshot, &bounds, &start, &stop, stops, 4);
#endif
}

// A downward triangle 12 px wide and 8 px tall, centred across the area, in the widget's CSS
// colour.
void draw_now_mark(GtkDrawingArea* area, cairo_t* cr, int w, int, gpointer) {
  GdkRGBA colour;
#if GTK_CHECK_VERSION(4, 10, 0)
  gtk_widget_get_color(GTK_WIDGET(area), &colour);
#else
  gtk_style_context_get_color(gtk_widget_get_style_context(GTK_WIDGET(area)), &colour);
#endif
  gdk_cairo_set_source_rgba(cr, &colour);
  cairo_move_to(cr, w / 2.0 - 6, 0);
  cairo_line_to(cr, w / 2.0 + 6, 0);
  cairo_line_to(cr, w / 2.0, 8);
  cairo_close_path(cr);
  cairo_fill(cr);
}

TileSlot build_slot(GtkWidget* strip, GtkWidget* sel_box) {
  TileSlot slot;
  slot.num = gtk_label_new("");
  gtk_widget_add_css_class(slot.num, "num");
  slot.small = gtk_label_new("");
  gtk_widget_add_css_class(slot.small, "small");
  gtk_widget_set_visible(slot.small, FALSE);
  // The box goes in as the tile's first child and sup as its second, the order tile_size_allocate
  // reads them in.
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
  gtk_box_append(GTK_BOX(box), slot.num);
  gtk_box_append(GTK_BOX(box), slot.small);
  slot.sup = gtk_label_new("");
  gtk_widget_add_css_class(slot.sup, "sup");
  gtk_widget_set_visible(slot.sup, FALSE);
  slot.tile =
      GTK_WIDGET(g_object_new(TAVIMOREN_TYPE_TILE, "overflow", GTK_OVERFLOW_HIDDEN, nullptr));
  gtk_widget_add_css_class(slot.tile, "tile");
  gtk_widget_set_parent(box, slot.tile);
  gtk_widget_set_parent(slot.sup, slot.tile);
  // Inserting before the selection box keeps tiles under the box and the now mark, since children
  // are drawn in order.
  gtk_widget_insert_before(slot.tile, strip, sel_box);
  return slot;
}

template <typename Text>
void set_optional_label(GtkWidget* label, const std::optional<Text>& text) {
  // An empty string hides the label like an absent one; text is set only when it differs.
  const bool shown = text.has_value() && !text->empty();
  const std::string value = shown ? std::string(*text) : std::string();
  if (value != gtk_label_get_text(GTK_LABEL(label)))
    gtk_label_set_text(GTK_LABEL(label), value.c_str());
  gtk_widget_set_visible(label, shown);
}

// Returns whether the tile's label changed. The label is the tooltip too, but
// is not set as each tile's tooltip: on X11 that costs a server round trip per
// visible tile; the strip answers its own tooltip query instead.
bool update_slot(TileSlot& slot, const tav::TileView& t) {
  // The first application has no cache, so every property is set and the slot counts as
  // relabelled.
  if (slot.cache && same_tile(*slot.cache, t)) return false;
  if (g_strcmp0(gtk_label_get_text(GTK_LABEL(slot.num)), t.num.c_str()) != 0) {
    gtk_label_set_text(GTK_LABEL(slot.num), t.num.c_str());
  }
  set_optional_label(slot.small, t.small);
  set_optional_label(slot.sup, t.sup);
  tav::toggle_css_class(slot.tile, "k0", t.kind == 0);
  tav::toggle_css_class(slot.tile, "k1", t.kind == 1);
  tav::toggle_css_class(slot.tile, "k2", t.kind == 2);
  tav::toggle_css_class(slot.tile, "day", t.is_day);
  tav::toggle_css_class(slot.tile, "now", t.is_now);
  // Tiles outside the selection are dimmed.
  tav::toggle_css_class(slot.tile, "dim", !t.in_selection);
  const bool relabelled = !slot.cache || slot.cache->label != t.label;
  // Accessible properties are pushed only when the label or the now flag changed.
  if (relabelled || slot.cache->is_now != t.is_now) {
    const std::string description = t.is_now ? tav::tr("row.currentHour") : std::string();
    gtk_accessible_update_property(GTK_ACCESSIBLE(slot.tile), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   t.label.c_str(), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                   description.c_str(), -1);
  }
  if (!slot.cache || slot.cache->in_selection != t.in_selection) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(slot.tile), GTK_ACCESSIBLE_STATE_SELECTED,
                                t.in_selection ? TRUE : FALSE, -1);
  }
  slot.cache = t;
  return relabelled;
}

// Checks every slot's bounds in strip coordinates; the pointer returned is valid only until the
// slots change.
const TileSlot* slot_at(GtkWidget* strip, const StripData& d, double x, double y) {
  const graphene_point_t point = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
  for (const TileSlot& slot : d.slots) {
    graphene_rect_t bounds;
    if (gtk_widget_compute_bounds(slot.tile, strip, &bounds) &&
        graphene_rect_contains_point(&bounds, &point)) {
      return &slot;
    }
  }
  return nullptr;
}

// The tip area is the tile, so moving onto the next tile asks again.
gboolean on_query_tooltip(GtkWidget* widget, int x, int y, gboolean keyboard_mode,
                          GtkTooltip* tooltip, gpointer) {
  // Keyboard tooltips are declined; only the pointer gets one.
  if (keyboard_mode) return FALSE;
  const TileSlot* slot = slot_at(widget, *TAVIMOREN_TILE_STRIP(widget)->d, x, y);
  // Tiles with no label or no view yet show no tooltip.
  if (slot == nullptr || !slot->cache || slot->cache->label.empty()) return FALSE;
  graphene_rect_t bounds;
  if (!gtk_widget_compute_bounds(slot->tile, widget, &bounds)) return FALSE;
  const GdkRectangle area{static_cast<int>(bounds.origin.x), static_cast<int>(bounds.origin.y),
                          static_cast<int>(bounds.size.width),
                          static_cast<int>(bounds.size.height)};
  gtk_tooltip_set_tip_area(tooltip, &area);
  gtk_tooltip_set_text(tooltip, slot->cache->label.c_str());
  return TRUE;
}

// Both ends of the span are included.
bool in_span(const StripData& d, std::uint32_t hour) {
  return d.span && d.span->first <= hour && hour <= d.span->second;
}

// Now line, selection inset and hover of every tile from the strip's state.
void update_tile_marks(StripData& d) {
  for (std::size_t k = 0; k < d.slots.size(); ++k) {
    const auto hour = static_cast<std::uint32_t>(d.slot0_hour + k);
    auto* tile = TAVIMOREN_TILE(d.slots[k].tile);
    tav::tile_set_now(
        tile, d.now && *d.now == hour ? std::optional<double>(d.now_fraction) : std::nullopt);
    // tile_set_inset queues nothing, so a tile whose inset changed redraws here only when it has a
    // now line.
    if (tav::tile_set_inset(tile, in_span(d, hour)) && tav::tile_has_now(tile)) {
      gtk_widget_queue_draw(d.slots[k].tile);
    }
    tav::toggle_css_class(d.slots[k].tile, "hl", d.hover && *d.hover == hour);
  }
}

}  // namespace

static void tavimoren_tile_strip_class_init(TavimorenTileStripClass* klass) {
  GObjectClass* object_class = G_OBJECT_CLASS(klass);
  object_class->dispose = strip_dispose;
  object_class->finalize = strip_finalize;
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->size_allocate = strip_size_allocate;
  widget_class->get_request_mode = strip_request_mode;
  widget_class->measure = strip_measure;
  widget_class->snapshot = strip_snapshot;
  gtk_widget_class_set_css_name(widget_class, "tilestrip");
  // The input signals belong to this class and are registered with it.
  tav::register_strip_input_signals(G_TYPE_FROM_CLASS(klass));
  gtk_widget_class_set_accessible_role(widget_class, GTK_ACCESSIBLE_ROLE_LIST);
}

static void tavimoren_tile_strip_init(TavimorenTileStrip* strip) {
  tav::create_widget_data(strip->d);
}

namespace tav {

GtkWidget* tile_strip_new(const StripSharedPtr& shared) {
  GtkWidget* widget =
      GTK_WIDGET(g_object_new(TAVIMOREN_TYPE_TILE_STRIP, "overflow", GTK_OVERFLOW_HIDDEN, "hexpand",
                              TRUE, "valign", GTK_ALIGN_CENTER, nullptr));
  auto* d = TAVIMOREN_TILE_STRIP(widget)->d;
  // Roles must be given at creation: changing them later is refused noisily.
  d->sel_box = GTK_WIDGET(g_object_new(
      GTK_TYPE_BOX, "accessible-role", GTK_ACCESSIBLE_ROLE_PRESENTATION, "orientation",
      GTK_ORIENTATION_HORIZONTAL, "spacing", 0, "can-target", FALSE, "visible", FALSE, nullptr));
  gtk_widget_add_css_class(d->sel_box, "sel-box");
  d->now_mark = GTK_WIDGET(g_object_new(GTK_TYPE_DRAWING_AREA, "accessible-role",
                                        GTK_ACCESSIBLE_ROLE_PRESENTATION, "can-target", FALSE,
                                        "visible", FALSE, nullptr));
  gtk_widget_add_css_class(d->now_mark, "now-mark");
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(d->now_mark), draw_now_mark, nullptr, nullptr);
  gtk_widget_set_parent(d->sel_box, widget);
  // The now mark is parented after the selection box, so it is drawn above it.
  gtk_widget_set_parent(d->now_mark, widget);
  add_strip_pointer_input(TAVIMOREN_TILE_STRIP(widget));
  gtk_widget_set_has_tooltip(widget, TRUE);
  g_signal_connect(widget, "query-tooltip", G_CALLBACK(on_query_tooltip), nullptr);
  d->shared = shared;
  if (shared) {
    // Dead entries are pruned before the new strip is added.
    prune_strip_registry(*shared);
    shared->registry.push_back(std::make_unique<WeakObject>(widget));
  }
  return widget;
}

void set_strip_tiles(TavimorenTileStrip* strip, std::uint32_t first_hour,
                     const std::vector<TileView>& tiles) {
  GtkWidget* widget = GTK_WIDGET(strip);
  StripData& d = *strip->d;
  // Scrolling by fewer hours than there are slots rotates slots instead of relabelling all of
  // them; the slots whose hour is kept still match their cache.
  if (!d.slots.empty() && first_hour != d.slot0_hour) {
    const std::uint32_t distance =
        first_hour > d.slot0_hour ? first_hour - d.slot0_hour : d.slot0_hour - first_hour;
    if (distance < d.slots.size()) {
      // Forward: with 10 slots from hour 5 and a new first of 8, the slots for 5, 6 and 7 move to
      // the back to show 15, 16 and 17. Each is moved before the selection box so child order
      // stays hour order.
      if (first_hour > d.slot0_hour) {
        for (std::uint32_t i = 0; i < distance; ++i) {
          TileSlot slot = std::move(d.slots.front());
          d.slots.pop_front();
          gtk_widget_insert_before(slot.tile, widget, d.sel_box);
          d.slots.push_back(std::move(slot));
        }
      } else {
        for (std::uint32_t i = 0; i < distance; ++i) {
          TileSlot slot = std::move(d.slots.back());
          d.slots.pop_back();
          d.slots.push_front(std::move(slot));
        }
        GtkWidget* previous = nullptr;
        // Backward: the rotated slots are moved to the front of the children in their new order.
        for (std::uint32_t i = 0; i < distance; ++i) {
          gtk_widget_insert_after(d.slots[i].tile, widget, previous);
          previous = d.slots[i].tile;
        }
      }
    }
  }
  // Surplus tiles are unparented; the strip held them only as children.
  while (d.slots.size() > tiles.size()) {
    gtk_widget_unparent(d.slots.back().tile);
    d.slots.pop_back();
  }
  while (d.slots.size() < tiles.size()) d.slots.push_back(build_slot(widget, d.sel_box));
  // Set only after rotation, which compares against the old value.
  d.slot0_hour = first_hour;
  bool relabelled = false;
  for (std::size_t k = 0; k < tiles.size(); ++k) relabelled |= update_slot(d.slots[k], tiles[k]);
  update_tile_marks(d);
  // Only under the pointer: the query itself is a server round trip.
  if (relabelled && d.pointer_inside) gtk_widget_trigger_tooltip_query(widget);
  // Queued each call so tiles and marks are placed for the new slot range.
  gtk_widget_queue_allocate(widget);
}

void set_strip_now(TavimorenTileStrip* strip, std::optional<std::uint32_t> now, double fraction) {
  StripData& d = *strip->d;
  const bool same_hour = d.now == now;
  // Fraction changes below 1e-9 within the same hour are ignored.
  if (same_hour && std::abs(d.now_fraction - fraction) < 1e-9) return;
  d.now = now;
  d.now_fraction = fraction;
  // The mark is hidden when there is no now hour and moves on the next allocation.
  gtk_widget_set_visible(d.now_mark, now.has_value());
  for (std::size_t k = 0; k < d.slots.size(); ++k) {
    const auto hour = static_cast<std::uint32_t>(d.slot0_hour + k);
    tile_set_now(TAVIMOREN_TILE(d.slots[k].tile),
                 now && *now == hour ? std::optional<double>(fraction) : std::nullopt);
  }
  gtk_widget_queue_allocate(GTK_WIDGET(strip));
}

void set_strip_selection(TavimorenTileStrip* strip, std::optional<HourSpan> span,
                         bool has_selection) {
  StripData& d = *strip->d;
  // The class is updated even when the span itself is unchanged.
  toggle_css_class(GTK_WIDGET(strip), "has-sel", has_selection);
  if (d.span == span) return;
  d.span = span;
  gtk_widget_set_visible(d.sel_box, span.has_value());
  for (std::size_t k = 0; k < d.slots.size(); ++k) {
    auto* tile = TAVIMOREN_TILE(d.slots[k].tile);
    // Redrawn only when the inset changed on a tile with a now line, as in update_tile_marks.
    if (tile_set_inset(tile, in_span(d, static_cast<std::uint32_t>(d.slot0_hour + k))) &&
        tile_has_now(tile)) {
      gtk_widget_queue_draw(d.slots[k].tile);
    }
  }
  gtk_widget_queue_allocate(GTK_WIDGET(strip));
}

void set_strip_hover(TavimorenTileStrip* strip, std::optional<std::uint32_t> hour) {
  StripData& d = *strip->d;
  // Hover changes only the hl class, so nothing is reallocated.
  if (d.hover == hour) return;
  d.hover = hour;
  for (std::size_t k = 0; k < d.slots.size(); ++k) {
    toggle_css_class(d.slots[k].tile, "hl", hour && *hour == d.slot0_hour + k);
  }
}

// Uses the width and count of the last allocation, so before one it gives no hour.
std::optional<std::uint32_t> hour_at_x(TavimorenTileStrip* strip, double x) {
  const StripData& d = *strip->d;
  const double width = d.width;
  if (gtk_widget_get_direction(GTK_WIDGET(strip)) == GTK_TEXT_DIR_RTL) x = width - x;
  const std::uint32_t hours = strip_hours(d);
  if (x < 0 || x >= width || d.count == 0 || hours == 0) return std::nullopt;
  const double n = d.count;
  // The inverse of strip_column_x, shifted 1.5 px so a press in a gap goes to the nearer tile.
  // With width 297 and count 3, x 98 gives 0.995 and hour first, x 99 gives 1.005 and hour first +
  // 1.
  double i = std::floor(n * (x + 1.5) / (width + kGap));
  i = std::clamp(i, 0.0, n - 1);
  // The result never passes the last hour.
  return std::min<std::uint32_t>(strip_first(d) + static_cast<std::uint32_t>(i), hours - 1);
}

bool strip_in_second_half(TavimorenTileStrip* strip, double x) {
  const StripData& d = *strip->d;
  const bool rtl = gtk_widget_get_direction(GTK_WIDGET(strip)) == GTK_TEXT_DIR_RTL;
  // x is mirrored in right-to-left before the shared halves test.
  return in_second_half(static_cast<std::int32_t>(d.count), rtl ? d.width - x : x, d.width);
}

void strip_set_pointer_inside(TavimorenTileStrip* strip, bool inside) {
  strip->d->pointer_inside = inside;
}

std::uint32_t strip_first_tile_hour(TavimorenTileStrip* strip) { return strip->d->slot0_hour; }

// Tiles come in slot order, which is hour order from strip_first_tile_hour.
std::vector<GtkWidget*> strip_tiles(TavimorenTileStrip* strip) {
  std::vector<GtkWidget*> tiles;
  for (const TileSlot& slot : strip->d->slots) tiles.push_back(slot.tile);
  return tiles;
}

// Gives the tooltip text the pointer query would show, or empty with no tile or view under the
// point.
std::string strip_tooltip_at(TavimorenTileStrip* strip, double x, double y) {
  const TileSlot* slot = slot_at(GTK_WIDGET(strip), *strip->d, x, y);
  return slot != nullptr && slot->cache ? slot->cache->label : std::string();
}

// Out-of-range indices give null rather than failing.
GtkWidget* strip_tile_number(TavimorenTileStrip* strip, std::size_t index) {
  return index < strip->d->slots.size() ? strip->d->slots[index].num : nullptr;
}

}  // namespace tav
