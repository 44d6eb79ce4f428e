// Bringing the window in line with the model: the rows, their strips and the
// day bar.
#include <glib/gstdio.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

#include "abbr/abbr.hpp"
#include "analytics.hpp"
#include "cities/localized.hpp"
#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "i18n/time_text.hpp"
#include "lib/css_class.hpp"
#include "lib/signals.hpp"
#include "strip/tile_strip.hpp"
#include "view/rows_view.hpp"
#include "window/main_window.hpp"
#include "window/widget_build.hpp"
#include "wrap/wrap_box.hpp"

namespace tav {
namespace {

void set_text_if_changed(GtkWidget* label, const std::string& text) {
  if (g_strcmp0(gtk_label_get_text(GTK_LABEL(label)), text.c_str()) != 0) {
    gtk_label_set_text(GTK_LABEL(label), text.c_str());
  }
}

// Setting a tooltip always re-queries it, so a render that changes nothing
// leaves it alone. The toolkit keeps an empty tooltip as none.
void set_tooltip_if_changed(GtkWidget* widget, const std::string& text) {
  const char* current = gtk_widget_get_tooltip_text(widget);
  if (text != (current != nullptr ? current : "")) gtk_widget_set_tooltip_text(widget, text.c_str());
}

// The first character of a label in upper case (which may be several).
std::string initial_of(const std::string& label) {
  if (label.empty()) return {};
  const char* next = g_utf8_next_char(label.c_str());
  char* up = g_utf8_strup(label.c_str(), next - label.c_str());
  std::string initial(up);
  g_free(up);
  return initial;
}

void set_actions_shown(const RowWidgets& row, bool shown) {
  if (row.actions) gtk_widget_set_opacity(row.actions.get(), shown ? 1 : 0);
  if (row.tag_add) gtk_widget_set_opacity(row.tag_add.get(), shown ? 1 : 0);
}

}  // namespace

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

namespace {

RowWidgets build_city_row(const MainWindowPtr& window, const RowView& r, std::size_t index) {
  MainWindow& w = *window;
  RowWidgets widgets;
  const std::string& name = r.name;
  GtkWidget* row = hbox(16);
  gtk_widget_add_css_class(row, "row");
  if (r.is_temp) gtk_widget_add_css_class(row, "temp");

  GtkWidget* column = vbox(2);
  gtk_widget_set_size_request(column, 220, -1);
  gtk_widget_set_hexpand(column, FALSE);
  gtk_widget_set_valign(column, GTK_ALIGN_CENTER);
  gtk_size_group_add_widget(w.name_group.get(), column);

  GtkWidget* name_line = hbox(6);
  GtkWidget* name_label = label_x0(name, "city-name");
  gtk_label_set_ellipsize(GTK_LABEL(name_label), PANGO_ELLIPSIZE_END);
  GtkWidget* zone_label = label_x0(r.zone_label, "tz-chip");
  gtk_widget_set_valign(zone_label, GTK_ALIGN_CENTER);
  gtk_widget_set_tooltip_text(zone_label, r.offset_text.c_str());
  append(name_line, name_label);
  append(name_line, zone_label);
  if (r.is_home) {
    GtkWidget* home = gtk_image_new_from_icon_name("user-home-symbolic");
    gtk_widget_add_css_class(home, "home-mark");
    gtk_image_set_pixel_size(GTK_IMAGE(home), 14);
    gtk_widget_set_tooltip_text(home, tr("row.home").c_str());
    append(name_line, home);
  }

  GtkWidget* actions = hbox(2);
  gtk_widget_add_css_class(actions, "row-actions");
  gtk_widget_set_hexpand(actions, TRUE);
  gtk_widget_set_halign(actions, GTK_ALIGN_END);
  gtk_widget_set_opacity(actions, 0);
  if (r.is_temp) {
    GtkWidget* keep = gtk_button_new();
    gtk_button_set_child(GTK_BUTTON(keep), gtk_label_new(("+ " + tr("row.add")).c_str()));
    gtk_widget_add_css_class(keep, "add-temp");
    gtk_widget_set_valign(keep, GTK_ALIGN_CENTER);
    gtk_widget_set_halign(keep, GTK_ALIGN_END);
    gtk_widget_set_hexpand(keep, TRUE);
    gtk_widget_set_tooltip_text(keep, tr("row.addHint", {{"name", name}}).c_str());
    set_accessible_label(keep, tr("row.addNamed", {{"name", name}}));
    append(name_line, keep);
    widgets.keep_button = keep_object(keep);
  } else {
    if (!r.is_home) {
      GtkWidget* make_home = gtk_button_new_from_icon_name("user-home-symbolic");
      gtk_widget_add_css_class(make_home, "flat");
      const std::string text = tr("row.makeHomeNamed", {{"name", name}});
      gtk_widget_set_tooltip_text(make_home, text.c_str());
      set_accessible_label(make_home, text);
      append(actions, make_home);
    }
    GtkWidget* remove = gtk_button_new_from_icon_name("user-trash-symbolic");
    gtk_widget_add_css_class(remove, "flat");
    gtk_widget_add_css_class(remove, "danger");
    const std::string text = tr("row.removeNamed", {{"name", name}});
    gtk_widget_set_tooltip_text(remove, text.c_str());
    set_accessible_label(remove, text);
    append(actions, remove);
    append(name_line, actions);
  }
  append(column, name_line);

  GtkWidget* time = label_x0(r.time_text, "time");
  append(column, time);

  GtkWidget* meta = hbox(10);
  gtk_widget_add_css_class(meta, "meta");
  GtkWidget* status_box = hbox(6);
  gtk_widget_add_css_class(status_box, "status");
  GtkWidget* dot = hbox(0);
  gtk_widget_add_css_class(dot, "dot");
  gtk_widget_set_valign(dot, GTK_ALIGN_CENTER);
  GtkWidget* status = label_x0(r.status, "status");
  append(status_box, dot);
  append(status_box, status);
  GtkWidget* diff = label_x0(r.diff_text, "diff");
  append(meta, status_box);
  append(meta, diff);
  append(column, meta);

  GtkWidget* tag_add = gtk_button_new();
  gtk_widget_add_css_class(tag_add, "flat");
  gtk_widget_add_css_class(tag_add, "tag-add");
  GtkWidget* tag_add_content = hbox(2);
  append(tag_add_content, gtk_label_new("+"));
  GtkWidget* tag_icon = gtk_image_new_from_icon_name("tavimoren-tag-symbolic");
  gtk_image_set_pixel_size(GTK_IMAGE(tag_icon), 11);
  append(tag_add_content, tag_icon);
  gtk_button_set_child(GTK_BUTTON(tag_add), tag_add_content);
  gtk_widget_set_tooltip_text(tag_add, tr("tag.add").c_str());
  set_accessible_label(tag_add, tr("tag.addNamed", {{"name", name}}));
  gtk_widget_set_opacity(tag_add, 0);
  gtk_widget_set_valign(tag_add, GTK_ALIGN_CENTER);

  if (!r.is_temp && !r.tags.empty()) {
    GtkWidget* tags = wrap_box_new(4, 4);
    gtk_widget_add_css_class(tags, "tags");
    gtk_widget_set_margin_top(tags, 2);
    for (const Tag& tag : r.tags) {
      const bool team = tag.kind == TagKind::Team;
      GtkWidget* button = gtk_button_new();
      gtk_widget_add_css_class(button, "tag");
      if (team) gtk_widget_add_css_class(button, "team");
      GtkWidget* content = hbox(4);
      if (team) {
        GtkWidget* icon = gtk_image_new_from_icon_name("system-users-symbolic");
        gtk_image_set_pixel_size(GTK_IMAGE(icon), 11);
        append(content, icon);
      } else {
        GtkWidget* initial = gtk_label_new(initial_of(tag.label).c_str());
        gtk_widget_add_css_class(initial, "ini");
        append(content, initial);
      }
      append(content, gtk_label_new(tag.label.c_str()));
      gtk_button_set_child(GTK_BUTTON(button), content);
      gtk_widget_set_tooltip_text(button, tr("tag.remove").c_str());
      set_accessible_label(button, tr("tag.removeNamed", {{"label", tag.label}}));
      gtk_widget_set_parent(button, tags);
    }
    gtk_widget_set_parent(tag_add, tags);
    append(column, tags);
  } else if (!r.is_temp) {
    append(meta, tag_add);
  }

  GtkWidget* tag_form = wrap_box_new(4, 4);
  gtk_widget_add_css_class(tag_form, "tag-form");
  gtk_widget_set_margin_top(tag_form, 4);
  gtk_widget_set_visible(tag_form, FALSE);
  GtkWidget* tag_entry = gtk_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(tag_entry), tr("tag.name").c_str());
  gtk_entry_set_max_length(GTK_ENTRY(tag_entry), 24);
  gtk_editable_set_width_chars(GTK_EDITABLE(tag_entry), 10);
  set_accessible_label(tag_entry, tr("tag.nameLabel"));
  gtk_widget_set_parent(tag_entry, tag_form);
  gtk_widget_set_parent(gtk_button_new_with_label(tr("tag.person").c_str()), tag_form);
  gtk_widget_set_parent(gtk_button_new_with_label(tr("tag.team").c_str()), tag_form);
  append(column, tag_form);

