#include "tests/window_fixture.hpp"

#include <cstdlib>

#include "i18n/language.hpp"
#include "window/widget_build.hpp"

namespace tav::testing_window {

void drain_pending() {
  // Bounded: an idle that keeps adding itself must not hang the test.
  for (int i = 0; i < 10'000 && g_main_context_pending(nullptr); ++i) {
    g_main_context_iteration(nullptr, FALSE);
  }
}

namespace {

bool turn_until(const std::function<bool()>& done, int timeout_ms) {
  const gint64 until = g_get_monotonic_time() + gint64{timeout_ms} * 1000;
  while (!done() && g_get_monotonic_time() < until) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(500);
  }
  return done();
}

// Every open popover under `widget`, the toolkit's own (a text field's
// context menu) included, each nested one before the one holding it.
std::vector<GtkWidget*> open_popovers(GtkWidget* widget) {
  std::vector<GtkWidget*> found;
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    const std::vector<GtkWidget*> inner = open_popovers(child);
    found.insert(found.end(), inner.begin(), inner.end());
  }
  if (GTK_IS_POPOVER(widget) && gtk_widget_get_visible(widget)) found.push_back(widget);
  return found;
}

}  // namespace

bool next_frame(GtkWidget* widget) {
  if (!gtk_widget_get_mapped(widget)) return false;
  GdkFrameClock* frame_clock = gtk_widget_get_frame_clock(widget);
  if (frame_clock == nullptr) return false;
  const GObjectPtr<GdkFrameClock> kept = keep_object(frame_clock);
  int painted = 0;
  const gulong handler = g_signal_connect_swapped(
      frame_clock, "after-paint", G_CALLBACK(+[](int* count) { ++*count; }), &painted);
  // A frame, not a redraw: what was queued (layout, paint) happens in it.
  gdk_frame_clock_request_phase(frame_clock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
  const bool done = turn_until([&] { return painted > 0; }, 10'000);
  g_signal_handler_disconnect(frame_clock, handler);
  return done;
}

void settle() {
  // A round trip to the X server first: what another program (xdotool) made
  // it send us is then in our queue.
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
  for (int round = 0; round < 2; ++round) {
    drain_pending();
    std::vector<GObjectPtr<GtkWidget>> windows;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item != nullptr; item = item->next) {
      auto* widget = static_cast<GtkWidget*>(item->data);
      if (gtk_widget_get_mapped(widget)) windows.push_back(keep_object(widget));
    }
    g_list_free(toplevels);
    for (const GObjectPtr<GtkWidget>& window : windows) next_frame(window.get());
  }
  drain_pending();
}

void iterate(int times) {
  for (int i = 0; i < times; ++i) g_main_context_iteration(nullptr, FALSE);
}

bool run_until(const std::function<bool()>& done, int timeout_ms) {
  turn_until(done, timeout_ms);
  // Strips re-measure in idle updates after their allocation.
  settle();
  return done();
}

AppState six_cities() {
  AppState state;
  state.cities = {
      new_city_entry("Berlin", "Europe/Berlin"),    new_city_entry("New York", "America/New_York"),
      new_city_entry("Tokyo", "Asia/Tokyo"),        new_city_entry("London", "Europe/London"),
      new_city_entry("Sydney", "Australia/Sydney"), new_city_entry("Paris", "Europe/Paris")};
  return state;
}

AppState two_cities() {
  AppState state;
  state.cities = {new_city_entry("Berlin", "Europe/Berlin"), new_city_entry("Tokyo", "Asia/Tokyo")};
  return state;
}

void EventLog::attach(MainWindow& w) {
  w.usage_sink = [this](std::string_view name, nlohmann::ordered_json properties) {
    events.emplace_back(std::string(name), std::move(properties));
  };
}

std::vector<nlohmann::ordered_json> EventLog::named(std::string_view name) const {
  std::vector<nlohmann::ordered_json> found;
  for (const auto& [event, properties] : events) {
    if (event == name) found.push_back(properties);
  }
  return found;
}

GtkWidget* find_widget(GtkWidget* root, const std::function<bool(GtkWidget*)>& match) {
  if (match(root)) return root;
  for (GtkWidget* child = gtk_widget_get_first_child(root); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (GtkWidget* found = find_widget(child, match)) return found;
  }
  return nullptr;
}

GtkWidget* find_by_class(GtkWidget* root, const char* css_class) {
  return find_widget(root,
                     [css_class](GtkWidget* w) { return gtk_widget_has_css_class(w, css_class); });
}

std::string label_text(GtkWidget* label) {
  return label != nullptr ? gtk_label_get_text(GTK_LABEL(label)) : "";
}

GtkWidget* shown_label(GtkWidget* root, const std::string& text) {
  return find_widget(root, [&](GtkWidget* w) {
    return GTK_IS_LABEL(w) && gtk_widget_get_mapped(w) && label_text(w) == text;
  });
}

GtkWidget* popover_of(GtkWidget* menu_button) {
  return GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(menu_button)));
}

