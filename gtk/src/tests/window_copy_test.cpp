// Copying from the real window: the clipboard as other programs see it, the
// copy menu, the copy link, the toasts and the usage events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "copy/copy_text.hpp"
#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "share/share_link.hpp"
#include "state/state.hpp"
#include "tests/window_driver.hpp"
#include "window/copy_actions.hpp"
#include "window/render_rows.hpp"

namespace tav {
namespace {

using namespace testing_window;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Three saved cities with English as the interface language. The tests expect English toasts and a
// count of three cities.
AppState three_cities() {
  AppState state;
  state.lang = "en";
  state.cities = {new_city_entry("Berlin", "Europe/Berlin"),
                  new_city_entry("New York", "America/New_York"),
                  new_city_entry("Tokyo", "Asia/Tokyo")};
  return state;
}

class CopyTest : public WindowFixture {
 protected:
  MainWindow& open_with_selection(AppState state = three_cities()) {
    MainWindow& w = open(std::move(state));
    // Two hours on the home row, a day and a bit after the axis starts.
    const Instant start = w.engine.timeline.start + 30 * kMsPerHour;
    // The third field is the row; 0 is the first city. The wait below returns only once the copy
    // button is mapped, so tests can click it at once.
    w.engine.selection = Selection{start, start + 2 * kMsPerHour, 0};
    render_rows(window_);
    run_until([&] { return gtk_widget_get_mapped(w.selection_bar.copy_button.get()); });
    return w;
  }

  void open_copy_menu() {
    // Pops the menu open and waits until the share button is mapped, so the menu's items can be
    // clicked or focused.
    gtk_menu_button_popup(GTK_MENU_BUTTON(window_->selection_bar.copy_more.get()));
    run_until([&] { return gtk_widget_get_mapped(window_->copy_menu.share_button.get()); });
  }

  // The focus is on `widget` or inside it (a menu button takes it on its
  // inner toggle).
  bool focus_within(GtkWidget* widget) const {
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window_->window.get()));
    return focus != nullptr && (focus == widget || gtk_widget_is_ancestor(focus, widget));
  }

  // The menu counts as open while its popover is visible.
  bool copy_menu_open() const { return gtk_widget_get_visible(window_->copy_menu.popover.get()); }

  // What the clipboard should hold for this format in this copy language.
  CopyText expected_copy(CopyFormat format, const Language& language) const {
    // Built from the window's engine and its own clock, so the times match what the window copies
    // at that instant. value() throws if no text can be made.
    return copy_text_with_link(window_->engine, format, window_now(*window_), language).value();
  }
};

TEST_F(CopyTest, EachFormatReachesTheClipboardInTheChosenCopyLanguage) {
  MainWindow& w = open_with_selection();
  const struct {
    const char* copy_lang;
    guint drop_position;  // English first, then the others by English name
  } languages_cases[] = {{"en", 1}, {"ar", 2}};
  const struct {
    CopyFormat format;
    std::size_t entry;
  } formats[] = {{CopyFormat::full, 0}, {CopyFormat::oneLine, 1}, {CopyFormat::calendar, 2}};

  for (const auto& lang : languages_cases) {
    for (const auto& f : formats) {
      SCOPED_TRACE(std::string(lang.copy_lang) + " " + std::string(copy_format_text(f.format)));
      // Events are cleared each round so tool_copy holds only this copy's event.
      events_.events.clear();
      open_copy_menu();
      // Selecting an entry sets the copy language at once, as the next assert checks.
      gtk_drop_down_set_selected(GTK_DROP_DOWN(w.copy_menu.lang_drop.get()), lang.drop_position);
      ASSERT_EQ(w.engine.state.copyLang, lang.copy_lang);
      click(w.copy_menu.format_items[f.entry].button.get());

      // The menu closed and gave the focus back to the button that opens it.
      EXPECT_FALSE(copy_menu_open());
      EXPECT_TRUE(focus_within(w.selection_bar.copy_more.get()));
      // The toast speaks the interface's language, whatever the copy's.
      EXPECT_EQ(toast_labels(w), (std::vector<std::string>{"\u2713", "Copied for 3 cities"}));
      EXPECT_EQ(
          events_.named("tool_copy"),
          (std::vector<nlohmann::ordered_json>{
              {{"format", std::string(copy_format_text(f.format))}, {"cities", 3}, {"ok", true}}}));

      const CopyText expected = expected_copy(f.format, language_by_code(lang.copy_lang));
      // Both plain-text targets carry the same text.
      EXPECT_EQ(read_clipboard("UTF8_STRING").out, expected.text);
      EXPECT_EQ(read_clipboard("text/plain;charset=utf-8").out, expected.text);
      const std::vector<std::string> targets = clipboard_targets();
      // Only the full format also offers HTML, with bold markup; the other formats offer no
      // text/html target.
      if (f.format == CopyFormat::full) {
        EXPECT_EQ(read_clipboard("text/html").out, expected.html.value());
        EXPECT_THAT(expected.html.value(), HasSubstr("<b>"));
      } else {
        EXPECT_THAT(targets, Not(Contains("text/html")));
      }
      if (lang.copy_lang == std::string("en")) {
        for (const char* city : {"Tokyo", "New York", "Berlin"}) {
          EXPECT_THAT(expected.text, HasSubstr(city));
        }
      } else {
        // rfind from position 0 tests for a prefix: the Arabic text starts with U+202B.
        EXPECT_EQ(expected.text.rfind("\u202B", 0), 0u);  // right-to-left marks
        EXPECT_THAT(expected.text, Not(HasSubstr("Tokyo")));
      }
      EXPECT_EQ(f.format != CopyFormat::oneLine,
                expected.text.find("https://") != std::string::npos);

      // The state file already holds the format and language just used.
      const std::optional<AppState> saved = load_state(state_file());
      ASSERT_TRUE(saved.has_value());
      EXPECT_EQ(saved->copyFormat, f.format);
      EXPECT_EQ(saved->copyLang, lang.copy_lang);
    }
  }
}