  append(row, column);
  set_accessible_label(row, name);

  GtkWidget* strip = tile_strip_new(w.strips);
  append(row, strip);

  widgets.row = keep_object(row);
  widgets.name = keep_object(name_label);
  widgets.zone = keep_object(zone_label);
  widgets.time = keep_object(time);
  widgets.dot = keep_object(dot);
  widgets.status = keep_object(status);
  widgets.diff = keep_object(diff);
  widgets.actions = keep_object(actions);
  widgets.tag_add = keep_object(tag_add);
  widgets.tag_form = keep_object(tag_form);
  widgets.tag_entry = keep_object(tag_entry);
  widgets.strip = keep_object(strip);

  // Row actions show while the pointer is over the row.
  GtkEventController* motion = gtk_event_controller_motion_new();
  MainWindowWeak weak = window;
  connect_plain(motion, "enter", [weak, index] {
    if (auto win = weak.lock(); win && index < win->rows.size()) set_actions_shown(win->rows[index], true);
  });
  connect_plain(motion, "leave", [weak, index] {
    if (auto win = weak.lock(); win && index < win->rows.size()) set_actions_shown(win->rows[index], false);
  });
  gtk_widget_add_controller(row, motion);
  return widgets;
}

std::vector<RowWidgets> build_rows(const MainWindowPtr& window, const std::vector<RowView>& rows) {
  std::vector<RowWidgets> built;
  built.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) built.push_back(build_city_row(window, rows[i], i));
  return built;
}

