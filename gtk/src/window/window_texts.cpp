#include "window/window_texts.hpp"

#include <algorithm>
#include <string>

#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "window/widget_build.hpp"

namespace tav {
namespace {

void set_label(const WidgetRef& label, const std::string& text) {
  gtk_label_set_text(GTK_LABEL(label.get()), text.c_str());
}

void set_accessible_label(const WidgetRef& widget, const std::string& text) {
  tav::set_accessible_label(widget.get(), text);
}

void set_tooltip_and_label(const WidgetRef& widget, const std::string& text) {
  gtk_widget_set_tooltip_text(widget.get(), text.c_str());
  set_accessible_label(widget, text);
}

std::string upper(const std::string& text) {
  char* up = g_utf8_strup(text.c_str(), static_cast<gssize>(text.size()));
  std::string result(up);
  g_free(up);
  return result;
}

}  // namespace

void apply_ui_texts(MainWindow& w) {
  gtk_window_set_title(GTK_WINDOW(w.window.get()), tr("app.name").c_str());
  set_tooltip_and_label(w.menu_button, tr("linux.mainMenu"));

  const Language& language = current_language();
  set_label(w.lang_label, language.shortLabel);
  set_tooltip_and_label(w.lang_button,
                        tr("language.buttonLabel", {{"name", language.file.language.name}}));

  set_label(w.reset_question, tr("settings.resetQuestion"));
  set_label(w.reset_detail, tr("settings.resetDetail"));
  gtk_button_set_label(GTK_BUTTON(w.reset_cancel.get()), tr("settings.resetCancel").c_str());
  gtk_button_set_label(GTK_BUTTON(w.reset_confirm.get()), tr("settings.resetConfirm").c_str());

  set_tooltip_and_label(w.prev_button, tr("day.prev"));
  set_tooltip_and_label(w.next_button, tr("day.next"));
  gtk_widget_set_tooltip_text(w.now_button.get(), tr("now.hint").c_str());

  gtk_widget_set_tooltip_text(w.clear_button.get(), tr("selection.clearHint").c_str());
  set_accessible_label(w.clear_button, tr("selection.clear"));

  set_label(w.copy_label, tr("copy.button"));
  gtk_widget_set_tooltip_text(w.copy_button.get(),
                              tr("copy.hint", {{"shortcut", "Ctrl+C"}}).c_str());
  set_accessible_label(w.copy_button, tr("copy.button"));
  gtk_widget_set_tooltip_text(w.copy_more.get(), tr("copy.more").c_str());
  set_accessible_label(w.copy_more, tr("copy.menuTitle"));

  set_label(w.share_head, upper(tr("share.head")));
  const std::string link_name = tr("share.copyLink");
  const std::string link_hint = tr("share.copyLinkHint");
  set_label(w.share_name, link_name);
  set_label(w.share_hint, link_hint);
  set_accessible_label(w.share_button,
                       tr("copy.itemLabel", {{"label", link_name}, {"hint", link_hint}}));
  set_label(w.copy_lang_head, upper(tr("copy.in")));
  set_accessible_label(w.copy_lang_drop, tr("copy.in"));
  set_label(w.formats_head, upper(tr("copy.menuTitle")));

  set_accessible_label(w.scroller, tr("list.label"));
  g_object_set(w.search_entry.get(), "placeholder-text", tr("search.placeholder").c_str(), nullptr);
  set_accessible_label(w.search_entry, tr("search.short"));
  gtk_button_set_label(GTK_BUTTON(w.add_result_button.get()),
                       (tr("search.add") + " \u21B5").c_str());
  gtk_widget_set_tooltip_text(w.add_result_button.get(), tr("search.addHint").c_str());
  gtk_widget_set_tooltip_text(w.add_button.get(), tr("search.short").c_str());
}

namespace {

struct Size {
  int width;
  int height;
};

std::optional<Size> monitor_geometry(GtkWidget* window) {
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkMonitor* monitor = nullptr;
  if (GtkNative* native = gtk_widget_get_native(window)) {
    if (GdkSurface* surface = gtk_native_get_surface(native)) {
      monitor = gdk_display_get_monitor_at_surface(display, surface);
    }
  }
  GObjectPtr<GObject> first;
  if (monitor == nullptr) {
    first = adopt_object(static_cast<GObject*>(g_list_model_get_item(gdk_display_get_monitors(display), 0)));
    if (first && GDK_IS_MONITOR(first.get())) monitor = GDK_MONITOR(first.get());
  }
  if (monitor == nullptr) return std::nullopt;
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  return Size{geometry.width, geometry.height};
}

}  // namespace

void fit_initial_size(MainWindow& w) {
  GtkWidget* window = w.window.get();
  GtkWidget* content = adw_application_window_get_content(ADW_APPLICATION_WINDOW(window));
  int natural_width = 0, natural_height = 0;
  gtk_widget_measure(content, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &natural_width, nullptr,
                     nullptr);
  const Size monitor = monitor_geometry(window).value_or(Size{1280, 900});
  const int max_width = std::min(monitor.width, std::max(monitor.width - 64, 560));
  const int max_height = std::min(monitor.height, std::max(monitor.height - 64, 300));
  const int width = std::min(max_width, std::max(natural_width, 820));
  gtk_widget_measure(content, GTK_ORIENTATION_VERTICAL, width, nullptr, &natural_height, nullptr,
                     nullptr);
  const int height = std::min(max_height, std::max(natural_height, 420));
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
}

}  // namespace tav
