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
  void check(const std::string& scene) {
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
      const std::string fault = name_fault(node, lang());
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

TEST_P(AccessibleNamesTest, TheEmptyListsControlsAreNamedInTheLanguage) {
  AppState state;
  state.lang = lang();
  MainWindow& w = open(state);
  ASSERT_TRUE(gtk_widget_get_mapped(w.rows.empty_box.get()));
  check("empty list");
  EXPECT_THAT(faults_, ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, AccessibleNamesTest, ::testing::Values("en", "ar"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace tav
