#pragma once
// The fixture every window test program shares: a real window on the
// virtual display, on a state of its own that saves into a fresh folder,
// with the usage events it hands out recorded, and the process-wide
// settings it touches (time zone, text direction, colour scheme, language)
// put back after each test.
#include <adwaita.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/state.hpp"
#include "window/main_window.hpp"

namespace tav::testing_window {

// Turns the main loop for `ms` milliseconds of real time.
void run_for(int ms);

// Lets pending layout, idle work and input settle.
inline void settle(int ms = 150) { run_for(ms); }

// Turns the main loop `times` times without waiting, for a test that must
// look before any timer of the window fires.
void iterate(int times = 50);

// Turns the main loop until `done` or `timeout_ms` has passed, then a little
// more so layout and idle strip updates settle; true when done.
bool run_until(const std::function<bool()>& done, int timeout_ms = 10'000);

// Usage events as the window hands them out.
struct EventLog {
  std::vector<std::pair<std::string, nlohmann::ordered_json>> events;

  void attach(MainWindow& w);
  std::vector<nlohmann::ordered_json> named(std::string_view name) const;
};

// The first widget under `root` (itself included) that `match` accepts.
GtkWidget* find_widget(GtkWidget* root, const std::function<bool(GtkWidget*)>& match);
GtkWidget* find_by_class(GtkWidget* root, const char* css_class);

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the window on `state`, shows it and waits until its rows (or the
  // empty list) are laid out; its usage events go to `events_`.
  MainWindow& open(AppState state);

  std::filesystem::path state_file() const { return dir_ / "state.json"; }

  static inline int counter_ = 0;
  std::filesystem::path dir_;
  MainWindowPtr window_;
  EventLog events_;
};

}  // namespace tav::testing_window
