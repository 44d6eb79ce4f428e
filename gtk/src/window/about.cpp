#include "window/about.hpp"

#include <adwaita.h>

#include <string>

#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "window/main_window.hpp"

namespace tav {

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
  gtk_window_present(GTK_WINDOW(about));
  return about;
#endif
}

}  // namespace tav
