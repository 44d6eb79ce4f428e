#include "window/toasts.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "i18n/messages.hpp"
#include "lib/signals.hpp"
#include "window/main_window.hpp"
#include "window/state_commands.hpp"
#include "window/widget_build.hpp"

namespace tav {
namespace {

constexpr guint kShortNoticeMs = 1500;
// How long a reset can still be undone once nobody is on its notice.
constexpr guint kResetUndoMs = 5000;

GtkWidget* notice_title(const std::string& text, bool ok) {
  GtkWidget* title = with_class(hbox(6), "copy-toast");
  if (ok) {
    GtkWidget* check =
        GTK_WIDGET(g_object_new(GTK_TYPE_LABEL, "accessible-role", GTK_ACCESSIBLE_ROLE_PRESENTATION,
                                "label", "\u2713", nullptr));
    append(title, with_class(check, "ok"));
  }
  append(title, gtk_label_new(text.c_str()));
  return title;
}

NoticeKind wanted_notice(const MainWindow& w) {
  if (w.toast.short_notice) return NoticeKind::short_notice;
  if (w.reset_undo) return NoticeKind::reset_undo;
  if (w.toast.save_failed) return NoticeKind::save_failed;
  return NoticeKind::none;
}

// The toasts' widgets in the overlay: the one on screen and any still
// sliding out.
std::vector<GtkWidget*> toast_widgets(GtkWidget* overlay) {
  std::vector<GtkWidget*> widgets;
  for (GtkWidget* c = gtk_widget_get_first_child(overlay); c; c = gtk_widget_get_next_sibling(c)) {
    if (g_strcmp0(gtk_widget_get_css_name(c), "toast") == 0) widgets.push_back(c);
  }
  return widgets;
}

// No timeout of its own: the window ends it on its own clock. Normal
// priority: were anything on screen, the toast would wait behind it
// instead of pushing it back into the queue.
AdwToast* new_toast(const MainWindow& w, NoticeKind kind) {
  AdwToast* toast = adw_toast_new("");
  switch (kind) {
    case NoticeKind::short_notice:
      adw_toast_set_custom_title(
          toast, notice_title(w.toast.short_notice->text, w.toast.short_notice->ok));
      break;
    case NoticeKind::reset_undo:
      adw_toast_set_title(toast, tr("settings.resetDone").c_str());
      adw_toast_set_button_label(toast, tr("settings.undo").c_str());
      break;
    case NoticeKind::save_failed:
      adw_toast_set_custom_title(toast, notice_title(tr("settings.saveFailed"), false));
      break;
    case NoticeKind::none:
      break;
  }
  adw_toast_set_timeout(toast, 0);
  adw_toast_set_priority(toast, ADW_TOAST_PRIORITY_NORMAL);
  return toast;
}

// The notice is over: what it stood for goes with it (the reset's undo
// included).
void end_notice(MainWindow& w, NoticeKind kind) {
  switch (kind) {
    case NoticeKind::short_notice:
      w.toast.short_notice.reset();
      break;
    case NoticeKind::reset_undo:
      w.reset_undo.reset();
      break;
    case NoticeKind::save_failed:
      w.toast.save_failed = false;
      break;
    case NoticeKind::none:
      break;
  }
}

bool held(const CurrentToast& t) { return t.pointer_over || t.focus_inside; }

// Starts the time of the notice on screen from the beginning; the reset's
// notice has none while someone is on it.
void start_timer(const MainWindowPtr& window) {
  CurrentToast& t = window->toast;
  t.timer.cancel();
  guint ms = 0;
  if (t.kind == NoticeKind::short_notice) ms = kShortNoticeMs;
  if (t.kind == NoticeKind::reset_undo && !held(t)) ms = kResetUndoMs;
  if (ms == 0) return;
  t.timer.start_timeout(window_clock(*window), ms, weakly(window, [](const MainWindowPtr& win) {
                          end_notice(*win, win->toast.kind);
                          refresh_notices(win);
                        }));
}

// Forgets the toast on screen without dismissing it.
GObjectPtr<AdwToast> forget_toast(CurrentToast& t) {
  t.timer.cancel();
  t.kind = NoticeKind::none;
  t.pointer_over = false;
  t.focus_inside = false;
  return std::move(t.toast);
}

// Forgotten before it is dismissed: its "dismissed" handler then knows the
// window took it down, and the notice it showed is still wanted.
void take_down(MainWindow& w) {
  if (GObjectPtr<AdwToast> toast = forget_toast(w.toast)) adw_toast_dismiss(toast.get());
}

void set_hold(const MainWindowPtr& window, const AdwToast* toast, bool CurrentToast::*flag,
              bool on) {
  CurrentToast& t = window->toast;
  if (t.toast.get() != toast) return;  // a toast sliding out
  const bool was_held = held(t);
  t.*flag = on;
  if (held(t) == was_held) return;
  if (held(t)) {
    t.timer.cancel();
  } else {
    start_timer(window);
  }
}

// The reset's notice stays while the pointer is over it or the focus is in
// it, as the toolkit's own timeouts do. AdwToast 1.2 does not give its
// widget, so the widget is the toast the overlay gained by adding it.
void watch_hold(const MainWindowPtr& window, GtkWidget* widget, const AdwToast* toast) {
  auto watch = [&](GtkEventController* controller, bool CurrentToast::*flag) {
    connect_plain(controller, "enter", weakly(window, [toast, flag](const MainWindowPtr& win) {
                    set_hold(win, toast, flag, true);
                  }));
    connect_plain(controller, "leave", weakly(window, [toast, flag](const MainWindowPtr& win) {
                    set_hold(win, toast, flag, false);
                  }));
    gtk_widget_add_controller(widget, controller);
  };
  watch(gtk_event_controller_motion_new(), &CurrentToast::pointer_over);
  watch(gtk_event_controller_focus_new(), &CurrentToast::focus_inside);
}

void put_up(const MainWindowPtr& window, NoticeKind kind) {
  MainWindow& w = *window;
  CurrentToast& t = w.toast;
  AdwToast* toast = new_toast(w, kind);
  // Compared by address only: the toast is alive while its own handler runs.
  connect_plain(toast, "dismissed", weakly(window, [toast](const MainWindowPtr& win) {
                  CurrentToast& current = win->toast;
                  if (current.toast.get() != toast) return;
                  // Closed by the user: the notice is over.
                  const NoticeKind closed = current.kind;
                  forget_toast(current);
                  end_notice(*win, closed);
                  refresh_notices(win);
                }));
  if (kind == NoticeKind::reset_undo) {
    connect_plain(toast, "button-clicked",
                  weakly(window, [](const MainWindowPtr& win) { undo_reset(win); }));
  }
  t.toast = keep_object(toast);
  t.kind = kind;
  GtkWidget* overlay = w.toasts.get();
  const std::vector<GtkWidget*> before = toast_widgets(overlay);
  adw_toast_overlay_add_toast(ADW_TOAST_OVERLAY(overlay), toast);
  if (kind == NoticeKind::reset_undo) {
    for (GtkWidget* widget : toast_widgets(overlay)) {
      if (std::find(before.begin(), before.end(), widget) == before.end()) {
        watch_hold(window, widget, toast);
      }
    }
  }
  start_timer(window);
}

}  // namespace

void refresh_notices(const MainWindowPtr& window) {
  const NoticeKind wanted = wanted_notice(*window);
  if (wanted == window->toast.kind) return;
  take_down(*window);
  if (wanted != NoticeKind::none) put_up(window, wanted);
}

void show_toast(const MainWindowPtr& window, const std::string& text, bool ok) {
  CurrentToast& t = window->toast;
  t.short_notice = ShortNotice{text, ok};
  if (t.kind == NoticeKind::short_notice) {
    // The toast on screen takes the new text and starts its time again.
    adw_toast_set_custom_title(t.toast.get(), notice_title(text, ok));
    start_timer(window);
    return;
  }
  refresh_notices(window);
}

void show_save_failed(const MainWindowPtr& window) {
  if (window->toast.save_failed) return;  // one notice says it for every failed save
  window->toast.save_failed = true;
  refresh_notices(window);
}

void clear_save_failed(MainWindow& w) {
  if (!w.toast.save_failed) return;
  w.toast.save_failed = false;
  refresh_notices(w.shared_from_this());
}

void offer_reset_undo(const MainWindowPtr& window, SavedCities saved) {
  window->toast.short_notice.reset();
  window->reset_undo = ResetUndo{std::move(saved)};
  // A toast of its own even over an earlier reset's notice: this reset is
  // news too.
  take_down(*window);
  refresh_notices(window);
}

}  // namespace tav
