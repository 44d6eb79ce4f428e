/*
 * Opens web links from the window in the user's browser and builds the main menu's link labels.
 * open_link sends a usage event that carries only the URL path from link_path, takes a reference
 * on the GTK window and starts an asynchronous launch: through GtkUriLauncher on GTK 4.10 and
 * later, or gtk_show_uri_full before that. on_link_launched finishes the launch, writes any
 * failure to standard error, reports it, and drops that reference. footer_link_label sends a
 * label's link activation back through open_link, and arrows_follow_links adds Up and Down keys to
 * a row of such labels.
 */
#include "window/web_links.hpp"

#include <iostream>
#include <utility>

#include "analytics.hpp"
#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "lib/signals.hpp"
#include "window/copy_actions.hpp"
#include "window/main_window.hpp"

namespace tav {
namespace {

// A null error still gets a message, so a finish that fails without setting an error is still
// written out and reported.
void report_launch_failure(GError* error) {
  const std::string message = error != nullptr ? error->message : "unknown error";
  std::cerr << "tavimoren: could not open the website: " << message << '\n';
  report_use_error("Could not open the website", message);
}

// The address is a translated message, read in the current language on every call, so a change of
// language applies to the next visit or share.
std::string site_address() { return tr_in(current_language(), "settings.visitUrl"); }

#if GTK_CHECK_VERSION(4, 10, 0)
// Completion on GTK 4.10 and later: the error is cleared whether or not the launch failed, and the
// unref releases the window reference that open_link took for this launch.
void on_link_launched(GObject* launcher, GAsyncResult* result, gpointer parent) {
  GError* error = nullptr;
  if (!gtk_uri_launcher_launch_finish(GTK_URI_LAUNCHER(launcher), result, &error)) {
    report_launch_failure(error);
  }
  g_clear_error(&error);
  g_object_unref(parent);
}
#else
// The same completion for older GTK, where the finish call needs the parent window, which is
// passed as the user data.
void on_link_launched(GObject*, GAsyncResult* result, gpointer parent) {
  GError* error = nullptr;
  if (!gtk_show_uri_full_finish(GTK_WINDOW(parent), result, &error)) report_launch_failure(error);
  g_clear_error(&error);
  g_object_unref(parent);
}
#endif

}  // namespace

std::string link_path(std::string_view url) {
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return {};
  const std::string_view rest = url.substr(scheme_end + 3);
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return "/";
  const std::string_view path = rest.substr(slash);
  // When neither "?" nor "#" is present, find_first_of returns npos and substr keeps the whole
  // path.
  return std::string(path.substr(0, path.find_first_of("?#")));
}

void open_link(const MainWindowPtr& window, const std::string& url) {
  // The event is sent before the launch starts, so it goes out even when the launch later fails.
  send_usage(*window, "link_clicked", {{"to", link_path(url)}});
  // The window must outlive the launch: its completion needs it.
  GtkWindow* parent = GTK_WINDOW(g_object_ref(window->window.get()));
#if GTK_CHECK_VERSION(4, 10, 0)
  GtkUriLauncher* launcher = gtk_uri_launcher_new(url.c_str());
  gtk_uri_launcher_launch(launcher, parent, nullptr, on_link_launched, parent);
  g_object_unref(launcher);
#else
  gtk_show_uri_full(parent, url.c_str(), GDK_CURRENT_TIME, nullptr, on_link_launched, parent);
#endif
}

void visit_website(const MainWindowPtr& window) { open_link(window, site_address()); }

void tell_a_friend(const MainWindowPtr& window) {
  // The share text is the translated message, a space, then the site address, all in the current
  // language.
  const std::string text = tr("share.message") + " " + site_address();
  if (copy_text_with_toast(window, text)) {
    send_usage(*window, "tell_friend", nlohmann::ordered_json::object());
  }
}

GtkWidget* footer_link_label(const MainWindowPtr& window, std::string_view text_key,
                             std::string_view url_key) {
  // Both texts are escaped before they go into the markup, so a translation containing &, < or a
  // quote cannot break the anchor or its href.
  g_autofree char* url = g_markup_escape_text(tr(url_key).c_str(), -1);
  g_autofree char* text = g_markup_escape_text(tr(text_key).c_str(), -1);
  g_autofree char* markup = g_strdup_printf("<a href=\"%s\">%s</a>", url, text);
  // A label's links are not objects of their own to a screen reader in
  // GTK 4.8: the label, which holds one link only, stands for it.
  GtkWidget* label = GTK_WIDGET(
      g_object_new(GTK_TYPE_LABEL, "accessible-role", GTK_ACCESSIBLE_ROLE_LINK, nullptr));
  gtk_label_set_markup(GTK_LABEL(label), markup);
  gtk_widget_add_css_class(label, "menu-link");
  // Handled in every case, so the toolkit never opens the link a second
  // time, not even after the window has gone.
  connect_signal<gboolean, const char*>(
      label, "activate-link",
      std::function<gboolean(const char*)>([weak = MainWindowWeak(window)](const char* uri) {
        if (const MainWindowPtr w = weak.lock()) {
          open_link(w, uri != nullptr ? uri : "");
          // The menu closes right after the launch is requested; the launch is asynchronous, so
          // the menu does not wait for the browser.
          gtk_menu_button_popdown(GTK_MENU_BUTTON(w->header.menu_button.get()));
        }
        return gboolean(TRUE);
      }));
  return label;
}

void arrows_follow_links(GtkWidget* line) {
  GtkEventController* keys = gtk_event_controller_key_new();
  connect_signal<gboolean, guint, guint, GdkModifierType>(
      keys, "key-pressed", [line](guint keyval, guint, GdkModifierType state) -> gboolean {
        // Any held modifier in the default mask leaves the key to other handlers, so only a bare
        // arrow moves between links.
        if ((state & gtk_accelerator_get_default_mod_mask()) != 0) return GDK_EVENT_PROPAGATE;
        switch (keyval) {
          case GDK_KEY_Down:
          case GDK_KEY_KP_Down:
            // child_focus returns FALSE when no further child can take the focus in that
            // direction, so the key propagates and the menu moves on to its entries; that is how
            // the arrows leave the row at either end.
            return gtk_widget_child_focus(line, GTK_DIR_TAB_FORWARD);
          case GDK_KEY_Up:
          case GDK_KEY_KP_Up:
            return gtk_widget_child_focus(line, GTK_DIR_TAB_BACKWARD);
          default:
            return GDK_EVENT_PROPAGATE;
        }
      });
  gtk_widget_add_controller(line, keys);
}

}  // namespace tav
