// Where the keyboard focus goes when the focused control goes away, on the
// real window driven through the X server with xdotool: every way a focused
// control leaves this window, each followed by Return and, separately, by
// Space, after which no city is removed and the home and the day shown are
// unchanged.
#include <adwaita.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "brand/logo.hpp"
#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "lib/signals.hpp"
#include "state/state.hpp"
#include "strip/tile_strip.hpp"
#include "tests/window_driver.hpp"
#include "tests/window_fixture.hpp"
#include "window/hour_selection.hpp"
#include "window/main_window.hpp"

namespace tav {
namespace {

using namespace testing_window;

// A hand-edited state file may list a city twice.
AppState berlin_twice() {
  AppState state = six_cities();
  state.cities[1] = new_city_entry("Berlin", "Europe/Berlin");
  return state;
}

// A language of the menu other than the one shown, written left to right.
const Language& another_language() {
  for (const Language* language : languages()) {
    if (language->code() != current_language().code() && !language->rtl) return *language;
  }
  return current_language();
}

std::string label_text(GtkWidget* label) { return gtk_label_get_text(GTK_LABEL(label)); }

GtkWidget* shown_label(GtkWidget* root, const std::string& text) {
  return find_widget(root, [&](GtkWidget* w) {
    return GTK_IS_LABEL(w) && gtk_widget_get_mapped(w) && label_text(w) == text;
  });
}

// What Return or Space must leave as it was.
struct Kept {
  std::vector<std::string> cities;
  std::size_t home = 0;
  std::int64_t first_hour = 0;
  std::string day;
  std::size_t removals = 0;
};

class FocusGuardTest : public WindowFixture {
 public:
  MainWindow& open_focused(AppState state) {
    MainWindow& w = open(std::move(state));
    give_x_focus(w.window.get());
    count_key_releases(w);
    return w;
  }

  void TearDown() override {
    // A popover left open would keep its grab into the next test.
    if (window_) {
      for (GtkWidget* button : {window_->header.add_button.get(), window_->header.menu_button.get(),
                                window_->header.lang_button.get()}) {
        gtk_menu_button_popdown(GTK_MENU_BUTTON(button));
      }
    }
    WindowFixture::TearDown();
  }

  MainWindow& w() { return *window_; }

  void advance_clock(std::int64_t ms) { advance(ms); }

  GtkWidget* focused() { return gtk_root_get_focus(GTK_ROOT(window_->window.get())); }

  bool focus_within(GtkWidget* widget) {
    GtkWidget* focus = focused();
    return focus != nullptr && (focus == widget || gtk_widget_is_ancestor(focus, widget));
  }

  // The focused widget and the nearest widget around it with a css class.
  std::string focus_description() {
    GtkWidget* focus = focused();
    if (focus == nullptr) return "nothing";
    std::string text = G_OBJECT_TYPE_NAME(focus);
    for (GtkWidget* up = focus; up != nullptr; up = gtk_widget_get_parent(up)) {
      g_auto(GStrv) classes = gtk_widget_get_css_classes(up);
      if (classes != nullptr && classes[0] != nullptr) {
        return text + " in " + G_OBJECT_TYPE_NAME(up) + "." + classes[0];
      }
    }
    return text;
  }

  void keys(const std::vector<std::string>& names) {
    std::vector<std::string> argv{"xdotool", "key", "--delay", "20"};
    argv.insert(argv.end(), names.begin(), names.end());
    run_command(argv);
  }

  void type(const std::string& text) { run_command({"xdotool", "type", "--delay", "20", text}); }

  // A click on an hour tile of the first row selects that hour.
  void select_an_hour() {
    TavimorenTileStrip* strip = w().rows.rows[0].tile_strip();
    const std::uint32_t hour = strip_eff_first(*w().strips) + 3;
    click(strip_tiles(strip).at(hour - strip_first_tile_hour(strip)));
    ASSERT_TRUE(run_until([&] { return w().engine.selection.has_value(); }));
  }

