#include "window/popover_tab_cycle.hpp"

#include "lib/signals.hpp"
#include "lib/widget_children.hpp"

namespace tav {
namespace {

bool is_tab(guint keyval) {
  return keyval == GDK_KEY_Tab || keyval == GDK_KEY_ISO_Left_Tab || keyval == GDK_KEY_KP_Tab;
}

// Forgets which child held the focus on the way from the focused control up
// to `popover`, so the next move starts from the popover's first (or last)
// control, as the window does when the focus goes round it.
void forget_focus_path(GtkWidget* popover) {
  GtkWidget* focus = gtk_root_get_focus(gtk_widget_get_root(popover));
  if (focus == nullptr || !gtk_widget_is_ancestor(focus, popover)) return;
  for (GtkWidget* child = focus; child != popover;) {
    GtkWidget* parent = gtk_widget_get_parent(child);
    gtk_widget_set_focus_child(parent, nullptr);
    child = parent;
  }
}

// With a single control to go to, the focus stays where it is.
void move_focus_round(GtkWidget* popover, GtkDirectionType direction) {
  if (gtk_widget_child_focus(popover, direction)) return;
  forget_focus_path(popover);
  gtk_widget_child_focus(popover, direction);
}

}  // namespace

void keep_tab_inside(GtkWidget* popover) {
  GtkEventController* keys = gtk_event_controller_key_new();
  // Before the window's own Tab, which would take the focus out.
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  connect_signal<gboolean, guint, guint, GdkModifierType>(
      keys, "key-pressed", [keys](guint keyval, guint, GdkModifierType state) -> gboolean {
        constexpr auto kOtherModifiers = GDK_ALT_MASK | GDK_SUPER_MASK | GDK_HYPER_MASK | GDK_META_MASK;
        if (!is_tab(keyval) || (state & kOtherModifiers) != 0) return FALSE;
        GtkWidget* popover = gtk_event_controller_get_widget(keys);
        // A popover of the toolkit's inside this one (a text field's own
        // menu, the emoji chooser) keeps its own keys.
        if (shown_popover_within(popover) != nullptr) return FALSE;
        const bool backward = keyval == GDK_KEY_ISO_Left_Tab || (state & GDK_SHIFT_MASK) != 0;
        move_focus_round(popover, backward ? GTK_DIR_TAB_BACKWARD : GTK_DIR_TAB_FORWARD);
        return TRUE;
      });
  gtk_widget_add_controller(popover, keys);
}

}  // namespace tav
