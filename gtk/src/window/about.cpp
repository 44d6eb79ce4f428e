#include "window/about.hpp"

#include <adwaita.h>

#include <string>

#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "lib/gobject_ptr.hpp"
#include "lib/signals.hpp"
#include "lib/toolkit_parts.hpp"
#include "window/about_focus.hpp"
#include "window/main_window.hpp"
#include "window/widget_build.hpp"

namespace tav {
namespace {

// A notice's close button shows an icon and says nothing: it gets the words
// of the window's own notices' close button, as a tooltip the screen reader
// names it by too.
void name_close_buttons(GtkWidget* notice) {
  for (GtkWidget* child = gtk_widget_get_first_child(notice); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (GTK_IS_BUTTON(child) && gtk_button_get_icon_name(GTK_BUTTON(child)) != nullptr &&
        gtk_widget_get_tooltip_text(child) == nullptr) {
      gtk_widget_set_tooltip_text(child, tr("settings.closeNotice").c_str());
    }
    name_close_buttons(child);
  }
}

// The toolkit builds the window whole before it shows, but for the notice
// that says the version was copied: a new child of its notice overlay each
// time, quieted as it comes (with the overlay, as it is a part itself).
void quiet_about_window(GtkWidget* about) {
  quiet_toolkit_window(about);
  GtkWidget* overlay = descendant_of_type(about, ADW_TYPE_TOAST_OVERLAY);
  if (overlay == nullptr) return;
  GListModel* children = gtk_widget_observe_children(overlay);
  connect_signal<void, guint, guint, guint>(
      children, "items-changed", [children, overlay](guint position, guint, guint added) {
        if (added == 0) return;
        for (guint i = position; i < position + added; ++i) {
          auto notice = adopt_object(static_cast<GtkWidget*>(g_list_model_get_item(children, i)));
          name_close_buttons(notice.get());
        }
        quiet_toolkit_window(overlay);
      });
  // The overlay holds the model it would otherwise drop; the model holds the
  // handler, which is freed with it.
  g_object_set_data_full(G_OBJECT(overlay), "tav-observed-children", children, g_object_unref);
}

}  // namespace

GtkWidget* show_about_dialog(MainWindow& w) {
  const std::string name = tr("app.name");
  const std::string tagline = tr("app.tagline");
  const std::string website = tr_in(current_language(), "settings.visitUrl");
  const std::string privacy = tr("settings.privacy");
  const std::string privacy_url = tr("settings.privacyUrl");
  const std::string terms = tr("settings.terms");
  const std::string terms_url = tr("settings.termsUrl");
  GtkWindow* parent = GTK_WINDOW(w.window.get());
#if ADW_CHECK_VERSION(1, 5, 0)
  AdwDialog* dialog = ADW_DIALOG(g_object_new(
      ADW_TYPE_ABOUT_DIALOG, "application-name", name.c_str(), "application-icon",
      "com.tavimoren.Tavimoren", "version", TAV_VERSION, "developer-name", "Tavimoren", "comments",
      tagline.c_str(), "license-type", GTK_LICENSE_MIT_X11, "website", website.c_str(), nullptr));
  adw_about_dialog_add_link(ADW_ABOUT_DIALOG(dialog), privacy.c_str(), privacy_url.c_str());
  adw_about_dialog_add_link(ADW_ABOUT_DIALOG(dialog), terms.c_str(), terms_url.c_str());
  quiet_about_window(GTK_WIDGET(dialog));
  adw_dialog_present(dialog, GTK_WIDGET(parent));
  return GTK_WIDGET(dialog);
#else
  // A toplevel: the toolkit keeps it until it is closed.
  GtkWidget* about = GTK_WIDGET(
      g_object_new(ADW_TYPE_ABOUT_WINDOW, "application-name", name.c_str(), "application-icon",
                   "com.tavimoren.Tavimoren", "version", TAV_VERSION, "developer-name", "Tavimoren",
                   "comments", tagline.c_str(), "license-type", GTK_LICENSE_MIT_X11, "website",
                   website.c_str(), "transient-for", parent, "modal", TRUE, nullptr));
  adw_about_window_add_link(ADW_ABOUT_WINDOW(about), privacy.c_str(), privacy_url.c_str());
  adw_about_window_add_link(ADW_ABOUT_WINDOW(about), terms.c_str(), terms_url.c_str());
  quiet_about_window(about);
  focus_follows_about_pages(about);
  gtk_window_present(GTK_WINDOW(about));
  return about;
#endif
}

}  // namespace tav