TEST_F(CopyTest, TheCopyButtonAndControlCInTheMenuCopyInTheSavedFormat) {
  AppState state = three_cities();
  state.copyFormat = CopyFormat::oneLine;
  MainWindow& w = open_with_selection(state);
  const CopyText expected = expected_copy(CopyFormat::oneLine, english_language());

  // A value put there by another owner shows whether a copy happened.
  put_on_clipboard_elsewhere("before");
  click(w.selection_bar.copy_button.get());
  EXPECT_EQ(read_clipboard("UTF8_STRING").out, expected.text);
  EXPECT_EQ(events_.named("tool_copy").size(), 1u);

  // Control+Shift+C is not Control+C.
  put_on_clipboard_elsewhere("before");
  open_copy_menu();
  // Control+Shift+C leaves the clipboard alone. Plain Control+C in the open menu copies in the
  // saved oneLine format and makes the second tool_copy event.
  press_keys(w.copy_menu.popover.get(), "ctrl+shift+c");
  EXPECT_EQ(read_clipboard("UTF8_STRING").out, "before");
  press_keys(w.copy_menu.popover.get(), "ctrl+c");
  EXPECT_EQ(read_clipboard("UTF8_STRING").out, expected.text);
  EXPECT_EQ(events_.named("tool_copy").size(), 2u);
}

TEST_F(CopyTest, CopyLinkGivesTheSavedCitiesAndTheTemporaryRow) {
  MainWindow& w = open_with_selection();
  // The pending Lima row comes after the three saved cities as row 3, and the selection moves onto
  // it.
  w.engine.pending = new_city_entry("Lima", "America/Lima");
  w.engine.selection = Selection{w.engine.selection->start, w.engine.selection->end, 3};
  render_rows(window_);
  open_copy_menu();
  click(w.copy_menu.share_button.get());

  EXPECT_FALSE(copy_menu_open());
  const std::string link = read_clipboard("UTF8_STRING").out;
  // The link equals share_url built from the engine and the selection. c lists the saved cities
  // and then the pending one, and p carries the selected row 3.
  EXPECT_EQ(link, share_url(tr_in(english_language(), "settings.visitUrl"), w.engine, 0,
                            w.engine.selection));
  EXPECT_THAT(link, HasSubstr("c=berlin,New+York~America/New_York,tokyo,lima"));
  EXPECT_THAT(link, HasSubstr("&p=3"));
  // The link goes out as plain text only.
  EXPECT_THAT(clipboard_targets(), Not(Contains("text/html")));
  EXPECT_EQ(toast_labels(w), (std::vector<std::string>{"\u2713", "Link copied"}));
  // The event counts four cities, the pending one included.
  EXPECT_EQ(events_.named("share_link_copied"),
            (std::vector<nlohmann::ordered_json>{{{"cities", 4}}}));
}

TEST_F(CopyTest, WithoutASelectionNothingIsCopiedShownOrSent) {
  MainWindow& w = open(three_cities());
  put_on_clipboard_elsewhere("before");
  // Without a selection, neither copying nor picking a format touches the clipboard, shows a
  // notice or sends an event.
  copy_selection(window_);
  pick_copy_format(window_, CopyFormat::calendar);
  EXPECT_EQ(read_clipboard("UTF8_STRING").out, "before");
  EXPECT_EQ(w.notices.shown, NoticeKind::none);
  EXPECT_TRUE(events_.named("tool_copy").empty());
  // The choice of format itself is still saved.
  EXPECT_EQ(load_state(state_file()).value().copyFormat, CopyFormat::calendar);
  open_copy_menu();
  // With no selection, every preview label is empty.
  for (const CopyFormatItem& item : w.copy_menu.format_items) {
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(item.preview.get())), "");
  }
}

