// Where the keyboard focus goes when the focused control goes away, on the
// real window driven through the X server with xdotool: every way a focused
// control leaves this window, each followed by Return and, separately, by
// Space, after which no city is removed and the home and the day shown are
// unchanged. The focus ends on one exact control, and on its way there it
// never rests on a hidden control nor passes through a second one: a screen
// reader announces every control the focus lands on.
#include <adwaita.h>
#include <gmock/gmock.h>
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

// The home city alone: removing it leaves the empty page.
AppState one_city() {
  AppState state = six_cities();
  state.cities.resize(1);
  state.home = 0;
  return state;
}

// A language of the menu other than the one shown, written left to right.
const Language& another_language() {
  for (const Language* language : languages()) {
    if (language->code() != current_language().code() && !language->rtl) return *language;
  }
  return current_language();
}


// Shows, and is not inside something hidden or on its way out.
bool shown(GtkWidget* widget) {
  for (GtkWidget* up = widget; up != nullptr; up = gtk_widget_get_parent(up)) {
    if (!gtk_widget_get_visible(up) || !gtk_widget_get_mapped(up)) return false;
  }
  return widget != nullptr && GTK_IS_WINDOW(gtk_widget_get_root(widget));
}

std::string describe(GtkWidget* widget) {
  if (widget == nullptr) return "nothing";
  std::string text = G_OBJECT_TYPE_NAME(widget);
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(widget), "text") != nullptr) {
    g_autofree char* shown_text = nullptr;
    g_object_get(widget, "text", &shown_text, nullptr);
    if (shown_text != nullptr) text += " \"" + std::string(shown_text) + "\"";
  }
  for (GtkWidget* up = widget; up != nullptr; up = gtk_widget_get_parent(up)) {
    g_auto(GStrv) classes = gtk_widget_get_css_classes(up);
    if (classes != nullptr && classes[0] != nullptr) {
      return text + " in " + G_OBJECT_TYPE_NAME(up) + "." + classes[0];
    }
  }
  return text;
}

// Every place the focus lands, by turn of the main loop. The landings of one
// turn are what one event or timer did; all but the last of them are
// passing, and a turn that ends with the focus on a hidden control leaves it
// to the toolkit, which moves it on at its next frame to a control of its
// own choosing.
class FocusPath {
 public:
  explicit FocusPath(GtkWidget* window) : window_(window) {
    static GSourceFuncs funcs{&FocusPath::prepare, &FocusPath::check, &FocusPath::dispatch,
                              nullptr, nullptr, nullptr};
    source_ = g_source_new(&funcs, sizeof(Source));
    reinterpret_cast<Source*>(source_)->path = this;
    // First of every turn, before any event is dispatched.
    g_source_set_priority(source_, G_PRIORITY_HIGH);
    g_source_attach(source_, nullptr);
    handler_ = connect_plain(window, "notify::focus-widget", [this] { landed(); });
  }
  ~FocusPath() {
    g_signal_handler_disconnect(window_, handler_);
    g_source_destroy(source_);
    g_source_unref(source_);
  }
  FocusPath(const FocusPath&) = delete;
  FocusPath& operator=(const FocusPath&) = delete;

  // What went wrong on the way, one line each.
  const std::vector<std::string>& faults() {
    turn_ended();
    return faults_;
  }

 private:
  struct Source {
    GSource base;
    FocusPath* path;
  };

  static gboolean prepare(GSource* source, gint* timeout) {
    reinterpret_cast<Source*>(source)->path->turn_ended();
    *timeout = -1;
    return FALSE;
  }
  static gboolean check(GSource*) { return FALSE; }
  static gboolean dispatch(GSource*, GSourceFunc, gpointer) { return G_SOURCE_CONTINUE; }

  GtkWidget* focus() const { return gtk_root_get_focus(GTK_ROOT(window_)); }

