#include "window/focus_guard.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <utility>
#include <vector>

#include "lib/gobject_ptr.hpp"
#include "lib/signals.hpp"
#include "window/main_window.hpp"
#include "window/widget_build.hpp"

namespace tav {
namespace {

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

// Shows now and is not inside something on its way out: the toolkit clears
// a container's mapped flag before it unmaps the children one by one, so a
// later sibling of a control going away still reads as mapped by itself.
bool stays_shown(const MainWindow& w, GtkWidget* widget) {
  if (widget == nullptr || gtk_widget_get_root(widget) != GTK_ROOT(w.window.get())) return false;
  for (GtkWidget* up = widget; up != nullptr; up = gtk_widget_get_parent(up)) {
    if (!gtk_widget_get_visible(up) || !gtk_widget_get_mapped(up)) return false;
  }
  return true;
}

GtkWidget* focused(const MainWindow& w) { return gtk_root_get_focus(GTK_ROOT(w.window.get())); }

bool take_focus(MainWindow& w, GtkWidget* target) {
  if (!stays_shown(w, target)) return false;
  if (target == w.rows.rows_box.get()) return focus_rows_list(w.rows);
  return gtk_widget_grab_focus(target);
}

// A closing popover is hidden before its content is unmapped; a popover
// whose button goes away goes with it.
bool keeps_focus_inside(MainWindow& w, GtkWidget* popover) {
  if (popover == nullptr || !stays_shown(w, popover) ||
      !gtk_widget_child_focus(popover, GTK_DIR_TAB_FORWARD)) {
    return false;
  }
  return stays_shown(w, focused(w));
}

}  // namespace

std::vector<GtkWidget*> window_popovers(const MainWindow& w) {
  std::vector<GtkWidget*> popovers;
  // The copy-language list opens in a popover of the drop-down's own.
  for (GtkWidget* popover :
       {descendant_of_type(w.copy_menu.lang_drop.get(), GTK_TYPE_POPOVER),
        w.copy_menu.popover.get(), w.reset.popover.get(), w.search.popover.get(),
        GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(w.header.menu_button.get()))),
        GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(w.header.lang_button.get())))}) {
    if (popover != nullptr) popovers.push_back(popover);
  }
  return popovers;
}

FocusOrigin focus_origin(const MainWindow& w, GtkWidget* control) {
  FocusOrigin origin;
  origin.control = weak_to(control);
  if (GtkWidget* popover = enclosing_popover(control)) {
    origin.popover = weak_to(popover);
    origin.opener = weak_to(popover_opener(w, popover));
  }
  origin.row = row_control_of(w.rows, control);
  return origin;
}

std::optional<FocusOrigin> focus_in_rows(const MainWindow& w) {
  GtkWidget* focus = focused(w);
  if (!row_control_of(w.rows, focus)) return std::nullopt;
  return focus_origin(w, focus);
}

void settle_focus(MainWindow& w, const FocusOrigin& origin) {
  // Held here: once the focus moves, the watch notes a new origin.
  const GObjectPtr<GtkWidget> control = strong(origin.control);
  const GObjectPtr<GtkWidget> popover = strong(origin.popover);
  const GObjectPtr<GtkWidget> opener = strong(origin.opener);
  const std::optional<RowFocus> row = origin.row;
  // Nothing to choose once the focus has moved on to another control, nor
  // while the whole window goes.
  GtkWidget* now = focused(w);
  if (!control || (now != control.get() && now != nullptr) ||
      !gtk_widget_get_mapped(w.window.get())) {
    return;
  }
  if (keeps_focus_inside(w, popover.get())) return;
  GtkWidget* add_city = w.header.add_button.get();
  GtkWidget* rows_list = w.rows.rows_box.get();
  // Never a remove button: it held the focus because it was just pressed,
  // and the next Return would remove a second copy of the same city; its
  // row's tag-add button neither, since that row is gone or about to go (a
  // row still showing the city is another copy of it). Never the tag form,
  // which a rebuild forgets.
  const bool after_remove = row && row->control == RowControl::remove;
  GtkWidget* same = row && !after_remove && row->control != RowControl::tag_form
                        ? same_row_control(w.rows, *row)
                        : nullptr;
  GtkWidget* tag_add = row && !after_remove ? same_row_tag_add(w.rows, *row) : nullptr;
  for (GtkWidget* target :
       {opener.get(), same, tag_add, row ? rows_list : add_city, row ? add_city : rows_list}) {
    if (take_focus(w, target)) return;
  }
}

