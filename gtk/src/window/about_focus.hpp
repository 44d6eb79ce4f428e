#pragma once
// The keyboard focus in the About window the toolkit builds. On libadwaita
// 1.2 it shows one page at a time and leaves the focus where it was as
// another page comes: on a control of a page that no longer shows, which a
// screen reader still reads and Return still runs (a link of the page left
// opens). The focus follows the page that shows.
#include <gtk/gtk.h>

namespace tav {

// From now on, whenever `about` shows another page and the focus is not in
// it, the focus moves in: back on the first page, to the row that opens the
// page left; on any other page, to its first control (its back button).
void focus_follows_about_pages(GtkWidget* about);

}  // namespace tav
