/*
 * Builds the widgets of one city row from a RowView and keeps references to the widgets that later
 * calls change in a RowWidgets. A temporary row gets a keep button, while other rows get hidden
 * action buttons and a tag add button. update_city_row then changes texts, tooltips and CSS
 * classes in place without rebuilding anything, and show_row_actions and hide_tag_form switch
 * parts of a built row. The tag form is built apart from the row by build_tag_form, and it goes
 * into the row's column, which build_city_row has to have filled in first.
 */
#include "window/city_row.hpp"

#include <glib.h>

#include <string>

#include "i18n/messages.hpp"
#include "lib/css_class.hpp"
#include "window/widget_build.hpp"
#include "wrap/wrap_box.hpp"

namespace tav {
namespace {

// The least width of every row's name column; the size group passed in widens all of them to the
// widest one.
constexpr int kNameColumnWidth = 220;

// The first character of a label in upper case (which may be several).
std::string initial_of(const std::string& label) {
  if (label.empty()) return {};
  // The step to the next character spans the first character's bytes, and only those are
  // upper-cased. For example, "ßen" gives "SS", while an empty label gives an empty text. The GLib
  // string is copied into the returned value before g_autofree frees it.
  const char* next = g_utf8_next_char(label.c_str());
  g_autofree char* up = g_utf8_strup(label.c_str(), next - label.c_str());
  return up;
}

GtkWidget* labelled_icon_button(const char* icon, const std::string& text) {
  GtkWidget* button = with_class(gtk_button_new_from_icon_name(icon), "flat");
  gtk_widget_set_tooltip_text(button, text.c_str());
  set_accessible_label(button, text);
  return button;
}

GtkWidget* home_mark() {
  GtkWidget* home = with_class(gtk_image_new_from_icon_name("user-home-symbolic"), "home-mark");
  gtk_image_set_pixel_size(GTK_IMAGE(home), 14);
  // Stands for something of its own, unlike the icons inside buttons; the
  // tooltip alone would only describe it.
  const std::string text = tr("row.home");
  gtk_widget_set_tooltip_text(home, text.c_str());
  set_accessible_label(home, text);
  return home;
}

GtkWidget* keep_button(const std::string& name) {
  GtkWidget* keep = with_class(gtk_button_new(), "add-temp");
  gtk_button_set_child(GTK_BUTTON(keep), gtk_label_new(("+ " + tr("row.add")).c_str()));
  // Expanding with end alignment pushes the button to the far end of the name line.
  gtk_widget_set_valign(keep, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(keep, GTK_ALIGN_END);
  gtk_widget_set_hexpand(keep, TRUE);
  gtk_widget_set_tooltip_text(keep, tr("row.addHint", {{"name", name}}).c_str());
  set_accessible_label(keep, tr("row.addNamed", {{"name", name}}));
  return keep;
}

GtkWidget* tag_add_button(const std::string& name) {
  GtkWidget* button = with_class(with_class(gtk_button_new(), "flat"), "tag-add");
  GtkWidget* content = hbox(2);
  GtkWidget* icon = decorative_icon("tavimoren-tag-symbolic");
  gtk_image_set_pixel_size(GTK_IMAGE(icon), 11);
  append_all(content, {gtk_label_new("+"), icon});
  gtk_button_set_child(GTK_BUTTON(button), content);
  gtk_widget_set_tooltip_text(button, tr("tag.add").c_str());
  set_accessible_label(button, tr("tag.addNamed", {{"name", name}}));
  // Opacity 0 hides the button but keeps its space, so the layout doesn't move when
  // show_row_actions brings it in.
  gtk_widget_set_opacity(button, 0);
  gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
  return button;
}

GtkWidget* tag_button(const Tag& tag) {
  // A team tag shows an icon; a person tag shows its label's initial in the "ini" class.
  const bool team = tag.kind == TagKind::Team;
  GtkWidget* button = with_class(gtk_button_new(), "tag");
  if (team) gtk_widget_add_css_class(button, "team");
  GtkWidget* content = hbox(4);
  if (team) {
    GtkWidget* icon = decorative_icon("system-users-symbolic");
    gtk_image_set_pixel_size(GTK_IMAGE(icon), 11);
    append(content, icon);
  } else {
    append(content, with_class(gtk_label_new(initial_of(tag.label).c_str()), "ini"));
  }
  append(content, gtk_label_new(tag.label.c_str()));
  gtk_button_set_child(GTK_BUTTON(button), content);
  gtk_widget_set_tooltip_text(button, tr("tag.remove").c_str());
  set_accessible_label(button, tr("tag.removeNamed", {{"label", tag.label}}));
  return button;
}

}  // namespace

void build_tag_form(RowWidgets& widgets) {
  // Starts hidden. The entry takes at most 24 characters and leaves room for about 10, and its
  // children join the wrap box by gtk_widget_set_parent.
  GtkWidget* form = with_class(wrap_box_new(4, 4), "tag-form");
  gtk_widget_set_margin_top(form, 4);
  gtk_widget_set_visible(form, FALSE);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry), tr("tag.name").c_str());
  gtk_entry_set_max_length(GTK_ENTRY(entry), 24);
  gtk_editable_set_width_chars(GTK_EDITABLE(entry), 10);
  set_accessible_label(entry, tr("tag.nameLabel"));
  GtkWidget* person = gtk_button_new_with_label(tr("tag.person").c_str());
  GtkWidget* team = gtk_button_new_with_label(tr("tag.team").c_str());
  for (GtkWidget* child : {entry, person, team}) gtk_widget_set_parent(child, form);
  widgets.tag_form = keep_object(form);
  widgets.tag_entry = keep_object(entry);
  widgets.tag_person = keep_object(person);
  widgets.tag_team = keep_object(team);
  append(widgets.column.get(), form);
}

