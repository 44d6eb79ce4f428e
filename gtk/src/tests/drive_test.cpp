// The real window driven through the X server as a person would, with
// xdotool: the keyboard opens the add-city popover, types and chooses, the
// pointer drags across tiles, steps days and turns the wheel over a strip.
#include <adwaita.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "state/state.hpp"
#include "strip/tile_strip.hpp"
#include "tests/window_fixture.hpp"
#include "view/rows_view.hpp"
#include "view/view_position.hpp"
#include "window/hour_selection.hpp"
#include "window/key_handlers.hpp"
#include "window/main_window.hpp"
#include "window/state_commands.hpp"
#include "window/search_results.hpp"
#include "zone/zone.hpp"

namespace tav {
namespace {

using namespace testing_window;

// Runs a helper program to its end; its standard output, trimmed.
std::string run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  g_autofree char* out = nullptr;
  g_autofree char* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  const gboolean ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                    nullptr, &out, &err, &status, &error);
  EXPECT_TRUE(ran) << args[0] << ": " << (error != nullptr ? error->message : "");
  g_clear_error(&error);
  EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr))
      << args[0] << " " << args[1] << ": " << err;
  std::string text = out != nullptr ? out : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

void xdo(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  run(args);
}

class DriveTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    AppState state;
    state.cities = {new_city_entry("Berlin", "Europe/Berlin"),
                    new_city_entry("New York", "America/New_York"),
                    new_city_entry("Tokyo", "Asia/Tokyo")};
    open(state);
    ASSERT_FALSE(HasFailure());
    xid_ = run({"xdotool", "search", "--sync", "--name", "^Tavimoren$"});
    xid_ = xid_.substr(0, xid_.find('\n'));
    xdo({"windowfocus", "--sync", xid_});
    settle();
  }

  void TearDown() override {
    run({"setxkbmap", "-layout", "us"});
    WindowFixture::TearDown();
    settle();
  }

  // Moves the pointer to the middle of a widget of the window.
  void point_at(GtkWidget* widget) {
    graphene_rect_t bounds;
    ASSERT_TRUE(gtk_widget_compute_bounds(widget, window_->window.get(), &bounds));
    double sx = 0;
    double sy = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(window_->window.get()), &sx, &sy);
    const int x = static_cast<int>(bounds.origin.x + bounds.size.width / 2 + sx);
    const int y = static_cast<int>(bounds.origin.y + bounds.size.height / 2 + sy);
    xdo({"mousemove", "--sync", "--window", xid_, std::to_string(x), std::to_string(y)});
  }

  void click(GtkWidget* widget) {
    point_at(widget);
    xdo({"click", "1"});
  }

  GtkWidget* tile(std::size_t row, std::uint32_t hour) {
    TavimorenTileStrip* strip = window_->rows.rows.at(row).tile_strip();
    return strip_tiles(strip).at(hour - strip_first_tile_hour(strip));
  }

  std::uint32_t first_visible() { return strip_eff_first(*window_->strips); }

  // The first row whose strip lies wholly inside the scrolled list.
  std::size_t row_in_view() {
    graphene_rect_t list;
    EXPECT_TRUE(
        gtk_widget_compute_bounds(window_->rows.scroller.get(), window_->window.get(), &list));
    for (std::size_t i = 0; i < window_->rows.rows.size(); ++i) {
      graphene_rect_t strip;
      if (gtk_widget_compute_bounds(window_->rows.rows[i].strip.get(), window_->window.get(),
                                    &strip) &&
          strip.origin.y >= list.origin.y &&
          strip.origin.y + strip.size.height <= list.origin.y + list.size.height) {
        return i;
      }
    }
    ADD_FAILURE() << "no row in view";
    return 0;
  }

  bool popover_open() { return gtk_widget_get_visible(window_->search.popover.get()); }

  std::string xid_;
};

