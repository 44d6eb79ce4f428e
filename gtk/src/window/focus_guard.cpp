#include "window/focus_guard.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <mutex>
#include <utility>

#include "lib/gobject_ptr.hpp"
#include "lib/signals.hpp"
#include "window/main_window.hpp"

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

// The reset confirmation is opened from the main menu; a text field's own
// popovers (its context menu, its emoji chooser) hang from the field's text,
// which opened them, even where the field lies in a popover of a menu
// button; every other popover hangs from the menu button or drop-down that
// opens it.
GtkWidget* popover_opener(const MainWindow& w, GtkWidget* popover) {
  if (popover == w.reset.popover.get()) return w.header.menu_button.get();
  if (GtkWidget* parent = gtk_widget_get_parent(popover); GTK_IS_TEXT(parent)) return parent;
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
  // A text field takes the keyboard back as its menu left it. A plain grab
  // does so only while the focus is still inside the field's own popover;
  // from nothing (a focus the toolkit has already dropped) it selects the
  // whole text, and the next key typed would replace it.
  if (GTK_IS_TEXT(target)) return gtk_text_grab_focus_without_selecting(GTK_TEXT(target));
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
// nothing left to add). A control that stops showing needs nothing here: the
// toolkit moves its focus on only at the next frame, after the unmap
// handler below has settled it. A focus dropped while its control still
// works (Tab wrapping round the window) is the toolkit's own business.
bool turned_insensitive(const FocusOrigin& origin) {
  const GObjectPtr<GtkWidget> control = strong(origin.control);
  return control && !gtk_widget_is_sensitive(control.get());
}

void watch_focus(const MainWindowPtr& window, const FocusWatchPtr& watch) {
  const std::shared_ptr<const FocusOrigin> before = watch->origin;
  stop_watching(*watch);
  GtkWidget* focus = focused(*window);
  if (focus == nullptr) {
    // Settling moves the focus, which notes the new origin.
    if (before && turned_insensitive(*before)) settle_focus(*window, *before);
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

// The toolkit's default activation of a popover (its Return, Enter and, in
// a menu, Space bindings, whatever popover it is, the text field's own
// context menu included) passes the window's focus on unchecked: with the
// focus on nothing, or outside the popover (an open popover holds the grab,
// so a key the focus cannot take comes to the popover itself), it trips the
// toolkit's own assertions. Then the key only brings the focus to the
// popover's first control, where the next one acts on what the person sees
// focused.
void activate_popover_default(GtkPopover* popover) {
  GtkWidget* widget = GTK_WIDGET(popover);
  GtkRoot* root = gtk_widget_get_root(widget);
  GtkWidget* focus = root != nullptr ? gtk_root_get_focus(root) : nullptr;
  if (focus != nullptr && gtk_widget_is_ancestor(focus, widget)) {
    g_signal_chain_from_overridden_handler(popover);
    return;
  }
  // From the first control: a focused child the popover still remembers is
  // not where the focus is.
  gtk_widget_set_focus_child(widget, nullptr);
  gtk_widget_child_focus(widget, GTK_DIR_TAB_FORWARD);
}

}  // namespace

void guard_popover_activation() {
  // Once for the whole program: the toolkit keeps one handler per type. The
  // signal exists only once the popover class is made, which the first
  // popover built would do: the reference makes it here, whatever was built
  // before, and the class stays for the program's life like every static
  // type's.
  static std::once_flag overridden;
  std::call_once(overridden, [] {
    const gpointer popover_class = g_type_class_ref(GTK_TYPE_POPOVER);
    g_signal_override_class_handler("activate-default", GTK_TYPE_POPOVER,
                                    G_CALLBACK(activate_popover_default));
    g_type_class_unref(popover_class);
  });
}

void connect_focus_guard(const MainWindowPtr& window) {
  guard_popover_activation();
  auto watch = std::make_shared<FocusWatch>();
  connect_plain(window->window.get(), "notify::focus-widget",
                weakly(window, [watch](const MainWindowPtr& win) { watch_focus(win, watch); }));
  watch_focus(window, watch);
}

}  // namespace tav
