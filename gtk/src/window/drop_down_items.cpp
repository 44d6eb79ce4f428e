#include "window/drop_down_items.hpp"

#include "lib/gobject_ptr.hpp"
#include "lib/signals.hpp"
#include "window/widget_build.hpp"

namespace tav {
namespace {

void name_item(GtkListItem* item, const char* text) {
#if GTK_CHECK_VERSION(4, 12, 0)
  gtk_list_item_set_accessible_label(item, text);
#else
  // The item is no accessible of its own here: the row the list shows for
  // it, which holds its child, is.
  if (GtkWidget* row = gtk_widget_get_parent(gtk_list_item_get_child(item)))
    set_accessible_label(row, text);
#endif
}

void setup_item(GtkSignalListItemFactory*, GtkListItem* item, gpointer in_list) {
  GtkWidget* line = hbox(0);
  append(line, label_x0());
  if (in_list != nullptr) {
    // Shows which item is chosen; the list tells a screen reader by itself.
    GtkWidget* check = decorative_icon("object-select-symbolic");
    append(line, check);
    auto show_check = [item, check] {
      gtk_widget_set_opacity(check, gtk_list_item_get_selected(item) ? 1 : 0);
    };
    show_check();
    // Both the handler and the check end with the item.
    connect_plain(item, "notify::selected", show_check);
  }
  gtk_list_item_set_child(item, line);
}

void bind_item(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
  const char* text = gtk_string_object_get_string(GTK_STRING_OBJECT(gtk_list_item_get_item(item)));
  gtk_label_set_text(GTK_LABEL(gtk_widget_get_first_child(gtk_list_item_get_child(item))), text);
  name_item(item, text);
}

GObjectPtr<GtkListItemFactory> text_item_factory(bool in_list) {
  GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
  g_signal_connect(factory, "setup", G_CALLBACK(setup_item),
                   in_list ? GINT_TO_POINTER(1) : nullptr);
  g_signal_connect(factory, "bind", G_CALLBACK(bind_item), nullptr);
  return adopt_object(factory);
}

}  // namespace

void use_named_text_items(GtkDropDown* drop_down) {
  gtk_drop_down_set_factory(drop_down, text_item_factory(false).get());
  gtk_drop_down_set_list_factory(drop_down, text_item_factory(true).get());
}

std::string chosen_text(GtkDropDown* drop_down) {
  gpointer item = gtk_drop_down_get_selected_item(drop_down);
  if (item == nullptr || !GTK_IS_STRING_OBJECT(item)) return {};
  return gtk_string_object_get_string(GTK_STRING_OBJECT(item));
}

void name_drop_down_button(GtkDropDown* drop_down, const std::string& name) {
  GtkWidget* button = descendant_of_type(GTK_WIDGET(drop_down), GTK_TYPE_TOGGLE_BUTTON);
  if (button != nullptr) set_accessible_label(button, name);
}

}  // namespace tav