TEST_F(DriveTest, APersonAddsACityAsksATimeSelectsHoursAndMovesThroughDays) {
  MainWindow& w = *window_;

  // "/" opens the popover with the field focused; a city name and Enter add it.
  xdo({"key", "slash"});
  ASSERT_TRUE(run_until([&] {
    return popover_open() && gtk_widget_has_focus(gtk_root_get_focus(GTK_ROOT(w.window.get())));
  }));
  xdo({"type", "--delay", "15", "paris"});
  ASSERT_TRUE(run_until([&] {
    return !w.search_results.results.empty() &&
           std::holds_alternative<City>(w.search_results.results[0]) &&
           std::get<City>(w.search_results.results[0]).name == "Paris";
  }));
  xdo({"key", "Return"});
  ASSERT_TRUE(run_until([&] { return w.engine.state.cities.size() == 4 && !popover_open(); }));
  EXPECT_EQ(w.engine.state.cities[3].name, "Paris");

  // A time question: Down and Up move through the results, Enter goes to the answer.
  xdo({"key", "slash"});
  ASSERT_TRUE(run_until([&] { return popover_open(); }));
  xdo({"type", "--delay", "15", "3pm tokyo"});
  ASSERT_TRUE(run_until([&] {
    return !w.search_results.results.empty() &&
           std::holds_alternative<QueryResult>(w.search_results.results[0]);
  }));
  auto selected = [&] { return selected_result(w).value_or(99); };
  xdo({"key", "Down"});
  ASSERT_TRUE(run_until([&] { return selected() == 2u; }));
  xdo({"key", "Up"});
  ASSERT_TRUE(run_until([&] { return selected() == 0u; }));
  const Instant asked = std::get<QueryResult>(w.search_results.results[0]).start;
  xdo({"key", "Return"});
  ASSERT_TRUE(run_until([&] { return w.engine.selection.has_value() && !popover_open(); }));
  EXPECT_EQ(w.engine.selection->start, asked);
  EXPECT_EQ(w.engine.selection->row, 2u);  // saved Tokyo, no temporary row
  EXPECT_FALSE(w.engine.pending);

  // Escape clears the selection.
  xdo({"key", "Escape"});
  ASSERT_TRUE(run_until([&] { return !w.engine.selection; }));
  settle();

  // A drag across three tiles of a row in view selects three hours.
  const std::size_t row = row_in_view();
  const std::uint32_t from = first_visible() + 2;
  point_at(tile(row, from));
  xdo({"mousedown", "1"});
  point_at(tile(row, from + 1));
  point_at(tile(row, from + 2));
  xdo({"mouseup", "1"});
  ASSERT_TRUE(run_until([&] {
    return w.engine.selection &&
           w.engine.selection->end - w.engine.selection->start == 3 * kMsPerHour;
  }));
  EXPECT_EQ(w.engine.selection->start, tile_start(w.engine.timeline, from));
  EXPECT_EQ(w.engine.selection->row, row);
  const std::optional<SelectionInfo> info =
      rows_view(w.engine, window_now(w), first_visible()).selection;
  ASSERT_TRUE(info);
  EXPECT_EQ(gtk_label_get_text(GTK_LABEL(w.selection_bar.label.get())), info->city + info->text);
  EXPECT_TRUE(gtk_widget_get_visible(w.selection_bar.bar.get()));

  // Next day starts the strips at the next local midnight; the selection stays.
  const std::vector<DayMarker>& days = w.engine.timeline.days;
  std::size_t day = 0;
  while (day + 1 < days.size() && days[day + 1].hour <= first_visible()) ++day;
  click(w.day_bar.next_button.get());
  ASSERT_TRUE(run_until([&] { return first_visible() == days[day + 1].hour; }));
  EXPECT_TRUE(w.engine.selection);

  // Back to now: the current hour one column from the left edge.
  click(w.day_bar.now_button.get());
  const AxisPoint now = axis_point(w.engine.timeline, window_now(w));
  ASSERT_TRUE(
      run_until([&] { return static_cast<std::int64_t>(first_visible()) == now.hour - 1; }));

  // A wheel step over a strip moves the hours by one, and back.
  settle();
  const std::uint32_t before = first_visible();
  point_at(tile(row, before + 3));
  xdo({"click", "5"});
  ASSERT_TRUE(run_until([&] { return first_visible() == before + 1; }));
  xdo({"click", "4"});
  ASSERT_TRUE(run_until([&] { return first_visible() == before; }));
  EXPECT_TRUE(w.engine.selection);

  // A click on empty space clears the selection.
  click(w.day_bar.day_label.get());
  ASSERT_TRUE(run_until([&] { return !w.engine.selection; }));
}

