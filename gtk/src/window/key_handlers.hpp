#pragma once
// The window's keyboard: Escape, Control+C and "/" on the window and the
// add-city popover, Up and Down in the add-city field, Return in a tag
// field. Every controller runs in the capture phase, before the focused
// widget sees the key.
#include <gtk/gtk.h>

#include "window/city_row.hpp"
#include "window/window_fwd.hpp"

namespace tav {

// The window's, the add-city popover's and the add-city field's controllers.
void connect_key_handlers(const MainWindowPtr& window);

// Control and nothing else among Shift, Control, Alt, Super and Meta, so
// Control+Shift+C is not Control+C.
bool control_only(GdkModifierType state);
// No modifier, Caps Lock and held buttons included.
bool no_modifier(GdkModifierType state);

// Whether a key event means the Latin key `target` (lower case): its keyval
// does, ignoring case, or, under a non-Latin layout, the same physical key
// gives `target` at the same level in another layout of the keymap, the way
// the toolkit's own shortcuts match.
bool key_means(GdkDisplay* display, guint keyval, guint keycode, guint level, guint target);

}  // namespace tav
