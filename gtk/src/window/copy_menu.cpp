/*
 * Builds the copy menu's widgets and keeps the menu within the screen's height. build_copy_menu
 * stacks the link entry, a separator, the language row and one entry per format in a box, wraps
 * that in a scrolled viewport inside the popover, and stores references in CopyMenu; texts,
 * previews and the language list are left empty for the copy actions to fill.
 * limit_copy_menu_height caps the scrolled content so the popover, with its frame, fits the given
 * height less a margin at both edges; the copy actions call it each time the popover shows.
 */
#include "window/copy_menu.hpp"

#include <algorithm>
#include <utility>

#include "window/drop_down_items.hpp"
#include "window/widget_build.hpp"

namespace tav {
namespace {

// This order is the order of the menu's format entries and of format_items.
const CopyFormat kCopyFormats[] = {CopyFormat::full, CopyFormat::oneLine, CopyFormat::calendar};

// Kept free between the menu and the screen's edges, so the menu never
// touches them (and, where the desktop announces no work area, a panel
// there is less likely to cover it).
constexpr int kScreenMargin = 32;
// Room for the link entry at least, however small the screen.
constexpr int kSmallestContent = 80;

// The menu's entries scroll, so a small screen shows part of them and
// reaches the rest; the viewport follows the keyboard focus.
GtkWidget* scrolled(GtkWidget* content) {
  GtkWidget* scroller = with_class(gtk_scrolled_window_new(), "cm-scroll");
  GtkScrolledWindow* window = GTK_SCROLLED_WINDOW(scroller);
  // Never scrolls sideways; scrolls vertically only once the content passes the maximum height.
  gtk_scrolled_window_set_policy(window, GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  // A scroll bar of its own, beside the previews rather than over them.
  gtk_scrolled_window_set_overlay_scrolling(window, FALSE);
  // Natural size is passed up, so until the cap is reached the popover is exactly as large as its
  // entries.
  gtk_scrolled_window_set_propagate_natural_width(window, TRUE);
  gtk_scrolled_window_set_propagate_natural_height(window, TRUE);
  GtkWidget* viewport = gtk_viewport_new(nullptr, nullptr);
  // Keyboard moves with Up and Down scroll the focused entry into view.
  gtk_viewport_set_scroll_to_focus(GTK_VIEWPORT(viewport), TRUE);
  gtk_viewport_set_child(GTK_VIEWPORT(viewport), content);
  gtk_scrolled_window_set_child(window, viewport);
  return scroller;
}

CopyFormatItem build_format_item(CopyFormat format) {
  GtkWidget* button = button_with_role(GTK_ACCESSIBLE_ROLE_MENU_ITEM_RADIO);
  gtk_widget_add_css_class(button, "flat");
  gtk_widget_add_css_class(button, "cm-item");
  GtkWidget* content = vbox(4);
  GtkWidget* line = hbox(8);
  GtkWidget* check = with_class(decorative_icon("object-select-symbolic"), "cm-check");
  // Hidden until refresh_copy_menu marks the current format.
  gtk_widget_set_opacity(check, 0);
  GtkWidget* name = with_class(label_x0(), "cm-name");
  GtkWidget* hint = with_class(label_x0(), "cm-hint");
  append_all(line, {check, name, hint});
  GtkWidget* preview = with_class(label_x0(), "cm-preview");
  gtk_label_set_wrap(GTK_LABEL(preview), TRUE);
  // Word-or-character wrapping breaks even long unspaced text such as a link.
  gtk_label_set_wrap_mode(GTK_LABEL(preview), PANGO_WRAP_WORD_CHAR);
  // The preview asks for about 40 characters of width and never more than 52; longer lines wrap.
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
  GtkWidget* popover = with_class(popover_with_role(GTK_ACCESSIBLE_ROLE_MENU), "copy-menu");
  gtk_popover_set_position(GTK_POPOVER(popover), GTK_POS_BOTTOM);
  GtkWidget* box = with_class(vbox(2), "copy-menu");
  // At least 400 pixels wide; the height is left free for the scroller's cap.
  gtk_widget_set_size_request(box, 400, -1);
  GtkWidget* share_head = with_class(label_x0(), "cm-head");
  GtkWidget* share_button = button_with_role(GTK_ACCESSIBLE_ROLE_MENU_ITEM);
  gtk_widget_add_css_class(share_button, "flat");
  gtk_widget_add_css_class(share_button, "cm-link");
  GtkWidget* share_line = hbox(10);
  GtkWidget* share_icon = with_class(decorative_icon("tavimoren-link-symbolic"), "cm-link-icon");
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
  use_named_text_items(GTK_DROP_DOWN(lang_drop));
  append_all(lang_line, {lang_head, lang_drop});
  GtkWidget* formats_head = with_class(label_x0(), "cm-head");
  append_all(box, {share_head, share_button, separator, lang_line, formats_head});
  // Each format entry follows the formats heading, in kCopyFormats order.
  for (CopyFormat format : kCopyFormats) {
    menu.format_items.push_back(build_format_item(format));
    append(box, menu.format_items.back().button.get());
  }
  GtkWidget* scroller = scrolled(box);
  gtk_popover_set_child(GTK_POPOVER(popover), scroller);

  menu.popover = keep_object(popover);
  menu.scroller = keep_object(scroller);
  menu.share_head = keep_object(share_head);
  menu.share_button = keep_object(share_button);
  menu.share_icon = keep_object(share_icon);
  menu.share_name = keep_object(share_name);
  menu.share_hint = keep_object(share_hint);
  menu.lang_head = keep_object(lang_head);
  menu.lang_drop = keep_object(lang_drop);
  menu.formats_head = keep_object(formats_head);
}

void limit_copy_menu_height(CopyMenu& menu, int screen_height) {
  // What the popover adds around its content (arrow, padding) does not
  // scroll: measure it and leave it room.
  int whole = 0;
  int content = 0;
  // Both are natural heights; their difference is the part of the popover that does not scroll.
  gtk_widget_measure(menu.popover.get(), GTK_ORIENTATION_VERTICAL, -1, nullptr, &whole, nullptr,
                     nullptr);
  gtk_widget_measure(menu.scroller.get(), GTK_ORIENTATION_VERTICAL, -1, nullptr, &content, nullptr,
                     nullptr);
  // Clamped at 0 so a measured frame never adds height. Example: popover 540, scroller 500 gives a
  // frame of 40; on a 1080-pixel screen the cap is 1080 - 64 - 40 = 976.
  const int frame = std::max(whole - content, 0);
  gtk_scrolled_window_set_max_content_height(
      GTK_SCROLLED_WINDOW(menu.scroller.get()),
      std::max(screen_height - 2 * kScreenMargin - frame, kSmallestContent));
}

}  // namespace tav
