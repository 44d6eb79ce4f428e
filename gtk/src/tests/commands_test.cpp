// The window's commands on a virtual display: settings, cities, tags, reset
// with undo, the menus, the about dialog and web links. Each is driven
// through its action or command and, where a person would use it, with the
// pointer and the keyboard (xdotool) on the real window.
#include <adwaita.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analytics.hpp"
#include "analytics/test_collector.hpp"
#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "lib/gobject_ptr.hpp"
#include "state/state.hpp"
#include "tests/window_fixture.hpp"
#include "usage_sender.hpp"
#include "view/view_position.hpp"
#include "window/main_window.hpp"
#include "window/render_rows.hpp"
#include "window/state_commands.hpp"
#include "window/web_links.hpp"
#include "zone/zone.hpp"

// Last: Xlib's macros (None, Bool) would break the test framework's headers.
#include <gdk/x11/gdkx.h>

namespace tav {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Json = nlohmann::ordered_json;
using namespace testing_window;

// Reads the whole file in binary mode, so bytes compare exactly with serialize_state's output. A
// file that cannot be opened gives an empty string, not an error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}


// ---- the real window, driven like a person --------------------------------

std::string run_command(const std::string& command) {
  // Runs `command` synchronously, split into arguments the way a shell would, and returns what it
  // printed on standard output (empty when nothing came back). Failures are recorded with EXPECT
  // rather than ASSERT, because ASSERT cannot be used in a function that returns a value; the
  // caller carries on with whatever output there was.
  g_autofree char* out = nullptr;
  g_autofree char* err = nullptr;
  int status = 0;
  GError* error = nullptr;
  const bool ran = g_spawn_command_line_sync(command.c_str(), &out, &err, &status, &error);
  EXPECT_TRUE(ran) << command << ": " << (error != nullptr ? error->message : "");
  g_clear_error(&error);
  // A command that ran but exited non-zero (for example xdotool refusing its arguments) is also a
  // failure, reported with its standard error.
  EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << command << ": " << (err ? err : "");
  return out != nullptr ? out : "";
}

// The screen position of a surface's top-left corner, as the X server has it.
std::pair<int, int> surface_origin(GdkSurface* surface) {
  // Asks the X server through xwininfo for the window behind this surface and reads the two
  // absolute coordinates out of its text output.
  const std::string info =
      run_command("xwininfo -id " + std::to_string(gdk_x11_surface_get_xid(surface)));
  // stoi skips the spaces after the key and stops at the line's end: "Absolute upper-left X:  120"
  // gives 120. A missing key records a failure and counts as 0.
  auto number_after = [&info](const std::string& key) {
    const std::size_t at = info.find(key);
    EXPECT_NE(at, std::string::npos) << info;
    return at == std::string::npos ? 0 : std::stoi(info.substr(at + key.size()));
  };
  return {number_after("Absolute upper-left X:"), number_after("Absolute upper-left Y:")};
}

// Sums three offsets to get the screen point a pointer click must hit. These are the surface's
// screen origin, the native widget's offset inside its surface (gtk_native_get_surface_transform),
// and the widget's bounds inside the native widget. Example: origin (100, 50), transform (12, 8),
// bounds x 20, width 40 → x = 100 + int(12 + 20 + 20) = 152.
std::pair<int, int> centre_on_screen(GtkWidget* widget) {
  GtkNative* native = gtk_widget_get_native(widget);
  graphene_rect_t bounds;
  EXPECT_TRUE(gtk_widget_compute_bounds(widget, GTK_WIDGET(native), &bounds));
  double dx = 0;
  double dy = 0;
  gtk_native_get_surface_transform(native, &dx, &dy);
  const auto [x, y] = surface_origin(gtk_native_get_surface(native));
  return {x + static_cast<int>(dx + bounds.origin.x + bounds.size.width / 2),
          y + static_cast<int>(dy + bounds.origin.y + bounds.size.height / 2)};
}

void xdotool(const std::string& arguments) { run_command("xdotool " + arguments); }

// Waits until the widget is mapped and settles before measuring it, since an unmapped or
// still-moving widget has no final position. It settles again afterwards so the click's handlers
// have run when it returns.
void click(GtkWidget* widget) {
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(widget); })) << "never shown";
  settle();
  const auto [x, y] = centre_on_screen(widget);
  xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  settle();
}

// Types into the widget that has the keyboard focus.
void type_text(const std::string& text) {
  // Quoting keeps the text one argument to xdotool, so leading, trailing and inner spaces are
  // typed too (the tag test types "  Ana Lee  " to check trimming). `--delay 20` waits 20 ms
  // between keystrokes.
  g_autofree char* quoted = g_shell_quote(text.c_str());
  xdotool(std::string("type --delay 20 ") + quoted);
  settle();
}

// `key` takes key names and combinations such as "Return" or "shift+Return", not text.
void press_key(const std::string& key) {
  xdotool("key " + key);
  settle();
}

// Opens a menu button's menu with the pointer and clicks the entry showing `text`.
void choose_from_menu(GtkWidget* menu_button, const std::string& text) {
  // The entry is looked up only after the menu is open, polling until a shown label with `text`
  // appears; the assignment inside the lambda keeps the widget found on the last poll.
  click(menu_button);
  GtkWidget* popover = popover_of(menu_button);
  GtkWidget* entry = nullptr;
  ASSERT_TRUE(run_until([&] { return (entry = shown_label(popover, text)) != nullptr; }))
      << "no menu entry " << text;
  click(entry);
}

// ---- menu models ----------------------------------------------------------

std::string item_text(GMenuModel* model, int item, const char* attribute) {
  g_autofree char* text = nullptr;
  if (!g_menu_model_get_item_attribute(model, item, attribute, "s", &text)) return "<none>";
  return text;
}

// g_menu_model_get_item_link hands back a new reference (or null when the item has no section
// link); adopt_object takes ownership of it so it is released with the pointer.
GObjectPtr<GMenuModel> section(GMenuModel* model, int item) {
  return adopt_object(g_menu_model_get_item_link(model, item, G_MENU_LINK_SECTION));
}

const Language& arabic() { return language_by_code("ar"); }

// Goes through the window's own action group, so names are given without the "win." prefix that
// gtk_widget_activate_action needs.
void activate_action(const MainWindowPtr& w, const char* action, GVariant* parameter) {
  g_action_group_activate_action(G_ACTION_GROUP(w->window.get()), action, parameter);
}

