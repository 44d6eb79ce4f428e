// The add-city popover, hour selection, day steps, wheel scrolling and the
// Escape ladder on a real window, driven through the window's own
// functions and the strips' signals; typing on the result list, through the
// X server with xdotool.
#include <adwaita.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cities/localized.hpp"
#include "i18n/language.hpp"
#include "state/state.hpp"
#include "strip/tile_strip.hpp"
#include "tests/window_driver.hpp"
#include "tests/window_fixture.hpp"
#include "view/view_position.hpp"
#include "window/hour_selection.hpp"
#include "window/key_handlers.hpp"
#include "window/main_window.hpp"
#include "window/state_commands.hpp"
#include "window/render_rows.hpp"
#include "window/search_popover.hpp"
#include "window/search_results.hpp"
#include "zone/zone.hpp"

namespace tav {
namespace {

using namespace testing_window;

// One shown row of the results list. `kind` is set by result_rows from the row's CSS classes.
// `text` is the text of the one label that kind is judged by.
struct ResultRow {
  std::string kind;  // answer, heading, none or city
  std::string text;
};

// Home Berlin, then New York and Tokyo.
AppState berlin_state() {
  AppState state;
  // The order matters to the tests below: row 0 is Berlin, row 2 is Tokyo, and a city added later
  // becomes row 3.
  state.cities = {new_city_entry("Berlin", "Europe/Berlin"),
                  new_city_entry("New York", "America/New_York"),
                  new_city_entry("Tokyo", "Asia/Tokyo")};
  return state;
}

// Every helper reads `window_`, so open must have been called first. Each helper looks at the live
// widgets and engine state, never at a copy.
class SearchSelectionTest : public WindowFixture {
 protected:
  // Each call builds a fresh Berlin state unless the test passes its own, for example one with
  // another language or extra cities.
  MainWindow& open(AppState state = berlin_state()) {
    return WindowFixture::open(std::move(state));
  }

  // Types into the add-city field; the list follows on the field's own signal.
  void type(const std::string& text) {
    gtk_editable_set_text(GTK_EDITABLE(window_->search.entry.get()), text.c_str());
    // Setting the text only queues the work, so the main loop runs a few rounds here. Without
    // them, result_rows would still read the list from before the change.
    iterate(10);
  }

  // The shown rows, in order.
  std::vector<ResultRow> result_rows() {
    std::vector<ResultRow> rows;
    auto* list = GTK_LIST_BOX(window_->search.results_list.get());
    // The walk stops at the first index with no row. Every row the list holds is visited, shown or
    // not.
    for (int i = 0; GtkListBoxRow* row = gtk_list_box_get_row_at_index(list, i); ++i) {
      // Rows are reused between searches, so rows left hidden from a longer earlier list must not
      // count as results.
      if (!gtk_widget_get_visible(GTK_WIDGET(row))) continue;
      GtkWidget* child = gtk_list_box_row_get_child(row);
      // The answer is recognised by a class on the row itself. Headings and the no-city row are
      // recognised by a class on the row's child. Anything else is taken for a city and read from
      // its `r-city` label.
      if (gtk_widget_has_css_class(GTK_WIDGET(row), "time-result")) {
        rows.push_back({"answer", label_text(find_by_class(child, "t-label"))});
      } else if (gtk_widget_has_css_class(child, "r-section")) {
        rows.push_back({"heading", label_text(child)});
      } else if (gtk_widget_has_css_class(child, "empty")) {
        rows.push_back({"none", label_text(child)});
      } else {
        rows.push_back({"city", label_text(find_by_class(child, "r-city"))});
      }
    }
    return rows;
  }

  GtkWidget* shown_row(std::size_t index) {
    // The index counts shown rows in the same order as result_rows. shown_row(2) and rows[2] are
    // therefore the same row, as the Tokyo checks rely on.
    return gtk_list_box_row_get_child(GTK_LIST_BOX_ROW(window_->search_results.shown.at(index)));
  }

  int selected_result() {
    const std::optional<std::size_t> index = tav::selected_result(*window_);
    // An empty optional becomes -1, so a case can say "nothing selected" as a plain int next to
    // real indices.
    return index ? static_cast<int>(*index) : -1;
  }

  TavimorenTileStrip* strip(std::size_t row) { return window_->rows.rows.at(row).tile_strip(); }

  GtkWidget* tile(std::size_t row, std::uint32_t hour) {
    // The strip keeps tiles only from its first tile hour on, so an absolute hour is turned into a
    // list index. With a first tile hour of 100, hour 103 is tile 3.
    return strip_tiles(strip(row)).at(hour - strip_first_tile_hour(strip(row)));
  }

  // This is the hour that the day-step, back-to-now and answer tests compare against as the
  // leftmost column.
  std::uint32_t first_visible() { return strip_eff_first(*window_->strips); }

  WindowPoint centre_of(GtkWidget* widget) {
    graphene_rect_t bounds;
    // Bounds are taken relative to the top-level window, so the point is in the window coordinates
    // that on_rows_click and scroll_strip take. A 60×30 widget at (40, 100) gives (70, 115).
    EXPECT_TRUE(gtk_widget_compute_bounds(widget, window_->window.get(), &bounds));
    return {bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2};
  }

