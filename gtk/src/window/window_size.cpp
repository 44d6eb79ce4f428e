/*
 * Grows the main window so its content fits, within the monitor less a margin. fit_initial_size
 * sets a first default size from the content's natural size, and then arm_fitting starts a series
 * of checks 60 ms apart. Each check, fit_height_to_rows, compares the allocation with the width
 * the content asks for and with the height of rows scrolled out of view, and raises the default
 * size when needed. fitting_tick counts the checks down and ends the series after 30 counted
 * checks, or once 6 checks in a row needed no resize. All the state lives in the window's
 * WindowFitting.
 */
#include "window/window_size.hpp"

#include <adwaita.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "window/main_window.hpp"
#include "window/monitor_area.hpp"

namespace tav {
namespace {

constexpr guint kFitIntervalMs = 60;
constexpr std::uint32_t kFitChecks = 30;
// A series ends once this many checks in a row needed no resize.
constexpr std::uint32_t kQuietChecks = 6;

struct Size {
  int width;
  int height;
};

// Assumed when the display reports no monitor at all.
constexpr Size kFallbackMonitor{1280, 900};

// A margin of 64 px around the window, but never below the window's own
// minimum size, and never beyond the monitor itself.
int max_width(int monitor_width) {
  // Example: a 1920 monitor gives min(1920, max(1856, 560)) = 1856; a 500 monitor gives min(500,
  // max(436, 560)) = 500, so the monitor caps the width even below the window's minimum.
  return std::min(monitor_width, std::max(monitor_width - 64, 560));
}
int max_height(int monitor_height) {
  return std::min(monitor_height, std::max(monitor_height - 64, 300));
}

std::optional<Size> monitor_geometry(GtkWidget* window) {
  const std::optional<ScreenArea> area = monitor_area(window);
  if (!area) return std::nullopt;
  return Size{area->width, area->height};
}

GtkWidget* window_content(const MainWindow& w) {
  return adw_application_window_get_content(ADW_APPLICATION_WINDOW(w.window.get()));
}

int natural_width(GtkWidget* widget) {
  int natural = 0;
  gtk_widget_measure(widget, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &natural, nullptr, nullptr);
  return natural;
}

bool maximized_or_fullscreen(const MainWindow& w) {
  GtkWindow* window = GTK_WINDOW(w.window.get());
  return gtk_window_is_maximized(window) || gtk_window_is_fullscreen(window);
}

// Height of the rows that do not fit in the scrolled list.
int hidden_rows_height(const MainWindow& w) {
  // Only the "rows" page of the stack has a scrolled list; any other page counts as nothing
  // hidden.
  const char* page = gtk_stack_get_visible_child_name(GTK_STACK(w.rows.stack.get()));
  if (g_strcmp0(page, "rows") != 0) return 0;
  GtkAdjustment* adjustment =
      gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(w.rows.scroller.get()));
  const double hidden =
      std::ceil(gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment));
  if (std::isnan(hidden)) return 0;
  return static_cast<int>(std::clamp<double>(hidden, std::numeric_limits<std::int32_t>::min(),
                                             std::numeric_limits<std::int32_t>::max()));
}

void fitting_tick(const MainWindowPtr& window) {
  MainWindow& w = *window;
  WindowFitting& fit = w.fitting;
  GtkWidget* widget = w.window.get();
  // Until the window is on screen no check is used up.
  if (gtk_widget_get_mapped(widget) && gtk_widget_get_width(widget) > 0) {
    if (fit_height_to_rows(w)) {
      ++fit.settled;
      // Example: from 30 attempts, a quiet check leaves 29. The sixth quiet check in a row sets it
      // to 0, which ends the series. max(attempts, 1) - 1 keeps a count of 0 from wrapping around.
      fit.attempts = fit.settled >= kQuietChecks ? 0 : std::max<std::uint32_t>(fit.attempts, 1) - 1;
    } else {
      // A resize breaks the quiet run, so six more quiet checks are needed before the series can
      // end early.
      fit.settled = 0;
      fit.attempts = std::max<std::uint32_t>(fit.attempts, 1) - 1;
    }
  }
  // While the window is unmapped, attempts is unchanged, so the checks keep coming without using
  // any up.
  if (fit.attempts != 0) {
    fit.timer.start_timeout(window_clock(w), kFitIntervalMs, weakly(window, fitting_tick));
  }
}

}  // namespace