void build_empty_state(MainWindow& w, Instant now) {
  GtkWidget* empty = w.empty_box.get();
  while (GtkWidget* child = gtk_widget_get_first_child(empty)) gtk_box_remove(GTK_BOX(empty), child);
  const CityEntry city = home_city_for_zone(system_zone_name());
  const std::string& zone = city.zone;
  const OffsetMinutes offset = offset_minutes(zone, now);
  const Instant local = floor_mod(now + static_cast<Instant>(offset) * kMsPerMinute, kMsPerDay);
  const int hour = static_cast<int>(local / kMsPerHour);
  const int minute = static_cast<int>((local % kMsPerHour) / kMsPerMinute);

  GtkWidget* title = label_x0(tr("empty.title"), "title");
  gtk_widget_set_halign(title, GTK_ALIGN_CENTER);
  GtkWidget* text = label_x0(tr("empty.text"), "sub");
  gtk_label_set_wrap(GTK_LABEL(text), TRUE);
  gtk_label_set_justify(GTK_LABEL(text), GTK_JUSTIFY_CENTER);
  gtk_label_set_max_width_chars(GTK_LABEL(text), 40);
  const std::string offer =
      tr("empty.addOwn", {{"name", localized_city_name(city.name, zone)},
                          {"time", format_time_current(hour, minute, w.engine.state.hour12)},
                          {"abbr", zone_label(zone, now)}});
  GtkWidget* add_own = gtk_button_new_with_label(offer.c_str());
  gtk_widget_add_css_class(add_own, "primary");
  gtk_widget_set_halign(add_own, GTK_ALIGN_CENTER);
  GtkWidget* search = gtk_button_new_with_label(tr("empty.search").c_str());
  gtk_widget_add_css_class(search, "flat");
  gtk_widget_set_halign(search, GTK_ALIGN_CENTER);
  gtk_actionable_set_action_name(GTK_ACTIONABLE(search), "win.search");
  append_all(empty, {title, text, add_own, search});
}

struct DebouncedSelection {
  MainWindowWeak window;
  Instant start;
  Instant end;
};

