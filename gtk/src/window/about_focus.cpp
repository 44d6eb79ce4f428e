#include "window/about_focus.hpp"

#include <adwaita.h>

namespace tav {

#if ADW_CHECK_VERSION(1, 4, 0)

// Newer versions show the pages in a navigation view, which moves the focus
// with the page itself.
void focus_follows_about_pages(GtkWidget*) {}

#else

namespace {

// The window's pages are the leaflet's children: the first page, the stack
// of the pages the first page's rows open, and the debugging information.
GtkWidget* pages_leaflet(GtkWidget* about) {
  if (ADW_IS_LEAFLET(about)) return about;
  for (GtkWidget* child = gtk_widget_get_first_child(about); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (GtkWidget* found = pages_leaflet(child)) return found;
  }
  return nullptr;
}

GtkWidget* subpage_stack(GtkWidget* leaflet) {
  for (GtkWidget* child = gtk_widget_get_first_child(leaflet); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (GTK_IS_STACK(child)) return child;
  }
  return nullptr;
}

// The page on screen: a child of the leaflet, or the page the subpage
// stack shows when the leaflet shows the stack.
GtkWidget* shown_page(GtkWidget* leaflet) {
  GtkWidget* child = adw_leaflet_get_visible_child(ADW_LEAFLET(leaflet));
  if (child != nullptr && GTK_IS_STACK(child)) return gtk_stack_get_visible_child(GTK_STACK(child));
  return child;
}

// The row under `root` that opens the subpage named `page`.
GtkWidget* row_opening(GtkWidget* root, const char* page) {
  if (GTK_IS_ACTIONABLE(root) && gtk_widget_get_visible(root) &&
      g_strcmp0(gtk_actionable_get_action_name(GTK_ACTIONABLE(root)), "about.subpage") == 0) {
    GVariant* target = gtk_actionable_get_action_target_value(GTK_ACTIONABLE(root));
    if (target != nullptr && g_variant_is_of_type(target, G_VARIANT_TYPE_STRING) &&
        g_strcmp0(g_variant_get_string(target, nullptr), page) == 0) {
      return root;
    }
  }
  for (GtkWidget* child = gtk_widget_get_first_child(root); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (GtkWidget* found = row_opening(child, page)) return found;
  }
  return nullptr;
}

bool focus_within(GtkWidget* focus, GtkWidget* widget) {
  return focus != nullptr && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

void follow_shown_page(GtkWidget* leaflet) {
  GtkWidget* page = shown_page(leaflet);
  GtkRoot* root = gtk_widget_get_root(leaflet);
  if (page == nullptr || root == nullptr || focus_within(gtk_root_get_focus(root), page)) return;
  // Going back leaves the stack on the page left.
  if (GtkWidget* stack = subpage_stack(leaflet); stack != nullptr && page != stack &&
                                                 !gtk_widget_is_ancestor(page, stack)) {
    const char* left = gtk_stack_get_visible_child_name(GTK_STACK(stack));
    GtkWidget* row = left != nullptr ? row_opening(page, left) : nullptr;
    if (row != nullptr && gtk_widget_grab_focus(row)) return;
  }
  gtk_widget_child_focus(page, GTK_DIR_TAB_FORWARD);
}

}  // namespace

void focus_follows_about_pages(GtkWidget* about) {
  GtkWidget* leaflet = pages_leaflet(about);
  if (leaflet == nullptr) return;
  g_signal_connect(leaflet, "notify::visible-child", G_CALLBACK(+[](GtkWidget* self, GParamSpec*) {
                     follow_shown_page(self);
                   }),
                   nullptr);
}

#endif

}  // namespace tav