  // Turns a tile index on the engine's timeline into the instant its hour starts, so selections
  // can be checked in milliseconds.
  Instant hour_start(std::int64_t tile) { return tile_start(window_->engine.timeline, tile); }
};

// Keeps only the kind of each row, so a whole list's shape can be compared in one expectation.
std::vector<std::string> kinds(const std::vector<ResultRow>& rows) {
  std::vector<std::string> out;
  for (const ResultRow& row : rows) out.push_back(row.kind);
  return out;
}

TEST_F(SearchSelectionTest, EveryKeystrokeRebuildsTheResults) {
  const std::string arabic_london = "\xD9\x84\xD9\x86\xD8\xAF\xD9\x86";
  struct Case {
    const char* lang;
    std::string text;
    bool shown;
    std::vector<std::string> kinds;  // leading kinds; further rows are cities
    std::string first_text;          // the first row's text, when given
    bool add_sensitive;
  };
  // Blank and whitespace-only text hides the list and leaves nothing to add. Text that finds no
  // city shows a single "none" row, but the Add button stays insensitive.
  const std::vector<Case> cases = {
      {"en", "", false, {}, "", false},
      {"en", "  \t ", false, {}, "", false},
      {"en", "london", true, {"city"}, "London", true},
      {"en", "s\xC3\xA3o paulo", true, {"city"}, "S\xC3\xA3o Paulo", true},
      {"ar",
       arabic_london,
       true,
       {"city"},
       localized_city_name_in(language_by_code("ar"), "London", "Europe/London"),
       true},
      {"en", "3pm tokyo", true, {"answer", "heading", "city"}, "", true},
      {"en", "3pm pst", true, {"answer", "heading", "city"}, "", true},
      {"en", "3pm", true, {"answer"}, "", true},
      {"en", "zzzz", true, {"none"}, "No city found", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case gets its own window with the case's language. Nothing from the previous case's
    // search is carried over.
    AppState state = berlin_state();
    state.lang = c.lang;
    MainWindow& w = open(state);
    type(c.text);
    EXPECT_EQ(gtk_widget_get_visible(w.search.results_list.get()), c.shown);
    const std::vector<ResultRow> rows = result_rows();
    // This guarantees the prefix taken on the next lines lies inside `got`.
    ASSERT_GE(rows.size(), c.kinds.size());
    const std::vector<std::string> got = kinds(rows);
    EXPECT_EQ(
        std::vector<std::string>(got.begin(), got.begin() + static_cast<long>(c.kinds.size())),
        c.kinds);
    // Past the expected leading kinds, only cities may follow. No second heading or answer may
    // appear.
    for (std::size_t i = c.kinds.size(); i < rows.size(); ++i) EXPECT_EQ(rows[i].kind, "city");
    std::size_t cities = 0;
    for (const ResultRow& row : rows) cities += row.kind == "city";
    EXPECT_LE(cities, 7u);
    // An empty `first_text` means the first row's text is not checked.
    if (!c.first_text.empty()) {
      EXPECT_EQ(rows.at(0).text, c.first_text);
    }
    EXPECT_EQ(gtk_widget_get_sensitive(w.search.add_result_button.get()), c.add_sensitive);
    // A first result is selected exactly when there is something to add. With "zzzz", the "none"
    // row is shown but nothing is selected.
    EXPECT_EQ(selected_result(), c.add_sensitive ? 0 : -1);
    // The model holds one entry per visible row, the heading and the no-city row included. Indices
    // into `results` and into the shown rows therefore match.
    EXPECT_EQ(w.search_results.results.size(), rows.size());
    // The window is destroyed and the pointer dropped, so the next open in this loop starts clean.
    gtk_window_destroy(GTK_WINDOW(w.window.get()));
    window_.reset();
  }
}

TEST_F(SearchSelectionTest, ATimeQuestionListsItsAnswerThenCities) {
  open();
  type("3pm tokyo");
  const std::vector<ResultRow> rows = result_rows();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_THAT(rows[0].text, ::testing::HasSubstr("3:00 PM in Tokyo"));
  // Row 1 is the heading that separates the answer from the city rows.
  EXPECT_EQ(rows[1].text, "CITIES");
  EXPECT_EQ(rows[2].text, "Tokyo");
  // Tokyo is saved: its row says so.
  GtkWidget* tokyo = shown_row(2);
  EXPECT_EQ(label_text(find_by_class(tokyo, "r-added")), "Added");
  // The answer shows Berlin's time beside Tokyo's.
  GtkWidget* answer = shown_row(0);
  EXPECT_THAT(label_text(find_by_class(answer, "t-home")), ::testing::HasSubstr("in Berlin"));

  // "3pm pst" finds no city by its text: the place's name is searched instead.
  type("3pm pst");
  // A reused row shows the next search's city. The check after this one proves its old "Added"
  // mark does not carry over.
  const std::vector<ResultRow> pst = result_rows();
  ASSERT_GE(pst.size(), 3u);
  EXPECT_EQ(pst[2].text, "Los Angeles");
  // Rows are reused: the saved mark of the Tokyo row shown before is gone.
  EXPECT_FALSE(gtk_widget_get_visible(find_by_class(shown_row(2), "r-added")));
}

TEST_F(SearchSelectionTest, KeyboardSelectionWrapsAndSkipsTheHeading) {
  MainWindow& w = open();
  type("3pm tokyo");
  const int last = static_cast<int>(result_rows().size()) - 1;
  ASSERT_GE(last, 3);
  ASSERT_EQ(selected_result(), 0);
  // From the answer at 0, one step down lands on 2: the heading at 1 can never be selected.
  move_result_selection(window_, +1);
  EXPECT_EQ(selected_result(), 2);  // past the heading
  move_result_selection(window_, -1);
  EXPECT_EQ(selected_result(), 0);
  // Stepping up from the first row wraps to the last city. Stepping down from there wraps back to
  // the answer at 0.
  move_result_selection(window_, -1);
  EXPECT_EQ(selected_result(), last);  // wraps to the last city
  move_result_selection(window_, +1);
  EXPECT_EQ(selected_result(), 0);  // and back to the answer

  // With only a "none" row, selection stays at -1. Activation then changes nothing, so the city
  // count stays at 3.
  type("zzzz");
  move_result_selection(window_, +1);
  EXPECT_EQ(selected_result(), -1);
  activate_selected_result(window_);  // nothing to choose: nothing happens
  EXPECT_EQ(w.engine.state.cities.size(), 3u);
}

// Letters typed while a result has the focus go on in the field, where the
// person left it; the list's own keys keep their meaning.
TEST_F(SearchSelectionTest, TypingOnAResultGoesOnInTheField) {
  MainWindow& w = open();
  GtkEditable* field = GTK_EDITABLE(w.search.entry.get());
  auto field_reads = [&](const std::string& text) {
    // Keys sent through xdotool reach the window through the X server later, so the field's text
    // is polled rather than read once.
    return run_until([&] { return gtk_editable_get_text(field) == text; });
  };
  auto focus = [&] { return gtk_root_get_focus(GTK_ROOT(w.window.get())); };
  // The focus counts as on a result only if it is a list box row inside the results list, not just
  // any row in the window.
  auto focus_on_a_result = [&] {
    return run_until([&] {
      GtkWidget* f = focus();
      return f != nullptr && GTK_IS_LIST_BOX_ROW(f) &&
             gtk_widget_is_ancestor(f, w.search.results_list.get());
    });
  };
  auto first_city = [&] {
    const std::vector<SearchResult>& results = w.search_results.results;
    // Reads the name of the first result when it is a city. Otherwise it gives an empty string,
    // which never equals a city name.
    return !results.empty() && std::holds_alternative<City>(results[0])
               ? std::get<City>(results[0]).name
               : std::string();
  };
  auto xdotool = [](std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    // args[1] is the xdotool action, so a failure message names the step that failed.
    ASSERT_TRUE(run_command(args).exited_ok) << args[1];
  };

  // "/" is the shortcut that puts the focus in the add-city field. The next line waits until the
  // field, or a child of it, holds the focus.
  press_keys(w.window.get(), "slash");
  ASSERT_TRUE(run_until([&] { return gtk_widget_is_ancestor(focus(), w.search.entry.get()); }));
  xdotool({"type", "--delay", "15", "osa"});
  ASSERT_TRUE(field_reads("osa"));
  // Two Tabs take the focus out of the field onto a result row. The following assertion waits for
  // that move to finish.
  xdotool({"key", "Tab", "Tab"});
  ASSERT_TRUE(focus_on_a_result());

  // Letters typed while a row has the focus land in the field after what is already there, so
  // "osa" becomes "osaka".
  xdotool({"type", "--delay", "15", "ka"});
  ASSERT_TRUE(field_reads("osaka"));
  ASSERT_TRUE(run_until([&] { return first_city() == "Osaka"; }));
  // The focus went with the typing, with nothing selected in the field.
  EXPECT_TRUE(gtk_widget_is_ancestor(focus(), w.search.entry.get()));
  // No selection and the cursor at 5, the length of "osaka", show that the letters were appended
  // at the end. They did not replace text or jump to the start.
  EXPECT_FALSE(gtk_editable_get_selection_bounds(field, nullptr, nullptr));
  EXPECT_EQ(gtk_editable_get_position(field), 5);

  // Backspace on a result deletes in the field too.
  xdotool({"key", "Tab", "Tab"});
  ASSERT_TRUE(focus_on_a_result());
  xdotool({"key", "BackSpace"});
  ASSERT_TRUE(field_reads("osak"));

  // Down moves through the results, Return chooses the one reached.
  xdotool({"key", "Tab", "Tab"});
  ASSERT_TRUE(focus_on_a_result());
  ASSERT_GE(w.search_results.results.size(), 2u);
  // Down is one of the list's own keys. It moves the selection from 0 to 1 and leaves the field's
  // text as it was.
  ASSERT_EQ(selected_result(), 0);
  xdotool({"key", "Down"});
  ASSERT_TRUE(run_until([&] { return selected_result() == 1; }));
  EXPECT_STREQ(gtk_editable_get_text(field), "osak");
  // The chosen city is copied before Return. Adding it closes the popover and clears the field,
  // after which `results` no longer holds it.
  const City chosen = std::get<City>(w.search_results.results.at(1));
  xdotool({"key", "Return"});
  ASSERT_TRUE(run_until([&] { return w.engine.state.cities.size() == 4; }));
  EXPECT_EQ(w.engine.state.cities.back().name, chosen.name);
  EXPECT_FALSE(gtk_widget_get_visible(w.search.popover.get()));
}

TEST(SearchTyping, WhichKeysOnTheResultsGoToTheField) {
  const auto mask = [](unsigned m) { return static_cast<GdkModifierType>(m); };
  struct Case {
    guint keyval;
    GdkModifierType state;
    bool typed;
  };
  // Printable keys, space, digits, dead keys, BackSpace and Delete go to the field, also with
  // Shift or Caps Lock held. Navigation, Return, Escape, Tab, bare modifiers, function keys and
  // Control or Alt chords stay with the list.
  const Case cases[] = {
      {GDK_KEY_a, mask(0), true},
      {GDK_KEY_A, mask(GDK_SHIFT_MASK), true},
      {GDK_KEY_a, mask(GDK_LOCK_MASK), true},
      {GDK_KEY_Arabic_alef, mask(0), true},
      {GDK_KEY_space, mask(0), true},
      {GDK_KEY_3, mask(0), true},
      {GDK_KEY_BackSpace, mask(0), true},
      {GDK_KEY_Delete, mask(0), true},
      {GDK_KEY_dead_acute, mask(0), true},
      {GDK_KEY_Up, mask(0), false},
      {GDK_KEY_Down, mask(0), false},
      {GDK_KEY_KP_Down, mask(0), false},
      {GDK_KEY_Page_Down, mask(0), false},
      {GDK_KEY_Home, mask(0), false},
      {GDK_KEY_Return, mask(0), false},
      {GDK_KEY_KP_Enter, mask(0), false},
      {GDK_KEY_Escape, mask(0), false},
      {GDK_KEY_Tab, mask(0), false},
      {GDK_KEY_ISO_Left_Tab, mask(GDK_SHIFT_MASK), false},
      {GDK_KEY_Shift_L, mask(0), false},
      {GDK_KEY_F5, mask(0), false},
      {GDK_KEY_c, mask(GDK_CONTROL_MASK), false},
      {GDK_KEY_w, mask(GDK_CONTROL_MASK), false},
      {GDK_KEY_a, mask(GDK_ALT_MASK), false},
  };
  for (const Case& c : cases) {
    // The key's name labels the case that failed.
    EXPECT_EQ(types_into_search(c.keyval, c.state), c.typed) << gdk_keyval_name(c.keyval);
  }
}

TEST_F(SearchSelectionTest, ChoosingACityAddsItOnceAndFlashesItsRow) {
  MainWindow& w = open();
  // The popover is opened and the test waits until the field is mapped, so the search runs in a
  // shown popover as a person would meet it.
  gtk_popover_popup(GTK_POPOVER(w.search.popover.get()));
  run_until([&] { return gtk_widget_get_mapped(w.search.entry.get()); });
  type("paris");
  ASSERT_EQ(result_rows().at(0).text, "Paris");
  activate_selected_result(window_);
  iterate();

  // Choosing Paris appends it as row 3 with its zone, closes the popover, empties the field and
  // flashes the new row. It also writes state.json in the fixture's directory and reports exactly
  // one event.
  ASSERT_EQ(w.engine.state.cities.size(), 4u);
  EXPECT_EQ(w.engine.state.cities[3].name, "Paris");
  EXPECT_EQ(w.engine.state.cities[3].zone, "Europe/Paris");
  EXPECT_FALSE(gtk_widget_get_visible(w.search.popover.get()));
  EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(w.search.entry.get())), "");
  ASSERT_EQ(w.rows.rows.size(), 4u);
  EXPECT_TRUE(gtk_widget_has_css_class(w.rows.rows[3].row.get(), "flash"));
  const std::optional<AppState> saved = load_state(dir_ / "state.json");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->cities.size(), 4u);
  ASSERT_EQ(events_.events.size(), 1u);
  EXPECT_EQ(events_.events[0].first, "tool_city_added");
  EXPECT_EQ(events_.events[0].second["source"], "search");
  EXPECT_EQ(events_.events[0].second["zone"], "Europe/Paris");

