#pragma once
// Copying the selection and the share link to the clipboard, and the copy
// menu's behaviour.
#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <string_view>

#include "copy/copy_rows.hpp"
#include "i18n/language.hpp"
#include "state/state.hpp"
#include "window/window_fwd.hpp"

namespace tav {

// Copies the selection in `format`, or in the saved copy format when none;
// without a selection nothing is copied, shown or sent.
void copy_selection(const MainWindowPtr& window, std::optional<CopyFormat> format = std::nullopt);

// Offers the copy on the widget's clipboard as one content union: the plain
// text, the HTML form when there is one, and the text as a string value.
// Returns the error when the clipboard refused it.
std::optional<std::string> set_clipboard_content(GtkWidget* widget, const CopyText& copy);

// Offers a plain text (no HTML) and confirms with "Link copied"; a refusal
// is printed, reported and shown. Returns whether the clipboard took it.
bool copy_text_with_toast(const MainWindowPtr& window, const std::string& text);

// The language copies are written in: the saved copy language when it is a
// built-in one, else the interface's.
const Language& window_copy_language(const MainWindow& window);

// The share link of the rows and the selection, based on the web address of
// the interface's language.
std::string share_url_for_window(const MainWindow& window);

// The copy menu's link entry.
void copy_share_link(const MainWindowPtr& window);

// A format entry of the copy menu: saves the format and copies in it.
void pick_copy_format(const MainWindowPtr& window, CopyFormat format);

// Previews, check marks and the language list of the copy menu.
void refresh_copy_menu(const MainWindowPtr& window);

// Lists "Same as app" and every built-in language, and selects the saved
// copy language, without taking that for the user's choice.
void fill_copy_language_dropdown(MainWindow& window);

// `code` is a language code or "app".
void on_copy_language_changed(const MainWindowPtr& window, std::string_view code);

// The format entries' names and hints and the language list, in the
// interface's language (part of labelling the window).
void apply_copy_menu_texts(MainWindow& window);

// The copy button, the copy menu's entries, its language drop-down, its
// "show" and its Up/Down/Control+C keys.
void connect_copy_actions(const MainWindowPtr& window);

}  // namespace tav
