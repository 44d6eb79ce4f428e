#pragma once
// Fitting the window to its content within the monitor.
#include "window/window_fwd.hpp"

namespace tav {

// The first default size, from the content's natural size within the monitor.
void fit_initial_size(MainWindow& window);

}  // namespace tav
