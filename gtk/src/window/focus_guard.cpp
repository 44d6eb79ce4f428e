#include "window/focus_guard.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "lib/gobject_ptr.hpp"
#include "lib/signals.hpp"
#include "window/main_window.hpp"
#include "window/row_focus.hpp"

namespace tav {
namespace {

// The focused control and the places its focus goes to once it goes away,
// noted when it took the focus: by the time it goes, its popover may be
// gone and its row out of the list.
struct FocusWatch {
  std::unique_ptr<WeakObject> control;
  gulong unmap_handler = 0;
  std::unique_ptr<WeakObject> popover;      // holding the control
  std::unique_ptr<WeakObject> opener;       // of that popover
  std::unique_ptr<WeakObject> row_tag_add;  // of the row holding the control
};

using FocusWatchPtr = std::shared_ptr<FocusWatch>;

std::unique_ptr<WeakObject> weak_to(GtkWidget* widget) {
  return widget != nullptr ? std::make_unique<WeakObject>(widget) : nullptr;
}

GObjectPtr<GtkWidget> strong(const std::unique_ptr<WeakObject>& weak) {
  return weak ? weak->get<GtkWidget>() : nullptr;
}

GtkWidget* enclosing_popover(GtkWidget* widget) {
  for (; widget != nullptr; widget = gtk_widget_get_parent(widget)) {
    if (GTK_IS_POPOVER(widget)) return widget;
  }
  return nullptr;
}

// The reset confirmation is opened from the main menu; every other popover
// hangs from the menu button or drop-down that opens it.
GtkWidget* popover_opener(const MainWindow& w, GtkWidget* popover) {
  if (popover == w.reset.popover.get()) return w.header.menu_button.get();
  for (GtkWidget* up = gtk_widget_get_parent(popover); up != nullptr;
       up = gtk_widget_get_parent(up)) {
    if (GTK_IS_MENU_BUTTON(up) || GTK_IS_DROP_DOWN(up)) return up;
  }
  return nullptr;
}

GtkWidget* row_tag_add(const MainWindow& w, GtkWidget* control) {
  for (const RowWidgets& row : w.rows.rows) {
    if (gtk_widget_is_ancestor(control, row.row.get())) return row.tag_add.get();
  }
  return nullptr;
}

bool shows(const MainWindow& w, GtkWidget* widget) {
  return widget != nullptr && gtk_widget_is_drawable(widget) &&
         gtk_widget_get_root(widget) == GTK_ROOT(w.window.get());
}

// A closing popover is hidden before its content is unmapped; a popover
// whose button goes away goes with it.
bool stays_open(GtkWidget* popover) {
  GtkWidget* parent = gtk_widget_get_parent(popover);
  return gtk_widget_get_visible(popover) && gtk_widget_get_mapped(popover) &&
         (parent == nullptr || gtk_widget_get_mapped(parent));
}

void stop_watching(FocusWatch& watch) {
  if (const GObjectPtr<GtkWidget> control = strong(watch.control)) {
    if (watch.unmap_handler != 0) g_signal_handler_disconnect(control.get(), watch.unmap_handler);
  }
  watch = FocusWatch{};
}

// Runs while the control is being unmapped, before the toolkit would move
// the focus on by itself at the next frame.
void focused_control_gone(const MainWindowPtr& window, FocusWatch& watch, GtkWidget* control) {
  MainWindow& w = *window;
  GtkRoot* root = GTK_ROOT(w.window.get());
  // Nothing to choose while the whole window goes.
  if (gtk_root_get_focus(root) != control || !gtk_widget_get_mapped(w.window.get())) return;
  // Held here: moving the focus starts a new watch.
  const GObjectPtr<GtkWidget> popover = strong(watch.popover);
  const GObjectPtr<GtkWidget> opener = strong(watch.opener);
  const GObjectPtr<GtkWidget> tag_add = strong(watch.row_tag_add);
  // Gone from a popover that stays open: the focus stays in it.
  if (popover && stays_open(popover.get()) &&
      gtk_widget_child_focus(popover.get(), GTK_DIR_TAB_FORWARD)) {
    return;
  }
  for (GtkWidget* target : {opener.get(), tag_add.get(), w.header.add_button.get()}) {
    if (shows(w, target) && gtk_widget_grab_focus(target)) return;
  }
  focus_rows_list(w.rows);
}

void watch_focus(const MainWindowPtr& window, const FocusWatchPtr& watch) {
  const MainWindow& w = *window;
  stop_watching(*watch);
  GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(w.window.get()));
  if (focus == nullptr) return;
  watch->control = weak_to(focus);
  if (GtkWidget* popover = enclosing_popover(focus)) {
    watch->popover = weak_to(popover);
    watch->opener = weak_to(popover_opener(w, popover));
  }
  watch->row_tag_add = weak_to(row_tag_add(w, focus));
  // Unmapped: hidden itself or inside something hidden, removed from the
  // window, or in a popover that closed.
  watch->unmap_handler =
      connect_plain(focus, "unmap", weakly(window, [watch, focus](const MainWindowPtr& win) {
                      focused_control_gone(win, *watch, focus);
                    }));
}

}  // namespace

void connect_focus_guard(const MainWindowPtr& window) {
  auto watch = std::make_shared<FocusWatch>();
  connect_plain(window->window.get(), "notify::focus-widget",
                weakly(window, [watch](const MainWindowPtr& win) { watch_focus(win, watch); }));
  watch_focus(window, watch);
}

}  // namespace tav
