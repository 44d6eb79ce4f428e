// The window's notices on the real window: quick copies, resets, undos and
// failed saves driven through the X server with the process alive and the
// clipboard right, the one notice bar that shows them all (never freed,
// retitled in place), and the undo notice that stays while the pointer or
// the focus is on it. The quick sequences run again with the toolkit's
// animations on, where the bar is still sliding while the next notice comes.
#include <adwaita.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "copy/copy_text.hpp"
#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "lib/signals.hpp"
#include "state/state.hpp"
#include "strip/tile_strip.hpp"
#include "tests/toasts_fixture.hpp"
#include "tests/window_driver.hpp"
#include "window/copy_actions.hpp"
#include "window/main_window.hpp"
#include "window/state_commands.hpp"

namespace tav {
namespace {

using namespace testing_window;

// Sequences a person can make quickly: each step follows the last at once,
// the keys 50 ms apart.
struct QuickCase {
  const char* name;
  std::vector<std::string> steps;  // "reset", "undo", "select", "keys K..."
};

class QuickSequences : public ToastsTest, public ::testing::WithParamInterface<QuickCase> {};

TEST_P(QuickSequences, KeepTheWindowAndPutTheCopyOnTheClipboard) {
  MainWindow& w = open_watched(six_english_cities());
  for (const std::string& step : GetParam().steps) {
    SCOPED_TRACE(step);
    if (step == "reset") {
      reset_noted();
    } else if (step == "undo") {
      GtkWidget* undo = undo_button();
      ASSERT_NE(undo, nullptr);
      click(undo);
      ASSERT_TRUE(run_until([&] { return !w.notices.reset_undo; }));
    } else if (step == "select") {
      select_an_hour(*window_);
    } else {
      std::vector<std::string> keys;
      std::istringstream words(step.substr(5));
      for (std::string key; words >> key;) keys.push_back(key);
      const int slid_out = slid_out_;
      quick_keys(keys);
      // The copies after the first retitle the notice in place: the bar
      // never slid out between them.
      EXPECT_EQ(slid_out_, slid_out);
    }
  }
  wait_for_the_bar_to_rest();
  expect_copy_on_clipboard_and_shown();
  expect_one_notice_bar();
}

INSTANTIATE_TEST_SUITE_P(
    ToastsTest, QuickSequences,
    ::testing::Values(
        QuickCase{"TwoCopiesAfterAReset", {"reset", "select", "keys ctrl+c ctrl+c"}},
        QuickCase{"ThreeCopiesAfterAReset", {"reset", "select", "keys ctrl+c ctrl+c ctrl+c"}},
        QuickCase{"CopyEscapeEscapeAfterAReset", {"reset", "select", "keys ctrl+c Escape Escape"}},
        QuickCase{"CopyResetCopy", {"select", "keys ctrl+c", "reset", "select", "keys ctrl+c"}},
        QuickCase{"ResetUndoCopy", {"reset", "undo", "select", "keys ctrl+c"}}),
    [](const ::testing::TestParamInfo<QuickCase>& info) { return info.param.name; });

// A reset whose save fails, undone with the pointer once saving works
// again: the save-failed notice comes and goes within the one click.
TEST_F(ToastsTest, QuickUndoOfAResetWhoseSaveFailed) {
  MainWindow& w = open_watched(six_english_cities());
  const AppState before = w.engine.state;
  const std::filesystem::path good = w.save_path;
  std::ofstream(dir_ / "blocker") << "x";
  w.save_path = dir_ / "blocker" / "state.json";
  ::testing::internal::CaptureStderr();  // the failed save says so
  reset_noted();
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(w.notices.save_failed);
  w.save_path = good;
  GtkWidget* undo = undo_button();
  ASSERT_NE(undo, nullptr);
  click(undo);
  ASSERT_TRUE(run_until([&] { return !w.notices.reset_undo && !w.notices.save_failed; }));
  EXPECT_EQ(w.engine.state.cities, before.cities);
  EXPECT_EQ(load_state(state_file()).value().cities, before.cities);
  wait_for_the_bar_to_rest();
  EXPECT_EQ(toast_on_screen(w), nullptr);
  select_an_hour(*window_);
  quick_keys({"ctrl+c"});
  expect_copy_on_clipboard_and_shown();
  expect_one_notice_bar();
}

// Resets, undos, copies, shared links, clock changes, tile clicks and
// Escapes in a random order 20 to 80 ms apart, the keys and the pointer
// through the X server.
TEST_F(ToastsTest, QuickRandomStepsKeepTheWindowAndTheClipboardRight) {
  MainWindow& w = open_watched(six_english_cities());
  std::mt19937 random(20240611);
  const std::vector<std::string> kinds{"reset", "undo", "copy", "share", "clock", "tile", "escape"};
  std::uniform_int_distribution<std::size_t> pick(0, kinds.size() - 1);
  std::uniform_int_distribution<int> pause_ms(20, 80);
  std::uniform_int_distribution<std::uint32_t> tile(1, 8);
  const std::string x_window = std::to_string(x_window_of(w.window.get()));
  give_x_focus(w.window.get());
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 40; ++i) {
    const std::string& kind = kinds[pick(random)];
    SCOPED_TRACE(std::to_string(i) + " " + kind);
    if (kind == "reset") {
      reset_cities_confirmed(window_);
    } else if (kind == "undo") {
      GtkWidget* undo = w.notices.bar.undo.get();
      if (gtk_widget_get_mapped(undo)) click(undo);  // wherever it is on its way
    } else if (kind == "copy") {
      run_command({"xdotool", "key", "ctrl+c"});
    } else if (kind == "share") {
      copy_share_link(window_);
    } else if (kind == "clock") {
      set_clock(window_, !w.engine.state.hour12);
    } else if (kind == "tile") {
      click(visible_tile(*window_, 0, tile(random)));
    } else {
      run_command({"xdotool", "key", "Escape"});
    }
    note_notice();
    run_command({"xdotool", "sleep", "0.0" + std::to_string(pause_ms(random))});
  }
  ::testing::internal::GetCapturedStderr();
  select_an_hour(*window_);
  quick_keys({"ctrl+c"});
  wait_for_the_bar_to_rest();
  expect_copy_on_clipboard_and_shown();
  expect_one_notice_bar();
}

// Every sequence of the window's own calls, back to back, with no time
// between them for the bar to slide in or out.
TEST_F(ToastsTest, QuickCallsInAnyOrderKeepOneNoticeOnScreen) {
  MainWindow& w = open_watched(two_english_cities());
  const Instant start = w.engine.timeline.start + 30 * kMsPerHour;
  const std::filesystem::path good = w.save_path;
  std::ofstream(dir_ / "blocker") << "x";
  const std::filesystem::path blocked = dir_ / "blocker" / "state.json";
  const std::map<std::string, std::function<void()>> calls{
      {"reset", [&] { reset_cities_confirmed(window_); }},
      {"undo", [&] { undo_reset(window_); }},
      {"copy",
       [&] {
         w.engine.selection = Selection{start, start + kMsPerHour, 0};
         copy_selection(window_);
       }},
      {"share", [&] { copy_share_link(window_); }},
      {"fail",
       [&] {
         w.save_path = blocked;
         set_clock(window_, !w.engine.state.hour12);
       }},
      {"save",
       [&] {
         w.save_path = good;
         set_clock(window_, !w.engine.state.hour12);
       }},
  };
  const std::vector<std::vector<std::string>> sequences{
      {"reset", "copy", "reset"},        {"reset", "copy", "copy", "copy"},
      {"reset", "copy", "undo", "copy"}, {"copy", "fail", "copy", "save"},
      {"fail", "reset", "copy", "save"}, {"reset", "fail", "undo", "share", "save"},
      {"fail", "copy", "reset", "undo"}, {"copy", "reset", "share", "undo", "fail", "reset"},
  };
  ::testing::internal::CaptureStderr();  // the failed saves say so
  for (const std::vector<std::string>& sequence : sequences) {
    for (const std::string& call : sequence) {
      calls.at(call)();
      note_notice();
      // The bar shows exactly the notice wanted now.
      EXPECT_EQ(gtk_revealer_get_reveal_child(GTK_REVEALER(w.notices.bar.revealer.get())),
                w.notices.shown != NoticeKind::none);
    }
    // Each notice, once over, gives way to the next until none is left.
    for (int i = 0; i < 4 && w.notices.shown != NoticeKind::none; ++i) {
      if (w.notices.shown == NoticeKind::save_failed) calls.at("save")();
      advance(5000);
    }
    EXPECT_EQ(w.notices.shown, NoticeKind::none);
    EXPECT_FALSE(w.notices.reset_undo);
  }
  ::testing::internal::GetCapturedStderr();
  wait_for_the_bar_to_rest();
  EXPECT_FALSE(gtk_widget_get_mapped(w.notices.bar.pill.get()));
  EXPECT_THAT(watch_.freed(), ::testing::IsEmpty());
  EXPECT_EQ(watch_.notices(), 1u);
}

// The reset's notice stays while the pointer rests on Undo, however long,
// and Undo still works.
TEST_F(ToastsTest, TheUndoNoticeStaysUnderThePointer) {
  AppState state = two_english_cities();
  MainWindow& w = open(state);
  reset_noted();
  GtkWidget* undo = undo_button();
  ASSERT_NE(undo, nullptr);
  point_at(undo);
  ASSERT_TRUE(run_until([&] { return w.notices.pointer_over; }));
  advance(10'000);
  EXPECT_TRUE(w.notices.reset_undo);
  EXPECT_EQ(undo_button(), undo);
  click(undo);
  ASSERT_TRUE(run_until([&] { return !w.notices.reset_undo; }));
  EXPECT_EQ(w.engine.state.cities, state.cities);
  EXPECT_EQ(load_state(state_file()).value().cities, state.cities);
}

// The undo notice that comes back, or comes up, under a pointer that does
// not move is held as one the pointer moved onto: the toolkit tells the bar
// nothing until the pointer moves.
TEST_F(ToastsTest, TheUndoNoticeStaysUnderAPointerThatDoesNotMove) {
  MainWindow& w = open(six_english_cities());
  {
    SCOPED_TRACE("back under the close button of the copy notice");
    reset_noted();
    select_an_hour(*window_);
    quick_keys({"ctrl+c"});
    wait_for_the_bar_to_rest();
    click(w.notices.bar.close.get());
    ASSERT_TRUE(run_until([&] { return w.notices.shown == NoticeKind::reset_undo; }));
    ASSERT_TRUE(run_until([&] { return w.notices.pointer_over; }));
    advance(10'000);
    EXPECT_TRUE(w.notices.reset_undo);
    EXPECT_EQ(toast_labels(w), std::vector<std::string>{tr("settings.resetDone")});
    take_reset_undo(window_);
  }
  {
    SCOPED_TRACE("up where the pointer rests");
    quick_keys({"ctrl+c"});
    wait_for_the_bar_to_rest();
    point_at(w.notices.bar.title.get());
    ASSERT_TRUE(run_until([&] { return w.notices.pointer_over; }));
    advance(1500);  // the copy notice ends and the bar slides out from under the pointer
    wait_for_the_bar_to_rest();
    ASSERT_TRUE(run_until([&] { return !w.notices.pointer_over; }));
    reset_cities_confirmed(window_);
    ASSERT_TRUE(run_until([&] { return w.notices.pointer_over; }));
    advance(10'000);
    EXPECT_TRUE(w.notices.reset_undo);
  }
}

// Once the pointer has left it (or the focus, which holds it the same way),
// the notice ends 5 s later and the undo goes with it.
TEST_F(ToastsTest, TheUndoNoticeEndsFiveSecondsAfterThePointerOrTheFocusLeaves) {
  MainWindow& w = open(two_english_cities());
  for (const bool with_focus : {false, true}) {
    SCOPED_TRACE(with_focus ? "focus" : "pointer");
    reset_noted();
    GtkWidget* undo = undo_button();
    ASSERT_NE(undo, nullptr);
    if (with_focus) {
      gtk_widget_grab_focus(undo);
      ASSERT_TRUE(run_until([&] { return w.notices.focus_inside; }));
    } else {
      point_at(undo);
      ASSERT_TRUE(run_until([&] { return w.notices.pointer_over; }));
    }
    advance(10'000);
    ASSERT_TRUE(w.notices.reset_undo);
    if (with_focus) {
      gtk_widget_grab_focus(w.header.menu_button.get());
      ASSERT_TRUE(run_until([&] { return !w.notices.focus_inside; }));
    } else {
      point_at(w.rows.rows[0].name.get());
      ASSERT_TRUE(run_until([&] { return !w.notices.pointer_over; }));
    }
    advance(4999);
    EXPECT_TRUE(w.notices.reset_undo);
    EXPECT_NE(undo_button(), nullptr);
    advance(1);
    EXPECT_FALSE(w.notices.reset_undo);
    EXPECT_EQ(toast_on_screen(w), nullptr);
    wait_for_the_bar_to_rest();
  }
}

// A short notice covers the reset's one for its 1.5 s; the reset's comes
// back and has its 5 s on screen from then on.
TEST_F(ToastsTest, TheUndoNoticeComesBackAfterACopyWithItsTimeOnScreen) {
  MainWindow& w = open(two_english_cities());
  reset_cities_confirmed(window_);
  advance(4000);
  const Instant start = w.engine.timeline.start + 30 * kMsPerHour;
  w.engine.selection = Selection{start, start + kMsPerHour, 0};
  copy_selection(window_);
  EXPECT_EQ(w.notices.shown, NoticeKind::short_notice);
  EXPECT_FALSE(gtk_widget_get_visible(w.notices.bar.undo.get()));
  advance(1500);
  ASSERT_EQ(w.notices.shown, NoticeKind::reset_undo);
  EXPECT_NE(undo_button(), nullptr);
  advance(4999);
  EXPECT_TRUE(w.notices.reset_undo);
  advance(1);
  EXPECT_FALSE(w.notices.reset_undo);
  EXPECT_EQ(w.notices.shown, NoticeKind::none);
}

// The Undo of a notice that is over, still on screen as the bar slides out,
// undoes nothing; after a newer reset it undoes that one.
TEST_F(ToastsTest, UndoActsOnTheResetItShows) {
  AppState state = two_english_cities();
  MainWindow& w = open(state);
  reset_cities_confirmed(window_);
  const AppState after_first = w.engine.state;
  advance(5000);
  ASSERT_EQ(w.notices.shown, NoticeKind::none);
  g_signal_emit_by_name(w.notices.bar.undo.get(), "clicked");
  EXPECT_EQ(w.engine.state.cities, after_first.cities);

  remove_city_row(window_, 1);
  const AppState between = w.engine.state;
  reset_cities_confirmed(window_);
  g_signal_emit_by_name(w.notices.bar.undo.get(), "clicked");
  EXPECT_EQ(w.engine.state.cities, between.cities);
}

}  // namespace
}  // namespace tav
