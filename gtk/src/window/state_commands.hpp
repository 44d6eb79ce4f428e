#pragma once
// Window commands that change settings or saved cities, each through the
// commit step, and the usage events they send.
#include <cstddef>
#include <string_view>

#include "window/window_fwd.hpp"

namespace tav {

// Forgets the open tag form, emptying and hiding it when its row still has
// widgets.
void close_tag_form(MainWindow& window);

// "tool_city_added" with the zone, the source ("search" or "time") and the
// number of saved cities after the addition.
void track_city_added(MainWindow& window, std::string_view zone, std::string_view source);

}  // namespace tav
