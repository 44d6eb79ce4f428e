#pragma once
// The window's notices: one short custom toast at a time, dismissed by its
// own 1.5-second timer or by the next one; and the notice that the cities
// could not be saved, which stays until the user closes it or a later save
// succeeds, since a change that silently vanishes at the next start is
// worse than a notice in the way.
#include <adwaita.h>

#include <string>

#include "lib/gobject_ptr.hpp"
#include "lib/main_loop.hpp"
#include "window/window_fwd.hpp"

namespace tav {

struct CurrentToast {
  GObjectPtr<AdwToast> toast;  // none when no short notice is on screen
  SourceSlot timer;
  GObjectPtr<AdwToast> save_failed;  // none unless the last save failed
};

// `ok` puts a check mark before the text.
void show_toast(const MainWindowPtr& window, const std::string& text, bool ok);

// Dismisses the current short notice, if any, and cancels its timer.
void dismiss_current_toast(MainWindow& window);

// Shows that saving failed, unless that notice is on screen already.
void show_save_failed(const MainWindowPtr& window);

// A save succeeded: the notice of a failed one goes.
void clear_save_failed(MainWindow& window);

}  // namespace tav
