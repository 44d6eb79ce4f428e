#pragma once
// When the main and language menus are built anew in the current language.
//
// A language change comes from a click on one of the language menu's own
// items. Replacing a menu button's model while that click is handled leaves
// the replaced popover alive for good, and refilling the popover instead
// makes the toolkit aim the pointer at a surface already gone (criticals).
// So after a change both menus are replaced from an idle source, once
// neither is shown; everything else is re-labelled at once.
#include "window/window_fwd.hpp"

namespace tav {

// Installs both menus at once; for the window being built.
void install_window_menus(const MainWindowPtr& window);

// Replaces both menus once the click being handled is over and neither
// menu is shown; changes in quick succession share one rebuild.
void rebuild_menus_once_closed(const MainWindowPtr& window);

}  // namespace tav
