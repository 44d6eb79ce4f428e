// The window's notices on the real window: quick copies around a reset and
// its undo, driven through the X server, and the undo notice that stays
// while the pointer or the focus is on it. Part of this program runs again
// with the toolkit's animations on, where a toast still sliding out is
// what the toolkit trips over.
#include <adwaita.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "copy/copy_text.hpp"
#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "state/state.hpp"
#include "strip/tile_strip.hpp"
#include "tests/window_driver.hpp"
#include "window/copy_actions.hpp"
#include "window/main_window.hpp"
#include "window/state_commands.hpp"

namespace tav {
namespace {

using namespace testing_window;

AppState two_cities() {
  AppState state;
  state.lang = "en";
  state.cities = {new_city_entry("Berlin", "Europe/Berlin"), new_city_entry("Tokyo", "Asia/Tokyo")};
  return state;
}

GtkWidget* find_label(GtkWidget* root, const std::string& text) {
  return find_widget(root, [&](GtkWidget* w) {
    return GTK_IS_LABEL(w) && gtk_widget_get_mapped(w) && text == gtk_label_get_text(GTK_LABEL(w));
  });
}

class ToastsTest : public WindowFixture {
 protected:
  // The tile `offset` hours right of the first visible one on row `row`.
  GtkWidget* visible_tile(std::size_t row, std::uint32_t offset) {
    auto* strip = TAVIMOREN_TILE_STRIP(window_->rows.rows[row].strip.get());
    const std::uint32_t hour = strip_eff_first(*window_->strips) + offset;
    return strip_tiles(strip).at(hour - strip_first_tile_hour(strip));
  }

  // Main menu, "Reset cities…", "Reset", with the pointer.
  void reset_from_the_menu() {
    MainWindow& w = *window_;
    click(w.header.menu_button.get());
    GtkWidget* popover =
        GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(w.header.menu_button.get())));
    GtkWidget* entry = nullptr;
    ASSERT_TRUE(run_until([&] { return (entry = find_label(popover, tr("settings.reset"))); }));
    click(entry);
    ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(w.reset.confirm.get()); }));
    click(w.reset.confirm.get());
    ASSERT_TRUE(run_until([&] { return w.reset_undo.has_value(); }));
  }

  // A press on an hour tile of the home row selects that hour.
  void select_a_tile() {
    MainWindow& w = *window_;
    click(visible_tile(0, 3));
    ASSERT_TRUE(run_until([&] { return w.engine.selection.has_value(); }));
  }

  // Control+C `times` times, 50 ms apart, on the window.
  void quick_copies(int times) {
    give_x_focus(window_->window.get());
    std::vector<std::string> argv{"xdotool", "key", "--delay", "50"};
    for (int i = 0; i < times; ++i) argv.emplace_back("ctrl+c");
    const std::size_t before = events_.named("tool_copy").size();
    run_command(argv);
    ASSERT_TRUE(run_until([&] {
      return events_.named("tool_copy").size() == before + static_cast<std::size_t>(times);
    }));
  }

  // The clipboard holds the copy of the selection, as another program reads it.
  // Returns that copy.
  CopyText expect_clipboard_right() {
    MainWindow& w = *window_;
    const CopyText expected =
        copy_text_with_link(w.engine, w.engine.state.copyFormat, window_now(w), english_language())
            .value();
    EXPECT_EQ(read_clipboard("UTF8_STRING").out, expected.text);
    return expected;
  }

  // Moves the pointer over the middle of `widget`, without clicking.
  void point_at(GtkWidget* widget) {
    graphene_rect_t bounds;
    ASSERT_TRUE(gtk_widget_compute_bounds(widget, window_->window.get(), &bounds));
    double dx = 0, dy = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(window_->window.get()), &dx, &dy);
    const std::string window = std::to_string(x_window_of(window_->window.get()));
    const int x = static_cast<int>(bounds.origin.x + bounds.size.width / 2 + dx);
    const int y = static_cast<int>(bounds.origin.y + bounds.size.height / 2 + dy);
    run_command({"xdotool", "mousemove", "--window", window, std::to_string(x + 1),
                 std::to_string(y), "mousemove", "--sync", "--window", window, std::to_string(x),
                 std::to_string(y)});
  }

  // Every notice that was taken down has finished sliding out.
  void wait_for_toasts_to_settle() {
    EXPECT_TRUE(run_until([&] {
      int toasts = 0;
      for (GtkWidget* c = gtk_widget_get_first_child(window_->toasts.get()); c;
           c = gtk_widget_get_next_sibling(c)) {
        if (g_strcmp0(gtk_widget_get_css_name(c), "toast") == 0) ++toasts;
      }
      return toasts <= 1;
    }));
  }
};