bool fit_height_to_rows(MainWindow& w) {
  WindowFitting& fit = w.fitting;
  GtkWidget* window = w.window.get();
  const int allocated_width = gtk_widget_get_width(window);
  const int allocated_height = gtk_widget_get_height(window);
  int default_width = 0, default_height = 0;
  gtk_window_get_default_size(GTK_WINDOW(window), &default_width, &default_height);
  // Measured on the first check only: the frame is the default size minus the allocation, clamped
  // at zero, and it is added back to every size set below.
  if (!fit.frame_known) {
    fit.frame_width = std::max(default_width - allocated_width, 0);
    fit.frame_height = std::max(default_height - allocated_height, 0);
    fit.frame_known = true;
  }
  // The user chose this size.
  if (maximized_or_fullscreen(w)) return true;

  GtkWidget* content = window_content(w);
  const int natural = natural_width(content);
  // Once the content has grown wider in this series, grew stays set while extra width remains, so
  // later checks keep raising the width even when the natural width no longer changes.
  const bool grew = fit.last_natural_width < natural || fit.grew;
  fit.last_natural_width = natural;
  // extra is how much wider the content wants to be than it is. It is taken only after growth, so
  // content narrower than the window never shrinks it.
  const int extra = grew ? natural - gtk_widget_get_width(content) : 0;
  fit.grew = grew && extra >= 1;
  const int hidden = hidden_rows_height(w);

  const Size monitor = monitor_geometry(window).value_or(kFallbackMonitor);
  if (extra > 0) {
    // Example: a 1920 monitor, a frame of 0, an allocation of 900 and an extra of 100 give
    // max(width, min(1856, 1000)) = 1000. The target only rises within a series; arm_fitting
    // resets it to 0.
    fit.width = std::max(
        fit.width, std::min(max_width(monitor.width) - fit.frame_width, allocated_width + extra));
  }
  if (hidden > 0) {
    fit.height = std::max(fit.height, std::min(max_height(monitor.height) - fit.frame_height,
                                               allocated_height + hidden));
  }
  // A target of 0, meaning nothing to grow, is always met, so only the axes that asked for more
  // can keep a check from settling.
  const bool settled = allocated_width >= fit.width && allocated_height >= fit.height;
  if (!settled) {
    // Never below what the window has now: the fitting only grows it.
    const int width = fit.frame_width + std::max(fit.width, allocated_width);
    const int height = fit.frame_height + std::max(fit.height, allocated_height);
    // Skips the call when the default size is already right, so a check that waits for the
    // allocation to catch up does not set the same size again.
    if (width != default_width || height != default_height) {
      gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    }
  }
  return settled;
}

void arm_fitting(const MainWindowPtr& window) {
  WindowFitting& fit = window->fitting;
  fit.width = 0;
  fit.height = 0;
  // Every arming gives the series 30 checks again.
  fit.attempts = kFitChecks;
  fit.settled = 0;
  fit.grew = false;
  // A running series goes on with the fresh counters.
  if (!fit.timer.pending()) {
    fit.timer.start_timeout(window_clock(*window), kFitIntervalMs, weakly(window, fitting_tick));
  }
}

void refit_after_rebuild(const MainWindowPtr& window) {
  const MainWindow& w = *window;
  // Nothing is fitted when there are no rows, before the window is shown, or at a size the user
  // chose.
  if (w.rows.rows.empty() || !gtk_widget_get_mapped(w.window.get()) || maximized_or_fullscreen(w)) {
    return;
  }
  arm_fitting(window);
}

void fit_initial_size(const MainWindowPtr& window) {
  MainWindow& w = *window;
  GtkWidget* content = window_content(w);
  const Size monitor = monitor_geometry(w.window.get()).value_or(kFallbackMonitor);
  // Example: a natural width of 700 on a 1920 monitor gives min(1856, max(700, 820)) = 820. The
  // height is then measured for that width, since the natural height can depend on the width.
  const int width = std::min(max_width(monitor.width), std::max(natural_width(content), 820));
  int natural_height = 0;
  gtk_widget_measure(content, GTK_ORIENTATION_VERTICAL, width, nullptr, &natural_height, nullptr,
                     nullptr);
  const int height = std::min(max_height(monitor.height), std::max(natural_height, 420));
  gtk_window_set_default_size(GTK_WINDOW(w.window.get()), width, height);
  // The series that follows grows the window once it is mapped, if the allocation falls short of
  // this first size.
  arm_fitting(window);
}

}  // namespace tav
