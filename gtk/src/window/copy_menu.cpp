#include "window/copy_menu.hpp"

#include <utility>

#include "window/widget_build.hpp"

namespace tav {
namespace {

const CopyFormat kCopyFormats[] = {CopyFormat::full, CopyFormat::oneLine, CopyFormat::calendar};

CopyFormatItem build_format_item(CopyFormat format) {
  GtkWidget* button = button_with_role(GTK_ACCESSIBLE_ROLE_MENU_ITEM_RADIO);
  gtk_widget_add_css_class(button, "flat");
  gtk_widget_add_css_class(button, "cm-item");
  GtkWidget* content = vbox(4);
  GtkWidget* line = hbox(8);
  GtkWidget* check = with_class(gtk_image_new_from_icon_name("object-select-symbolic"), "cm-check");
  gtk_widget_set_opacity(check, 0);
  GtkWidget* name = with_class(label_x0(), "cm-name");
  GtkWidget* hint = with_class(label_x0(), "cm-hint");
  append_all(line, {check, name, hint});
  GtkWidget* preview = with_class(label_x0(), "cm-preview");
  gtk_label_set_wrap(GTK_LABEL(preview), TRUE);
  gtk_label_set_wrap_mode(GTK_LABEL(preview), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(preview), 52);
  gtk_label_set_width_chars(GTK_LABEL(preview), 40);
  append_all(content, {line, preview});
  gtk_button_set_child(GTK_BUTTON(button), content);

  CopyFormatItem item;
  item.button = keep_object(button);
  item.check = keep_object(check);
  item.name = keep_object(name);
  item.hint = keep_object(hint);
  item.preview = keep_object(preview);
  item.format = format;
  return item;
}

}  // namespace

void build_copy_menu(CopyMenu& menu) {
  GtkWidget* popover = with_class(gtk_popover_new(), "copy-menu");
  gtk_popover_set_position(GTK_POPOVER(popover), GTK_POS_BOTTOM);
  GtkWidget* box = with_class(vbox(2), "copy-menu");
  gtk_widget_set_size_request(box, 400, -1);
  GtkWidget* share_head = with_class(label_x0(), "cm-head");
  GtkWidget* share_button = button_with_role(GTK_ACCESSIBLE_ROLE_MENU_ITEM);
  gtk_widget_add_css_class(share_button, "flat");
  gtk_widget_add_css_class(share_button, "cm-link");
  GtkWidget* share_line = hbox(10);
  GtkWidget* share_icon =
      with_class(gtk_image_new_from_icon_name("tavimoren-link-symbolic"), "cm-link-icon");
  GtkWidget* share_texts = vbox(1);
  GtkWidget* share_name = with_class(label_x0(), "cm-name");
  GtkWidget* share_hint = with_class(label_x0(), "cm-hint");
  gtk_label_set_wrap(GTK_LABEL(share_hint), TRUE);
  append_all(share_texts, {share_name, share_hint});
  append_all(share_line, {share_icon, share_texts});
  gtk_button_set_child(GTK_BUTTON(share_button), share_line);
  GtkWidget* separator = with_class(gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), "cm-sep");
  GtkWidget* lang_line = with_class(hbox(8), "cm-lang");
  GtkWidget* lang_head = with_class(label_x0(), "cm-head");
  gtk_widget_set_hexpand(lang_head, TRUE);
  gtk_widget_set_valign(lang_head, GTK_ALIGN_CENTER);
  GtkWidget* lang_drop = with_class(
      gtk_drop_down_new(G_LIST_MODEL(gtk_string_list_new(nullptr)), nullptr), "cm-lang-drop");
  gtk_widget_set_valign(lang_drop, GTK_ALIGN_CENTER);
  append_all(lang_line, {lang_head, lang_drop});
  GtkWidget* formats_head = with_class(label_x0(), "cm-head");
  append_all(box, {share_head, share_button, separator, lang_line, formats_head});
  for (CopyFormat format : kCopyFormats) {
    menu.format_items.push_back(build_format_item(format));
    append(box, menu.format_items.back().button.get());
  }
  gtk_popover_set_child(GTK_POPOVER(popover), box);

  menu.popover = keep_object(popover);
  menu.share_head = keep_object(share_head);
  menu.share_button = keep_object(share_button);
  menu.share_icon = keep_object(share_icon);
  menu.share_name = keep_object(share_name);
  menu.share_hint = keep_object(share_hint);
  menu.lang_head = keep_object(lang_head);
  menu.lang_drop = keep_object(lang_drop);
  menu.formats_head = keep_object(formats_head);
}

}  // namespace tav