RowWidgets build_city_row(const RowView& view, const StripSharedPtr& strips,
                          GtkSizeGroup* name_group) {
  RowWidgets widgets;
  const std::string& name = view.name;
  GtkWidget* row = with_class(hbox(16), "row");
  if (view.is_temp) gtk_widget_add_css_class(row, "temp");

  GtkWidget* column = vbox(2);
  // Width 220 with a natural height. The column does not expand, so the time strip after it takes
  // the extra width.
  gtk_widget_set_size_request(column, kNameColumnWidth, -1);
  gtk_widget_set_hexpand(column, FALSE);
  gtk_widget_set_valign(column, GTK_ALIGN_CENTER);
  gtk_size_group_add_widget(name_group, column);

  GtkWidget* name_line = hbox(6);
  GtkWidget* name_label = label_x0(name, "city-name");
  gtk_label_set_ellipsize(GTK_LABEL(name_label), PANGO_ELLIPSIZE_END);
  GtkWidget* zone_label = label_x0(view.zone_label, "tz-chip");
  gtk_widget_set_valign(zone_label, GTK_ALIGN_CENTER);
  gtk_widget_set_tooltip_text(zone_label, view.offset_text.c_str());
  append_all(name_line, {name_label, zone_label});
  if (view.is_home) append(name_line, home_mark());

  GtkWidget* actions = with_class(hbox(2), "row-actions");
  gtk_widget_set_hexpand(actions, TRUE);
  gtk_widget_set_halign(actions, GTK_ALIGN_END);
  gtk_widget_set_opacity(actions, 0);
  // A temporary row gets only the keep button. Its actions box is still made and kept, but it is
  // never put in the row; a home row gets no make-home button.
  if (view.is_temp) {
    GtkWidget* keep = keep_button(name);
    append(name_line, keep);
    widgets.keep_button = keep_object(keep);
  } else {
    if (!view.is_home) {
      GtkWidget* make_home =
          labelled_icon_button("user-home-symbolic", tr("row.makeHomeNamed", {{"name", name}}));
      append(actions, make_home);
      widgets.make_home = keep_object(make_home);
    }
    GtkWidget* remove =
        labelled_icon_button("user-trash-symbolic", tr("row.removeNamed", {{"name", name}}));
    gtk_widget_add_css_class(remove, "danger");
    append(actions, remove);
    append(name_line, actions);
    widgets.remove = keep_object(remove);
  }
  append(column, name_line);

  GtkWidget* time = label_x0(view.time_text, "time");
  append(column, time);

  GtkWidget* meta = with_class(hbox(10), "meta");
  GtkWidget* status_box = with_class(hbox(6), "status");
  GtkWidget* dot = with_class(hbox(0), "dot");
  gtk_widget_set_valign(dot, GTK_ALIGN_CENTER);
  GtkWidget* status = label_x0(view.status, "status");
  append_all(status_box, {dot, status});
  GtkWidget* diff = label_x0(view.diff_text, "diff");
  append_all(meta, {status_box, diff});
  append(column, meta);

  GtkWidget* tag_add = tag_add_button(name);
  // With tags, the add button comes last in the tag wrap box; a row without tags puts it in the
  // meta line instead. A temporary row never places it.
  if (!view.is_temp && !view.tags.empty()) {
    GtkWidget* tags = with_class(wrap_box_new(4, 4), "tags");
    gtk_widget_set_margin_top(tags, 2);
    for (const Tag& tag : view.tags) {
      GtkWidget* button = tag_button(tag);
      gtk_widget_set_parent(button, tags);
      widgets.tag_buttons.push_back(keep_object(button));
    }
    gtk_widget_set_parent(tag_add, tags);
    append(column, tags);
  } else if (!view.is_temp) {
    append(meta, tag_add);
  }

  append(row, column);
  set_accessible_label(row, name);

  GtkWidget* strip = tile_strip_new(strips);
  append(row, strip);

  widgets.row = keep_object(row);
  widgets.column = keep_object(column);
  widgets.name = keep_object(name_label);
  widgets.zone = keep_object(zone_label);
  widgets.time = keep_object(time);
  widgets.dot = keep_object(dot);
  widgets.status = keep_object(status);
  widgets.diff = keep_object(diff);
  widgets.actions = keep_object(actions);
  widgets.tag_add = keep_object(tag_add);
  widgets.strip = keep_object(strip);
  return widgets;
}

