#include "window/window_size.hpp"

#include <adwaita.h>

#include <algorithm>
#include <optional>

#include "window/main_window.hpp"

namespace tav {
namespace {

struct Size {
  int width;
  int height;
};

std::optional<Size> monitor_geometry(GtkWidget* window) {
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkMonitor* monitor = nullptr;
  if (GtkNative* native = gtk_widget_get_native(window)) {
    if (GdkSurface* surface = gtk_native_get_surface(native)) {
      monitor = gdk_display_get_monitor_at_surface(display, surface);
    }
  }
  GObjectPtr<GObject> first;
  if (monitor == nullptr) {
    first = adopt_object(static_cast<GObject*>(g_list_model_get_item(gdk_display_get_monitors(display), 0)));
    if (first && GDK_IS_MONITOR(first.get())) monitor = GDK_MONITOR(first.get());
  }
  if (monitor == nullptr) return std::nullopt;
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  return Size{geometry.width, geometry.height};
}

}  // namespace

void fit_initial_size(MainWindow& w) {
  GtkWidget* window = w.window.get();
  GtkWidget* content = adw_application_window_get_content(ADW_APPLICATION_WINDOW(window));
  int natural_width = 0, natural_height = 0;
  gtk_widget_measure(content, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &natural_width, nullptr,
                     nullptr);
  const Size monitor = monitor_geometry(window).value_or(Size{1280, 900});
  const int max_width = std::min(monitor.width, std::max(monitor.width - 64, 560));
  const int max_height = std::min(monitor.height, std::max(monitor.height - 64, 300));
  const int width = std::min(max_width, std::max(natural_width, 820));
  gtk_widget_measure(content, GTK_ORIENTATION_VERTICAL, width, nullptr, &natural_height, nullptr,
                     nullptr);
  const int height = std::min(max_height, std::max(natural_height, 420));
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
}

}  // namespace tav
