#pragma once
// Work the first frame does not need, kept out of its way.
#include <gtk/gtk.h>

#include <functional>

namespace tav {

// Runs `body` once from an idle source after the widget's first painted
// frame, unless the widget is gone by then.
void run_after_first_frame(GtkWidget* widget, std::function<void()> body);

}  // namespace tav
