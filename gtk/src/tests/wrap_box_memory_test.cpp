// Wrap boxes are built and dropped on every rebuild of the rows: one that
// came and went leaves no memory behind. LeakSanitizer looks for memory
// nothing points to any more; the toolkit's own start-up (caches it keeps
// for the whole process, some of them unreachable at the end) happens before
// the look and is left out of it.
#include <adwaita.h>
#include <gtest/gtest.h>

#include <string>

#include "lib/gobject_ptr.hpp"
#include "wrap/wrap_box.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define TAV_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAV_LEAK_CHECKS 1
#endif
#endif

#ifdef TAV_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace tav {
namespace {

// A row's tags: wrap boxes of buttons holding a box with two labels, laid
// out once at the width of a name column, then dropped.
void build_and_drop_tag_boxes(int boxes) {
  for (int i = 0; i < boxes; ++i) {
    GObjectPtr<GtkWidget> box = keep_object(wrap_box_new(4, 4));
    for (int tag = 0; tag < 4; ++tag) {
      GtkWidget* button = gtk_button_new();
      GtkWidget* content = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
      gtk_box_append(GTK_BOX(content), gtk_label_new("A"));
      gtk_box_append(GTK_BOX(content), gtk_label_new(("Person " + std::to_string(tag)).c_str()));
      gtk_button_set_child(GTK_BUTTON(button), content);
      gtk_widget_set_parent(button, box.get());
    }
    int height = 0;
    gtk_widget_measure(box.get(), GTK_ORIENTATION_VERTICAL, 220, nullptr, &height, nullptr,
                       nullptr);
    GtkAllocation area{0, 0, 220, height};
    gtk_widget_size_allocate(box.get(), &area, -1);
  }
}

TEST(WrapBoxMemoryTest, BoxesWithChildrenLeaveNothingBehind) {
#ifdef TAV_LEAK_CHECKS
  build_and_drop_tag_boxes(20);
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "see the leak report above";
#else
  GTEST_SKIP() << "needs a build with AddressSanitizer";
#endif
}

}  // namespace
}  // namespace tav

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
#ifdef TAV_LEAK_CHECKS
  // What the toolkit allocates while it starts, and while it sets up the
  // classes and the style of the widgets used here, is its own.
  __lsan_disable();
#endif
  if (!gtk_init_check()) {
    fprintf(stderr, "no display; run under run-with-display\n");
    return 1;
  }
  adw_init();
  tav::build_and_drop_tag_boxes(1);
#ifdef TAV_LEAK_CHECKS
  __lsan_enable();
#endif
  return RUN_ALL_TESTS();
}
