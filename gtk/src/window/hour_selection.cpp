#include "window/hour_selection.hpp"

#include "window/main_window.hpp"

namespace tav {

// TODO(selection): comes with the hour-selection work.
void flash_row(const MainWindowPtr&, std::size_t) {}

}  // namespace tav
