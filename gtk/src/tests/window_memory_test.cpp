// Widgets that a long session replaces over and over (the rows on every edit
// of the city list) must be freed once replaced, or memory grows with use.
// Driven through the X server like a person; the test follows the replaced
// widgets with weak references.
#include <adwaita.h>
#include <gtest/gtest.h>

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

  int alive() const { return *alive_; }

 private:
  int* alive_ = new int(0);
};

AppState two_cities() {
  AppState state = default_state("Europe/Berlin");
  state.cities = {{"Berlin", "Europe/Berlin", {}},
                  {"Tokyo", "Asia/Tokyo", {Tag{TagKind::Person, "Yorvi"}}}};
  state.home = 0;
  return state;
}

class MemoryTest : public WindowFixture {};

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
