#pragma once
// The items of a drop-down of texts (a string list), each named by the text
// it shows. The toolkit's own items leave their text to a label inside, and
// a list item takes no name from its children: a screen reader would meet
// the item that takes the focus as a nameless "list item".
#include <gtk/gtk.h>

namespace tav {

// Gives `drop_down` items that show their text (with a check mark on the
// chosen one in the list) and carry it as their name.
void use_named_text_items(GtkDropDown* drop_down);

}  // namespace tav
