#pragma once
// The window's eight actions ("win.clock", "win.theme", "win.lang",
// "win.visit", "win.tell-friend", "win.reset", "win.about", "win.search")
// and the two menus that name them: the main menu and the language menu,
// each with its custom rows.
#include "window/window_fwd.hpp"

namespace tav {

// Adds the actions to the window, their states taken from the saved state,
// and connects the reset confirmation.
void connect_window_commands(const MainWindowPtr& window);

// New main and language menu models in the current language, with their
// custom rows; the previous ones are released. When to call it:
// menu_rebuild.hpp.
void install_menus(const MainWindowPtr& window);

}  // namespace tav