// The Undo button of the notice on screen, once it has stopped moving (with
// animations on it slides in).
GtkWidget* undo_button(MainWindow& w) {
  GtkWidget* button = nullptr;
  graphene_rect_t last{};
  int steady = 0;
  run_until([&] {
    button = find_widget(w.toasts.get(), [](GtkWidget* b) {
      return GTK_IS_BUTTON(b) && gtk_widget_get_mapped(b) &&
             g_strcmp0(gtk_button_get_label(GTK_BUTTON(b)), tr("settings.undo").c_str()) == 0;
    });
    graphene_rect_t bounds{};
    if (button == nullptr || !gtk_widget_compute_bounds(button, w.window.get(), &bounds))
      return false;
    steady = graphene_rect_equal(&bounds, &last) ? steady + 1 : 0;
    last = bounds;
    if (steady < 2) next_frame(w.window.get());
    return steady >= 2;
  });
  return button;
}

// Sequences a person can make quickly: each step follows the last at once,
// the copies 50 ms apart.
struct QuickCase {
  const char* name;
  std::vector<std::string> steps;  // "reset", "undo", "select", "copy N"
};

class QuickSequences : public ToastsTest, public ::testing::WithParamInterface<QuickCase> {};

TEST_P(QuickSequences, KeepTheWindowAndPutTheCopyOnTheClipboard) {
  MainWindow& w = open(two_cities());
  for (const std::string& step : GetParam().steps) {
    SCOPED_TRACE(step);
    if (step == "reset") {
      reset_from_the_menu();
    } else if (step == "undo") {
      GtkWidget* undo = undo_button(w);
      ASSERT_NE(undo, nullptr);
      click(undo);
      ASSERT_TRUE(run_until([&] { return !w.reset_undo; }));
    } else if (step == "select") {
      select_a_tile();
    } else {
      quick_copies(std::stoi(step.substr(5)));
    }
  }
  wait_for_toasts_to_settle();
  const CopyText copied = expect_clipboard_right();
  EXPECT_EQ(toast_labels(w), (std::vector<std::string>{"\u2713", copy_toast_text(copied.cities)}));
}

INSTANTIATE_TEST_SUITE_P(
    ToastsTest, QuickSequences,
    ::testing::Values(QuickCase{"TwoCopiesAfterAReset", {"reset", "select", "copy 2"}},
                      QuickCase{"ThreeCopiesAfterAReset", {"reset", "select", "copy 3"}},
                      QuickCase{"CopyResetCopy", {"select", "copy 1", "reset", "select", "copy 1"}},
                      QuickCase{"ResetUndoCopy", {"reset", "undo", "select", "copy 1"}}),
    [](const ::testing::TestParamInfo<QuickCase>& info) { return info.param.name; });

// Every sequence of the window's own calls, back to back, with no time
// between them for any toast to slide in or out.
TEST_F(ToastsTest, QuickCallsInAnyOrderKeepOneNoticeOnScreen) {
  MainWindow& w = open(two_cities());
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
      // The window's notice is the toast the overlay shows, and it is the
      // newest toast there.
      EXPECT_EQ(toast_on_screen(w) != nullptr, w.toast.toast != nullptr);
    }
    wait_for_toasts_to_settle();
    // Each notice, once over, gives way to the next until none is left.
    for (int i = 0; i < 4 && w.toast.toast; ++i) {
      if (w.toast.save_failed && w.toast.kind == NoticeKind::save_failed) calls.at("save")();
      advance(5000);
    }
    EXPECT_FALSE(w.toast.toast);
    EXPECT_FALSE(w.reset_undo);
  }
  ::testing::internal::GetCapturedStderr();
  wait_for_toasts_to_settle();
  EXPECT_EQ(toast_on_screen(w), nullptr);
}

