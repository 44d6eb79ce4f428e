#pragma once
// The bar under the header: previous day, the day of the first visible
// hour, next day, then the selection bar (or a spacer in its place) and the
// now pill at the end.
#include <gtk/gtk.h>

#include <string>

#include "lib/gobject_ptr.hpp"

namespace tav {

using WidgetRef = GObjectPtr<GtkWidget>;

struct DayBar {
  WidgetRef bar;
  WidgetRef prev_button;
  WidgetRef day_label;
  WidgetRef next_button;
  WidgetRef spacer;  // stands in for the selection bar while it is hidden
  WidgetRef now_button;
};

// `selection_bar` is placed between the spacer and the now pill.
void build_day_bar(DayBar& day_bar, GtkWidget* selection_bar);

// The spacer shows exactly while the selection bar does not, so the now
// pill stays at the end either way.
void connect_day_bar(const DayBar& day_bar, GtkWidget* selection_bar);

void show_day_texts(const DayBar& day_bar, const std::string& day, const std::string& now);

}  // namespace tav
