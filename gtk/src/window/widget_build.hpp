#pragma once
// Small builders the window's widget tree and its rows share.
#include <gtk/gtk.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "lib/gobject_ptr.hpp"
#include "lib/signals.hpp"
#include "lib/widget_children.hpp"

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

// The name a screen reader announces for `widget`, and the only one: GTK 4.8
// has a button showing an icon labelled by that icon, whose name is its type
// ("GtkImage"), and a screen reader reads a widget's labels before its name.
inline void set_accessible_label(GtkWidget* widget, const std::string& text) {
  gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 text.c_str(), -1);
  if (GTK_IS_BUTTON(widget) && gtk_button_get_icon_name(GTK_BUTTON(widget)) != nullptr) {
    gtk_accessible_reset_relation(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_RELATION_LABELLED_BY);
  }
}

// A drop-down is announced through the button inside it, which is what
// takes the focus, and its choices through the list its popover opens; the
// toolkit names neither after the drop-down, so all three get the label.
inline void set_drop_down_label(GtkWidget* drop_down, const std::string& text) {
  set_accessible_label(drop_down, text);
  for (GType type : {GTK_TYPE_TOGGLE_BUTTON, GTK_TYPE_LIST_VIEW}) {
    if (GtkWidget* part = descendant_of_type(drop_down, type)) set_accessible_label(part, text);
  }
}

// The whole text in upper case, as headings show it.
inline std::string upper_text(const std::string& text) {
  g_autofree char* up = g_utf8_strup(text.c_str(), static_cast<gssize>(text.size()));
  return up;
}

inline void set_text_if_changed(GtkWidget* label, const std::string& text) {
  if (g_strcmp0(gtk_label_get_text(GTK_LABEL(label)), text.c_str()) != 0) {
    gtk_label_set_text(GTK_LABEL(label), text.c_str());
  }
}

// Setting a tooltip always re-queries it, so a render that changes nothing
// leaves it alone. The toolkit keeps an empty tooltip as none.
inline void set_tooltip_if_changed(GtkWidget* widget, const std::string& text) {
  const char* current = gtk_widget_get_tooltip_text(widget);
  if (text != (current != nullptr ? current : ""))
    gtk_widget_set_tooltip_text(widget, text.c_str());
}

// Pops `popover` down when `inside`, one of its own children, emits
// `signal`. The popover is held weakly: a strong reference from a child's
// handler would keep the popover, and so the handler, alive for ever.
inline void popdown_on(GtkWidget* inside, const char* signal, GtkWidget* popover) {
  auto weak = std::make_shared<WeakObject>(popover);
  connect_plain(inside, signal, [weak] {
    if (auto p = weak->get<GtkPopover>()) gtk_popover_popdown(p.get());
  });
}

// Buttons whose role is not a plain button must get it at creation.
inline GtkWidget* button_with_role(GtkAccessibleRole role) {
  return GTK_WIDGET(g_object_new(GTK_TYPE_BUTTON, "accessible-role", role, nullptr));
}

// A popover is announced as what it holds, a menu or a dialog; without a
// role it is a nameless part the toolkit names after its type.
inline GtkWidget* popover_with_role(GtkAccessibleRole role) {
  return GTK_WIDGET(g_object_new(GTK_TYPE_POPOVER, "accessible-role", role, nullptr));
}

// Keeps `widget` and everything in it out of the accessible tree (or brings
// it back) while it stays in the widget tree, unseen.
inline void hide_from_listeners(GtkWidget* widget, bool hidden) {
  gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_HIDDEN,
                              static_cast<gboolean>(hidden), -1);
}

// An overlay only arranges its children, as a box does, and is announced as
// a group like one; the toolkit gives it no role and names it after its type.
inline GtkWidget* overlay_group() {
  return GTK_WIDGET(
      g_object_new(GTK_TYPE_OVERLAY, "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr));
}

// An icon beside a control's own words, whose name says it all: kept out of
// the accessible tree, as the toolkit keeps the icon of an icon button.
inline GtkWidget* decorative_icon(const char* icon_name) {
  return GTK_WIDGET(g_object_new(GTK_TYPE_IMAGE, "icon-name", icon_name, "accessible-role",
                                 GTK_ACCESSIBLE_ROLE_PRESENTATION, nullptr));
}

}  // namespace tav
