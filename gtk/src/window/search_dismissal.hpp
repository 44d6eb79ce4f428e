#pragma once
// When the add-city popover closes. Not by the toolkit's autohide: on X11
// its grab makes the window report itself inactive and active again as the
// popover opens (a screen reader then announces the window and keeps its
// place there instead of in the field), and a click held as a hand holds it
// on the field's own context menu could close the popover before the menu's
// entry acted, taking the typed text with it. The window closes the popover
// itself instead:
// - on a press outside it, which goes no further, as with the toolkit's
//   autohide (a second click on its menu button is such a press: the
//   button never sees it, so it does not open the popover again); the
//   field's own context menu and emoji chooser take a grab of their own, so
//   a press while they show reaches them, not the window;
// - when the keyboard focus has moved to a control outside it;
// - when the window has stayed inactive for a moment and keys no longer
//   reach it: on X11 it reads inactive for an instant as the field's own
//   popovers take their grab, and for good, while keys and clicks still
//   come, when the X input focus is on the root window or follows the
//   pointer and the pointer has moved onto the popover
//   (window/x11_input_focus.hpp);
// - on Escape, as the field and the popover already do.
// Tab and Shift+Tab go round inside it (window/popover_tab_cycle.hpp).
#include <gtk/gtk.h>

#include <optional>

#include "lib/main_loop.hpp"
#include "window/window_fwd.hpp"

namespace tav {

// How long the window must stay inactive before the popover closes, in
// milliseconds of the window's clock.
inline constexpr unsigned kInactiveCloseMs = 300;

// A press or touch that closed the popover: its end goes nowhere either.
struct ClosingPress {
  guint button = 0;                // 0 for a touch
  const void* sequence = nullptr;  // the touch's; none for a button
};

// What the pointer did, as far as a closing press is concerned.
struct PointerStep {
  enum class Kind {
    press,     // a button press or a touch's start
    release,   // a button release or a touch's end
    cancel,    // a cancelled touch
    grab_lost  // the pointer's grab broken: no release will come
  };
  Kind kind;
  guint button = 0;
  const void* sequence = nullptr;
};

// Whether `step` ends the closing press in `owed`, and so goes nowhere;
// afterwards `owed` holds what is still owed. A release that never came
// (a grab broken, a touch cancelled) owes nothing more: the next press is
// always the person's.
bool ends_closing_press(std::optional<ClosingPress>& owed, const PointerStep& step);

struct SearchDismissal {
  SourceSlot after_inactive;
  SourceSlot focus_moved;
  std::optional<ClosingPress> owed;
};

void connect_search_dismissal(const MainWindowPtr& window);

}  // namespace tav
