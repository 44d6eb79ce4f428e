#pragma once
// What each city row's buttons, entries and strip pointer input connect to.
#include <cstddef>

#include "window/city_row.hpp"
#include "window/rows_list.hpp"
#include "window/window_fwd.hpp"

namespace tav {

void connect_city_row(const MainWindowPtr& window, const RowWidgets& row, std::size_t index);

// The tag form's entry and buttons, once the form is built.
void connect_built_tag_form(const MainWindowPtr& window, const RowWidgets& row, std::size_t index);

// The empty page's button adds the city it offered.
void connect_offered_city(const MainWindowPtr& window, const OfferedCity& offer);

}  // namespace tav
