// The four widget classes, the resources and the style sheet, on a real
// (virtual) display.
#include <adwaita.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "brand/logo.hpp"
#include "lib/gobject_ptr.hpp"
#include "lib/first_frame.hpp"
#include "lib/resources.hpp"
#include "strip/tile_strip.hpp"
#include "style/palette.hpp"
#include "style/style.hpp"
#include "style/style_sheet.hpp"
#include "wrap/wrap_box.hpp"

namespace tav {
namespace {

// Builds count consecutive tile models starting at hour first. The big number is the hour modulo
// 24 and the label names the absolute hour, so hour 30 shows "6" and "hour 30"; the reuse test
// relies on this. kind cycles 0, 1, 2 with the hour.
std::vector<TileView> tiles_from(std::uint32_t first, std::uint32_t count) {
  std::vector<TileView> tiles;
  for (std::uint32_t h = first; h < first + count; ++h) {
    TileView t;
    t.num = std::to_string(h % 24);
    t.label = "hour " + std::to_string(h);
    t.kind = static_cast<std::uint8_t>(h % 3);
    tiles.push_back(t);
  }
  return tiles;
}

// Left and right edge of a child in its parent's coordinates.
std::pair<float, float> x_span(GtkWidget* child, GtkWidget* parent) {
  // The bounds come back as an origin and a width, so the right edge is their sum. A failed
  // computation is reported through EXPECT and does not stop the test.
  graphene_rect_t bounds;
  EXPECT_TRUE(gtk_widget_compute_bounds(child, parent, &bounds));
  return {bounds.origin.x, bounds.origin.x + bounds.size.width};
}

class StripTest : public ::testing::Test {
 protected:
  // The default direction is forced to left-to-right before each test and restored after it. A
  // widget is mirrored only where a test sets its own direction.
  void SetUp() override {
    gtk_widget_set_default_direction(GTK_TEXT_DIR_LTR);
    // A fresh shared state per test. Every strip from make_strip reads and writes this one object,
    // which is how the tests set hours and first and read count back.
    shared_ = std::make_shared<StripShared>();
  }
  void TearDown() override { gtk_widget_set_default_direction(GTK_TEXT_DIR_LTR); }

  GObjectPtr<GtkWidget> make_strip() { return keep_object(tile_strip_new(shared_)); }

  // GTK expects a widget to be measured before it is allocated. So this measures the minimum
  // width, then the height for the given width, then hands over the rectangle; the measured values
  // are discarded.
  static void allocate(GtkWidget* widget, int width, int height) {
    int min = 0;
    gtk_widget_measure(widget, GTK_ORIENTATION_HORIZONTAL, -1, &min, nullptr, nullptr, nullptr);
    gtk_widget_measure(widget, GTK_ORIENTATION_VERTICAL, width, &min, nullptr, nullptr, nullptr);
    GtkAllocation a{0, 0, width, height};
    gtk_widget_size_allocate(widget, &a, -1);
  }

