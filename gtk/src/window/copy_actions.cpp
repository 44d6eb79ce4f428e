#include "window/copy_actions.hpp"

#include "window/main_window.hpp"

namespace tav {

// TODO(copy): the clipboard copy comes with the copy-and-share work.
void copy_selection(const MainWindowPtr&, std::optional<CopyFormat>) {}

bool copy_text_with_toast(const MainWindowPtr&, const std::string&) { return false; }

void fill_copy_language_dropdown(MainWindow&) {}

}  // namespace tav
