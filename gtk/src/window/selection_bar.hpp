#pragma once
// The selection bar in the day bar: the summary of the selected hours, the
// copy button with its menu button, and the clear button. Hidden without a
// selection.
#include <gtk/gtk.h>

#include <optional>

#include "lib/gobject_ptr.hpp"
#include "view/rows_view.hpp"

namespace tav {

using WidgetRef = GObjectPtr<GtkWidget>;

struct SelectionBar {
  WidgetRef bar;
  WidgetRef label;
  WidgetRef copy_button;
  WidgetRef copy_label;
  WidgetRef copy_more;  // opens the copy menu
  WidgetRef clear_button;
};

// `copy_popover` becomes the copy menu button's popover.
void build_selection_bar(SelectionBar& selection_bar, GtkWidget* copy_popover);

// Shows the summary, or hides the bar without a selection.
void show_selection(const SelectionBar& selection_bar, const std::optional<SelectionInfo>& info);

}  // namespace tav