  StripSharedPtr shared_;
};

TEST_F(StripTest, ColumnsSplitTheWidthWithThreePixelGaps) {
  shared_->hours = 100;
  auto strip = make_strip();
  auto* s = TAVIMOREN_TILE_STRIP(strip.get());
  set_strip_tiles(s, 0, tiles_from(0, 10));
  allocate(strip.get(), 300, 58);

  // Each column is a 40 px tile plus a 3 px gap, and n columns need 43n - 3 px. So 300 px hold
  // seven columns: 7 × 40 + 6 × 3 = 298.
  EXPECT_EQ(shared_->count, 7u);  // (300 + 3) / 43
  const std::vector<GtkWidget*> tiles = strip_tiles(s);
  EXPECT_EQ(x_span(tiles[0], strip.get()), std::make_pair(0.0f, 40.0f));
  // The last tile ends exactly at 300 although seven columns need only 298. The two spare pixels
  // are taken up after the first two columns, which keep the plain 43 px pitch.
  EXPECT_EQ(x_span(tiles[6], strip.get()).second, 300.0f);
  EXPECT_EQ(x_span(tiles[1], strip.get()).first, 43.0f);
}

TEST_F(StripTest, RightToLeftPutsTheFirstVisibleHourAtTheRightEdge) {
  shared_->hours = 100;
  auto strip = make_strip();
  // Only this widget is mirrored; the fixture keeps the default left-to-right.
  gtk_widget_set_direction(strip.get(), GTK_TEXT_DIR_RTL);
  auto* s = TAVIMOREN_TILE_STRIP(strip.get());
  set_strip_tiles(s, 0, tiles_from(0, 10));
  allocate(strip.get(), 300, 58);
  const std::vector<GtkWidget*> tiles = strip_tiles(s);
  // Mirrored, hour 0 takes the rightmost 40 px (260 to 300) and the seventh column starts at the
  // left edge.
  EXPECT_EQ(x_span(tiles[0], strip.get()), std::make_pair(260.0f, 300.0f));
  EXPECT_EQ(x_span(tiles[6], strip.get()).first, 0.0f);
  // Hit-testing mirrors too: the right edge is the first visible hour.
  EXPECT_EQ(hour_at_x(s, 299), std::optional<std::uint32_t>(0));
  EXPECT_EQ(hour_at_x(s, 1), std::optional<std::uint32_t>(6));
}

TEST_F(StripTest, NarrowStripsStillShowOneTile) {
  // With no hours at all and with one day of hours, 30 px cannot fit a 40 px tile, yet the count
  // is still one.
  for (std::uint32_t hours : {0u, 24u}) {
    shared_->hours = hours;
    auto strip = make_strip();
    allocate(strip.get(), 30, 58);
    EXPECT_EQ(shared_->count, 1u) << "hours " << hours;
  }
}

TEST_F(StripTest, HourAtXCoversTheVisibleColumnsOnly) {
  shared_->hours = 100;
  // Tiles are loaded from hour 7 (13 tiles, hours 7 to 19), but with first at 10 only the seven
  // columns from hour 10 are visible. hour_at_x answers in absolute hours.
  shared_->first = 10;
  auto strip = make_strip();
  auto* s = TAVIMOREN_TILE_STRIP(strip.get());
  set_strip_tiles(s, 7, tiles_from(7, 13));
  allocate(strip.get(), 300, 58);
  EXPECT_EQ(hour_at_x(s, 300), std::nullopt);
  EXPECT_EQ(hour_at_x(s, -1), std::nullopt);
  // x 299 falls in the seventh visible column, so the answer is 10 + 6 = 16. 300 is past the right
  // edge and -1 is before the left edge.
  EXPECT_EQ(hour_at_x(s, 299), std::optional<std::uint32_t>(16));
  EXPECT_EQ(hour_at_x(s, 0), std::optional<std::uint32_t>(10));
  // Tile 0 ends at 40 and tile 1 starts at 43, so x 41 is one pixel from tile 0 and two from tile
  // 1.
  EXPECT_EQ(hour_at_x(s, 41), std::optional<std::uint32_t>(10));  // in the gap, nearer tile 0
}

TEST_F(StripTest, MovingByAFewHoursReusesTheTilesThatKeepTheirHour) {
  shared_->hours = 200;
  auto strip = make_strip();
  auto* s = TAVIMOREN_TILE_STRIP(strip.get());
  set_strip_tiles(s, 0, tiles_from(0, 30));
  const std::vector<GtkWidget*> before = strip_tiles(s);
  // Kept to show that the number label moves with its tile. After the shift by two, index 0 is
  // hour 2 and carries this same label widget.
  GtkWidget* third_number = strip_tile_number(s, 2);

  // Moving the start from 0 to 2 keeps 28 of the 30 hours. Only the two tiles that fell off the
  // front are relabelled, for hours 30 and 31.
  set_strip_tiles(s, 2, tiles_from(2, 30));
  const std::vector<GtkWidget*> after = strip_tiles(s);
  ASSERT_EQ(after.size(), 30u);
  // Hours 2..29 keep their widgets; the two front tiles moved to the back.
  for (std::size_t k = 0; k < 28; ++k) EXPECT_EQ(after[k], before[k + 2]) << k;
  EXPECT_EQ(after[28], before[0]);
  EXPECT_EQ(after[29], before[1]);
  EXPECT_EQ(strip_tile_number(s, 0), third_number);
  // Index 28 holds hour 2 + 28 = 30, whose number is 30 mod 24.
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(strip_tile_number(s, 28))), "6");  // hour 30
  // Child order follows hour order, so keyboard and screen readers see it too.
  GtkWidget* child = gtk_widget_get_first_child(strip.get());
  for (GtkWidget* tile : after) {
    EXPECT_EQ(child, tile);
    child = gtk_widget_get_next_sibling(child);
  }

