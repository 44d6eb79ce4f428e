#pragma once
// The content under the day bar: a stack with the scrolled list of city rows
// ("rows") and the page shown without cities ("empty").
#include <gtk/gtk.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "lib/gobject_ptr.hpp"
#include "window/city_row.hpp"
#include "window/rows_place.hpp"
#include "window/time_room.hpp"

namespace tav {

// The city a row shows (name and zone) and its tags, as the row was built:
// after a rebuild the same city's row is found again by it.
struct RowIdentity {
  std::string city;
  std::vector<std::string> tags;
};

struct RowsList {
  WidgetRef stack;
  WidgetRef scroller;
  WidgetRef scroll_bar;  // the one shown (rows_list.cpp says why)
  WidgetRef rows_box;
  WidgetRef empty_box;
  GObjectPtr<GtkSizeGroup> name_group;  // keeps the name columns equally wide
  TimeRoom time_room;                   // and wide enough for every time text
  std::vector<RowWidgets> rows;         // in row order
  std::vector<RowIdentity> identities;  // one per row
  std::string list_key;                 // of the rows last built
  std::optional<std::size_t> tag_form_row;
  RowsPlaceKeeping place;  // where the list stood before its rows changed
};

// Returns the stack, wrapped with the time room.
GtkWidget* build_rows_list(RowsList& list);

// The key of the row list: home index, every city with its tags, and the
// temporary row; it differs whenever the rows must be built anew.
std::string row_list_key(const Engine& engine);

// Saved cities in order, then the temporary row.
std::vector<RowIdentity> row_identities(const Engine& engine);

// Replaces the rows (and forgets the open tag form). `before_old_go` runs
// once the new rows are in the list and the old ones still show, so the
// focus can move from an old row to a new one without passing elsewhere.
void replace_rows(RowsList& list, std::vector<RowWidgets> rows, std::vector<RowIdentity> identities,
                  const std::function<void()>& before_old_go = {});

// The empty page's offer: its button and the city it adds.
struct OfferedCity {
  GtkWidget* button = nullptr;
  CityEntry city;
};

// Shows the rows, or the empty page offering the city of the system's zone.
void show_rows_page(const RowsList& list);
OfferedCity show_empty_page(const RowsList& list, bool hour12, Instant now);

}  // namespace tav
