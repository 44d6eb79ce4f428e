#pragma once
#include "window/window_fwd.hpp"

namespace tav {

// Gives the window's fixed widgets their texts, tooltips and accessible
// labels in the current language, and builds both menus anew.
void apply_ui_texts(const MainWindowPtr& window);

}  // namespace tav
