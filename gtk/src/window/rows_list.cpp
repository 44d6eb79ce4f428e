#include "window/rows_list.hpp"

#include <memory>
#include <sstream>
#include <utility>

#include "abbr/abbr.hpp"
#include "cities/localized.hpp"
#include "i18n/messages.hpp"
#include "i18n/time_text.hpp"
#include "lib/signals.hpp"
#include "window/row_focus.hpp"
#include "window/widget_build.hpp"

namespace tav {
namespace {

// The list's scroll bar, at the end of the rows in either direction. The
// toolkit's own keeps its room beside the rows and takes it only while the
// rows do not fit; but where that room is on the left (right to left), GTK
// 4.8 places the bar its own width further left, outside the list, where it
// can be neither seen nor dragged. So the toolkit's bar only keeps the room,
// unseen, and this one shows over that room whenever the toolkit's would.
// The style sheet hides the toolkit's ("room-only"): the scrolled window
// sets its bars' own opacity back to 1 as it is realized, so that one would
// draw a second slider under this one (and, right to left, a sliver of it in
// the window's border).
GtkWidget* with_scroll_bar_over_its_room(GtkWidget* scroller, RowsList& list) {
  GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(scroller);
  GtkWidget* room = gtk_scrolled_window_get_vscrollbar(scrolled);
  gtk_widget_add_css_class(room, "room-only");
  gtk_widget_set_can_target(room, FALSE);
  gtk_accessible_update_state(GTK_ACCESSIBLE(room), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);

  GtkWidget* bar = with_class(
      gtk_scrollbar_new(GTK_ORIENTATION_VERTICAL, gtk_scrolled_window_get_vadjustment(scrolled)),
      "rows-bar");
  gtk_widget_set_halign(bar, GTK_ALIGN_END);
  gtk_widget_set_visible(bar, FALSE);
  auto shown = std::make_shared<WeakObject>(bar);
  const auto follow_room = [shown](bool visible) {
    return [shown, visible] {
      if (const GObjectPtr<GtkWidget> held = shown->get<GtkWidget>()) {
        gtk_widget_set_visible(held.get(), visible);
      }
    };
  };
  connect_plain(room, "map", follow_room(true));
  connect_plain(room, "unmap", follow_room(false));

  GtkWidget* overlay = overlay_group();
  gtk_overlay_set_child(GTK_OVERLAY(overlay), scroller);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), bar);
  list.scroll_bar = keep_object(bar);
  return overlay;
}

}  // namespace

GtkWidget* build_rows_list(RowsList& list) {
  GtkWidget* stack = gtk_stack_new();
  GtkWidget* scroller = with_class(gtk_scrolled_window_new(), "cities");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scroller), FALSE);
  gtk_widget_set_vexpand(scroller, TRUE);
  gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scroller), TRUE);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroller), TRUE);
  GtkWidget* rows_box = with_class(vbox(0), "rows");
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), rows_box);
  gtk_stack_add_named(GTK_STACK(stack), with_scroll_bar_over_its_room(scroller, list), "rows");
  GtkWidget* empty_box = with_class(vbox(10), "empty-state");
  gtk_widget_set_valign(empty_box, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(empty_box, GTK_ALIGN_CENTER);
  gtk_stack_add_named(GTK_STACK(stack), empty_box, "empty");

  list.stack = keep_object(stack);
  list.scroller = keep_object(scroller);
  list.rows_box = keep_object(rows_box);
  list.empty_box = keep_object(empty_box);
  list.name_group = adopt_object(gtk_size_group_new(GTK_SIZE_GROUP_HORIZONTAL));
  connect_rows_list_focus(list);
  return wrap_in_time_room(list.time_room, stack, list.name_group.get());
}

std::string row_list_key(const Engine& engine) {
  std::ostringstream key;
  key << engine.state.home << '|';
  for (const CityEntry& city : engine.state.cities) {
    key << city.name << '@' << city.zone << '#' << '[';
    for (const Tag& tag : city.tags) key << debug_text(tag) << ',';
    key << ']' << ';';
  }
  if (engine.pending) key << "temp:" << engine.pending->name << '@' << engine.pending->zone;
  return key.str();
}

std::vector<RowIdentity> row_identities(const Engine& engine) {
  std::vector<RowIdentity> identities;
  auto add = [&identities](const CityEntry& city) {
    RowIdentity identity{city.name + '@' + city.zone, {}};
    for (const Tag& tag : city.tags) identity.tags.push_back(debug_text(tag));
    identities.push_back(std::move(identity));
  };
  for (const CityEntry& city : engine.state.cities) add(city);
  if (engine.pending) add(*engine.pending);
  return identities;
}

void replace_rows(RowsList& list, std::vector<RowWidgets> rows, std::vector<RowIdentity> identities,
                  const std::function<void()>& before_old_go) {
  list.tag_form_row.reset();
  for (const RowWidgets& row : list.rows) {
    gtk_size_group_remove_widget(list.name_group.get(), row.column.get());
  }
  GtkWidget* box = list.rows_box.get();
  for (const RowWidgets& row : rows) append(box, row.row.get());
  const std::vector<RowWidgets> old = std::exchange(list.rows, std::move(rows));
  list.identities = std::move(identities);
  if (before_old_go) before_old_go();
  for (const RowWidgets& row : old) gtk_box_remove(GTK_BOX(box), row.row.get());
}

void show_rows_page(const RowsList& list) {
  gtk_stack_set_visible_child_name(GTK_STACK(list.stack.get()), "rows");
}

OfferedCity show_empty_page(const RowsList& list, bool hour12, Instant now) {
  gtk_stack_set_visible_child_name(GTK_STACK(list.stack.get()), "empty");
  GtkWidget* empty = list.empty_box.get();
  while (GtkWidget* child = gtk_widget_get_first_child(empty))
    gtk_box_remove(GTK_BOX(empty), child);
  const CityEntry city = home_city_for_zone(system_zone_name());
  const std::string& zone = city.zone;
  const LocalParts local = local_parts(zone, now);

  GtkWidget* title = label_x0(tr("empty.title"), "title");
  gtk_widget_set_halign(title, GTK_ALIGN_CENTER);
  GtkWidget* text = label_x0(tr("empty.text"), "sub");
  gtk_label_set_wrap(GTK_LABEL(text), TRUE);
  gtk_label_set_justify(GTK_LABEL(text), GTK_JUSTIFY_CENTER);
  gtk_label_set_max_width_chars(GTK_LABEL(text), 40);
  const std::string offer =
      tr("empty.addOwn", {{"name", localized_city_name(city.name, zone)},
                          {"time", format_time_current(local.hour, local.minute, hour12)},
                          {"abbr", zone_label(zone, now)}});
  GtkWidget* add_own = with_class(gtk_button_new_with_label(offer.c_str()), "primary");
  gtk_widget_set_halign(add_own, GTK_ALIGN_CENTER);
  GtkWidget* search = with_class(gtk_button_new_with_label(tr("empty.search").c_str()), "flat");
  gtk_widget_set_halign(search, GTK_ALIGN_CENTER);
  gtk_actionable_set_action_name(GTK_ACTIONABLE(search), "win.search");
  append_all(empty, {title, text, add_own, search});
  return {add_own, city};
}

}  // namespace tav