std::string action_state_of(const MainWindowPtr& w, const char* action) {
  // The state is a new reference and must be a string-typed variant; this is only used for the
  // string-valued radio actions clock, theme and lang.
  GVariant* state = g_action_group_get_action_state(G_ACTION_GROUP(w->window.get()), action);
  std::string text = g_variant_get_string(state, nullptr);
  g_variant_unref(state);
  return text;
}

// Whether the keyboard focus is on the widget or inside it (an entry's text).
bool focus_within(GtkWidget* widget) {
  // gtk_widget_is_ancestor(focus, widget) is true when `widget` contains the focus. An entry's
  // keyboard focus sits on its inner text widget, so comparing with the entry alone would miss it.
  GtkWidget* focus = gtk_root_get_focus(gtk_widget_get_root(widget));
  return focus != nullptr && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

// ---- the fixture ----------------------------------------------------------

class CommandsTest : public WindowFixture {
 protected:
  // About windows are separate toplevels, so they are destroyed here; otherwise one left over
  // would be counted by the next test's about_windows().
  void TearDown() override {
    close_about_windows();
    WindowFixture::TearDown();
  }

  // Saves `state` as the file the window started from, then opens the window.
  MainWindow& open(const AppState& state) {
    // save_state gives a false value on success. The window then starts from exactly this file,
    // which the command cases compare with serialize_state(initial).
    EXPECT_FALSE(save_state(state, state_file()));
    MainWindow& w = WindowFixture::open(state);
    settle();
    return w;
  }

  void activate(const char* action, GVariant* parameter) {
    activate_action(window_, action, parameter);
  }

  std::string action_state(const char* action) { return action_state_of(window_, action); }

  // Scans every toplevel GTK knows of and keeps the about windows. Each item's reference from
  // g_list_model_get_item is released at the end of its iteration; the raw pointers stay usable
  // while the windows remain toplevels.
  std::vector<GtkWidget*> about_windows() {
    std::vector<GtkWidget*> found;
    GListModel* toplevels = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
      auto window = adopt_object(static_cast<GtkWidget*>(g_list_model_get_item(toplevels, i)));
      if (ADW_IS_ABOUT_WINDOW(window.get())) found.push_back(window.get());
    }
    return found;
  }

  void close_about_windows() {
    for (GtkWidget* about : about_windows()) gtk_window_destroy(GTK_WINDOW(about));
  }
};

// The default city list under a Berlin home. The cases below rely on its order: row 1 San
// Francisco, row 2 New York, row 5 Tokyo, six rows in all.
AppState berlin_defaults() { return default_state("Europe/Berlin"); }

// ---- state commands -------------------------------------------------------

struct CommandCase {
  const char* name;
  std::function<void(AppState&)> prepare_state;              // before the window opens
  std::function<void(const MainWindowPtr&)> prepare_window;  // after it opened
  std::function<void(const MainWindowPtr&)> run;             // the command
  std::function<void(AppState&)> expect;                     // the saved state after it
  // Receives the window and the analytics events recorded during the command, as (event name,
  // properties) pairs in the order sent.
  std::function<void(MainWindow&, const std::vector<std::pair<std::string, Json>>&)> check;
};

