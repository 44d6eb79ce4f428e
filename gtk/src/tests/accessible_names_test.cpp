// Every control of the window and of its popovers has a name an assistive
// technology can announce, in the interface's language: read over the
// accessibility bus, as a screen reader reads it, in English and in Arabic.
#include <adwaita.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "state/state.hpp"
#include "tests/atspi_tree.hpp"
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

  // Walks the whole accessible tree and notes every control whose name is
  // wrong, with where it was seen.
  void check(const std::string& scene) { check_in(scene, lang()); }

  void check_in(const std::string& scene, const std::string& language) {
    const std::vector<AccessibleNode> nodes = tree_->walk();
    if (std::getenv("TAV_DUMP_ACCESSIBLE") != nullptr) {
      std::cerr << "== " << scene << "\n";
      for (const AccessibleNode& node : nodes)
        std::cerr << node.trail << " > " << node.role << " '" << node.name << "'\n";
    }
    std::size_t controls = 0;
    for (const AccessibleNode& node : nodes) {
      if (!is_control_role(node.role)) continue;
      ++controls;
      const std::string fault = name_fault(node, language);
      if (!fault.empty())
        faults_.insert(fault + ": " + node.role + " '" + node.name + "' in " + node.trail);
    }
    EXPECT_GT(controls, 0u) << scene << ": no controls in the accessible tree";
  }

  void open_popover(GtkWidget* popover) {
    ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(popover); })) << "never shown";
  }

  void close_popover(GtkWidget* popover) {
    gtk_popover_popdown(GTK_POPOVER(popover));
    ASSERT_TRUE(run_until([&] { return !gtk_widget_get_mapped(popover); }));
  }

  GtkWidget* menu_popover(const WidgetRef& button) {
    gtk_menu_button_popup(GTK_MENU_BUTTON(button.get()));
    GtkWidget* popover = GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(button.get())));
    open_popover(popover);
    return popover;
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
  GtkWidget* search = menu_popover(w.header.add_button);
  gtk_editable_set_text(GTK_EDITABLE(w.search.entry.get()), "3pm paris");
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(w.search.results_list.get()); }));
  check("search popover");
  activate_selected_result(window_);
  ASSERT_TRUE(run_until([&] { return !gtk_widget_get_mapped(search); }));
  ASSERT_TRUE(w.engine.pending) << "the answer made no temporary row";
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(w.selection_bar.bar.get()); }));
  check("temporary row and selection");

  GtkWidget* copy_menu = menu_popover(w.selection_bar.copy_more);
  check("copy menu");
  close_popover(copy_menu);

  GtkWidget* main_menu = menu_popover(w.header.menu_button);
  check("main menu");
  close_popover(main_menu);

  GtkWidget* language_menu = menu_popover(w.header.lang_button);
  check("language menu");
  close_popover(language_menu);

  show_reset_popover(w);
  open_popover(w.reset.popover.get());
  check("reset popover");
  close_popover(w.reset.popover.get());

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
  menu_popover(w.header.add_button);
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
      EXPECT_EQ(name_fault(AccessibleNode{"list item", names[i], {}}, language), "") << names[i];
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
  EXPECT_THAT(faults_, ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, AccessibleNamesTest, ::testing::Values("en", "ar"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace tav