  // Tokyo is saved already: its row flashes, nothing is added or reported.
  type("tokyo");
  // Tokyo is already saved. Choosing it moves the flash to its row 2 and takes the flash off the
  // Paris row. It adds no city and reports no event.
  activate_search_result(window_, 0);
  EXPECT_EQ(w.engine.state.cities.size(), 4u);
  EXPECT_TRUE(gtk_widget_has_css_class(w.rows.rows[2].row.get(), "flash"));
  EXPECT_FALSE(gtk_widget_has_css_class(w.rows.rows[3].row.get(), "flash"));
  EXPECT_EQ(events_.events.size(), 1u);
  // The flash lasts exactly 1200 ms: after 1199 ms it is still there, and one more millisecond
  // removes it.
  advance(1199);
  EXPECT_TRUE(gtk_widget_has_css_class(w.rows.rows[2].row.get(), "flash"));
  advance(1);
  EXPECT_FALSE(gtk_widget_has_css_class(w.rows.rows[2].row.get(), "flash"));
}

TEST_F(SearchSelectionTest, ATimeAnswerSelectsItsHourOnATemporaryRowInView) {
  MainWindow& w = open();
  type("3pm tomorrow paris");
  ASSERT_EQ(result_rows().at(0).kind, "answer");
  const QueryResult answer = std::get<QueryResult>(w.search_results.results.at(0));
  // Put the strips far from the answer first.
  set_strip_position(w.strips, 0);
  // The strips were first moved to position 0, far from tomorrow afternoon, so choosing the answer
  // must scroll them.
  activate_selected_result(window_);
  iterate();

  ASSERT_TRUE(w.engine.selection);
  // The answer selects one whole hour from its start. Paris is not saved, so it appears as a
  // pending temporary row at index 3.
  EXPECT_EQ(w.engine.selection->start, answer.start);
  EXPECT_EQ(w.engine.selection->end, answer.start + kMsPerHour);
  ASSERT_TRUE(w.engine.pending);
  EXPECT_EQ(w.engine.pending->name, "Paris");
  EXPECT_EQ(w.engine.selection->row, 3u);
  ASSERT_EQ(w.rows.rows.size(), 4u);
  const std::optional<TileSpan> span = selection_tiles(w.engine);
  ASSERT_TRUE(span);
  // The selection's first tile lands one column in from the left edge. For example, if the span
  // starts at tile 250, the first visible column is 249.
  EXPECT_EQ(first_visible(), span->first - 1);  // one column from the left edge
  EXPECT_TRUE(gtk_widget_get_visible(w.selection_bar.bar.get()));

  // The same question again, with the strips already showing it, leaves them be.
  const std::uint32_t shown = first_visible() - 2;
  // Starting two columns further left keeps the selected hour in view. The same answer must then
  // leave the position alone and must not add a second temporary row.
  set_strip_position(w.strips, shown);
  go_to_time_result(window_, answer);
  EXPECT_EQ(first_visible(), shown);
  EXPECT_EQ(w.rows.rows.size(), 4u);

  // Clearing the selection drops the temporary row.
  EXPECT_TRUE(handle_escape(window_));
  EXPECT_FALSE(w.engine.pending);
  EXPECT_EQ(w.rows.rows.size(), 3u);
}

