#pragma once
// The rows list keeps its place when its rows are built anew (a tag added or
// removed, a home city chosen, a city kept or removed, another language) or
// a row grows (its tag form opened): the row the person acted on, or else
// the row at the top of the view, stays where it was in the view as far as
// the rows allow, and the focused control shows.
//
// Left to the toolkit the list would jump to its top: the focus going to a
// control of a row not laid out yet makes the list scroll to where that
// control is, which is nowhere yet, and the new rows' heights are known only
// once they are laid out.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "lib/next_layout.hpp"
#include "window/window_fwd.hpp"

namespace tav {

// Where the list stood before its rows changed.
struct RowsPlace {
  double value = 0;                // the scroll position
  std::optional<std::size_t> row;  // the row held in place, by index
  std::string city;                // and by the city it showed (RowIdentity::city)
  double offset = 0;               // its top below the top of the view
};

// Held by the rows list: the place noted before the first change since the
// list was last laid out, until the layout after it or the window's end.
struct RowsPlaceKeeping {
  std::optional<RowsPlace> noted;
  LayoutSlot restore;
};

// Runs `change`, which replaces or resizes rows and may move the focus into
// them, and puts the list back in its place right after the next layout.
void change_rows_in_place(const MainWindowPtr& window, const std::function<void()>& change);

}  // namespace tav
