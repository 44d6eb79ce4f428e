#pragma once
// Finding the parts of the About window, the toolkit's own window, that the
// tests open and press.
#include <gtk/gtk.h>

namespace tav::testing_window {

// The open About window; none while there is none.
GtkWidget* about_window();

// The row of the About window's first page that opens `page` ("details",
// "legal"): it names its page in its action's target.
GtkWidget* row_opening(GtkWidget* about, const char* page);

// The widget on screen under `root` that runs `action`, such as a page's
// back button ("about.back").
GtkWidget* shown_with_action(GtkWidget* root, const char* action);

}  // namespace tav::testing_window