  void escape_until(const std::function<bool()>& done) {
    keys({"Escape"});
    ASSERT_TRUE(run_until(done));
  }

  void escape_the_selection() {
    escape_until([&] { return !w().engine.selection; });
  }

  bool shows(GtkWidget* popover) { return gtk_widget_get_visible(popover); }

  void open_copy_menu() {
    click(w().selection_bar.copy_more.get());
    ASSERT_TRUE(run_until([&] { return shows(w().copy_menu.popover.get()); }));
  }

  // Opens the add-city field with "/" and asks it for a time.
  void ask_for_time(const std::string& question) {
    keys({"slash"});
    GtkWidget* entry = w().search.entry.get();
    ASSERT_TRUE(run_until([&] { return shows(w().search.popover.get()); }));
    type(question);
    ASSERT_TRUE(run_until([&] { return gtk_editable_get_text(GTK_EDITABLE(entry)) == question; }));
    keys({"Return"});
    ASSERT_TRUE(
        run_until([&] { return w().engine.selection && !shows(w().search.popover.get()); }));
  }

  void choose_from_menu(GtkWidget* menu_button, const std::string& text) {
    click(menu_button);
    GtkWidget* popover = GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(menu_button)));
    GtkWidget* entry = nullptr;
    ASSERT_TRUE(run_until([&] { return (entry = shown_label(popover, text)) != nullptr; }))
        << "no menu entry " << text;
    click(entry);
  }

  void reset_cities() {
    choose_from_menu(w().header.menu_button.get(), tr("settings.reset"));
    ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(w().reset.confirm.get()); }));
    click(w().reset.confirm.get());
    ASSERT_TRUE(run_until([&] { return w().notices.reset_undo.has_value(); }));
  }

  // The reset toast's button.
  GtkWidget* undo_button() {
    GtkWidget* label = nullptr;
    EXPECT_TRUE(run_until(
        [&] { return (label = shown_label(w().notices.bar.pill.get(), tr("settings.undo"))); }));
    return label != nullptr ? gtk_widget_get_ancestor(label, GTK_TYPE_BUTTON) : nullptr;
  }

  void wait_for_undo_done() {
    ASSERT_TRUE(run_until([&] {
      return !w().notices.reset_undo && !shown_label(w().notices.bar.pill.get(), tr("settings.undo"));
    }));
    ASSERT_EQ(w().engine.state.cities.size(), 6u);
  }

  Kept kept() {
    Kept now;
    for (const CityEntry& city : w().engine.state.cities) now.cities.push_back(city.name);
    now.home = w().engine.state.home;
    now.first_hour = strip_destination(w());
    now.day = label_text(w().day_bar.day_label.get());
    now.removals = events_.named("tool_city_removed").size();
    return now;
  }

  // Presses a key and waits until the window has handled it: a button acts
  // on the key's release, which the window sees before anything it opens.
  void press_and_wait(const std::string& key) {
    const guint keyval = gdk_keyval_from_name(key.c_str());
    const std::size_t before = releases_[keyval];
    keys({key});
    ASSERT_TRUE(run_until([&] { return releases_[keyval] > before; }));
  }

 private:
  void count_key_releases(MainWindow& win) {
    GtkEventController* controller = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_CAPTURE);
    connect_signal<void, guint, guint, GdkModifierType>(
        controller, "key-released",
        [this](guint keyval, guint, GdkModifierType) { ++releases_[keyval]; });
    gtk_widget_add_controller(win.window.get(), controller);
  }

  std::map<guint, std::size_t> releases_;  // by key
};

struct GoneCase {
  const char* name;
  AppState (*state)();
  // Drives the window until the focused control has gone.
  void (*go)(FocusGuardTest&);
  // Where the focus is then.
  GtkWidget* (*focus)(MainWindow&);
};

GtkWidget* add_city_button(MainWindow& w) { return w.header.add_button.get(); }
GtkWidget* rows_list(MainWindow& w) { return w.rows.rows_box.get(); }

