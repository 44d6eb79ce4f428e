// Keyboard focus across a rebuild of the rows, and a drag of hours across
// midnight, on the real window driven through the X server with xdotool.
#include <adwaita.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "state/state.hpp"
#include "strip/tile_strip.hpp"
#include "tests/window_driver.hpp"
#include "tests/window_fixture.hpp"
#include "view/view_position.hpp"
#include "window/hour_selection.hpp"
#include "window/main_window.hpp"
#include "window/state_commands.hpp"

namespace tav {
namespace {

using namespace testing_window;

// Tokyo with a person and a team tag.
AppState six_cities_tagged() {
  AppState state = six_cities();
  state.cities[2].tags = {Tag{TagKind::Person, "Ana"}, Tag{TagKind::Team, "Ops"}};
  return state;
}

class FocusDragTest : public WindowFixture {
 protected:
  MainWindow& open_settled(AppState state) {
    // `open` lets the window's fitting series finish, so pointer positions
    // are taken once it stands still.
    MainWindow& w = open(std::move(state));
    give_x_focus(w.window.get());
    return w;
  }

  void TearDown() override {
    // A test that failed halfway must not leave the button down.
    if (button_down_) run_command({"xdotool", "mouseup", "1"});
    WindowFixture::TearDown();
  }

  GtkWidget* focused() { return gtk_root_get_focus(GTK_ROOT(window_->window.get())); }


  void move_to(int x, int y) {
    run_command({"xdotool", "mousemove", "--sync", "--window",
                 std::to_string(x_window_of(window_->window.get())), std::to_string(x),
                 std::to_string(y)});
  }

  void keys(const std::vector<std::string>& names) {
    std::vector<std::string> argv{"xdotool", "key", "--delay", "20"};
    argv.insert(argv.end(), names.begin(), names.end());
    run_command(argv);
  }

  // Keys are handled in order: once "/" has opened the search popover,
  // every key before it has been handled too.
  void wait_for_keys_handled() {
    keys({"slash"});
    ASSERT_TRUE(run_until([&] { return gtk_widget_get_visible(window_->search.popover.get()); }));
    keys({"Escape"});
    ASSERT_TRUE(run_until([&] { return !gtk_widget_get_visible(window_->search.popover.get()); }));
  }

  std::size_t saved_city_count() {
    const std::optional<AppState> saved = load_state(state_file());
    return saved ? saved->cities.size() : 0;
  }

  // The focused control shows: neither it nor a box around it is see-through.
  static bool shows(GtkWidget* widget) {
    for (; widget != nullptr; widget = gtk_widget_get_parent(widget)) {
      if (!gtk_widget_get_visible(widget) || gtk_widget_get_opacity(widget) == 0) return false;
    }
    return true;
  }

  bool button_down_ = false;
};

// An edit that rebuilds the rows leaves the focus on a harmless control of
// the edited city's row, so Return pressed again and again opens and closes
// that row's tag form and never removes a city.
struct EditCase {
  const char* name;
  std::size_t row;
  GtkWidget* (*control)(const RowWidgets&);  // clicked to make the edit
  bool (*done)(const MainWindow&);
};

class FocusAfterEditTest : public FocusDragTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(FocusAfterEditTest, ReturnAfterTheEditNeverRemovesACity) {
  const EditCase& edit = GetParam();
  MainWindow& w = open_settled(six_cities_tagged());
  click(edit.control(w.rows.rows[edit.row]));
  if (edit.control(w.rows.rows[edit.row]) == w.rows.rows[edit.row].tag_add.get()) {
    ASSERT_TRUE(run_until([&] {
      return focused() != nullptr &&
             gtk_widget_is_ancestor(focused(), w.rows.rows[edit.row].tag_entry.get());
    }));
    keys({"a", "Return"});
  }
  ASSERT_TRUE(run_until([&] { return edit.done(w); }));
  EXPECT_EQ(focused(), w.rows.rows[edit.row].tag_add.get());
  EXPECT_TRUE(shows(focused()));