TEST_F(CommandsTest, EachCommandChangesTheWindowAndSavesTheFileOnce) {
  // Longer than the 24-character tag limit: 30 'x' are expected to be saved as their first 24.
  const std::string thirty_letters(30, 'x');
  const std::vector<CommandCase> cases = {
      {"24-hour clock", nullptr, nullptr,
       [](const MainWindowPtr& w) { activate_action(w, "clock", g_variant_new_string("24")); },
       [](AppState& s) { s.hour12 = false; },
       [](MainWindow& w, const auto&) {
         // Row 0's time must have neither AM nor PM, yet still look like a time, so an empty label
         // cannot pass.
         EXPECT_THAT(label_text(w.rows.rows[0].time.get()),
                     ::testing::Not(::testing::ContainsRegex("[AP]M")));
         EXPECT_THAT(label_text(w.rows.rows[0].time.get()),
                     ::testing::ContainsRegex("[0-9]:[0-9]"));
       }},
      {"12-hour clock", [](AppState& s) { s.hour12 = false; }, nullptr,
       [](const MainWindowPtr& w) { activate_action(w, "clock", g_variant_new_string("12")); },
       [](AppState& s) { s.hour12 = true; },
       [](MainWindow& w, const auto&) {
         EXPECT_THAT(label_text(w.rows.rows[0].time.get()), ::testing::ContainsRegex("[AP]M"));
       }},
      {"dark theme", nullptr, nullptr,
       [](const MainWindowPtr& w) { activate_action(w, "theme", g_variant_new_string("dark")); },
       [](AppState& s) { s.theme = Theme::dark; },
       [](MainWindow&, const auto&) {
         EXPECT_EQ(adw_style_manager_get_color_scheme(adw_style_manager_get_default()),
                   ADW_COLOR_SCHEME_FORCE_DARK);
         EXPECT_TRUE(adw_style_manager_get_dark(adw_style_manager_get_default()));
       }},
      {"theme back to the system's", [](AppState& s) { s.theme = Theme::light; }, nullptr,
       [](const MainWindowPtr& w) { activate_action(w, "theme", g_variant_new_string("system")); },
       [](AppState& s) { s.theme.reset(); },
       [](MainWindow&, const auto&) {
         EXPECT_EQ(adw_style_manager_get_color_scheme(adw_style_manager_get_default()),
                   ADW_COLOR_SCHEME_DEFAULT);
       }},
      {"Arabic", nullptr, nullptr,
       [](const MainWindowPtr& w) { activate_action(w, "lang", g_variant_new_string("ar")); },
       [](AppState& s) { s.lang = "ar"; },
       [](MainWindow& w, const auto& events) {
         // Arabic flips the default text direction for the whole toolkit, and the last event names
         // the chosen language.
         EXPECT_EQ(gtk_widget_get_default_direction(), GTK_TEXT_DIR_RTL);
         EXPECT_EQ(label_text(w.header.lang_label.get()), arabic().shortLabel);
         ASSERT_FALSE(events.empty());
         EXPECT_EQ(events.back().first, "language_changed");
         EXPECT_EQ(events.back().second, (Json{{"language", "ar"}}));
       }},
      {"automatic language", [](AppState& s) { s.lang = "ar"; }, nullptr,
       [](const MainWindowPtr& w) { activate_action(w, "lang", g_variant_new_string("auto")); },
       [](AppState& s) { s.lang = "auto"; },
       [](MainWindow&, const auto& events) {
         EXPECT_EQ(gtk_widget_get_default_direction(), GTK_TEXT_DIR_LTR);
         ASSERT_FALSE(events.empty());
         EXPECT_EQ(events.back().second, (Json{{"language", "auto"}}));
       }},
      {"make New York home", nullptr, nullptr, [](const MainWindowPtr& w) { make_home_city(w, 2); },
       [](AppState& s) { s.home = 2; },
       [](MainWindow& w, const auto&) {
         // The timeline's zone follows the home city. The home row has no make-home button (a null
         // pointer), while Berlin's row, no longer home, gets one.
         EXPECT_EQ(w.engine.timeline.zone, "America/New_York");
         EXPECT_FALSE(w.rows.rows[2].make_home);  // the home row offers no make-home button
         EXPECT_TRUE(w.rows.rows[0].make_home);
       }},
      {"remove San Francisco", nullptr, nullptr,
       [](const MainWindowPtr& w) { remove_city_row(w, 1); },
       [](AppState& s) { s.cities.erase(s.cities.begin() + 1); },
       [](MainWindow& w, const auto& events) {
         EXPECT_EQ(w.rows.rows.size(), 5u);
         ASSERT_FALSE(events.empty());
         EXPECT_EQ(events.back().first, "tool_city_removed");
         // The event counts the cities left after the removal: six before, five after.
         EXPECT_EQ(events.back().second, (Json{{"cities", 5}}));
       }},
      {"remove the last city", [](AppState& s) { s.cities.resize(1); }, nullptr,
       [](const MainWindowPtr& w) { remove_city_row(w, 0); }, [](AppState& s) { s.cities.clear(); },
       [](MainWindow& w, const auto& events) {
         // With no city left the stack shows its "empty" page instead of the rows.
         EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(w.rows.stack.get())), "empty");
         EXPECT_EQ(events.back().second, (Json{{"cities", 0}}));
       }},
      {"team tag, trimmed", nullptr, nullptr,
       [](const MainWindowPtr& w) { add_tag_from_form(w, 0, TagKind::Team, "  Platform team \t"); },
       [](AppState& s) {
         // Spaces and the tab around the typed label are trimmed before it is stored.
         s.cities[0].tags.push_back({TagKind::Team, "Platform team"});
       },
       [](MainWindow& w, const auto&) {
         ASSERT_EQ(w.rows.rows[0].tag_buttons.size(), 1u);
         EXPECT_TRUE(gtk_widget_has_css_class(w.rows.rows[0].tag_buttons[0].get(), "team"));
       }},
      {"person tag cut to 24 characters", nullptr, nullptr,
       [thirty_letters](const MainWindowPtr& w) {
         add_tag_from_form(w, 0, TagKind::Person, thirty_letters);
       },
       [thirty_letters](AppState& s) {
         s.cities[0].tags.push_back({TagKind::Person, thirty_letters.substr(0, 24)});
       },
       nullptr},
      {"blank tag refused, still saved", nullptr, nullptr,
       [](const MainWindowPtr& w) {
         // The form is shown first so the refusal is seen to close it again: nothing is added, the
         // form is hidden and no row is marked as holding it.
         show_tag_form(*w, 0);
         add_tag_from_form(w, 0, TagKind::Person, "   ");
       },
       [](AppState&) {},
       [](MainWindow& w, const auto&) {
         EXPECT_TRUE(w.rows.rows[0].tag_buttons.empty());
         EXPECT_FALSE(gtk_widget_get_visible(w.rows.rows[0].tag_form.get()));
         EXPECT_FALSE(w.rows.tag_form_row);
       }},
      {"remove New York's first tag", nullptr, nullptr,
       [](const MainWindowPtr& w) { remove_tag(w, 2, 0); },
       [](AppState& s) { s.cities[2].tags.erase(s.cities[2].tags.begin()); },
       [](MainWindow& w, const auto&) { EXPECT_EQ(w.rows.rows[2].tag_buttons.size(), 1u); }},
      {"tag position out of range", nullptr, nullptr,
       [](const MainWindowPtr& w) { remove_tag(w, 2, 7); }, [](AppState&) {}, nullptr},
      {"keep the temporary row", nullptr,
       [](const MainWindowPtr& w) {
         // A place not among the cities, selected 40 hours after the timeline's start for one
         // hour; render_rows then shows it as a temporary seventh row (index 6) with a keep
         // button.
         const Instant start = w->engine.timeline.start + 40 * kMsPerHour;
         select_place_time(w->engine, QueryPlace{"Lima", "America/Lima", "Peru"}, start,
                           start + kMsPerHour);
         render_rows(w);
       },
       [](const MainWindowPtr& w) { keep_temporary_city(w); },
       [](AppState& s) { s.cities.push_back(new_city_entry("Lima", "America/Lima")); },
       [](MainWindow& w, const auto& events) {
         EXPECT_EQ(w.rows.rows.size(), 7u);
         EXPECT_FALSE(w.rows.rows[6].keep_button);
         ASSERT_TRUE(w.engine.selection);
         EXPECT_EQ(w.engine.selection->row, 6u);  // the selection stays on the kept city
         ASSERT_FALSE(events.empty());
         EXPECT_EQ(events.back().first, "tool_city_added");
         // "source" reports that the city came from a time selection; "cities" is the count after
         // keeping it, 6 + 1 = 7.
         EXPECT_EQ(events.back().second,
                   (Json{{"zone", "America/Lima"}, {"source", "time"}, {"cities", 7}}));
       }},
      {"the empty page's offer", [](AppState& s) { s.cities.clear(); }, nullptr,
       [](const MainWindowPtr& w) {
         // The empty page's offer is the button carrying the "primary" class; it is clicked by
         // emitting its signal, not with the pointer.
         GtkWidget* offer = find_widget(w->rows.empty_box.get(), [](GtkWidget* b) {
           return GTK_IS_BUTTON(b) && gtk_widget_has_css_class(b, "primary");
         });
         ASSERT_NE(offer, nullptr);
         g_signal_emit_by_name(offer, "clicked");
       },
       [](AppState& s) { s.cities = {home_city_for_zone("Europe/Berlin")}; },
       [](MainWindow& w, const auto&) {
         EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(w.rows.stack.get())), "rows");
         EXPECT_EQ(w.rows.rows.size(), 1u);
       }},
  };

  // Each case starts from the Berlin defaults on a fresh window. SCOPED_TRACE adds the case's name
  // to any failure inside the iteration.
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    AppState initial = berlin_defaults();
    if (c.prepare_state) c.prepare_state(initial);
    open(initial);
    if (c.prepare_window) c.prepare_window(window_);
    // The saved file must equal the serialization of the starting state, so the comparison after
    // the command is between like and like.
    const std::string before = read_file(state_file());
    ASSERT_EQ(before, serialize_state(initial));
    // Gone before the command, so the file after it shows the command saved.
    fs::remove(state_file());
    // Only the command's own events are left for check.
    events_.events.clear();

    c.run(window_);
    settle();
    // The expected state is the starting one with the case's change applied; a case whose expect
    // does nothing ("tag position out of range", "blank tag refused") expects the state unchanged.
    AppState expected = initial;
    c.expect(expected);
    // The file was removed before the command, so this holds only if the command wrote it again,
    // even when it changed nothing.
    EXPECT_EQ(read_file(state_file()), serialize_state(expected));
    EXPECT_EQ(window_->engine.state, expected);
    if (c.check) c.check(*window_, events_.events);
    // TearDown then SetUp give the next case a new window; after the last case the framework's own
    // TearDown still finds a fixture to close.
    TearDown();
    SetUp();
  }
}

