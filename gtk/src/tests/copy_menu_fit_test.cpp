// The copy menu on screens of several sizes (the runner picks the screen
// through TAV_SCREEN), with five cities and a selection across midnight, so
// the calendar preview is long: the menu never grows past the screen, its
// previews are whole, what does not fit scrolls, and "Copy link" is reached
// by keys and by the pointer and copies the link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "share/share_link.hpp"
#include "state/state.hpp"
#include "tests/screen_geometry.hpp"
#include "tests/window_driver.hpp"
#include "window/render_rows.hpp"

namespace tav {
namespace {

using namespace testing_window;

AppState five_cities(CopyFormat format) {
  AppState state;
  state.lang = "en";
  state.copyFormat = format;
  state.cities = {
      new_city_entry("Berlin", "Europe/Berlin"), new_city_entry("New York", "America/New_York"),
      new_city_entry("Tokyo", "Asia/Tokyo"), new_city_entry("Sydney", "Australia/Sydney"),
      new_city_entry("Los Angeles", "America/Los_Angeles")};
  return state;
}

class CopyMenuFitTest : public WindowFixture {
 protected:
  MainWindow& open_with_selection(CopyFormat format) {
    MainWindow& w = open(five_cities(format));
    // 22:00 to 02:00 in Berlin, the day after the axis starts.
    const Instant start = w.engine.timeline.start + 46 * kMsPerHour;
    w.engine.selection = Selection{start, start + 4 * kMsPerHour, 0};
    render_rows(window_);
    // The window has its final size before anything is clicked.
    finish_fitting();
    EXPECT_TRUE(run_until([&] {
      return gtk_widget_get_mapped(w.selection_bar.copy_more.get()) && !w.fitting.timer.pending();
    }));
    return w;
  }

  GtkWidget* popover() const { return window_->copy_menu.popover.get(); }
  GtkWidget* scroller() const { return window_->copy_menu.scroller.get(); }
  GtkWidget* share_button() const { return window_->copy_menu.share_button.get(); }
  GtkAdjustment* scroll() const {
    return gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller()));
  }
  bool scrolls() const {
    return gtk_adjustment_get_upper(scroll()) > gtk_adjustment_get_page_size(scroll()) + 0.5;
  }
  GtkWidget* focus() const { return gtk_root_get_focus(GTK_ROOT(window_->window.get())); }

  // Opened with the pointer, as a person does, and laid out on screen.
  void open_menu() {
    // A pointer already where the click goes would never report the move
    // the click waits for.
    run_command({"xdotool", "mousemove", "0", "0"});
    click(window_->selection_bar.copy_more.get());
    ASSERT_TRUE(run_until([&] {
      return gtk_widget_get_mapped(share_button()) && gtk_widget_get_height(scroller()) > 0 &&
             gtk_adjustment_get_page_size(scroll()) > 0;
    })) << gtk_widget_get_mapped(share_button())
        << " " << gtk_widget_get_height(scroller()) << " " << gtk_adjustment_get_page_size(scroll())
        << " " << gtk_adjustment_get_upper(scroll()) << " " << gtk_widget_get_visible(popover());
  }

  // The entry shows in the part of the menu on screen: whole, or from its
  // top when it is taller than that part (a long calendar preview on the
  // smallest screen).
  bool in_view(GtkWidget* entry) const {
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(entry, scroller(), &bounds)) return false;
    const float view = static_cast<float>(gtk_widget_get_height(scroller()));
    const float top = bounds.origin.y;
    const float bottom = top + bounds.size.height;
    return top >= -0.5f && (bottom <= view + 0.5f || top <= 0.5f);
  }

  // Presses `key` until the focus is on "Copy link"; false when it never is.
  bool move_focus_to_link(const std::string& key) {
    for (int i = 0; i < 8 && focus() != share_button(); ++i) {
      GtkWidget* before = focus();
      press_keys(popover(), key);
      run_until([&] { return focus() != before; });
    }
    return focus() == share_button();
  }

  // The link "Copy link" puts on the clipboard, with the menu closed after.
  void expect_link_copied() {
    const std::string expected = share_url(tr_in(english_language(), "settings.visitUrl"),
                                           window_->engine, 0, window_->engine.selection);
    EXPECT_TRUE(run_until([&] { return !gtk_widget_get_visible(popover()); }));
    EXPECT_EQ(read_clipboard("UTF8_STRING").out, expected);
    EXPECT_EQ(events_.named("share_link_copied").size(), 1u);
  }
};

