// The window's size on screens of several sizes (the runner picks the
// screen through TAV_SCREEN), in a left-to-right and a right-to-left
// language: the first size stays within the screen less a margin, more rows
// grow the window up to that limit, never beyond and never smaller, and at
// that limit every text of every row still shows whole: the hour strips
// give up width, not the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/window_driver.hpp"
#include "view/view_position.hpp"
#include "window/commit.hpp"
#include "window/render_rows.hpp"

namespace tav {
namespace {

using namespace testing_window;

struct Screen {
  int width = 1280;
  int height = 900;
};

Screen screen_of_this_run() {
  Screen screen;
  if (const char* text = std::getenv("TAV_SCREEN")) {
    std::sscanf(text, "%dx%d", &screen.width, &screen.height);
  }
  return screen;
}

// The largest window the screen leaves room for, written out per screen.
Screen size_limit(Screen screen) {
  if (screen.width == 1000 && screen.height == 700) return {936, 636};
  if (screen.width == 600 && screen.height == 340) return {560, 300};
  if (screen.width == 1280 && screen.height == 900) return {1216, 836};
  ADD_FAILURE() << "no limits written for " << screen.width << "x" << screen.height;
  return screen;
}

AppState in_language(AppState state, const char* lang) {
  state.lang = lang;
  state.hour12 = true;
  return state;
}

class FitTest : public WindowFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    GdkMonitor* monitor =
        GDK_MONITOR(g_list_model_get_item(gdk_display_get_monitors(gdk_display_get_default()), 0));
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    g_object_unref(monitor);
    const Screen screen = screen_of_this_run();
    ASSERT_EQ(geometry.width, screen.width);
    ASSERT_EQ(geometry.height, screen.height);
    limit_ = size_limit(screen);
  }

  // The fitting checks every 60 ms and stops after six quiet checks or 30 in all.
  void let_the_fitting_settle() { finish_fitting(); }

  // The window's size on screen, as the X server has it.
  Screen on_screen() const {
    const std::string info =
        run_command({"xwininfo", "-id", std::to_string(x_window_of(window_->window.get()))}).out;
    Screen size{0, 0};
    if (const auto at = info.find("Width:"); at != std::string::npos) {
      std::sscanf(info.c_str() + at, "Width: %d", &size.width);
    }
    if (const auto at = info.find("Height:"); at != std::string::npos) {
      std::sscanf(info.c_str() + at, "Height: %d", &size.height);
    }
    return size;
  }
  int width() const { return on_screen().width; }
  int height() const { return on_screen().height; }

  Screen limit_;
};

TEST_P(FitTest, TheFirstSizeStaysWithinTheScreen) {
  MainWindow& w = open(in_language(two_cities(), GetParam()));
  int default_width = 0, default_height = 0;
  gtk_window_get_default_size(GTK_WINDOW(w.window.get()), &default_width, &default_height);
  // At least 820 x 420 where the screen has room for it.
  EXPECT_EQ(default_width, std::min(limit_.width, std::max(default_width, 820)));
  EXPECT_GE(default_height, std::min(limit_.height, 420));
  EXPECT_LE(default_width, limit_.width);
  EXPECT_LE(default_height, limit_.height);
  let_the_fitting_settle();
  EXPECT_LE(width(), limit_.width);
  EXPECT_LE(height(), limit_.height);
}