  // Moving back also keeps the widgets.
  set_strip_tiles(s, 0, tiles_from(0, 30));
  // Shifting back by two reverses the rotation, so the order equals the original vector exactly.
  EXPECT_EQ(strip_tiles(s), before);

  // A jump further than the tiles re-labels every tile in place.
  set_strip_tiles(s, 40, tiles_from(40, 30));
  // Hours 40 to 69 share no hour with 0 to 29, so the widgets keep their order and are all
  // relabelled. Index 0 is hour 40, shown as 40 mod 24 = 16.
  EXPECT_EQ(strip_tiles(s), before);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(strip_tile_number(s, 0))), "16");
}

TEST_F(StripTest, TileClassesFollowTheModel) {
  auto strip = make_strip();
  auto* s = TAVIMOREN_TILE_STRIP(strip.get());
  std::vector<TileView> tiles = tiles_from(0, 3);
  // Tile 1 is both the current hour and inside the selection. Tile 2 is a day boundary that
  // carries the small and superscript texts.
  tiles[1].is_now = true;
  tiles[1].in_selection = true;
  tiles[2].is_day = true;
  tiles[2].small = "Tue";
  tiles[2].sup = ":30";
  set_strip_tiles(s, 0, tiles);
  set_strip_selection(s, HourSpan{1, 1}, true);
  const std::vector<GtkWidget*> w = strip_tiles(s);
  // Tile 0 gets the class for its kind (0 % 3). While a selection is active, tile 0, which is
  // outside it, carries "dim" and the selected tile 1 does not.
  EXPECT_TRUE(gtk_widget_has_css_class(w[0], "k0"));
  EXPECT_TRUE(gtk_widget_has_css_class(w[0], "dim"));
  EXPECT_TRUE(gtk_widget_has_css_class(w[1], "now"));
  EXPECT_FALSE(gtk_widget_has_css_class(w[1], "dim"));
  EXPECT_TRUE(gtk_widget_has_css_class(w[2], "day"));
  EXPECT_TRUE(gtk_widget_has_css_class(strip.get(), "has-sel"));

  // The strip answers tooltips with the label of the tile under the point,
  // none in the gaps; the tiles carry no tooltip of their own.
  allocate(strip.get(), 300, 58);
  EXPECT_TRUE(gtk_widget_get_has_tooltip(strip.get()));
  // Column 2 spans 86 to 126, so x = 2 × 43 + 20 = 106 lies inside it. 41.5 lies in the gap after
  // column 0, and y 2 is above where the tiles start.
  EXPECT_EQ(strip_tooltip_at(s, 2 * 43 + 20, 30), "hour 2");
  EXPECT_EQ(strip_tooltip_at(s, 20, 30), "hour 0");
  EXPECT_EQ(strip_tooltip_at(s, 41.5, 30), "");
  EXPECT_EQ(strip_tooltip_at(s, 20, 2), "");  // above the tiles
  EXPECT_EQ(gtk_widget_get_tooltip_text(w[2]), nullptr);

  // Hover marks one hour; selecting clears nothing by itself.
  set_strip_hover(s, 2u);
  // Hover adds "hl" to the tile of that hour, and passing nullopt removes it again.
  EXPECT_TRUE(gtk_widget_has_css_class(w[2], "hl"));
  set_strip_hover(s, std::nullopt);
  EXPECT_FALSE(gtk_widget_has_css_class(w[2], "hl"));

  // A changed model is applied; an unchanged one leaves the tile alone.
  tiles[2].small.reset();
  tiles[2].is_day = false;
  tiles[2].label = "hour two";
  // Tile 2 changed its day flag, small text and label. Resending from the same start hour updates
  // that widget in place: w[2] loses "day" and the tooltip reads the new label.
  set_strip_tiles(s, 0, tiles);
  EXPECT_FALSE(gtk_widget_has_css_class(w[2], "day"));
  EXPECT_EQ(strip_tooltip_at(s, 2 * 43 + 20, 30), "hour two");
}