TEST_F(CopyMenuFitTest, TheMenuStaysOnTheScreenWithEveryPreviewWhole) {
  MainWindow& w = open_with_selection(CopyFormat::full);
  open_menu();
  const ScreenSize screen = screen_of_this_run();
  const ScreenRect menu = widget_on_screen(popover());
  EXPECT_GE(menu.y, 0);
  EXPECT_LE(menu.bottom(), screen.height);
  EXPECT_LE(menu.height, screen.height);

  // What is not shown scrolls, and only then: here the previews together are
  // taller than the two smaller screens.
  int content_height = 0;
  gtk_widget_measure(gtk_scrolled_window_get_child(GTK_SCROLLED_WINDOW(scroller())),
                     GTK_ORIENTATION_VERTICAL, gtk_widget_get_width(scroller()), nullptr,
                     &content_height, nullptr, nullptr);
  EXPECT_EQ(scrolls(), content_height > gtk_widget_get_height(scroller()));
  if (screen.height <= 700) {
    EXPECT_TRUE(scrolls());
  }

  for (const CopyFormatItem& item : w.copy_menu.format_items) {
    SCOPED_TRACE(std::string(copy_format_text(item.format)));
    GtkWidget* preview = item.preview.get();
    EXPECT_THAT(gtk_label_get_text(GTK_LABEL(preview)), ::testing::HasSubstr("Sydney"));
    // The text laid out at the width the preview got fits the height it got.
    int text_width = 0;
    int text_height = 0;
    pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(preview)), &text_width,
                                &text_height);
    EXPECT_GT(text_height, 0);
    EXPECT_LE(text_height, gtk_widget_get_height(preview));
    EXPECT_LE(text_width, gtk_widget_get_width(preview));
  }
  // The calendar copy runs over two days.
  const std::string calendar =
      gtk_label_get_text(GTK_LABEL(w.copy_menu.format_items[2].preview.get()));
  EXPECT_GE(std::count(calendar.begin(), calendar.end(), '\n'), 7);
}

TEST_F(CopyMenuFitTest, CopyLinkIsReachedWithTheArrowKeys) {
  MainWindow& w = open_with_selection(CopyFormat::calendar);
  open_menu();
  // The saved format has the focus.
  ASSERT_EQ(focus(), w.copy_menu.format_items[2].button.get());

  // Down from the last entry wraps round to the link at the top.
  ASSERT_TRUE(move_focus_to_link("Down"));
  EXPECT_TRUE(run_until([&] { return in_view(share_button()); }));
  press_keys(popover(), "Return");
  expect_link_copied();
}

TEST_F(CopyMenuFitTest, CopyLinkIsReachedWithShiftTab) {
  MainWindow& w = open_with_selection(CopyFormat::calendar);
  open_menu();
  ASSERT_EQ(focus(), w.copy_menu.format_items[2].button.get());
  // Back through the formats and the copy language.
  ASSERT_TRUE(move_focus_to_link("shift+Tab"));
  EXPECT_TRUE(run_until([&] { return in_view(share_button()); }));
  press_keys(popover(), "space");
  expect_link_copied();
}

TEST_F(CopyMenuFitTest, CopyLinkIsReachedWithTheWheelAndClicked) {
  open_with_selection(CopyFormat::calendar);
  open_menu();
  // Over the menu, the wheel scrolls it up to the link.
  const ScreenRect menu = widget_on_screen(scroller());
  run_command({"xdotool", "mousemove", "--sync", std::to_string(menu.x + menu.width / 2),
               std::to_string(menu.y + menu.height / 2)});
  for (int i = 0; i < 40 && !in_view(share_button()); ++i) {
    const double before = gtk_adjustment_get_value(scroll());
    run_command({"xdotool", "click", "4"});
    run_until([&] { return gtk_adjustment_get_value(scroll()) != before; }, 1000);
  }
  ASSERT_TRUE(in_view(share_button()));
  click(share_button());
  expect_link_copied();
}

}  // namespace
}  // namespace tav