// Next day taken while the strips are still on their way to a time answer
// steps a day from where they land, not from where they stood: a step from
// the old place could land on the answer's own day and seem to do nothing.
TEST_F(DriveTest, NextDayRightAfterATimeAnswerStepsFromWhereTheAnswerLands) {
  MainWindow& w = *window_;
  // Three days back first, so the answer lies out of view.
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t shown = first_visible();
    click(w.day_bar.prev_button.get());
    ASSERT_TRUE(run_until([&] { return first_visible() != shown; }));
    point_at(w.day_bar.day_label.get());  // xdotool waits for a move that is not needed
  }
  struct Animations {
    Animations() {
      g_object_set(gtk_settings_get_default(), "gtk-enable-animations", TRUE, nullptr);
    }
    ~Animations() {
      g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    }
  } animated;

  xdo({"key", "slash"});
  ASSERT_TRUE(run_until([&] { return popover_open(); }));
  xdo({"type", "--delay", "15", "3pm tomorrow tokyo"});
  ASSERT_TRUE(run_until([&] {
    return !w.search_results.results.empty() &&
           std::holds_alternative<QueryResult>(w.search_results.results[0]);
  }));
  const std::uint32_t before = first_visible();
  xdo({"key", "Return"});
  ASSERT_TRUE(run_until([&] { return w.engine.selection.has_value() && !popover_open(); }));
  const std::int64_t landing = reveal_selection(w.engine, before, w.strips->count);
  ASSERT_NE(landing, static_cast<std::int64_t>(before));
  xdo({"key", "Escape"});
  ASSERT_TRUE(run_until([&] { return !w.engine.selection; }));
  // The clock has not moved: the strips have not either.
  EXPECT_EQ(first_visible(), before);

  const std::uint32_t generation = w.pointer.animation_generation;
  click(w.day_bar.next_button.get());
  ASSERT_TRUE(run_until([&] { return w.pointer.animation_generation != generation; }))
      << "the click never reached the button";
  advance(1000);
  const std::vector<DayMarker>& days = w.engine.timeline.days;
  std::size_t next = 0;
  while (next < days.size() && days[next].hour <= landing) ++next;
  ASSERT_LT(next, days.size());
  EXPECT_EQ(first_visible(), days[next].hour);
  EXPECT_EQ(gtk_label_get_text(GTK_LABEL(w.day_bar.day_label.get())),
            timeline_day_label(w.engine.timeline, first_visible()));
}

// Keys typed into text fields stay text: Control+C copies the field's
// selected text rather than the hours, "/" in a tag field types a slash, and
// Return and Shift+Return there press the person and team buttons.
TEST_F(DriveTest, KeysInTextFieldsStayWithTheField) {
  MainWindow& w = *window_;
  start_drag_selection(window_, 0, first_visible() + 2);
  end_drag_selection(w);
  ASSERT_TRUE(w.engine.selection);

  xdo({"key", "slash"});
  ASSERT_TRUE(run_until([&] { return popover_open(); }));
  xdo({"type", "--delay", "15", "tokyo"});
  ASSERT_TRUE(run_until([&] {
    return std::string(gtk_editable_get_text(GTK_EDITABLE(w.search.entry.get()))) == "tokyo";
  }));
  xdo({"key", "ctrl+a", "ctrl+c"});
  GdkClipboard* clipboard = gtk_widget_get_clipboard(w.window.get());
  std::string copied;
  bool read = false;
  struct Read {
    std::string* text;
    bool* done;
  } target{&copied, &read};
  run_until([&] { return gdk_clipboard_get_content(clipboard) != nullptr; });
  gdk_clipboard_read_text_async(
      clipboard, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Read*>(data);
        g_autofree char* text =
            gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
        *out->text = text != nullptr ? text : "";
        *out->done = true;
      },
      &target);
  ASSERT_TRUE(run_until([&] { return read; }));
  EXPECT_EQ(copied, "tokyo");
  // Escape unwinds one thing at a time: the hours, the field's text, the popover.
  xdo({"key", "Escape"});
  ASSERT_TRUE(run_until([&] { return !w.engine.selection; }));
  EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(w.search.entry.get())), "tokyo");
  xdo({"key", "Escape"});
  ASSERT_TRUE(run_until(
      [&] { return *gtk_editable_get_text(GTK_EDITABLE(w.search.entry.get())) == '\0'; }));
  EXPECT_TRUE(popover_open());
  xdo({"key", "Escape"});
  ASSERT_TRUE(run_until([&] { return !popover_open(); }));

  const std::size_t index = row_in_view();
  show_tag_form(w, index);
  const RowWidgets& row = w.rows.rows[index];
  const std::size_t tags_before = w.engine.state.cities[index].tags.size();
  settle();
  click(row.tag_entry.get());
  ASSERT_TRUE(run_until([&] {
    return gtk_widget_has_focus(gtk_root_get_focus(GTK_ROOT(w.window.get()))) &&
           gtk_widget_is_ancestor(gtk_root_get_focus(GTK_ROOT(w.window.get())),
                                  row.tag_entry.get());
  }));
  xdo({"key", "slash"});
  ASSERT_TRUE(run_until([&] {
    return std::string(gtk_editable_get_text(GTK_EDITABLE(row.tag_entry.get()))) == "/";
  }));
  EXPECT_FALSE(popover_open());
  // Return in the field adds what was typed as a person tag.
  xdo({"key", "Return"});
  ASSERT_TRUE(
      run_until([&] { return w.engine.state.cities[index].tags.size() == tags_before + 1; }));
  const Tag& added = w.engine.state.cities[index].tags.back();
  EXPECT_EQ(added.kind, TagKind::Person);
  EXPECT_EQ(added.label, "/");
}

