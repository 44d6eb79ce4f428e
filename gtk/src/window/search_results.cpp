/*
 * The add-city popover's result list, built once as a fixed pool of rows (an answer row, a section
 * heading, a "none" row and seven city rows) and refilled, shown or hidden on each change of the
 * search text. render_search_results parses the text as a time query, searches cities, fills the
 * rows and stores two vectors in step, `results` and `shown`, so results[i] is what the row
 * shown[i] displays. Selection, activation, the add button and the field's accessible description
 * all go through that shared index. Activating a result empties the field and closes the popover
 * before it either goes to the answer's time or adds the city.
 */
#include "window/search_results.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "abbr/abbr.hpp"
#include "cities/fold.hpp"
#include "cities/localized.hpp"
#include "cities/search.hpp"
#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "i18n/time_text.hpp"
#include "lib/signals.hpp"
#include "view/view_position.hpp"
#include "window/commit.hpp"
#include "window/hour_selection.hpp"
#include "window/main_window.hpp"
#include "window/render_rows.hpp"
#include "window/state_commands.hpp"
#include "window/widget_build.hpp"
#include "window/window_timers.hpp"

namespace tav {
namespace {

// The pool holds only this many city rows, and each search asks for at most this many cities, so
// the render loop has a row for every city it gets.
constexpr std::size_t kMaxCities = 7;

// Rows start hidden: render_search_results shows only the rows it adds to `shown`. Rows are
// appended, so the order of the build calls is the order on screen.
GtkWidget* list_row(GtkListBox* list, GtkWidget* content) {
  GtkWidget* row = gtk_list_box_row_new();
  gtk_list_box_row_set_child(GTK_LIST_BOX_ROW(row), content);
  gtk_widget_set_visible(row, FALSE);
  gtk_list_box_append(list, row);
  return row;
}

// Neither activatable nor selectable: a click does nothing, and when such a row comes first the
// render step selects nothing.
GtkWidget* inert_row(GtkListBox* list, GtkWidget* label) {
  GtkWidget* row = list_row(list, label);
  gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(row), FALSE);
  gtk_list_box_row_set_selectable(GTK_LIST_BOX_ROW(row), FALSE);
  return row;
}

void build_answer_row(SearchResultRows& rows, GtkListBox* list) {
  GtkWidget* icon = with_class(decorative_icon("document-open-recent-symbolic"), "t-icon");
  gtk_widget_set_valign(icon, GTK_ALIGN_CENTER);
  GtkWidget* texts = vbox(2);
  gtk_widget_set_hexpand(texts, TRUE);
  GtkWidget* headline = label_x0({}, "t-label");
  GtkWidget* home = label_x0({}, "t-home");
  GtkWidget* gap = label_x0({}, "t-note");
  append_all(texts, {headline, home, gap});
  GtkWidget* box = hbox(10);
  append_all(box, {icon, texts});
  GtkWidget* row = with_class(list_row(list, box), "time-result");
  rows.answer = keep_object(row);
  rows.answer_headline = keep_object(headline);
  rows.answer_home = keep_object(home);
  rows.answer_gap = keep_object(gap);
}

// The row keeps references to its labels, so show_city updates their texts in place instead of
// building new widgets.
CityResultRow build_city_row(GtkListBox* list) {
  CityResultRow city;
  GtkWidget* name = label_x0({}, "r-city");
  GtkWidget* zone = label_x0({}, "tz-chip");
  gtk_widget_set_valign(zone, GTK_ALIGN_CENTER);
  GtkWidget* place = label_x0({}, "r-place");
  gtk_widget_set_hexpand(place, TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(place), PANGO_ELLIPSIZE_END);
  GtkWidget* added = label_x0({}, "r-added");
  GtkWidget* time = label_x0({}, "r-time");
  GtkWidget* box = hbox(10);
  append_all(box, {name, zone, place, added, time});
  city.row = keep_object(list_row(list, box));
  city.name = keep_object(name);
  city.zone = keep_object(zone);
  city.place = keep_object(place);
  city.added = keep_object(added);
  city.time = keep_object(time);
  return city;
}

// The order here fixes the order in the list: the answer, the heading, the "none" row, then the
// city rows.
void build_result_rows(SearchResultRows& rows, GtkListBox* list) {
  build_answer_row(rows, list);
  GtkWidget* heading = label_x0({}, "r-section");
  rows.heading = keep_object(inert_row(list, heading));
  rows.heading_label = keep_object(heading);
  rows.none = keep_object(inert_row(list, label_x0({}, "empty")));
  for (std::size_t i = 0; i < kMaxCities; ++i) rows.cities.push_back(build_city_row(list));
}

// An absent line hides its label and leaves its old text in place.
void show_line(const WidgetRef& label, const std::optional<std::string>& text) {
  if (text) set_text_if_changed(label.get(), *text);
  gtk_widget_set_visible(label.get(), text.has_value());
}

// A list item is announced by its own name only, not by the labels inside
// it: each result row is named after what it shows, in the interface's
// language, on every rebuild so a language change renames it. A name left
// as it was is not set again: each setting is a message on the
// accessibility bus.
void name_row(GtkWidget* row, std::string& spoken, std::string name) {
  if (name == spoken) return;
  set_accessible_label(row, name);
  spoken = std::move(name);
}

// Empty parts are skipped, so no separator doubles: {"Paris", "", "Added"} gives "Paris", the
// language's separator, "Added".
std::string spoken_list(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += current_language().file.formats.listSep;
    joined += part;
  }
  return joined;
}

