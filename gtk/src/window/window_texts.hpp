#pragma once
#include "window/main_window.hpp"

namespace tav {

// Gives the window's fixed widgets their texts, tooltips and accessible
// labels in the current language.
void apply_ui_texts(MainWindow& window);

// The first default size, from the content's natural size within the monitor.
void fit_initial_size(MainWindow& window);

}  // namespace tav
