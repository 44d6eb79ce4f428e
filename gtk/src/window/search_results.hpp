#pragma once
// The add-city popover's behaviour: results on every keystroke, time
// answers, keyboard selection, adding a city and the Escape ladder.
#include "window/window_fwd.hpp"

namespace tav {

// Rebuilds the result list from the entry's current text.
void render_search_results(const MainWindowPtr& window);

// Escape, by priority; returns whether it was handled.
bool handle_escape(const MainWindowPtr& window);

}  // namespace tav
