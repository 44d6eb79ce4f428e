// The menus as they show on the screen: the main menu's footer reads in the
// language's direction, and the popovers open quietly while the window lies
// partly off the screen (the runner fails the program on any toolkit
// critical, such as the geometry of a missing monitor).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "state/state.hpp"
#include "tests/screen_geometry.hpp"
#include "tests/window_driver.hpp"
#include "window/commit.hpp"
#include "window/render_rows.hpp"

namespace tav {
namespace {

using namespace testing_window;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

AppState two_cities(const char* lang) {
  AppState state = testing_window::two_cities();
  state.lang = lang;
  return state;
}

class MenusOnScreenTest : public WindowFixture {
 protected:
  // Opens the main menu with the pointer and reads its footer: one label per
  // part, each following the one before in the language's reading order.
  void expect_footer_in_reading_order(const char* lang, bool right_to_left) {
    MainWindow& w = open(two_cities(lang));
    ASSERT_EQ(gtk_widget_get_default_direction(),
              right_to_left ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);
    click(w.header.menu_button.get());
    GtkWidget* footer = nullptr;
    ASSERT_TRUE(run_until([&] {
      footer = find_by_class(popover_of(w.header.menu_button.get()), "menu-note");
      return footer != nullptr && gtk_widget_get_mapped(footer) && gtk_widget_get_width(footer) > 0;
    }));

    const Language& language = language_by_code(lang);
    std::vector<std::string> texts;
    std::vector<graphene_rect_t> places;
    for (GtkWidget* part = gtk_widget_get_first_child(footer); part != nullptr;
         part = gtk_widget_get_next_sibling(part)) {
      ASSERT_TRUE(GTK_IS_LABEL(part));
      texts.emplace_back(gtk_label_get_text(GTK_LABEL(part)));
      graphene_rect_t bounds;
      ASSERT_TRUE(gtk_widget_compute_bounds(part, footer, &bounds));
      places.push_back(bounds);
    }
    // The separators stand on their own, never inside a part.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_THAT(texts[0], StartsWith("Tavimoren "));
    EXPECT_THAT(texts[0], Not(HasSubstr("\u00B7")));
    EXPECT_EQ(texts[1], " \u00B7 ");
    EXPECT_EQ(texts[2], tr_in(language, "settings.privacy"));
    EXPECT_EQ(texts[3], " \u00B7 ");
    EXPECT_EQ(texts[4], tr_in(language, "settings.terms"));

    for (std::size_t i = 1; i < places.size(); ++i) {
      const float before_start = places[i - 1].origin.x;
      const float before_end = before_start + places[i - 1].size.width;
      const float start = places[i].origin.x;
      const float end = start + places[i].size.width;
      if (right_to_left) {
        EXPECT_LE(end, before_start + 0.5f) << texts[i];
      } else {
        EXPECT_GE(start, before_end - 0.5f) << texts[i];
      }
    }
  }
};

TEST_F(MenusOnScreenTest, TheFooterReadsVersionPrivacyTermsFromTheRightInArabic) {
  expect_footer_in_reading_order("ar", true);
}

TEST_F(MenusOnScreenTest, TheFooterReadsVersionPrivacyTermsFromTheLeftInEnglish) {
  expect_footer_in_reading_order("en", false);
}

// GTK 4.8 itself prints that critical when a popover's button lies off
// every monitor (its X11 popup placement asks for the work area of no
// monitor); here the window hangs off the screen with its buttons on it, and
// then lies wholly off it while the fitting runs.
TEST_F(MenusOnScreenTest, PopoversOpenQuietlyWithTheWindowPartlyOffTheScreen) {
  MainWindow& w = open(two_cities("en"));
  const Instant start = w.engine.timeline.start + 30 * kMsPerHour;
  w.engine.selection = Selection{start, start + 2 * kMsPerHour, 0};
  render_rows(window_);
  finish_fitting();
  ASSERT_TRUE(run_until([&] {
    return gtk_widget_get_mapped(w.selection_bar.copy_more.get()) && !w.fitting.timer.pending();
  }));

  const ScreenSize screen = screen_of_this_run();
  const unsigned long xid = x_window_of(w.window.get());
  auto move_window = [&](int x, int y) {
    run_command(
        {"xdotool", "windowmove", std::to_string(xid), std::to_string(x), std::to_string(y)});
    return run_until([&] {
      const ScreenRect now = x_window_on_screen(xid);
      return now.x == x && now.y == y;
    });
  };

  // Only the header and the day bar are left on the screen.
  ASSERT_TRUE(move_window(20, screen.height - 110));
  for (GtkWidget* button : {w.header.add_button.get(), w.header.lang_button.get(),
                            w.header.menu_button.get(), w.selection_bar.copy_more.get()}) {
    gtk_menu_button_popup(GTK_MENU_BUTTON(button));
    GtkWidget* popover = popover_of(button);
    EXPECT_TRUE(run_until([&] { return gtk_widget_get_mapped(popover); }));
    if (button == w.selection_bar.copy_more.get()) {
      // The copy menu keeps to the screen even hanging from its bottom edge.
      const ScreenRect place = widget_on_screen(popover);
      EXPECT_GE(place.y, 0);
      EXPECT_LE(place.bottom(), screen.height);
    }
    gtk_menu_button_popdown(GTK_MENU_BUTTON(button));
    EXPECT_TRUE(run_until([&] { return !gtk_widget_get_mapped(popover); }));
  }

  // On no monitor at all, a new row still fits the window to the first one.
  ASSERT_TRUE(move_window(screen.width + 200, 40));
  commit_state(window_, [](Engine& engine) {
    engine.state.cities.push_back(new_city_entry("Lima", "America/Lima"));
  });
  finish_fitting();
  EXPECT_LE(x_window_on_screen(xid).height, screen.height);
}

}  // namespace
}  // namespace tav
