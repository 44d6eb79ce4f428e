#pragma once
// What the notice tests share: the window opened on English cities, a watch
// on the widgets that show notices, and the steps a person takes around the
// notice bar (a reset from the menu, quick keys, the pointer resting on the
// bar).
#include <adwaita.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "copy/copy_text.hpp"
#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "lib/signals.hpp"
#include "state/state.hpp"
#include "tests/window_driver.hpp"
#include "window/copy_actions.hpp"
#include "window/main_window.hpp"
#include "window/state_commands.hpp"

namespace tav::testing_window {

inline AppState two_english_cities() {
  AppState state = two_cities();
  state.lang = "en";
  return state;
}

inline AppState six_english_cities() {
  AppState state = six_cities();
  state.lang = "en";
  return state;
}

// Every widget that has shown a notice, and everything inside it, held
// weakly: the window shows all its notices in one bar built with it, so
// none of them may be freed while the window lives (freeing a notice's
// widget while it slid is what ended the program).
class NoticeWidgetsWatch {
 public:
  void note(GtkWidget* notice) {
    if (notice == nullptr) return;
    notices_.insert(notice);
    std::vector<GtkWidget*> pending{notice};
    while (!pending.empty()) {
      GtkWidget* widget = pending.back();
      pending.pop_back();
      if (seen_.insert(widget).second)
        weak_.emplace_back(std::string(G_OBJECT_TYPE_NAME(widget)) + " '" +
                               (GTK_IS_LABEL(widget) ? gtk_label_get_text(GTK_LABEL(widget)) : "") +
                               "'",
                           std::make_unique<WeakObject>(widget));
      for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c))
        pending.push_back(c);
    }
  }
  // The widgets freed since they were noted (type and text).
  std::vector<std::string> freed() const {
    std::vector<std::string> widgets;
    for (const auto& [widget, weak] : weak_)
      if (weak->get<GObject>() == nullptr) widgets.push_back(widget);
    return widgets;
  }
  std::size_t notices() const { return notices_.size(); }

 private:
  std::set<GtkWidget*> notices_;
  std::set<GtkWidget*> seen_;
  std::vector<std::pair<std::string, std::unique_ptr<WeakObject>>> weak_;
};

class ToastsTest : public WindowFixture {
 protected:
  void TearDown() override {
    if (reveal_handler_ != 0) g_signal_handler_disconnect(window_->notices.bar.revealer.get(),
                                                          reveal_handler_);
    WindowFixture::TearDown();
  }

  // Opens the window and starts noting the notice widgets and every time
  // the bar is told to slide out.
  MainWindow& open_watched(AppState state) {
    MainWindow& w = open(std::move(state));
    reveal_handler_ =
        connect_plain(w.notices.bar.revealer.get(), "notify::reveal-child", [this] {
          if (!gtk_revealer_get_reveal_child(GTK_REVEALER(window_->notices.bar.revealer.get())))
            ++slid_out_;
        });
    return w;
  }

  // Notes the widget showing the notice now.
  void note_notice() { watch_.note(toast_on_screen(*window_)); }

  // Main menu, "Reset cities…", "Reset", with the pointer; the notice it
  // shows noted.
  void reset_noted() {
    reset_from_the_menu(*window_);
    note_notice();
  }

  // What a copy of the selection puts on the clipboard now.
  CopyText expected_copy() {
    MainWindow& w = *window_;
    return copy_text_with_link(w.engine, w.engine.state.copyFormat, window_now(w),
                               english_language())
        .value();
  }

  // Types `keys` (xdotool's names) on the window, 50 ms apart, once the
  // selection's copy is noted; waits for the copies among them to be made.
  void quick_keys(const std::vector<std::string>& keys) {
    copied_ = expected_copy();
    give_x_focus(window_->window.get());
    std::vector<std::string> argv{"xdotool", "key", "--delay", "50"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    const std::size_t copies =
        static_cast<std::size_t>(std::count(keys.begin(), keys.end(), "ctrl+c"));
    const std::size_t before = events_.named("tool_copy").size();
    run_command(argv);
    ASSERT_TRUE(run_until([&] { return events_.named("tool_copy").size() == before + copies; }));
    note_notice();
  }

  // The clipboard holds the last copy, as another program reads it, and
  // the notice on screen says so.
  void expect_copy_on_clipboard_and_shown() {
    ASSERT_TRUE(copied_);
    EXPECT_EQ(read_clipboard("UTF8_STRING").out, copied_->text);
    EXPECT_EQ(toast_labels(*window_),
              (std::vector<std::string>{"\u2713", copy_toast_text(copied_->cities)}));
  }

  // The bar was never freed nor replaced: every notice showed in the one
  // bar built with the window.
  void expect_one_notice_bar() {
    EXPECT_THAT(watch_.freed(), ::testing::IsEmpty()) << "widgets that showed a notice were freed";
    EXPECT_LE(watch_.notices(), 1u) << "notices shown by more than one widget";
    EXPECT_EQ(toast_on_screen(*window_), window_->notices.bar.pill.get());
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

  // The bar has finished sliding in or out.
  void wait_for_the_bar_to_rest() {
    GtkRevealer* revealer = GTK_REVEALER(window_->notices.bar.revealer.get());
    EXPECT_TRUE(run_until([&] {
      return gtk_revealer_get_child_revealed(revealer) == gtk_revealer_get_reveal_child(revealer);
    }));
  }

  // The Undo button of the notice on screen, once the bar has slid in.
  GtkWidget* undo_button() {
    wait_for_the_bar_to_rest();
    GtkWidget* undo = window_->notices.bar.undo.get();
    return gtk_widget_get_mapped(undo) ? undo : nullptr;
  }

  NoticeWidgetsWatch watch_;
  int slid_out_ = 0;  // times the bar was told to slide out
  gulong reveal_handler_ = 0;
  std::optional<CopyText> copied_;
};

}  // namespace tav::testing_window
