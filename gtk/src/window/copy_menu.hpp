#pragma once
// The copy menu under the copy button: the copy-link entry, the copy
// language and the three format entries with their live previews.
#include <gtk/gtk.h>

#include <vector>

#include "lib/gobject_ptr.hpp"
#include "state/state.hpp"

namespace tav {

using WidgetRef = GObjectPtr<GtkWidget>;

// One format entry of the copy menu.
struct CopyFormatItem {
  WidgetRef button;
  WidgetRef check;
  WidgetRef name;
  WidgetRef hint;
  WidgetRef preview;
  CopyFormat format = CopyFormat::full;
};

struct CopyMenu {
  WidgetRef popover;
  WidgetRef scroller;  // scrolls the entries when the screen is too small for them
  WidgetRef share_head;
  WidgetRef share_button;
  WidgetRef share_icon;
  WidgetRef share_name;
  WidgetRef share_hint;
  WidgetRef lang_head;
  WidgetRef lang_drop;
  WidgetRef formats_head;
  std::vector<CopyFormatItem> format_items;  // full, oneLine, calendar
  bool dropdown_updating = false;            // the language list is being filled by code
};

void build_copy_menu(CopyMenu& menu);

// Keeps the menu within a screen `screen_height` pixels tall (less a
// margin); what does not fit scrolls.
void limit_copy_menu_height(CopyMenu& menu, int screen_height);

}  // namespace tav