// The home's translated name is only shown: an answer about home selects the
// saved row instead of a duplicate, and keeping nothing stores Arabic.
TEST_F(SearchSelectionTest, InArabicATimeAnswerAboutHomeSelectsTheSavedHomeRow) {
  AppState state = berlin_state();
  state.lang = "ar";
  MainWindow& w = open(state);
  // The stored name stays "Berlin". Only the shown name is translated, which the next line checks
  // is different.
  const std::string berlin = localized_city_name("Berlin", "Europe/Berlin");
  ASSERT_NE(berlin, "Berlin");
  type("3pm");
  // "3pm" names no place, so the answer is about home. It comes alone, with no heading or cities.
  ASSERT_EQ(kinds(result_rows()), std::vector<std::string>{"answer"});
  EXPECT_THAT(result_rows()[0].text, ::testing::HasSubstr(berlin));
  activate_selected_result(window_);
  ASSERT_TRUE(w.engine.selection);
  // The answer about home selects the saved row 0. No pending row is made, so the row count stays
  // at 3.
  EXPECT_EQ(w.engine.selection->row, 0u);
  EXPECT_FALSE(w.engine.pending);
  EXPECT_EQ(w.rows.rows.size(), 3u);

  type("3pm tokyo");
  GtkWidget* answer = shown_row(0);
  EXPECT_THAT(label_text(find_by_class(answer, "t-home")), ::testing::HasSubstr(berlin));
}

