#include "window/toasts.hpp"

#include <utility>

#include "i18n/messages.hpp"
#include "lib/signals.hpp"
#include "window/main_window.hpp"
#include "window/state_commands.hpp"
#include "window/window_timers.hpp"

namespace tav {
namespace {

constexpr guint kShortNoticeMs = 1500;
// How long a reset can still be undone once nobody is on its notice.
constexpr guint kResetUndoMs = 5000;

NoticeKind wanted_notice(const Notices& n) {
  if (n.short_notice) return NoticeKind::short_notice;
  if (n.reset_undo) return NoticeKind::reset_undo;
  if (n.save_failed) return NoticeKind::save_failed;
  return NoticeKind::none;
}

NoticeContent content_of(const Notices& n, NoticeKind kind) {
  switch (kind) {
    case NoticeKind::short_notice:
      return {n.short_notice->words(), n.short_notice->ok, false};
    case NoticeKind::reset_undo:
      return {tr("settings.resetDone"), false, true};
    case NoticeKind::save_failed:
      return {tr("settings.saveFailed"), false, false};
    case NoticeKind::none:
      break;
  }
  return {};
}

// The notice is over: what it stood for goes with it (the reset's undo
// included).
void end_notice(Notices& n, NoticeKind kind) {
  switch (kind) {
    case NoticeKind::short_notice:
      n.short_notice.reset();
      break;
    case NoticeKind::reset_undo:
      n.reset_undo.reset();
      break;
    case NoticeKind::save_failed:
      n.save_failed = false;
      break;
    case NoticeKind::none:
      break;
  }
}

bool held(const Notices& n) { return n.pointer_over || n.focus_inside; }

// Starts the time of the notice on screen from the beginning; the reset's
// notice has none while someone is on it, the save-failed one none at all.
void start_timer(const MainWindowPtr& window) {
  Notices& n = window->notices;
  n.timer.cancel();
  guint ms = 0;
  if (n.shown == NoticeKind::short_notice) ms = kShortNoticeMs;
  if (n.shown == NoticeKind::reset_undo && !held(n)) ms = kResetUndoMs;
  if (ms == 0) return;
  n.timer.start_timeout(window_clock(*window), ms, weakly(window, [](const MainWindowPtr& win) {
                          end_notice(win->notices, win->notices.shown);
                          refresh_notices(win);
                        }));
}

void set_hold(const MainWindowPtr& window, bool Notices::*flag, bool on) {
  Notices& n = window->notices;
  const bool was_held = held(n);
  n.*flag = on;
  if (held(n) == was_held || n.shown != NoticeKind::reset_undo) return;
  if (held(n)) {
    n.timer.cancel();
  } else {
    start_timer(window);
  }
}

// Once the bar has been laid out after a change (the frame after the next),
// the pointer counts as over it when it rests there: the toolkit sends no
// crossing to a widget that comes up, or grows, under a still pointer.
void check_pointer_after_layout(const MainWindowPtr& window) {
  Notices& n = window->notices;
  GtkWidget* overlay = n.bar.overlay.get();
  if (n.pointer_check != 0) gtk_widget_remove_tick_callback(overlay, n.pointer_check);
  struct Check {
    MainWindowWeak window;
    int frames = 0;
  };
  n.pointer_check = gtk_widget_add_tick_callback(
      overlay,
      [](GtkWidget*, GdkFrameClock*, gpointer data) -> gboolean {
        auto* check = static_cast<Check*>(data);
        const MainWindowPtr win = check->window.lock();
        if (!win) return G_SOURCE_REMOVE;
        if (++check->frames < 2) return G_SOURCE_CONTINUE;
        win->notices.pointer_check = 0;
        set_hold(win, &Notices::pointer_over, pointer_on_notice(win->notices.bar));
        return G_SOURCE_REMOVE;
      },
      new Check{window}, [](gpointer data) { delete static_cast<Check*>(data); });
}

void show(const MainWindowPtr& window, NoticeKind kind) {
  Notices& n = window->notices;
  n.shown = kind;
  n.bar_reset = kind == NoticeKind::reset_undo ? n.resets : 0;
  set_notice_content(n.bar, content_of(n, kind));
  set_notice_shown(n.bar, true);
  start_timer(window);
  check_pointer_after_layout(window);
}

void on_close_clicked(const MainWindowPtr& window) {
  Notices& n = window->notices;
  if (n.shown == NoticeKind::none) return;  // already sliding out
  end_notice(n, n.shown);
  refresh_notices(window);
}

// The Undo of a reset that is no longer the latest, or whose notice is
// over, does nothing.
void on_undo_clicked(const MainWindowPtr& window) {
  const Notices& n = window->notices;
  if (n.bar_reset == 0 || n.bar_reset != n.resets || !n.reset_undo) return;
  undo_reset(window);
}

void watch_hold(const MainWindowPtr& window, GtkEventController* controller,
                bool Notices::*flag) {
  auto set = [&window, controller, flag](const char* signal, bool on) {
    connect_plain(controller, signal, weakly(window, [flag, on](const MainWindowPtr& win) {
                    set_hold(win, flag, on);
                  }));
  };
  set("enter", true);
  set("leave", false);
  gtk_widget_add_controller(window->notices.bar.pill.get(), controller);
}

}  // namespace

GtkWidget* build_notices(MainWindow& w, GtkWidget* content) {
  GtkWidget* overlay = build_notice_bar(w.notices.bar, content);
  apply_notice_bar_texts(w.notices.bar);
  return overlay;
}

void connect_notices(const MainWindowPtr& window) {
  NoticeBar& bar = window->notices.bar;
  connect_plain(bar.close.get(), "clicked", weakly(window, on_close_clicked));
  connect_plain(bar.undo.get(), "clicked", weakly(window, on_undo_clicked));
  GtkEventController* motion = gtk_event_controller_motion_new();
  watch_hold(window, motion, &Notices::pointer_over);
  // A pointer moving on the bar is over it, whatever the crossings said
  // before it changed size.
  connect_signal<void, double, double>(
      motion, "motion", weakly(window, [](const MainWindowPtr& win, double, double) {
        if (!win->notices.pointer_over) set_hold(win, &Notices::pointer_over, true);
      }));
  watch_hold(window, gtk_event_controller_focus_new(), &Notices::focus_inside);
  // The end of the slide in: where the bar finally lies.
  connect_plain(bar.revealer.get(), "notify::child-revealed",
                weakly(window, [](const MainWindowPtr& win) {
                  GtkRevealer* revealer = GTK_REVEALER(win->notices.bar.revealer.get());
                  if (gtk_revealer_get_child_revealed(revealer)) check_pointer_after_layout(win);
                }));
}

void refresh_notices(const MainWindowPtr& window) {
  Notices& n = window->notices;
  const NoticeKind wanted = wanted_notice(n);
  if (wanted == NoticeKind::none) {
    if (n.shown == NoticeKind::none) return;
    n.shown = NoticeKind::none;
    n.timer.cancel();
    // The content stays as it was while the bar slides out.
    set_notice_shown(n.bar, false);
    return;
  }
  if (wanted == n.shown && (wanted != NoticeKind::reset_undo || n.bar_reset == n.resets)) return;
  show(window, wanted);
}

void show_toast(const MainWindowPtr& window, NoticeWords words, bool ok) {
  window->notices.short_notice = ShortNotice{std::move(words), ok};
  // Retitles the bar whatever it shows, and starts the time again.
  show(window, NoticeKind::short_notice);
}

void apply_notice_texts(MainWindow& w) {
  Notices& n = w.notices;
  // A bar sliding out keeps what it said; the next notice is worded anew.
  if (n.shown != NoticeKind::none) set_notice_content(n.bar, content_of(n, n.shown));
}

void show_save_failed(const MainWindowPtr& window) {
  Notices& n = window->notices;
  if (n.save_failed) return;  // one notice says it for every failed save
  n.save_failed = true;
  refresh_notices(window);
}

void clear_save_failed(MainWindow& w) {
  if (!w.notices.save_failed) return;
  w.notices.save_failed = false;
  refresh_notices(w.shared_from_this());
}

void offer_reset_undo(const MainWindowPtr& window, SavedCities saved) {
  Notices& n = window->notices;
  n.short_notice.reset();
  n.reset_undo = ResetUndo{std::move(saved)};
  // A new number: the bar shows this reset, its time from the start, even
  // over an earlier reset's notice.
  ++n.resets;
  refresh_notices(window);
}

std::optional<ResetUndo> take_reset_undo(const MainWindowPtr& window) {
  std::optional<ResetUndo> undo = std::exchange(window->notices.reset_undo, std::nullopt);
  if (undo) refresh_notices(window);
  return undo;
}

}  // namespace tav
