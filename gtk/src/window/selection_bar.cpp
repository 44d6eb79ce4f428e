/*
 * Builds the selection bar hidden and keeps references to its widgets in a SelectionBar, which
 * show_selection later reads, so the bar must be built before it is shown. The bar holds the
 * summary label, a linked copy group (a copy button plus a menu button that opens the given
 * popover) and a clear button. show_selection either hides the bar or writes the escaped city in
 * bold followed by the summary text.
 */
#include "window/selection_bar.hpp"

#include <glib.h>

#include <string>

#include "window/widget_build.hpp"

namespace tav {

void build_selection_bar(SelectionBar& selection_bar, GtkWidget* copy_popover) {
  GtkWidget* bar = with_class(hbox(6), "sel-info");
  gtk_widget_set_hexpand(bar, TRUE);
  // Hidden from the start; show_selection makes it visible only once there is a selection.
  gtk_widget_set_visible(bar, FALSE);
  GtkWidget* label = label_x0();
  gtk_widget_set_hexpand(label, TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  // The copy button and the menu button sit in one linked group.
  GtkWidget* split = with_class(with_class(hbox(0), "linked"), "copy-split");
  gtk_widget_set_valign(split, GTK_ALIGN_CENTER);
  GtkWidget* copy = with_class(gtk_button_new(), "copy-btn");
  GtkWidget* copy_content = hbox(5);
  GtkWidget* copy_label = gtk_label_new("");
  append_all(copy_content, {decorative_icon("edit-copy-symbolic"), copy_label});
  gtk_button_set_child(GTK_BUTTON(copy), copy_content);
  GtkWidget* more = with_class(gtk_menu_button_new(), "copy-more");
  gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(more), "pan-down-symbolic");
  gtk_menu_button_set_popover(GTK_MENU_BUTTON(more), copy_popover);
  append_all(split, {copy, more});
  GtkWidget* clear = with_class(gtk_button_new_from_icon_name("window-close-symbolic"), "flat");
  gtk_widget_set_valign(clear, GTK_ALIGN_CENTER);
  gtk_widget_set_tooltip_text(clear, "");
  set_accessible_label(clear, "");
  append_all(bar, {label, split, clear});

  // These stored references are how show_selection and other code reach the bar's widgets later.
  selection_bar.bar = keep_object(bar);
  selection_bar.label = keep_object(label);
  selection_bar.copy_button = keep_object(copy);
  selection_bar.copy_label = keep_object(copy_label);
  selection_bar.copy_more = keep_object(more);
  selection_bar.clear_button = keep_object(clear);
}

void show_selection(const SelectionBar& selection_bar, const std::optional<SelectionInfo>& info) {
  if (!info) {
    gtk_widget_set_visible(selection_bar.bar.get(), FALSE);
    return;
  }
  // Both parts are escaped, so markup characters in a city name or a summary show as plain text.
  g_autofree char* city = g_markup_escape_text(info->city.c_str(), -1);
  g_autofree char* text = g_markup_escape_text(info->text.c_str(), -1);
  // No separator is added: for the city "Oslo" and the text " 10:00" the markup is "<b>Oslo</b>
  // 10:00".
  const std::string markup = std::string("<b>") + city + "</b>" + text;
  gtk_label_set_markup(GTK_LABEL(selection_bar.label.get()), markup.c_str());
  gtk_widget_set_visible(selection_bar.bar.get(), TRUE);
}

}  // namespace tav
