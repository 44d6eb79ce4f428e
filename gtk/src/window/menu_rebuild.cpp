/*
 * Replaces the header's main and language menus. install_window_menus cancels any queued rebuild,
 * clears the stale flag, installs and names both menus, then watches the new popovers for
 * "closed". rebuild_menus_once_closed marks the menus stale and queues an idle rebuild, which
 * skips while either menu is shown. A later close of a stale menu queues the idle rebuild again.
 */
#include "window/menu_rebuild.hpp"

#include "lib/signals.hpp"
#include "window/actions.hpp"
#include "window/main_window.hpp"
#include "window/window_texts.hpp"

namespace tav {
namespace {

GtkPopover* popover_of(const WidgetRef& menu_button) {
  return gtk_menu_button_get_popover(GTK_MENU_BUTTON(menu_button.get()));
}

bool menu_shown(const WidgetRef& menu_button) {
  GtkPopover* popover = popover_of(menu_button);
  // A button without a popover counts as not shown.
  return popover != nullptr && gtk_widget_get_visible(GTK_WIDGET(popover));
}

void rebuild_when_idle(const MainWindowPtr& window);

// A rebuild that found a menu shown waits for that menu's "closed".
void watch_closing(const MainWindowPtr& window) {
  HeaderBar& header = window->header;
  for (const WidgetRef* button : {&header.menu_button, &header.lang_button}) {
    if (GtkPopover* popover = popover_of(*button)) {
      connect_plain(popover, "closed", weakly(window, [](const MainWindowPtr& w) {
                      // Closing a menu when the menus are not stale does nothing.
                      if (w->header.menus_stale) rebuild_when_idle(w);
                    }));
    }
  }
}

void rebuild_when_idle(const MainWindowPtr& window) {
  window->header.menus_rebuild.start_idle(weakly(window, [](const MainWindowPtr& w) {
    // Returning here leaves menus_stale set, so the "closed" handler retries later.
    if (menu_shown(w->header.menu_button) || menu_shown(w->header.lang_button)) return;
    install_window_menus(w);
  }));
}

}  // namespace

void install_window_menus(const MainWindowPtr& window) {
  // Cancelling drops a queued idle so that it cannot rebuild the menus a second time.
  window->header.menus_rebuild.cancel();
  window->header.menus_stale = false;
  install_menus(window);
  name_window_menus(*window);
  watch_closing(window);
}

void rebuild_menus_once_closed(const MainWindowPtr& window) {
  window->header.menus_stale = true;
  rebuild_when_idle(window);
}

}  // namespace tav
