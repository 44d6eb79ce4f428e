/*
 * Builds the day navigation bar and keeps its spacer in step with the selection bar. build_day_bar
 * lays out the arrows, the day label, the spacer, the given selection bar and the now pill,
 * storing references in DayBar; connect_day_bar then ties the spacer's visibility to the selection
 * bar's, and show_day_texts writes the texts.
 */
#include "window/day_bar.hpp"

#include <memory>

#include "lib/signals.hpp"
#include "window/widget_build.hpp"

namespace tav {

void build_day_bar(DayBar& day_bar, GtkWidget* selection_bar) {
  GtkWidget* bar = with_class(hbox(4), "daynav");
  GtkWidget* prev = with_class(gtk_button_new_from_icon_name("go-previous-symbolic"), "flat");
  GtkWidget* day = with_class(label_x0(), "day");
  GtkWidget* next = with_class(gtk_button_new_from_icon_name("go-next-symbolic"), "flat");
  GtkWidget* spacer = hbox(0);
  gtk_widget_set_hexpand(spacer, TRUE);
  GtkWidget* now = with_class(gtk_button_new_with_label(""), "now-pill");
  gtk_widget_set_valign(now, GTK_ALIGN_CENTER);
  for (GtkWidget* button : {prev, next}) {
    gtk_widget_set_tooltip_text(button, "");
    // Tooltip and accessible label start empty and are filled elsewhere.
    set_accessible_label(button, "");
  }
  append_all(bar, {prev, day, next, spacer, selection_bar, now});

  day_bar.bar = keep_object(bar);
  day_bar.prev_button = keep_object(prev);
  day_bar.day_label = keep_object(day);
  day_bar.next_button = keep_object(next);
  day_bar.spacer = keep_object(spacer);
  day_bar.now_button = keep_object(now);
}

void connect_day_bar(const DayBar& day_bar, GtkWidget* selection_bar) {
  // A reference to the spacer held by the closure keeps it alive for as long as the handler
  // exists. The spacer changes only when the selection bar's visibility changes, not at connect
  // time.
  auto spacer = share_object(day_bar.spacer.get());
  connect_plain(selection_bar, "notify::visible", [spacer, selection_bar] {
    gtk_widget_set_visible(spacer.get(), !gtk_widget_get_visible(selection_bar));
  });
}

void show_day_texts(const DayBar& day_bar, const std::string& day, const std::string& now) {
  // The day label is only rewritten when its text differs; the now label is always set.
  set_text_if_changed(day_bar.day_label.get(), day);
  gtk_button_set_label(GTK_BUTTON(day_bar.now_button.get()), now.c_str());
}

}  // namespace tav
