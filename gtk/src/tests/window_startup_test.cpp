// What the window leaves out of its first frame and builds on demand: the
// hour tiles answer tooltips through their strip, and each row's tag form
// exists once it is first opened. Driven through the X server (xdotool).
#include <adwaita.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "state/state.hpp"
#include "strip/tile_strip.hpp"
#include "tests/window_driver.hpp"
#include "window/state_commands.hpp"

namespace tav::testing_window {
namespace {

// Moves the pointer (without clicking) to `x`, `y` in `widget`'s coordinates.
void move_pointer(GtkWidget* widget, float x, float y) {
  GtkNative* native = gtk_widget_get_native(widget);
  double dx = 0, dy = 0;
  gtk_native_get_surface_transform(native, &dx, &dy);
  const graphene_point_t point = GRAPHENE_POINT_INIT(x, y);
  graphene_point_t at;
  ASSERT_TRUE(gtk_widget_compute_point(widget, GTK_WIDGET(native), &point, &at));
  run_command({"xdotool", "mousemove", "--sync", "--window", std::to_string(x_window_of(widget)),
               std::to_string(static_cast<int>(at.x + dx)),
               std::to_string(static_cast<int>(at.y + dy))});
}

// The middle of `child` in `parent`'s coordinates.
graphene_point_t middle_of(GtkWidget* child, GtkWidget* parent) {
  graphene_rect_t bounds;
  EXPECT_TRUE(gtk_widget_compute_bounds(child, parent, &bounds));
  return GRAPHENE_POINT_INIT(bounds.origin.x + bounds.size.width / 2,
                             bounds.origin.y + bounds.size.height / 2);
}

// The text of the tooltip the toolkit shows in `window` right now, empty when
// none is shown.
std::string shown_tooltip(GtkWidget* window) {
  GtkWidget* tooltip = find_widget(window, [](GtkWidget* widget) {
    return g_str_equal(G_OBJECT_TYPE_NAME(widget), "GtkTooltipWindow") &&
           gtk_widget_get_mapped(widget);
  });
  GtkWidget* label = tooltip == nullptr ? nullptr : find_widget(tooltip, [](GtkWidget* widget) {
    return GTK_IS_LABEL(widget) && gtk_widget_get_mapped(widget);
  });
  return label == nullptr ? std::string() : gtk_label_get_text(GTK_LABEL(label));
}

// The entries under `widget`, itself included.
int entries_within(GtkWidget* widget) {
  int count = GTK_IS_ENTRY(widget) ? 1 : 0;
  for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c)) {
    count += entries_within(c);
  }
  return count;
}

using StartupWindowTest = WindowFixture;

TEST_F(StartupWindowTest, HoveringATileShowsItsLabelAsTheTooltip) {
  MainWindow& w = open(default_state("Europe/Berlin"));
  const RowWidgets& row = w.rows.rows[1];
  GtkWidget* strip = row.strip.get();
  auto* tile_strip = row.tile_strip();
  const std::vector<GtkWidget*> tiles = strip_tiles(tile_strip);
  ASSERT_GE(tiles.size(), 4u);
  // Tiles of visible hours: the front tiles may lie left of the view.
  std::vector<GtkWidget*> visible;
  for (GtkWidget* tile : tiles) {
    const graphene_point_t m = middle_of(tile, strip);
    if (m.x > 0 && m.x < static_cast<float>(gtk_widget_get_width(strip))) visible.push_back(tile);
  }
  ASSERT_GE(visible.size(), 3u);

  for (GtkWidget* tile : {visible[1], visible[2]}) {
    SCOPED_TRACE(tile == visible[1] ? "first tile" : "second tile");
    // The pointer rests on the city's name first, where no tooltip shows.
    const graphene_point_t name = middle_of(row.name.get(), row.name.get());
    move_pointer(row.name.get(), name.x, name.y);
    run_until([&] { return shown_tooltip(w.window.get()).empty(); });
    ASSERT_EQ(shown_tooltip(w.window.get()), "");
    // Onto the tile as a hand comes, with more than one motion, then the
    // pointer stays still: after the toolkit hid the previous tile's
    // tooltip, one motion alone at times shows none (GTK 4.8, seen in the
    // sanitizer build), while the motions of a hand do. Both land on this
    // tile, whose area the tooltip keeps.
    const graphene_point_t target = middle_of(tile, strip);
    move_pointer(strip, target.x - 3, target.y);
    move_pointer(strip, target.x, target.y);
    // The tile's label: the city, then the tile's hour.
    const auto index =
        static_cast<std::size_t>(std::find(tiles.begin(), tiles.end(), tile) - tiles.begin());
    const std::string number = gtk_label_get_text(GTK_LABEL(strip_tile_number(tile_strip, index)));
    const std::string label = strip_tooltip_at(tile_strip, target.x, target.y);
    EXPECT_THAT(label, ::testing::StartsWith(w.engine.state.cities[1].name + ": " + number + ":"));
    EXPECT_TRUE(run_until([&] { return shown_tooltip(w.window.get()) == label; }))
        << "shown: \"" << shown_tooltip(w.window.get()) << "\"";
    EXPECT_EQ(gtk_widget_get_tooltip_text(tile), nullptr);
  }
  EXPECT_NE(strip_tooltip_at(tile_strip, middle_of(visible[1], strip).x, 30),
            strip_tooltip_at(tile_strip, middle_of(visible[2], strip).x, 30));
}

TEST_F(StartupWindowTest, TagFormsAreBuiltWhenFirstOpened) {
  MainWindow& w = open(default_state("Europe/Berlin"));
  EXPECT_EQ(entries_within(w.rows.rows_box.get()), 0);
  for (const RowWidgets& row : w.rows.rows) EXPECT_FALSE(row.tag_form);

  click(w.rows.rows[1].tag_add.get());
  auto entry_focused = [&] {
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(w.window.get()));
    return w.rows.rows[1].tag_entry && focus != nullptr &&
           gtk_widget_is_ancestor(focus, w.rows.rows[1].tag_entry.get());
  };
  run_until(entry_focused);
  ASSERT_TRUE(entry_focused());
  EXPECT_EQ(gtk_widget_get_parent(w.rows.rows[1].tag_form.get()), w.rows.rows[1].column.get());
  EXPECT_EQ(entries_within(w.rows.rows_box.get()), 1);

  // Closed and opened again, the row keeps its one form and its handlers
  // fire once: Return adds one tag.
  GtkWidget* entry = w.rows.rows[1].tag_entry.get();
  close_tag_form(w);
  EXPECT_FALSE(gtk_widget_get_visible(w.rows.rows[1].tag_form.get()));
  show_tag_form(w, 1);
  EXPECT_EQ(w.rows.rows[1].tag_entry.get(), entry);
  run_command({"xdotool", "windowfocus", "--sync", std::to_string(x_window_of(entry))});
  run_command({"xdotool", "type", "Ana"});
  run_command({"xdotool", "key", "Return"});
  run_until([&] { return !w.engine.state.cities[1].tags.empty(); });
  EXPECT_EQ(w.engine.state.cities[1].tags, (std::vector<Tag>{{TagKind::Person, "Ana"}}));
  // Rows rebuilt for the new tag start without forms again.
  EXPECT_EQ(entries_within(w.rows.rows_box.get()), 0);
}

}  // namespace
}  // namespace tav::testing_window
