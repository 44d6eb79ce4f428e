// Every control of the window and of its popovers has a name an assistive
// technology can announce, in the interface's language; nothing a listener
// meets is named by the toolkit's type name for it, and nothing that stands
// for something is left without a name. Read over the accessibility bus, as
// a screen reader reads it, in English and in Arabic.
#include <adwaita.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "state/state.hpp"
#include "tests/atspi_tree.hpp"
#include "tests/popover_openings.hpp"
#include "tests/screen_geometry.hpp"
#include "tests/window_driver.hpp"
#include "tests/window_fixture.hpp"
#include "window/main_window.hpp"
#include "window/search_results.hpp"
#include "window/state_commands.hpp"

namespace tav {
namespace {

using namespace testing_window;

bool has_letter_of(const std::string& text, GUnicodeScript script) {
  for (const char* p = text.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (g_unichar_isalpha(c) && g_unichar_get_script(c) == script) return true;
  }
  return false;
}

// What is wrong with a control's name, or "" when nothing is.
std::string name_fault(const AccessibleNode& node, const std::string& lang) {
  const std::string& name = node.name;
  if (name.find_first_not_of(" \t\n") == std::string::npos) return "no name";
  // The toolkit falls back on a type name ("GtkMenuButton") for a control
  // it finds no name for.
  if (g_type_from_name(name.c_str()) != 0) return "a type name for a name";
  // A key's symbol shown beside a word ("Add \u21B5") is read out as an arrow.
  if (name.find("\u21B5") != std::string::npos) return "a key symbol in the name";
  // A label and a description (or two labels) that say the same.
  const std::size_t half = name.size() / 2;
  if (name.size() % 2 == 1 && name[half] == ' ' && name.compare(0, half, name, half + 1) == 0)
    return "the same words twice";
  // Each language is listed under its own name in every interface language.
  for (const Language* language : languages()) {
    if (name == language->file.language.name) return {};
  }
  // The window controls of the header bar are the toolkit's own, named in
  // the system's language (the test runs in the C locale).
  for (const char* toolkit_named : {"Minimize", "Maximize", "Close"}) {
    if (name == toolkit_named) return {};
  }
  const bool arabic = has_letter_of(name, G_UNICODE_SCRIPT_ARABIC);
  const bool latin = has_letter_of(name, G_UNICODE_SCRIPT_LATIN);
  if (lang == "ar" && latin && !arabic) return "not in Arabic";
  if (lang == "en" && arabic) return "not in English";
  return {};
}

// Roles a listener is told of as a thing of their own, beyond the
// controls: such a node without a name is announced as a bare role ("image",
// "list item"). Groups, fillers and separators only arrange others, and a
// scroll bar is read by its orientation and position.
bool stands_for_something(const std::string& role) {
  static const std::set<std::string> roles = {
      "image",  "menu",         "list",    "list item", "list box",  "option",   "label",
      "dialog", "alert dialog", "heading", "tab",       "tree item", "checkbox", "radio"};
  return is_control_role(role) || roles.count(role) > 0;
}

// Whether a word of `text` is a type's name. The toolkit names an
// accessible it finds no name for after its type ("GtkImage",
// "GtkStackPage"), and a screen reader says such a name before another when
// it labels that other.
bool says_a_type_name(const std::string& text) {
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    if (word.starts_with("Gtk") || word.starts_with("Adw") || g_type_from_name(word.c_str()) != 0)
      return true;
  }
  return false;
}

// What is wrong with any node's name, whatever its role, or "" when nothing is.
std::string tree_name_fault(const AccessibleNode& node) {
  if (says_a_type_name(node.name) || says_a_type_name(node.heard))
    return "a type name heard ('" + node.heard + "')";
  if (stands_for_something(node.role) && node.name.find_first_not_of(" \t\n") == std::string::npos)
    return "no name";
  return {};
}

AppState cities_with_tags(const std::string& lang) {
  AppState state;
  state.lang = lang;
  state.cities = {new_city_entry("Berlin", "Europe/Berlin"),
                  new_city_entry("New York", "America/New_York"),
                  new_city_entry("Tokyo", "Asia/Tokyo")};
  state.cities[1].tags = {Tag{TagKind::Person, "Ana"}, Tag{TagKind::Team, "Ops"}};
  return state;
}

class AccessibleNamesTest : public WindowFixture,
                            public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    tree_ = AtspiTree::connect();
    ASSERT_TRUE(tree_);
  }

  std::string lang() const { return GetParam(); }

  MainWindow& open(AppState state) {
    MainWindow& w = WindowFixture::open(std::move(state));
    park_pointer();
    return w;
  }

  // Moves the pointer off the window. A pointer resting on a control opens
  // its tooltip after a while on the wall clock, in a window of the
  // toolkit's own that a walk would meet or not by chance.
  void park_pointer() {
    const ScreenSize screen = screen_of_this_run();
    const ScreenRect window = x_window_on_screen(x_window_of(window_->window.get()));
    const int x = screen.width - 1;
    const int y = screen.height - 1;
    ASSERT_TRUE(x >= window.x + window.width || y >= window.bottom()) << "no room off the window";
    run_command({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
    // The move reaches us before the next walk: a tooltip showing goes.
    settle();
  }

  // Walks the whole accessible tree and notes every node whose name is
  // wrong, with where it was seen; returns the nodes.
  std::vector<AccessibleNode> check(const std::string& scene) { return check_in(scene, lang()); }

  std::vector<AccessibleNode> check_in(const std::string& scene, const std::string& language) {
    std::vector<AccessibleNode> nodes = tree_->walk();
    note_faults(scene, language, nodes);
    return nodes;
  }

  void note_faults(const std::string& scene, const std::string& language,
                   const std::vector<AccessibleNode>& nodes) {
    if (std::getenv("TAV_DUMP_ACCESSIBLE") != nullptr) {
      std::cerr << "== " << scene << "\n";
      for (const AccessibleNode& node : nodes)
        std::cerr << node.trail << " > " << node.role << " '" << node.name << "' heard '"
                  << node.heard << "'\n";
    }
    std::size_t controls = 0;
    for (const AccessibleNode& node : nodes) {
      std::string fault = tree_name_fault(node);
      if (is_control_role(node.role)) {
        ++controls;
        if (fault.empty()) fault = name_fault(node, language);
        // A control is heard by its own name once, not after the labels
        // the toolkit gives its parts (an icon inside a button).
        if (fault.empty() && node.heard != node.name) fault = "heard as '" + node.heard + "'";
      }
      if (!fault.empty())
        faults_.insert(fault + ": " + node.role + " '" + node.name + "' in " + node.trail);
    }
    EXPECT_GT(controls, 0u) << scene << ": no controls in the accessible tree";
  }

  void close_popover(GtkWidget* popover) {
    gtk_popover_popdown(GTK_POPOVER(popover));
    ASSERT_TRUE(run_until([&] { return !gtk_widget_get_mapped(popover); }));
  }

  std::unique_ptr<AtspiTree> tree_;
  std::set<std::string> faults_;
};

TEST_P(AccessibleNamesTest, EveryControlOfTheWindowAndItsPopoversIsNamedInTheLanguage) {
  MainWindow& w = open(cities_with_tags(lang()));
  check("window");

  show_tag_form(w, 0);
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(w.rows.rows[0].tag_form.get()); }));
  check("tag form");

  // A time answer in the search popover, then the temporary row it makes.
  GtkWidget* search = opening_of(Popover::addCity).open(w);
  ASSERT_NE(search, nullptr);
  park_pointer();
  gtk_editable_set_text(GTK_EDITABLE(w.search.entry.get()), "3pm paris");
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(w.search.results_list.get()); }));
  check("search popover");
  activate_selected_result(window_);
  ASSERT_TRUE(run_until([&] { return !gtk_widget_get_mapped(search); }));
  ASSERT_TRUE(w.engine.pending) << "the answer made no temporary row";
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(w.selection_bar.bar.get()); }));
  check("temporary row and selection");

  for (const auto& [popover, scene] :
       {std::pair{Popover::copyMenu, "copy menu"}, std::pair{Popover::mainMenu, "main menu"},
        std::pair{Popover::languageMenu, "language menu"},
        std::pair{Popover::resetQuestion, "reset popover"},
        std::pair{Popover::addCityFieldMenu, "the add-city field's context menu"}}) {
    GtkWidget* shown = opening_of(popover).open(w);
    ASSERT_NE(shown, nullptr) << scene;
    park_pointer();
    check(scene);
    close_popover(shown);
  }

  // The notice after a reset, with its Undo and close buttons.
  reset_cities_confirmed(window_);
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(w.notices.bar.undo.get()); }));
  check("reset notice");

  EXPECT_THAT(faults_, ::testing::IsEmpty());
}

