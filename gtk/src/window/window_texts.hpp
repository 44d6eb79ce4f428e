#pragma once
#include "window/window_fwd.hpp"

namespace tav {

// Gives the window's fixed widgets their texts, tooltips and accessible
// labels in the current language.
void apply_ui_texts(MainWindow& window);

}  // namespace tav
