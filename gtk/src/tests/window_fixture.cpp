#include "tests/window_fixture.hpp"

#include <cstdlib>

#include "i18n/language.hpp"

namespace tav::testing_window {

void run_for(int ms) {
  const gint64 until = g_get_monotonic_time() + gint64{ms} * 1000;
  while (g_get_monotonic_time() < until) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(500);
  }
}

void iterate(int times) {
  for (int i = 0; i < times; ++i) g_main_context_iteration(nullptr, FALSE);
}

bool run_until(const std::function<bool()>& done, int timeout_ms) {
  const gint64 until = g_get_monotonic_time() + gint64{timeout_ms} * 1000;
  while (!done() && g_get_monotonic_time() < until) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(500);
  }
  // Strips re-measure in idle updates after their allocation.
  run_for(50);
  return done();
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

void WindowFixture::SetUp() {
  setenv("TZ", "Europe/Berlin", 1);
  // Named after the test, so a failing test's files are easy to find.
  dir_ = std::filesystem::path(g_get_user_config_dir()) /
         (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
          std::to_string(++counter_));
  std::filesystem::create_directories(dir_);
  gtk_widget_set_default_direction(GTK_TEXT_DIR_LTR);
}

void WindowFixture::TearDown() {
  if (window_) {
    // Nothing the window still has pending may write into a finished test.
    window_->usage_sink.reset();
    gtk_window_destroy(GTK_WINDOW(window_->window.get()));
  }
  window_.reset();
  // Kept short: with longer turns here the copy tests met a toolkit critical
  // (a pointer query on a surface already gone) in the test after.
  run_for(20);
  events_.events.clear();
  adw_style_manager_set_color_scheme(adw_style_manager_get_default(), ADW_COLOR_SCHEME_DEFAULT);
  gtk_widget_set_default_direction(GTK_TEXT_DIR_LTR);
  set_current_language(english_language());
}

MainWindow& WindowFixture::open(AppState state) {
  window_ = build_window(nullptr, WindowOptions{std::move(state), state_file()});
  events_.attach(*window_);
  gtk_window_present(GTK_WINDOW(window_->window.get()));
  EXPECT_TRUE(run_until([&]() -> bool {
    if (window_->rows.rows.empty()) return gtk_widget_get_mapped(window_->rows.empty_box.get());
    return gtk_widget_get_width(window_->rows.rows[0].strip.get()) > 0;
  })) << "the window never laid out its rows";
  return *window_;
}

}  // namespace tav::testing_window
