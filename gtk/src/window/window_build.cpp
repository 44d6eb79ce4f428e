// The main window's widget tree, its model and its connections.
#include <adwaita.h>

#include <memory>
#include <utility>

#include "analytics.hpp"
#include "cities/city_index.hpp"
#include "cities/localized.hpp"
#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "lib/first_frame.hpp"
#include "lib/resources.hpp"
#include "lib/signals.hpp"
#include "lib/toolkit_parts.hpp"
#include "style/style.hpp"
#include "view/view_position.hpp"
#include "window/actions.hpp"
#include "window/copy_actions.hpp"
#include "window/focus_guard.hpp"
#include "window/key_handlers.hpp"
#include "window/main_window.hpp"
#include "window/menu_rebuild.hpp"
#include "window/window_timers.hpp"
#include "window/render_rows.hpp"
#include "window/toasts.hpp"
#include "window/widget_build.hpp"
#include "window/window_size.hpp"
#include "window/window_texts.hpp"

namespace tav {

// Reads a fresh WallClock on every call rather than the window's timers, so a clock passed to
// build_window does not change what this returns.
Instant current_time_ms() { return WallClock().now_ms(); }

namespace {

// A null application makes a window with no application. The 820×420 default matches the lower
// bounds in fit_initial_size, and the 560×300 request matches the floors in max_width and
// max_height.
GtkWidget* new_application_window(AdwApplication* application) {
  GtkWidget* win =
      adw_application_window_new(application != nullptr ? GTK_APPLICATION(application) : nullptr);
  gtk_window_set_title(GTK_WINDOW(win), "Tavimoren");
  gtk_window_set_default_size(GTK_WINDOW(win), 820, 420);
  gtk_widget_set_size_request(win, 560, 300);
  gtk_window_set_icon_name(GTK_WINDOW(win), "com.tavimoren.Tavimoren");
  gtk_widget_add_css_class(win, "tavimoren");
  return win;
}

// Depth first, in the order the widgets appear: the copy menu and the two
// popovers are built before the bars that hold them.
void build_tree(MainWindow& w, AdwApplication* application) {
  w.window = keep_object(new_application_window(application));
  build_copy_menu(w.copy_menu);
  build_search_popover(w.search);
  GtkWidget* header = build_header_bar(w.header, w.search.popover.get());
  // The reset popover hangs on the header's end box, so build_header_bar must run first.
  build_reset_popover(w.reset, w.header.end_box.get());
  build_selection_bar(w.selection_bar, w.copy_menu.popover.get());
  // The day bar is given the selection bar, which build_selection_bar must already have created.
  build_day_bar(w.day_bar, w.selection_bar.bar.get());
  GtkWidget* content = vbox(0);
  append_all(content, {w.day_bar.bar.get(), build_rows_list(w.rows)});

#if ADW_CHECK_VERSION(1, 4, 0)
  // With libadwaita 1.4 or later the header is a toolbar view's top bar; before that, a plain
  // vertical box stacks the header above the content.
  GtkWidget* toolbar = adw_toolbar_view_new();
  adw_toolbar_view_add_top_bar(ADW_TOOLBAR_VIEW(toolbar), header);
  adw_toolbar_view_set_content(ADW_TOOLBAR_VIEW(toolbar), content);
#else
  GtkWidget* toolbar = vbox(0);
  append_all(toolbar, {header, content});
#endif
  // What build_notices returns, not the toolbar, becomes the window's content, and window_size.cpp
  // measures that widget.
  adw_application_window_set_content(ADW_APPLICATION_WINDOW(w.window.get()),
                                     build_notices(w, toolbar));
  // Before any text: the window's own names come after.
  quiet_toolkit_parts(w.window.get());
  quiet_text_field_popovers(GTK_WINDOW(w.window.get()), [] { return tr("linux.emojiSearch"); });
}

void connect_window(const MainWindowPtr& window) {
  MainWindow& w = *window;
  connect_reset_popover(w.reset);
  connect_day_bar(w.day_bar, w.selection_bar.bar.get());
  connect_window_commands(window);
  connect_copy_actions(window);
  connect_search_popover(w.search);
  connect_search_dismissal(window);
  connect_plain(w.window.get(), "notify::is-active", weakly(window, on_window_active_changed));
  connect_hour_selection(window);
  connect_search_results(window);
  connect_key_handlers(window);
  connect_focus_guard(window);
  connect_notices(window);
}

// Sets the current language before anything is built. The default text direction is set only when
// it differs, flipping to right-to-left for languages marked rtl.
void use_language_of(const AppState& state) {
  const Language& language = language_by_code(state.lang);
  set_current_language(language);
  const GtkTextDirection direction = language.rtl ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR;
  if (gtk_widget_get_default_direction() != direction) {
    gtk_widget_set_default_direction(direction);
  }
}

}  // namespace

void install_usage_tracker(MainWindow& window) {
  // The sink forwards each event to track_event. send_usage does nothing while no sink is
  // installed, so a window without install_usage_tracker sends no events.
  window.usage_sink = [](std::string_view event, nlohmann::ordered_json properties) {
    track_event(event, std::move(properties));
  };
}

void send_usage(MainWindow& window, std::string_view event, nlohmann::ordered_json properties) {
  if (window.usage_sink) (*window.usage_sink)(event, std::move(properties));
}

void track_window_opened(MainWindow& window) {
  // The event carries only the number of cities in the engine's state.
  send_usage(window, "window_opened", {{"cities", window.engine.state.cities.size()}});
}

MainWindowPtr build_window(AdwApplication* application, WindowOptions options, ClockPtr clock) {
  // Resources, style and the language come first, because build_tree already asks for translated
  // texts.
  install_resources_and_style();
  use_language_of(options.state);

  auto window = std::make_shared<MainWindow>();
  MainWindow& w = *window;
  // A clock from the caller replaces the timers' clock before window_now reads it; without one,
  // the default clock stays.
  if (clock) w.timers.clock = std::move(clock);
  build_tree(w, application);
  const Instant now = window_now(w);
  // The engine is made after the tree, from the state moved out of the options and from the same
  // instant used below for the first visible hour.
  w.engine = make_engine(std::move(options.state), now);
  w.save_path = std::move(options.save_path);
  w.strips = std::make_shared<StripShared>();

  // The connections come after the engine exists, and the texts are applied once the menus are
  // installed.
  connect_window(window);
  apply_color_scheme(w.engine.state.theme);
  reapply_css();
  install_window_menus(window);
  apply_ui_texts(window);
  set_strip_hooks(*w.strips, window);
  // The strips still assume 24 visible tiles: the current hour starts one
  // hour from the left edge.
  show_first_hour(w, bring_into_view(w.engine, now, w.strips->count, 1));
  // The rows are rendered before fit_initial_size measures the content, so the first default size
  // takes them into account.
  render_rows(window);
  fit_initial_size(window);
  schedule_minute_tick(window);
  // Built while the user looks at the window, so the first search is
  // instant (localized names and their index are the first Arabic
  // keystroke's other wait); after the first frame, which needs neither.
  run_after_first_frame(w.window.get(), [] {
    city_index();
    local_search_index(current_language());
  });
  return window;
}

}  // namespace tav
