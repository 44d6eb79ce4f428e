// What a screen reader meets in the About window, the toolkit's own window:
// nothing is named after the toolkit's type for it, on its first page, on
// the pages a person opens from there and in the notice it shows after the
// version is copied; and the version button is named by the version it
// shows. Read over the accessibility bus, in English and in Arabic.
#include <adwaita.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "state/state.hpp"
#include "tests/atspi_tree.hpp"
#include "tests/screen_geometry.hpp"
#include "tests/about_window.hpp"
#include "tests/window_driver.hpp"
#include "tests/window_fixture.hpp"
#include "window/main_window.hpp"

namespace tav {
namespace {

using namespace testing_window;

// The notice the About window shows, once it is on screen.
GtkWidget* shown_notice(GtkWidget* about) {
  return find_widget(about, [](GtkWidget* w) {
    return g_strcmp0(gtk_widget_get_css_name(w), "toast") == 0 && gtk_widget_get_mapped(w);
  });
}

// Moves the pointer over the middle of `widget`, without a click.
void move_pointer_onto(GtkWidget* widget) {
  const auto [x, y] = x_middle_of(widget);
  run_command({"xdotool", "mousemove", "--sync", "--window", std::to_string(x_window_of(widget)),
               std::to_string(x), std::to_string(y)});
}

class AboutNamesTest : public WindowFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    tree_ = AtspiTree::connect();
    ASSERT_TRUE(tree_);
  }

  // Moves the pointer to the screen's far corner, off both windows: a
  // pointer resting on a row opens its tooltip after a while on the wall
  // clock, in a window a walk would meet or not by chance.
  void park_pointer() {
    const ScreenSize screen = screen_of_this_run();
    run_command({"xdotool", "mousemove", std::to_string(screen.width - 1),
                 std::to_string(screen.height - 1)});
  }

  // The About window's nodes, itself first: the walk of the whole
  // application, from the About window's node on.
  std::vector<AccessibleNode> about_nodes(GtkWidget* about) {
    const std::string title = gtk_window_get_title(GTK_WINDOW(about));
    std::vector<AccessibleNode> nodes;
    std::string prefix;
    for (const AccessibleNode& node : tree_->walk()) {
      if (prefix.empty() && node.trail == "application" && node.name == title)
        prefix = "application > " + node.role + " '" + node.name + "'";
      if (!prefix.empty() &&
          (node.trail == "application" ? node.name == title : node.trail.starts_with(prefix)))
        nodes.push_back(node);
    }
    EXPECT_FALSE(nodes.empty()) << "no About window on the accessibility bus";
    return nodes;
  }

  // Walks the About window's accessible tree and notes every node named
  // after a type; returns the nodes.
  std::vector<AccessibleNode> check(const std::string& scene, GtkWidget* about) {
    std::vector<AccessibleNode> nodes = about_nodes(about);
    if (std::getenv("TAV_DUMP_ACCESSIBLE") != nullptr) {
      std::cerr << "== " << scene << "\n";
      for (const AccessibleNode& node : nodes)
        std::cerr << node.trail << " > " << node.role << " '" << node.name << "' heard '"
                  << node.heard << "'\n";
    }
    for (const AccessibleNode& node : nodes) {
      if (says_a_type_name(node.name) || says_a_type_name(node.heard))
        faults_.insert(scene + ": " + node.role + " '" + node.name + "' heard '" + node.heard +
                       "' in " + node.trail);
    }
    return nodes;
  }

  // Opens a page of the About window with the pointer, checks it and goes back.
  void check_page(GtkWidget* about, const char* page) {
    GtkWidget* row = row_opening(about, page);
    ASSERT_NE(row, nullptr) << "no row opens " << page;
    click(row);
    GtkWidget* back = nullptr;
    ASSERT_TRUE(run_until([&] { return (back = shown_with_action(about, "about.back")); }))
        << page << " never opened";
    park_pointer();
    check(page, about);
    click(back);
    ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(row); })) << page << " never closed";
    park_pointer();
  }

  std::unique_ptr<AtspiTree> tree_;
  std::set<std::string> faults_;
};

// Opened from the main menu with the pointer, as a person opens it.
TEST_P(AboutNamesTest, NothingInTheAboutWindowIsNamedAfterItsType) {
  AppState state = two_cities();
  state.lang = GetParam();
  GtkWidget* about = open_about_window(open(state));
  ASSERT_NE(about, nullptr);
  park_pointer();

  std::vector<AccessibleNode> nodes = check("first page", about);
  // The button that copies the version is heard as the version it shows.
  std::vector<std::string> buttons;
  for (const AccessibleNode& node : nodes) {
    if (node.role == "button") buttons.push_back(node.name + " / " + node.heard);
  }
  EXPECT_THAT(buttons, ::testing::Contains(std::string(TAV_VERSION) + " / " + TAV_VERSION))
      << "no button named and heard as the version (name / heard)";

  check_page(about, "details");
  check_page(about, "legal");

  // Copying the version shows a notice the toolkit builds there and then.
  // It goes after a while on the wall clock unless the pointer rests on it:
  // the pointer is brought onto it, and the version copied again should the
  // notice be gone before.
  GtkWidget* version = find_by_class(about, "app-version");
  ASSERT_NE(version, nullptr);
  GtkWidget* notice = nullptr;
  for (int attempt = 0; attempt < 5 && notice == nullptr; ++attempt) {
    click(version);
    ASSERT_TRUE(run_until([&] { return (notice = shown_notice(about)); })) << "no notice";
    move_pointer_onto(notice);
    if (shown_notice(about) != notice) notice = nullptr;
  }
  ASSERT_NE(notice, nullptr) << "the notice never stayed";
  check("notice", about);

  gtk_window_destroy(GTK_WINDOW(about));
  EXPECT_THAT(faults_, ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, AboutNamesTest, ::testing::Values("en", "ar"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace tav
