#include "window/rows_place.hpp"

#include <utility>

#include "window/main_window.hpp"
#include "window/row_focus.hpp"

namespace tav {
namespace {

GtkAdjustment* list_adjustment(const RowsList& list) {
  return gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(list.scroller.get()));
}

// The viewport the scrolled window put around the rows box.
GtkViewport* list_viewport(const RowsList& list) {
  GtkWidget* child = gtk_scrolled_window_get_child(GTK_SCROLLED_WINDOW(list.scroller.get()));
  return GTK_IS_VIEWPORT(child) ? GTK_VIEWPORT(child) : nullptr;
}

// The top of a laid-out row in the rows box, where the scroll position is
// measured.
std::optional<double> row_top(const RowsList& list, std::size_t index) {
  GtkWidget* row = list.rows[index].row.get();
  const graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0);
  graphene_point_t at;
  if (gtk_widget_get_height(row) <= 0 ||
      !gtk_widget_compute_point(row, list.rows_box.get(), &origin, &at)) {
    return std::nullopt;
  }
  return at.y;
}

// The row holding the focus while it reaches into the view; else the first
// row that does.
std::optional<std::size_t> row_to_hold(const MainWindow& w, double value, double page) {
  const RowsList& list = w.rows;
  const auto reaches_into_view = [&](std::size_t index) {
    const std::optional<double> top = row_top(list, index);
    const int height = gtk_widget_get_height(list.rows[index].row.get());
    return top && *top + height > value && *top < value + page;
  };
  const std::optional<RowFocus> focus =
      row_control_of(list, gtk_root_get_focus(GTK_ROOT(w.window.get())));
  if (focus && focus->row < list.rows.size() && reaches_into_view(focus->row)) return focus->row;
  for (std::size_t i = 0; i < list.rows.size(); ++i) {
    if (reaches_into_view(i)) return i;
  }
  return std::nullopt;
}

RowsPlace note_place(const MainWindow& w) {
  const RowsList& list = w.rows;
  GtkAdjustment* adjustment = list_adjustment(list);
  RowsPlace place;
  place.value = gtk_adjustment_get_value(adjustment);
  const std::optional<std::size_t> held =
      row_to_hold(w, place.value, gtk_adjustment_get_page_size(adjustment));
  if (held && *held < list.identities.size()) {
    place.row = held;
    place.city = list.identities[*held].city;
    place.offset = *row_top(list, *held) - place.value;
  }
  return place;
}

// The scroll position that shows the whole of the focused control from
// `value`, moving as little as it can; a control taller than the view, as the
// list itself, shows its part already in view.
double showing_focus(const MainWindow& w, double value, double page) {
  GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(w.window.get()));
  // A text field's focus is on its inner text; the person sees the field.
  if (focus != nullptr && GTK_IS_TEXT(focus)) focus = gtk_widget_get_parent(focus);
  GtkWidget* box = w.rows.rows_box.get();
  graphene_rect_t bounds;
  if (focus == nullptr || !gtk_widget_is_ancestor(focus, box) ||
      !gtk_widget_compute_bounds(focus, box, &bounds) || bounds.size.height > page) {
    return value;
  }
  const double top = bounds.origin.y;
  const double end = top + bounds.size.height;
  if (top < value) return top;
  if (end > value + page) return end - page;
  return value;
}

void restore_place(const MainWindow& w, const RowsPlace& place) {
  const RowsList& list = w.rows;
  GtkAdjustment* adjustment = list_adjustment(list);
  double value = place.value;
  if (place.row) {
    // Found by its city, the nearest to where it was when the city shows
    // twice; a removed city leaves the scroll position as it was.
    const RowFocus held{*place.row, place.city, RowControl::other, {}};
    if (const std::optional<std::size_t> index = row_of_city(list, held)) {
      if (const std::optional<double> top = row_top(list, *index)) value = *top - place.offset;
    }
  }
  // The adjustment keeps the value within the rows as they are now.
  gtk_adjustment_set_value(adjustment,
                           showing_focus(w, value, gtk_adjustment_get_page_size(adjustment)));
}

}  // namespace

void change_rows_in_place(const MainWindowPtr& window, const std::function<void()>& change) {
  MainWindow& w = *window;
  RowsPlaceKeeping& keeping = w.rows.place;
  // Changed twice before a layout, the list is still where it stood before
  // the first change.
  if (!keeping.noted) keeping.noted = note_place(w);
  GtkViewport* viewport = list_viewport(w.rows);
  const bool follows_focus = viewport != nullptr && gtk_viewport_get_scroll_to_focus(viewport);
  if (follows_focus) gtk_viewport_set_scroll_to_focus(viewport, FALSE);
  change();
  if (follows_focus) gtk_viewport_set_scroll_to_focus(viewport, TRUE);
  // A window closed before the layout ends the wait: the place goes with it.
  const bool waits = keeping.restore.start(
      w.rows.scroller.get(), weakly(window, [](const MainWindowPtr& win, bool laid_out) {
        RowsPlaceKeeping& kept = win->rows.place;
        std::optional<RowsPlace> place = std::exchange(kept.noted, std::nullopt);
        if (place && laid_out) restore_place(*win, *place);
      }));
  if (!waits) keeping.noted.reset();
}

}  // namespace tav
