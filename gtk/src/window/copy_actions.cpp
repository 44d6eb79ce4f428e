/*
 * Turns the selection or the share link into clipboard content and runs the copy menu around it.
 * copy_selection and copy_share_link build text from the engine and pass it to
 * set_clipboard_content, then show a toast or report the failure, and send a usage event. The
 * menu's format entries and language drop-down change saved state through commit_state before they
 * copy or refresh, so the saved format and language are what the previews and the next copy use.
 * The dropdown_updating flag, set while code fills the language list, keeps the "notify::selected"
 * handler from committing those fills as a user choice. connect_copy_actions wires each handler
 * through weakly(window, ...).
 */
#include "window/copy_actions.hpp"

#include <glib.h>

#include <cstddef>
#include <functional>
#include <iostream>
#include <vector>

#include "analytics.hpp"
#include "copy/copy_text.hpp"
#include "i18n/messages.hpp"
#include "lib/signals.hpp"
#include "share/share_link.hpp"
#include "window/commit.hpp"
#include "window/drop_down_items.hpp"
#include "window/key_handlers.hpp"
#include "window/main_window.hpp"
#include "window/monitor_area.hpp"
#include "window/widget_build.hpp"
#include "window/window_timers.hpp"

namespace tav {
namespace {

// The popover's visibility stands for "the menu is open"; close_copy_menu and
// on_copy_language_changed both branch on it.
bool popover_showing(const MainWindow& w) {
  return gtk_widget_get_visible(w.copy_menu.popover.get());
}

// The menu closes before a copy so the focus goes back to the button that
// opens it, not to whatever the popover held.
void close_copy_menu(MainWindow& w) {
  // With the menu closed (a copy from the copy button), the focus is left where it is.
  if (!popover_showing(w)) return;
  gtk_popover_popdown(GTK_POPOVER(w.copy_menu.popover.get()));
  gtk_widget_grab_focus(w.selection_bar.copy_more.get());
}

// Printed, reported and shown; the saved state stays as it was.
void report_copy_failure(const MainWindowPtr& window, const std::string& error) {
  std::cerr << "tavimoren: could not copy: " << error << '\n';
  report_use_error("Could not copy", error);
  show_toast(window, [] { return tr("copy.failed"); }, false);
}

// Read back so fill_copy_language_dropdown can compare the shown entries with the wanted ones;
// null strings are skipped.
std::vector<std::string> string_list_strings(GtkStringList* list) {
  std::vector<std::string> strings;
  const guint n = g_list_model_get_n_items(G_LIST_MODEL(list));
  for (guint i = 0; i < n; ++i) {
    if (const char* text = gtk_string_list_get_string(list, i)) strings.emplace_back(text);
  }
  return strings;
}

std::vector<std::string> copy_language_entries() {
  std::vector<std::string> entries;
  // Entry 0 is the translated same-as-app text followed by the interface language's name; entries
  // 1 to n are the built-in languages in languages() order, the order copy_lang_of_position and
  // fill_copy_language_dropdown count on.
  entries.push_back(tr("copy.sameAsApp") + " \u00B7 " + current_language().file.language.name);
  for (const Language* language : languages()) entries.push_back(language->file.language.name);
  return entries;
}

// Position 0, and any position past the list (GTK_INVALID_LIST_POSITION included), gives "app";
// position k gives the code of languages()[k - 1], e.g. 2 gives the second language's code.
std::string copy_lang_of_position(guint position) {
  const auto& list = languages();
  if (position == 0 || position > list.size()) return "app";
  return list[position - 1]->code();
}

// The share-link entry, then each format entry, in menu order.
std::vector<GtkWidget*> copy_menu_focus_list(const MainWindow& w) {
  std::vector<GtkWidget*> items{w.copy_menu.share_button.get()};
  for (const CopyFormatItem& item : w.copy_menu.format_items) items.push_back(item.button.get());
  return items;
}

void move_copy_menu_focus(const MainWindow& w, int step) {
  const std::vector<GtkWidget*> items = copy_menu_focus_list(w);
  GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(w.window.get()));
  std::optional<std::size_t> current;
  // The focus counts as on an entry when it is the button itself or anything inside it.
  for (std::size_t i = 0; i < items.size() && focus != nullptr; ++i) {
    if (focus == items[i] || gtk_widget_is_ancestor(focus, items[i])) current = i;
  }
  // Without a focused entry the first one takes the focus; otherwise the
  // focus wraps around at both ends.
  const auto n = static_cast<std::ptrdiff_t>(items.size());
  // Adding n keeps the left side non-negative for a step of -1. With four entries (the link and
  // three formats): Up from the link gives (0 - 1 + 4) % 4 = 3, the last format; Down from there
  // gives (3 + 1 + 4) % 4 = 0, the link.
  const std::ptrdiff_t next = current ? (static_cast<std::ptrdiff_t>(*current) + step + n) % n : 0;
  gtk_widget_grab_focus(items[static_cast<std::size_t>(next)]);
}

// Runs in the capture phase on the popover, so Up and Down move between entries before the focused
// button sees them; TRUE stops the key.
gboolean on_copy_menu_key_pressed(const MainWindowPtr& window, guint keyval,
                                  GdkModifierType state) {
  MainWindow& w = *window;
  if (keyval == GDK_KEY_Up || keyval == GDK_KEY_Down) {
    move_copy_menu_focus(w, keyval == GDK_KEY_Up ? -1 : 1);
    return TRUE;
  }
  // Lowering the keyval lets an upper-case C count as well. Without a selection, Control+C falls
  // through unhandled.
  if (control_only(state) && gdk_keyval_to_lower(keyval) == GDK_KEY_c && w.engine.selection) {
    copy_selection(window);
    return TRUE;
  }
  return FALSE;
}

// The language list is heard through its button: "Copy in — English", the
// choice it shows after the list's name, as the header's language button
// says its language.
void name_copy_language_choice(MainWindow& w) {
  GtkDropDown* drop = GTK_DROP_DOWN(w.copy_menu.lang_drop.get());
  // Reuses the item-label pattern: the list's heading as the label and the chosen entry's text as
  // the hint.
  name_drop_down_button(drop,
                        tr("copy.itemLabel", {{"label", tr("copy.in")}, {"hint", chosen_text(drop)}}));
}

}  // namespace

