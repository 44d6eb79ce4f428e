#include "window/state_commands.hpp"

#include <string>

#include "window/main_window.hpp"

namespace tav {

void close_tag_form(MainWindow& w) {
  const std::optional<std::size_t> row = std::exchange(w.rows.tag_form_row, std::nullopt);
  if (!row || *row >= w.rows.rows.size()) return;
  const RowWidgets& widgets = w.rows.rows[*row];
  gtk_editable_set_text(GTK_EDITABLE(widgets.tag_entry.get()), "");
  gtk_widget_set_visible(widgets.tag_form.get(), FALSE);
}

void track_city_added(MainWindow& w, std::string_view zone, std::string_view source) {
  send_usage(w, "tool_city_added",
             {{"zone", std::string(zone)},
              {"source", std::string(source)},
              {"cities", w.engine.state.cities.size()}});
}

}  // namespace tav
