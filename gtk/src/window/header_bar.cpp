/*
 * Builds the window's header bar: the logo as title, an add button whose popover is the one passed
 * in, and at the end a box holding the language pill (a globe icon beside a label) and the main
 * menu button. The widgets the rest of the window reads or changes later are kept in `header` as
 * references, and the bar itself is returned for the caller to place.
 */
#include "window/header_bar.hpp"

#include <adwaita.h>

#include "brand/logo.hpp"
#include "window/widget_build.hpp"

namespace tav {

GtkWidget* build_header_bar(HeaderBar& header, GtkWidget* search_popover) {
  GtkWidget* bar = adw_header_bar_new();
  adw_header_bar_set_title_widget(ADW_HEADER_BAR(bar), logo_new());

  GtkWidget* add_button = gtk_menu_button_new();
  gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(add_button), "list-add-symbolic");
  gtk_menu_button_set_popover(GTK_MENU_BUTTON(add_button), search_popover);
  adw_header_bar_pack_start(ADW_HEADER_BAR(bar), add_button);

  GtkWidget* end_box = hbox(6);
  GtkWidget* lang_button = with_class(gtk_menu_button_new(), "lang-pill");
  gtk_widget_set_valign(lang_button, GTK_ALIGN_CENTER);
  GtkWidget* lang_content = hbox(5);
  GtkWidget* globe = decorative_icon("tavimoren-globe-symbolic");
  gtk_image_set_pixel_size(GTK_IMAGE(globe), 14);
  // Starts empty; the label is kept in `header` below so its text can be set later without
  // rebuilding the pill.
  GtkWidget* lang_label = gtk_label_new("");
  append_all(lang_content, {globe, lang_label});
  gtk_menu_button_set_child(GTK_MENU_BUTTON(lang_button), lang_content);
  GtkWidget* menu_button = gtk_menu_button_new();
  gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(menu_button), "open-menu-symbolic");
  // Marked primary, so the toolkit's F10 binding opens this menu.
  gtk_menu_button_set_primary(GTK_MENU_BUTTON(menu_button), TRUE);
  append_all(end_box, {lang_button, menu_button});
  adw_header_bar_pack_end(ADW_HEADER_BAR(bar), end_box);

  header.add_button = keep_object(add_button);
  header.lang_button = keep_object(lang_button);
  header.lang_label = keep_object(lang_label);
  header.menu_button = keep_object(menu_button);
  header.end_box = keep_object(end_box);
  return bar;
}

}  // namespace tav
