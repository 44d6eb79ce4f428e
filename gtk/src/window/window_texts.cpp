/*
 * Fills the main window's already-built widgets with their texts in the current language: labels,
 * button captions, tooltips, placeholders and accessible labels, all read through tr.
 * apply_ui_texts walks the header, reset popover, day bar, selection bar, copy menu, rows and
 * search, then hands the copy-format items and the notices to apply_copy_menu_texts and
 * apply_notice_texts. name_window_menus stands apart because the popovers of the main and language
 * menu buttons are made anew on each menu rebuild, so their names must be given again after each
 * one.
 */
#include "window/window_texts.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "copy/copy_text.hpp"
#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "lib/toolkit_parts.hpp"
#include "window/copy_actions.hpp"
#include "window/main_window.hpp"
#include "window/toasts.hpp"
#include "window/widget_build.hpp"

namespace tav {
namespace {

// Replaces the whole text of a GtkLabel with the given string.
void set_label(const WidgetRef& label, const std::string& text) {
  gtk_label_set_text(GTK_LABEL(label.get()), text.c_str());
}

// Unwraps the widget reference and forwards to the setter that takes a raw widget.
void set_accessible_label(const WidgetRef& widget, const std::string& text) {
  tav::set_accessible_label(widget.get(), text);
}

// One text serves both as the hover tooltip and as the name a screen reader announces, which suits
// icon-only buttons that show no words.
void set_tooltip_and_label(const WidgetRef& widget, const std::string& text) {
  gtk_widget_set_tooltip_text(widget.get(), text.c_str());
  set_accessible_label(widget, text);
}

}  // namespace

void name_window_menus(MainWindow& w) {
  // Each entry pairs a menu button with the name its popover should be announced by.
  const std::pair<const WidgetRef*, std::string> menus[] = {
      {&w.header.menu_button, tr("linux.mainMenu")},
      {&w.header.lang_button, tr("settings.language")}};
  for (const auto& [button, name] : menus) {
    GtkPopover* menu = gtk_menu_button_get_popover(GTK_MENU_BUTTON(button->get()));
    // A button with no popover has nothing to name and is skipped; a later call, after the popover
    // exists, covers it.
    if (menu == nullptr) continue;
    quiet_toolkit_parts(GTK_WIDGET(menu));
    tav::set_accessible_label(GTK_WIDGET(menu), name);
  }
}

void apply_ui_texts(const MainWindowPtr& window) {
  MainWindow& w = *window;
  // Replaces the fixed title that build_window gives the window with the translated application
  // name.
  gtk_window_set_title(GTK_WINDOW(w.window.get()), tr("app.name").c_str());
  set_tooltip_and_label(w.header.menu_button, tr("linux.mainMenu"));

  const Language& language = current_language();
  // The pill shows only the language's short label, while its tooltip and accessible label name
  // the language in full through the {name} placeholder.
  set_label(w.header.lang_label, language.shortLabel);
  set_tooltip_and_label(w.header.lang_button,
                        tr("language.buttonLabel", {{"name", language.file.language.name}}));

  set_label(w.reset.question, tr("settings.resetQuestion"));
  set_label(w.reset.detail, tr("settings.resetDetail"));
  // Button captions are set directly, so the reset buttons need no separate accessible label.
  gtk_button_set_label(GTK_BUTTON(w.reset.cancel.get()), tr("settings.resetCancel").c_str());
  gtk_button_set_label(GTK_BUTTON(w.reset.confirm.get()), tr("settings.resetConfirm").c_str());

  set_tooltip_and_label(w.day_bar.prev_button, tr("day.prev"));
  set_tooltip_and_label(w.day_bar.next_button, tr("day.next"));
  // Only a tooltip here: no accessible label is given to the now button by this function.
  gtk_widget_set_tooltip_text(w.day_bar.now_button.get(), tr("now.hint").c_str());

  // Tooltip and accessible label of the clear button come from different keys, so the hint can say
  // more than the short name read aloud.
  gtk_widget_set_tooltip_text(w.selection_bar.clear_button.get(),
                              tr("selection.clearHint").c_str());
  set_accessible_label(w.selection_bar.clear_button, tr("selection.clear"));

  set_label(w.selection_bar.copy_label, tr("copy.button"));
  // The shortcut fills the {shortcut} placeholder, letting each translation place it where its
  // grammar needs.
  gtk_widget_set_tooltip_text(w.selection_bar.copy_button.get(),
                              tr("copy.hint", {{"shortcut", "Ctrl+C"}}).c_str());
  set_accessible_label(w.selection_bar.copy_button, tr("copy.button"));
  gtk_widget_set_tooltip_text(w.selection_bar.copy_more.get(), tr("copy.more").c_str());
  set_accessible_label(w.selection_bar.copy_more, tr("copy.menuTitle"));

  // Section heads are shown upper-cased through upper_text, while the drop-down's accessible label
  // keeps the "copy.in" text as written.
  set_label(w.copy_menu.share_head, upper_text(tr("share.head")));
  // Name and hint are read once so the visible labels and the share button's combined accessible
  // label use the very same strings.
  const std::string link_name = tr("share.copyLink");
  const std::string link_hint = tr("share.copyLinkHint");
  set_label(w.copy_menu.share_name, link_name);
  set_label(w.copy_menu.share_hint, link_hint);
  set_accessible_label(w.copy_menu.share_button,
                       tr("copy.itemLabel", {{"label", link_name}, {"hint", link_hint}}));
  set_accessible_label(w.copy_menu.popover, tr("copy.menuTitle"));
  set_label(w.copy_menu.lang_head, upper_text(tr("copy.in")));
  set_drop_down_label(w.copy_menu.lang_drop.get(), tr("copy.in"));
  set_label(w.copy_menu.formats_head, upper_text(tr("copy.menuTitle")));
  // The format items' names, hints and previews are left to apply_copy_menu_texts.
  apply_copy_menu_texts(w);

  set_accessible_label(w.rows.scroller, tr("list.label"));
  // The rows' box holds the focus once a removed city's button is gone: a
  // listener hears it by the list's name, not as a bare "panel".
  set_accessible_label(w.rows.rows_box, tr("list.label"));
  set_accessible_label(w.search.popover, tr("search.short"));
  // A search entry takes its placeholder through the GObject property rather than a label.
  g_object_set(w.search.entry.get(), "placeholder-text", tr("search.placeholder").c_str(), nullptr);
  set_accessible_label(w.search.entry, tr("search.short"));
  // The arrow only shows which key adds; a screen reader says the word.
  gtk_button_set_label(GTK_BUTTON(w.search.add_result_button.get()),
                       (tr("search.add") + " \u21B5").c_str());
  set_accessible_label(w.search.add_result_button, tr("search.add"));
  set_accessible_label(w.search.results_list, tr("search.results"));
  // The add button's tooltip uses its own hint key, distinct from both its caption and its
  // accessible label.
  gtk_widget_set_tooltip_text(w.search.add_result_button.get(), tr("search.addHint").c_str());
  // Without a name of its own, an icon-only menu button is announced by its
  // type name.
  set_tooltip_and_label(w.header.add_button, tr("search.short"));
  apply_notice_texts(w);
}

}  // namespace tav