  void landed() {
    GtkWidget* on = focus();
    if (on == nullptr) return;
    if (!shown(on)) faults_.push_back("the focus landed on a hidden " + describe(on));
    // Back on the control it just left, after resting on nothing: no new
    // control to announce.
    if (on != last_) turn_.push_back(describe(on));
    last_ = on;
  }

  void turn_ended() {
    if (turn_.size() > 1) {
      std::string path;
      for (const std::string& stop : turn_) path += (path.empty() ? "" : " -> ") + stop;
      faults_.push_back("the focus passed through " + path);
    }
    turn_.clear();
    GtkWidget* on = focus();
    last_ = on;
    // Once the window has a focus, no turn leaves it without a shown one.
    if (on != nullptr) had_focus_ = true;
    if (had_focus_ && gtk_widget_get_mapped(window_) && !shown(on)) {
      faults_.push_back("a turn ended with the focus on " +
                        (on != nullptr ? "a hidden " + describe(on) : std::string("nothing")));
    }
  }

  GtkWidget* window_;
  GSource* source_ = nullptr;
  gulong handler_ = 0;
  std::vector<std::string> turn_;
  GtkWidget* last_ = nullptr;  // compared only, within one turn
  bool had_focus_ = false;
  std::vector<std::string> faults_;
};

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

  // From now on, where the focus lands is followed.
  void follow_focus() { path_.emplace(window_->window.get()); }
  std::vector<std::string> focus_path_faults() {
    return path_ ? path_->faults() : std::vector<std::string>{};
  }

  void TearDown() override {
    // Closing what the test left open moves the focus, which is not the test's.
    path_.reset();
    WindowFixture::TearDown();
  }

  MainWindow& w() { return *window_; }

  GtkWidget* menu_entry = nullptr;  // the entry a case found to click

  void advance_clock(std::int64_t ms) { advance(ms); }

  GtkWidget* focused() { return gtk_root_get_focus(GTK_ROOT(window_->window.get())); }

  bool focus_within(GtkWidget* widget) {
    GtkWidget* focus = focused();
    return focus != nullptr && (focus == widget || gtk_widget_is_ancestor(focus, widget));
  }

  // The control itself, not a control inside it (a menu button passes the
  // focus to the button it is made of).
  bool focus_on(GtkWidget* control) {
    GtkWidget* focus = focused();
    return focus != nullptr &&
           (focus == control ||
            (GTK_IS_MENU_BUTTON(control) && gtk_widget_get_parent(focus) == control));
  }

  std::string focus_description() { return describe(focused()); }

  void keys(const std::vector<std::string>& names) {
    std::vector<std::string> argv{"xdotool", "key", "--delay", "20"};
    argv.insert(argv.end(), names.begin(), names.end());
    run_command(argv);
  }

  void type(const std::string& text) { run_command({"xdotool", "type", "--delay", "20", text}); }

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

  // The reset notice's Undo button: the one place that knows how to find it.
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
  std::optional<FocusPath> path_;
};

struct GoneCase {
  const char* name;
  AppState (*state)();
  // What the person does before: the focus may move about freely here.
  void (*prepare)(FocusGuardTest&);
  // The one action that takes the focused control away, driven until it
  // has gone.
  void (*go)(FocusGuardTest&);
  // Where the focus is then.
  GtkWidget* (*focus)(MainWindow&);
};

GtkWidget* add_city_button(MainWindow& w) { return w.header.add_button.get(); }
GtkWidget* rows_list(MainWindow& w) { return w.rows.rows_box.get(); }
void nothing(FocusGuardTest&) {}
void select_an_hour(FocusGuardTest& t) { testing_window::select_an_hour(t.w()); }
void escape_the_selection(FocusGuardTest& t) { t.escape_the_selection(); }
void reset_cities(FocusGuardTest& t) { reset_from_the_menu(t.w()); }
void remove_first_row(FocusGuardTest& t) {
  const std::size_t count = t.w().engine.state.cities.size();
  click(t.w().rows.rows[0].remove.get());
  ASSERT_TRUE(run_until([&] { return t.w().engine.state.cities.size() == count - 1; }));
}

