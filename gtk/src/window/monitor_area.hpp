#pragma once
// Where on screen the window's menus and the window itself may extend: the
// work area of the monitor the window is on.
#include <gtk/gtk.h>

#include <optional>

namespace tav {

struct ScreenArea {
  int width = 0;
  int height = 0;
};

// The monitor the widget's surface is on; the display's first monitor while
// the surface is on none (not yet shown, or dragged off every screen);
// nothing when the display reports no monitor at all.
std::optional<ScreenArea> monitor_area(GtkWidget* widget);

// The part of that monitor left to windows: panels and docks excluded where
// the desktop announces them (on X11), else the whole monitor.
std::optional<ScreenArea> monitor_work_area(GtkWidget* widget);

}  // namespace tav
