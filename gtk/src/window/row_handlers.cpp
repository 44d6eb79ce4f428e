#include "window/row_handlers.hpp"

#include <string>

#include "lib/signals.hpp"
#include "window/key_handlers.hpp"
#include "window/main_window.hpp"
#include "window/state_commands.hpp"

namespace tav {
namespace {

// Read when the button is pressed: the row's widgets may have been rebuilt
// since the handler was connected.
std::string tag_entry_text(const MainWindow& w, std::size_t index) {
  if (index >= w.rows.rows.size() || !w.rows.rows[index].tag_entry) return {};
  return gtk_editable_get_text(GTK_EDITABLE(w.rows.rows[index].tag_entry.get()));
}

void on_clicked(const MainWindowPtr& window, const WidgetRef& button,
                std::function<void(const MainWindowPtr&)> body) {
  if (button) connect_plain(button.get(), "clicked", weakly(window, std::move(body)));
}

// The form itself is built, and connected, when first opened.
void connect_tag_form(const MainWindowPtr& window, const RowWidgets& row, std::size_t index) {
  on_clicked(window, row.tag_add, [index](const MainWindowPtr& w) { show_tag_form(*w, index); });
}

}  // namespace

void connect_built_tag_form(const MainWindowPtr& window, const RowWidgets& row, std::size_t index) {
  for (const auto& [button, kind] :
       {std::pair{&row.tag_person, TagKind::Person}, std::pair{&row.tag_team, TagKind::Team}}) {
    on_clicked(window, *button, [index, kind = kind](const MainWindowPtr& w) {
      add_tag_from_form(w, index, kind, tag_entry_text(*w, index));
    });
  }
  // Return adds a person, Shift+Return a team.
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  using KeyHandler = std::function<gboolean(guint, guint, GdkModifierType)>;
  connect_signal<gboolean, guint, guint, GdkModifierType>(
      keys, "key-pressed",
      KeyHandler(weakly(
          window, [index](const MainWindowPtr& w, guint keyval, guint, GdkModifierType state) {
            if (keyval != GDK_KEY_Return && keyval != GDK_KEY_KP_Enter) return gboolean(FALSE);
            const TagKind kind = (state & GDK_SHIFT_MASK) != 0 ? TagKind::Team : TagKind::Person;
            add_tag_from_form(w, index, kind, tag_entry_text(*w, index));
            return gboolean(TRUE);
          })));
  gtk_widget_add_controller(row.tag_entry.get(), keys);
}

void connect_city_row(const MainWindowPtr& window, const RowWidgets& row, std::size_t index) {
  // The row's buttons show while the pointer is over the row or the focus
  // is inside it: a button the keyboard reaches is never invisible.
  GtkEventController* motion = gtk_event_controller_motion_new();
  GtkEventController* focus = gtk_event_controller_focus_new();
  auto show_actions = [index, motion, focus](const MainWindowPtr& w) {
    if (index >= w->rows.rows.size()) return;
    const RowWidgets& widgets = w->rows.rows[index];
    // The rows may have been rebuilt while this row was leaving the tree.
    if (widgets.row.get() != gtk_event_controller_get_widget(motion)) return;
    show_row_actions(
        widgets,
        gtk_event_controller_motion_contains_pointer(GTK_EVENT_CONTROLLER_MOTION(motion)) ||
            gtk_event_controller_focus_contains_focus(GTK_EVENT_CONTROLLER_FOCUS(focus)));
  };
  connect_plain(motion, "notify::contains-pointer", weakly(window, show_actions));
  connect_plain(focus, "notify::contains-focus", weakly(window, show_actions));
  gtk_widget_add_controller(row.row.get(), motion);
  gtk_widget_add_controller(row.row.get(), focus);

  on_clicked(window, row.make_home, [index](const MainWindowPtr& w) { make_home_city(w, index); });
  on_clicked(window, row.remove, [index](const MainWindowPtr& w) { remove_city_row(w, index); });
  on_clicked(window, row.keep_button, [](const MainWindowPtr& w) { keep_temporary_city(w); });
  for (std::size_t t = 0; t < row.tag_buttons.size(); ++t) {
    on_clicked(window, row.tag_buttons[t],
               [index, t](const MainWindowPtr& w) { remove_tag(w, index, t); });
  }
  connect_tag_form(window, row, index);
  connect_strip_input(window, row, index);
}

void connect_offered_city(const MainWindowPtr& window, const OfferedCity& offer) {
  connect_plain(
      offer.button, "clicked",
      weakly(window, [city = offer.city](const MainWindowPtr& w) { add_offered_city(w, city); }));
}

}  // namespace tav
