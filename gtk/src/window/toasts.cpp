#include "window/toasts.hpp"

#include "i18n/messages.hpp"
#include "lib/signals.hpp"
#include "window/main_window.hpp"
#include "window/widget_build.hpp"

namespace tav {
namespace {

constexpr guint kToastMs = 1500;

// A toast with no timeout of its own, shown at once: the window decides
// when it goes.
AdwToast* new_notice(const std::string& text, bool ok) {
  GtkWidget* title = with_class(hbox(6), "copy-toast");
  if (ok) {
    GtkWidget* check =
        GTK_WIDGET(g_object_new(GTK_TYPE_LABEL, "accessible-role", GTK_ACCESSIBLE_ROLE_PRESENTATION,
                                "label", "\u2713", nullptr));
    append(title, with_class(check, "ok"));
  }
  append(title, gtk_label_new(text.c_str()));
  AdwToast* toast = adw_toast_new("");
  adw_toast_set_custom_title(toast, title);
  adw_toast_set_timeout(toast, 0);
  adw_toast_set_priority(toast, ADW_TOAST_PRIORITY_HIGH);
  return toast;
}

}  // namespace

void dismiss_current_toast(MainWindow& w) {
  w.toast.timer.cancel();
  if (GObjectPtr<AdwToast> toast = std::move(w.toast.toast)) adw_toast_dismiss(toast.get());
}

void show_toast(const MainWindowPtr& window, const std::string& text, bool ok) {
  MainWindow& w = *window;
  dismiss_current_toast(w);
  AdwToast* toast = new_notice(text, ok);
  w.toast.toast = keep_object(toast);
  adw_toast_overlay_add_toast(ADW_TOAST_OVERLAY(w.toasts.get()), toast);
  w.toast.timer.start_timeout(window_clock(w), kToastMs,
                              weakly(window, [](const MainWindowPtr& win) {
                                if (auto current = std::move(win->toast.toast)) {
                                  adw_toast_dismiss(current.get());
                                }
                              }));
}

void show_save_failed(const MainWindowPtr& window) {
  MainWindow& w = *window;
  if (w.toast.save_failed) return;  // one notice says it for every failed save
  AdwToast* toast = new_notice(tr("settings.saveFailed"), false);
  // Compared by address only: the toast is alive while its own handler runs.
  connect_plain(toast, "dismissed", weakly(window, [toast](const MainWindowPtr& win) {
                  if (win->toast.save_failed.get() == toast) win->toast.save_failed.reset();
                }));
  w.toast.save_failed = keep_object(toast);
  adw_toast_overlay_add_toast(ADW_TOAST_OVERLAY(w.toasts.get()), toast);
}

void clear_save_failed(MainWindow& w) {
  if (GObjectPtr<AdwToast> toast = std::move(w.toast.save_failed)) adw_toast_dismiss(toast.get());
}

}  // namespace tav
