#include "window/notice_bar.hpp"

#include "i18n/messages.hpp"
#include "window/widget_build.hpp"

namespace tav {
namespace {

// As long as the toolkit's own toasts take to slide.
constexpr guint kSlideMs = 200;

// A click leaves the focus where it was, as on the toolkit's toasts: the
// bar's buttons come and go under the person's work.
GtkWidget* flat_button(GtkWidget* button) {
  gtk_widget_set_focus_on_click(button, FALSE);
  gtk_widget_add_css_class(button, "flat");
  gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
  return button;
}

}  // namespace

GtkWidget* build_notice_bar(NoticeBar& bar, GtkWidget* content) {
  GtkWidget* check =
      GTK_WIDGET(g_object_new(GTK_TYPE_LABEL, "accessible-role", GTK_ACCESSIBLE_ROLE_PRESENTATION,
                              "label", "\u2713", nullptr));
  gtk_widget_add_css_class(check, "ok");
  GtkWidget* title = gtk_label_new("");
  // Wrapped only when the window is too narrow for the title on one line:
  // asked its width for the height of the buttons beside it, a wrapping
  // label would otherwise settle for as many lines as fit that height.
  gtk_label_set_wrap(GTK_LABEL(title), TRUE);
  gtk_label_set_natural_wrap_mode(GTK_LABEL(title), GTK_NATURAL_WRAP_NONE);
  gtk_label_set_xalign(GTK_LABEL(title), 0);
  // Every notice's title stands out alike, in the copy notice's weight.
  GtkWidget* title_box = with_class(with_class(hbox(6), "notice-title"), "copy-toast");
  gtk_widget_set_valign(title_box, GTK_ALIGN_CENTER);
  append_all(title_box, {check, title});

  GtkWidget* undo = flat_button(gtk_button_new_with_label(""));
  gtk_widget_set_visible(undo, FALSE);
  GtkWidget* close = flat_button(gtk_button_new_from_icon_name("window-close-symbolic"));
  gtk_widget_add_css_class(close, "circular");

  GtkWidget* pill = with_class(with_class(hbox(6), "notice"), "osd");
  append_all(pill, {title_box, undo, close});
  hide_from_listeners(pill, true);

  GtkWidget* revealer = gtk_revealer_new();
  gtk_revealer_set_transition_type(GTK_REVEALER(revealer), GTK_REVEALER_TRANSITION_TYPE_SLIDE_UP);
  gtk_revealer_set_transition_duration(GTK_REVEALER(revealer), kSlideMs);
  gtk_revealer_set_child(GTK_REVEALER(revealer), pill);
  gtk_widget_set_halign(revealer, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(revealer, GTK_ALIGN_END);

  GtkWidget* overlay = overlay_group();
  gtk_overlay_set_child(GTK_OVERLAY(overlay), content);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), revealer);

  bar.overlay = keep_object(overlay);
  bar.revealer = keep_object(revealer);
  bar.pill = keep_object(pill);
  bar.check = keep_object(check);
  bar.title = keep_object(title);
  bar.undo = keep_object(undo);
  bar.close = keep_object(close);
  return overlay;
}

void apply_notice_bar_texts(NoticeBar& bar) {
  const std::string undo = tr("settings.undo");
  if (g_strcmp0(gtk_button_get_label(GTK_BUTTON(bar.undo.get())), undo.c_str()) != 0)
    gtk_button_set_label(GTK_BUTTON(bar.undo.get()), undo.c_str());
  set_accessible_label(bar.close.get(), tr("settings.closeNotice"));
}

void set_notice_content(NoticeBar& bar, const NoticeContent& content) {
  set_text_if_changed(bar.title.get(), content.title);
  gtk_widget_set_visible(bar.check.get(), content.ok);
  gtk_widget_set_visible(bar.undo.get(), content.undo);
  apply_notice_bar_texts(bar);
}

void set_notice_shown(NoticeBar& bar, bool shown) {
  gtk_revealer_set_reveal_child(GTK_REVEALER(bar.revealer.get()), shown);
  // The pill stays in the tree while no notice shows, with a title of
  // none; a screen reader would meet it all the same.
  hide_from_listeners(bar.pill.get(), !shown);
}

bool pointer_on_notice(const NoticeBar& bar) {
  GtkWidget* pill = bar.pill.get();
  if (!gtk_widget_get_mapped(pill)) return false;
  GtkNative* native = gtk_widget_get_native(pill);
  GdkSurface* surface = gtk_native_get_surface(native);
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(pill));
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  double x = 0, y = 0;
  if (pointer == nullptr || !gdk_surface_get_device_position(surface, pointer, &x, &y, nullptr))
    return false;
  double dx = 0, dy = 0;
  gtk_native_get_surface_transform(native, &dx, &dy);
  const graphene_point_t in_window =
      GRAPHENE_POINT_INIT(static_cast<float>(x - dx), static_cast<float>(y - dy));
  graphene_point_t in_pill;
  if (!gtk_widget_compute_point(GTK_WIDGET(native), pill, &in_window, &in_pill)) return false;
  return gtk_widget_contains(pill, in_pill.x, in_pill.y);
}

}  // namespace tav
