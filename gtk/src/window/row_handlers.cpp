#include "window/row_handlers.hpp"

#include "lib/signals.hpp"
#include "window/key_handlers.hpp"
#include "window/main_window.hpp"

namespace tav {

void connect_city_row(const MainWindowPtr& window, const RowWidgets& row, std::size_t index) {
  GtkEventController* motion = gtk_event_controller_motion_new();
  auto show_actions = [index](bool shown) {
    return [index, shown](const MainWindowPtr& w) {
      if (index < w->rows.rows.size()) show_row_actions(w->rows.rows[index], shown);
    };
  };
  connect_plain(motion, "enter", weakly(window, show_actions(true)));
  connect_plain(motion, "leave", weakly(window, show_actions(false)));
  gtk_widget_add_controller(row.row.get(), motion);
  connect_strip_input(window, row, index);
  connect_tag_entry_keys(row);
}

}  // namespace tav