// Under an Arabic layout the keys still mean "/" and Control+C by their
// place on the keyboard, as the toolkit's own shortcuts do.
TEST_F(DriveTest, ShortcutsWorkUnderAnArabicLayout) {
  MainWindow& w = *window_;
  run({"setxkbmap", "-layout", "ara,us"});
  settle();
  GdkDisplay* display = gtk_widget_get_display(w.window.get());
  auto keycode_of = [&](guint keyval) {
    GdkKeymapKey* keys = nullptr;
    int n = 0;
    guint keycode = 0;
    if (gdk_display_map_keyval(display, keyval, &keys, &n) && n > 0) keycode = keys[0].keycode;
    g_free(keys);
    return keycode;
  };
  const guint waw = keycode_of(GDK_KEY_Arabic_hamzaonwaw);  // where "c" is on a Latin layout
  ASSERT_NE(waw, 0u);
  EXPECT_EQ(waw, keycode_of(GDK_KEY_c));
  EXPECT_TRUE(key_means(display, GDK_KEY_Arabic_hamzaonwaw, waw, 0, GDK_KEY_c));
  EXPECT_TRUE(key_means(display, GDK_KEY_c, waw, 0, GDK_KEY_c));
  EXPECT_TRUE(key_means(display, GDK_KEY_C, waw, 1, GDK_KEY_c));
  EXPECT_FALSE(
      key_means(display, GDK_KEY_Arabic_zah, keycode_of(GDK_KEY_Arabic_zah), 0, GDK_KEY_c));
  EXPECT_FALSE(key_means(display, GDK_KEY_braceright, waw, 1, GDK_KEY_c));  // Shift on that key
  // A Latin layout means what it types, wherever the key sits.
  EXPECT_FALSE(key_means(display, GDK_KEY_x, waw, 0, GDK_KEY_c));

  // The key that types "ظ" is "/" on a Latin layout: it opens the popover.
  ASSERT_FALSE(popover_open());
  xdo({"key", "Arabic_zah"});
  ASSERT_TRUE(run_until([&] { return popover_open(); }));
  xdo({"type", "--delay", "15", "\xD9\x84\xD9\x86\xD8\xAF\xD9\x86"});
  ASSERT_TRUE(run_until([&] {
    return gtk_editable_get_text(GTK_EDITABLE(w.search.entry.get())) ==
           std::string("\xD9\x84\xD9\x86\xD8\xAF\xD9\x86");
  }));
  xdo({"key", "Escape"});  // empties the field first
  ASSERT_TRUE(run_until(
      [&] { return *gtk_editable_get_text(GTK_EDITABLE(w.search.entry.get())) == '\0'; }));
  xdo({"key", "Escape"});  // then closes the popover
  ASSERT_TRUE(run_until([&] { return !popover_open(); }));
}

}  // namespace
}  // namespace tav
