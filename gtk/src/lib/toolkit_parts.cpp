#include "lib/toolkit_parts.hpp"

#include <memory>
#include <string>

#include "lib/gobject_ptr.hpp"
#include "lib/signals.hpp"
#include "lib/widget_children.hpp"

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

namespace {

// The popover `widget` lies in when that popover is a text field's own.
GtkWidget* text_field_popover_of(GtkWidget* widget) {
  for (; widget != nullptr; widget = gtk_widget_get_parent(widget)) {
    if (GTK_IS_POPOVER(widget)) {
      GtkWidget* holder = gtk_widget_get_parent(widget);
      if (holder != nullptr && GTK_IS_TEXT(holder)) return widget;
    }
  }
  return nullptr;
}

void quiet_text_field_popover(GtkWidget* popover, const std::string& search_name) {
  gtk_accessible_update_property(GTK_ACCESSIBLE(popover), GTK_ACCESSIBLE_PROPERTY_LABEL, "", -1);
  quiet_toolkit_parts(popover);
  if (GtkWidget* search = descendant_of_type(popover, GTK_TYPE_SEARCH_ENTRY)) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(search), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   search_name.c_str(), -1);
  }
}

}  // namespace

void quiet_text_field_popovers(GtkWindow* window, std::function<std::string()> search_name) {
  // The popover the focus was in at the last change: moves inside one (from
  // emoji to emoji) quiet nothing again.
  auto entered = std::make_shared<std::unique_ptr<WeakObject>>();
  // The window holds the handler: it goes with the window.
  connect_plain(window, "notify::focus-widget",
                [window, entered, search_name = std::move(search_name)] {
                  GtkWidget* popover = text_field_popover_of(gtk_root_get_focus(GTK_ROOT(window)));
                  GObjectPtr<GtkWidget> before;
                  if (*entered) before = (*entered)->get<GtkWidget>();
                  if (popover == before.get()) return;
                  *entered = popover != nullptr ? std::make_unique<WeakObject>(popover) : nullptr;
                  if (popover != nullptr) quiet_text_field_popover(popover, search_name());
                });
}

namespace {

// The words a button of the toolkit's shows a person: the text of a label
// inside it (the toolkit names a button by its label's text with the
// mnemonic's underscore, and again by the label), or for an icon the
// tooltip that says what it does. Empty when neither is there.
std::string shown_words(GtkButton* button) {
  GtkWidget* child = gtk_button_get_child(button);
  if (child != nullptr && GTK_IS_LABEL(child)) return gtk_label_get_text(GTK_LABEL(child));
  if (gtk_button_get_icon_name(button) != nullptr) {
    const char* tooltip = gtk_widget_get_tooltip_text(GTK_WIDGET(button));
    if (tooltip != nullptr) return tooltip;
  }
  return {};
}

void name_window_parts(GtkWidget* root) {
  for (GtkWidget* child = gtk_widget_get_first_child(root); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    GtkAccessible* part = GTK_ACCESSIBLE(child);
    if (GTK_IS_BUTTON(child)) {
      const std::string words = shown_words(GTK_BUTTON(child));
      if (!words.empty()) {
        // The toolkit labels a button by its icon, which has no name but its
        // type, or by its label, whose text the button's name says already.
        gtk_accessible_reset_relation(part, GTK_ACCESSIBLE_RELATION_LABELLED_BY);
        gtk_accessible_update_property(part, GTK_ACCESSIBLE_PROPERTY_LABEL, words.c_str(), -1);
      }
    } else if (GTK_IS_IMAGE(child)) {
      gtk_accessible_update_state(part, GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    } else if (GTK_IS_LIST_BOX(child) || GTK_IS_TEXT_VIEW(child)) {
      gtk_accessible_update_property(part, GTK_ACCESSIBLE_PROPERTY_LABEL, "", -1);
    }
    name_window_parts(child);
  }
}

}  // namespace

void quiet_toolkit_window(GtkWidget* root) {
  quiet_toolkit_parts(root);
  name_window_parts(root);
}

}  // namespace tav