TEST_F(SearchSelectionTest, EscapeUnwindsOneThingAtATime) {
  MainWindow& w = open();
  // Four things are set up for Escape to undo in turn: a selection on row 0, the copy menu, the
  // tag form on row 1 holding "Ana", and "tok" in the add-city field.
  start_drag_selection(window_, 0, first_visible() + 2);
  end_drag_selection(w);
  // The test waits for the selection bar's button to be mapped before popping up the copy menu.
  // The assertion at the end of this setup confirms the menu is shown.
  run_until([&] { return gtk_widget_get_mapped(w.selection_bar.copy_more.get()); });
  gtk_popover_popup(GTK_POPOVER(w.copy_menu.popover.get()));
  run_until([&] { return gtk_widget_get_mapped(w.copy_menu.popover.get()); });
  ASSERT_TRUE(gtk_widget_get_visible(w.copy_menu.popover.get()));
  show_tag_form(w, 1);
  RowWidgets& row = w.rows.rows[1];
  gtk_editable_set_text(GTK_EDITABLE(row.tag_entry.get()), "Ana");
  type("tok");

  // Each Escape undoes only the topmost thing and returns true. The fifth finds nothing left and
  // returns false.
  EXPECT_TRUE(handle_escape(window_));  // the copy menu only
  run_until([&] { return !gtk_widget_get_visible(w.copy_menu.popover.get()); });
  EXPECT_FALSE(gtk_widget_get_visible(w.copy_menu.popover.get()));
  EXPECT_TRUE(w.engine.selection);

  EXPECT_TRUE(handle_escape(window_));  // then the selection
  EXPECT_FALSE(w.engine.selection);
  EXPECT_TRUE(gtk_widget_get_visible(row.tag_form.get()));

  EXPECT_TRUE(handle_escape(window_));  // then the tag form
  EXPECT_FALSE(gtk_widget_get_visible(row.tag_form.get()));
  // Closing the tag form also empties its entry, so "Ana" does not come back the next time the
  // form opens.
  EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(row.tag_entry.get())), "");

  EXPECT_TRUE(handle_escape(window_));  // then the add-city text
  EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(w.search.entry.get())), "");
  EXPECT_FALSE(gtk_widget_get_visible(w.search.results_list.get()));

  EXPECT_FALSE(handle_escape(window_));
}

