#pragma once
// The add-city popover's behaviour: results on every keystroke, time
// answers, keyboard selection, adding a city and the Escape ladder.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <gtk/gtk.h>

#include "cities/city.hpp"
#include "lib/gobject_ptr.hpp"
#include "state/state.hpp"
#include "time_query/time_query.hpp"
#include "window/window_fwd.hpp"

namespace tav {

// The heading over the cities or the "none" row: shown, never chosen.
struct InertResult {};

// One row of the result list, in row order: a time answer, an inert row or
// a city to add.
using SearchResult = std::variant<QueryResult, InertResult, City>;

using WidgetRef = GObjectPtr<GtkWidget>;

// The widgets of one city result.
struct CityResultRow {
  WidgetRef row;
  WidgetRef name;
  WidgetRef zone;
  WidgetRef place;
  WidgetRef added;
  WidgetRef time;
  std::string spoken;  // the row's accessible name as last given
};

// The result list's rows, built once in their one possible order (answer,
// heading, none, cities) and shown or hidden by each rebuild: a keystroke
// changes texts instead of building and styling widgets anew.
struct SearchResultRows {
  WidgetRef answer;
  WidgetRef answer_headline;
  WidgetRef answer_home;
  WidgetRef answer_gap;
  WidgetRef heading;
  WidgetRef heading_label;
  WidgetRef none;
  std::vector<CityResultRow> cities;
  // The accessible names last given to the answer, heading and none rows.
  std::string answer_spoken;
  std::string heading_spoken;
  std::string none_spoken;
  // The highlighted result's name as last told through the field.
  std::string highlight_told;
};

struct SearchResults {
  std::vector<SearchResult> results;  // one per shown row, in order
  std::vector<GtkWidget*> shown;      // the row showing each result
  SearchResultRows rows;
};

// The entry's signals, the add button, the list's activation and the
// popover's "show"; then the list's empty state.
void connect_search_results(const MainWindowPtr& window);

// Rebuilds the result list from the entry's current text.
void render_search_results(const MainWindowPtr& window);

std::optional<QueryResult> parse_search_query(const MainWindow& window, std::string_view text);
std::optional<QueryResult> parse_search_query(const MainWindow& window, std::string_view text,
                                              Instant now);
std::vector<QueryPlace> collect_query_cities(const std::vector<CityEntry>& cities);
std::vector<std::size_t> selectable_result_rows(const std::vector<SearchResult>& results);

// The index of the highlighted result, if any.
std::optional<std::size_t> selected_result(const MainWindow& window);

// delta -1 or +1; wraps around and skips the heading.
void move_result_selection(const MainWindowPtr& window, int delta);
void activate_selected_result(const MainWindowPtr& window);
void activate_search_result(const MainWindowPtr& window, std::size_t index);

// Adds the city through the commit step (or finds it saved) and flashes its row.
void add_city_from_search(const MainWindowPtr& window, const City& city);
// Selects the answer's hour on its place's row and brings it into view.
void go_to_time_result(const MainWindowPtr& window, const QueryResult& answer);

// Escape, by priority; returns whether it was handled.
bool handle_escape(const MainWindowPtr& window);

// The focus holds selected text (or the add-city field does, while open).
bool text_selection_focused(MainWindow& window);
// The focus is in a text field, where typed keys are text.
bool entry_focused(MainWindow& window);

}  // namespace tav