// The radio actions' states are read from the loaded file at start-up: a 24-hour clock shows as
// "24", the light theme as "light", Arabic as "ar".
TEST_F(CommandsTest, TheRadioActionsFollowTheSavedState) {
  AppState state = berlin_defaults();
  state.hour12 = false;
  state.theme = Theme::light;
  state.lang = "ar";
  open(state);
  EXPECT_EQ(action_state("clock"), "24");
  EXPECT_EQ(action_state("theme"), "light");
  EXPECT_EQ(action_state("lang"), "ar");

  activate("clock", g_variant_new_string("12"));
  activate("theme", g_variant_new_string("dark"));
  activate("lang", g_variant_new_string("en"));
  EXPECT_EQ(action_state("clock"), "12");
  EXPECT_EQ(action_state("theme"), "dark");
  EXPECT_EQ(action_state("lang"), "en");
  // A text that names no theme follows the system, and the marks say so.
  activate("theme", g_variant_new_string("sepia"));
  // Besides the action's mark, the stored theme is cleared, the same as choosing the system's.
  EXPECT_EQ(action_state("theme"), "system");
  EXPECT_EQ(window_->engine.state.theme, std::nullopt);
  // An unknown language code is the environment's choice.
  activate("lang", g_variant_new_string("xx"));
  // The code "xx" is unknown, so the action's state is "auto".
  EXPECT_EQ(action_state("lang"), "auto");
}

// Anyone on the session bus can activate a window action with any
// parameter; a GLib critical here would become a crash report.
TEST_F(CommandsTest, AMissingOrMistypedParameterDoesNothing) {
  open(berlin_defaults());
  const std::string before = read_file(state_file());
  fs::remove(state_file());
  // Each string-valued action is tried with no parameter and with an int32 and a boolean one; none
  // may change anything.
  for (const char* action : {"clock", "theme", "lang"}) {
    SCOPED_TRACE(action);
    activate(action, nullptr);
    activate(action, g_variant_new_int32(24));
    activate(action, g_variant_new_boolean(TRUE));
    // Activation through the widget with the "win." prefix must still find the action and report
    // it handled.
    EXPECT_TRUE(gtk_widget_activate_action(window_->window.get(),
                                           (std::string("win.") + action).c_str(), nullptr));
  }
  // The plain actions take no parameter, and ignore one.
  activate("reset", g_variant_new_string("now"));
  settle();
  // The file was removed before these activations, so its absence shows no command saved.
  EXPECT_FALSE(fs::exists(state_file())) << "a command ran";
  // The reset confirmation stays closed: a parameter given to "reset" is not taken as a request to
  // open it.
  EXPECT_FALSE(gtk_widget_get_visible(window_->reset.popover.get()));
  // The defaults from berlin_defaults: 12-hour clock, system theme, automatic language.
  EXPECT_EQ(action_state("clock"), "12");
  EXPECT_EQ(action_state("theme"), "system");
  EXPECT_EQ(action_state("lang"), "auto");
  // Ensures the file existed before it was removed, so its absence above means something.
  EXPECT_FALSE(before.empty());
}

// Measured as the instant of the first visible tile rather than the tile index: Tokyo's timeline
// numbers its tiles differently, yet the same moment stays at the left edge.
TEST_F(CommandsTest, MakingAnotherZoneHomeKeepsTheFirstVisibleInstant) {
  MainWindow& w = open(berlin_defaults());
  const Instant first_before = tile_start(w.engine.timeline, strip_eff_first(*w.strips));
  make_home_city(window_, 5);  // Tokyo
  settle();
  EXPECT_EQ(w.engine.timeline.zone, "Asia/Tokyo");
  EXPECT_EQ(tile_start(w.engine.timeline, strip_eff_first(*w.strips)), first_before);
  // A home in the same zone leaves the position alone.
  const std::uint32_t position = strip_eff_first(*w.strips);
  // Osaka is added to the state directly and the rows redrawn, giving a seventh row (index 6) in
  // Tokyo's zone.
  w.engine.state.cities.push_back(CityEntry{"Osaka", "Asia/Tokyo", {}});
  render_rows(window_);
  make_home_city(window_, 6);
  settle();
  EXPECT_EQ(strip_eff_first(*w.strips), position);
}