// Linear search by code; a saved code that matches no built-in language falls back to the
// interface language.
const Language& window_copy_language(const MainWindow& w) {
  for (const Language* language : languages()) {
    if (language->code() == w.engine.state.copyLang) return *language;
  }
  return current_language();
}

std::optional<std::string> set_clipboard_content(GtkWidget* widget, const CopyText& copy) {
  std::vector<GdkContentProvider*> providers;
  // g_autoptr drops this function's reference to the bytes when the block ends; the provider keeps
  // its own.
  g_autoptr(GBytes) text = g_bytes_new(copy.text.data(), copy.text.size());
  providers.push_back(gdk_content_provider_new_for_bytes("text/plain;charset=utf-8", text));
  if (copy.html) {
    g_autoptr(GBytes) html = g_bytes_new(copy.html->data(), copy.html->size());
    providers.push_back(gdk_content_provider_new_for_bytes("text/html", html));
  }
  // A string-typed value as well, so a reader asking for a string rather than a MIME type still
  // gets the text; unset releases this function's copy.
  GValue value = G_VALUE_INIT;
  g_value_init(&value, G_TYPE_STRING);
  g_value_set_string(&value, copy.text.c_str());
  providers.push_back(gdk_content_provider_new_for_value(&value));
  g_value_unset(&value);

  // The union takes over the providers.
  auto content = adopt_object(gdk_content_provider_new_union(providers.data(), providers.size()));
  // The error text is returned to the caller, which prints, reports and shows it.
  if (!gdk_clipboard_set_content(gtk_widget_get_clipboard(widget), content.get())) {
    return "Can't set new clipboard content";
  }
  return std::nullopt;
}