const GoneCase kGoneCases[] = {
    {"SelectionClearedByItsButton", six_cities, select_an_hour,
     [](FocusGuardTest& t) {
       click(t.w().selection_bar.clear_button.get());
       ASSERT_TRUE(run_until([&] { return !t.w().engine.selection; }));
     },
     add_city_button},
    {"CopyMenuThenEscapeTwice", six_cities,
     [](FocusGuardTest& t) {
       testing_window::select_an_hour(t.w());
       t.open_copy_menu();
       t.escape_until([&] { return !t.shows(t.w().copy_menu.popover.get()); });
     },
     escape_the_selection, add_city_button},
    {"CopyButtonThenEscape", six_cities,
     [](FocusGuardTest& t) {
       testing_window::select_an_hour(t.w());
       click(t.w().selection_bar.copy_button.get());
       ASSERT_TRUE(run_until([&] { return t.w().notices.shown != NoticeKind::none; }));
     },
     escape_the_selection, add_city_button},
    {"TimeAnswerThenCopyButtonThenEscape", six_cities,
     [](FocusGuardTest& t) {
       t.ask_for_time("3pm tokyo");
       click(t.w().selection_bar.copy_button.get());
       ASSERT_TRUE(run_until([&] { return t.w().notices.shown != NoticeKind::none; }));
     },
     escape_the_selection, add_city_button},
    {"CopyFormatChosenByKeysThenEscape", six_cities,
     [](FocusGuardTest& t) {
       testing_window::select_an_hour(t.w());
       t.open_copy_menu();
       t.keys({"Down", "Return"});
       ASSERT_TRUE(run_until([&] { return !t.shows(t.w().copy_menu.popover.get()); }));
     },
     escape_the_selection, add_city_button},
    {"CopyKeyThenEscape", six_cities,
     [](FocusGuardTest& t) {
       testing_window::select_an_hour(t.w());
       t.keys({"ctrl+c"});
       ASSERT_TRUE(run_until([&] { return t.w().notices.shown != NoticeKind::none; }));
     },
     escape_the_selection, add_city_button},
    {"TemporaryRowOfATimeAnswerCleared", six_cities,
     [](FocusGuardTest& t) {
       t.ask_for_time("3pm madrid");
       ASSERT_TRUE(t.w().engine.pending);
       // Where the person's Tab would take it.
       ASSERT_TRUE(gtk_widget_grab_focus(t.w().rows.rows.back().keep_button.get()));
     },
     [](FocusGuardTest& t) { t.escape_until([&] { return !t.w().engine.pending; }); }, rows_list},
    {"TagFormClosedByEscape", six_cities,
     [](FocusGuardTest& t) {
       click(t.w().rows.rows[1].tag_add.get());
       ASSERT_TRUE(run_until([&] {
         const RowWidgets& row = t.w().rows.rows[1];
         return row.tag_entry && t.focus_within(row.tag_entry.get());
       }));
       t.type("ab");
     },
     [](FocusGuardTest& t) {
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
     },
     [](FocusGuardTest& t) { t.escape_until([&] { return !t.shows(t.w().search.popover.get()); }); },
     add_city_button},
    {"AddCityPopoverClosedByAClickAway", six_cities,
     [](FocusGuardTest& t) {
       click(t.w().header.add_button.get());
       ASSERT_TRUE(run_until([&] { return t.focus_within(t.w().search.entry.get()); }));
     },
     [](FocusGuardTest& t) {
       click(find_widget(t.w().window.get(), [](GtkWidget* w) { return TAVIMOREN_IS_LOGO(w); }));
       ASSERT_TRUE(run_until([&] { return !t.shows(t.w().search.popover.get()); }));
     },
     add_city_button},
    {"ResetThenUndo", six_cities, reset_cities,
     [](FocusGuardTest& t) {
       click(t.undo_button());
       t.wait_for_undo_done();
     },
     // Where the closed confirmation left it: a click does not focus the
     // notice's button.
     [](MainWindow& w) { return w.header.menu_button.get(); }},
    {"ResetThenUndoByKeys", six_cities,
     [](FocusGuardTest& t) {
       reset_from_the_menu(t.w());
       // Where the person's Tab would take the focus.
       ASSERT_TRUE(gtk_widget_grab_focus(t.undo_button()));
     },
     [](FocusGuardTest& t) {
       t.keys({"Return"});
       t.wait_for_undo_done();
     },
     add_city_button},
    {"ResetLeftToTimeOut", six_cities, reset_cities,
     [](FocusGuardTest& t) {
       t.advance_clock(5000);
       ASSERT_TRUE(run_until([&] { return !t.w().notices.reset_undo; }));
     },
     [](MainWindow& w) { return w.header.menu_button.get(); }},
    {"LanguageChanged", six_cities,
     [](FocusGuardTest& t) {
       t.menu_entry = open_menu_entry(t.w().header.lang_button.get(), another_language().file.language.name);
     },
     [](FocusGuardTest& t) {
       click(t.menu_entry);
       ASSERT_TRUE(
           run_until([&] { return t.w().engine.state.lang == another_language().code(); }));
     },
     [](MainWindow& w) { return w.header.lang_button.get(); }},
    {"MadeHome", six_cities, nothing,
     [](FocusGuardTest& t) {
       click(t.w().rows.rows[3].make_home.get());
       ASSERT_TRUE(run_until([&] { return t.w().engine.state.home == 3; }));
     },
     [](MainWindow& w) { return w.rows.rows[3].tag_add.get(); }},
    {"Removed", six_cities, nothing,
     [](FocusGuardTest& t) {
       click(t.w().rows.rows[4].remove.get());
       ASSERT_TRUE(run_until([&] { return t.w().engine.state.cities.size() == 5; }));
     },
     rows_list},
    {"OneOfTwoCopiesOfACityRemoved", berlin_twice, nothing, remove_first_row, rows_list},
    // The empty page replaces the rows while the remove button is focused:
    // the row's other controls go with it.
    {"LastCityRemoved", one_city, nothing, remove_first_row, add_city_button},
    {"TagAddedByReturn", six_cities,
     [](FocusGuardTest& t) {
       click(t.w().rows.rows[2].tag_add.get());
       ASSERT_TRUE(run_until([&] {
         const RowWidgets& row = t.w().rows.rows[2];
         return row.tag_entry && t.focus_within(row.tag_entry.get());
       }));
       t.type("ab");
     },
     [](FocusGuardTest& t) {
       t.press_and_wait("Return");
       ASSERT_TRUE(run_until([&] { return t.w().engine.state.cities[2].tags.size() == 1; }));
     },
     [](MainWindow& w) { return w.rows.rows[2].tag_add.get(); }},
};

class FocusGoneTest : public FocusGuardTest,
                      public ::testing::WithParamInterface<std::tuple<GoneCase, const char*>> {};

TEST_P(FocusGoneTest, TheKeyThenChangesNothingSaved) {
  const auto& [gone, key] = GetParam();
  MainWindow& win = open_focused(gone.state());
  gone.prepare(*this);
  ASSERT_FALSE(HasFailure());
  follow_focus();
  gone.go(*this);
  ASSERT_FALSE(HasFailure());
  GtkWidget* expected = gone.focus(win);
  EXPECT_TRUE(focus_on(expected)) << "the focus is on " << focus_description();
  const Kept before = kept();

  press_and_wait(key);
  EXPECT_THAT(focus_path_faults(), ::testing::IsEmpty());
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
