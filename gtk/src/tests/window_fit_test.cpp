// The window's size on screens of several sizes (the runner picks the
// screen through TAV_SCREEN): the first size stays within the screen less a
// margin, and more rows grow the window up to that limit, never beyond and
// never smaller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/window_driver.hpp"
#include "window/commit.hpp"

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

AppState two_cities() {
  AppState state;
  state.cities = {new_city_entry("Berlin", "Europe/Berlin"), new_city_entry("Tokyo", "Asia/Tokyo")};
  return state;
}

class FitTest : public WindowFixture {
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

TEST_F(FitTest, TheFirstSizeStaysWithinTheScreen) {
  MainWindow& w = open(two_cities());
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

TEST_F(FitTest, MoreRowsGrowTheWindowUpToTheScreenAndFewerDoNotShrinkIt) {
  MainWindow& w = open(two_cities());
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

}  // namespace
}  // namespace tav