gboolean on_selection_settled(gpointer data) {
  const auto* settled = static_cast<DebouncedSelection*>(data);
  if (auto w = settled->window.lock()) {
    w->debounce_timer = 0;
    if (w->usage_sink) {
      (*w->usage_sink)("tool_time_selected",
                       {{"minutes", (settled->end - settled->start) / kMsPerMinute}});
    }
  }
  return G_SOURCE_REMOVE;
}

// Reports a selection only once it stayed unchanged for 1.5 s, so dragging
// across hours sends one event.
void debounce_selection(const MainWindowPtr& window) {
  MainWindow& w = *window;
  const std::optional<Selection>& s = w.engine.selection;
  auto& last = w.debounce_last;
  if (s ? (last.present && last.start == s->start && last.end == s->end) : !last.present) return;
  last.present = s.has_value();
  last.start = s ? s->start : 0;
  last.end = s ? s->end : 0;
  if (w.debounce_timer != 0) {
    g_source_remove(w.debounce_timer);
    w.debounce_timer = 0;
  }
  if (s && w.usage_sink) {
    w.debounce_timer = g_timeout_add_full(
        G_PRIORITY_DEFAULT, 1500, on_selection_settled,
        new DebouncedSelection{window, s->start, s->end},
        [](gpointer data) { delete static_cast<DebouncedSelection*>(data); });
  }
}

std::optional<HourSpan> selection_span(const Engine& engine) {
  if (!engine.selection) return std::nullopt;
  const Timeline& t = engine.timeline;
  const Instant a = std::max(engine.selection->start, t.start);
  const Instant b = std::min<Instant>(
      add_ms(t.start, static_cast<std::int64_t>(t.hours) * kMsPerHour), engine.selection->end);
  if (a >= b) return std::nullopt;
  const auto first = static_cast<std::uint32_t>((a - t.start) / kMsPerHour);
  const auto last = static_cast<std::uint32_t>((b - t.start + kMsPerHour - 1) / kMsPerHour - 1);
  return HourSpan{first, last};
}

}  // namespace

void refresh_all_strips(MainWindow& w) {
  const Engine& engine = w.engine;
  const Instant now = current_time_ms();
  const std::uint32_t eff = strip_eff_first(*w.strips);
  const std::uint32_t first = eff > 3 ? eff - 3 : 0;
  const std::uint32_t end = std::min<std::uint32_t>(w.strips->hours, eff + w.strips->count + 3);
  const Timeline& t = engine.timeline;
  const std::int64_t now_hour = floor_div(now - t.start, kMsPerHour);
  const bool on_axis = now_hour >= 0 && now_hour < static_cast<std::int64_t>(t.hours);
  const double fraction =
      on_axis ? static_cast<double>(floor_mod(now - t.start, kMsPerHour)) / kMsPerHour : 0;
  const std::optional<HourSpan> span = selection_span(engine);
  for (std::size_t i = 0; i < w.rows.size(); ++i) {
    auto* strip = TAVIMOREN_TILE_STRIP(w.rows[i].strip.get());
    set_strip_tiles(strip, first, row_tiles(engine, i, first, end, now));
    set_strip_now(strip, on_axis ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(now_hour))
                                 : std::nullopt,
                  fraction);
    set_strip_selection(strip, span, engine.selection.has_value());
  }
}

void update_strip_labels(MainWindow& w) {
  const Language& language = current_language();
  const std::string& separator = language.file.formats.listSep;
  for (std::size_t i = 0; i < w.rows.size(); ++i) {
    const char* name = gtk_label_get_text(GTK_LABEL(w.rows[i].name.get()));
    const std::string label =
        tr("row.hours", {{"name", name}}) + separator +
        row_range_text(w.engine, i, strip_eff_first(*w.strips), w.strips->count);
    set_accessible_label(w.rows[i].strip.get(), label);
  }
}

void update_day_label(MainWindow& w) {
  set_text_if_changed(w.day_label.get(),
                      timeline_day_label(w.engine.timeline, strip_eff_first(*w.strips)));
}

void keep_instant_in_view(MainWindow& w, Instant t) {
  Engine& engine = w.engine;
  const auto hours = static_cast<std::int64_t>(engine.timeline.hours);
  std::int64_t hour = floor_div(t - engine.timeline.start, kMsPerHour);
  if (hour < 0 || hour >= hours) {
    engine.anchor = t;
    refresh_view(engine);
    hour = floor_div(t - engine.timeline.start, kMsPerHour);
    if (hour < 0 || hour >= static_cast<std::int64_t>(engine.timeline.hours)) hour = 0;
  }
  set_strip_hours(w.strips, engine.timeline.hours);
  set_strip_position(w.strips, static_cast<std::uint64_t>(hour));
}

