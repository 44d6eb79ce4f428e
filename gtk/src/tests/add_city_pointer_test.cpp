// The add-city popover under the pointer and the keyboard, clicked as a
// hand clicks (every button held for a moment): every right click on the
// field opens its own context menu, each entry of that menu acts, the
// popover stays open with its text and the keyboard stays in the field; a
// click on the menu's shadow margin closes at most the menu; a click on a
// result as the pointer arrives is the result's; Tab and Shift+Tab go round
// inside it. Then the ways the popover does close: a press outside it, which
// leaves nothing behind, a second click on its button, the focus moving
// out, the window staying inactive. Driven through the X server with
// xdotool and xclip.
#include <adwaita.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>

#include "state/state.hpp"
#include "tests/popover_openings.hpp"
#include "tests/toolkit_complaints.hpp"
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

// The first result on screen: the list keeps its rows built, hidden while
// unused.
GtkWidget* first_result_shown(const MainWindow& w) {
  return find_widget(w.search.results_list.get(), [](GtkWidget* widget) {
    return GTK_IS_LIST_BOX_ROW(widget) && gtk_widget_get_mapped(widget);
  });
}

class AddCityPointerTest : public WindowFixture {
 protected:
  // Opens the add-city popover by its button and types `text` in its field;
  // the field, or none (and a failure).
  GtkWidget* open_with(const std::string& text, const char* lang = "en",
                       AppState state = two_cities()) {
    state.lang = lang;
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

// The first control under `root` that shows the pressed look.
GtkWidget* pressed_looking(GtkWidget* root) {
  return find_widget(root, [](GtkWidget* widget) {
    return (gtk_widget_get_state_flags(widget) & GTK_STATE_FLAG_ACTIVE) != 0;
  });
}

// Where a press outside the popover lands.
struct OutsideCase {
  const char* name;
  GtkWidget* (*target)(const MainWindow&);

  friend void PrintTo(const OutsideCase& c, std::ostream* out) { *out << c.name; }
};

const OutsideCase kOutside[] = {
    {"OnATile", [](const MainWindow& w) { return visible_tile(w, 0, 3); }},
    {"OnTheMainMenuButton", [](const MainWindow& w) { return w.header.menu_button.get(); }},
};

class PressOutsideTest : public AddCityPointerTest,
                         public ::testing::WithParamInterface<OutsideCase> {};

// A press outside closes the popover and goes no further, as a person
// expects of a menu: it neither acts on the control under it nor keeps the
// typed search for the next opening; nothing is left looking pressed, the
// keyboard is back on the button that opened it, and the next click is the
// person's.
TEST_P(PressOutsideTest, ClosesItAndLeavesNothingBehind) {
  GtkWidget* field = open_with("osaka");
  ASSERT_NE(field, nullptr);
  const ToolkitComplaints complaints;
  const AppState before = w().engine.state;
  click(GetParam().target(w()));
  EXPECT_TRUE(run_until([&] { return !popover_open(); })) << "the popover stayed open";
  EXPECT_FALSE(w().engine.selection.has_value()) << "the press selected an hour";
  EXPECT_EQ(w().engine.state, before);
  EXPECT_FALSE(gtk_widget_get_mapped(popover_of(w().header.menu_button.get())))
      << "the press opened the main menu";
  EXPECT_EQ(text_of(field), "");
  EXPECT_TRUE(focus_within(w(), w().header.add_button.get()))
      << "the focus is on " << focus_of(w());
  GtkWidget* pressed = pressed_looking(w().window.get());
  EXPECT_EQ(pressed, nullptr) << G_OBJECT_TYPE_NAME(pressed) << " looks pressed";

  select_an_hour(w());
  EXPECT_THAT(complaints.messages(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Targets, PressOutsideTest, ::testing::ValuesIn(kOutside),
                         [](const auto& info) { return std::string(info.param.name); });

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

// With no window manager the X input focus may rest on the root window:
// keys go to the window under the pointer, the popover, and clicks still
// reach it, while the window reads inactive. The person is still here: the
// popover stays, every right click opens the field's menu, typing goes on
// in the field, and a click on a result adds it.
TEST_F(AddCityPointerTest, StaysWhileKeysStillComeToAWindowThatReadsInactive) {
  GtkWidget* field = open_with("osaka");
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(run_until([&] { return first_result_shown(w()) != nullptr; }));
  settle();
  const auto [x, y] = x_middle_of(first_result_shown(w()));
  const unsigned long popover = x_window_of(field);
  move_pointer(popover, x, y);
  // Keys now go to the window under the pointer: the popover.
  Display* display = gdk_x11_display_get_xdisplay(gtk_widget_get_display(field));
  XSetInputFocus(display, DefaultRootWindow(display), RevertToParent, CurrentTime);
  XSync(display, False);
  GtkWindow* window = GTK_WINDOW(w().window.get());
  ASSERT_TRUE(run_until([&] { return !gtk_window_is_active(window); }))
      << "the window still reads active";
  advance(kInactiveCloseMs);
  ASSERT_TRUE(popover_open()) << "closed while the pointer rests on it";

  const auto [field_x, field_y] = x_middle_of(field);
  std::string opened;
  for (int i = 0; i < 3; ++i) {
    press_on_arrival(popover, field_x + 2 * i, field_y, 3);
    const bool shown = run_until([&] { return field_popover_shown(field); });
    opened += shown ? 'M' : 'N';
    advance(kInactiveCloseMs);
    if (shown) {
      run_command({"xdotool", "key", "Escape"});
      ASSERT_TRUE(run_until([&] { return !field_popover_shown(field); }));
    }
    advance(kInactiveCloseMs);
    ASSERT_TRUE(popover_open()) << "closed after right click " << i + 1;
  }
  EXPECT_EQ(opened, "MMM");
  run_command({"xdotool", "type", "--delay", "30", "x"});
  EXPECT_TRUE(run_until([&] { return text_of(field) == "osakax"; }))
      << "the field reads \"" << text_of(field) << "\"";
  run_command({"xdotool", "key", "BackSpace"});
  ASSERT_TRUE(run_until([&] { return text_of(field) == "osaka"; }));
  settle();

  const std::size_t cities = w().engine.state.cities.size();
  const auto [result_x, result_y] = x_middle_of(first_result_shown(w()));
  press_on_arrival(popover, result_x, result_y);
  EXPECT_TRUE(run_until([&] { return w().engine.state.cities.size() == cities + 1; }))
      << "the result was not added";
}

// Each language, as a test case's name.
const char* const kLanguages[] = {"en", "ar"};

std::string language_name(const ::testing::TestParamInfo<const char*>& info) {
  return info.param;
}

class RightClickTest : public AddCityPointerTest, public ::testing::WithParamInterface<const char*> {};

// A person who sees no menu presses Escape to be sure, which empties the
// field: every right click must open it, the first in a fresh window too,
// however long the button is held and however the pointer came.
TEST_P(RightClickTest, EveryRightClickOpensTheFieldsMenu) {
  GtkWidget* field = open_with("osaka", GetParam());
  ASSERT_NE(field, nullptr);
  const auto [field_x, field_y] = x_middle_of(field);
  const unsigned long popover = x_window_of(field);
  const auto [tile_x, tile_y] = x_middle_of(visible_tile(w(), 1, 3));
  const unsigned long window = x_window_of(w().window.get());
  const char* const holds[] = {"0.12", "0.05", "0.5", "1.5", "0.2"};
  std::string opened;
  for (int i = 0; i < 10; ++i) {
    // Every other click comes from over the window beneath, pressed as the
    // pointer arrives; the others from beside the last one.
    if (i % 2 == 1) move_pointer(window, tile_x, tile_y);
    press_on_arrival(popover, field_x - 20 + 4 * i, field_y, 3, holds[i % 5]);
    const bool shown = run_until([&] { return field_popover_shown(field); });
    opened += shown ? 'M' : 'N';
    if (!shown) continue;
    // Escape to the menu, as the person's keyboard sends it: no change of
    // the X input focus first.
    run_command({"xdotool", "key", "Escape"});
    ASSERT_TRUE(run_until([&] { return !field_popover_shown(field); })) << "the menu stayed open";
    ASSERT_TRUE(popover_open()) << "the add-city popover closed after click " << i;
  }
  EXPECT_EQ(opened, "MMMMMMMMMM");
  EXPECT_EQ(text_of(field), "osaka");
  expect_typing_goes_on(field, "osakax");
}

INSTANTIATE_TEST_SUITE_P(Languages, RightClickTest, ::testing::ValuesIn(kLanguages), language_name);

struct TabCase {
  const char* name;
  const char* lang;
  const char* typed;  // into the field first: results to go round, or none

  friend void PrintTo(const TabCase& c, std::ostream* out) { *out << c.name; }
};

const TabCase kTabCases[] = {
    {"EnglishWithResults", "en", "osaka"},
    {"ArabicWithResults", "ar", "osaka"},
    {"EnglishEmpty", "en", ""},
};

class TabTest : public AddCityPointerTest, public ::testing::WithParamInterface<TabCase> {};

// As in a popover that takes a grab: past the last control the keyboard
// comes back to the first, never out to the rows beneath, where Return
// would act on a control the person never saw take the focus.
TEST_P(TabTest, TabAndShiftTabGoRoundInsideIt) {
  GtkWidget* field = open_with(GetParam().typed, GetParam().lang);
  ASSERT_NE(field, nullptr);
  if (*GetParam().typed != '\0') {
    ASSERT_TRUE(run_until([&] { return gtk_widget_get_visible(w().search.results_list.get()); }));
  }
  GtkWidget* popover = w().search.popover.get();
  for (const char* key : {"Tab", "shift+Tab"}) {
    SCOPED_TRACE(key);
    bool came_round = false;
    for (int i = 0; i < 8 && !HasFatalFailure(); ++i) {
      press_keys(w().window.get(), key);
      ASSERT_TRUE(popover_open()) << "closed after " << i + 1 << " presses";
      ASSERT_TRUE(focus_within(w(), popover))
          << "after " << i + 1 << " presses the focus is on " << focus_of(w());
      came_round = came_round || focus_within(w(), field);
    }
    EXPECT_TRUE(came_round) << "the keyboard never came back to the field";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TabTest, ::testing::ValuesIn(kTabCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The window's own control that lies beneath `x`, `y` of the X window of a
// popover, or none.
GtkWidget* control_beneath(const MainWindow& w, unsigned long popover_xid, int x, int y) {
  Display* display = gdk_x11_display_get_xdisplay(gtk_widget_get_display(w.window.get()));
  int window_x = 0;
  int window_y = 0;
  Window child = 0;
  XTranslateCoordinates(display, popover_xid, x_window_of(w.window.get()), x, y, &window_x,
                        &window_y, &child);
  double dx = 0;
  double dy = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(w.window.get()), &dx, &dy);
  GtkWidget* picked =
      gtk_widget_pick(w.window.get(), window_x - dx, window_y - dy, GTK_PICK_DEFAULT);
  while (picked != nullptr && !GTK_IS_BUTTON(picked)) picked = gtk_widget_get_parent(picked);
  return picked;
}

// A point of `result` (in its X window) with a control of the rows beneath
// it, as the home city's remove button lay beneath a result for a person.
std::optional<std::pair<int, int>> point_over_a_row_control(const MainWindow& w,
                                                            GtkWidget* result) {
  const auto [middle_x, middle_y] = x_middle_of(result);
  const int width = gtk_widget_get_width(result);
  const unsigned long xid = x_window_of(result);
  for (int x = middle_x - width / 2 + 4; x < middle_x + width / 2 - 4; x += 4) {
    GtkWidget* beneath = control_beneath(w, xid, x, middle_y);
    if (beneath != nullptr && gtk_widget_is_ancestor(beneath, w.rows.rows_box.get())) {
      return std::pair{x, middle_y};
    }
  }
  return std::nullopt;
}

struct ResultCase {
  const char* typed;
  const char* city;  // the first result's

  friend void PrintTo(const ResultCase& c, std::ostream* out) { *out << c.typed; }
};

const ResultCase kResults[] = {{"osaka", "Osaka"}, {"madrid", "Madrid"}, {"cairo", "Cairo"}};

class ResultClickTest : public AddCityPointerTest,
                        public ::testing::WithParamInterface<ResultCase> {};

// A hand clicks while the pointer is still arriving: the press comes at
// once after the motion from the window onto the result, over a control of
// the window beneath. It is the result's: the city is added, and nothing
// beneath is pressed or takes the keyboard.
TEST_P(ResultClickTest, APressAsThePointerArrivesIsTheResults) {
  GtkWidget* field = open_with(GetParam().typed, "en", six_cities());
  ASSERT_NE(field, nullptr);
  const std::size_t cities = w().engine.state.cities.size();
  ASSERT_TRUE(run_until([&] { return first_result_shown(w()) != nullptr; }));
  settle();
  GtkWidget* first = first_result_shown(w());
  const auto point = point_over_a_row_control(w(), first);
  ASSERT_TRUE(point.has_value()) << "no control of the rows lies beneath the first result";
  const ToolkitComplaints complaints;
  const auto [tile_x, tile_y] = x_middle_of(visible_tile(w(), 1, 5));
  move_pointer(x_window_of(w().window.get()), tile_x, tile_y);
  press_on_arrival(x_window_of(first), point->first, point->second);

  EXPECT_TRUE(run_until([&] { return w().engine.state.cities.size() == cities + 1; }))
      << "nothing added; the focus is on " << focus_of(w());
  if (w().engine.state.cities.size() == cities + 1) {
    EXPECT_EQ(w().engine.state.cities.back().name, GetParam().city);
  }
  EXPECT_EQ(w().engine.state.cities.front().name, "Berlin");
  GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(w().window.get()));
  EXPECT_FALSE(focus != nullptr && gtk_widget_is_ancestor(focus, w().rows.rows_box.get()))
      << "the keyboard went to " << focus_of(w()) << " in the rows beneath";
  GtkWidget* pressed = pressed_looking(w().window.get());
  EXPECT_EQ(pressed, nullptr) << G_OBJECT_TYPE_NAME(pressed) << " looks pressed";
  EXPECT_THAT(complaints.messages(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Results, ResultClickTest, ::testing::ValuesIn(kResults),
                         [](const auto& info) { return std::string(info.param.typed); });

}  // namespace
}  // namespace tav
