#pragma once
// The window's notices, shown one at a time in the notice bar
// (window/notice_bar.hpp). Which one shows: a short notice (a copy, a link;
// 1.5 s, a newer one retitles it and starts its time again), else the undo
// of the latest reset (until 5 s after the pointer has left it and the
// focus is outside it), else the notice that saving failed (until a save
// succeeds or the user closes it, since a change that silently vanishes at
// the next start is worse than a notice in the way). A notice covered by
// another comes back when that one ends, with its time from then on.
//
// Every notice is shown by the same bar, retitled in place; nothing is
// added or taken away while it slides.
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "lib/main_loop.hpp"
#include "state/state.hpp"
#include "window/notice_bar.hpp"
#include "window/state_commands.hpp"
#include "window/window_fwd.hpp"

namespace tav {

enum class NoticeKind { none, short_notice, reset_undo, save_failed };

// A notice's words are worded again whenever the language changes, so they
// are kept as how to word them, not as the text.
using NoticeWords = std::function<std::string()>;

struct ShortNotice {
  NoticeWords words;
  bool ok = false;  // a check mark before the text
};

struct Notices {
  NoticeBar bar;
  // The notices wanted on screen.
  std::optional<ShortNotice> short_notice;
  std::optional<ResetUndo> reset_undo;  // of the latest reset, while its notice lasts
  bool save_failed = false;
  // Numbers the resets, so an Undo acts on the reset it was shown for.
  std::uint64_t resets = 0;
  // What the bar shows, the reset its Undo stands for (0: none) and the end
  // of the notice.
  NoticeKind shown = NoticeKind::none;
  std::uint64_t bar_reset = 0;
  SourceSlot timer;
  // The pointer is over the bar, the focus inside it.
  bool pointer_over = false;
  bool focus_inside = false;
  guint pointer_check = 0;  // a tick callback of the overlay, while one is pending
};

// Builds the notice bar over the window's content; returns what the window
// holds in the content's place.
GtkWidget* build_notices(MainWindow& window, GtkWidget* content);
void connect_notices(const MainWindowPtr& window);

// `ok` puts a check mark before the words.
void show_toast(const MainWindowPtr& window, NoticeWords words, bool ok);

// Shows that saving failed, unless that notice is wanted already.
void show_save_failed(const MainWindowPtr& window);

// A save succeeded: the notice of a failed one goes.
void clear_save_failed(MainWindow& window);

// Keeps what a reset took out for undoing, in place of an earlier reset's,
// and shows its notice with the Undo button, its 5 s from the start; the
// short notice on screen goes.
void offer_reset_undo(const MainWindowPtr& window, SavedCities saved);

// Takes out the latest reset's undo, when there is one; its notice goes.
std::optional<ResetUndo> take_reset_undo(const MainWindowPtr& window);

// Puts on screen the notice that should be there now.
void refresh_notices(const MainWindowPtr& window);

// The notice on screen takes the words of the interface's language, and
// stays as it was otherwise.
void apply_notice_texts(MainWindow& window);

}  // namespace tav
