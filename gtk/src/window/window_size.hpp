#pragma once
// Fitting the window to its content within the monitor: a first size when
// it is built, then a short series of checks after every rebuild of the rows
// that lets the window grow (never shrink) so new rows or wider content fit.
#include <cstdint>

#include "lib/main_loop.hpp"
#include "window/window_fwd.hpp"

namespace tav {

struct WindowFitting {
  int width = 0;               // largest width the current series asked for
  int height = 0;              // largest height the current series asked for
  std::uint32_t attempts = 0;  // checks left in the series
  std::uint32_t settled = 0;   // checks in a row that needed no resize
  bool frame_known = false;    // frame_width and frame_height are measured
  int frame_width = 0;         // default size minus allocated size, measured once
  int frame_height = 0;
  int last_natural_width = 0;  // content's natural width at the last check
  bool grew = false;           // the content grew wider since the series began
  SourceSlot timer;            // the next check, pending while a series runs
};

// The first default size, from the content's natural size within the
// monitor; it then starts a fitting series.
void fit_initial_size(const MainWindowPtr& window);

// Starts a fitting series, or restarts the counters of the running one.
void arm_fitting(const MainWindowPtr& window);

// After the rows were built anew: a series starts when there are rows and
// the window is mapped, not maximized and not fullscreen.
void refit_after_rebuild(const MainWindowPtr& window);

// One check: grows the default size so hidden rows and wider content fit, up
// to the monitor less a margin. Returns whether no resize was needed.
bool fit_height_to_rows(MainWindow& window);

}  // namespace tav
