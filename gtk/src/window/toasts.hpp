#pragma once
// The window's short notices: one custom toast at a time, dismissed by its
// own 1.5-second timer or by the next one.
#include <adwaita.h>

#include <string>

#include "lib/gobject_ptr.hpp"
#include "lib/main_loop.hpp"
#include "window/window_fwd.hpp"

namespace tav {

struct CurrentToast {
  GObjectPtr<AdwToast> toast;  // none when no notice is on screen
  SourceSlot timer;
};

// `ok` puts a check mark before the text.
void show_toast(const MainWindowPtr& window, const std::string& text, bool ok);

// Dismisses the current notice, if any, and cancels its timer.
void dismiss_current_toast(MainWindow& window);

}  // namespace tav
