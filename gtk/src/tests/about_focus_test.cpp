// The keyboard focus in the About window follows the page that shows: a
// page opened takes it on its back button, and back on the first page it
// lands on the row that opened the page left, never on a control of a page
// that no longer shows, which Return would still run (a link would open).
// Driven through the X server with xdotool.
#include <adwaita.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "i18n/messages.hpp"
#include "lib/gobject_ptr.hpp"
#include "state/state.hpp"
#include "tests/about_window.hpp"
#include "tests/window_driver.hpp"
#include "tests/window_fixture.hpp"
#include "window/main_window.hpp"

namespace tav {
namespace {

using namespace testing_window;

// The link row on screen whose title is `title`.
GtkWidget* shown_row_titled(GtkWidget* about, const std::string& title) {
  return find_widget(about, [&title](GtkWidget* w) {
    return ADW_IS_ACTION_ROW(w) && gtk_widget_get_mapped(w) &&
           title == adw_preferences_row_get_title(ADW_PREFERENCES_ROW(w));
  });
}

GtkWidget* focus_of(GtkWidget* about) { return gtk_root_get_focus(GTK_ROOT(about)); }

std::string describe(GtkWidget* widget) {
  if (widget == nullptr) return "nothing";
  std::string text = G_OBJECT_TYPE_NAME(widget);
  if (ADW_IS_PREFERENCES_ROW(widget))
    text += std::string(" '") + adw_preferences_row_get_title(ADW_PREFERENCES_ROW(widget)) + "'";
  if (!gtk_widget_get_mapped(widget)) text += ", not on screen";
  return text;
}

// A way back from a page to the first page.
struct BackWay {
  const char* name;
  void (*go_back)(GtkWidget* about);

  friend void PrintTo(const BackWay& way, std::ostream* out) { *out << way.name; }
};

const BackWay kBackWays[] = {
    {"AltLeft", [](GtkWidget* about) { press_keys(about, "alt+Left"); }},
    {"BackButtonByPointer", [](GtkWidget* about) { click(shown_with_action(about, "about.back")); }},
};

class AboutFocusTest : public WindowFixture, public ::testing::WithParamInterface<BackWay> {};

// Details opened, Tab to its Terms link, back, then Legal opened with the
// pointer: the focus is on what shows at each step, and Return on Legal
// goes back rather than opening the Terms link of the page left.
TEST_P(AboutFocusTest, TheFocusFollowsThePageThatShows) {
  AppState state = two_cities();
  state.lang = "en";
  GtkWidget* about = open_about_window(open(state));
  ASSERT_NE(about, nullptr);
  // Held: the checks below read it after a failure too.
  const GObjectPtr<GtkWidget> held = keep_object(about);

  GtkWidget* details_row = row_opening(about, "details");
  ASSERT_NE(details_row, nullptr);
  click(details_row);
  GtkWidget* back = nullptr;
  ASSERT_TRUE(run_until([&] { return (back = shown_with_action(about, "about.back")); })) << "no Details page";
  EXPECT_EQ(focus_of(about), back) << "the focus is on " << describe(focus_of(about));

  GtkWidget* terms = shown_row_titled(about, tr("settings.terms"));
  ASSERT_NE(terms, nullptr);
  for (int tabs = 0; tabs < 12 && focus_of(about) != terms; ++tabs) press_keys(about, "Tab");
  ASSERT_EQ(focus_of(about), terms) << "Tab never reached Terms";

  GetParam().go_back(about);
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(details_row); }))
      << "the first page never came back";
  EXPECT_EQ(focus_of(about), details_row) << "the focus is on " << describe(focus_of(about));

  GtkWidget* legal_row = row_opening(about, "legal");
  ASSERT_NE(legal_row, nullptr);
  click(legal_row);
  ASSERT_TRUE(run_until([&] { return (back = shown_with_action(about, "about.back")); })) << "no Legal page";
  EXPECT_EQ(focus_of(about), back) << "the focus is on " << describe(focus_of(about));

  press_keys(about, "Return");
  EXPECT_TRUE(run_until([&] { return gtk_widget_get_mapped(legal_row); }))
      << "Return did not go back; the focus is on " << describe(focus_of(about));
  EXPECT_EQ(focus_of(about), legal_row) << "the focus is on " << describe(focus_of(about));

  gtk_window_destroy(GTK_WINDOW(about));
}

INSTANTIATE_TEST_SUITE_P(BackWays, AboutFocusTest, ::testing::ValuesIn(kBackWays),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tav
