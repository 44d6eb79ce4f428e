/*
 * Adds or removes one CSS class on a widget by a flag.
 */
#pragma once
#include <gtk/gtk.h>

#include <string>
#include <string_view>

namespace tav {

inline void toggle_css_class(GtkWidget* widget, std::string_view css_class, bool on) {
  // Copied so the C call gets a NUL-terminated name, which a string_view need not end in.
  const std::string name(css_class);
  if (on) {
    gtk_widget_add_css_class(widget, name.c_str());
  } else {
    gtk_widget_remove_css_class(widget, name.c_str());
  }
}

}  // namespace tav