void show_answer(SearchResultRows& rows, const QueryResult& answer) {
  set_text_if_changed(rows.answer_headline.get(), answer.headline);
  show_line(rows.answer_home, answer.home_line);
  show_line(rows.answer_gap, answer.gap_line);
  set_tooltip_if_changed(rows.answer.get(), tr("search.goTime"));
  // The spoken name holds the headline and the home line; the gap line is shown but not spoken.
  name_row(rows.answer.get(), rows.answer_spoken,
           spoken_list({answer.headline, answer.home_line.value_or("")}));
}

void show_inert(GtkWidget* row, GtkWidget* label, std::string& spoken, const std::string& text) {
  set_text_if_changed(label, text);
  name_row(row, spoken, text);
}

// A city counts as saved only when a stored entry matches both its name and its zone; the same
// name in another zone does not.
bool is_saved(const AppState& state, const City& city) {
  return std::any_of(state.cities.begin(), state.cities.end(), [&](const CityEntry& saved) {
    return saved.name == city.name && saved.zone == city.zone;
  });
}

std::string local_time_text(std::string_view zone, Instant now, bool hour12) {
  const LocalParts local = local_parts(zone, now);
  return format_time_current(local.hour, local.minute, hour12);
}

void show_city(CityResultRow& widgets, const City& city, const AppState& state, Instant now) {
  // The city's index goes to the localized lookup as 32 bits; an index too large for that passes
  // no row, leaving only the name.
  const std::optional<std::uint32_t> row =
      city.row <= std::numeric_limits<std::uint32_t>::max()
          ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(city.row))
          : std::nullopt;
  const std::string name = localized_city_by_row(current_language(), row, city.name);
  const std::string place = city_subtitle(city);
  const std::optional<std::string> added =
      is_saved(state, city) ? std::optional<std::string>(tr("search.added")) : std::nullopt;
  set_text_if_changed(widgets.name.get(), name);
  set_text_if_changed(widgets.zone.get(), zone_label(city.zone, now));
  set_text_if_changed(widgets.place.get(), place);
  show_line(widgets.added, added);
  set_text_if_changed(widgets.time.get(), local_time_text(city.zone, now, state.hour12));
  name_row(widgets.row.get(), widgets.spoken, spoken_list({name, place, added.value_or("")}));
}

