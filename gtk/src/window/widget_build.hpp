#pragma once
// Small builders the window's widget tree and its rows share.
#include <gtk/gtk.h>

#include <initializer_list>
#include <string>

namespace tav {

inline GtkWidget* hbox(int spacing) { return gtk_box_new(GTK_ORIENTATION_HORIZONTAL, spacing); }
inline GtkWidget* vbox(int spacing) { return gtk_box_new(GTK_ORIENTATION_VERTICAL, spacing); }

inline GtkWidget* with_class(GtkWidget* widget, const char* css_class) {
  gtk_widget_add_css_class(widget, css_class);
  return widget;
}

// A label aligned to the start of its line, the way every text here sits.
inline GtkWidget* label_x0(const std::string& text = {}, const char* css_class = nullptr) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  if (css_class != nullptr) gtk_widget_add_css_class(label, css_class);
  return label;
}

inline void append(GtkWidget* box, GtkWidget* child) { gtk_box_append(GTK_BOX(box), child); }

inline void append_all(GtkWidget* box, std::initializer_list<GtkWidget*> children) {
  for (GtkWidget* child : children) gtk_box_append(GTK_BOX(box), child);
}

inline void set_accessible_label(GtkWidget* widget, const std::string& text) {
  gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 text.c_str(), -1);
}

}  // namespace tav
