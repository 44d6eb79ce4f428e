#pragma once
// When the main and language menus are built anew in the current language.
//
// Replacing a menu button's model makes a new popover and drops the one
// shown, so a menu a person has open would vanish under the pointer when
// the language changes from elsewhere (the action can be activated by
// another program); refilling the popover in place instead makes the
// toolkit aim the pointer at a surface already gone (criticals). So after a
// change both menus are replaced from an idle source, once neither is shown,
// and changes in quick succession build them once; everything else is
// re-labelled at once. (Replacing them at once inside the click on a
// language item frees the replaced popover on GTK 4.8 all the same.)
#include "window/window_fwd.hpp"

namespace tav {

// Installs both menus at once; for the window being built.
void install_window_menus(const MainWindowPtr& window);

// Replaces both menus once the click being handled is over and neither
// menu is shown; changes in quick succession share one rebuild.
void rebuild_menus_once_closed(const MainWindowPtr& window);

}  // namespace tav