bool is_inert(const SearchResult& result) { return std::holds_alternative<InertResult>(result); }

// The home as the parser sees it: its stored name and zone, so an answer
// about it finds the saved row; the label callback translates it for the
// texts.
QueryPlace query_home(const AppState& state) {
  // A home index past the saved cities, as with none saved, takes the home city of the system's
  // zone instead.
  if (state.home < state.cities.size()) {
    const CityEntry& home = state.cities[state.home];
    return QueryPlace{home.name, home.zone, std::nullopt};
  }
  const CityEntry system = home_city_for_zone(system_zone_name());
  return QueryPlace{system.name, system.zone, std::nullopt};
}

// Only editables, labels and text views are checked; any other widget counts as having no
// selection. The null bounds ask only whether a selection exists.
bool has_text_selection(GtkWidget* widget) {
  if (GTK_IS_EDITABLE(widget)) {
    return gtk_editable_get_selection_bounds(GTK_EDITABLE(widget), nullptr, nullptr) != FALSE;
  }
  if (GTK_IS_LABEL(widget)) {
    return gtk_label_get_selection_bounds(GTK_LABEL(widget), nullptr, nullptr) != FALSE;
  }
  if (GTK_IS_TEXT_VIEW(widget)) {
    return gtk_text_buffer_get_has_selection(gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget))) !=
           FALSE;
  }
  return false;
}

// Every row of the pool, shown or not, so the render step can hide those it did not use this time.
std::vector<GtkWidget*> all_rows(const SearchResultRows& rows) {
  std::vector<GtkWidget*> all = {rows.answer.get(), rows.heading.get(), rows.none.get()};
  for (const CityResultRow& city : rows.cities) all.push_back(city.row.get());
  return all;
}

// The row's position in `shown` is the same position in `results`; a pooled row not shown this
// time gives no index.
std::optional<std::size_t> result_of_row(const MainWindow& w, GtkListBoxRow* row) {
  const std::vector<GtkWidget*>& shown = w.search_results.shown;
  const auto found = std::find(shown.begin(), shown.end(), GTK_WIDGET(row));
  if (found == shown.end()) return std::nullopt;
  return static_cast<std::size_t>(found - shown.begin());
}

// The name given to the row showing the `index`th result.
std::string spoken_name(const MainWindow& w, std::size_t index) {
  const SearchResultRows& rows = w.search_results.rows;
  // `index` must be below shown.size(). The heading and "none" rows give an empty name, but
  // neither can be selected.
  GtkWidget* row = w.search_results.shown[index];
  if (row == rows.answer.get()) return rows.answer_spoken;
  for (const CityResultRow& city : rows.cities) {
    if (row == city.row.get()) return city.spoken;
  }
  return {};
}

// The keyboard stays in the field while the results change under it, and a
// screen reader tells nothing of a list that has no focus: the field's
// description says the highlighted result, the one Return acts on, and a
// screen reader says a new description of the focused field as it comes.
// Said again only when it changes, so typing on with the same answer
// highlighted adds nothing to hear.
void tell_highlighted_result(MainWindow& w) {
  // With nothing selected, an empty description is told, once, and then nothing until a result is
  // highlighted again.
  const std::optional<std::size_t> index = selected_result(w);
  const std::string told = index ? spoken_name(w, *index) : std::string();
  std::string& last = w.search_results.rows.highlight_told;
  if (told == last) return;
  last = told;
  gtk_accessible_update_property(GTK_ACCESSIBLE(w.search.entry.get()),
                                 GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, told.c_str(), -1);
}

GtkWidget* focus_widget(MainWindow& w) { return gtk_root_get_focus(GTK_ROOT(w.window.get())); }

}  // namespace

