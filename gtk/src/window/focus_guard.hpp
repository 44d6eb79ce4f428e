#pragma once
// Where the keyboard focus goes when the focused control goes away without
// the person moving it: hidden (the selection bar as the selection is
// cleared, a tag form closed), removed (a notice's button as the notice
// goes, a row as the rows are built anew) or its popover closed. Left to the
// toolkit, the focus would move on to the next focusable control it finds,
// often the first row's remove button, where one more Return or Space
// removes a city with no undo.
//
// One rule decides it for every way a control goes; the first of these that
// shows and keeps showing takes the focus:
//   - the popover the control was in, while it stays open;
//   - the control that opened that popover: for a text field's own menu
//     the field, which takes the keyboard back with its text and selection
//     as the menu left them;
//   - the same control in the row now showing the same city (after the rows
//     are built anew), but never a remove button nor the tag form;
//   - the tag-add button of that row, unless the control was its remove
//     button;
//   - for a control of a row the rows list, for any other the add-city
//     button; then the other of the two.
// None of these changes anything saved on Return or Space: a remove button
// gets the focus only from the person's own Tab or click. A control inside
// something being hidden or removed never gets it, so the focus moves once
// and a screen reader announces one control.
#include <gtk/gtk.h>

#include <memory>
#include <optional>

#include "lib/gobject_ptr.hpp"
#include "window/row_focus.hpp"
#include "window/window_fwd.hpp"

namespace tav {

// The focused control and the places its focus may go to, noted when it
// took the focus: by the time it goes, its popover may be gone and its row
// out of the list.
struct FocusOrigin {
  std::unique_ptr<WeakObject> control;
  std::unique_ptr<WeakObject> popover;  // holding the control
  std::unique_ptr<WeakObject> opener;   // of that popover
  std::optional<RowFocus> row;          // holding the control
};

FocusOrigin focus_origin(const MainWindow& w, GtkWidget* control);

// The focused control, when it lies in a city row.
std::optional<FocusOrigin> focus_in_rows(const MainWindow& w);

// The one rule at the top of this file, applied while `origin`'s control
// still holds the focus or the focus went to nothing with it; once the focus
// is on another control, the person or the toolkit has placed it and it
// stays there.
void settle_focus(MainWindow& w, const FocusOrigin& origin);

// For every popover of the program, the toolkit's own (a text field's
// context menu) and the menus built anew included: the toolkit's default
// activation (Return, Enter, and Space in a menu) while the window's focus
// is on nothing or outside the popover only brings the focus to its first
// control. Set up once, by the first window, or by anything before it: it
// holds whether or not a popover was built before.
void guard_popover_activation();

// Watches `window`'s focus: applies the rule at the top of this file
// whenever the focused control is unmapped or turns insensitive, and guards
// the popovers' activation.
void connect_focus_guard(const MainWindowPtr& window);

}  // namespace tav
