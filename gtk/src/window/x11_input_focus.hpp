#pragma once
// Where the keyboard really goes on X11, which the window's active state
// does not always say: with the X input focus on the root window, or
// following the pointer (no window manager), keys and clicks still reach a
// window that reads inactive once the pointer has moved onto one of its
// popovers.
#include <gtk/gtk.h>

namespace tav {

// Whether keys typed now would reach `window` or one of its popovers. On a
// display other than X11, whether the window reads active.
bool keyboard_reaches(GtkWindow* window);

}  // namespace tav
