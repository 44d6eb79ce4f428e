#pragma once
// Tab and Shift+Tab go round the controls of a popover that takes no grab,
// as they do in one that does: past the last control the keyboard comes
// back to the first, never out to the window beneath, where the next key
// could act on a control the person never saw take the focus.
#include <gtk/gtk.h>

namespace tav {

void keep_tab_inside(GtkWidget* popover);

}  // namespace tav