void copy_selection(const MainWindowPtr& window, std::optional<CopyFormat> format) {
  MainWindow& w = *window;
  const CopyFormat used = format.value_or(w.engine.state.copyFormat);
  const std::optional<CopyText> copy =
      copy_text_with_link(w.engine, used, window_now(w), window_copy_language(w));
  // No selection: nothing is written to the clipboard, and no toast or usage event follows.
  if (!copy) return;
  const std::optional<std::string> error = set_clipboard_content(w.window.get(), *copy);
  if (error) {
    report_copy_failure(window, *error);
  } else {
    // The city count is captured by value, so the lambda does not refer to `copy` after this
    // function returns.
    show_toast(window, [cities = copy->cities] { return copy_toast_text(cities); }, true);
  }
  // Sent on success and failure alike; "ok" records which.
  send_usage(
      w, "tool_copy",
      {{"format", std::string(copy_format_text(used))}, {"cities", copy->cities}, {"ok", !error}});
}

bool copy_text_with_toast(const MainWindowPtr& window, const std::string& text) {
  const std::optional<std::string> error =
      set_clipboard_content(window->window.get(), CopyText{text, std::nullopt, 0});
  if (error) {
    report_copy_failure(window, *error);
    return false;
  }
  show_toast(window, [] { return tr("share.linkCopied"); }, true);
  return true;
}

std::string share_url_for_window(const MainWindow& w) {
  // The base address is always the interface language's, even when copies use another language.
  return share_url(tr_in(current_language(), "settings.visitUrl"), w.engine, w.engine.state.home,
                   w.engine.selection);
}

void copy_share_link(const MainWindowPtr& window) {
  MainWindow& w = *window;
  close_copy_menu(w);
  // A refused copy sends no usage event.
  if (!copy_text_with_toast(window, share_url_for_window(w))) return;
  // Every city the link stands for, also those past the link's limit.
  const std::size_t cities = w.engine.state.cities.size() + (w.engine.pending ? 1 : 0);
  send_usage(w, "share_link_copied", {{"cities", cities}});
}

void pick_copy_format(const MainWindowPtr& window, CopyFormat format) {
  close_copy_menu(*window);
  // The commit saves the format and renders before the copy; the copy is then given `format`
  // directly.
  commit_state(window, [format](Engine& engine) { engine.state.copyFormat = format; });
  copy_selection(window, format);
}

void refresh_copy_menu(const MainWindowPtr& window) {
  MainWindow& w = *window;
  fill_copy_language_dropdown(w);
  // One instant and one language serve all three previews, so they describe the same moment.
  const Instant now = window_now(w);
  const Language& language = window_copy_language(w);
  for (const CopyFormatItem& item : w.copy_menu.format_items) {
    const std::optional<CopyText> copy = copy_text_with_link(w.engine, item.format, now, language);
    // Without a selection each preview is empty.
    const std::string preview = copy ? copy->text : std::string();
    GtkWidget* button = item.button.get();
    gtk_label_set_text(GTK_LABEL(item.preview.get()), preview.c_str());
    gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                   preview.c_str(), -1);
    const bool current = item.format == w.engine.state.copyFormat;
    // Opacity rather than visibility keeps the check's space, so the names line up whichever entry
    // is current.
    gtk_widget_set_opacity(item.check.get(), current ? 1 : 0);
    if (current) {
      gtk_widget_add_css_class(button, "current");
    } else {
      gtk_widget_remove_css_class(button, "current");
    }
    gtk_accessible_update_state(
        GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_STATE_CHECKED,
        current ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE, -1);
    // The current format's entry takes the focus, so opening the menu lands on it.
    if (current) gtk_widget_grab_focus(button);
  }
}

