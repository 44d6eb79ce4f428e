#pragma once
// Where the keyboard focus goes when the focused control goes away without
// the person moving it: hidden (the selection bar as the selection is
// cleared, a tag form closed), removed (a toast's button as the toast goes),
// or its popover closed. Left to the toolkit, the focus would move on to the
// next focusable control it finds, often the first row's remove button,
// where one more Return or Space removes a city with no undo. The window
// itself puts it, in this order, on:
//   - the control that opened the popover the focus was in, while it shows;
//   - the tag-add button of the row the focus was in, while it shows;
//   - the add-city button;
//   - the rows list.
// None of these changes anything saved on Return or Space: a remove button
// gets the focus only from the person's own Tab or click. Rebuilt rows keep
// to the same rule (row_focus.hpp).
#include "window/window_fwd.hpp"

namespace tav {

void connect_focus_guard(const MainWindowPtr& window);

}  // namespace tav