TEST_F(SearchSelectionTest, PressingAndDraggingOnAStripSelectsHours) {
  MainWindow& w = open();
  GtkWidget* s = GTK_WIDGET(strip(1));
  const guint h = first_visible() + 4;
  const Instant t = hour_start(h);

  g_signal_emit_by_name(s, "hour-pressed", h);
  ASSERT_TRUE(w.engine.selection);
  // A press selects the pressed hour on the strip's row, here row 1, and shows the selection bar.
  EXPECT_EQ(*w.engine.selection, (Selection{t, t + kMsPerHour, 1}));
  EXPECT_TRUE(gtk_widget_get_visible(w.selection_bar.bar.get()));
  g_signal_emit_by_name(s, "hour-dragged", h + 2, FALSE);
  // The dragged-to hour is included, so a drag from h to h+2 spans three hours. Dragging back past
  // the press keeps the pressed hour and extends to the left instead.
  EXPECT_EQ(*w.engine.selection, (Selection{t, t + 3 * kMsPerHour, 1}));
  g_signal_emit_by_name(s, "hour-dragged", h - 2, FALSE);  // back past the press
  EXPECT_EQ(*w.engine.selection, (Selection{t - 2 * kMsPerHour, t + kMsPerHour, 1}));
  g_signal_emit_by_name(s, "drag-ended");
  // After drag-ended, further drag signals change nothing until the next press.
  g_signal_emit_by_name(s, "hour-dragged", h + 5, FALSE);  // no drag: nothing
  EXPECT_EQ(w.engine.selection->start, t - 2 * kMsPerHour);

  // Pressing one hour again and again: whole, first half, second half, whole.
  const std::vector<Selection> cycle = {{t, t + kMsPerHour, 1},
                                        {t, t + 30 * kMsPerMinute, 1},
                                        {t + 30 * kMsPerMinute, t + kMsPerHour, 1},
                                        {t, t + kMsPerHour, 1}};
  // The cycle starts from a three-hour selection, so the first press gives the whole hour. Each
  // later press on the same hour moves one step through whole, first half and second half.
  for (const Selection& expected : cycle) {
    g_signal_emit_by_name(s, "hour-pressed", h);
    g_signal_emit_by_name(s, "drag-ended");
    EXPECT_EQ(*w.engine.selection, expected);
  }
  // From a half-hour selection the drag extends in halves.
  g_signal_emit_by_name(s, "hour-pressed", h);
  // After the cycle ended on the whole hour, one more press gives the first half again.
  ASSERT_EQ(*w.engine.selection, (Selection{t, t + 30 * kMsPerMinute, 1}));
  g_signal_emit_by_name(s, "hour-dragged", h + 1, FALSE);
  // Starting from a half hour, dragging to h+1 ends at its middle, t+90 min. With the last
  // argument TRUE, the same hour ends at its end, t+2 h.
  EXPECT_EQ(*w.engine.selection, (Selection{t, t + 90 * kMsPerMinute, 1}));
  g_signal_emit_by_name(s, "hour-dragged", h + 1, TRUE);
  EXPECT_EQ(*w.engine.selection, (Selection{t, t + 2 * kMsPerHour, 1}));
  g_signal_emit_by_name(s, "drag-ended");
}

TEST_F(SearchSelectionTest, HoverHighlightsTheHourInEveryRowUntilHoursAreSelected) {
  MainWindow& w = open();
  const guint h = first_visible() + 3;
  // Hovering on one strip marks the same hour in every row, and only that hour: h+1 stays
  // unmarked.
  g_signal_emit_by_name(strip(0), "hover-moved", static_cast<gint>(h));
  for (std::size_t row = 0; row < w.rows.rows.size(); ++row) {
    EXPECT_TRUE(gtk_widget_has_css_class(tile(row, h), "hl")) << row;
    EXPECT_FALSE(gtk_widget_has_css_class(tile(row, h + 1), "hl")) << row;
  }
  g_signal_emit_by_name(strip(0), "hover-left");
  EXPECT_FALSE(gtk_widget_has_css_class(tile(1, h), "hl"));
  EXPECT_FALSE(w.pointer.hovered);

  // Once a press and drag-ended leave hours selected, hover marks nothing and `hovered` stays
  // empty. clear_selection brings hover back.
  g_signal_emit_by_name(strip(0), "hover-moved", static_cast<gint>(h));
  g_signal_emit_by_name(strip(0), "hour-pressed", h + 1);
  g_signal_emit_by_name(strip(0), "drag-ended");
  g_signal_emit_by_name(strip(0), "hover-moved", static_cast<gint>(h + 2));
  EXPECT_FALSE(w.pointer.hovered);
  for (std::uint32_t hour : {h, h + 2}) EXPECT_FALSE(gtk_widget_has_css_class(tile(1, hour), "hl"));

  clear_selection(window_);
  g_signal_emit_by_name(strip(0), "hover-moved", static_cast<gint>(h + 2));
  EXPECT_TRUE(gtk_widget_has_css_class(tile(1, h + 2), "hl"));
}

TEST_F(SearchSelectionTest, AClickAwayClearsTheSelectionAndTheTemporaryRow) {
  MainWindow& w = open();
  struct Case {
    const char* what;
    std::function<GtkWidget*()> target;
    bool keeps;
  };
  // Targets are functions because the temporary row is rebuilt in each round. Widgets fetched only
  // once would point at an old row.
  const std::vector<Case> cases = {
      // The temporary row is the one scrolled into view.
      {"a tile", [&] { return tile(w.rows.rows.size() - 1, first_visible() + 1); }, true},
      {"a button", [&] { return w.day_bar.next_button.get(); }, true},
      {"the selection summary", [&] { return w.selection_bar.label.get(); }, true},
      {"the day label", [&] { return w.day_bar.day_label.get(); }, false},
      {"a city name", [&] { return w.rows.rows.back().name.get(); }, false},
  };
  for (const Case& c : cases) {
    // Every round starts from the same answer, which makes a selection and a pending Paris row.
    go_to_time_result(window_, *parse_search_query(w, "3pm paris"));
    // The test waits until the summary label is mapped and the last strip has a width, so the
    // centre points below are real positions.
    run_until([&] {
      return gtk_widget_get_mapped(w.selection_bar.label.get()) &&
             gtk_widget_get_width(w.rows.rows.back().strip.get()) > 0;
    });
    advance(500);  // the temporary row is scrolled into view while the rows settle
    ASSERT_TRUE(w.engine.pending) << c.what;
    const WindowPoint at = centre_of(c.target());
    on_rows_click(window_, at.x, at.y);
    EXPECT_EQ(w.engine.selection.has_value(), c.keeps) << c.what;
    EXPECT_EQ(w.engine.pending.has_value(), c.keeps) << c.what;
    // Clicks that keep the selection keep the temporary row too, giving 4 rows. Clicks that clear
    // it drop the row, giving 3.
    EXPECT_EQ(w.rows.rows.size(), c.keeps ? 4u : 3u) << c.what;
  }
}

