#pragma once
// The header bar: the add-city button on the start side, the language pill
// and the main menu button on the end side.
#include <gtk/gtk.h>

#include "lib/gobject_ptr.hpp"
#include "lib/main_loop.hpp"

namespace tav {

using WidgetRef = GObjectPtr<GtkWidget>;

struct HeaderBar {
  WidgetRef add_button;   // opens the add-city popover
  WidgetRef lang_button;  // language menu, shown as a pill
  WidgetRef lang_label;
  WidgetRef menu_button;
  WidgetRef end_box;  // holds the pill and the menu; the reset popover hangs from it
  // Both menus wait to be built in a new language (menu_rebuild.hpp).
  bool menus_stale = false;
  SourceSlot menus_rebuild;
};

// Returns the AdwHeaderBar; `search_popover` becomes the add button's popover.
GtkWidget* build_header_bar(HeaderBar& header, GtkWidget* search_popover);

}  // namespace tav