TEST_P(FitTest, MoreRowsGrowTheWindowUpToTheScreenAndFewerDoNotShrinkIt) {
  MainWindow& w = open(in_language(two_cities(), GetParam()));
  let_the_fitting_settle();
  const int first_height = height();
  const int first_width = width();

  const char* zones[] = {"America/New_York", "Europe/London", "Asia/Kolkata",  "Australia/Sydney",
                         "America/Lima",     "Africa/Cairo",  "Asia/Dubai",    "Pacific/Auckland",
                         "America/Denver",   "Europe/Moscow", "Asia/Shanghai", "America/Sao_Paulo"};
  for (const char* zone : zones) {
    commit_state(window_, [zone](Engine& engine) {
      engine.state.cities.push_back(new_city_entry(zone, zone));
    });
  }
  let_the_fitting_settle();
  GtkAdjustment* scroll =
      gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(w.rows.scroller.get()));
  const bool rows_hidden =
      gtk_adjustment_get_upper(scroll) > gtk_adjustment_get_page_size(scroll) + 0.5;
  // Fourteen rows do not fit on these screens: the window is as tall as the
  // screen allows, and some rows scroll.
  EXPECT_EQ(height(), limit_.height);
  EXPECT_TRUE(rows_hidden);
  EXPECT_GE(height(), first_height);
  EXPECT_GE(width(), first_width);
  EXPECT_LE(width(), limit_.width);

  const int grown_height = height();
  commit_state(window_, [](Engine& engine) { engine.state.cities.resize(2); });
  let_the_fitting_settle();
  EXPECT_EQ(height(), grown_height);
}

// The widest a row gets: the longest weekday ahead of the home city, both
// kinds of tag, fourteen rows so the list's scroll bar takes its share, the
// temporary row, and a selection across midnight, whose span texts are the
// longest time texts. The clock stands on a Wednesday at 10:30 PM in
// Berlin, so what the rows say is the same on every run, whatever the day
// and hour it starts at.
TEST_P(FitTest, AtTheLimitEveryTextOfEveryRowShowsWhole) {
  clock_ = std::make_shared<ManualClock>(days_from_civil(2023, 9, 27) * kMsPerDay +
                                         20 * kMsPerHour + 30 * kMsPerMinute);
  clock_->after_each = [this] {
    if (window_) next_frame(window_->window.get());
  };
  AppState state = in_language(six_cities(), GetParam());
  state.cities[2].tags = {Tag{TagKind::Person, "Ana"}, Tag{TagKind::Team, "Ops"}};
  const std::pair<const char*, const char*> more[] = {
      {"Kolkata", "Asia/Kolkata"},      {"Los Angeles", "America/Los_Angeles"},
      {"Auckland", "Pacific/Auckland"}, {"Sao Paulo", "America/Sao_Paulo"},
      {"Dubai", "Asia/Dubai"},          {"Cairo", "Africa/Cairo"},
      {"Kathmandu", "Asia/Kathmandu"},  {"St. John's", "America/St_Johns"}};
  for (const auto& [name, zone] : more) state.cities.push_back(new_city_entry(name, zone));
  MainWindow& w = open(state);
  const std::vector<DayMarker>& days = w.engine.timeline.days;
  ASSERT_GE(days.size(), 2u);
  const std::int64_t midnight = days[1].hour;
  commit_state(window_, [&](Engine& engine) {
    engine.pending = new_city_entry("Honolulu", "Pacific/Honolulu");
    set_selection(engine, Selection{tile_start(engine.timeline, midnight - 2),
                                    tile_start(engine.timeline, midnight + 2), 0});
  });
  ASSERT_EQ(w.rows.rows.size(), 15u);
  let_the_fitting_settle();

  EXPECT_LE(width(), limit_.width);
  EXPECT_LE(height(), limit_.height);
  for (const RowWidgets& row : w.rows.rows) {
    const char* city = gtk_label_get_text(GTK_LABEL(row.name.get()));
    // Every text in the name column, the city's name included, has the
    // room its letters take and is not shortened.
    find_widget(row.column.get(), [&](GtkWidget* widget) {
      if (GTK_IS_LABEL(widget) && gtk_widget_get_visible(widget)) {
        PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(widget));
        int text_width = 0;
        pango_layout_get_pixel_size(layout, &text_width, nullptr);
        EXPECT_GE(gtk_widget_get_width(widget), text_width)
            << city << ": " << gtk_label_get_text(GTK_LABEL(widget));
        EXPECT_FALSE(pango_layout_is_ellipsized(layout))
            << city << ": " << gtk_label_get_text(GTK_LABEL(widget));
      }
      return false;
    });
    EXPECT_GE(gtk_widget_get_width(row.strip.get()), 40) << city;
  }
  EXPECT_GE(w.strips->count, 1u);
}

INSTANTIATE_TEST_SUITE_P(Languages, FitTest, ::testing::Values("en", "ar"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace tav
