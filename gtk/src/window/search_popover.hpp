#pragma once
// The add-city popover: a search field with its add button and the list of
// results under it.
#include <gtk/gtk.h>

#include "lib/gobject_ptr.hpp"

namespace tav {

using WidgetRef = GObjectPtr<GtkWidget>;

struct SearchPopover {
  WidgetRef popover;
  WidgetRef entry;
  WidgetRef add_result_button;  // activates the highlighted result
  WidgetRef results_list;
};

void build_search_popover(SearchPopover& search);

// Opening focuses the field; closing empties it, so every opening starts
// with an empty search; "stop-search" (Escape in the field) closes it.
// Typing while a result has the focus goes on in the field. The field's
// own context menu opens as the right button comes up. Tab and Shift+Tab go
// round inside the popover.
void connect_search_popover(const SearchPopover& search);

// Whether a key pressed on the result list is typing meant for the field:
// a character or a deletion, with no shortcut modifier. The list keeps its
// own keys (Up, Down, Home, End, the page keys, Return, Escape, Tab).
bool types_into_search(guint keyval, GdkModifierType state);

}  // namespace tav