// The notice of a failed save stays until a later save succeeds or the user
// closes it: the short notices' 1.5 s were easily missed, and the change
// lasts only until the window closes.
TEST_F(CommandsTest, AFailedSaveIsShownUntilASaveSucceedsOrTheNoticeIsClosed) {
  MainWindow& w = open(berlin_defaults());
  // The state file's folder cannot be made: a plain file is in its way.
  const fs::path blocker = dir_ / "blocker";
  std::ofstream(blocker) << "x";
  w.save_path = blocker / "state.json";
  // Finds the failed-save text among the shown labels of the notice bar, or null while it is not
  // shown.
  auto notice = [&] {
    return shown_label(w.notices.bar.pill.get(), tr("settings.saveFailed"));
  };

  ::testing::internal::CaptureStderr();
  choose_from_menu(w.header.menu_button.get(), tr("clock.24Long"));
  // Standard error is captured around the command because the failed save is printed there; the
  // state change is awaited before the capture ends.
  const bool changed = run_until([&] { return !w.engine.state.hour12; });
  const std::string printed = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(changed);
  // The printed line names the path that could not be written, followed by the reason.
  EXPECT_THAT(printed, HasSubstr("tavimoren: could not save " + w.save_path.string() + ": "));
  ASSERT_TRUE(run_until([&] { return notice() != nullptr; })) << "no notice";
  // The change itself still holds in the window.
  EXPECT_EQ(action_state("clock"), "24");

  // Long past the short notices' end, and past a copy notice coming and going.
  advance(10'000);
  EXPECT_NE(notice(), nullptr);
  // Ten seconds later the failed-save notice is still the one shown.
  ASSERT_EQ(w.notices.shown, NoticeKind::save_failed);
  ::testing::internal::CaptureStderr();
  choose_from_menu(w.header.menu_button.get(), tr("theme.dark"));
  ASSERT_TRUE(run_until([&] { return w.engine.state.theme == Theme::dark; }));
  ::testing::internal::GetCapturedStderr();
  // A second failed save keeps the same notice up instead of queuing another one.
  EXPECT_EQ(w.notices.shown, NoticeKind::save_failed) << "one notice for every failed save";
  advance(10'000);
  EXPECT_NE(notice(), nullptr);

  // With the folder free again, the next command saves and the notice goes.
  fs::remove(blocker);
  choose_from_menu(w.header.menu_button.get(), tr("clock.12Long"));
  ASSERT_TRUE(run_until([&] { return w.engine.state.hour12; }));
  EXPECT_TRUE(parse_state(read_file(w.save_path))->hour12);
  EXPECT_TRUE(run_until([&] { return notice() == nullptr; })) << "the notice stayed";
  EXPECT_FALSE(w.notices.save_failed);

  // Saving fails again; this time the user closes the notice.
  std::ofstream(dir_ / "blocker2") << "x";
  // A second blocking file repeats the failure, this time to close the notice by hand.
  w.save_path = dir_ / "blocker2" / "state.json";
  ::testing::internal::CaptureStderr();
  choose_from_menu(w.header.menu_button.get(), tr("clock.24Long"));
  ASSERT_TRUE(run_until([&] { return !w.engine.state.hour12; }));
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(run_until([&] { return notice() != nullptr; }));
  GtkWidget* close = nullptr;
  ASSERT_TRUE(run_until([&] {
    // The close button is the mapped button with the "window-close-symbolic" icon; polling waits
    // for it to be mapped so it can be clicked.
    close = find_widget(w.notices.bar.pill.get(), [](GtkWidget* b) {
      return GTK_IS_BUTTON(b) && gtk_widget_get_mapped(b) &&
             g_strcmp0(gtk_button_get_icon_name(GTK_BUTTON(b)), "window-close-symbolic") == 0;
    });
    return close != nullptr;
  })) << "the notice has no close button";
  click(close);
  // Closing it also clears the window's failed-save flag, not just the label.
  EXPECT_TRUE(run_until([&] { return notice() == nullptr && !w.notices.save_failed; }));
}

// ---- reset with undo ----------------------------------------------------

TEST_F(CommandsTest, ResetThenUndoWithThePointerGivesBackTheSameFile) {
  // Home is the fourth city, so the reset visibly moves it back to the first.
  AppState state = berlin_defaults();
  state.home = 3;
  MainWindow& w = open(state);
  set_clock(window_, false);  // the file now holds what the window shows
  const std::string before = read_file(state_file());

  choose_from_menu(w.header.menu_button.get(), tr("settings.reset"));
  // The confirmation opens with the focus on Cancel, not on the button that resets.
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(w.reset.confirm.get()); }));
  EXPECT_TRUE(gtk_widget_has_focus(w.reset.cancel.get()));
  click(w.reset.confirm.get());
  ASSERT_TRUE(run_until([&] { return w.notices.reset_undo.has_value(); }));
  EXPECT_FALSE(gtk_widget_get_visible(w.reset.popover.get()));

  // Reset replaces the cities (defaults for the system's zone, without tags) and moves home to 0;
  // the 24-hour clock set earlier survives it.
  AppState reset = state;
  reset.hour12 = false;
  reset.home = 0;
  reset.cities = default_state(system_zone_name()).cities;
  for (CityEntry& city : reset.cities) city.tags.clear();
  EXPECT_EQ(read_file(state_file()), serialize_state(reset));
  // The current hour is one tile from the left edge.
  const AxisPoint now = axis_point(w.engine.timeline, window_now(w));
  EXPECT_EQ(static_cast<std::int64_t>(strip_eff_first(*w.strips)), now.hour - 1);

  GtkWidget* undo = nullptr;
  ASSERT_TRUE(run_until(
      [&] { return (undo = shown_label(w.notices.bar.pill.get(), tr("settings.undo"))); }));
  click(undo);
  // Undo gives back the earlier file byte for byte, not just an equal state.
  ASSERT_TRUE(run_until([&] { return read_file(state_file()) == before; }))
      << read_file(state_file());
  EXPECT_FALSE(w.notices.reset_undo);
  EXPECT_EQ(w.rows.rows.size(), state.cities.size());
}

TEST_F(CommandsTest, OnlyTheLatestResetCanBeUndoneAndOnlyWhileItsToastShows) {
  AppState state = berlin_defaults();
  // Two cities, while a reset brings back the default list; row 5 exists only after the reset.
  state.cities.resize(2);
  MainWindow& w = open(state);

  reset_cities_confirmed(window_);
  const std::uint64_t first_reset = w.notices.bar_reset;
  remove_city_row(window_, 5);  // something to tell the defaults apart from what is undone
  const AppState between = w.engine.state;
  reset_cities_confirmed(window_);
  // bar_reset counts resets, so each one raises it by one and brings its own notice.
  EXPECT_EQ(w.notices.bar_reset, first_reset + 1) << "each reset says so in a notice of its own";
  undo_reset(window_);
  // What the second reset took out, not the cities from before the first.
  EXPECT_EQ(w.engine.state, between);
  EXPECT_EQ(parse_state(read_file(state_file())), between);
  undo_reset(window_);
  EXPECT_EQ(w.engine.state, between);

  reset_cities_confirmed(window_);
  const std::string reset_bytes = read_file(state_file());
  // The undo stays possible for 5000 ms: still there after 4999, gone after one more.
  advance(4999);
  ASSERT_TRUE(w.notices.reset_undo);
  EXPECT_TRUE(shown_label(w.notices.bar.pill.get(), tr("settings.undo")));
  advance(1);
  EXPECT_FALSE(w.notices.reset_undo);
  // Too late: undo leaves the reset file as it was.
  undo_reset(window_);
  EXPECT_EQ(read_file(state_file()), reset_bytes);
}

