#pragma once
// The window's notices, shown one at a time in the toast overlay. Which one
// shows: a short notice (a copy, a link; 1.5 s, a newer one takes over its
// toast and its time), else the undo of the latest reset (until 5 s after
// the pointer has left it and the focus is outside it), else the notice
// that saving failed (until a save succeeds or the user closes it, since a
// change that silently vanishes at the next start is worse than a notice in
// the way). A notice covered by another comes back when that one ends.
//
// Only one toast is ever in the overlay, at normal priority: a notice
// taking the screen dismisses the toast shown before adding its own, and a
// notice coming back gets a new toast. libadwaita 1.2 aborts (assertion
// "!info->widget" in adw-toast-overlay.c) when a high-priority toast has
// pushed the one on screen back into the overlay's queue and is itself
// dismissed while that one is still sliding out; with one toast at a time
// the queue stays empty, and no toast is ever shown twice.
#include <adwaita.h>

#include <optional>
#include <string>

#include "lib/gobject_ptr.hpp"
#include "lib/main_loop.hpp"
#include "state/state.hpp"
#include "window/window_fwd.hpp"

namespace tav {

enum class NoticeKind { none, short_notice, reset_undo, save_failed };

struct ShortNotice {
  std::string text;
  bool ok = false;  // a check mark before the text
};

struct CurrentToast {
  // The notices wanted on screen; the reset's undo is the window's reset_undo.
  std::optional<ShortNotice> short_notice;
  bool save_failed = false;
  // The one toast in the overlay, the notice it shows and its end.
  GObjectPtr<AdwToast> toast;
  NoticeKind kind = NoticeKind::none;
  SourceSlot timer;
  // The pointer is over the toast, the focus inside it.
  bool pointer_over = false;
  bool focus_inside = false;
};

// `ok` puts a check mark before the text.
void show_toast(const MainWindowPtr& window, const std::string& text, bool ok);

// Shows that saving failed, unless that notice is wanted already.
void show_save_failed(const MainWindowPtr& window);

// A save succeeded: the notice of a failed one goes.
void clear_save_failed(MainWindow& window);

// Keeps what a reset took out for undoing, in place of an earlier reset's,
// and shows its notice with the Undo button in a new toast; the short
// notice on screen goes.
void offer_reset_undo(const MainWindowPtr& window, SavedCities saved);

// Puts on screen the notice that should be there now: after the reset's
// undo was taken or dropped.
void refresh_notices(const MainWindowPtr& window);

}  // namespace tav
