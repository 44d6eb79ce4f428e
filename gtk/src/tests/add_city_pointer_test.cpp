// The add-city popover under the pointer, clicked as a hand clicks (every
// button held for a moment): each entry of the field's own context menu
// acts, the popover stays open with its text and the keyboard stays in the
// field; a click on the menu's shadow margin closes at most the menu. Then
// the ways the popover does close: a press outside it, a second click on
// its button, the focus moving out, the window staying inactive. Driven
// through the X server with xdotool and xclip.
#include <adwaita.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "state/state.hpp"
#include "tests/popover_openings.hpp"
#include "tests/window_driver.hpp"
#include "tests/window_fixture.hpp"
#include "window/main_window.hpp"
#include "window/search_dismissal.hpp"

namespace tav {
namespace {

using namespace testing_window;

// On the clipboard, from another program, before each case.
constexpr const char* kElsewhere = "Kyoto";

std::string text_of(GtkWidget* field) { return gtk_editable_get_text(GTK_EDITABLE(field)); }

bool whole_text_selected(GtkWidget* field) {
  int start = 0;
  int end = 0;
  return gtk_editable_get_selection_bounds(GTK_EDITABLE(field), &start, &end) && start == 0 &&
         end == g_utf8_strlen(text_of(field).c_str(), -1);
}

bool emoji_chooser_shown(GtkWidget* field) {
  return find_widget(field, [](GtkWidget* widget) {
           return GTK_IS_EMOJI_CHOOSER(widget) && gtk_widget_get_mapped(widget);
         }) != nullptr;
}

// What an entry of the field's menu leaves, from the text the field held.
struct EntryCase {
  const char* name;
  const char* gtk_words;  // the toolkit's own words for it
  bool selects_first;     // acts on selected text: the whole text is selected before the menu opens
  std::string (*text_after)(const std::string& before);
  std::string (*clipboard_after)(const std::string& before);
  bool (*whole_selected_after)(const std::string& before);
  bool opens_emoji_chooser;

  friend void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }
};

std::string same(const std::string& before) { return before; }
std::string nothing(const std::string&) { return ""; }
std::string elsewhere(const std::string&) { return kElsewhere; }
std::string before_or_elsewhere(const std::string& before) {
  return before.empty() ? kElsewhere : before;
}
bool no(const std::string&) { return false; }
bool if_any(const std::string& before) { return !before.empty(); }

const EntryCase kEntries[] = {
    {"Cut", "Cu_t", true, nothing, before_or_elsewhere, no, false},
    {"Copy", "_Copy", true, same, before_or_elsewhere, if_any, false},
    {"Paste", "_Paste", false, [](const std::string& before) { return before + kElsewhere; },
     elsewhere, no, false},
    {"Delete", "_Delete", true, nothing, elsewhere, no, false},
    {"SelectAll", "Select _All", false, same, elsewhere, if_any, false},
    {"InsertEmoji", "Insert _Emoji", false, same, elsewhere, no, true},
};

struct FieldText {
  const char* name;
  const char* text;

  friend void PrintTo(const FieldText& c, std::ostream* out) { *out << c.name; }
};

const FieldText kTexts[] = {{"Empty", ""}, {"Osaka", "osaka"}};

class AddCityPointerTest : public WindowFixture {
 protected:
  // Opens the add-city popover by its button and types `text` in its field;
  // the field, or none (and a failure).
  GtkWidget* open_with(const std::string& text) {
    AppState state = two_cities();
    state.lang = "en";
    MainWindow& w = open(state);
    window_ = &w;
    give_x_focus(w.window.get());
    if (opening_of(Popover::addCity).open(w) == nullptr) return nullptr;
    GtkWidget* field = w.search.entry.get();
    EXPECT_TRUE(run_until([&] { return focus_within(w, field); })) << "the field has no focus";
    if (!text.empty()) run_command({"xdotool", "type", "--delay", "30", text});
    EXPECT_TRUE(run_until([&] { return text_of(field) == text; }))
        << "the field reads \"" << text_of(field) << "\"";
    return field;
  }

  MainWindow& w() { return *window_; }
  bool popover_open() { return gtk_widget_get_mapped(w().search.popover.get()); }

