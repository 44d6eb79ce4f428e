// An open popover holds the keyboard focus, however it was opened and
// whatever held the focus before, and a key the focus cannot take goes no
// further than bringing the focus in: the toolkit hands Return, Enter (and
// Space in a menu) that reach a popover without the focus to its own default
// activation, which reads the window's focus without checking for none and
// logs a critical. The toolkit's own popovers (a text field's context menu)
// alike. The add-city popover takes no grab: it brings a focus dropped to
// nothing back in by itself, and closes when the focus moves out.
// Driven through the X server, with every critical of the toolkit caught
// while the test runs.
#include <adwaita.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "lib/gobject_ptr.hpp"
#include "state/state.hpp"
#include "tests/popover_openings.hpp"
#include "tests/toolkit_complaints.hpp"
#include "tests/window_driver.hpp"
#include "tests/window_fixture.hpp"
#include "window/main_window.hpp"

namespace tav {
namespace {

using namespace testing_window;

GtkWidget* focused(MainWindow& w) { return gtk_root_get_focus(GTK_ROOT(w.window.get())); }

bool focus_inside(MainWindow& w, GtkWidget* popover) {
  GtkWidget* focus = focused(w);
  return focus != nullptr && gtk_widget_is_ancestor(focus, popover);
}

class PopoverFocusTest : public WindowFixture, public ::testing::WithParamInterface<PopoverOpening> {};

// What Return does on the control a popover opens with, once done. The
// menus run their first entry and close.
struct ReturnEffect {
  const char* typed;  // into the popover before Return, or none
  const char* what;
  bool (*done)(const MainWindow&, GtkWidget* popover, const EventLog&);
};

// Gone too: a language change replaces the menus once they close.
bool closed(GtkWidget* popover) { return popover == nullptr || !gtk_widget_get_mapped(popover); }

ReturnEffect return_effect(Popover popover) {
  switch (popover) {
    case Popover::mainMenu:
      return {nullptr, "the 12-hour clock chosen and the menu closed",
              [](const MainWindow& w, GtkWidget* p, const EventLog&) {
                return w.engine.state.hour12 && closed(p);
              }};
    case Popover::languageMenu:
      return {nullptr, "the language following the system and the menu closed",
              [](const MainWindow& w, GtkWidget* p, const EventLog&) {
                return w.engine.state.lang == "auto" && closed(p);
              }};
    case Popover::addCity:
      return {"reykjavik", "the first result added",
              [](const MainWindow& w, GtkWidget*, const EventLog&) {
                return w.engine.state.cities.size() == 3;
              }};
    case Popover::copyMenu:
      // It opens on the format in use; its first control copies the link.
      return {nullptr, "the selection or its link copied and the menu closed",
              [](const MainWindow&, GtkWidget* p, const EventLog& events) {
                return (!events.named("tool_copy").empty() ||
                        !events.named("share_link_copied").empty()) &&
                       closed(p);
              }};
    case Popover::resetQuestion:
      return {nullptr, "the question cancelled",
              [](const MainWindow& w, GtkWidget* p, const EventLog&) {
                return closed(p) && w.engine.state.cities.size() == 2;
              }};
    case Popover::copyLanguageList:
      return {nullptr, "the language kept and the list closed",
              [](const MainWindow& w, GtkWidget* p, const EventLog&) {
                return closed(p) && gtk_widget_get_mapped(w.copy_menu.popover.get());
              }};
    case Popover::addCityFieldMenu:
      return {nullptr, "the menu's first entry run and the menu closed",
              [](const MainWindow&, GtkWidget* p, const EventLog&) { return closed(p); }};
  }
  return {nullptr, "nothing", nullptr};
}

// Return on the focused control of `popover`, opened as `which`, and what
// it does, seen done.
void expect_return_acts(MainWindow& w, Popover which, GtkWidget* popover, const EventLog& events) {
  const ReturnEffect effect = return_effect(which);
  // Not held: a popover kept past its menu's replacement would still take
  // part in the toolkit's pointer handling.
  WeakObject weak(popover);
  if (effect.typed != nullptr) {
    run_command({"xdotool", "type", "--delay", "30", effect.typed});
    ASSERT_TRUE(
        run_until([&] { return gtk_widget_get_sensitive(w.search.add_result_button.get()); }));
  }
  press_keys(w.window.get(), "Return");
  EXPECT_TRUE(run_until([&] { return effect.done(w, weak.get<GtkWidget>().get(), events); }))
      << "Return did not leave " << effect.what;
}

// The window's focus on nothing, as the toolkit leaves it when the focused
// control turns insensitive, then the popover opened and Return pressed:
// the focused control acts on it.
TEST_P(PopoverFocusTest, OpensWithTheFocusInsideAndTakesReturn) {
  AppState state = two_cities();
  state.lang = "en";
  state.hour12 = false;
  MainWindow& w = open(state);
  const ToolkitComplaints complaints;
  gtk_window_set_focus(GTK_WINDOW(w.window.get()), nullptr);
  GtkWidget* popover = GetParam().open(w);
  ASSERT_NE(popover, nullptr);
  EXPECT_TRUE(focus_inside(w, popover));
  expect_return_acts(w, GetParam().popover, popover, events_);
  EXPECT_THAT(complaints.messages(), ::testing::IsEmpty());
}

// The add button turns insensitive under the focus as choosing empties the
// field; the toolkit drops the focus to nothing at once. The focus ends on
// the button that opens the popover, and every popover opened from there
// takes Return.
TEST_F(PopoverFocusTest, AddingByTheAddButtonLeavesTheFocusOnTheAddCityButton) {
  AppState state = two_cities();
  state.lang = "en";
  MainWindow& w = open(state);
  const ToolkitComplaints complaints;
  ASSERT_NE(opening_of(Popover::addCity).open(w), nullptr);
  run_command({"xdotool", "type", "--delay", "30", "reykjavik"});
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_sensitive(w.search.add_result_button.get()); }));
  press_keys(w.window.get(), "Tab");
  ASSERT_TRUE(run_until([&] { return focused(w) == w.search.add_result_button.get(); }));
  press_keys(w.window.get(), "Return");
  ASSERT_TRUE(run_until([&] { return w.engine.state.cities.size() == 3; }));
  // A menu button holds the focus in the button inside it.
  GtkWidget* focus = focused(w);
  EXPECT_TRUE(focus != nullptr && gtk_widget_is_ancestor(focus, w.header.add_button.get()))
      << (focus != nullptr ? G_OBJECT_TYPE_NAME(focus) : "nothing");
  // Opens the add-city popover, Return in its empty field, closes it; opens
  // the main menu and chooses its first entry, which closes it.
  for (const char* keys : {"Return", "Return", "Escape", "F10", "Return"}) {
    SCOPED_TRACE(keys);
    press_keys(w.window.get(), keys);
  }
  EXPECT_THAT(complaints.messages(), ::testing::IsEmpty());
  EXPECT_TRUE(run_until([&] {
    return !gtk_widget_get_mapped(w.search.popover.get()) &&
           !gtk_widget_get_mapped(popover_of(w.header.menu_button.get()));
  }));
}