// The notice on screen is renamed with everything else when the language
// changes under it, and back.
TEST_P(AccessibleNamesTest, TheNoticeOnScreenIsRenamedWithTheLanguage) {
  MainWindow& w = open(cities_with_tags(lang()));
  reset_cities_confirmed(window_);
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(w.notices.bar.undo.get()); }));
  const std::string other = lang() == "ar" ? "en" : "ar";
  for (const std::string& language : {other, lang()}) {
    set_language(window_, language);
    settle();
    ASSERT_EQ(w.notices.shown, NoticeKind::reset_undo);
    check_in("reset notice in " + language, language);
    std::set<std::string> buttons;
    for (const AccessibleNode& node : tree_->walk()) {
      if (node.role == "button") buttons.insert(node.name);
    }
    EXPECT_THAT(buttons, ::testing::IsSupersetOf({tr("settings.undo"), tr("settings.closeNotice")}))
        << language;
  }
  EXPECT_THAT(faults_, ::testing::IsEmpty());
}

TEST_P(AccessibleNamesTest, TheEmptyListsControlsAreNamedInTheLanguage) {
  AppState state;
  state.lang = lang();
  MainWindow& w = open(state);
  ASSERT_TRUE(gtk_widget_get_mapped(w.rows.empty_box.get()));
  check("empty list");
  EXPECT_THAT(faults_, ::testing::IsEmpty());
}

