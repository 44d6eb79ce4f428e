#pragma once
// Which control of which city's row holds the keyboard focus, and that
// control again once the rows are built anew. Where the focus goes is
// decided in one place, focus_guard.hpp; this only finds the widgets.
#include <gtk/gtk.h>

#include <cstddef>
#include <optional>
#include <string>

#include "window/rows_list.hpp"

namespace tav {

enum class RowControl { make_home, remove, keep, tag, tag_add, tag_form, other };

struct RowFocus {
  std::size_t row = 0;  // where the city was when the control took the focus
  std::string city;
  RowControl control = RowControl::other;
  std::string tag;  // the tag of a tag button
};

// The row control `widget` is or lies in, if any.
std::optional<RowFocus> row_control_of(const RowsList& list, GtkWidget* widget);

// The index of the row now showing the city, the nearest to where it was
// when the same city shows twice.
std::optional<std::size_t> row_of_city(const RowsList& list, const RowFocus& focus);

// The same make-home, keep, tag or tag-add control in the row now showing
// the city; null for any other control.
GtkWidget* same_row_control(const RowsList& list, const RowFocus& focus);

// The tag-add button of the row now showing the city, or null.
GtkWidget* same_row_tag_add(const RowsList& list, const RowFocus& focus);

// The list itself takes the focus; it stops being focusable once the focus
// leaves it, so Tab does not stop on it otherwise.
bool focus_rows_list(const RowsList& list);
void connect_rows_list_focus(const RowsList& list);

}  // namespace tav
