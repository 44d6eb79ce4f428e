// Every popover of the window opened with the pointer while the window lies
// against a side of the screen: in Arabic against the left side (where a
// window opens without a window manager, and where a maximized one lies),
// in English against the right. The card (the popover's visible content,
// its shadow margin left out) lies wholly on the screen, and in the copy
// menu the arrow of the copy-language list wholly shows.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <tuple>

#include "i18n/messages.hpp"
#include "state/state.hpp"
#include "tests/popover_openings.hpp"
#include "tests/screen_geometry.hpp"
#include "tests/window_driver.hpp"

namespace tav {
namespace {

using namespace testing_window;

enum class Side { left, right };

struct Placement {
  const char* lang;
  Side side;
};

std::ostream& operator<<(std::ostream& out, const Placement& placement) {
  return out << placement.lang << (placement.side == Side::left ? " at the left" : " at the right");
}

bool has_css_name(GtkWidget* widget, const char* name) {
  return std::strcmp(gtk_widget_get_css_name(widget), name) == 0;
}

GtkWidget* card_of(GtkWidget* popover) {
  GtkWidget* card = popover_card(popover);
  if (card == popover) ADD_FAILURE() << "a popover without contents";
  return card;
}

::testing::AssertionResult lies_within(const char* what, const ScreenRect& inner,
                                       const ScreenRect& outer) {
  if (inner.width > 0 && inner.height > 0 && inner.x >= outer.x &&
      inner.x + inner.width <= outer.x + outer.width && inner.y >= outer.y &&
      inner.bottom() <= outer.bottom()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << what << " at x " << inner.x << ".." << inner.x + inner.width << ", y " << inner.y
         << ".." << inner.bottom() << " is not within x " << outer.x << ".."
         << outer.x + outer.width << ", y " << outer.y << ".." << outer.bottom();
}

class PopoverEdgesTest : public WindowFixture,
                         public ::testing::WithParamInterface<std::tuple<Placement, Popover>> {
 protected:
  // The window in the placement's language against its side of the screen,
  // with a meeting chosen as a person does: typed into the add-city field,
  // then Return.
  MainWindow& open_placed(const Placement& placement) {
    AppState state = two_cities();
    state.lang = placement.lang;
    MainWindow& w = open(state);
    click(w.header.add_button.get());
    EXPECT_TRUE(run_until([&] { return gtk_widget_get_mapped(w.search.entry.get()); }));
    run_command({"xdotool", "type", "--delay", "15", "3pm tomorrow tokyo"});
    run_command({"xdotool", "key", "Return"});
    EXPECT_TRUE(run_until([&] {
      return w.engine.selection.has_value() && !gtk_widget_get_visible(w.search.popover.get()) &&
             gtk_widget_get_mapped(w.selection_bar.copy_more.get());
    }));
    finish_fitting();

    const unsigned long xid = x_window_of(w.window.get());
    const ScreenRect before = x_window_on_screen(xid);
    const int x = placement.side == Side::left ? 0 : screen_.width - before.width;
    run_command({"xdotool", "windowmove", std::to_string(xid), std::to_string(x), "0"});
    EXPECT_TRUE(run_until([&] {
      const ScreenRect now = x_window_on_screen(xid);
      return now.x == x && now.y == 0;
    }));
    // Away from where the add-city click left the pointer: a click there
    // again so soon would be the second of a double click.
    run_command({"xdotool", "mousemove", "0", "0"});
    return w;
  }

  ScreenSize screen_ = screen_of_this_run();
};

TEST_P(PopoverEdgesTest, TheCardLiesWhollyOnTheScreen) {
  const auto& [placement, which] = GetParam();
  MainWindow& w = open_placed(placement);
  GtkWidget* popover = opening_of(which).open(w);
  ASSERT_NE(popover, nullptr);

  const ScreenRect screen{0, 0, screen_.width, screen_.height};
  const ScreenRect card = widget_on_screen(card_of(popover));
  EXPECT_TRUE(lies_within("the card", card, screen));

  if (which == Popover::copyMenu) {
    GtkWidget* arrow = find_widget(w.copy_menu.lang_drop.get(),
                                   [](GtkWidget* widget) { return has_css_name(widget, "arrow"); });
    ASSERT_NE(arrow, nullptr);
    const ScreenRect shown = widget_on_screen(arrow);
    EXPECT_TRUE(lies_within("the copy-language list's arrow", shown, screen));
    // Within the part of the menu that shows, the scrolled entries' viewport.
    EXPECT_TRUE(lies_within("the copy-language list's arrow", shown,
                            widget_on_screen(w.copy_menu.scroller.get())));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Placed, PopoverEdgesTest,
    ::testing::Combine(::testing::Values(Placement{"ar", Side::left}, Placement{"en", Side::right}),
                       ::testing::Values(Popover::mainMenu, Popover::languageMenu, Popover::addCity,
                                         Popover::copyMenu, Popover::resetQuestion,
                                         Popover::copyLanguageList)),
    [](const ::testing::TestParamInfo<std::tuple<Placement, Popover>>& info) {
      const Placement& placement = std::get<0>(info.param);
      return std::string(placement.side == Side::left ? "ArabicAtTheLeft" : "EnglishAtTheRight") +
             "_" + opening_of(std::get<1>(info.param)).name;
    });

}  // namespace
}  // namespace tav