TEST_F(StripTest, SelectionBoxIsParkedWhenTheSpanIsOutOfView) {
  shared_->hours = 100;
  // Tiles are loaded from 17 with first at 20, so the visible columns are hours 20 to 26 and the
  // span 2 to 5 lies wholly before them.
  shared_->first = 20;
  auto strip = make_strip();
  auto* s = TAVIMOREN_TILE_STRIP(strip.get());
  set_strip_tiles(s, 17, tiles_from(17, 13));
  set_strip_selection(s, HourSpan{2, 5}, true);
  allocate(strip.get(), 300, 58);
  GtkWidget* sel_box = nullptr;
  for (GtkWidget* c = gtk_widget_get_first_child(strip.get()); c;
       c = gtk_widget_get_next_sibling(c)) {
    if (gtk_widget_has_css_class(c, "sel-box")) sel_box = c;
  }
  ASSERT_NE(sel_box, nullptr);
  // Out of view, the box is placed wholly left of the strip, at -200 to -100, not against a
  // visible edge.
  EXPECT_EQ(x_span(sel_box, strip.get()), std::make_pair(-200.0f, -100.0f));

  set_strip_selection(s, HourSpan{21, 22}, true);
  allocate(strip.get(), 300, 58);
  // Hours 21 and 22 are visible columns 1 and 2. The box runs from 43 to the end of column 2 at 2
  // × 43 + 40 = 126, covering the gap between them.
  EXPECT_EQ(x_span(sel_box, strip.get()), std::make_pair(43.0f, 126.0f));
}

// Counts what the strips ask of their window.
struct CountingHooks final : StripHooks {
  // moves counts strips_moved calls and requested keeps the last hour passed; layouts counts
  // strips_laid_out calls.
  int moves = 0;
  std::uint32_t requested = 0;
  int layouts = 0;
  void strips_laid_out() override { ++layouts; }
  void strips_moved(std::uint32_t hour) override {
    ++moves;
    requested = hour;
  }
};

TEST_F(StripTest, PositionChangesAskTheWindowOnlyWhenTheFirstHourMoves) {
  shared_->hours = 50;
  auto hooks = std::make_shared<CountingHooks>();
  set_strip_hooks(*shared_, hooks);
  // Position 80 is past the 50 hours and comes back clamped to 49. That changes the first hour, so
  // the window is asked once.
  EXPECT_EQ(set_strip_position(shared_, 80), 49u);
  EXPECT_EQ(hooks->moves, 1);
  EXPECT_EQ(hooks->requested, 80u);  // the window sees the request, not the clamped value
  // 90 clamps to the same 49, the first hour does not change, and no second move is reported.
  EXPECT_EQ(set_strip_position(shared_, 90), 49u);
  EXPECT_EQ(hooks->moves, 1);
  // Any number of changes in one iteration lay the strips out once.
  while (g_main_context_iteration(nullptr, FALSE)) {}
  hooks->layouts = 0;
  set_strip_position(shared_, 3);
  set_strip_position(shared_, 4);
  // Two position changes made before the loop runs produce a single layout. Layout waits for the
  // main loop and is not done on each call.
  while (g_main_context_iteration(nullptr, FALSE)) {}
  EXPECT_EQ(hooks->layouts, 1);
  // A window that is gone is asked nothing.
  hooks.reset();
  // The position still changes after the last reference held here is dropped. The test requires
  // only that this call and the drained loop complete.
  set_strip_position(shared_, 5);
  while (g_main_context_iteration(nullptr, FALSE)) {}
}

