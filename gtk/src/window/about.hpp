#pragma once
// The about dialog, built afresh from the current language's texts each time
// it is asked for, so a language change shows in the next one.
#include <gtk/gtk.h>

#include "window/window_fwd.hpp"

namespace tav {

// Builds the dialog and presents it over the window. The toolkit owns it
// while it is shown; the pointer is only for a caller that wants to look.
GtkWidget* show_about_dialog(MainWindow& window);

}  // namespace tav
