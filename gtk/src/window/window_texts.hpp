#pragma once
#include "window/window_fwd.hpp"

namespace tav {

// Gives the window's fixed widgets their texts, tooltips and accessible
// labels in the current language. The menus are built apart
// (menu_rebuild.hpp).
void apply_ui_texts(const MainWindowPtr& window);

}  // namespace tav