// ---- tags and cities with the pointer and the keyboard --------------------

TEST_F(CommandsTest, TagsAreTypedIntoTheRowsFormAndRemovedByTheirButton) {
  MainWindow& w = open(berlin_defaults());
  // The tag button opens the row's form and puts the keyboard focus in its entry, so the typed
  // text lands there.
  click(w.rows.rows[0].tag_add.get());
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_visible(w.rows.rows[0].tag_form.get()); }));
  ASSERT_TRUE(run_until([&] { return focus_within(w.rows.rows[0].tag_entry.get()); }));
  type_text("  Ana Lee  ");
  // Return adds a person, trimmed of the typed spaces.
  press_key("Return");
  ASSERT_TRUE(run_until([&] { return !w.engine.state.cities[0].tags.empty(); }));
  EXPECT_EQ(w.engine.state.cities[0].tags, (std::vector<Tag>{{TagKind::Person, "Ana Lee"}}));

  // Shift+Return adds a team.
  click(w.rows.rows[0].tag_add.get());
  type_text("Ops");
  press_key("shift+Return");
  ASSERT_TRUE(run_until([&] { return w.engine.state.cities[0].tags.size() == 2; }));
  EXPECT_EQ(w.engine.state.cities[0].tags[1], (Tag{TagKind::Team, "Ops"}));
  EXPECT_EQ(parse_state(read_file(state_file()))->cities[0].tags, w.engine.state.cities[0].tags);

  // Opening another row's form closes the first and forgets its text.
  show_tag_form(w, 0);
  gtk_editable_set_text(GTK_EDITABLE(w.rows.rows[0].tag_entry.get()), "half typed");
  show_tag_form(w, 1);
  EXPECT_FALSE(gtk_widget_get_visible(w.rows.rows[0].tag_form.get()));
  EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(w.rows.rows[0].tag_entry.get())), "");
  EXPECT_EQ(w.rows.tag_form_row, std::optional<std::size_t>(1));

  // Clicking a tag's button removes it: the first tag, Ana Lee, goes and Ops stays.
  click(w.rows.rows[0].tag_buttons[0].get());
  ASSERT_TRUE(run_until([&] { return w.engine.state.cities[0].tags.size() == 1; }));
  EXPECT_EQ(w.engine.state.cities[0].tags[0].label, "Ops");
}

TEST_F(CommandsTest, CitiesAreRemovedAndMadeHomeByTheirButtons) {
  AppState state = berlin_defaults();
  state.cities.resize(3);
  MainWindow& w = open(state);
  click(w.rows.rows[2].make_home.get());
  ASSERT_TRUE(run_until([&] { return w.engine.state.home == 2; }));
  EXPECT_EQ(w.engine.timeline.zone, state.cities[2].zone);

  // Removing row 0 shifts the home city from index 2 to 1, so the same city stays home.
  click(w.rows.rows[0].remove.get());
  ASSERT_TRUE(run_until([&] { return w.engine.state.cities.size() == 2; }));
  EXPECT_EQ(w.engine.state.home, 1u);  // the same city stays home
  EXPECT_EQ(parse_state(read_file(state_file())), w.engine.state);
}

// ---- menus and languages --------------------------------------------------

TEST_F(CommandsTest, TheMainMenuSetsTheClockAndTheThemeWithThePointer) {
  MainWindow& w = open(berlin_defaults());
  choose_from_menu(w.header.menu_button.get(), tr("clock.24Long"));
  ASSERT_TRUE(run_until([&] { return !w.engine.state.hour12; }));
  EXPECT_FALSE(parse_state(read_file(state_file()))->hour12);
  settle();

  choose_from_menu(w.header.menu_button.get(), tr("theme.dark"));
  ASSERT_TRUE(run_until([&] { return w.engine.state.theme == Theme::dark; }));
  EXPECT_EQ(action_state("theme"), "dark");

  // The custom rows: tell-a-friend and the about line with its two links.
  GtkWidget* menu = popover_of(w.header.menu_button.get());
  EXPECT_NE(
      find_widget(menu, [](GtkWidget* b) { return gtk_widget_has_css_class(b, "menu-share"); }),
      nullptr);
  GtkWidget* about_line =
      find_widget(menu, [](GtkWidget* b) { return gtk_widget_has_css_class(b, "menu-note"); });
  ASSERT_NE(about_line, nullptr);
  int links = 0;
  for (GtkWidget* c = gtk_widget_get_first_child(about_line); c;
       c = gtk_widget_get_next_sibling(c)) {
    links += gtk_widget_has_css_class(c, "menu-link") ? 1 : 0;
  }
  EXPECT_EQ(links, 2);
}