TEST_F(SearchSelectionTest, DayStepsLandOnNeighbouringMidnights) {
  MainWindow& w = open();
  const std::vector<DayMarker>& days = w.engine.timeline.days;
  // Index 7 of the timeline's days is used as today.
  const std::size_t today = 7;
  // Afternoon of today.
  set_strip_position(w.strips, static_cast<std::uint64_t>(days[today].hour + 14));
  // From 14 columns past today's first hour, a step forward lands on tomorrow's first hour. A step
  // back from there lands on today's.
  shift_day(window_, +1);
  EXPECT_EQ(first_visible(), days[today + 1].hour);
  shift_day(window_, -1);
  EXPECT_EQ(first_visible(), days[today].hour);
  set_strip_position(w.strips, static_cast<std::uint64_t>(days[today].hour + 14));
  shift_day(window_, -1);
  // From inside a day, a step back goes to the previous day's start, not to the start of the day
  // already shown.
  EXPECT_EQ(first_visible(), days[today - 1].hour);  // not the start of today

  // Past the last day the axis moves on and the step still lands on midnight.
  set_strip_position(w.strips, strip_max_first(*w.strips));
  // At the furthest position, a step forward has no day left. The timeline's start moves instead,
  // and the shown hour must still be midnight in Berlin, home's zone.
  const Instant old_start = w.engine.timeline.start;
  shift_day(window_, +1);
  EXPECT_NE(w.engine.timeline.start, old_start);
  const Instant shown = hour_start(first_visible());
  EXPECT_EQ(local_midnight("Europe/Berlin", shown), shown);
  EXPECT_EQ(label_text(w.day_bar.day_label.get()),
            timeline_day_label(w.engine.timeline, first_visible()));
}

TEST_F(SearchSelectionTest, BackToNowPutsTheCurrentHourOneColumnFromTheLeft) {
  MainWindow& w = open();
  set_strip_position(w.strips, 0);
  back_to_now(window_);
  const AxisPoint now = axis_point(w.engine.timeline, window_now(w));
  ASSERT_TRUE(now.on_axis);
  // The current hour sits one column from the left, so the first visible column is now's hour
  // minus one.
  EXPECT_EQ(first_visible(), now.hour - 1);

  // With now off the axis, the axis comes back to now first.
  w.engine.anchor = window_now(w) - 60 * kMsPerDay;
  // Moving the anchor 60 days back and rebuilding the view leaves now off the axis. back_to_now
  // then has to rebuild the axis before it can scroll.
  refresh_view(w.engine);
  show_first_hour(w, 0);
  render_rows(window_);
  back_to_now(window_);
  const AxisPoint again = axis_point(w.engine.timeline, window_now(w));
  ASSERT_TRUE(again.on_axis);
  EXPECT_EQ(first_visible(), again.hour - 1);
  iterate();
  // The tile right of the first visible column is the current hour, so it carries the "now" class.
  EXPECT_TRUE(gtk_widget_has_css_class(tile(0, first_visible() + 1), "now"));
}

TEST_F(SearchSelectionTest, AnimatedStepsEndOnTheTargetAndAWheelEndsThem) {
  open();
  GtkSettings* settings = gtk_settings_get_default();
  // Animations are switched on for this test only and switched off at its end, so other tests move
  // the strips at once.
  g_object_set(settings, "gtk-enable-animations", TRUE, nullptr);
  const std::uint32_t start = first_visible();
  animate_strip_offset(window_, start + 24);
  EXPECT_EQ(first_visible(), start);  // nothing moves before the first tick
  // The first tick comes at 25 ms, so nothing moves at 24 ms. At 25 ms the position is between
  // start and target. 125 ms more makes 150 ms, six ticks, and the target is reached.
  advance(24);
  EXPECT_EQ(first_visible(), start);
  advance(1);
  EXPECT_GT(first_visible(), start);
  EXPECT_LT(first_visible(), start + 24);
  advance(125);  // six steps, 25 ms apart
  EXPECT_EQ(first_visible(), start + 24);

  animate_strip_offset(window_, start + 48);
  advance(50);
  const WindowPoint over = centre_of(tile(0, first_visible() + 1));
  // A wheel notch during an animation stops it. The position stays where the wheel left it for 250
  // ms and never reaches the target.
  ASSERT_TRUE(scroll_strip(window_, true, false, over.x, over.y, 0, 1, 5000));
  const std::uint32_t after_wheel = first_visible();
  advance(250);
  EXPECT_EQ(first_visible(), after_wheel);
  EXPECT_LT(after_wheel, start + 48);
  g_object_set(settings, "gtk-enable-animations", FALSE, nullptr);
}

