// The notice bar's words on the real window: its title on one line in a pill
// as wide as what it holds (wrapped only where the window is too narrow for
// it), and every notice worded anew, and mirrored, when the language changes
// while it shows.
#include <adwaita.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "state/state.hpp"
#include "tests/toasts_fixture.hpp"
#include "tests/window_driver.hpp"
#include "window/main_window.hpp"
#include "window/state_commands.hpp"

namespace tav {
namespace {

using namespace testing_window;

// The notices a person can bring up, each the way a person does.
enum class Notice { copy, reset, save_failed };

const char* notice_name(Notice notice) {
  switch (notice) {
    case Notice::copy:
      return "copy";
    case Notice::reset:
      return "reset";
    case Notice::save_failed:
      return "save failed";
  }
  return "";
}

class NoticeTextsTest : public ToastsTest {
 protected:
  MainWindow& open_in(const std::string& lang) {
    AppState state = six_cities();
    state.lang = lang;
    return open(state);
  }

  // Brings up `notice` and waits for the bar to come to rest on it.
  void bring_up(Notice notice) {
    MainWindow& w = *window_;
    switch (notice) {
      case Notice::copy:
        select_an_hour(w);
        press_keys(w.window.get(), "ctrl+c");
        ASSERT_TRUE(run_until([&] { return w.notices.shown == NoticeKind::short_notice; }));
        break;
      case Notice::reset:
        reset_from_the_menu(w);
        break;
      case Notice::save_failed: {
        // The notices that would cover it end first.
        take_reset_undo(window_);
        advance(2000);
        // A file where the folder should be: every save fails.
        std::ofstream(dir_ / "blocker") << "x";
        w.save_path = dir_ / "blocker" / "state.json";
        GtkWidget* entry = open_menu_entry(w.header.menu_button.get(),
                                           tr(w.engine.state.hour12 ? "clock.24Long" : "clock.12Long"));
        ASSERT_NE(entry, nullptr);
        click(entry);
        ASSERT_TRUE(run_until([&] { return w.notices.shown == NoticeKind::save_failed; }));
        break;
      }
    }
    wait_for_the_bar_to_rest();
  }

  // Chooses `lang` from the language button with the pointer.
  void choose_language(const std::string& lang) {
    MainWindow& w = *window_;
    GtkWidget* entry =
        open_menu_entry(w.header.lang_button.get(), language_by_code(lang).file.language.name);
    ASSERT_NE(entry, nullptr);
    click(entry);
    ASSERT_TRUE(run_until([&] { return w.engine.state.lang == lang; }));
    settle();
  }

  // The words `notice` has in the interface's language now.
  std::string title_of(Notice notice) const {
    switch (notice) {
      case Notice::copy:
        return copy_toast_text(window_->engine.state.cities.size());
      case Notice::reset:
        return tr("settings.resetDone");
      case Notice::save_failed:
        return tr("settings.saveFailed");
    }
    return {};
  }

