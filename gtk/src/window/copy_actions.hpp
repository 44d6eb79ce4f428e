#pragma once
// Copying the selection and the share link to the clipboard, and the copy
// menu's behaviour.
#include <optional>
#include <string>

#include "state/state.hpp"
#include "window/window_fwd.hpp"

namespace tav {

// Copies the selection in `format`, or in the saved copy format when none;
// without a selection nothing is copied, shown or sent.
void copy_selection(const MainWindowPtr& window, std::optional<CopyFormat> format = std::nullopt);

// Offers a plain text (no HTML) and confirms with "share.linkCopied";
// returns whether the clipboard took it.
bool copy_text_with_toast(const MainWindowPtr& window, const std::string& text);

// Fills the copy-language drop-down and selects the saved copy language.
void fill_copy_language_dropdown(MainWindow& window);

}  // namespace tav
