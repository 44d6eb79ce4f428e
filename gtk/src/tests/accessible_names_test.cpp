// Every control of the window and of its popovers has a name an assistive
// technology can announce, in the interface's language; nothing a listener
// meets is named by the toolkit's type name for it, and nothing that stands
// for something is left without a name. Read over the accessibility bus, as
// a screen reader reads it, in English and in Arabic.
#include <adwaita.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <set>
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
  // A language's own name may stand inside a name too ("Copy in — العربية").
  std::string own_words = name;
  for (const Language* language : languages()) {
    const std::string& own = language->file.language.name;
    for (std::size_t at; (at = own_words.find(own)) != std::string::npos;) own_words.erase(at, own.size());
  }
  const bool arabic = has_letter_of(own_words, G_UNICODE_SCRIPT_ARABIC);
  const bool latin = has_letter_of(own_words, G_UNICODE_SCRIPT_LATIN);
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
      EXPECT_EQ(name_fault(AccessibleNode{"list item", names[i], names[i], {}, {}}, language), "")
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

// What a screen reader says as the focus moves into a popover the add-city
// field builds itself as it opens (its menu by the Menu key, its emoji
// chooser from that menu): the focused node and every ancestor it meets on
// the way in, as named at once, before the main loop turns for anything
// else. None is named after a type, and the chooser's search field is
// named in the interface's language.
TEST_P(AccessibleNamesTest, TheFieldsOwnPopoversAreHeardWithoutTypeNamesAsTheyOpen) {
  MainWindow& w = open(cities_with_tags(lang()));
  GtkWidget* search = opening_of(Popover::addCity).open(w);
  ASSERT_NE(search, nullptr);
  GtkWidget* entry = w.search.entry.get();
  GtkWidget* text = GTK_WIDGET(gtk_editable_get_delegate(GTK_EDITABLE(entry)));
  ASSERT_TRUE(run_until([&] { return gtk_widget_has_focus(text); }));
  gtk_editable_set_text(GTK_EDITABLE(entry), "Tok");

  // The focus as the toolkit last told it: away from the field, inside the
  // popover that just opened.
  auto heard_on_the_way_in = [&](const std::string& scene, GtkWidget* popover) {
    std::vector<AccessibleNode> path;
    EXPECT_TRUE(run_until([&] {
      if (!tree_->focus_seen() || !gtk_widget_get_mapped(popover)) return false;
      path = tree_->focus_path();
      return path.size() > 1 && path.front().name != tr("search.short");
    })) << scene << ": the focus never went into it";
    std::string said;
    for (const AccessibleNode& node : path) {
      // A node of role none (the field's own text, which holds the popover)
      // only presents its children: a screen reader passes it by unsaid.
      if (node.role == "none") continue;
      said = node.role + " '" + node.heard + "'" + (said.empty() ? "" : " < ") + said;
      if (says_a_type_name(node.name) || says_a_type_name(node.heard))
        faults_.insert(scene + ": a type name heard: " + node.role + " '" + node.heard + "' in " +
                       node.trail);
    }
    if (std::getenv("TAV_DUMP_ACCESSIBLE") != nullptr) std::cerr << scene << ": " << said << "\n";
    return path;
  };

  struct Opening {
    const char* scene;
    std::function<void()> open;
    std::function<GtkWidget*()> popover;
  };
  auto child_popover = [text](bool emoji) -> GtkWidget* {
    for (GtkWidget* c = gtk_widget_get_first_child(text); c; c = gtk_widget_get_next_sibling(c)) {
      if (GTK_IS_POPOVER(c) && GTK_IS_EMOJI_CHOOSER(c) == emoji) return c;
    }
    return nullptr;
  };
  const Opening openings[] = {
      {"the field's menu by the Menu key",
       [&] { press_keys(w.window.get(), "Menu"); },
       [&] { return child_popover(false); }},
      // As its menu entry "Insert Emoji" does, or its key.
      {"the field's emoji chooser",
       [&] { gtk_widget_activate_action(text, "misc.insert-emoji", nullptr); },
       [&] { return child_popover(true); }},
      // Its menu's entry, reached by keys: the focus goes from the menu into
      // the chooser, never back to the field between.
      {"the field's emoji chooser from its menu",
       [&] {
         press_keys(w.window.get(), "Menu");
         GtkWidget* item = nullptr;
         ASSERT_TRUE(run_until([&] {
           GtkWidget* menu = child_popover(false);
           item = menu != nullptr && gtk_widget_get_mapped(menu) ? shown_label(menu, "Insert Emoji")
                                                                   : nullptr;
           return item != nullptr;
         })) << "no menu entry Insert Emoji";
         auto on_item = [&] {
           GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(w.window.get()));
           return focus != nullptr && (focus == item || gtk_widget_is_ancestor(item, focus));
         };
         for (int entries = 0; !on_item() && entries < 10; ++entries) {
           GtkWidget* before = gtk_root_get_focus(GTK_ROOT(w.window.get()));
           run_command({"xdotool", "key", "Up"});
           ASSERT_TRUE(run_until([&] {
             return gtk_root_get_focus(GTK_ROOT(w.window.get())) != before;
           }));
         }
         ASSERT_TRUE(on_item()) << "Up never reached Insert Emoji";
         tree_->forget_focus();
         run_command({"xdotool", "key", "Return"});
       },
       [&] { return child_popover(true); }},
  };
  for (const Opening& opening : openings) {
    SCOPED_TRACE(opening.scene);
    tree_->forget_focus();
    opening.open();
    GtkWidget* popover = nullptr;
    ASSERT_TRUE(run_until([&] {
      popover = opening.popover();
      return popover != nullptr && gtk_widget_get_mapped(popover);
    })) << "it never opened";
    const std::vector<AccessibleNode> path = heard_on_the_way_in(opening.scene, popover);
    if (popover == child_popover(true)) {
      ASSERT_FALSE(path.empty());
      EXPECT_EQ(path.front().name, tr("linux.emojiSearch")) << "the chooser's search field";
    }
    check(opening.scene);
    press_keys(w.window.get(), "Escape");
    ASSERT_TRUE(run_until([&] { return !gtk_widget_get_mapped(popover); }));
    // Where the keys go after the field's own popover closes is another
    // matter: the field takes them here for the next opening.
    gtk_widget_grab_focus(entry);
    ASSERT_TRUE(run_until([&] { return gtk_widget_has_focus(text); }));
  }
  close_popover(search);
  EXPECT_THAT(faults_, ::testing::IsEmpty());
}

