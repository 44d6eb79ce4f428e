#pragma once
// What the widget code does alike with widgets' children: the custom widget
// classes with their children and their measuring, and finding a part.
#include <gtk/gtk.h>

namespace tav {

// A widget's dispose must leave it without children before chaining up.
inline void unparent_children(GtkWidget* widget) {
  while (GtkWidget* child = gtk_widget_get_first_child(widget)) gtk_widget_unparent(child);
}

// The toolkit wants every child measured before it is allocated, also where
// the parent's own size does not depend on them.
inline void measure_children(GtkWidget* widget, GtkOrientation orientation) {
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    gtk_widget_measure(child, orientation, -1, nullptr, nullptr, nullptr, nullptr);
  }
}

// The answer of a measure function for a widget without baselines.
inline void answer_measure(int minimum_size, int natural_size, int* minimum, int* natural,
                           int* minimum_baseline, int* natural_baseline) {
  *minimum = minimum_size;
  *natural = natural_size;
  *minimum_baseline = -1;
  *natural_baseline = -1;
}

// The first widget under `root` (itself excluded) of `type`, depth first.
inline GtkWidget* descendant_of_type(GtkWidget* root, GType type) {
  for (GtkWidget* child = gtk_widget_get_first_child(root); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(child, type)) return child;
    if (GtkWidget* found = descendant_of_type(child, type)) return found;
  }
  return nullptr;
}

// The first popover under `root` (itself excluded) that shows now: a text
// field's own context menu or emoji chooser, which the toolkit hangs from the
// field.
inline GtkWidget* shown_popover_within(GtkWidget* root) {
  for (GtkWidget* child = gtk_widget_get_first_child(root); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (GTK_IS_POPOVER(child) && gtk_widget_get_mapped(child)) return child;
    if (GtkWidget* found = shown_popover_within(child)) return found;
  }
  return nullptr;
}

// The text inside an entry or search entry, which holds its focus and
// cursor; none for a widget without one.
inline GtkText* text_of_field(GtkWidget* field) {
  if (!GTK_IS_EDITABLE(field)) return nullptr;
  GtkEditable* delegate = gtk_editable_get_delegate(GTK_EDITABLE(field));
  return delegate != nullptr && GTK_IS_TEXT(delegate) ? GTK_TEXT(delegate) : nullptr;
}

}  // namespace tav
