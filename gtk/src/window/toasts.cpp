#include "window/toasts.hpp"

#include "window/main_window.hpp"
#include "window/widget_build.hpp"

namespace tav {

void dismiss_current_toast(MainWindow& w) {
  w.toast.timer.cancel();
  if (GObjectPtr<AdwToast> toast = std::move(w.toast.toast)) adw_toast_dismiss(toast.get());
}

void show_toast(const MainWindowPtr& window, const std::string& text, bool ok) {
  MainWindow& w = *window;
  dismiss_current_toast(w);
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
  w.toast.toast = keep_object(toast);
  adw_toast_overlay_add_toast(ADW_TOAST_OVERLAY(w.toasts.get()), toast);
  w.toast.timer.start_timeout(1500, weakly(window, [](const MainWindowPtr& win) {
                                if (auto current = std::move(win->toast.toast)) {
                                  adw_toast_dismiss(current.get());
                                }
                              }));
}

}  // namespace tav