  // Typing goes on in the field, with the popover open.
  void expect_typing_goes_on(GtkWidget* field, const std::string& expected) {
    EXPECT_TRUE(focus_within(w(), field)) << "the focus is on " << focus_of(w());
    run_command({"xdotool", "type", "--delay", "30", "x"});
    EXPECT_TRUE(run_until([&] { return text_of(field) == expected; }))
        << "after typing \"x\" the field reads \"" << text_of(field) << "\"";
    EXPECT_TRUE(popover_open()) << "the add-city popover closed";
  }

  MainWindow* window_ = nullptr;
};

class FieldMenuByPointerTest
    : public AddCityPointerTest,
      public ::testing::WithParamInterface<std::tuple<EntryCase, FieldText>> {};

TEST_P(FieldMenuByPointerTest, TheEntryActsAndThePopoverStaysWithItsText) {
  const auto& [entry, start] = GetParam();
  const std::string before = start.text;
  put_on_clipboard_elsewhere(kElsewhere);
  GtkWidget* field = open_with(before);
  ASSERT_NE(field, nullptr);
  ASSERT_FALSE(HasFailure());
  if (entry.selects_first && !before.empty()) {
    press_keys(w().window.get(), "ctrl+a");
    ASSERT_TRUE(run_until([&] { return whole_text_selected(field); }));
  }

  click(field, 3);
  GtkWidget* menu = shown_field_popover(field);
  ASSERT_NE(menu, nullptr);
  GtkWidget* item = field_menu_entry(menu, entry.gtk_words);
  ASSERT_NE(item, nullptr) << "no entry " << entry.name;
  // Where the menu ends up once laid out, not where it was first mapped.
  settle();
  // With nothing to act on, the toolkit offers the entry insensitive: a
  // click on it must do no harm.
  const bool acts = gtk_widget_is_sensitive(item);
  click(item);

  if (acts) {
    ASSERT_TRUE(run_until([&] {
      return entry.opens_emoji_chooser ? emoji_chooser_shown(field) : !field_popover_shown(field);
    })) << (entry.opens_emoji_chooser ? "no emoji chooser" : "the menu never closed");
  }
  EXPECT_TRUE(popover_open()) << "the add-city popover closed";
  // A paste arrives once the clipboard's owner has answered.
  const std::string after = acts ? entry.text_after(before) : before;
  EXPECT_TRUE(run_until([&] { return text_of(field) == after; }))
      << "the field reads \"" << text_of(field) << "\", not \"" << after << "\"";
  EXPECT_EQ(read_clipboard("UTF8_STRING").out, acts ? entry.clipboard_after(before) : kElsewhere);
  const bool whole_selected = acts && entry.whole_selected_after(before);
  if (whole_selected) {
    EXPECT_TRUE(whole_text_selected(field)) << "the text is not selected";
  }
  if (field_popover_shown(field)) {
    press_keys(w().window.get(), "Escape");
    ASSERT_TRUE(run_until([&] { return !field_popover_shown(field); }));
  }
  expect_typing_goes_on(field, whole_selected ? "x" : after + "x");
}

INSTANTIATE_TEST_SUITE_P(Entries, FieldMenuByPointerTest,
                         ::testing::Combine(::testing::ValuesIn(kEntries),
                                            ::testing::ValuesIn(kTexts)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// The menu's card lies inside a transparent margin where its shadow is
// drawn; a press there is outside the menu, whatever lies under it.
TEST_F(AddCityPointerTest, AClickOnTheFieldMenusMarginClosesAtMostTheMenu) {
  GtkWidget* field = open_with("osaka");
  ASSERT_NE(field, nullptr);
  click(field, 3);
  GtkWidget* menu = shown_field_popover(field);
  ASSERT_NE(menu, nullptr);
  settle();
  GtkWidget* card = popover_card(menu);
  ASSERT_NE(card, menu) << "the menu has no card inside a margin";
  GtkNative* native = gtk_widget_get_native(menu);
  double dx = 0;
  double dy = 0;
  gtk_native_get_surface_transform(native, &dx, &dy);
  const graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0);
  graphene_point_t at;
  ASSERT_TRUE(gtk_widget_compute_point(card, GTK_WIDGET(native), &origin, &at));
  const int card_x = static_cast<int>(at.x + dx);
  const int card_y = static_cast<int>(at.y + dy);
  ASSERT_GE(card_x, 8) << "no margin left of the card";
  click_at(x_window_of(menu), card_x - 6, card_y + gtk_widget_get_height(card) / 2);
  settle();

  EXPECT_TRUE(popover_open()) << "the add-city popover closed";
  EXPECT_EQ(text_of(field), "osaka");
  if (field_popover_shown(field)) {
    press_keys(w().window.get(), "Escape");
    ASSERT_TRUE(run_until([&] { return !field_popover_shown(field); }));
  }
  expect_typing_goes_on(field, "osakax");
}

// A press outside closes the popover and goes no further, as a person
// expects of a menu: it neither selects the hour under it nor keeps the
// typed search for the next opening.
TEST_F(AddCityPointerTest, APressOutsideClosesItAndGoesNoFurther) {
  GtkWidget* field = open_with("osaka");
  ASSERT_NE(field, nullptr);
  click(visible_tile(w(), 0, 3));
  EXPECT_TRUE(run_until([&] { return !popover_open(); })) << "the popover stayed open";
  EXPECT_FALSE(w().engine.selection.has_value()) << "the press selected an hour";
  EXPECT_EQ(text_of(field), "");
  EXPECT_TRUE(focus_within(w(), w().header.add_button.get()))
      << "the focus is on " << focus_of(w());
}

TEST_F(AddCityPointerTest, ASecondClickOnItsButtonClosesIt) {
  ASSERT_NE(open_with("osaka"), nullptr);
  click(w().header.add_button.get());
  EXPECT_TRUE(run_until([&] { return !popover_open(); })) << "the popover stayed open";
  // Closed for good, not closed and opened again by the same click.
  settle();
  EXPECT_FALSE(popover_open());
}

TEST_F(AddCityPointerTest, TheFocusMovingOutClosesIt) {
  ASSERT_NE(open_with("osaka"), nullptr);
  ASSERT_TRUE(gtk_widget_grab_focus(w().header.menu_button.get()));
  EXPECT_TRUE(run_until([&] { return !popover_open(); })) << "the popover stayed open";
}

// Another window takes the X input focus, so this one turns inactive.
class OtherWindow {
 public:
  OtherWindow() : window_(gtk_window_new()) {
    gtk_window_set_title(GTK_WINDOW(window_), "elsewhere");
    gtk_window_set_default_size(GTK_WINDOW(window_), 200, 100);
    gtk_window_present(GTK_WINDOW(window_));
    EXPECT_TRUE(run_until([&] { return gtk_widget_get_mapped(window_); }));
    give_x_focus(window_);
  }
  ~OtherWindow() { gtk_window_destroy(GTK_WINDOW(window_)); }
  OtherWindow(const OtherWindow&) = delete;
  OtherWindow& operator=(const OtherWindow&) = delete;

 private:
  GtkWidget* window_;
};

// The field's own popovers make the window read inactive for a moment as
// they take their grab: only a window that stays inactive closes it.
TEST_F(AddCityPointerTest, TheWindowStayingInactiveClosesIt) {
  ASSERT_NE(open_with("osaka"), nullptr);
  GtkWindow* window = GTK_WINDOW(w().window.get());
  {
    const OtherWindow other;
    ASSERT_TRUE(run_until([&] { return !gtk_window_is_active(window); }));
    advance(kInactiveCloseMs - 1);
    EXPECT_TRUE(popover_open()) << "closed before the window stayed inactive";
  }
  give_x_focus(w().window.get());
  ASSERT_TRUE(run_until([&] { return gtk_window_is_active(window); }));
  advance(kInactiveCloseMs);
  EXPECT_TRUE(popover_open()) << "closed after the window came back";

  const OtherWindow other;
  ASSERT_TRUE(run_until([&] { return !gtk_window_is_active(window); }));
  advance(kInactiveCloseMs);
  EXPECT_TRUE(run_until([&] { return !popover_open(); })) << "the popover stayed open";
}

}  // namespace
}  // namespace tav
