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
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/state.hpp"
#include "tests/manual_clock.hpp"
#include "window/main_window.hpp"

namespace tav::testing_window {

// How a window test waits. It never waits a fixed time, so it passes on a
// machine however busy:
// - for something the test expects (a popover shown, a click handled, a
//   file written): `run_until(condition)`, which turns the main loop until
//   the condition holds, with a generous deadline;
// - for the window to lay out what it was just told (rows rebuilt, a resize
//   queued): `settle()`, which waits for the next painted frame of every
//   window on screen with the idle work before and after it;
// - for a timer of the window (a toast's end, the row flash, the minute
//   tick, the fitting series, a strip animation, the usage report): move the
//   window's clock past it with `advance(ms)` in a WindowFixture, or
//   `clock().advance(ms)`. The window is opened on a ManualClock
//   (tests/manual_clock.hpp) that stands still otherwise, one second past a
//   minute boundary, so no minute tick fires unless a test moves the clock
//   that far; `window_now(w)` reads it.

// Turns the main loop until `done` or `timeout_ms` has passed, then lets the
// window lay out (`settle`); true when done.
bool run_until(const std::function<bool()>& done, int timeout_ms = 10'000);

// Turns the main loop while anything is ready to run.
void drain_pending();

// Waits until `widget`'s window has painted a new frame, so any layout
// queued before has been done; false when it is not on screen.
bool next_frame(GtkWidget* widget);

// Lets pending layout, idle work and input settle: two painted frames of
// every window on screen, with the ready work before and after each.
void settle();

// Turns the main loop `times` times without waiting, for a test that must
// look before the window has laid out or handled input.
void iterate(int times = 50);

// Usage events as the window hands them out.
struct EventLog {
  std::vector<std::pair<std::string, nlohmann::ordered_json>> events;

  void attach(MainWindow& w);
  std::vector<nlohmann::ordered_json> named(std::string_view name) const;
};

// Six cities in six zones a person might keep (Berlin and Paris keep the
// same time), Berlin home.
AppState six_cities();

// Berlin (home) and Tokyo, in the language from the environment.
AppState two_cities();

// The first widget under `root` (itself included) that `match` accepts.
GtkWidget* find_widget(GtkWidget* root, const std::function<bool(GtkWidget*)>& match);
GtkWidget* find_by_class(GtkWidget* root, const char* css_class);

// The text a label shows; empty for none.
std::string label_text(GtkWidget* label);

// The label under `root` that is on screen and reads exactly `text`.
GtkWidget* shown_label(GtkWidget* root, const std::string& text);

// The popover a menu button opens (a new one after each change of its menu).
GtkWidget* popover_of(GtkWidget* menu_button);

// The popover a drop-down shows its list in.
GtkWidget* drop_down_list(GtkWidget* drop_down);

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the window on `state` and the test's clock, shows it, waits until
  // its rows (or the empty list) are laid out and runs its fitting series to
  // the end; its usage events go to `events_`.
  MainWindow& open(AppState state);

  // The clock of the windows this test opens.
  ManualClock& clock() { return *clock_; }

  // Moves the clock by `ms`, running the timers due on the way, then lets
  // the window lay out what they did.
  void advance(std::int64_t ms);

  // Runs the window's pending fitting series to its end, a frame between
  // checks as on screen.
  void finish_fitting();

  std::filesystem::path state_file() const { return dir_ / "state.json"; }

  void start_clock();

  static inline int counter_ = 0;
  std::filesystem::path dir_;
  std::shared_ptr<ManualClock> clock_;
  MainWindowPtr window_;
  EventLog events_;
};

}  // namespace tav::testing_window
