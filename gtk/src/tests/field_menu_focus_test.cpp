// A text field's own context menu gives the keyboard back to its field:
// after one of its entries acts, by keys or by the pointer, or Escape closes
// it, what the person types next goes into the field, and the popover or
// form the field lies in stays open with the text it holds. Driven through
// the X server with xdotool.
#include <adwaita.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "state/state.hpp"
#include "tests/popover_openings.hpp"
#include "tests/window_driver.hpp"
#include "tests/window_fixture.hpp"
#include "window/main_window.hpp"

namespace tav {
namespace {

using namespace testing_window;

// A text field of the window, opened as a person opens it.
struct FieldCase {
  const char* name;
  // Opens the field's popover or form and returns the field, once it has
  // the focus; none, and a failure, when it never does.
  GtkWidget* (*open)(MainWindow&);
  // The popover or form the field lies in, which must stay open.
  GtkWidget* (*holder)(MainWindow&);

  friend void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }
};

GtkWidget* focused_field(MainWindow& w, GtkWidget* field) {
  const bool focused = run_until([&] { return focus_within(w, field); });
  EXPECT_TRUE(focused) << "the field never took the focus";
  return focused ? field : nullptr;
}

const FieldCase kFields[] = {
    {"AddCityField",
     [](MainWindow& w) -> GtkWidget* {
       if (opening_of(Popover::addCity).open(w) == nullptr) return nullptr;
       return focused_field(w, w.search.entry.get());
     },
     [](MainWindow& w) { return w.search.popover.get(); }},
    {"TagField",
     [](MainWindow& w) -> GtkWidget* {
       click(w.rows.rows[1].tag_add.get());
       if (!run_until([&] { return w.rows.rows[1].tag_form != nullptr; })) return nullptr;
       return focused_field(w, w.rows.rows[1].tag_entry.get());
     },
     [](MainWindow& w) { return w.rows.rows[1].tag_form.get(); }},
};

// A way through the field's menu, from the field with the focus to the
// menu closed; `typed` is what the field reads after "Tok", then "x".
struct MenuWay {
  const char* name;
  void (*use)(MainWindow&, GtkWidget* field);
  const char* typed;

  friend void PrintTo(const MenuWay& c, std::ostream* out) { *out << c.name; }
};

const MenuWay kWays[] = {
    // The Menu key, Down to "Select All", Return.
    {"MenuKeyThenSelectAllByReturn",
     [](MainWindow& w, GtkWidget* field) {
       press_keys(w.window.get(), "Menu");
       GtkWidget* menu = shown_field_popover(field);
       ASSERT_NE(menu, nullptr);
       GtkWidget* select_all = field_menu_entry(menu, "Select _All");
       ASSERT_NE(select_all, nullptr);
       for (int downs = 0; downs < 10 && !focus_within(w, select_all); ++downs) {
         press_keys(w.window.get(), "Down");
       }
       ASSERT_TRUE(focus_within(w, select_all)) << "Down never reached Select All";
       press_keys(w.window.get(), "Return");
     },
     "x"},
    {"MenuKeyThenEscape",
     [](MainWindow& w, GtkWidget* field) {
       press_keys(w.window.get(), "Menu");
       ASSERT_NE(shown_field_popover(field), nullptr);
       press_keys(w.window.get(), "Escape");
     },
     "Tokx"},
    // A right click in the field, then "Select All" with the pointer.
    {"RightClickThenSelectAllByPointer",
     [](MainWindow&, GtkWidget* field) {
       click(field, 3);
       GtkWidget* menu = shown_field_popover(field);
       ASSERT_NE(menu, nullptr);
       GtkWidget* select_all = field_menu_entry(menu, "Select _All");
       ASSERT_NE(select_all, nullptr);
       // Where the menu ends up once laid out, not where it was first mapped.
       settle();
       click(select_all);
     },
     "x"},
};

class FieldMenuFocusTest : public WindowFixture,
                           public ::testing::WithParamInterface<std::tuple<FieldCase, MenuWay>> {};

TEST_P(FieldMenuFocusTest, TheFieldHasTheKeyboardOnceItsMenuCloses) {
  const auto& [field_case, way] = GetParam();
  AppState state = two_cities();
  state.lang = "en";
  MainWindow& w = open(state);
  give_x_focus(w.window.get());
  GtkWidget* field = field_case.open(w);
  ASSERT_NE(field, nullptr);
  run_command({"xdotool", "type", "--delay", "30", "Tok"});
  ASSERT_TRUE(run_until([&] { return g_strcmp0(gtk_editable_get_text(GTK_EDITABLE(field)), "Tok") == 0; }));

  way.use(w, field);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(run_until([&] { return !field_popover_shown(field); })) << "the menu never closed";
  EXPECT_TRUE(focus_within(w, field)) << "the focus is on " << focus_of(w);
  run_command({"xdotool", "type", "--delay", "30", "x"});
  EXPECT_TRUE(run_until([&] {
    return g_strcmp0(gtk_editable_get_text(GTK_EDITABLE(field)), way.typed) == 0;
  })) << "the field reads \"" << gtk_editable_get_text(GTK_EDITABLE(field)) << "\"";
  EXPECT_TRUE(gtk_widget_get_mapped(field_case.holder(w))) << "the field's popover or form closed";
  EXPECT_TRUE(focus_within(w, field)) << "the focus is on " << focus_of(w);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FieldMenuFocusTest,
    ::testing::Combine(::testing::ValuesIn(kFields), ::testing::ValuesIn(kWays)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace tav