void save_state_or_report(MainWindow& w) {
  const std::error_code error = save_state(w.engine.state, w.save_path);
  if (!error) return;
  std::cerr << "tavimoren: could not save " << w.save_path.string() << ": " << error.message()
            << '\n';
  report_use_error("Could not save the cities", error.message());
}

void render_rows(const MainWindowPtr& window) {
  MainWindow& w = *window;
  const Instant now = current_time_ms();
  set_strip_hours(w.strips, w.engine.timeline.hours);
  const RowsView view = rows_view(w.engine, now, strip_eff_first(*w.strips));

  gtk_widget_set_visible(w.day_bar.get(), !view.rows.empty());
  if (!view.rows.empty()) {
    gtk_stack_set_visible_child_name(GTK_STACK(w.stack.get()), "rows");
  } else {
    gtk_stack_set_visible_child_name(GTK_STACK(w.stack.get()), "empty");
    build_empty_state(w, now);
  }
  set_text_if_changed(w.day_label.get(), view.day_label);
  gtk_button_set_label(GTK_BUTTON(w.now_button.get()), view.now_text.c_str());

  std::string key = row_list_key(w.engine);
  if (key != w.list_key || view.rows.size() != w.rows.size()) {
    w.tag_form_row.reset();
    for (const RowWidgets& row : w.rows) {
      gtk_size_group_remove_widget(w.name_group.get(),
                                   gtk_widget_get_first_child(row.row.get()));
    }
    GtkWidget* rows_box = w.rows_box.get();
    while (GtkWidget* child = gtk_widget_get_first_child(rows_box)) {
      gtk_box_remove(GTK_BOX(rows_box), child);
    }
    w.rows.clear();
    std::vector<RowWidgets> built = build_rows(window, view.rows);
    for (const RowWidgets& row : built) gtk_box_append(GTK_BOX(rows_box), row.row.get());
    w.rows = std::move(built);
    w.list_key = std::move(key);
  }

  const std::size_t shown = std::min(view.rows.size(), w.rows.size());
  for (std::size_t i = 0; i < shown; ++i) {
    const RowView& r = view.rows[i];
    const RowWidgets& rw = w.rows[i];
    set_text_if_changed(rw.name.get(), r.name);
    set_text_if_changed(rw.zone.get(), r.zone_label);
    set_tooltip_if_changed(rw.zone.get(), r.offset_text);
    set_text_if_changed(rw.time.get(), r.time_text);
    toggle_css_class(rw.time.get(), "selected", r.sel_state == 1);
    toggle_css_class(rw.time.get(), "anchor", r.sel_state == 2);
    set_text_if_changed(rw.status.get(), r.status);
    toggle_css_class(rw.dot.get(), "k0", r.status_kind == 0);
    toggle_css_class(rw.dot.get(), "k1", r.status_kind == 1);
    toggle_css_class(rw.dot.get(), "k2", r.status_kind == 2);
    set_text_if_changed(rw.diff.get(), r.diff_text);
    gtk_widget_set_visible(rw.diff.get(), !r.diff_text.empty());
  }

  refresh_all_strips(w);

  if (!view.selection) {
    gtk_widget_set_visible(w.sel_bar.get(), FALSE);
  } else {
    char* city = g_markup_escape_text(view.selection->city.c_str(), -1);
    char* text = g_markup_escape_text(view.selection->text.c_str(), -1);
    const std::string markup = std::string("<b>") + city + "</b>" + text;
    g_free(city);
    g_free(text);
    gtk_label_set_markup(GTK_LABEL(w.sel_label.get()), markup.c_str());
    gtk_widget_set_visible(w.sel_bar.get(), TRUE);
    for (const RowWidgets& row : w.rows) {
      set_strip_hover(TAVIMOREN_TILE_STRIP(row.strip.get()), std::nullopt);
    }
  }

  const Timeline& t = w.engine.timeline;
  const std::int64_t now_hour = floor_div(now - t.start, kMsPerHour);
  w.render_signature = {t.start, now_hour >= 0 && now_hour < static_cast<std::int64_t>(t.hours),
                        now_hour};

  update_strip_labels(w);
  debounce_selection(window);
}

}  // namespace tav
