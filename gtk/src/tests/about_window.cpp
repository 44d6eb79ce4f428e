/*
 * Finds the About window by scanning the toolkit's toplevel windows for a mapped one, and opens it
 * by clicking the About entry of the main menu, then polling the main loop until that lookup
 * succeeds. The other helpers search under a root widget for the control a test presses, matched
 * by its action target or its action name.
 */
#include "tests/about_window.hpp"

#include <adwaita.h>
#include <gtest/gtest.h>

#include "i18n/messages.hpp"
#include "lib/gobject_ptr.hpp"
#include "tests/window_driver.hpp"
#include "tests/window_fixture.hpp"
#include "window/main_window.hpp"

namespace tav::testing_window {

GtkWidget* about_window() {
  GListModel* toplevels = gtk_window_get_toplevels();
  for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
    auto window = adopt_object(static_cast<GtkWidget*>(g_list_model_get_item(toplevels, i)));
    // Requiring it mapped skips an About window that still exists but has been closed.
    if (ADW_IS_ABOUT_WINDOW(window.get()) && gtk_widget_get_mapped(window.get()))
      return window.get();
  }
  return nullptr;
}

GtkWidget* open_about_window(MainWindow& w) {
  GtkWidget* entry = open_menu_entry(w.header.menu_button.get(), tr("app.about"));
  if (entry == nullptr) {
    ADD_FAILURE() << "no About entry in the main menu";
    return nullptr;
  }
  click(entry);
  GtkWidget* about = nullptr;
  // The predicate stores each lookup in `about`, so a timeout leaves it null and null is returned.
  if (!run_until([&] { return (about = about_window()) != nullptr; })) {
    ADD_FAILURE() << "no About window";
  }
  return about;
}

GtkWidget* row_opening(GtkWidget* about, const char* page) {
  return find_widget(about, [page](GtkWidget* w) {
    if (!ADW_IS_ACTION_ROW(w) || !gtk_widget_get_visible(w)) return false;
    // The string-type check must come first, since g_variant_get_string accepts only string
    // variants.
    GVariant* target = gtk_actionable_get_action_target_value(GTK_ACTIONABLE(w));
    return target != nullptr && g_variant_is_of_type(target, G_VARIANT_TYPE_STRING) &&
           g_strcmp0(g_variant_get_string(target, nullptr), page) == 0;
  });
}

GtkWidget* shown_with_action(GtkWidget* root, const char* action) {
  return find_widget(root, [action](GtkWidget* w) {
    // Mapped rather than merely visible, so a back button on a page not on screen is passed over.
    return GTK_IS_ACTIONABLE(w) && gtk_widget_get_mapped(w) &&
           g_strcmp0(gtk_actionable_get_action_name(GTK_ACTIONABLE(w)), action) == 0;
  });
}

}  // namespace tav::testing_window