// The rows are built here once; every later render only refills them. The last call fills the list
// for whatever text the field already holds.
void connect_search_results(const MainWindowPtr& window) {
  MainWindow& w = *window;
  const SearchPopover& search = w.search;
  build_result_rows(w.search_results.rows, GTK_LIST_BOX(search.results_list.get()));
  connect_plain(search.entry.get(), "search-changed", weakly(window, render_search_results));
  connect_plain(search.entry.get(), "activate", weakly(window, activate_selected_result));
  connect_plain(search.add_result_button.get(), "clicked",
                weakly(window, activate_selected_result));
  connect_signal<void, GtkListBoxRow*>(
      search.results_list.get(), "row-activated",
      weakly(window, [](const MainWindowPtr& win, GtkListBoxRow* row) {
        if (const std::optional<std::size_t> index = result_of_row(*win, row)) {
          activate_search_result(win, *index);
        }
      }));
  // After the popover's own handler has focused the field.
  connect_plain(search.popover.get(), "show", weakly(window, render_search_results));
  render_search_results(window);
}

std::vector<QueryPlace> collect_query_cities(const std::vector<CityEntry>& cities) {
  std::vector<QueryPlace> places;
  places.reserve(cities.size());
  // Saved cities are given by stored name and zone only, matching query_home, so an answer about a
  // saved city finds its saved row.
  for (const CityEntry& city : cities) places.push_back({city.name, city.zone, std::nullopt});
  return places;
}

std::optional<QueryResult> parse_search_query(const MainWindow& w, std::string_view text,
                                              Instant now) {
  const AppState& state = w.engine.state;
  QueryContext context;
  context.home = query_home(state);
  context.search = search_places;
  context.cities = collect_query_cities(state.cities);
  context.now = now;
  context.hour12 = state.hour12;
  // The callback localizes names only for the texts; the context keeps the stored names the parser
  // matches on.
  return parse_time_query(
      text, context, current_language(),
      [](std::string_view name, std::string_view zone) { return localized_city_name(name, zone); });
}

std::optional<QueryResult> parse_search_query(const MainWindow& w, std::string_view text) {
  return parse_search_query(w, text, window_now(w));
}

// Positions in `results` of rows that can be highlighted; empty means the add button stays
// insensitive and arrow keys do nothing.
std::vector<std::size_t> selectable_result_rows(const std::vector<SearchResult>& results) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (!is_inert(results[i])) rows.push_back(i);
  }
  return rows;
}

