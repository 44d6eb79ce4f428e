// The guard on the popovers' default activation holds when it is set up
// before any popover was ever built: this program builds none before it,
// and its one test is all it runs. Return on a popover while the window's
// focus is on nothing only brings the focus to the popover's first control,
// driven through the X server with xdotool.
#include <adwaita.h>
#include <gtest/gtest.h>

#include "lib/gobject_ptr.hpp"
#include "tests/window_driver.hpp"
#include "tests/window_fixture.hpp"
#include "window/focus_guard.hpp"

namespace tav {
namespace {

using namespace testing_window;

TEST(PopoverGuardOrder, HoldsWhenSetUpBeforeAnyPopoverWasBuilt) {
  ASSERT_EQ(g_type_class_peek(GTK_TYPE_POPOVER), nullptr)
      << "a popover was built before: this test cannot see the order";
  guard_popover_activation();

  GtkWidget* window = gtk_window_new();
  GtkWidget* anchor = gtk_button_new_with_label("anchor");
  gtk_window_set_child(GTK_WINDOW(window), anchor);
  GtkWidget* popover = gtk_popover_new();
  GtkWidget* first = gtk_button_new_with_label("first");
  gtk_popover_set_child(GTK_POPOVER(popover), first);
  gtk_widget_set_parent(popover, anchor);
  gtk_window_present(GTK_WINDOW(window));
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(anchor); }));
  gtk_popover_popup(GTK_POPOVER(popover));
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(popover); }));

  gtk_window_set_focus(GTK_WINDOW(window), nullptr);
  press_keys(window, "Return");
  EXPECT_TRUE(run_until([&] { return gtk_root_get_focus(GTK_ROOT(window)) == first; }))
      << "Return left the focus on "
      << (gtk_root_get_focus(GTK_ROOT(window)) != nullptr
              ? G_OBJECT_TYPE_NAME(gtk_root_get_focus(GTK_ROOT(window)))
              : "nothing");
  EXPECT_TRUE(gtk_widget_get_mapped(popover));

  gtk_widget_unparent(popover);
  gtk_window_destroy(GTK_WINDOW(window));
}

}  // namespace
}  // namespace tav