TEST_F(SearchSelectionTest, WheelAndTouchpadMoveTheStripsOnlyWhenTheyShould) {
  MainWindow& w = open();
  struct Event {
    bool wheel;
    bool shift;
    double dx, dy;
  };
  struct Case {
    const char* what;
    bool over_strip;
    std::vector<Event> events;  // 100 ms apart
    bool consumed;              // of the last event
    std::int64_t moved;
  };
  // One column's width in pixels, used to size touchpad swipes as fractions of a column.
  const double step = tile_step_pixels(w.strips->width, w.strips->count);
  // Notches move one column either way, with or without Shift, but only over a strip. Two
  // 0.6-column swipes add up to 1.2 columns, which moves one. A swipe that starts vertical over a
  // name stays unconsumed even when it turns sideways. A mostly sideways swipe over a name moves
  // the strips.
  const std::vector<Case> cases = {
      {"a notch over a strip", true, {{true, false, 0, 1}}, true, 1},
      {"a notch up over a strip", true, {{true, false, 0, -1}}, true, -1},
      {"Shift and a notch", true, {{true, true, 0, 1}}, true, 1},
      {"a notch over a city name", false, {{true, false, 0, 1}}, false, 0},
      {"a swipe in two halves",
       true,
       {{false, false, step * 0.6, 0}, {false, false, step * 0.6, 0}},
       true,
       1},
      {"a vertical swipe over a name",
       false,
       {{false, false, 0, 30}, {false, false, 30, 0}},
       false,
       0},
      {"a sideways swipe over a name", false, {{false, false, step * 1.5, 2}}, true, 1},
  };
  std::int64_t time = 10'000;
  for (const Case& c : cases) {
    set_strip_position(w.strips, 100);
    iterate();
    const WindowPoint at = c.over_strip ? centre_of(tile(0, first_visible() + 2))
                                        : centre_of(w.rows.rows[0].name.get());
    bool consumed = false;
    // The 1000 ms gap makes each case a new gesture. Events inside a case are 100 ms apart and
    // count as one gesture.
    time += 1000;  // a new gesture
    for (const Event& e : c.events) {
      consumed = scroll_strip(window_, e.wheel, e.shift, at.x, at.y, e.dx, e.dy, time);
      time += 100;
    }
    EXPECT_EQ(consumed, c.consumed) << c.what;
    // Every case starts from position 100, so the movement is the first visible column minus 100.
    EXPECT_EQ(static_cast<std::int64_t>(first_visible()) - 100, c.moved) << c.what;
  }
  // Moving under the pointer moves the highlight with it.
  settle();
  const WindowPoint at = centre_of(tile(1, first_visible() + 2));
  // After the notch, the hovered hour is the one now under the same point: the new first visible
  // column plus 2.
  scroll_strip(window_, true, false, at.x, at.y, 0, 1, time + 1000);
  EXPECT_EQ(w.pointer.hovered, first_visible() + 2);
}

TEST_F(SearchSelectionTest, AFlashMovesToTheNewestRowAndKeepsItInView) {
  // Sixteen extra rows make the list taller than its scroller. The wait below holds until the
  // adjustment shows room to scroll.
  AppState state = berlin_state();
  for (int i = 0; i < 16; ++i)
    state.cities.push_back(new_city_entry("Row " + std::to_string(i), "Asia/Tokyo"));
  MainWindow& w = open(state);
  GtkAdjustment* adjustment =
      gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(w.rows.scroller.get()));
  run_until([&] {
    return gtk_adjustment_get_upper(adjustment) > gtk_adjustment_get_page_size(adjustment);
  });
  ASSERT_GT(gtk_adjustment_get_upper(adjustment), gtk_adjustment_get_page_size(adjustment));
  const std::size_t last = w.rows.rows.size() - 1;

  flash_row(window_, 1);
  // Only one row flashes at a time: flashing the last row takes the flash off row 1.
  flash_row(window_, last);
  EXPECT_FALSE(gtk_widget_has_css_class(w.rows.rows[1].row.get(), "flash"));
  EXPECT_TRUE(gtk_widget_has_css_class(w.rows.rows[last].row.get(), "flash"));
  advance(600);
  graphene_rect_t bounds;
  ASSERT_TRUE(
      gtk_widget_compute_bounds(w.rows.rows[last].row.get(), w.rows.rows_box.get(), &bounds));
  const double value = gtk_adjustment_get_value(adjustment);
  EXPECT_GE(bounds.origin.y, value);
  // After 600 ms the last row lies wholly within the visible page. Half a pixel is allowed for
  // fractional layout.
  EXPECT_LE(bounds.origin.y + bounds.size.height,
            value + gtk_adjustment_get_page_size(adjustment) + 0.5);
  // 600 ms plus 599 ms is one short of the 1200 ms flash, so the flash is still on. One more
  // millisecond removes it.
  advance(599);  // 1.2 s after the second flash
  EXPECT_TRUE(gtk_widget_has_css_class(w.rows.rows[last].row.get(), "flash"));
  advance(1);
  EXPECT_FALSE(gtk_widget_has_css_class(w.rows.rows[last].row.get(), "flash"));

  // Flashing the first row scrolls back to the top, so the adjustment's value returns to 0.
  flash_row(window_, 0);
  advance(500);
  EXPECT_EQ(gtk_adjustment_get_value(adjustment), 0);
}

TEST(KeyModifiers, ControlOnlyAndNoModifier) {
  struct Case {
    GdkModifierType state;
    bool control_only, none;
  };
  const auto mask = [](unsigned m) { return static_cast<GdkModifierType>(m); };
  // control_only accepts Control alone or with Caps Lock. no_modifier holds only for an empty
  // state: Caps Lock, a held mouse button and Hyper each count as a modifier.
  const Case cases[] = {
      {mask(0), false, true},
      {mask(GDK_CONTROL_MASK), true, false},
      {mask(GDK_CONTROL_MASK | GDK_LOCK_MASK), true,
       false},  // Caps Lock does not matter to Control+C
      {mask(GDK_CONTROL_MASK | GDK_SHIFT_MASK), false, false},
      {mask(GDK_CONTROL_MASK | GDK_ALT_MASK), false, false},
      {mask(GDK_CONTROL_MASK | GDK_SUPER_MASK), false, false},
      {mask(GDK_LOCK_MASK), false, false},  // "/" with Caps Lock is not the shortcut
      {mask(GDK_BUTTON1_MASK), false, false},
      {mask(GDK_HYPER_MASK), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(control_only(c.state), c.control_only) << c.state;
    EXPECT_EQ(no_modifier(c.state), c.none) << c.state;
  }
}

}  // namespace
}  // namespace tav