void render_search_results(const MainWindowPtr& window) {
  MainWindow& w = *window;
  const std::string text = gtk_editable_get_text(GTK_EDITABLE(w.search.entry.get()));
  SearchResultRows& rows = w.search_results.rows;
  std::vector<SearchResult> results;
  std::vector<GtkWidget*> shown;
  // Every row added gets its result at the same index, which keeps `shown` and `results` in step.
  auto add = [&](GtkWidget* row, SearchResult result) {
    shown.push_back(row);
    results.push_back(std::move(result));
  };

  // Text of white space only counts as blank: no row is added and the whole list hides.
  const bool blank = trim_white_space(text).empty();
  if (!blank) {
    const AppState& state = w.engine.state;
    const Instant now = window_now(w);
    std::optional<QueryResult> answer = parse_search_query(w, text, now);
    std::vector<City> cities = search_cities(text, kMaxCities);
    // "3pm tokyo" finds Tokyo itself; "3pm pst" finds no city, so list the
    // answer's place instead, unless it is home.
    if (answer && cities.empty() && answer->place.zone != home_zone(state)) {
      cities = search_cities(answer->place.name, kMaxCities);
    }
    // The answer row, when there is one, comes first, with the heading only if cities follow it;
    // the "none" row shows only when there is neither an answer nor a city.
    if (answer) {
      show_answer(rows, *answer);
      add(rows.answer.get(), std::move(*answer));
      if (!cities.empty()) {
        show_inert(rows.heading.get(), rows.heading_label.get(), rows.heading_spoken,
                   upper_text(tr("search.cities")));
        add(rows.heading.get(), InertResult{});
      }
    } else if (cities.empty()) {
      show_inert(rows.none.get(), gtk_list_box_row_get_child(GTK_LIST_BOX_ROW(rows.none.get())),
                 rows.none_spoken, tr("search.none"));
      add(rows.none.get(), InertResult{});
    }
    // Bounded by both the cities found and the pool, so a longer search result would be cut to the
    // rows there are.
    for (std::size_t i = 0; i < cities.size() && i < rows.cities.size(); ++i) {
      show_city(rows.cities[i], cities[i], state, now);
      add(rows.cities[i].row.get(), std::move(cities[i]));
    }
  }

  auto* list = GTK_LIST_BOX(w.search.results_list.get());
  // Rows left over from the last search are hidden here, since only the rows in `shown` stay
  // visible.
  for (GtkWidget* row : all_rows(rows)) {
    gtk_widget_set_visible(row, std::find(shown.begin(), shown.end(), row) != shown.end());
  }
  gtk_widget_set_visible(GTK_WIDGET(list), !blank);
  // Selecting the row already selected would restyle it for nothing.
  GtkListBoxRow* first = shown.empty() ? nullptr : GTK_LIST_BOX_ROW(shown.front());
  // The first shown row is the answer, the "none" row or a city. When "none" leads, nothing is
  // selected, so Return and the add button have nothing to act on.
  if (first == nullptr || !gtk_list_box_row_get_selectable(first)) {
    gtk_list_box_unselect_all(list);
  } else if (gtk_list_box_get_selected_row(list) != first) {
    gtk_list_box_select_row(list, first);
  }
  // The add button works only while some shown row can be activated.
  gtk_widget_set_sensitive(w.search.add_result_button.get(),
                           !selectable_result_rows(results).empty());
  // Stored before tell_highlighted_result, which reads `shown` to name the selected row.
  w.search_results.results = std::move(results);
  w.search_results.shown = std::move(shown);
  tell_highlighted_result(w);
}

std::optional<std::size_t> selected_result(const MainWindow& w) {
  GtkListBoxRow* selected =
      gtk_list_box_get_selected_row(GTK_LIST_BOX(w.search.results_list.get()));
  return selected != nullptr ? result_of_row(w, selected) : std::nullopt;
}

void move_result_selection(const MainWindowPtr& window, int delta) {
  MainWindow& w = *window;
  const std::vector<std::size_t> rows = selectable_result_rows(w.search_results.results);
  if (rows.empty()) return;
  // With nothing selected the step starts from the first selectable row; a selection not among
  // them counts as position 0.
  const std::size_t current = selected_result(w).value_or(rows.front());
  const auto found = std::find(rows.begin(), rows.end(), current);
  const auto count = static_cast<std::int64_t>(rows.size());
  const std::int64_t position = found != rows.end() ? found - rows.begin() : 0;
  // Wraps round both ends: with three selectable rows and the first selected, a delta of -1 gives
  // floor_mod(-1, 3) = 2, the last row.
  const auto next = static_cast<std::size_t>(floor_mod(position + delta, count));
  gtk_list_box_select_row(GTK_LIST_BOX(w.search.results_list.get()),
                          GTK_LIST_BOX_ROW(w.search_results.shown[rows[next]]));
  tell_highlighted_result(w);
}

void activate_selected_result(const MainWindowPtr& window) {
  if (const std::optional<std::size_t> index = selected_result(*window)) {
    activate_search_result(window, *index);
  }
}