GtkWidget* drop_down_list(GtkWidget* drop_down) {
  return descendant_of_type(drop_down, GTK_TYPE_POPOVER);
}

void WindowFixture::SetUp() {
  setenv("TZ", "Europe/Berlin", 1);
  // Named after the test, so a failing test's files are easy to find.
  dir_ = std::filesystem::path(g_get_user_config_dir()) /
         (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
          std::to_string(++counter_));
  std::filesystem::create_directories(dir_);
  gtk_widget_set_default_direction(GTK_TEXT_DIR_LTR);
  start_clock();
}

void WindowFixture::start_clock() {
  // One second past the minute of the wall clock: tests may move the clock
  // almost a minute before the minute tick runs.
  const std::int64_t wall = current_time_ms();
  clock_ = std::make_shared<ManualClock>(wall - wall % kMsPerMinute + 1000);
  clock_->after_each = [this] {
    if (window_) next_frame(window_->window.get());
  };
}

void WindowFixture::TearDown() {
  if (window_) {
    // A popover left open keeps its grab of the pointer on the X server even
    // once its window is gone, and the next test's clicks would go nowhere.
    for (GtkWidget* popover : open_popovers(window_->window.get())) {
      gtk_popover_popdown(GTK_POPOVER(popover));
      EXPECT_TRUE(run_until([&] { return !gtk_widget_get_mapped(popover); }))
          << G_OBJECT_TYPE_NAME(popover) << " stays open";
    }
    // Nothing the window still has pending may write into a finished test.
    window_->usage_sink.reset();
    gtk_window_destroy(GTK_WINDOW(window_->window.get()));
  }
  window_.reset();
  drain_pending();
  // A fresh clock takes the chains still pending on the old one (an
  // animation's last steps) along; a test may open another window after.
  start_clock();
  events_.events.clear();
  adw_style_manager_set_color_scheme(adw_style_manager_get_default(), ADW_COLOR_SCHEME_DEFAULT);
  gtk_widget_set_default_direction(GTK_TEXT_DIR_LTR);
  set_current_language(english_language());
}

MainWindow& WindowFixture::open(AppState state) {
  window_ = build_window(nullptr, WindowOptions{std::move(state), state_file()}, clock_);
  events_.attach(*window_);
  gtk_window_present(GTK_WINDOW(window_->window.get()));
  EXPECT_TRUE(run_until([&]() -> bool {
    if (window_->rows.rows.empty()) return gtk_widget_get_mapped(window_->rows.empty_box.get());
    return gtk_widget_get_width(window_->rows.rows[0].strip.get()) > 0;
  })) << "the window never laid out its rows";
  finish_fitting();
  return *window_;
}

void WindowFixture::advance(std::int64_t ms) {
  clock_->advance(ms);
  settle();
}

void WindowFixture::finish_fitting() {
  // Each check reads the size the previous one asked for: the clock lets a
  // frame pass after each.
  for (int i = 0; i < 200 && window_ && window_->fitting.timer.pending(); ++i) clock_->advance(60);
  settle();
}

}  // namespace tav::testing_window