// Where the window's focus is when the key comes: on nothing, as the
// toolkit leaves it when the focused control turns insensitive, or on a
// control of the window outside the popover.
enum class FocusAt { nothing, outside };

struct KeyCase {
  const char* name;
  FocusAt focus;
  const char* key;  // xdotool's name

  friend void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }
};

const KeyCase kKeys[] = {
    {"ReturnOnNothing", FocusAt::nothing, "Return"},
    {"SpaceOnNothing", FocusAt::nothing, "space"},
    {"EnterOutside", FocusAt::outside, "KP_Enter"},
};

// The add-city popover, which takes no grab, or the field's own menu in it.
bool in_the_add_city_popover(Popover popover) {
  return popover == Popover::addCity || popover == Popover::addCityFieldMenu;
}

class PopoverKeysTest : public WindowFixture,
                        public ::testing::WithParamInterface<std::tuple<PopoverOpening, KeyCase>> {};

// The key only brings the focus to the popover's first control: nothing is
// chosen or changed, the popover stays open, and the toolkit says nothing.
// Then the next Return acts on the control the focus came to.
TEST_P(PopoverKeysTest, AKeyTheFocusCannotTakeOnlyBringsTheFocusIn) {
  const auto& [popover_case, key_case] = GetParam();
  AppState state = two_cities();
  state.lang = "en";
  state.hour12 = false;
  MainWindow& w = open(state);
  GtkWidget* popover = popover_case.open(w);
  ASSERT_NE(popover, nullptr);
  ASSERT_TRUE(gtk_widget_get_mapped(popover));
  const AppState before = w.engine.state;
  const ToolkitComplaints complaints;
  if (key_case.focus == FocusAt::nothing) {
    gtk_window_set_focus(GTK_WINDOW(w.window.get()), nullptr);
  } else {
    ASSERT_TRUE(gtk_widget_grab_focus(w.header.menu_button.get()));
    ASSERT_FALSE(focus_inside(w, popover));
    // The add-city popover takes no grab: the focus moving out closes it,
    // and the field's own menu with it.
    if (in_the_add_city_popover(popover_case.popover)) {
      EXPECT_TRUE(run_until([&] { return !gtk_widget_get_mapped(w.search.popover.get()); }));
      EXPECT_THAT(complaints.messages(), ::testing::IsEmpty());
      return;
    }
  }
  GtkWidget* focus_before = focused(w);
  press_keys(w.window.get(), key_case.key);
  EXPECT_THAT(complaints.messages(), ::testing::IsEmpty());
  EXPECT_TRUE(gtk_widget_get_mapped(popover));
  // Space activates in a menu only; elsewhere it does nothing at all, but
  // in the add-city popover, whose field has the focus back before the key.
  if (std::string_view(key_case.key) != "space" || GTK_IS_POPOVER_MENU(popover) ||
      in_the_add_city_popover(popover_case.popover)) {
    EXPECT_TRUE(focus_inside(w, popover));
  } else {
    EXPECT_EQ(focused(w), focus_before);
  }
  EXPECT_EQ(w.engine.state, before);
  if (focus_inside(w, popover)) expect_return_acts(w, popover_case.popover, popover, events_);
  EXPECT_THAT(complaints.messages(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Popovers, PopoverKeysTest,
    ::testing::Combine(::testing::ValuesIn(every_popover_opening()), ::testing::ValuesIn(kKeys)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

INSTANTIATE_TEST_SUITE_P(Popovers, PopoverFocusTest, ::testing::ValuesIn(every_popover_opening()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tav
