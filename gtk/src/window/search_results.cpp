#include "window/search_results.hpp"

#include "window/main_window.hpp"

namespace tav {

// TODO(search): the add-city results come with the search work.
void render_search_results(const MainWindowPtr&) {}

bool handle_escape(const MainWindowPtr&) { return false; }

}  // namespace tav
