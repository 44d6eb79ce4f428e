// Widgets that a long session replaces over and over (the rows on every edit
// of the city list, both menus on every language change) must be freed once
// replaced, or memory grows with use.
// Driven through the X server like a person; the test follows the replaced
// widgets with weak references.
#include <adwaita.h>
#include <gtest/gtest.h>

#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "state/state.hpp"
#include "tests/window_driver.hpp"
#include "tests/window_fixture.hpp"
#include "window/main_window.hpp"

namespace tav {
namespace {

using namespace testing_window;

// Counts the widgets handed to `follow` that are still alive. The counters
// live for the whole program: a widget that outlives its test still reports
// into them, and copies share them.
class Survivors {
 public:
  void follow(GtkWidget* widget) {
    ++*followed_;
    ++*alive_;
    g_object_weak_ref(
        G_OBJECT(widget), +[](gpointer alive, GObject*) { --*static_cast<int*>(alive); }, alive_);
  }

  int alive() const { return *alive_; }
  int followed() const { return *followed_; }

 private:
  int* alive_ = new int(0);
  int* followed_ = new int(0);
};

// Follows the menu button's popover and every one that replaces it.
void follow_popovers(const WidgetRef& menu_button, const Survivors& survivors) {
  Survivors* copy = new Survivors(survivors);
  if (GtkWidget* popover = popover_of(menu_button.get())) copy->follow(popover);
  g_signal_connect_data(
      menu_button.get(), "notify::popover",
      G_CALLBACK(+[](GtkMenuButton* button, GParamSpec*, gpointer data) {
        if (GtkPopover* popover = gtk_menu_button_get_popover(button)) {
          static_cast<Survivors*>(data)->follow(GTK_WIDGET(popover));
        }
      }),
      copy, +[](gpointer data, GClosure*) { delete static_cast<Survivors*>(data); },
      GConnectFlags{});
}

std::string menu_title(const WidgetRef& menu_button) {
  GMenuModel* model = gtk_menu_button_get_menu_model(GTK_MENU_BUTTON(menu_button.get()));
  g_autofree char* text = nullptr;
  if (!g_menu_model_get_item_attribute(model, 0, G_MENU_ATTRIBUTE_LABEL, "s", &text)) return {};
  return text;
}

AppState two_cities_tagged() {
  AppState state = two_cities();
  state.cities[1].tags = {Tag{TagKind::Person, "Yorvi"}};
  return state;
}

class MemoryTest : public WindowFixture {};

TEST_F(MemoryTest, RowsReplacedByTagEditsAreFreed) {
  MainWindow& w = open(two_cities_tagged());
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

// A language chosen from the language menu replaces both menus; the
// replaced popover menus, that one included, must go. (They go on GTK 4.8
// whether the menus are replaced inside the click or after it: this guards
// the freeing, not when the rebuild runs; AnOpenMenuIsReplacedOnceClosed
// guards that.)
TEST_F(MemoryTest, MenusReplacedByLanguageChangesAreFreed) {
  MainWindow& w = open(two_cities_tagged());
  Survivors menus;
  follow_popovers(w.header.menu_button, menus);
  follow_popovers(w.header.lang_button, menus);
  const int at_start = menus.alive();
  ASSERT_EQ(at_start, 2);
  for (int change = 0; change < 20; ++change) {
    const Language& next = language_by_code(change % 2 == 0 ? "ar" : "en");
    const std::string name = next.file.language.name;
    const int followed = menus.followed();
    click(w.header.lang_button.get());
    GtkWidget* entry = nullptr;
    ASSERT_TRUE(run_until([&] {
      return (entry = find_widget(popover_of(w.header.lang_button.get()), [&](GtkWidget* l) {
                return GTK_IS_LABEL(l) && gtk_widget_get_mapped(l) &&
                       gtk_label_get_text(GTK_LABEL(l)) == name;
              })) != nullptr;
    })) << "no menu entry "
        << name;
    click(entry);
    ASSERT_TRUE(run_until([&] { return w.engine.state.lang == next.code(); }));
    // Both menus come back built in the new language.
    ASSERT_TRUE(run_until([&] { return menus.followed() == followed + 2; }))
        << "change " << change << ": the menus were not rebuilt";
    EXPECT_EQ(menu_title(w.header.lang_button), tr_in(next, "settings.language"));
  }
  EXPECT_TRUE(run_until([&] { return menus.alive() == at_start; }))
      << menus.alive() << " popover menus alive, " << at_start << " at the start";
}

// A change made while a menu is open (through the action, as another
// program may) leaves that menu alone until it closes; two changes build
// the menus once.
TEST_F(MemoryTest, AnOpenMenuIsReplacedOnceClosed) {
  MainWindow& w = open(two_cities_tagged());
  Survivors menus;
  follow_popovers(w.header.menu_button, menus);
  follow_popovers(w.header.lang_button, menus);
  click(w.header.lang_button.get());
  GtkWidget* open_menu = popover_of(w.header.lang_button.get());
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(open_menu); }));
  for (const char* code : {"en", "ar"}) {
    g_action_group_activate_action(G_ACTION_GROUP(w.window.get()), "lang",
                                   g_variant_new_string(code));
  }
  settle();
  EXPECT_EQ(popover_of(w.header.lang_button.get()), open_menu);
  EXPECT_TRUE(gtk_widget_get_mapped(open_menu));
  EXPECT_EQ(menus.followed(), 2);

  run_command({"xdotool", "key", "Escape"});
  ASSERT_TRUE(run_until([&] { return menus.followed() == 4; })) << "the menus were not rebuilt";
  settle();
  EXPECT_EQ(menus.followed(), 4);
  EXPECT_EQ(menu_title(w.header.lang_button), tr_in(language_by_code("ar"), "settings.language"));
  EXPECT_TRUE(run_until([&] { return menus.alive() == 2; }))
      << menus.alive() << " popover menus alive";
}

}  // namespace
}  // namespace tav