void update_city_row(const RowWidgets& row, const RowView& view) {
  set_text_if_changed(row.name.get(), view.name);
  set_text_if_changed(row.zone.get(), view.zone_label);
  set_tooltip_if_changed(row.zone.get(), view.offset_text);
  set_text_if_changed(row.time.get(), view.time_text);
  // A selection state of 1 marks the time as selected and 2 as the anchor. Any other value, 0
  // included, leaves neither class.
  toggle_css_class(row.time.get(), "selected", view.sel_state == 1);
  toggle_css_class(row.time.get(), "anchor", view.sel_state == 2);
  set_text_if_changed(row.status.get(), view.status);
  // Only the class that matches the status kind is kept; a kind outside 0 to 2 leaves the dot with
  // none.
  toggle_css_class(row.dot.get(), "k0", view.status_kind == 0);
  toggle_css_class(row.dot.get(), "k1", view.status_kind == 1);
  toggle_css_class(row.dot.get(), "k2", view.status_kind == 2);
  set_text_if_changed(row.diff.get(), view.diff_text);
  // An empty difference text hides its label, so it takes no space in the meta line.
  gtk_widget_set_visible(row.diff.get(), !view.diff_text.empty());
}

void show_row_actions(const RowWidgets& row, bool shown) {
  gtk_widget_set_opacity(row.actions.get(), shown ? 1 : 0);
  gtk_widget_set_opacity(row.tag_add.get(), shown ? 1 : 0);
}

void hide_tag_form(const RowWidgets& row) {
  // Rows that never built the form have an empty tag_form and are left alone. Otherwise the entry
  // is cleared so the next opening starts empty.
  if (!row.tag_form) return;
  gtk_editable_set_text(GTK_EDITABLE(row.tag_entry.get()), "");
  gtk_widget_set_visible(row.tag_form.get(), FALSE);
}

}  // namespace tav
