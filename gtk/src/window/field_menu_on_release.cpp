#include "window/field_menu_on_release.hpp"

#include <memory>

#include "lib/gobject_ptr.hpp"
#include "lib/signals.hpp"
#include "lib/widget_children.hpp"

namespace tav {
namespace {

// Opens the field's menu pointing at `x`, `y` of the field, where the
// toolkit would have opened it on the press.
void popup_at(GtkWidget* field, double x, double y) {
  GtkText* field_text = text_of_field(field);
  if (field_text == nullptr) return;
  GtkWidget* text = GTK_WIDGET(field_text);
  if (!gtk_widget_has_focus(text)) gtk_text_grab_focus_without_selecting(field_text);
  if (!gtk_widget_activate_action(text, "menu.popup", nullptr)) return;
  graphene_point_t at;
  const graphene_point_t from = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
  GtkWidget* menu = shown_popover_within(text);
  if (menu == nullptr || !gtk_widget_compute_point(field, text, &from, &at)) return;
  const GdkRectangle pointer{static_cast<int>(at.x), static_cast<int>(at.y), 1, 1};
  gtk_popover_set_pointing_to(GTK_POPOVER(menu), &pointer);
}

}  // namespace

void open_field_menu_on_release(GtkWidget* field) {
  GtkGesture* right = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(right), GDK_BUTTON_SECONDARY);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(right), GTK_PHASE_CAPTURE);
  // The field outlives its own controller; held weakly all the same, as a
  // late event from a dying tree may come.
  auto weak = std::make_shared<WeakObject>(field);
  connect_signal<void, int, double, double>(right, "pressed", [right](int, double, double) {
    // The press is ours: the field's own handling never sees it.
    gtk_gesture_set_state(right, GTK_EVENT_SEQUENCE_CLAIMED);
  });
  connect_signal<void, int, double, double>(right, "released", [weak](int, double x, double y) {
    if (auto shown = weak->get<GtkWidget>()) popup_at(shown.get(), x, y);
  });
  gtk_widget_add_controller(field, GTK_EVENT_CONTROLLER(right));
}

}  // namespace tav