void fill_copy_language_dropdown(MainWindow& w) {
  const std::vector<std::string> entries = copy_language_entries();
  guint selected = 0;
  const auto& list = languages();
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Selection stays 0 (same as app) unless the saved code equals language i, which selects i +
    // 1.
    if (list[i]->code() == w.engine.state.copyLang) selected = static_cast<guint>(i + 1);
  }
  GtkDropDown* drop = GTK_DROP_DOWN(w.copy_menu.lang_drop.get());
  // Setting a model or a selection below can emit notify::selected; the flag makes the handler
  // skip committing for these.
  w.copy_menu.dropdown_updating = true;
  GListModel* model = gtk_drop_down_get_model(drop);
  // The model is replaced only when the entries differ, e.g. after an interface language change
  // renames entry 0.
  if (!GTK_IS_STRING_LIST(model) || string_list_strings(GTK_STRING_LIST(model)) != entries) {
    std::vector<const char*> texts;
    for (const std::string& entry : entries) texts.push_back(entry.c_str());
    texts.push_back(nullptr);
    auto fresh = adopt_object(gtk_string_list_new(texts.data()));
    gtk_drop_down_set_model(drop, G_LIST_MODEL(fresh.get()));
  }
  // Only set when it differs, so an unchanged selection emits nothing.
  if (gtk_drop_down_get_selected(drop) != selected) gtk_drop_down_set_selected(drop, selected);
  w.copy_menu.dropdown_updating = false;
  // The accessible name is set again after the fill, since a replaced model changes the chosen
  // text.
  name_copy_language_choice(w);
}

void on_copy_language_changed(const MainWindowPtr& window, std::string_view code) {
  // The commit comes first, so the refresh below reads the new copy language.
  commit_state(window, [code](Engine& engine) { set_copy_lang(engine.state, code); });
  // With the menu open the previews follow the new language; otherwise only the list is refilled.
  if (popover_showing(*window)) {
    refresh_copy_menu(window);
  } else {
    fill_copy_language_dropdown(*window);
  }
}

void apply_copy_menu_texts(MainWindow& w) {
  for (const CopyFormatItem& item : w.copy_menu.format_items) {
    const std::string name = copy_format_label(item.format);
    const std::string hint = copy_format_hint(item.format);
    gtk_label_set_text(GTK_LABEL(item.name.get()), name.c_str());
    gtk_label_set_text(GTK_LABEL(item.hint.get()), hint.c_str());
    // The entry's accessible label joins its name and hint, in the same pattern the language list
    // uses.
    set_accessible_label(item.button.get(),
                         tr("copy.itemLabel", {{"label", name}, {"hint", hint}}));
  }
  fill_copy_language_dropdown(w);
}

void connect_copy_actions(const MainWindowPtr& window) {
  MainWindow& w = *window;
  connect_plain(w.selection_bar.copy_button.get(), "clicked",
                weakly(window, [](const MainWindowPtr& win) {
                  // The menu is closed first, so the focus returns to its opener before the toast
                  // appears.
                  close_copy_menu(*win);
                  copy_selection(win);
                }));
  connect_plain(w.copy_menu.share_button.get(), "clicked", weakly(window, copy_share_link));
  for (const CopyFormatItem& item : w.copy_menu.format_items) {
    connect_plain(item.button.get(), "clicked",
                  weakly(window, [format = item.format](const MainWindowPtr& win) {
                    pick_copy_format(win, format);
                  }));
  }
  connect_plain(w.copy_menu.lang_drop.get(), "notify::selected",
                weakly(window, [](const MainWindowPtr& win) {
                  // Naming runs even during a code fill, so the spoken choice always matches the
                  // list.
                  name_copy_language_choice(*win);
                  if (win->copy_menu.dropdown_updating) return;
                  const guint position =
                      gtk_drop_down_get_selected(GTK_DROP_DOWN(win->copy_menu.lang_drop.get()));
                  on_copy_language_changed(win, copy_lang_of_position(position));
                }));
  connect_plain(w.copy_menu.popover.get(), "show", weakly(window, [](const MainWindowPtr& win) {
                  // Where a work area is known, the menu is limited to its height; the previews
                  // are rebuilt each time the menu opens.
                  if (const std::optional<ScreenArea> area = monitor_work_area(win->window.get())) {
                    limit_copy_menu_height(win->copy_menu, area->height);
                  }
                  refresh_copy_menu(win);
                }));

  GtkEventController* keys = gtk_event_controller_key_new();
  // Capture phase: the popover sees the keys before its focused entry.
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  connect_signal<gboolean, guint, guint, GdkModifierType>(
      keys, "key-pressed",
      weakly(window, [](const MainWindowPtr& win, guint keyval, guint, GdkModifierType state) {
        return on_copy_menu_key_pressed(win, keyval, state);
      }));
  gtk_widget_add_controller(w.copy_menu.popover.get(), keys);
}

}  // namespace tav
