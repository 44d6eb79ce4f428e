/*
 * Maps a focused widget to the row and control it lies in, noted by city identity and tag text
 * rather than by widget, and finds the matching widget again in rebuilt rows. row_control_of
 * records the row index, city and control kind. row_of_city and same_row_control look the city up
 * in the current identities, choosing the nearest index when the city shows more than once.
 * focus_rows_list and connect_rows_list_focus together keep the rows box focusable only while it
 * holds the focus.
 */
#include "window/row_focus.hpp"

#include <algorithm>
#include <vector>

#include "lib/signals.hpp"

namespace tav {
namespace {

// True when widget is the control or lies inside it; a null control never matches.
bool inside(GtkWidget* widget, const WidgetRef& control) {
  return control && (widget == control.get() || gtk_widget_is_ancestor(widget, control.get()));
}

// Checked in this order, the first control containing widget wins; only a tag button writes its
// index through tag.
RowControl control_of(GtkWidget* widget, const RowWidgets& row, std::size_t* tag) {
  if (inside(widget, row.make_home)) return RowControl::make_home;
  if (inside(widget, row.remove)) return RowControl::remove;
  if (inside(widget, row.keep_button)) return RowControl::keep;
  if (inside(widget, row.tag_add)) return RowControl::tag_add;
  if (inside(widget, row.tag_form)) return RowControl::tag_form;
  for (std::size_t t = 0; t < row.tag_buttons.size(); ++t) {
    if (inside(widget, row.tag_buttons[t])) {
      *tag = t;
      return RowControl::tag;
    }
  }
  return RowControl::other;
}

}  // namespace

std::optional<RowFocus> row_control_of(const RowsList& list, GtkWidget* widget) {
  if (widget == nullptr) return std::nullopt;
  // Bounded by both vectors in case rows and identities differ in length.
  for (std::size_t i = 0; i < list.rows.size() && i < list.identities.size(); ++i) {
    const RowWidgets& row = list.rows[i];
    if (!inside(widget, row.row)) continue;
    RowFocus noted;
    noted.row = i;
    noted.city = list.identities[i].city;
    std::size_t tag = 0;
    noted.control = control_of(widget, row, &tag);
    // A tag index beyond the identity's tags leaves the noted tag empty.
    if (noted.control == RowControl::tag && tag < list.identities[i].tags.size()) {
      noted.tag = list.identities[i].tags[tag];
    }
    return noted;
  }
  return std::nullopt;
}

std::optional<std::size_t> row_of_city(const RowsList& list, const RowFocus& focus) {
  std::optional<std::size_t> found;
  // Absolute difference on unsigned indices: rows 2 and 5 give 3 either way round.
  const auto distance = [&focus](std::size_t j) {
    return j > focus.row ? j - focus.row : focus.row - j;
  };
  for (std::size_t i = 0; i < list.identities.size() && i < list.rows.size(); ++i) {
    if (list.identities[i].city != focus.city) continue;
    // Strict less keeps the earlier of two equally near rows: with focus.row 3, matches at 2 and 4
    // give 2.
    if (!found || distance(i) < distance(*found)) found = i;
  }
  return found;
}

GtkWidget* same_row_control(const RowsList& list, const RowFocus& focus) {
  const std::optional<std::size_t> index = row_of_city(list, focus);
  if (!index) return nullptr;
  const RowWidgets& row = list.rows[*index];
  switch (focus.control) {
    case RowControl::make_home:
      return row.make_home.get();
    case RowControl::keep:
      return row.keep_button.get();
    case RowControl::tag_add:
      return row.tag_add.get();
    case RowControl::tag: {
      const std::vector<std::string>& tags = list.identities[*index].tags;
      // The tag is found by its text; when it is absent, at is end, so t equals tags.size(), and
      // null follows unless there are more tag buttons than tags.
      const auto at = std::find(tags.begin(), tags.end(), focus.tag);
      const auto t = static_cast<std::size_t>(at - tags.begin());
      return t < row.tag_buttons.size() ? row.tag_buttons[t].get() : nullptr;
    }
    // Never given the focus back (focus_guard.hpp).
    case RowControl::remove:
    case RowControl::tag_form:
    case RowControl::other:
      return nullptr;
  }
  return nullptr;
}

GtkWidget* same_row_tag_add(const RowsList& list, const RowFocus& focus) {
  const std::optional<std::size_t> index = row_of_city(list, focus);
  return index ? list.rows[*index].tag_add.get() : nullptr;
}

bool focus_rows_list(const RowsList& list) {
  GtkWidget* box = list.rows_box.get();
  gtk_widget_set_focusable(box, TRUE);
  // Focusable is set first because grab_focus refuses an unfocusable widget; on failure it is
  // undone.
  if (gtk_widget_grab_focus(box)) return true;
  gtk_widget_set_focusable(box, FALSE);
  return false;
}

void connect_rows_list_focus(const RowsList& list) {
  GtkEventController* focus = gtk_event_controller_focus_new();
  GtkWidget* box = list.rows_box.get();
  // Whenever the box itself stops holding the focus, it goes back to unfocusable.
  connect_plain(focus, "notify::is-focus", [focus, box] {
    if (!gtk_event_controller_focus_is_focus(GTK_EVENT_CONTROLLER_FOCUS(focus))) {
      gtk_widget_set_focusable(box, FALSE);
    }
  });
  gtk_widget_add_controller(box, focus);
}

}  // namespace tav