// The names of the nodes with `role` right under `parent`, a role and a name
// as a trail shows them ("list 'Copy in'"), in order.
std::vector<std::string> names_under(const std::vector<AccessibleNode>& nodes,
                                     const std::string& role, const std::string& parent) {
  std::vector<std::string> names;
  for (const AccessibleNode& node : nodes) {
    if (node.role == role && node.trail.ends_with("> " + parent)) names.push_back(node.name);
  }
  return names;
}

std::vector<std::string> names_of_role(const std::vector<AccessibleNode>& nodes,
                                       const std::string& role) {
  std::vector<std::string> names;
  for (const AccessibleNode& node : nodes) {
    if (node.role == role) names.push_back(node.name);
  }
  return names;
}

bool has_node(const std::vector<AccessibleNode>& nodes, const std::string& role,
              const std::string& name) {
  for (const AccessibleNode& node : nodes) {
    if (node.role == role && node.name == name) return true;
  }
  return false;
}

// What the copy menu's language list shows, in order: the interface's own
// language, then every language under its own name.
std::vector<std::string> copy_language_texts() {
  std::vector<std::string> texts{tr("copy.sameAsApp") + " \u00B7 " +
                                 current_language().file.language.name};
  for (const Language* language : languages()) texts.push_back(language->file.language.name);
  return texts;
}

