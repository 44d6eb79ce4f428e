#include "window/monitor_area.hpp"

#include "lib/gobject_ptr.hpp"

// Last: Xlib's macros (None, Bool) would break the headers above.
#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace tav {
namespace {

// gdk_display_get_monitor_at_surface gives no monitor for a surface that lies
// on none, and the geometry of a missing monitor is a toolkit critical.
GObjectPtr<GdkMonitor> monitor_of(GtkWidget* widget) {
  GdkDisplay* display = gtk_widget_get_display(widget);
  if (GtkNative* native = gtk_widget_get_native(widget)) {
    if (GdkSurface* surface = gtk_native_get_surface(native)) {
      if (GdkMonitor* monitor = gdk_display_get_monitor_at_surface(display, surface)) {
        return keep_object(monitor);
      }
    }
  }
  auto first = adopt_object(
      static_cast<GObject*>(g_list_model_get_item(gdk_display_get_monitors(display), 0)));
  if (!first || !GDK_IS_MONITOR(first.get())) return {};
  return keep_object(GDK_MONITOR(first.get()));
}

}  // namespace

std::optional<ScreenArea> monitor_area(GtkWidget* widget) {
  const GObjectPtr<GdkMonitor> monitor = monitor_of(widget);
  if (!monitor) return std::nullopt;
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor.get(), &geometry);
  return ScreenArea{geometry.width, geometry.height};
}

std::optional<ScreenArea> monitor_work_area(GtkWidget* widget) {
  const GObjectPtr<GdkMonitor> monitor = monitor_of(widget);
  if (!monitor) return std::nullopt;
  GdkRectangle area;
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_MONITOR(monitor.get())) {
    gdk_x11_monitor_get_workarea(monitor.get(), &area);
    return ScreenArea{area.width, area.height};
  }
#endif
  // Wayland tells clients no work area; the caller keeps a margin.
  gdk_monitor_get_geometry(monitor.get(), &area);
  return ScreenArea{area.width, area.height};
}

}  // namespace tav