TEST_F(CommandsTest, ArabicFromTheLanguageMenuMirrorsTheWindowAndRenamesTheMenus) {
  MainWindow& w = open(berlin_defaults());
  GtkWidget* first_row = w.rows.rows[0].row.get();
  // In left-to-right order the language button sits left of the main menu button; after Arabic the
  // order must reverse.
  const int lang_x_before = static_cast<int>(centre_on_screen(w.header.lang_button.get()).first);
  const int menu_x_before = static_cast<int>(centre_on_screen(w.header.menu_button.get()).first);
  EXPECT_LT(lang_x_before, menu_x_before);

  choose_from_menu(w.header.lang_button.get(), arabic().file.language.name);
  ASSERT_TRUE(run_until([&] { return w.engine.state.lang == "ar"; }));
  settle();
  EXPECT_EQ(parse_state(read_file(state_file()))->lang, "ar");
  EXPECT_EQ(gtk_widget_get_default_direction(), GTK_TEXT_DIR_RTL);
  EXPECT_EQ(&current_language(), &arabic());
  // Mirrored: the language pill now stands right of the menu button.
  EXPECT_GT(centre_on_screen(w.header.lang_button.get()).first,
            centre_on_screen(w.header.menu_button.get()).first);
  // Row widgets are replaced rather than relabelled, so the first row is a different widget.
  EXPECT_NE(w.rows.rows[0].row.get(), first_row);  // rows rebuilt with the new texts

  auto in_arabic = [](const char* key) { return tr_in(arabic(), key); };
  EXPECT_EQ(label_text(w.header.lang_label.get()), arabic().shortLabel);
  EXPECT_STREQ(gtk_widget_get_tooltip_text(w.day_bar.prev_button.get()),
               in_arabic("day.prev").c_str());
  EXPECT_STREQ(gtk_widget_get_tooltip_text(w.header.menu_button.get()),
               in_arabic("linux.mainMenu").c_str());

  GMenuModel* main_menu =
      gtk_menu_button_get_menu_model(GTK_MENU_BUTTON(w.header.menu_button.get()));
  // The main menu model has four items, each checked through its section: the clock entries, the
  // appearance section, the website entry ending in an arrow, and the about line.
  ASSERT_EQ(g_menu_model_get_n_items(main_menu), 4);
  EXPECT_EQ(item_text(section(main_menu, 0).get(), 1, G_MENU_ATTRIBUTE_LABEL),
            in_arabic("clock.24Long"));
  EXPECT_EQ(item_text(main_menu, 1, G_MENU_ATTRIBUTE_LABEL), in_arabic("linux.appearance"));
  EXPECT_EQ(item_text(section(main_menu, 1).get(), 2, G_MENU_ATTRIBUTE_ACTION), "win.theme");
  EXPECT_EQ(item_text(section(main_menu, 2).get(), 0, G_MENU_ATTRIBUTE_LABEL),
            in_arabic("settings.visit") + " \u2197");
  EXPECT_EQ(item_text(section(main_menu, 3).get(), 1, "custom"), "about-line");

  // Every language keeps its own name; the note names the environment's.
  GMenuModel* lang_menu =
      gtk_menu_button_get_menu_model(GTK_MENU_BUTTON(w.header.lang_button.get()));
  EXPECT_EQ(item_text(lang_menu, 0, G_MENU_ATTRIBUTE_LABEL), in_arabic("settings.language"));
  auto languages_section = section(lang_menu, 0);
  // The language section holds "automatic", the note, then one item per language, each labelled
  // with the language's own name whatever the window's language.
  ASSERT_EQ(g_menu_model_get_n_items(languages_section.get()),
            2 + static_cast<int>(languages().size()));
  EXPECT_EQ(item_text(languages_section.get(), 0, G_MENU_ATTRIBUTE_LABEL),
            in_arabic("language.auto"));
  EXPECT_EQ(item_text(languages_section.get(), 1, "custom"), "lang-note");
  for (std::size_t i = 0; i < languages().size(); ++i) {
    EXPECT_EQ(item_text(languages_section.get(), static_cast<int>(i) + 2, G_MENU_ATTRIBUTE_LABEL),
              languages()[i]->file.language.name);
  }
  // The note is a custom widget, so the menu is opened to read it; it names the detected language
  // and says it comes from the system.
  click(w.header.lang_button.get());
  GtkWidget* note = find_widget(popover_of(w.header.lang_button.get()), [](GtkWidget* l) {
    return GTK_IS_LABEL(l) && gtk_widget_has_css_class(l, "menu-note");
  });
  ASSERT_NE(note, nullptr);
  EXPECT_THAT(label_text(note), HasSubstr(detect_language().file.language.name));
  EXPECT_THAT(label_text(note), HasSubstr(in_arabic("language.source.system")));
  gtk_menu_button_popdown(GTK_MENU_BUTTON(w.header.lang_button.get()));
}

TEST_F(CommandsTest, ThePlainActionsOpenWhatTheyName) {
  MainWindow& w = open(berlin_defaults());
  // "search" opens the search popover with the focus in its entry; "reset" opens the confirmation
  // with the focus on Cancel.
  activate("search", nullptr);
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(w.search.popover.get()); }));
  EXPECT_TRUE(focus_within(w.search.entry.get()));
  gtk_popover_popdown(GTK_POPOVER(w.search.popover.get()));

  activate("reset", nullptr);
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(w.reset.popover.get()); }));
  EXPECT_TRUE(gtk_widget_has_focus(w.reset.cancel.get()));
  // Cancel resets nothing.
  click(w.reset.cancel.get());
  ASSERT_TRUE(run_until([&] { return !gtk_widget_get_visible(w.reset.popover.get()); }));
  // Cancel closes the confirmation with the state untouched and no undo offered.
  EXPECT_EQ(w.engine.state, berlin_defaults());
  EXPECT_FALSE(w.notices.reset_undo);
}

// The recommendation goes to the clipboard as plain text, then "tell_friend"
// is sent.
TEST_F(CommandsTest, TellAFriendFromTheMainMenu) {
  MainWindow& w = open(berlin_defaults());
  GdkClipboard* clipboard = gtk_widget_get_clipboard(w.window.get());
  // Something else is put on the clipboard first, so the text read back can only come from the
  // share row.
  gdk_clipboard_set_text(clipboard, "before");
  events_.events.clear();
  click(w.header.menu_button.get());
  GtkWidget* row = nullptr;
  ASSERT_TRUE(run_until([&] {
    return (row = find_widget(popover_of(w.header.menu_button.get()), [](GtkWidget* b) {
              return gtk_widget_has_css_class(b, "menu-share") && gtk_widget_get_mapped(b);
            }));
  }));
  click(row);
  EXPECT_TRUE(
      run_until([&] { return !gtk_widget_get_visible(popover_of(w.header.menu_button.get())); }));

  std::optional<std::string> text;
  // The read is asynchronous: the callback writes through the pointer to `text`, and run_until
  // turns the main loop until it has. A failed read gives an empty string, which still ends the
  // wait.
  gdk_clipboard_read_text_async(
      clipboard, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer out) {
        g_autofree char* read =
            gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
        *static_cast<std::optional<std::string>*>(out) = read != nullptr ? read : "";
      },
      &text);
  ASSERT_TRUE(run_until([&] { return text.has_value(); }));
  // The share message followed by a space and the website's address.
  EXPECT_EQ(*text, tr("share.message") + " https://tavimoren.app/");
  ASSERT_FALSE(events_.events.empty());
  EXPECT_EQ(events_.events.back().first, "tell_friend");
  // "tell_friend" is sent with no properties.
  EXPECT_EQ(events_.events.back().second, Json::object());
}

// ---- about ----------------------------------------------------------------

