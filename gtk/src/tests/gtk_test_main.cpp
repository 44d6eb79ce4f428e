// Test entry for the window tests: the toolkit must be initialised on the
// main thread before any widget exists.
#include <adwaita.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!gtk_init_check()) {
    fprintf(stderr, "no display; run under run-with-display\n");
    return 1;
  }
  adw_init();
  return RUN_ALL_TESTS();
}
