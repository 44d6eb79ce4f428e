#include "window/row_focus.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "lib/signals.hpp"

namespace tav {
namespace {

bool inside(GtkWidget* focus, const WidgetRef& control) {
  return control && (focus == control.get() || gtk_widget_is_ancestor(focus, control.get()));
}

RowControl control_of(GtkWidget* focus, const RowWidgets& row, std::size_t* tag) {
  if (inside(focus, row.make_home)) return RowControl::make_home;
  if (inside(focus, row.remove)) return RowControl::remove;
  if (inside(focus, row.keep_button)) return RowControl::keep;
  if (inside(focus, row.tag_add)) return RowControl::tag_add;
  if (inside(focus, row.tag_form)) return RowControl::tag_form;
  for (std::size_t t = 0; t < row.tag_buttons.size(); ++t) {
    if (inside(focus, row.tag_buttons[t])) {
      *tag = t;
      return RowControl::tag;
    }
  }
  return RowControl::other;
}

// The row now showing the city, the nearest to where it was when the same
// city shows twice.
std::optional<std::size_t> row_of_city(const RowsList& list, const RowFocus& focus) {
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < list.identities.size() && i < list.rows.size(); ++i) {
    if (list.identities[i].city != focus.city) continue;
    const auto distance = [&focus](std::size_t j) {
      return j > focus.row ? j - focus.row : focus.row - j;
    };
    if (!found || distance(i) < distance(*found)) found = i;
  }
  return found;
}

GtkWidget* same_control(const RowsList& list, std::size_t index, const RowFocus& focus) {
  const RowWidgets& row = list.rows[index];
  switch (focus.control) {
    case RowControl::make_home:
      return row.make_home.get();
    case RowControl::keep:
      return row.keep_button.get();
    case RowControl::tag_add:
      return row.tag_add.get();
    case RowControl::tag: {
      const std::vector<std::string>& tags = list.identities[index].tags;
      const auto at = std::find(tags.begin(), tags.end(), focus.tag);
      const auto t = static_cast<std::size_t>(at - tags.begin());
      return t < row.tag_buttons.size() ? row.tag_buttons[t].get() : nullptr;
    }
    case RowControl::remove:    // see restore_row_focus
    case RowControl::tag_form:  // a rebuild forgets the open form
    case RowControl::other:
      return nullptr;
  }
  return nullptr;
}

// Only a control in the tree can take the focus; the tag-add button of a
// temporary row never is.
bool grab(GtkWidget* control) {
  return control != nullptr && gtk_widget_get_parent(control) != nullptr &&
         gtk_widget_grab_focus(control);
}

}  // namespace

std::optional<RowFocus> focused_row_control(const RowsList& list, GtkRoot* root) {
  GtkWidget* focus = gtk_root_get_focus(root);
  if (focus == nullptr) return std::nullopt;
  for (std::size_t i = 0; i < list.rows.size() && i < list.identities.size(); ++i) {
    const RowWidgets& row = list.rows[i];
    if (!inside(focus, row.row)) continue;
    RowFocus noted;
    noted.row = i;
    noted.city = list.identities[i].city;
    std::size_t tag = 0;
    noted.control = control_of(focus, row, &tag);
    if (noted.control == RowControl::tag && tag < list.identities[i].tags.size()) {
      noted.tag = list.identities[i].tags[tag];
    }
    return noted;
  }
  return std::nullopt;
}

std::optional<RowFocus> take_row_focus(const RowsList& list, GtkRoot* root) {
  std::optional<RowFocus> noted = focused_row_control(list, root);
  if (noted) gtk_root_set_focus(root, nullptr);
  return noted;
}

void restore_row_focus(const RowsList& list, const RowFocus& focus) {
  if (focus.control == RowControl::remove) {
    focus_rows_list(list);
    return;
  }
  if (const std::optional<std::size_t> index = row_of_city(list, focus)) {
    if (grab(same_control(list, *index, focus))) return;
    // Opening the tag form changes nothing saved.
    if (grab(list.rows[*index].tag_add.get())) return;
  }
  focus_rows_list(list);
}

void focus_rows_list(const RowsList& list) {
  GtkWidget* box = list.rows_box.get();
  if (!gtk_widget_is_drawable(box)) return;
  gtk_widget_set_focusable(box, TRUE);
  gtk_widget_grab_focus(box);
}

void connect_rows_list_focus(const RowsList& list) {
  GtkEventController* focus = gtk_event_controller_focus_new();
  GtkWidget* box = list.rows_box.get();
  connect_plain(focus, "notify::is-focus", [focus, box] {
    if (!gtk_event_controller_focus_is_focus(GTK_EVENT_CONTROLLER_FOCUS(focus))) {
      gtk_widget_set_focusable(box, FALSE);
    }
  });
  gtk_widget_add_controller(box, focus);
}

}  // namespace tav
