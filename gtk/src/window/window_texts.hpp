#pragma once
#include "window/window_fwd.hpp"

namespace tav {

// Gives the window's fixed widgets their texts, tooltips and accessible
// labels in the current language. The menus are built apart
// (menu_rebuild.hpp).
void apply_ui_texts(const MainWindowPtr& window);

// Names the main and language menus after what they are, and quiets the
// toolkit's parts inside them; each menu rebuild makes both popovers anew.
void name_window_menus(MainWindow& w);

}  // namespace tav
