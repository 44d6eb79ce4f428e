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
void connect_search_popover(const SearchPopover& search);

}  // namespace tav