// The reset's notice stays while the pointer rests on Undo, however long,
// and Undo still works.
TEST_F(ToastsTest, TheUndoNoticeStaysUnderThePointer) {
  AppState state = two_cities();
  MainWindow& w = open(state);
  reset_from_the_menu();
  GtkWidget* undo = undo_button(w);
  ASSERT_NE(undo, nullptr);
  point_at(undo);
  ASSERT_TRUE(run_until([&] { return w.toast.pointer_over; }));
  advance(10'000);
  EXPECT_TRUE(w.reset_undo);
  EXPECT_EQ(undo_button(w), undo);
  click(undo);
  ASSERT_TRUE(run_until([&] { return !w.reset_undo; }));
  EXPECT_EQ(w.engine.state.cities, state.cities);
  EXPECT_EQ(load_state(state_file()).value().cities, state.cities);
}

// Once the pointer has left it (or the focus, which holds it the same way),
// the notice ends 5 s later and the undo goes with it.
TEST_F(ToastsTest, TheUndoNoticeEndsFiveSecondsAfterThePointerOrTheFocusLeaves) {
  MainWindow& w = open(two_cities());
  for (const bool with_focus : {false, true}) {
    SCOPED_TRACE(with_focus ? "focus" : "pointer");
    reset_from_the_menu();
    GtkWidget* undo = undo_button(w);
    ASSERT_NE(undo, nullptr);
    if (with_focus) {
      gtk_widget_grab_focus(undo);
      ASSERT_TRUE(run_until([&] { return w.toast.focus_inside; }));
    } else {
      point_at(undo);
      ASSERT_TRUE(run_until([&] { return w.toast.pointer_over; }));
    }
    advance(10'000);
    ASSERT_TRUE(w.reset_undo);
    if (with_focus) {
      gtk_widget_grab_focus(w.header.menu_button.get());
      ASSERT_TRUE(run_until([&] { return !w.toast.focus_inside; }));
    } else {
      point_at(w.rows.rows[0].name.get());
      ASSERT_TRUE(run_until([&] { return !w.toast.pointer_over; }));
    }
    advance(4999);
    EXPECT_TRUE(w.reset_undo);
    EXPECT_NE(undo_button(w), nullptr);
    advance(1);
    EXPECT_FALSE(w.reset_undo);
    EXPECT_TRUE(run_until([&] { return toast_on_screen(w) == nullptr; }));
    wait_for_toasts_to_settle();
  }
}

// A short notice covers the reset's one for its 1.5 s; the reset's comes
// back in a toast of its own and has its 5 s on screen from then on.
TEST_F(ToastsTest, TheUndoNoticeComesBackAfterACopyWithItsTimeOnScreen) {
  MainWindow& w = open(two_cities());
  reset_cities_confirmed(window_);
  const GObjectPtr<AdwToast> first = keep_object(w.toast.toast.get());
  advance(4000);
  const Instant start = w.engine.timeline.start + 30 * kMsPerHour;
  w.engine.selection = Selection{start, start + kMsPerHour, 0};
  copy_selection(window_);
  EXPECT_EQ(w.toast.kind, NoticeKind::short_notice);
  advance(1500);
  ASSERT_EQ(w.toast.kind, NoticeKind::reset_undo);
  EXPECT_NE(w.toast.toast.get(), first.get());
  EXPECT_NE(undo_button(w), nullptr);
  advance(4999);
  EXPECT_TRUE(w.reset_undo);
  advance(1);
  EXPECT_FALSE(w.reset_undo);
  EXPECT_FALSE(w.toast.toast);
}

}  // namespace
}  // namespace tav