  // The title takes one line, and the pill no more room than it needs.
  void expect_on_one_line() {
    const NoticeBar& bar = window_->notices.bar;
    GtkWidget* title = bar.title.get();
    int one_line = 0, natural = 0;
    // Asked for no width in particular, a label measures its text unwrapped.
    gtk_widget_measure(title, GTK_ORIENTATION_VERTICAL, -1, &one_line, &natural, nullptr, nullptr);
    EXPECT_EQ(gtk_widget_get_height(title), one_line)
        << "'" << label_text(title) << "' takes more than one line";
    // What the pill's content needs, without its margins and padding.
    GtkWidget* pill = bar.pill.get();
    int minimum_width = 0, natural_width = 0;
    gtk_layout_manager_measure(gtk_widget_get_layout_manager(pill), pill,
                               GTK_ORIENTATION_HORIZONTAL, -1, &minimum_width, &natural_width,
                               nullptr, nullptr);
    EXPECT_EQ(gtk_widget_get_width(pill), natural_width) << "the pill has room to spare";
  }
};

class NoticeOnOneLine : public NoticeTextsTest, public ::testing::WithParamInterface<const char*> {};

// One line each, and one weight for all of them.
TEST_P(NoticeOnOneLine, EveryNoticesTitleShowsOnOneLine) {
  open_in(GetParam());
  for (const Notice notice : {Notice::copy, Notice::reset, Notice::save_failed}) {
    SCOPED_TRACE(notice_name(notice));
    bring_up(notice);
    GtkWidget* title = window_->notices.bar.title.get();
    ASSERT_EQ(label_text(title), title_of(notice));
    expect_on_one_line();
    const PangoFontDescription* font =
        pango_context_get_font_description(gtk_widget_get_pango_context(title));
    EXPECT_EQ(pango_font_description_get_weight(font), PANGO_WEIGHT_SEMIBOLD);
  }
}

// Only a window narrower than the pill would be wraps its title: the pill
// then stays inside the window, its title on as many lines as it needs.
TEST_P(NoticeOnOneLine, ALongTitleWrapsInsideTheWindow) {
  MainWindow& w = open_in(GetParam());
  std::string words;
  while (words.size() < 400) words += tr("settings.saveFailed") + " ";
  show_toast(window_, [words] { return words; }, true);
  wait_for_the_bar_to_rest();
  GtkWidget* pill = w.notices.bar.pill.get();
  graphene_rect_t bounds;
  ASSERT_TRUE(gtk_widget_compute_bounds(pill, w.window.get(), &bounds));
  EXPECT_GE(bounds.origin.x, 0.0f);
  EXPECT_LE(bounds.origin.x + bounds.size.width,
            static_cast<float>(gtk_widget_get_width(w.window.get())));
  GtkWidget* title = w.notices.bar.title.get();
  int one_line = 0;
  gtk_widget_measure(title, GTK_ORIENTATION_VERTICAL, -1, &one_line, nullptr, nullptr, nullptr);
  EXPECT_GT(gtk_widget_get_height(title), one_line);
  // Every line shows, and no more room: the bar has the height its width
  // needs.
  GtkWidget* revealer = w.notices.bar.revealer.get();
  int needed = 0;
  gtk_widget_measure(revealer, GTK_ORIENTATION_VERTICAL, gtk_widget_get_width(revealer), &needed,
                     nullptr, nullptr, nullptr);
  EXPECT_EQ(gtk_widget_get_height(revealer), needed);
}

INSTANTIATE_TEST_SUITE_P(Languages, NoticeOnOneLine, ::testing::Values("en", "ar"),
                         [](const auto& info) { return std::string(info.param); });

class NoticeLanguage : public NoticeTextsTest, public ::testing::WithParamInterface<Notice> {};

// Whichever notice shows, a language change words it anew and mirrors it,
// and it stays up as it was.
TEST_P(NoticeLanguage, TheNoticeOnScreenTakesTheNewLanguage) {
  MainWindow& w = open_in("en");
  const Notice notice = GetParam();
  bring_up(notice);
  const NoticeKind kind = w.notices.shown;
  for (const char* lang : {"ar", "en"}) {
    SCOPED_TRACE(lang);
    choose_language(lang);
    const NoticeBar& bar = w.notices.bar;
    EXPECT_EQ(w.notices.shown, kind);
    EXPECT_TRUE(gtk_revealer_get_reveal_child(GTK_REVEALER(bar.revealer.get())));
    EXPECT_EQ(label_text(bar.title.get()), title_of(notice));
    if (notice == Notice::reset) {
      EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(bar.undo.get())), tr("settings.undo"));
    }
    const GtkTextDirection direction =
        current_language().rtl ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR;
    EXPECT_EQ(gtk_widget_get_direction(bar.pill.get()), direction);
    expect_on_one_line();
  }
}

INSTANTIATE_TEST_SUITE_P(Notices, NoticeLanguage,
                         ::testing::Values(Notice::copy, Notice::reset, Notice::save_failed),
                         [](const auto& info) {
                           std::string name = notice_name(info.param);
                           std::erase(name, ' ');
                           return name;
                         });

}  // namespace
}  // namespace tav
