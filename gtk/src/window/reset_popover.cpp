/*
 * Builds the reset confirmation popover and keeps a reference to each of its parts in
 * ResetPopover. The buttons are created with empty labels, so their texts, like the question and
 * detail, are not set here. Only Cancel is connected here, popping the popover down.
 */
#include "window/reset_popover.hpp"

#include "window/widget_build.hpp"

namespace tav {

void build_reset_popover(ResetPopover& reset, GtkWidget* anchor) {
  GtkWidget* popover =
      with_class(popover_with_role(GTK_ACCESSIBLE_ROLE_ALERT_DIALOG), "reset-popover");
  gtk_popover_set_position(GTK_POPOVER(popover), GTK_POS_BOTTOM);
  // Parented to the anchor, the popover opens below it, as set just above.
  gtk_widget_set_parent(popover, anchor);
  GtkWidget* box = with_class(vbox(6), "reset-confirm");
  // At least 300 pixels wide; the height follows the wrapped labels.
  gtk_widget_set_size_request(box, 300, -1);
  GtkWidget* question = with_class(label_x0(), "rc-question");
  gtk_label_set_wrap(GTK_LABEL(question), TRUE);
  GtkWidget* detail = with_class(label_x0(), "rc-detail");
  gtk_label_set_wrap(GTK_LABEL(detail), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(detail), 36);
  GtkWidget* buttons = hbox(8);
  gtk_widget_set_halign(buttons, GTK_ALIGN_END);
  gtk_widget_set_margin_top(buttons, 4);
  GtkWidget* cancel = gtk_button_new_with_label("");
  GtkWidget* confirm = with_class(gtk_button_new_with_label(""), "destructive-action");
  append_all(buttons, {cancel, confirm});
  append_all(box, {question, detail, buttons});
  gtk_popover_set_child(GTK_POPOVER(popover), box);
  // Announced by its question, and the detail after it, in whatever
  // language they show.
  gtk_accessible_update_relation(GTK_ACCESSIBLE(popover), GTK_ACCESSIBLE_RELATION_LABELLED_BY,
                                 question, nullptr, GTK_ACCESSIBLE_RELATION_DESCRIBED_BY, detail,
                                 nullptr, -1);

  // keep_object holds a reference on each widget, so the struct can reach them after building.
  reset.popover = keep_object(popover);
  reset.question = keep_object(question);
  reset.detail = keep_object(detail);
  reset.cancel = keep_object(cancel);
  reset.confirm = keep_object(confirm);
}

void connect_reset_popover(const ResetPopover& reset) {
  popdown_on(reset.cancel.get(), "clicked", reset.popover.get());
}

}  // namespace tav
