#include "window/search_popover.hpp"

#include <memory>

#include "window/widget_build.hpp"

namespace tav {

void build_search_popover(SearchPopover& search) {
  GtkWidget* popover = gtk_popover_new();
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
}

}  // namespace tav
