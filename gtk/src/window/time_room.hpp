#pragma once
// Room for the time line of every city row. Selecting hours turns a row's
// clock time ("10:00 PM") into a span ("10:00 PM Sat – 1:00 AM Sun"); were
// the name columns to widen for it, the hour strips beside them would narrow
// and slide, and the tile under the pointer would change as a drag ends. So
// the columns are as wide as the widest time text from the start: two labels,
// styled as a row's time line is and never shown, hold samples of every form
// the texts take, and they belong to the columns' size group.
#include <gtk/gtk.h>

#include <string>

#include "i18n/language.hpp"
#include "lib/gobject_ptr.hpp"

namespace tav {

struct TimeRoom {
  GObjectPtr<GtkWidget> samples;  // a member of the name group
  GObjectPtr<GtkWidget> clock;    // styled as a time line without a selection
  GObjectPtr<GtkWidget> span;     // styled as a selected one
  std::string written_for;        // the language and clock of the samples
};

// Returns an overlay holding `content` and, above it, the samples: see-through,
// never picked and not counted in the overlay's size, but measured with the
// name columns through `name_group`.
GtkWidget* wrap_in_time_room(TimeRoom& room, GtkWidget* content, GtkSizeGroup* name_group);

// Writes the samples of the language and clock when they differ from those
// written last.
void fill_time_room(TimeRoom& room, const Language& language, bool hour12);

}  // namespace tav