TEST_F(CommandsTest, TheAboutWindowOpensTwiceAsTwoWindowsInTheCurrentLanguage) {
  open(berlin_defaults());
  // Two activations give two distinct about windows, each transient for the main window.
  activate("about", nullptr);
  activate("about", nullptr);
  settle();
  std::vector<GtkWidget*> abouts = about_windows();
  ASSERT_EQ(abouts.size(), 2u);
  EXPECT_NE(abouts[0], abouts[1]);
  for (GtkWidget* about : abouts) {
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(about)), GTK_WINDOW(window_->window.get()));
    EXPECT_TRUE(gtk_widget_get_visible(about));
    g_autofree char* name = nullptr;
    g_autofree char* website = nullptr;
    g_autofree char* version = nullptr;
    g_object_get(about, "application-name", &name, "website", &website, "version", &version,
                 nullptr);
    EXPECT_STREQ(name, "Tavimoren");
    EXPECT_STREQ(website, "https://tavimoren.app/");
    EXPECT_STREQ(version, "0.1.2");
  }
  close_about_windows();

  // After switching to Arabic, the about window's website and tagline are the Arabic ones.
  activate("lang", g_variant_new_string("ar"));
  activate("about", nullptr);
  settle();
  abouts = about_windows();
  ASSERT_EQ(abouts.size(), 1u);
  g_autofree char* website = nullptr;
  g_autofree char* comments = nullptr;
  g_object_get(abouts[0], "website", &website, "comments", &comments, nullptr);
  EXPECT_STREQ(website, "https://tavimoren.app/ar/");
  EXPECT_EQ(std::string(comments), tr_in(arabic(), "app.tagline"));
}

// ---- web links ------------------------------------------------------------

TEST(LinkPath, KeepsOnlyThePathOfTheAddress) {
  // link_path keeps only the path: query and fragment go, whichever comes first ("/a#b?c" gives
  // "/a"). A bare host gives "/", and text without an https scheme gives "".
  const std::pair<const char*, const char*> cases[] = {
      {"https://tavimoren.app/privacy", "/privacy"},
      {"https://tavimoren.app/", "/"},
      {"https://tavimoren.app", "/"},
      {"https://tavimoren.app/ar/", "/ar/"},
      {"https://tavimoren.app/ar/terms?from=app#top", "/ar/terms"},
      {"https://tavimoren.app/a#b?c", "/a"},
      {"tavimoren.app/privacy", ""},
      {"mailto:someone@example.org", ""},
  };
  for (const auto& [url, path] : cases) EXPECT_EQ(link_path(url), path) << url;
}

// A stand-in browser: a desktop file for https links, made the default, that
// writes each address it is given to a file.
class LinkTest : public CommandsTest {
 protected:
  // Registers a script as the default handler for https links. It appends its one argument, the
  // address, as a line to opened_, so each launch can be counted and read back.
  void SetUp() override {
    CommandsTest::SetUp();
    opened_ = dir_ / "opened.txt";
    const fs::path script = dir_ / "browser.sh";
    // The address is quoted as "$1" so it stays one argument; owner_all on the next line makes the
    // script executable.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened_.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    const fs::path apps = fs::path(g_get_user_data_dir()) / "applications";
    fs::create_directories(apps);
    // %u passes a single URI; MimeType ties the entry to https links, and mimeapps.list makes it
    // the default for them.
    std::ofstream(apps / "tavimoren-test-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" << script.string()
        << " %u\nMimeType=x-scheme-handler/https;\n";
    std::ofstream(fs::path(g_get_user_config_dir()) / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/https=tavimoren-test-browser.desktop\n";
  }

  // Stops the usage reports a test may have started, after the window is closed.
  void TearDown() override {
    CommandsTest::TearDown();
    analytics_shutdown();
  }

  // Each line is one address the handler was given, in launch order; before any launch the file is
  // absent and the list empty.
  std::vector<std::string> opened() {
    std::vector<std::string> lines;
    std::ifstream in(opened_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path opened_;
};

TEST_F(LinkTest, AFooterLinkOpensTheBrowserOnceAndTheCollectorHearsOfIt) {
  testing::TestCollector collector;
  UsageConfig config;
  config.endpoint = collector.url("/ingest/linux/batch");
  config.project_key = "test-key";
  // An hour-long interval keeps timed sends out of the test, so the events reach the collector
  // only at analytics_shutdown below.
  config.send_interval = std::chrono::hours(1);
  config.install_path = dir_ / "install.json";
  start_usage_reports(config);

  MainWindow& w = open(berlin_defaults());
  install_usage_tracker(w);
  click(w.header.menu_button.get());
  GtkWidget* privacy = nullptr;
  ASSERT_TRUE(run_until([&] {
    return (privacy = shown_label(popover_of(w.header.menu_button.get()), tr("settings.privacy")));
  }));
  click(privacy);
  // The handler is a separate process, so its file is polled until the first address arrives; the
  // menu has closed by then.
  ASSERT_TRUE(run_until([&] { return !opened().empty(); })) << "the browser never opened";
  EXPECT_FALSE(gtk_widget_get_visible(popover_of(w.header.menu_button.get())));

  activate("visit", nullptr);
  ASSERT_TRUE(run_until([&] { return opened().size() >= 2; }));
  settle();
  EXPECT_EQ(opened(),
            (std::vector<std::string>{"https://tavimoren.app/privacy", "https://tavimoren.app/"}));

  // After shutdown the collector holds every batch. Only link_clicked events are kept, and they
  // carry the path, not the full address.
  analytics_shutdown();
  std::vector<std::string> paths;
  for (const auto& request : collector.received()) {
    const Json body = Json::parse(request.body);
    for (const Json& event : body["batch"]) {
      if (event["event"] == "link_clicked") paths.push_back(event["properties"]["to"]);
    }
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"/privacy", "/"}));
}

TEST_F(LinkTest, ALaunchThatFailsIsWrittenToStandardErrorAndNothingShows) {
  MainWindow& w = open(berlin_defaults());
  // The launch holds a reference on the window until it has finished.
  GObject* window_object = G_OBJECT(w.window.get());
  // The window's reference count is read before the launch. The launch holds one more until it
  // ends, so a return to this count marks its end.
  const gint references = g_atomic_int_get(&window_object->ref_count);
  ::testing::internal::CaptureStderr();
  // No handler exists for this scheme, so the launch fails: the failure goes to standard error, no
  // notice is shown, and the click is still reported with its path.
  open_link(window_, "tavimoren-no-handler://tavimoren.app/privacy");
  const bool finished =
      run_until([&] { return g_atomic_int_get(&window_object->ref_count) == references; });
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(finished) << "the launch never ended";
  EXPECT_TRUE(opened().empty());
  EXPECT_THAT(printed, HasSubstr("tavimoren: could not open the website: "));
  EXPECT_EQ(w.notices.shown, NoticeKind::none);
  ASSERT_FALSE(events_.events.empty());
  EXPECT_EQ(events_.events.back(),
            (std::pair<std::string, Json>{"link_clicked", {{"to", "/privacy"}}}));
}

}  // namespace
}  // namespace tav