// Driven as a person does, through the X server: the window at rest, its
// two header menus open, the copy menu's language list open; then all of it
// again after a change of language. Besides the walk of the whole tree, the
// home city's mark, the menus, the list and its options are named by what
// they are, in the interface's language.
TEST_P(AccessibleNamesTest, WhatShowsIsNamedByWhatItIsInTheLanguage) {
  MainWindow& w = open(cities_with_tags(lang()));
  const std::string other = lang() == "ar" ? "en" : "ar";
  for (const std::string& language : {lang(), other}) {
    SCOPED_TRACE(language);
    if (language != lang()) {
      set_language(window_, language);
      settle();
    }
    std::vector<AccessibleNode> nodes = check_in("at rest in " + language, language);
    EXPECT_TRUE(has_node(nodes, "image", tr("row.home"))) << "no image named " << tr("row.home");

    struct HeaderMenu {
      Popover popover;
      std::string name;
    };
    for (const HeaderMenu& menu : {HeaderMenu{Popover::mainMenu, tr("linux.mainMenu")},
                                   HeaderMenu{Popover::languageMenu, tr("settings.language")}}) {
      GtkWidget* popover = opening_of(menu.popover).open(w);
      ASSERT_NE(popover, nullptr) << menu.name;
      park_pointer();
      nodes = check_in(menu.name + " in " + language, language);
      EXPECT_TRUE(has_node(nodes, "menu", menu.name)) << "no menu named " << menu.name;
      // The main menu's footer holds its two links, heard as links.
      const std::vector<std::string> links =
          menu.popover == Popover::mainMenu
              ? std::vector<std::string>{tr("settings.privacy"), tr("settings.terms")}
              : std::vector<std::string>{};
      EXPECT_EQ(names_of_role(nodes, "link"), links) << menu.name;
      press_keys(w.window.get(), "Escape");
      ASSERT_TRUE(run_until([&] { return !gtk_widget_get_mapped(popover); })) << menu.name;
      park_pointer();
    }

    GtkWidget* copy_menu = w.copy_menu.popover.get();
    GtkWidget* list = opening_of(Popover::copyLanguageList).open(w);
    ASSERT_NE(list, nullptr);
    park_pointer();
    // The bus may show the list's rows a turn of the main loop late on a
    // busy machine: walk again until they are all there or time is up.
    const std::string list_trail = "list '" + tr("copy.in") + "'";
    const std::vector<std::string> expected = copy_language_texts();
    std::vector<std::string> options;
    const gint64 until = g_get_monotonic_time() + 60'000'000;
    do {
      settle();
      nodes = tree_->walk();
      options = names_under(nodes, "list item", list_trail);
    } while (options.size() != expected.size() && g_get_monotonic_time() < until);
    note_faults("copy language list in " + language, language, nodes);
    EXPECT_EQ(options, expected) << "the options of " << list_trail;
    press_keys(w.window.get(), "Escape");
    ASSERT_TRUE(run_until([&] { return !gtk_widget_get_mapped(list); }));
    press_keys(w.window.get(), "Escape");
    ASSERT_TRUE(run_until([&] { return !gtk_widget_get_mapped(copy_menu); }));
    park_pointer();
  }
  EXPECT_THAT(faults_, ::testing::IsEmpty());
}

// The main menu as a keyboard user goes through it, through the X server:
// F10 opens it, Down goes from entry to entry down to About, then on to the
// footer's two links one after the other, and Up back.
TEST_P(AccessibleNamesTest, UpAndDownInTheMainMenuReachBothFooterLinks) {
  MainWindow& w = open(cities_with_tags(lang()));
  GtkWidget* window = w.window.get();
  GtkWidget* menu = popover_of(w.header.menu_button.get());
  press_keys(window, "F10");
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(menu); })) << "F10 opened no menu";
  GtkWidget* about = shown_label(menu, tr("app.about"));
  GtkWidget* privacy = shown_label(menu, tr("settings.privacy"));
  GtkWidget* terms = shown_label(menu, tr("settings.terms"));
  ASSERT_TRUE(about != nullptr && privacy != nullptr && terms != nullptr);
  auto focus = [&] { return gtk_root_get_focus(GTK_ROOT(window)); };
  auto on_about = [&] { return focus() != nullptr && gtk_widget_is_ancestor(about, focus()); };
  // The window keeps the X input focus while its menu is open.
  auto press = [](const char* key) { run_command({"xdotool", "key", key}); };

  for (int entries = 0; !on_about() && entries < 20; ++entries) {
    GtkWidget* before = focus();
    press("Down");
    ASSERT_TRUE(run_until([&] { return focus() != before; })) << "Down moved nowhere";
  }
  ASSERT_TRUE(on_about()) << "Down never reached " << tr("app.about");

  struct Step {
    const char* key;
    GtkWidget* reaches;
    const char* name;
  };
  for (const Step& step : {Step{"Down", privacy, "privacy"}, Step{"Down", terms, "terms"},
                           Step{"Up", privacy, "privacy"}}) {
    press(step.key);
    EXPECT_TRUE(run_until([&] { return focus() == step.reaches; }))
        << step.key << " did not reach the " << step.name << " link";
  }
  press("Up");
  EXPECT_TRUE(run_until(on_about)) << "Up from the privacy link did not go back to About";
  press("Escape");
  ASSERT_TRUE(run_until([&] { return !gtk_widget_get_mapped(menu); }));
}

