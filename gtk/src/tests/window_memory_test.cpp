// Widgets that a long session replaces over and over (the rows on every edit
// of the city list, the menus on every change of language) must be freed
// once replaced, or memory grows with use. Driven through the X server like a
// person; each test follows the replaced widgets with weak references.
#include <adwaita.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i18n/language.hpp"
#include "state/state.hpp"
#include "tests/window_driver.hpp"
#include "tests/window_fixture.hpp"
#include "window/main_window.hpp"

namespace tav {
namespace {

using namespace testing_window;

// Counts the widgets handed to `follow` that are still alive. The counter
// lives for the whole program: a widget that outlives its test still reports
// into it.
class Survivors {
 public:
  void follow(GtkWidget* widget) {
    ++*alive_;
    g_object_weak_ref(
        G_OBJECT(widget), +[](gpointer alive, GObject*) { --*static_cast<int*>(alive); }, alive_);
  }

  // Every widget under `root`, itself included, whose type is `type`.
  void follow_all(GtkWidget* root, GType type) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(root, type)) follow(root);
    for (GtkWidget* c = gtk_widget_get_first_child(root); c; c = gtk_widget_get_next_sibling(c)) {
      follow_all(c, type);
    }
  }

  int alive() const { return *alive_; }

 private:
  int* alive_ = new int(0);
};

GtkWidget* popover_of(GtkWidget* menu_button) {
  return GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(menu_button)));
}

// The mapped label of an open menu that shows `text`.
GtkWidget* menu_entry(GtkWidget* popover, const std::string& text) {
  return find_widget(popover, [&](GtkWidget* w) {
    return GTK_IS_LABEL(w) && gtk_widget_get_mapped(w) && text == gtk_label_get_text(GTK_LABEL(w));
  });
}

GType model_button_type() { return g_type_from_name("GtkModelButton"); }

AppState two_cities() {
  AppState state = default_state("Europe/Berlin");
  state.cities = {{"Berlin", "Europe/Berlin", {}},
                  {"Tokyo", "Asia/Tokyo", {Tag{TagKind::Person, "Yorvi"}}}};
  state.home = 0;
  return state;
}

class MemoryTest : public WindowFixture {};

TEST_F(MemoryTest, MenusShownAndRelabelledByEveryLanguageChangeAreFreed) {
  MainWindow& w = open(two_cities());
  GtkWidget* lang_button = w.header.lang_button.get();
  GtkWidget* menu_button = w.header.menu_button.get();
  Survivors replaced;
  const std::vector<const Language*>& all = languages();
  ASSERT_GE(all.size(), 2u);

  for (int round = 0; round < 4; ++round) {
    // The main menu is opened and closed, so it has been shown once.
    click(menu_button);
    ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(popover_of(menu_button)); }));
    replaced.follow_all(popover_of(menu_button), model_button_type());
    press_keys(popover_of(menu_button), "Escape");
    ASSERT_TRUE(run_until([&] { return !gtk_widget_get_mapped(popover_of(menu_button)); }));

    click(lang_button);
    GtkWidget* lang_menu = popover_of(lang_button);
    const Language& next = *all[static_cast<std::size_t>(round + 1) % all.size()];
    GtkWidget* entry = nullptr;
    ASSERT_TRUE(run_until([&] {
      return (entry = menu_entry(lang_menu, next.file.language.name)) != nullptr;
    })) << "no entry "
        << next.file.language.name;
    replaced.follow_all(lang_menu, model_button_type());
    click(entry);
    ASSERT_TRUE(run_until([&] { return w.engine.state.lang == next.code(); }));
  }

  // Every entry that was shown belonged to a menu since relabelled.
  EXPECT_TRUE(run_until([&] { return replaced.alive() == 0; }))
      << replaced.alive() << " menu entries outlived their menus";
}

TEST_F(MemoryTest, RowsReplacedByTagEditsAreFreed) {
  MainWindow& w = open(two_cities());
  Survivors replaced;
  for (int round = 0; round < 3; ++round) {
    const RowWidgets& tokyo = w.rows.rows[1];
    // The whole row, and the tag form once it has been opened and typed in.
    replaced.follow(tokyo.row.get());
    replaced.follow(tokyo.strip.get());
    click(tokyo.tag_add.get());
    ASSERT_TRUE(run_until([&] { return w.rows.rows[1].tag_entry != nullptr; }));
    replaced.follow(w.rows.rows[1].tag_form.get());
    replaced.follow(w.rows.rows[1].tag_entry.get());
    const std::size_t tags = w.engine.state.cities[1].tags.size();
    ASSERT_TRUE(run_until([&] {
      return gtk_widget_has_focus(w.rows.rows[1].tag_entry.get()) ||
             gtk_widget_has_focus(gtk_widget_get_first_child(w.rows.rows[1].tag_entry.get()));
    }));
    press_keys(w.rows.rows[1].tag_entry.get(), "a");
    press_keys(w.rows.rows[1].tag_entry.get(), "Return");
    ASSERT_TRUE(run_until([&] { return w.engine.state.cities[1].tags.size() == tags + 1; }));
    // Removing the tag again by its chip rebuilds the rows once more.
    ASSERT_TRUE(run_until([&] { return !w.rows.rows[1].tag_buttons.empty(); }));
    replaced.follow(w.rows.rows[1].row.get());
    click(w.rows.rows[1].tag_buttons.back().get());
    ASSERT_TRUE(run_until([&] { return w.engine.state.cities[1].tags.size() == tags; }));
  }
  EXPECT_TRUE(run_until([&] { return replaced.alive() == 0; }))
      << replaced.alive() << " widgets of replaced rows are still alive";
}

}  // namespace
}  // namespace tav