void activate_search_result(const MainWindowPtr& window, std::size_t index) {
  MainWindow& w = *window;
  const std::vector<SearchResult>& results = w.search_results.results;
  // An index past the results, or an inert heading or "none" row, does nothing.
  if (index >= results.size() || is_inert(results[index])) return;
  // Emptying the field and closing the popover both rebuild the list at
  // once: keep the choice first.
  const SearchResult chosen = results[index];
  gtk_editable_set_text(GTK_EDITABLE(w.search.entry.get()), "");
  gtk_popover_popdown(GTK_POPOVER(w.search.popover.get()));
  // A result is either a time answer or a city; inert results were turned away above.
  if (const auto* answer = std::get_if<QueryResult>(&chosen)) {
    go_to_time_result(window, *answer);
  } else if (const auto* city = std::get_if<City>(&chosen)) {
    add_city_from_search(window, *city);
  }
}

void add_city_from_search(const MainWindowPtr& window, const City& city) {
  AddedCity added;
  commit_state(window, [&](Engine& engine) { added = engine_add_city(engine, city); });
  // The row is flashed whether the city was new or already saved; only a newly added city is
  // tracked.
  flash_row(window, added.index);
  if (!added.already_present) track_city_added(*window, city.zone, "search");
}

void go_to_time_result(const MainWindowPtr& window, const QueryResult& answer) {
  MainWindow& w = *window;
  // The tag form closes before the engine moves to the answer's place and time, then the strips
  // take the new hours, slide to show the selection, and the rows render anew.
  close_tag_form(w);
  Engine& engine = w.engine;
  const std::size_t row = go_to_place_time(engine, answer.place, answer.start, answer.end);
  set_strip_hours(w.strips, engine.timeline.hours);
  animate_strip_offset(window, reveal_selection(engine, strip_destination(w), w.strips->count));
  render_rows(window);
  // The row index comes from the engine, so it is checked against the rendered rows before
  // scrolling; each jump passes a new scroll generation.
  if (row < w.rows.rows.size()) {
    scroll_into_view(window, w.rows.rows[row].row.get(), 12, ++w.pointer.scroll_generation);
  }
}

// Escape undoes one thing at a time, in this order: the copy menu, the selection, an open tag
// form, then text in the search field. Returns false when none applies, so the key goes on.
bool handle_escape(const MainWindowPtr& window) {
  MainWindow& w = *window;
  if (gtk_widget_get_visible(w.copy_menu.popover.get())) {
    gtk_popover_popdown(GTK_POPOVER(w.copy_menu.popover.get()));
    // The focus goes back to the button that opened the copy menu, not to wherever the popover
    // left it.
    gtk_widget_grab_focus(w.selection_bar.copy_more.get());
    return true;
  }
  if (w.engine.selection) {
    clear_selection(window);
    return true;
  }
  const std::optional<std::size_t> form = w.rows.tag_form_row;
  if (form && *form < w.rows.rows.size() &&
      gtk_widget_get_visible(w.rows.rows[*form].tag_form.get())) {
    close_tag_form(w);
    return true;
  }
  GtkEditable* entry = GTK_EDITABLE(w.search.entry.get());
  // Only a non-empty field is emptied; the list is rendered at once, rather than left to the
  // field's own change signal.
  if (*gtk_editable_get_text(entry) != '\0') {
    gtk_editable_set_text(entry, "");
    render_search_results(window);
    return true;
  }
  return false;
}

bool text_selection_focused(MainWindow& w) {
  GtkWidget* focus = focus_widget(w);
  if (focus != nullptr && has_text_selection(focus)) return true;
  // The search field's selection counts while its popover is visible, even when the focus sits
  // elsewhere in the popover.
  return gtk_widget_get_visible(w.search.popover.get()) && has_text_selection(w.search.entry.get());
}

bool entry_focused(MainWindow& w) {
  // Walks up from the focus, so a focused inner part of a field, such as its text, counts as the
  // field being focused.
  for (GtkWidget* widget = focus_widget(w); widget != nullptr;
       widget = gtk_widget_get_parent(widget)) {
    if (GTK_IS_EDITABLE(widget) || GTK_IS_TEXT_VIEW(widget)) return true;
  }
  return false;
}

}  // namespace tav