const GoneCase kGoneCases[] = {
    {"SelectionClearedByItsButton", six_cities,
     [](FocusGuardTest& t) {
       t.select_an_hour();
       click(t.w().selection_bar.clear_button.get());
       ASSERT_TRUE(run_until([&] { return !t.w().engine.selection; }));
     },
     add_city_button},
    {"CopyMenuThenEscapeTwice", six_cities,
     [](FocusGuardTest& t) {
       t.select_an_hour();
       t.open_copy_menu();
       t.escape_until([&] { return !t.shows(t.w().copy_menu.popover.get()); });
       t.escape_the_selection();
     },
     add_city_button},
    {"CopyButtonThenEscape", six_cities,
     [](FocusGuardTest& t) {
       t.select_an_hour();
       click(t.w().selection_bar.copy_button.get());
       ASSERT_TRUE(run_until([&] { return t.w().notices.shown != NoticeKind::none; }));
       t.escape_the_selection();
     },
     add_city_button},
    {"TimeAnswerThenCopyButtonThenEscape", six_cities,
     [](FocusGuardTest& t) {
       t.ask_for_time("3pm tokyo");
       click(t.w().selection_bar.copy_button.get());
       ASSERT_TRUE(run_until([&] { return t.w().notices.shown != NoticeKind::none; }));
       t.escape_the_selection();
     },
     add_city_button},
    {"CopyFormatChosenByKeysThenEscape", six_cities,
     [](FocusGuardTest& t) {
       t.select_an_hour();
       t.open_copy_menu();
       t.keys({"Down", "Return"});
       ASSERT_TRUE(run_until([&] { return !t.shows(t.w().copy_menu.popover.get()); }));
       t.escape_the_selection();
     },
     add_city_button},
    {"CopyKeyThenEscape", six_cities,
     [](FocusGuardTest& t) {
       t.select_an_hour();
       t.keys({"ctrl+c"});
       ASSERT_TRUE(run_until([&] { return t.w().notices.shown != NoticeKind::none; }));
       t.escape_the_selection();
     },
     add_city_button},
    {"TemporaryRowOfATimeAnswerCleared", six_cities,
     [](FocusGuardTest& t) {
       t.ask_for_time("3pm madrid");
       ASSERT_TRUE(t.w().engine.pending);
       // Where the person's Tab would take it.
       ASSERT_TRUE(gtk_widget_grab_focus(t.w().rows.rows.back().keep_button.get()));
       t.escape_until([&] { return !t.w().engine.pending; });
     },
     rows_list},
    {"TagFormClosedByEscape", six_cities,
     [](FocusGuardTest& t) {
       click(t.w().rows.rows[1].tag_add.get());
       ASSERT_TRUE(run_until([&] {
         const RowWidgets& row = t.w().rows.rows[1];
         return row.tag_entry && t.focus_within(row.tag_entry.get());
       }));
       t.type("ab");
       t.escape_until([&] { return !gtk_widget_get_visible(t.w().rows.rows[1].tag_form.get()); });
     },
     [](MainWindow& w) { return w.rows.rows[1].tag_add.get(); }},
    {"AddCityPopoverClosedByEscape", six_cities,
     [](FocusGuardTest& t) {
       click(t.w().header.add_button.get());
       ASSERT_TRUE(run_until([&] { return t.focus_within(t.w().search.entry.get()); }));
       t.type("par");
       // The first Escape empties the field, the second closes the popover.
       t.escape_until(
           [&] { return *gtk_editable_get_text(GTK_EDITABLE(t.w().search.entry.get())) == 0; });
       t.escape_until([&] { return !t.shows(t.w().search.popover.get()); });
     },
     add_city_button},
    {"AddCityPopoverClosedByAClickAway", six_cities,
     [](FocusGuardTest& t) {
       click(t.w().header.add_button.get());
       ASSERT_TRUE(run_until([&] { return t.focus_within(t.w().search.entry.get()); }));
       click(find_widget(t.w().window.get(), [](GtkWidget* w) { return TAVIMOREN_IS_LOGO(w); }));
       ASSERT_TRUE(run_until([&] { return !t.shows(t.w().search.popover.get()); }));
     },
     add_city_button},
    {"ResetThenUndo", six_cities,
     [](FocusGuardTest& t) {
       t.reset_cities();
       click(t.undo_button());
       t.wait_for_undo_done();
     },
     // Where the closed confirmation left it: a click does not focus the
     // toast's button.
     [](MainWindow& w) { return w.header.menu_button.get(); }},
    {"ResetThenUndoByKeys", six_cities,
     [](FocusGuardTest& t) {
       t.reset_cities();
       // Where the person's Tab would take the focus.
       ASSERT_TRUE(gtk_widget_grab_focus(t.undo_button()));
       t.keys({"Return"});
       t.wait_for_undo_done();
     },
     add_city_button},
    {"ResetLeftToTimeOut", six_cities,
     [](FocusGuardTest& t) {
       t.reset_cities();
       t.advance_clock(5000);
       ASSERT_TRUE(run_until([&] { return !t.w().notices.reset_undo; }));
     },
     [](MainWindow& w) { return w.header.menu_button.get(); }},
    {"LanguageChanged", six_cities,
     [](FocusGuardTest& t) {
       const Language& language = another_language();
       t.choose_from_menu(t.w().header.lang_button.get(), language.file.language.name);
       ASSERT_TRUE(run_until([&] { return t.w().engine.state.lang == language.code(); }));
     },
     [](MainWindow& w) { return w.header.lang_button.get(); }},
    {"MadeHome", six_cities,
     [](FocusGuardTest& t) {
       click(t.w().rows.rows[3].make_home.get());
       ASSERT_TRUE(run_until([&] { return t.w().engine.state.home == 3; }));
     },
     [](MainWindow& w) { return w.rows.rows[3].tag_add.get(); }},
    {"Removed", six_cities,
     [](FocusGuardTest& t) {
       click(t.w().rows.rows[4].remove.get());
       ASSERT_TRUE(run_until([&] { return t.w().engine.state.cities.size() == 5; }));
     },
     rows_list},
    {"OneOfTwoCopiesOfACityRemoved", berlin_twice,
     [](FocusGuardTest& t) {
       click(t.w().rows.rows[0].remove.get());
       ASSERT_TRUE(run_until([&] { return t.w().engine.state.cities.size() == 5; }));
     },
     rows_list},
};

