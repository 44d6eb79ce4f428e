#include "lib/toolkit_parts.hpp"

namespace tav {
namespace {

// A stack's children hang from pages of the toolkit's own in the accessible
// tree. A page without a title is named after its type too, and a screen
// reader announces it as a panel on the way into its child.
void quiet_stack_page(GtkWidget* stack, GtkWidget* child) {
  GtkStackPage* page = gtk_stack_get_page(GTK_STACK(stack), child);
  if (page != nullptr && gtk_stack_page_get_title(page) == nullptr) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(page), GTK_ACCESSIBLE_PROPERTY_LABEL, "", -1);
  }
}

}  // namespace

void quiet_toolkit_parts(GtkWidget* root) {
  for (GtkWidget* child = gtk_widget_get_first_child(root); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (GTK_IS_STACK(root)) quiet_stack_page(root, child);
    GtkAccessible* part = GTK_ACCESSIBLE(child);
    const GtkAccessibleRole role = gtk_accessible_get_accessible_role(part);
    if (role == GTK_ACCESSIBLE_ROLE_WIDGET && gtk_widget_get_first_child(child) == nullptr) {
      gtk_accessible_update_state(part, GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    } else if (role == GTK_ACCESSIBLE_ROLE_WIDGET || role == GTK_ACCESSIBLE_ROLE_SCROLLBAR) {
      // An empty name is still a name: the toolkit falls back on the type
      // only where there is none.
      gtk_accessible_update_property(part, GTK_ACCESSIBLE_PROPERTY_LABEL, "", -1);
    }
    quiet_toolkit_parts(child);
  }
}

}  // namespace tav
