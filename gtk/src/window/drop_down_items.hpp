#pragma once
// The items of a drop-down of texts (a string list), each named by the text
// it shows. The toolkit's own items leave their text to a label inside, and
// a list item takes no name from its children: a screen reader would meet
// the item that takes the focus as a nameless "list item".
#include <gtk/gtk.h>

#include <string>

namespace tav {

// Gives `drop_down` items that show their text (with a check mark on the
// chosen one in the list) and carry it as their name.
void use_named_text_items(GtkDropDown* drop_down);

// The text of the chosen item of a drop-down of texts; empty when none is.
std::string chosen_text(GtkDropDown* drop_down);

// Names the button inside `drop_down`, which takes the focus and is heard
// by its own name alone, with `name`: the caller puts the choice the button
// shows into it, as the drop-down's label does not say it.
void name_drop_down_button(GtkDropDown* drop_down, const std::string& name);

}  // namespace tav
