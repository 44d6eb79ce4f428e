#include "window/state_commands.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.hpp"
#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "lib/signals.hpp"
#include "style/style.hpp"
#include "view/view_position.hpp"
#include "window/commit.hpp"
#include "window/hour_selection.hpp"
#include "window/main_window.hpp"
#include "window/menu_rebuild.hpp"
#include "window/window_timers.hpp"
#include "window/render_rows.hpp"
#include "window/row_handlers.hpp"
#include "window/rows_place.hpp"
#include "window/search_results.hpp"
#include "window/window_texts.hpp"
#include "zone/zone.hpp"

namespace tav {
namespace {

// The radio marks of the menus read the actions' states.
void set_action_state(MainWindow& w, const char* name, const std::string& state) {
  GAction* action = g_action_map_lookup_action(G_ACTION_MAP(w.window.get()), name);
  if (G_IS_SIMPLE_ACTION(action)) {
    g_simple_action_set_state(G_SIMPLE_ACTION(action), g_variant_new_string(state.c_str()));
  }
}

// Popover coordinates are whole pixels; a bound the toolkit could not
// compute must not become an undefined conversion.
int whole_pixels(float value) {
  if (std::isnan(value)) return 0;
  constexpr float kMax = static_cast<float>(std::numeric_limits<int>::max());
  constexpr float kMin = static_cast<float>(std::numeric_limits<int>::min());
  if (value >= kMax) return std::numeric_limits<int>::max();
  if (value <= kMin) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// The current hour one tile from the left edge, moving the time window to
// now when it lies outside.
void bring_now_into_view(const MainWindowPtr& window) {
  MainWindow& w = *window;
  show_first_hour(w, bring_into_view(w.engine, window_now(w), w.strips->count, 1));
  render_rows(window);
}

}  // namespace

void close_tag_form(MainWindow& w) {
  const std::optional<std::size_t> row = std::exchange(w.rows.tag_form_row, std::nullopt);
  if (!row || *row >= w.rows.rows.size()) return;
  hide_tag_form(w.rows.rows[*row]);
}

void track_city_added(MainWindow& w, std::string_view zone, std::string_view source) {
  send_usage(w, "tool_city_added",
             {{"zone", std::string(zone)},
              {"source", std::string(source)},
              {"cities", w.engine.state.cities.size()}});
}

void apply_color_scheme(const std::optional<Theme>& theme) {
  AdwColorScheme scheme = ADW_COLOR_SCHEME_DEFAULT;
  if (theme == Theme::light) scheme = ADW_COLOR_SCHEME_FORCE_LIGHT;
  if (theme == Theme::dark) scheme = ADW_COLOR_SCHEME_FORCE_DARK;
  adw_style_manager_set_color_scheme(adw_style_manager_get_default(), scheme);
}

void set_clock(const MainWindowPtr& window, bool hour12) {
  commit_state(window, [hour12](Engine& engine) { engine.state.hour12 = hour12; });
  set_action_state(*window, "clock", hour12 ? "12" : "24");
}

void set_theme(const MainWindowPtr& window, std::optional<Theme> theme) {
  commit_state(window, [theme](Engine& engine) { engine.state.theme = theme; });
  apply_color_scheme(theme);
  reapply_css();
}

void set_language(const MainWindowPtr& window, std::string_view code) {
  MainWindow& w = *window;
  if (gtk_widget_get_visible(w.copy_menu.popover.get())) {
    gtk_popover_popdown(GTK_POPOVER(w.copy_menu.popover.get()));
    gtk_widget_grab_focus(w.selection_bar.copy_more.get());
  }
  commit_state(window, [code](Engine& engine) { set_lang(engine.state, code); });

  const std::string lang = w.engine.state.lang;
  const Language& language = language_by_code(lang);
  send_usage(w, "language_changed", {{"language", lang}});
  set_action_state(w, "lang", lang);
  set_current_language(language);
  const GtkTextDirection direction = language.rtl ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR;
  if (gtk_widget_get_default_direction() != direction) {
    gtk_widget_set_default_direction(direction);
  }
  // The timeline's day labels are texts of the language.
  refresh_view(w.engine);
  w.rows.list_key.clear();  // every row is built again with the new texts
  apply_ui_texts(window);
  rebuild_menus_once_closed(window);
  render_rows(window);
  render_search_results(window);
}

void make_home_city(const MainWindowPtr& window, std::size_t row) {
  commit_state(window, [row](Engine& engine) {
    if (row < engine.state.cities.size()) engine.state.home = row;
    refresh_view(engine);
    set_selection(engine, engine.selection);
  });
}

void add_offered_city(const MainWindowPtr& window, const CityEntry& city) {
  commit_state(window, [&city](Engine& engine) {
    engine.state.cities.push_back(city);
    engine.state.home = 0;
  });
}

void keep_temporary_city(const MainWindowPtr& window) {
  std::optional<std::size_t> kept;
  std::string zone;
  commit_state(window, [&](Engine& engine) {
    if (!engine.pending) return;
    // The temporary row's index is the new city's, so a selection on it
    // stays where it is.
    zone = engine.pending->zone;
    engine.state.cities.push_back(std::move(*engine.pending));
    engine.pending.reset();
    kept = engine.state.cities.size() - 1;
  });
  if (!kept) return;
  flash_row(window, *kept);
  track_city_added(*window, zone, "time");
}

void remove_city_row(const MainWindowPtr& window, std::size_t row) {
  close_tag_form(*window);
  commit_state(window, [row](Engine& engine) { engine_remove_city(engine, row); });
  send_usage(*window, "tool_city_removed", {{"cities", window->engine.state.cities.size()}});
}

void show_reset_popover(MainWindow& w) {
  GtkWidget* popover = w.reset.popover.get();
  if (GtkWidget* parent = gtk_widget_get_parent(popover)) {
    graphene_rect_t bounds;
    if (gtk_widget_compute_bounds(w.header.menu_button.get(), parent, &bounds)) {
      const GdkRectangle target{whole_pixels(bounds.origin.x), whole_pixels(bounds.origin.y),
                                whole_pixels(bounds.size.width), whole_pixels(bounds.size.height)};
      gtk_popover_set_pointing_to(GTK_POPOVER(popover), &target);
    }
  }
  gtk_popover_popup(GTK_POPOVER(popover));
  gtk_widget_grab_focus(w.reset.cancel.get());
}

void reset_cities_confirmed(const MainWindowPtr& window) {
  MainWindow& w = *window;
  gtk_popover_popdown(GTK_POPOVER(w.reset.popover.get()));
  close_tag_form(w);
  const std::string zone = system_zone_name();
  SavedCities saved;
  commit_state(window, [&](Engine& engine) { saved = engine_reset_cities(engine, zone); });
  bring_now_into_view(window);

  offer_reset_undo(window, std::move(saved));
}

void undo_reset(const MainWindowPtr& window) {
  std::optional<ResetUndo> undo = take_reset_undo(window);  // its notice goes
  if (!undo) return;
  commit_state(window,
               [&undo](Engine& engine) { engine_restore_cities(engine, std::move(undo->saved)); });
}

void show_tag_form(MainWindow& w, std::size_t row) {
  close_tag_form(w);
  if (row >= w.rows.rows.size()) return;
  RowWidgets& widgets = w.rows.rows[row];
  if (!widgets.tag_form) {
    build_tag_form(widgets);
    connect_built_tag_form(w.shared_from_this(), widgets, row);
  }
  // The form makes its row taller: the list keeps its place and shows it.
  change_rows_in_place(w.shared_from_this(), [&widgets] {
    gtk_widget_set_visible(widgets.tag_form.get(), TRUE);
    gtk_widget_grab_focus(widgets.tag_entry.get());
  });
  w.rows.tag_form_row = row;
}

void add_tag_from_form(const MainWindowPtr& window, std::size_t row, TagKind kind,
                       const std::string& label) {
  MainWindow& w = *window;
  // The entry is emptied below: keep the text first.
  const std::string text = label;
  w.rows.tag_form_row.reset();
  // An empty label adds nothing, and the state is saved all the same.
  commit_state(window, [&](Engine& engine) { add_tag(engine.state, row, kind, text); });
  // Hidden only now: a new tag builds the row anew, and the focus goes from
  // the form straight to the new row, not through the old row first.
  if (row < w.rows.rows.size()) hide_tag_form(w.rows.rows[row]);
}

void remove_tag(const MainWindowPtr& window, std::size_t row, std::size_t position) {
  commit_state(window, [row, position](Engine& engine) {
    if (row >= engine.state.cities.size()) return;
    std::vector<Tag>& tags = engine.state.cities[row].tags;
    if (position < tags.size()) tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(position));
  });
}

}  // namespace tav