// The copy menu's language list is heard through its button, which says
// the choice it shows after the list's name, in the interface's language:
// on opening and after another choice.
TEST_P(AccessibleNamesTest, TheCopyLanguageListIsHeardWithItsChoice) {
  MainWindow& w = open(cities_with_tags(lang()));
  GtkWidget* menu = opening_of(Popover::copyMenu).open(w);
  ASSERT_NE(menu, nullptr);
  park_pointer();
  GtkDropDown* drop = GTK_DROP_DOWN(w.copy_menu.lang_drop.get());
  const std::vector<std::string> texts = copy_language_texts();
  const std::string list_trail = "combo box '" + tr("copy.in") + "'";
  for (guint position : {0u, 2u, 1u}) {
    SCOPED_TRACE(position);
    ASSERT_LT(position, texts.size());
    if (gtk_drop_down_get_selected(drop) != position) gtk_drop_down_set_selected(drop, position);
    settle();
    const std::string expected =
        tr("copy.itemLabel", {{"label", tr("copy.in")}, {"hint", texts[position]}});
    std::vector<std::string> heard;
    for (const AccessibleNode& node : check("copy menu, choice " + std::to_string(position))) {
      if (is_control_role(node.role) && node.trail.ends_with(list_trail)) heard.push_back(node.heard);
    }
    EXPECT_EQ(heard, std::vector<std::string>{expected}) << "the controls inside " << list_trail;
  }
  close_popover(menu);
  EXPECT_THAT(faults_, ::testing::IsEmpty());
}

