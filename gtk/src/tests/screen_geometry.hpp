#pragma once
// Where widgets and popovers lie on the X screen, and the screen this run
// has (the runner picks it through TAV_SCREEN).
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/window_driver.hpp"

namespace tav::testing_window {

struct ScreenSize {
  int width = 1280;
  int height = 900;
};

inline ScreenSize screen_of_this_run() {
  ScreenSize screen;
  if (const char* text = std::getenv("TAV_SCREEN")) {
    std::sscanf(text, "%dx%d", &screen.width, &screen.height);
  }
  return screen;
}

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int bottom() const { return y + height; }
};

// The X window of a surface, as the X server places it on the screen.
inline ScreenRect x_window_on_screen(unsigned long xid) {
  const std::string info = run_command({"xwininfo", "-id", std::to_string(xid)}).out;
  auto number_after = [&info](const char* key) {
    const std::size_t at = info.find(key);
    EXPECT_NE(at, std::string::npos) << info;
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + std::string(key).size());
  };
  return {number_after("Absolute upper-left X:"), number_after("Absolute upper-left Y:"),
          number_after("Width:"), number_after("Height:")};
}

// The widget's own area on the screen (a popover's shadow left out).
inline ScreenRect widget_on_screen(GtkWidget* widget) {
  GtkNative* native = gtk_widget_get_native(widget);
  graphene_rect_t bounds;
  EXPECT_TRUE(gtk_widget_compute_bounds(widget, GTK_WIDGET(native), &bounds));
  double dx = 0;
  double dy = 0;
  gtk_native_get_surface_transform(native, &dx, &dy);
  const ScreenRect surface = x_window_on_screen(x_window_of(widget));
  return {surface.x + static_cast<int>(dx + bounds.origin.x),
          surface.y + static_cast<int>(dy + bounds.origin.y), static_cast<int>(bounds.size.width),
          static_cast<int>(bounds.size.height)};
}

}  // namespace tav::testing_window
