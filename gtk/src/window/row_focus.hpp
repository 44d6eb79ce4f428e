#pragma once
// Keyboard focus across a rebuild of the rows. Rebuilding removes the
// focused control with its row; left to the toolkit, the focus would move to
// the first focusable control of the list, the first row's remove button,
// where one more Return removes a city. Instead the focus goes back to the
// same control of the same city, else to a harmless control of that row
// (its tag-add button), else to the list itself. A remove button is never
// given the focus back: it held it because it was just pressed, and a
// second copy of the same city would be removed by the next Return.
#include <gtk/gtk.h>

#include <cstddef>
#include <optional>
#include <string>

#include "window/rows_list.hpp"

namespace tav {

enum class RowControl { make_home, remove, keep, tag, tag_add, tag_form, other };

struct RowFocus {
  std::size_t row = 0;  // where the city was before the rebuild
  std::string city;
  RowControl control = RowControl::other;
  std::string tag;  // the tag of a tag button
};

// The row control holding the focus of `root`, if any.
std::optional<RowFocus> focused_row_control(const RowsList& list, GtkRoot* root);

// Called before the rows are removed: notes the focused row control and
// takes the focus off it, so the toolkit does not hand it on by itself, nor
// keep the focused part of a removed row (a tag form just typed in) alive.
std::optional<RowFocus> take_row_focus(const RowsList& list, GtkRoot* root);

// Called after the rows are built again.
void restore_row_focus(const RowsList& list, const RowFocus& focus);

// The list itself takes the focus; it stops being focusable once the focus
// leaves it, so Tab does not stop on it otherwise.
void focus_rows_list(const RowsList& list);
void connect_rows_list_focus(const RowsList& list);

}  // namespace tav