namespace {

struct FocusWatch {
  std::shared_ptr<const FocusOrigin> origin;
  gulong unmap_handler = 0;
};

using FocusWatchPtr = std::shared_ptr<FocusWatch>;

void stop_watching(FocusWatch& watch) {
  if (watch.origin) {
    if (const GObjectPtr<GtkWidget> control = strong(watch.origin->control)) {
      g_signal_handler_disconnect(control.get(), watch.unmap_handler);
    }
  }
  watch = FocusWatch{};
}

// The toolkit drops the focus to nothing at once, without unmapping
// anything, when the focused control turns insensitive (an add button with
// nothing left to add); inside an open popover, the next Return would then
// reach the toolkit's default activation, which reads the window's focus
// unchecked. A focus dropped while its control still works (Tab wrapping
// round the window) is the toolkit's own business.
bool lost_its_use(const MainWindow& w, const FocusOrigin& origin) {
  const GObjectPtr<GtkWidget> control = strong(origin.control);
  return control && (!gtk_widget_is_sensitive(control.get()) || !stays_shown(w, control.get()));
}

void watch_focus(const MainWindowPtr& window, const FocusWatchPtr& watch) {
  const std::shared_ptr<const FocusOrigin> before = watch->origin;
  stop_watching(*watch);
  GtkWidget* focus = focused(*window);
  if (focus == nullptr) {
    // Settling moves the focus, which notes the new origin.
    if (before && lost_its_use(*window, *before)) settle_focus(*window, *before);
    return;
  }
  watch->origin = std::make_shared<const FocusOrigin>(focus_origin(*window, focus));
  // Unmapped: hidden itself or inside something hidden, removed from the
  // window, or in a popover that closed. Runs before the toolkit would move
  // the focus on by itself at the next frame.
  watch->unmap_handler =
      connect_plain(focus, "unmap", weakly(window, [watch](const MainWindowPtr& win) {
                      // Kept: moving the focus replaces the watch's origin.
                      const std::shared_ptr<const FocusOrigin> origin = watch->origin;
                      if (origin) settle_focus(*win, *origin);
                    }));
}

bool activates_in_popover(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      return true;
    default:
      return false;
  }
}

// An open popover holds the toolkit's grab, so a key the window's focus
// cannot take (the focus is on nothing, or outside the popover) goes to the
// popover itself; there Return, Enter and Space reach its default
// activation, which reads the window's focus unchecked. Such a key only
// brings the focus to the popover's first control, where the next one acts
// on what the person sees focused.
void guard_popover_keys(GtkWidget* popover) {
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  connect_signal<gboolean, guint, guint, GdkModifierType>(
      keys, "key-pressed", [popover](guint keyval, guint, GdkModifierType) -> gboolean {
        if (!activates_in_popover(keyval)) return GDK_EVENT_PROPAGATE;
        GtkWidget* focus = gtk_root_get_focus(gtk_widget_get_root(popover));
        if (focus != nullptr && gtk_widget_is_ancestor(focus, popover)) return GDK_EVENT_PROPAGATE;
        // From the first control: a focused child the popover still
        // remembers is not where the focus is.
        gtk_widget_set_focus_child(popover, nullptr);
        gtk_widget_child_focus(popover, GTK_DIR_TAB_FORWARD);
        return GDK_EVENT_STOP;
      });
  gtk_widget_add_controller(popover, keys);
}

}  // namespace

void connect_focus_guard(const MainWindowPtr& window) {
  MainWindow& w = *window;
  for (GtkWidget* popover : window_popovers(w)) guard_popover_keys(popover);
  // Every menu built anew comes with a popover of its own.
  for (GtkWidget* button : {w.header.menu_button.get(), w.header.lang_button.get()}) {
    connect_plain(button, "notify::popover", [button] {
      if (GtkPopover* menu = gtk_menu_button_get_popover(GTK_MENU_BUTTON(button))) {
        guard_popover_keys(GTK_WIDGET(menu));
      }
    });
  }
  auto watch = std::make_shared<FocusWatch>();
  connect_plain(window->window.get(), "notify::focus-widget",
                weakly(window, [watch](const MainWindowPtr& win) { watch_focus(win, watch); }));
  watch_focus(window, watch);
}

}  // namespace tav
