#pragma once
// One city row: the name column (name, zone chip, home mark or action
// buttons, time, status, difference, tags and the tag form) and the row's
// hour strip. Built from a row view; later renders update it in place.
#include <gtk/gtk.h>

#include <vector>

#include "lib/gobject_ptr.hpp"
#include "strip/strip_shared.hpp"
#include "strip/tile_strip.hpp"
#include "view/rows_view.hpp"

namespace tav {

using WidgetRef = GObjectPtr<GtkWidget>;

struct RowWidgets {
  WidgetRef row;
  WidgetRef column;  // the name column, a member of the window's name size group
  WidgetRef name;
  WidgetRef zone;
  WidgetRef time;
  WidgetRef dot;
  WidgetRef status;
  WidgetRef diff;
  WidgetRef actions;                   // shown while the pointer is over the row
  WidgetRef make_home;                 // saved rows other than home only
  WidgetRef remove;                    // saved rows only
  WidgetRef keep_button;               // the temporary row only
  std::vector<WidgetRef> tag_buttons;  // one per tag, in tag order
  WidgetRef tag_add;
  WidgetRef tag_form;  // the tag form's widgets are null until it is first opened
  WidgetRef tag_entry;
  WidgetRef tag_person;
  WidgetRef tag_team;
  WidgetRef strip;

  TavimorenTileStrip* tile_strip() const { return TAVIMOREN_TILE_STRIP(strip.get()); }
};

RowWidgets build_city_row(const RowView& view, const StripSharedPtr& strips,
                          GtkSizeGroup* name_group);

// The hidden form that names a new tag (an entry, then person and team),
// appended to the name column. Built when first opened: an entry and two
// buttons in every row cost the first frame more than all the rest of a row.
void build_tag_form(RowWidgets& row);

// Empties and hides a row's tag form, if it was built. Where the focus goes
// from inside it is the window's choice (focus_guard.hpp).
void hide_tag_form(const RowWidgets& row);

// Everything a render may change without the row being built again.
void update_city_row(const RowWidgets& row, const RowView& view);

// The action buttons and the tag-add button show while the pointer is over
// the row.
void show_row_actions(const RowWidgets& row, bool shown);

}  // namespace tav
