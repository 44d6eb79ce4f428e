#pragma once
// Copying the selection and the share link to the clipboard, and the copy
// menu's behaviour.
#include <optional>

#include "state/state.hpp"
#include "window/window_fwd.hpp"

namespace tav {

// Copies the selection in `format`, or in the saved copy format when none;
// without a selection nothing is copied, shown or sent.
void copy_selection(const MainWindowPtr& window, std::optional<CopyFormat> format = std::nullopt);

}  // namespace tav