// The texts a result row shows a person, which its name must carry; the
// zone chip, the local time and the answer's gap line are extras a screen
// reader user can do without.
std::vector<std::string> shown_texts(GtkWidget* row) {
  std::vector<std::string> texts;
  std::vector<GtkWidget*> pending{row};
  while (!pending.empty()) {
    GtkWidget* widget = pending.back();
    pending.pop_back();
    if (!gtk_widget_get_visible(widget)) continue;
    if (GTK_IS_LABEL(widget)) {
      const bool extra = gtk_widget_has_css_class(widget, "tz-chip") ||
                         gtk_widget_has_css_class(widget, "r-time") ||
                         gtk_widget_has_css_class(widget, "t-note");
      if (!extra) texts.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
    }
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c))
      pending.push_back(c);
  }
  return texts;
}

// The result rows of the add-city popover, announced in the interface's
// language by what they show: the answer, the heading, the cities, the
// "none" row; and renamed when the language changes while they show.
TEST_P(AccessibleNamesTest, SearchResultsAreAnnouncedByWhatTheyShow) {
  MainWindow& w = open(cities_with_tags(lang()));
  GtkWidget* search = opening_of(Popover::addCity).open(w);
  ASSERT_NE(search, nullptr);
  park_pointer();
  std::string language = lang();

  // The names of the result list's items, in order, checked against the rows.
  auto check_results = [&](const std::string& scene) -> std::vector<std::string> {
    SCOPED_TRACE(scene);
    const std::vector<GtkWidget*>& shown = w.search_results.shown;
    // The bus may show the popover's rows a turn of the main loop late on
    // a busy machine: walk again until the counts agree or time is up.
    std::vector<std::string> names;
    const gint64 until = g_get_monotonic_time() + 60'000'000;
    do {
      settle();
      names.clear();
      for (const AccessibleNode& node : tree_->walk()) {
        if (node.role == "list item" && node.trail.ends_with("list '" + tr("search.results") + "'"))
          names.push_back(node.name);
      }
    } while (names.size() != shown.size() && g_get_monotonic_time() < until);
    EXPECT_EQ(names.size(), shown.size());
    for (std::size_t i = 0; i < names.size() && i < shown.size(); ++i) {
      EXPECT_EQ(name_fault(AccessibleNode{"list item", names[i], names[i], {}}, language), "")
          << names[i];
      for (const std::string& text : shown_texts(shown[i]))
        EXPECT_THAT(names[i], ::testing::HasSubstr(text)) << "row " << i;
    }
    return names;
  };

  gtk_editable_set_text(GTK_EDITABLE(w.search.entry.get()), "3pm tokyo");
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(w.search.results_list.get()); }));
  ASSERT_GE(w.search_results.shown.size(), 3u);
  const std::vector<std::string> before = check_results("a time answer and cities");
  // The add button says its word; the arrow beside it only shows the key.
  bool add_named = false;
  for (const AccessibleNode& node : tree_->walk())
    add_named = add_named || (node.role == "button" && node.name == tr("search.add"));
  EXPECT_TRUE(add_named) << "no button named " << tr("search.add");
  const std::string heading = gtk_label_get_text(GTK_LABEL(w.search_results.rows.heading_label.get()));
  ASSERT_GE(before.size(), 3u);
  EXPECT_EQ(before[1], heading);

  gtk_editable_set_text(GTK_EDITABLE(w.search.entry.get()), "zzzz");
  ASSERT_EQ(check_results("no city").size(), 1u);

  gtk_editable_set_text(GTK_EDITABLE(w.search.entry.get()), "3pm tokyo");
  language = language == "ar" ? "en" : "ar";
  set_language(window_, language);
  const std::vector<std::string> after = check_results("after a language change");
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_NE(after[i], before[i]) << before[i];
  // Left open, it would keep the pointer grab from the next test's clicks.
  close_popover(search);
  EXPECT_THAT(faults_, ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, AccessibleNamesTest, ::testing::Values("en", "ar"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace tav
