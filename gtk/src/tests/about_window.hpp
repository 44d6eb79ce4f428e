#pragma once
// Opening the About window, the toolkit's own window, and finding the parts
// of it that the tests press.
#include <gtk/gtk.h>

#include "window/window_fwd.hpp"

namespace tav::testing_window {

// The open About window; none while there is none.
GtkWidget* about_window();

// Opens the About window from `w`'s main menu with the pointer, as a person
// does, and returns it once it shows; none, with the test failed, when it
// never does.
GtkWidget* open_about_window(MainWindow& w);

// The row of the About window's first page that opens `page` ("details",
// "legal"): it names its page in its action's target.
GtkWidget* row_opening(GtkWidget* about, const char* page);

// The widget on screen under `root` that runs `action`, such as a page's
// back button ("about.back").
GtkWidget* shown_with_action(GtkWidget* root, const char* action);

}  // namespace tav::testing_window