TEST(StripRegistry, ForgetsStripsThatAreGone) {
  auto shared = std::make_shared<StripShared>();
  { auto gone = keep_object(tile_strip_new(shared)); }
  // The strip made in the block above was released at its end, so this one is the only live strip.
  auto kept = keep_object(tile_strip_new(shared));
  // Only the kept strip is listed: the entry of the released strip is gone, and the remaining
  // entry gives back the kept widget.
  ASSERT_EQ(shared->registry.size(), 1u);
  EXPECT_EQ(shared->registry[0]->get<GtkWidget>().get(), kept.get());
}

TEST(WrapBox, FlowsChildrenIntoLinesAndMirrorsInRightToLeft) {
  for (GtkTextDirection direction : {GTK_TEXT_DIR_LTR, GTK_TEXT_DIR_RTL}) {
    auto box = keep_object(wrap_box_new(4, 4));
    gtk_widget_set_direction(box.get(), direction);
    std::vector<GtkWidget*> children;
    for (int i = 0; i < 5; ++i) {
      GtkWidget* child = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
      gtk_widget_set_size_request(child, 60, 20);
      gtk_widget_set_parent(child, box.get());
      children.push_back(child);
    }
    int height = 0;
    gtk_widget_measure(box.get(), GTK_ORIENTATION_VERTICAL, -1, &height, nullptr, nullptr, nullptr);
    EXPECT_EQ(height, 44);  // two lines of 20 and one spacing
    GtkAllocation a{0, 0, 220, height};
    // Three 60 px children fit in 220 px and a fourth cannot (240 > 220 even without spacing). So
    // child 3 starts the second line at y = 20 + 4 = 24.
    gtk_widget_size_allocate(box.get(), &a, -1);
    const float first_x = x_span(children[0], box.get()).first;
    // Right-to-left, the first child sits against the right edge, at 220 - 60 = 160.
    EXPECT_EQ(first_x, direction == GTK_TEXT_DIR_RTL ? 160.0f : 0.0f);
    graphene_rect_t fourth;
    ASSERT_TRUE(gtk_widget_compute_bounds(children[3], box.get(), &fourth));
    EXPECT_EQ(fourth.origin.y, 24.0f);
  }
}

TEST(WrapBox, ANarrowerAllocationIsMeasuredAgainOnce) {
  auto box = keep_object(wrap_box_new(4, 4));
  for (int i = 0; i < 5; ++i) {
    GtkWidget* child = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_size_request(child, 60, 20);
    gtk_widget_set_parent(child, box.get());
  }
  // At 120 px two children and their spacing no longer fit on a line, so the height for this width
  // differs from the first measure.
  GtkAllocation a{0, 0, 120, 44};
  gtk_widget_size_allocate(box.get(), &a, -1);
  // Draining the loop lets the resize queued by the narrower allocation run. After that, a measure
  // with no width given reports the height for the last allocated width.
  while (g_main_context_iteration(nullptr, FALSE)) {}
  // Five lines: 5 × 20 + 4 × 4 = 116.
  int height = 0;
  gtk_widget_measure(box.get(), GTK_ORIENTATION_VERTICAL, -1, &height, nullptr, nullptr, nullptr);
  EXPECT_EQ(height, 116);  // one 60 px child per line at 120 px
}

