#pragma once
// The parts the toolkit builds inside its own widgets (a popover's content,
// a header bar's boxes, a scroll bar's range, a menu item's check mark)
// declare no role of their own, and GTK 4.8 names an accessible it finds no
// name for after its type: a screen reader would read "GtkPopoverContent".
// A stack's pages (the rows, a popover menu, a drop-down's button) are such
// parts too, though no widgets.
#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace tav {

// Gives every such part under `root` an empty name, and a stack page
// without a title and a scroll bar too (a scroll bar is read by its
// orientation and position); a part without children of its own is left out
// of the accessible tree instead. Before anything under `root` with the
// toolkit's default role gets a name of its own: a name set earlier would be
// emptied.
void quiet_toolkit_parts(GtkWidget* root);

// A text field builds its own menu (the Menu key, a right click) and its
// emoji chooser the first time they open, as they open: no walk made
// earlier can quiet them, and a screen reader meets them at once
// ("GtkPopoverMenu menu", "GtkStackPage panel"). The focus goes into each
// in the very turn of the main loop that shows it, while a screen reader
// asks for names only in a later one: as the focus of `window` enters such
// a popover, from wherever it was (the field, or the menu whose entry opens
// the chooser), quiets it, the popover included, with an empty name as it
// tells nothing its entries do not. The emoji chooser's search field, named
// by nothing of the toolkit's, is named `search_name()` then, in the
// interface's language.
void quiet_text_field_popovers(GtkWindow* window, std::function<std::string()> search_name);

// A window the toolkit builds whole (the About window) gives a name to
// nothing of its own: besides the parts above, its lists, text views and
// pictures, and its buttons showing a label or an
// icon, are named after their type (a button with a mnemonic, by its label
// twice). Quiets `root` as quiet_toolkit_parts does, names each such button
// by what it shows (its label's text, or the tooltip of its icon), leaves
// the pictures out (each sits beside the words it illustrates) and gives the
// others an empty name: a list is heard by its rows, a text view by its
// text, a page by what it holds.
void quiet_toolkit_window(GtkWidget* root);

}  // namespace tav
