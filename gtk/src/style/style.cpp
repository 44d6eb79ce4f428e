/*
 * Keeps one CSS provider on the display and loads into it the sheet built from the light or dark
 * palette. reload_css does nothing until install_css has created the provider. After that, the
 * dark-flag notification reloads the sheet whenever the appearance changes, and install_style runs
 * both steps for the default display.
 */
#include "style/style.hpp"

#include <adwaita.h>

#include <string>

namespace tav {
namespace {

// Only the main thread ever creates it; kept until exit.
thread_local GtkCssProvider* css_provider = nullptr;

void on_dark_changed(GObject*, GParamSpec*, gpointer) { reapply_css(); }

}  // namespace

void install_css(GdkDisplay* display) {
  // A second call adds no second provider and no second dark-flag handler.
  if (css_provider != nullptr) return;
  css_provider = gtk_css_provider_new();
  gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(css_provider),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_signal_connect(adw_style_manager_get_default(), "notify::dark", G_CALLBACK(on_dark_changed),
                   nullptr);
}

void reload_css(bool dark) {
  if (css_provider == nullptr) return;
  // The template is read and filled again on every reload.
  const std::string css = build_css_text(dark ? dark_palette() : light_palette());
#if GTK_CHECK_VERSION(4, 12, 0)
  gtk_css_provider_load_from_string(css_provider, css.c_str());
#else
  // This branch passes the length explicitly instead of relying on a terminating null.
  gtk_css_provider_load_from_data(css_provider, css.data(), static_cast<gssize>(css.size()));
#endif
}

void reapply_css() { reload_css(adw_style_manager_get_dark(adw_style_manager_get_default())); }

void install_style() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return;
  install_css(display);
  reapply_css();
}

// The flag is read at the moment of the call, not taken from the sheet that is loaded.
const Palette& current_palette() {
  return adw_style_manager_get_dark(adw_style_manager_get_default()) ? dark_palette()
                                                                     : light_palette();
}

}  // namespace tav
