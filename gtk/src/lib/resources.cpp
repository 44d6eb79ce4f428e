#include "lib/resources.hpp"

#include <gtk/gtk.h>

#include <cstring>
#include <mutex>

#include "zone/fatal.hpp"
#include "style/style.hpp"

// The generated bundle accessor is C.
extern "C" {
#include "tavimoren-resources.h"
}

namespace tav {

void register_resources() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Registers the bundle compiled into the program; the registration keeps
    // it alive until exit.
    tavimoren_register_resource();
    // Checked through a lookup, which waits for the registry's lock: the
    // bundle's own accessor reads it unlocked and can see nothing yet while
    // another thread is registering the pending bundles.
    if (!g_resources_get_info("/com/tavimoren/Tavimoren/brand/header-logo-light.svg",
                              G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr, nullptr)) {
      fatal_invariant("register resources");
    }
  });
}

void install_resources_and_style() {
  register_resources();
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) {
    install_style();
    return;
  }
  GtkIconTheme* theme = gtk_icon_theme_get_for_display(display);
  g_auto(GStrv) paths = gtk_icon_theme_get_resource_path(theme);
  bool present = false;
  for (char** p = paths; p != nullptr && *p != nullptr; ++p) {
    if (std::strcmp(*p, kIconResourcePath) == 0) present = true;
  }
  if (!present) gtk_icon_theme_add_resource_path(theme, kIconResourcePath);
  install_style();
}

}  // namespace tav