// The keyboard stays in the add-city field while the results change under
// it: the field's description, which a screen reader says with the field
// and again as it changes, tells the highlighted result, the one Return
// acts on, by the words its row is named with; Down and Up tell the next.
TEST_P(AccessibleNamesTest, TheFieldTellsTheHighlightedResult) {
  MainWindow& w = open(cities_with_tags(lang()));
  GtkWidget* search = opening_of(Popover::addCity).open(w);
  ASSERT_NE(search, nullptr);
  park_pointer();
  GtkWidget* entry = w.search.entry.get();
  ASSERT_TRUE(run_until([&] {
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(w.window.get()));
    return focus != nullptr && gtk_widget_is_ancestor(focus, entry);
  }));

  // The field's description and the result rows' names, in order, as a
  // screen reader reads them; walked again until the bus shows as many rows
  // as the list does.
  struct Told {
    std::string description;
    std::vector<std::string> rows;
  };
  auto read_bus = [&] {
    Told told;
    const gint64 until = g_get_monotonic_time() + 60'000'000;
    do {
      settle();
      told = {};
      for (const AccessibleNode& node : tree_->walk()) {
        const bool field = node.role == "search box" || node.role == "text box" ||
                           node.role == "entry";
        if (field && node.name == tr("search.short")) told.description = node.description;
        if (node.role == "list item" && node.trail.ends_with("list '" + tr("search.results") + "'"))
          told.rows.push_back(node.name);
      }
    } while (told.rows.size() != w.search_results.shown.size() && g_get_monotonic_time() < until);
    return told;
  };
  auto expect_told = [&](const std::string& scene, std::size_t highlighted) {
    SCOPED_TRACE(scene);
    ASSERT_EQ(selected_result(w), std::optional<std::size_t>(highlighted));
    const Told told = read_bus();
    ASSERT_LT(highlighted, told.rows.size());
    EXPECT_EQ(told.description, told.rows[highlighted]);
    EXPECT_FALSE(told.description.empty());
  };

  // Typed through the X server, as a person types.
  give_x_focus(w.window.get());
  run_command({"xdotool", "type", "3pm tokyo"});
  ASSERT_TRUE(run_until([&] {
    return gtk_editable_get_text(GTK_EDITABLE(entry)) == std::string("3pm tokyo") &&
           w.search_results.shown.size() >= 3;
  }));
  expect_told("the answer highlighted", 0);
  const std::string headline = gtk_label_get_text(GTK_LABEL(w.search_results.rows.answer_headline.get()));
  EXPECT_THAT(read_bus().description, ::testing::HasSubstr(headline));

  run_command({"xdotool", "key", "Down"});
  ASSERT_TRUE(run_until([&] { return selected_result(w) != std::optional<std::size_t>(0); }));
  expect_told("Down: the first city, past the heading", 2);
  run_command({"xdotool", "key", "Up"});
  ASSERT_TRUE(run_until([&] { return selected_result(w) == std::optional<std::size_t>(0); }));
  expect_told("Up: the answer again", 0);

  // Nothing left to tell once the field is empty.
  gtk_editable_set_text(GTK_EDITABLE(entry), "");
  settle();
  EXPECT_EQ(read_bus().description, "");
  close_popover(search);
}

// Once a city is removed the focus rests on the list of rows, the remove
// button being gone: a listener hears that list by the name a sighted person
// gives it, with no type name, in the interface's language and in the next
// one chosen. A city is removed by the pointer, then another by the keyboard.
TEST_P(AccessibleNamesTest, TheListHoldingTheFocusAfterARemovalIsHeardByItsName) {
  MainWindow& w = open(cities_with_tags(lang()));
  give_x_focus(w.window.get());
  auto heard_after = [&](const char* scene, const std::function<void(GtkWidget*)>& remove) {
    SCOPED_TRACE(scene);
    const std::size_t count = w.engine.state.cities.size();
    tree_->forget_focus();
    remove(w.rows.rows[0].remove.get());
    EXPECT_TRUE(run_until([&] { return w.engine.state.cities.size() == count - 1; }));
    EXPECT_TRUE(run_until([&] {
      return gtk_root_get_focus(GTK_ROOT(w.window.get())) == w.rows.rows_box.get();
    })) << "the focus is not on the list";
    // The button took the focus as it was pressed; the list takes it after.
    std::vector<AccessibleNode> path;
    EXPECT_TRUE(run_until([&] {
      path = tree_->focus_path();
      return !path.empty() && !is_control_role(path.front().role);
    })) << "the bus never told the focus moving to the list";
    return path.empty() ? AccessibleNode{} : path.front();
  };
  auto expect_named = [&](const AccessibleNode& list, const std::string& language) {
    EXPECT_EQ(list.name, tr("list.label")) << language << ": " << list.role << " in " << list.trail;
    EXPECT_EQ(list.heard, list.name) << language;
    EXPECT_FALSE(says_a_type_name(list.heard)) << language << ": heard as '" << list.heard << "'";
  };

  expect_named(heard_after("clicked", [](GtkWidget* button) { click(button); }), lang());
  expect_named(heard_after("Return on it",
                           [&](GtkWidget* button) {
                             ASSERT_TRUE(gtk_widget_grab_focus(button));
                             press_keys(w.window.get(), "Return");
                           }),
               lang());

  const std::string other = lang() == "ar" ? "en" : "ar";
  set_language(window_, other);
  settle();
  ASSERT_EQ(gtk_root_get_focus(GTK_ROOT(w.window.get())), w.rows.rows_box.get());
  const std::vector<AccessibleNode> path = tree_->focus_path();
  ASSERT_FALSE(path.empty());
  expect_named(path.front(), other);
}

INSTANTIATE_TEST_SUITE_P(Languages, AccessibleNamesTest, ::testing::Values("en", "ar"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace tav
