#pragma once
// A text field in a popover opens its own context menu when the right
// button comes up, not when it goes down. On X11, GTK 4.8 opens the menu on
// the press and takes its grab while the button is still held: a hand holds
// a click for a moment, and the toolkit then takes the first click on the
// menu for one outside it, closing the menu before its entry acts (Cut,
// Copy, Paste on the add-city field did nothing under a held click). A menu
// opened after the release, as by the Menu key, takes clicks as it should.
#include <gtk/gtk.h>

namespace tav {

void open_field_menu_on_release(GtkWidget* field);

}  // namespace tav