class FocusGoneTest : public FocusGuardTest,
                      public ::testing::WithParamInterface<std::tuple<GoneCase, const char*>> {};

TEST_P(FocusGoneTest, TheKeyThenChangesNothingSaved) {
  const auto& [gone, key] = GetParam();
  MainWindow& win = open_focused(gone.state());
  gone.go(*this);
  ASSERT_FALSE(HasFailure());
  GtkWidget* expected = gone.focus(win);
  EXPECT_TRUE(focus_within(expected)) << "the focus is on " << focus_description();
  const Kept before = kept();

  press_and_wait(key);
  const Kept after = kept();
  EXPECT_EQ(after.cities, before.cities);
  EXPECT_EQ(after.home, before.home);
  EXPECT_EQ(after.first_hour, before.first_hour);
  EXPECT_EQ(after.day, before.day);
  EXPECT_EQ(after.removals, before.removals);
  if (const std::optional<AppState> saved = load_state(state_file())) {
    EXPECT_EQ(saved->cities.size(), before.cities.size());
    EXPECT_EQ(saved->home, before.home);
  }
}

INSTANTIATE_TEST_SUITE_P(
    WaysToGo, FocusGoneTest,
    ::testing::Combine(::testing::ValuesIn(kGoneCases), ::testing::Values("Return", "space")),
    [](const ::testing::TestParamInfo<std::tuple<GoneCase, const char*>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
    });

}  // namespace
}  // namespace tav
