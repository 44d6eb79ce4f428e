#pragma once
// When the add-city popover closes. Not by the toolkit's autohide: on X11
// its grab makes the window report itself inactive and active again as the
// popover opens (a screen reader then announces the window and keeps its
// place there instead of in the field), and a click held as a hand holds it
// on the field's own context menu could close the popover before the menu's
// entry acted, taking the typed text with it. The window closes the popover
// itself instead:
// - on a press outside it, which goes no further, as with the toolkit's
//   autohide; a press while the field's own context menu or emoji chooser
//   is open is left to that popover, which closes alone;
// - when the keyboard focus has moved to a control outside it;
// - when the window has stayed inactive for a moment: the field's own
//   popovers still take a grab, during which the window briefly reads
//   inactive;
// - on Escape, as the field and the popover already do, and on a second
//   click on its menu button, which the button does itself.
#include "lib/main_loop.hpp"
#include "window/window_fwd.hpp"

namespace tav {

// How long the window must stay inactive before the popover closes, in
// milliseconds of the window's clock.
inline constexpr unsigned kInactiveCloseMs = 300;

struct SearchDismissal {
  SourceSlot after_inactive;
  SourceSlot focus_moved;
  // The release of a press that closed the popover goes nowhere either.
  bool swallow_release = false;
};

void connect_search_dismissal(const MainWindowPtr& window);

}  // namespace tav