  // Return opens the tag form, Return in its empty field closes it again.
  keys({"Return"});
  ASSERT_TRUE(run_until([&] {
    const RowWidgets& row = w.rows.rows[edit.row];
    return row.tag_form && gtk_widget_get_visible(row.tag_form.get());
  }));
  keys({"Return", "Return", "Return", "Return", "Return"});
  wait_for_keys_handled();
  EXPECT_EQ(w.engine.state.cities.size(), 6u);
  EXPECT_EQ(saved_city_count(), 6u);
  EXPECT_TRUE(events_.named("tool_city_removed").empty());
  // The five went to the form and back: it is closed again.
  EXPECT_FALSE(gtk_widget_get_visible(w.rows.rows[edit.row].tag_form.get()));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, FocusAfterEditTest,
    ::testing::Values(
        EditCase{"TagTyped", 1, [](const RowWidgets& r) { return r.tag_add.get(); },
                 [](const MainWindow& w) {
                   return w.engine.state.cities[1].tags.size() == 1 &&
                          w.engine.state.cities[1].tags[0].label == "a";
                 }},
        EditCase{"TagChipRemoved", 2, [](const RowWidgets& r) { return r.tag_buttons[0].get(); },
                 [](const MainWindow& w) { return w.engine.state.cities[2].tags.size() == 1; }},
        EditCase{"MadeHome", 3, [](const RowWidgets& r) { return r.make_home.get(); },
                 [](const MainWindow& w) { return w.engine.state.home == 3; }}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// After the remove button was pressed the city is gone: the list itself
// holds the focus and Return does nothing.
TEST_F(FocusDragTest, RemovingACityLeavesTheFocusOnTheList) {
  MainWindow& w = open_settled(six_cities_tagged());
  click(w.rows.rows[4].remove.get());
  ASSERT_TRUE(run_until([&] { return w.engine.state.cities.size() == 5; }));
  EXPECT_EQ(focused(), w.rows.rows_box.get());
  keys({"Return", "Return", "Return"});
  wait_for_keys_handled();
  EXPECT_EQ(saved_city_count(), 5u);
  EXPECT_EQ(events_.named("tool_city_removed").size(), 1u);
  // Tab leaves the list for its first control; the list stops taking focus.
  keys({"Tab"});
  ASSERT_TRUE(run_until([&] { return focused() != w.rows.rows_box.get(); }));
  EXPECT_FALSE(gtk_widget_get_focusable(w.rows.rows_box.get()));
}

// The same control of the same city keeps the focus, found again when the
// city moved to another row.
TEST_F(FocusDragTest, FocusFollowsItsCityAcrossARebuild) {
  MainWindow& w = open_settled(six_cities_tagged());
  // Away from the rows, so only the focus can show their buttons.
  const auto [dx, dy] = x_middle_of(w.day_bar.day_label.get());
  move_to(dx, dy);
  ASSERT_TRUE(gtk_widget_grab_focus(w.rows.rows[5].make_home.get()));
  remove_city_row(window_, 0);
  ASSERT_EQ(w.engine.state.cities[4].name, "Paris");
  EXPECT_EQ(focused(), w.rows.rows[4].make_home.get());
  EXPECT_EQ(gtk_widget_get_opacity(w.rows.rows[4].actions.get()), 1.0);

  // A tag button follows its tag; a removed tag leaves the row's tag-add.
  ASSERT_TRUE(gtk_widget_grab_focus(w.rows.rows[1].tag_buttons[1].get()));  // Tokyo's "Ops"
  remove_tag(window_, 1, 0);
  ASSERT_EQ(w.rows.rows[1].tag_buttons.size(), 1u);
  EXPECT_EQ(focused(), w.rows.rows[1].tag_buttons[0].get());
  remove_tag(window_, 1, 0);
  EXPECT_EQ(focused(), w.rows.rows[1].tag_add.get());
  EXPECT_EQ(gtk_widget_get_opacity(w.rows.rows[1].tag_add.get()), 1.0);

  // Focus outside the rows stays where it is.
  ASSERT_TRUE(gtk_widget_grab_focus(w.day_bar.now_button.get()));
  make_home_city(window_, 2);
  EXPECT_EQ(focused(), w.day_bar.now_button.get());

  // A remove button is never given the focus back: the list takes it.
  ASSERT_TRUE(gtk_widget_grab_focus(w.rows.rows[4].remove.get()));
  make_home_city(window_, 3);
  EXPECT_EQ(focused(), w.rows.rows_box.get());
}

// Crossing midnight turns every row's clock time into a longer span text.
// The name columns had room for it from the start, so nothing moves (on a
// small screen the strips gave up width for that room, not the window): the
// drag selects the hour under the pointer, and once released and laid out
// the tile under the pointer is still the one the drag ended on, with the
// whole span text showing. In Arabic the hours run from right to left.
class DragAcrossMidnightTest : public FocusDragTest,
                               public ::testing::WithParamInterface<const char*> {
 protected:
  // The hour of the tile under the pointer, from the tiles' places.
  std::optional<std::uint32_t> tile_under_pointer(TavimorenTileStrip* strip) {
    MainWindow& w = *window_;
    const std::optional<WindowPoint> at = pointer_position(w);
    if (!at) return std::nullopt;
    const std::vector<GtkWidget*> tiles = strip_tiles(strip);
    for (std::size_t k = 0; k < tiles.size(); ++k) {
      graphene_rect_t bounds;
      if (!gtk_widget_compute_bounds(tiles[k], w.window.get(), &bounds)) continue;
      if (at->x >= bounds.origin.x && at->x < bounds.origin.x + bounds.size.width) {
        return strip_first_tile_hour(strip) + static_cast<std::uint32_t>(k);
      }
    }
    return std::nullopt;
  }

  static int width_of(const WidgetRef& widget) { return gtk_widget_get_width(widget.get()); }
};

TEST_P(DragAcrossMidnightTest, TheTileUnderThePointerStaysAfterTheRelease) {
  AppState state = six_cities_tagged();
  state.hour12 = true;
  state.lang = GetParam();
  MainWindow& w = open_settled(state);
  // On a small screen the strips show as few as three tiles: the drag then
  // runs from the hour before midnight to the hour after it.
  const std::uint32_t count = w.strips->count;
  ASSERT_GE(count, 3u);
  const std::uint32_t dragged = std::min(count, 4u);
  const std::vector<DayMarker>& days = w.engine.timeline.days;
  ASSERT_GE(days.size(), 2u);
  const std::uint32_t midnight = static_cast<std::uint32_t>(days[1].hour);
  const std::uint32_t from = midnight - dragged / 2;
  const std::uint32_t to = from + dragged - 1;
  // The dragged hours about the middle of the strips.
  const std::uint32_t first = from - (count - dragged) / 2;
  set_strip_position(w.strips, first);
  ASSERT_TRUE(run_until([&] {
    return strip_eff_first(*w.strips) == first &&
           strip_first_tile_hour(w.rows.rows[0].tile_strip()) <= from;
  }));

  const RowWidgets& row = w.rows.rows[0];
  TavimorenTileStrip* strip = row.tile_strip();
  auto tile = [&](std::uint32_t hour) {
    return strip_tiles(strip).at(hour - strip_first_tile_hour(strip));
  };
  const auto [x0, y] = x_middle_of(tile(from));
  const int x1 = x_middle_of(tile(to)).first;
  const int column_before = width_of(row.column);
  const int strip_before = width_of(row.strip);
  const int window_before = width_of(w.window);

  move_to(x0, y);
  run_command({"xdotool", "mousedown", "1"});
  button_down_ = true;
  ASSERT_TRUE(run_until([&] { return w.engine.selection.has_value(); }));
  for (int step = 1; step <= 6; ++step) move_to(x0 + (x1 - x0) * step / 6, y);
  ASSERT_TRUE(run_until([&] {
    return w.engine.selection && w.engine.selection->end == tile_start(w.engine.timeline, to + 1);
  })) << "the selection ends at hour "
      << (w.engine.selection ? (w.engine.selection->end - w.engine.timeline.start) / kMsPerHour
                             : -1)
      << ", not " << to + 1;
  EXPECT_EQ(w.engine.selection->start, tile_start(w.engine.timeline, from));
  EXPECT_EQ(hover_hour_at_pointer(w), to);

  run_command({"xdotool", "mouseup", "1"});
  button_down_ = false;
  ASSERT_TRUE(run_until([&] { return !w.pointer.drag.active; }));
  settle();
  EXPECT_EQ(tile_under_pointer(strip), to);
  EXPECT_EQ(width_of(row.column), column_before);
  EXPECT_EQ(width_of(row.strip), strip_before);
  EXPECT_EQ(width_of(w.window), window_before);
  EXPECT_EQ(w.engine.selection->end, tile_start(w.engine.timeline, to + 1));
  // Every row shows its whole span text.
  for (const RowWidgets& each : w.rows.rows) {
    int natural = 0;
    gtk_widget_measure(each.time.get(), GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &natural, nullptr,
                       nullptr);
    EXPECT_GE(width_of(each.time), natural) << gtk_label_get_text(GTK_LABEL(each.time.get()));
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, DragAcrossMidnightTest, ::testing::Values("en", "ar"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace tav
