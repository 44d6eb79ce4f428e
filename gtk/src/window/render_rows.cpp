/*
 * Brings the window's widgets in line with the engine's model for the current instant and first
 * visible hour. render_rows derives one rows view, rebuilds the city rows only when the list key
 * or the row count changed, then updates every row in place. It then refreshes each strip's tiles,
 * now line and selection, and renews the strips' accessible labels. The strip callbacks rerun the
 * strip and day-label refreshes, since the first visible hour may have changed. show_first_hour
 * and keep_instant_in_view stop any strip animation before placing the strips.
 */
#include "window/render_rows.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "strip/tile_strip.hpp"
#include "view/rows_view.hpp"
#include "view/view_position.hpp"
#include "window/main_window.hpp"
#include "window/focus_guard.hpp"
#include "window/row_handlers.hpp"
#include "window/rows_place.hpp"
#include "window/time_room.hpp"
#include "window/widget_build.hpp"

namespace tav {
namespace {

// Builds one row per view, in view order, and connects each with its index; the handlers look
// their row up by that index when they fire, so the index must match the row's place in the stored
// vector.
std::vector<RowWidgets> build_rows(const MainWindowPtr& window, const std::vector<RowView>& views) {
  MainWindow& w = *window;
  std::vector<RowWidgets> rows;
  rows.reserve(views.size());
  for (std::size_t i = 0; i < views.size(); ++i) {
    rows.push_back(build_city_row(views[i], w.strips, w.rows.name_group.get()));
    connect_city_row(window, rows.back(), i);
  }
  return rows;
}

}  // namespace

// Every strip gets the same tile range, built from the effective first hour and the strip count;
// the now line is given an hour only while the clock lies on the timeline's axis, otherwise
// nullopt.
void refresh_all_strips(MainWindow& w) {
  const Engine& engine = w.engine;
  const Instant now = window_now(w);
  const TileRange range =
      built_tile_range(strip_eff_first(*w.strips), w.strips->count, engine.timeline.hours);
  const AxisPoint clock = axis_point(engine.timeline, now);
  const std::optional<std::uint32_t> now_hour =
      clock.on_axis ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(clock.hour))
                    : std::nullopt;
  const std::optional<TileSpan> span = selection_tiles(engine);
  for (std::size_t i = 0; i < w.rows.rows.size(); ++i) {
    TavimorenTileStrip* strip = w.rows.rows[i].tile_strip();
    set_strip_tiles(strip, static_cast<std::uint32_t>(range.first),
                    row_tiles(engine, i, range.first, range.end, now));
    set_strip_now(strip, now_hour, clock.fraction);
    set_strip_selection(strip, span, engine.selection.has_value());
  }
}

// Joins the row-hours message for the row's shown name with the row's visible range, using the
// current language's list separator; the name is read back from the name label, so it reflects
// whatever that label last showed.
void update_strip_labels(MainWindow& w) {
  const std::string& separator = current_language().file.formats.listSep;
  for (std::size_t i = 0; i < w.rows.rows.size(); ++i) {
    const RowWidgets& row = w.rows.rows[i];
    const char* name = gtk_label_get_text(GTK_LABEL(row.name.get()));
    const std::string label =
        tr("row.hours", {{"name", name}}) + separator +
        row_range_text(w.engine, i, strip_eff_first(*w.strips), w.strips->count);
    set_accessible_label(row.strip.get(), label);
  }
}

void update_day_label(MainWindow& w) {
  set_text_if_changed(w.day_bar.day_label.get(),
                      timeline_day_label(w.engine.timeline, strip_eff_first(*w.strips)));
}

// After a layout the strip count may have changed, so the labels naming the visible range are
// renewed too; a plain move below leaves them as they are.
void MainWindow::strips_laid_out() {
  refresh_all_strips(*this);
  update_day_label(*this);
  update_strip_labels(*this);
}

void MainWindow::strips_moved(std::uint32_t) {
  refresh_all_strips(*this);
  update_day_label(*this);
}

void show_first_hour(MainWindow& w, std::int64_t first) {
  // Placed at once: an animation still under way would carry the strips off.
  stop_strip_animation(w);
  set_strip_hours(w.strips, w.engine.timeline.hours);
  // A negative first hour is clamped to 0 before the unsigned conversion.
  set_strip_position(w.strips, static_cast<std::uint64_t>(std::max<std::int64_t>(first, 0)));
}

void keep_instant_in_view(MainWindow& w, Instant t) {
  show_first_hour(w, bring_into_view(w.engine, t, w.strips->count, 0));
}

void render_rows(const MainWindowPtr& window) {
  MainWindow& w = *window;
  const Instant now = window_now(w);
  set_strip_hours(w.strips, w.engine.timeline.hours);
  const RowsView view = rows_view(w.engine, now, strip_eff_first(*w.strips));
  std::string key = row_list_key(w.engine);
  // Rebuild when the key (home, cities, tags, temporary row) differs or the count differs; when
  // both match, only the in-place updates below run.
  const bool rebuild = key != w.rows.list_key || view.rows.size() != w.rows.rows.size();
  // Noted before the empty page may replace the rows page.
  const std::optional<FocusOrigin> focus = rebuild ? focus_in_rows(w) : std::nullopt;

  gtk_widget_set_visible(w.day_bar.bar.get(), !view.rows.empty());
  if (view.rows.empty()) {
    // With no rows the day bar hides and the empty page is filled anew on every render, its offer
    // button connected each time.
    connect_offered_city(window, show_empty_page(w.rows, w.engine.state.hour12, now));
  } else {
    show_rows_page(w.rows);
  }
  show_day_texts(w.day_bar, view.day_label, view.now_text);
  fill_time_room(w.rows.time_room, current_language(), w.engine.state.hour12);

  if (rebuild) {
    // The focus goes from the old row to the new one directly: passing
    // through nothing or the list, a screen reader would announce both.
    change_rows_in_place(window, [&] {
      // settle_focus runs inside replace_rows after the new rows are appended and before the old
      // ones are removed.
      replace_rows(w.rows, build_rows(window, view.rows), row_identities(w.engine), [&] {
        if (focus) settle_focus(w, *focus);
      });
    });
    // The key is stored only after a rebuild, so the next render compares against the rows
    // actually built.
    w.rows.list_key = std::move(key);
    refit_after_rebuild(window);
  }
  // Bounded by both sizes; after a rebuild they are equal.
  for (std::size_t i = 0; i < std::min(view.rows.size(), w.rows.rows.size()); ++i) {
    update_city_row(w.rows.rows[i], view.rows[i]);
  }

  refresh_all_strips(w);
  show_selection(w.selection_bar, view.selection);
  if (view.selection) {
    // While a selection shows, any hover highlight is cleared from every strip.
    for (const RowWidgets& row : w.rows.rows) set_strip_hover(row.tile_strip(), std::nullopt);
  }

  // Records what this render showed: the timeline start, whether now was visible, and its hour.
  w.timers.render_signature = {w.engine.timeline.start, view.now_visible, view.now_hour};
  update_strip_labels(w);
  debounce_selection(window);
}

}  // namespace tav