TEST(FirstFrameIdle, RunsOnlyOnceTheWindowHasPainted) {
  GtkWidget* window = gtk_window_new();
  gtk_window_set_child(GTK_WINDOW(window), gtk_label_new("first frame"));
  int paints = 0;
  std::optional<int> paints_seen_by_work;
  // Registered before the window is realized, as start-up does; the loop
  // turning before the window shows stands for the wait for the map.
  run_after_first_frame(window, [&] { paints_seen_by_work = paints; });
  // Five non-blocking turns while the window has never been shown: the work must not run merely
  // because the loop turned.
  for (int i = 0; i < 5; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_FALSE(paints_seen_by_work);
  // Presenting realizes the window, so it has a frame clock for the next line to count paints on.
  gtk_window_present(GTK_WINDOW(window));
  g_signal_connect_swapped(gtk_widget_get_frame_clock(window), "after-paint",
                           G_CALLBACK(+[](int* count) { ++*count; }), &paints);
  // Blocking turns, at most 500, until the work runs. The work records how many after-paint
  // signals had arrived by then.
  for (int i = 0; i < 500 && !paints_seen_by_work; ++i) g_main_context_iteration(nullptr, TRUE);
  ASSERT_TRUE(paints_seen_by_work);
  EXPECT_GE(*paints_seen_by_work, 1);

  // A window gone before its first frame runs nothing.
  bool ran = false;
  GtkWidget* brief = gtk_window_new();
  run_after_first_frame(brief, [&] { ran = true; });
  gtk_window_present(GTK_WINDOW(brief));
  // Destroyed before the loop gets a turn, so no frame of this window is ever painted.
  gtk_window_destroy(GTK_WINDOW(brief));
  for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_FALSE(ran);
  // The handler writes to the local paints, so it is disconnected before the function returns; a
  // later paint can then no longer touch it.
  g_signal_handlers_disconnect_matched(gtk_widget_get_frame_clock(window), G_SIGNAL_MATCH_DATA, 0,
                                       0, nullptr, nullptr, &paints);
  gtk_window_destroy(GTK_WINDOW(window));
}

TEST(Resources, IconsResolveByNameAndTheLogoLoads) {
  install_resources_and_style();
  install_resources_and_style();  // a second window must not stack anything
  GtkIconTheme* theme = gtk_icon_theme_get_for_display(gdk_display_get_default());
  for (const char* icon :
       {"com.tavimoren.Tavimoren", "tavimoren-link-symbolic", "tavimoren-share-symbolic",
        "tavimoren-globe-symbolic", "tavimoren-tag-symbolic"}) {
    EXPECT_TRUE(gtk_icon_theme_has_icon(theme, icon)) << icon;
  }
  // The icon theme's resource path list must hold the bundle's icon path exactly once, which shows
  // that the second install added nothing.
  char** paths = gtk_icon_theme_get_resource_path(theme);
  int ours = 0;
  for (char** p = paths; *p != nullptr; ++p) ours += g_str_equal(*p, kIconResourcePath) ? 1 : 0;
  g_strfreev(paths);
  EXPECT_EQ(ours, 1);

  GtkWidget* window = gtk_window_new();
  GtkWidget* logo = logo_new();
  gtk_window_set_child(GTK_WINDOW(window), logo);
  gtk_window_present(GTK_WINDOW(window));
  // The texture arrives after the window is shown; up to 200 blocking turns wait for a non-zero
  // width.
  for (int i = 0; i < 200 && logo_texture_size(TAVIMOREN_LOGO(logo)).width == 0; ++i) {
    g_main_context_iteration(nullptr, TRUE);
  }
  const LogoTextureSize size = logo_texture_size(TAVIMOREN_LOGO(logo));
  // Scale factors below 2 count as 1. The texture is the 154 × 24 logo at that scale, e.g. 308 ×
  // 48 at factor 2.
  const int scale = gtk_widget_get_scale_factor(logo) >= 2 ? gtk_widget_get_scale_factor(logo) : 1;
  EXPECT_EQ(size.width, 154 * scale);
  EXPECT_EQ(size.height, 24 * scale);
  gtk_window_destroy(GTK_WINDOW(window));
}

// AdwApplication loads these from the bundle's base path by itself; the
// unfilled template must not be one of them.
TEST(Resources, NoStyleSheetWhereTheApplicationLoadsOneByItself) {
  // Registers the bundle so the lookups below see its contents; g_resources_get_info returns false
  // for a path no registered resource holds.
  register_resources();
  for (const char* name : {"style.css", "style-dark.css", "style-hc.css", "style-hc-dark.css"}) {
    const std::string path = std::string(kResourcePrefix) + name;
    EXPECT_FALSE(
        g_resources_get_info(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr, nullptr))
        << path;
  }
}

// Also run first in a process of their own, where nothing has registered the
// bundle yet (see meson.build).
TEST(StyleSheet, TemplatePlaceholdersAreExactlyTheSlots) {
  // An empty template would pass the placeholder scan with nothing in it, so it is rejected first.
  const std::string tmpl = style_sheet_template();
  ASSERT_FALSE(tmpl.empty());
  std::set<std::string> slots;
  // Slot names come from the light palette; the next test fills the template with both palettes.
  for (const CssSlot& slot : css_slots(light_palette())) slots.emplace(slot.name);
  std::set<std::string> used;
  // Each "{{" starts a placeholder whose name runs to the next "}}": for "{{bg}}" at offset 10 the
  // name is the two characters from 12. The search resumes after the opening pair.
  for (std::size_t open = tmpl.find("{{"); open != std::string::npos;
       open = tmpl.find("{{", open + 2)) {
    const std::size_t close = tmpl.find("}}", open + 2);
    ASSERT_NE(close, std::string::npos) << "unclosed placeholder at " << open;
    const std::string name = tmpl.substr(open + 2, close - open - 2);
    EXPECT_TRUE(slots.contains(name)) << "unknown placeholder {{" << name << "}}";
    used.insert(name);
  }
  // Every slot must also be used at least once, so the two sets match exactly.
  for (const std::string& slot : slots) EXPECT_TRUE(used.contains(slot)) << "unused slot " << slot;
}

TEST(StyleSheet, BothPalettesFillEveryPlaceholderAndParse) {
  for (bool dark : {false, true}) {
    // Filling the template with either palette must replace every placeholder, leaving no "{{".
    const std::string css = build_css_text(dark ? dark_palette() : light_palette());
    EXPECT_EQ(css.find("{{"), std::string::npos);
    EXPECT_THAT(css, ::testing::HasSubstr(dark ? "background-color: #18191B"
                                               : "background-color: #FFFFFF"));
    // The reset box takes the danger colours of the same appearance.
    EXPECT_THAT(css, ::testing::HasSubstr(dark ? "background: #3B1219" : "background: #FEF2F2"));
    // A fresh provider per appearance. Each parsing-error signal raised while loading increments
    // errors, which must stay zero.
    auto provider = adopt_object(gtk_css_provider_new());
    int errors = 0;
    g_signal_connect(provider.get(), "parsing-error",
                     G_CALLBACK(+[](GtkCssProvider*, GtkCssSection*, GError*, gpointer count) {
                       ++*static_cast<int*>(count);
                     }),
                     &errors);
    gtk_css_provider_load_from_data(provider.get(), css.data(), static_cast<gssize>(css.size()));
    EXPECT_EQ(errors, 0) << (dark ? "dark" : "light");
  }
}

TEST(StyleSheet, FollowsTheStyleManagersDarkFlag) {
  install_resources_and_style();
  AdwStyleManager* manager = adw_style_manager_get_default();
  GtkWidget* window = gtk_window_new();
  gtk_widget_add_css_class(window, "tavimoren");
  gtk_window_present(GTK_WINDOW(window));
  for (AdwColorScheme scheme : {ADW_COLOR_SCHEME_FORCE_DARK, ADW_COLOR_SCHEME_FORCE_LIGHT}) {
    // Forcing a scheme switches the palette. current_palette() must return the very same object
    // (compared by address), and the window's resolved text colour must equal that palette's text.
    adw_style_manager_set_color_scheme(manager, scheme);
    const bool dark = scheme == ADW_COLOR_SCHEME_FORCE_DARK;
    EXPECT_EQ(&current_palette(), dark ? &dark_palette() : &light_palette());
    GdkRGBA colour;
    gtk_style_context_get_color(gtk_widget_get_style_context(window), &colour);
    GdkRGBA expected;
    gdk_rgba_parse(&expected, dark ? dark_palette().text : light_palette().text);
    EXPECT_TRUE(gdk_rgba_equal(&colour, &expected)) << (dark ? "dark" : "light");
  }
  // Restores the default scheme so later tests in the same process do not inherit a forced one.
  adw_style_manager_set_color_scheme(manager, ADW_COLOR_SCHEME_DEFAULT);
  gtk_window_destroy(GTK_WINDOW(window));
}

}  // namespace
}  // namespace tav