TEST_F(CopyTest, TheMenuPreviewsEveryFormatAndMarksTheSavedOne) {
  AppState state = three_cities();
  state.copyFormat = CopyFormat::calendar;
  state.copyLang = "ar";
  MainWindow& w = open_with_selection(state);
  open_copy_menu();

  // copyLang "ar" selects entry 2 when the menu opens.
  EXPECT_EQ(gtk_drop_down_get_selected(GTK_DROP_DOWN(w.copy_menu.lang_drop.get())), 2u);
  GListModel* entries = gtk_drop_down_get_model(GTK_DROP_DOWN(w.copy_menu.lang_drop.get()));
  // One entry per language plus the leading "Same as app" entry, which names the app's language.
  ASSERT_EQ(g_list_model_get_n_items(entries), 1 + languages().size());
  EXPECT_STREQ(gtk_string_list_get_string(GTK_STRING_LIST(entries), 0),
               "Same as app \u00B7 English");
  EXPECT_STREQ(gtk_string_list_get_string(GTK_STRING_LIST(entries), 2), "العربية");

  for (const CopyFormatItem& item : w.copy_menu.format_items) {
    SCOPED_TRACE(std::string(copy_format_text(item.format)));
    // Only the saved calendar format shows its check mark (opacity 1) and the "current" class.
    // Every preview is the Arabic copy text.
    const bool current = item.format == CopyFormat::calendar;
    EXPECT_EQ(gtk_label_get_text(GTK_LABEL(item.preview.get())),
              expected_copy(item.format, language_by_code("ar")).text);
    EXPECT_EQ(gtk_widget_get_opacity(item.check.get()), current ? 1.0 : 0.0);
    EXPECT_EQ(gtk_widget_has_css_class(item.button.get(), "current"), current);
  }
  // When the menu opens, the focus is on the last format button.
  GtkWidget* last = w.copy_menu.format_items.back().button.get();
  EXPECT_EQ(gtk_root_get_focus(GTK_ROOT(w.window.get())), last);

  // Down from the last format wraps round to the link; Up comes back.
  press_keys(w.copy_menu.popover.get(), "Down");
  EXPECT_EQ(gtk_root_get_focus(GTK_ROOT(w.window.get())), w.copy_menu.share_button.get());
  press_keys(w.copy_menu.popover.get(), "Up");
  EXPECT_EQ(gtk_root_get_focus(GTK_ROOT(w.window.get())), last);
  EXPECT_TRUE(copy_menu_open());

  // A new copy language while the menu is open redoes the previews at once;
  // "Same as app" saves "app".
  gtk_drop_down_set_selected(GTK_DROP_DOWN(w.copy_menu.lang_drop.get()), 0);
  // Entry 0 stores "app" in both the engine and the state file. The previews switch to English,
  // the interface language.
  EXPECT_EQ(w.engine.state.copyLang, "app");
  EXPECT_EQ(load_state(state_file()).value().copyLang, "app");
  EXPECT_EQ(gtk_label_get_text(GTK_LABEL(w.copy_menu.format_items[0].preview.get())),
            expected_copy(CopyFormat::full, english_language()).text);
}

// A newer notice retitles the notice on screen in place instead of taking
// it down and putting up another, and ends 1.5 s after it came.
TEST_F(CopyTest, ANewNoticeRetitlesTheOneOnScreenAndEndsOneAndAHalfSecondsLater) {
  MainWindow& w = open_with_selection();
  // The first notice goes up at time 0.
  copy_selection(window_);
  GtkWidget* shown = toast_on_screen(w);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(toast_labels(w), (std::vector<std::string>{"\u2713", "Copied for 3 cities"}));
  advance(1000);
  // One second later, the link notice reuses the same toast widget with new text.
  copy_share_link(window_);
  settle();
  EXPECT_EQ(toast_on_screen(w), shown);
  EXPECT_EQ(toast_labels(w), (std::vector<std::string>{"\u2713", "Link copied"}));
  // The ending counts from the second notice. At 1000 + 1499 ms the toast still shows; at 2500 ms
  // it is gone and the notice state is cleared.
  advance(1499);
  EXPECT_EQ(toast_on_screen(w), shown);
  advance(1);
  EXPECT_EQ(toast_on_screen(w), nullptr);
  EXPECT_EQ(w.notices.shown, NoticeKind::none);
  EXPECT_FALSE(w.notices.short_notice);
}

}  // namespace
}  // namespace tav
