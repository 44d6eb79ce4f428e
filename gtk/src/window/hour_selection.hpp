#pragma once
// Pointer and wheel input on the rows: selecting hours, hover, clicking
// away, day steps, back to now, strip animation, keeping a row in view and
// the row flash.
#include <cstddef>

#include "window/window_fwd.hpp"

namespace tav {

// Highlights a row for 1.2 s and keeps it in view while the list settles.
void flash_row(const MainWindowPtr& window, std::size_t row);

}  // namespace tav
