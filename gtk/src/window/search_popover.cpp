#include "window/search_popover.hpp"

#include <memory>

#include "lib/signals.hpp"
#include "lib/widget_children.hpp"
#include "window/field_menu_on_release.hpp"
#include "window/popover_tab_cycle.hpp"
#include "window/widget_build.hpp"

namespace tav {
namespace {

bool is_dead_key(guint keyval) {
  return (keyval >= GDK_KEY_dead_grave && keyval <= GDK_KEY_dead_greek) ||
         keyval == GDK_KEY_Multi_key;
}

// Keys typed on a result row continue the search where the field left off.
// The toolkit's own key capture of a search entry is not used: it hands the
// field every key, Up, Down and Return included, which the list must keep.
void forward_typing_to_field(GtkWidget* list, GtkWidget* entry) {
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  // The field lives in the same popover as the list, so it outlives the
  // controller; a weak reference still keeps a late key from a dying tree
  // away from it.
  auto weak_entry = std::make_shared<WeakObject>(entry);
  connect_signal<gboolean, guint, guint, GdkModifierType>(
      keys, "key-pressed",
      [keys, weak_entry](guint keyval, guint, GdkModifierType state) -> gboolean {
        if (!types_into_search(keyval, state)) return FALSE;
        auto field = weak_entry->get<GtkWidget>();
        if (!field || !gtk_widget_get_mapped(field.get())) return FALSE;
        GtkText* text = text_of_field(field.get());
        if (text == nullptr) return FALSE;
        // The field takes the focus first, with its cursor where the person
        // left it and nothing selected for the key to replace, so an input
        // method composes in the field.
        gtk_text_grab_focus_without_selecting(text);
        return gtk_event_controller_key_forward(GTK_EVENT_CONTROLLER_KEY(keys), GTK_WIDGET(text));
      });
  gtk_widget_add_controller(list, keys);
}

}  // namespace

bool types_into_search(guint keyval, GdkModifierType state) {
  constexpr auto kShortcutModifiers =
      GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SUPER_MASK | GDK_HYPER_MASK | GDK_META_MASK;
  if ((state & kShortcutModifiers) != 0) return false;
  if (keyval == GDK_KEY_BackSpace || keyval == GDK_KEY_Delete || keyval == GDK_KEY_KP_Delete) {
    return true;
  }
  // Return, Tab and Escape map to control characters, the arrows and page
  // keys to none: they stay with the list.
  const gunichar typed = gdk_keyval_to_unicode(keyval);
  return (typed >= 0x20 && typed != 0x7f) || is_dead_key(keyval);
}

void build_search_popover(SearchPopover& search) {
  GtkWidget* popover = popover_with_role(GTK_ACCESSIBLE_ROLE_DIALOG);
  GtkWidget* box = with_class(vbox(6), "search-box");
  gtk_widget_set_size_request(box, 440, -1);
  GtkWidget* line = hbox(8);
  GtkWidget* entry = gtk_search_entry_new();
  gtk_widget_set_hexpand(entry, TRUE);
  gtk_search_entry_set_search_delay(GTK_SEARCH_ENTRY(entry), 0);
  GtkWidget* add = with_class(gtk_button_new_with_label(""), "add-btn");
  gtk_widget_set_valign(add, GTK_ALIGN_CENTER);
  append_all(line, {entry, add});
  GtkWidget* results = gtk_list_box_new();
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(results), GTK_SELECTION_SINGLE);
  gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(results), TRUE);
  gtk_widget_set_visible(results, FALSE);
  append_all(box, {line, results});
  gtk_popover_set_child(GTK_POPOVER(popover), box);

  search.popover = keep_object(popover);
  search.entry = keep_object(entry);
  search.add_result_button = keep_object(add);
  search.results_list = keep_object(results);
}

void connect_search_popover(const SearchPopover& search) {
  popdown_on(search.entry.get(), "stop-search", search.popover.get());
  auto entry = share_object(search.entry.get());
  connect_plain(search.popover.get(), "show", [entry] { gtk_widget_grab_focus(entry.get()); });
  connect_plain(search.popover.get(), "closed",
                [entry] { gtk_editable_set_text(GTK_EDITABLE(entry.get()), ""); });
  forward_typing_to_field(search.results_list.get(), search.entry.get());
  open_field_menu_on_release(search.entry.get());
  keep_tab_inside(search.popover.get());
}

}  // namespace tav
