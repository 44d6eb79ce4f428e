/*
 * Starts crash reporting, the GLib hooks and the usage sender, returning the crash guard for the
 * caller to keep.
 */
#include "analytics.hpp"

#include "install_record.hpp"
#include "usage_sender.hpp"

#include "state/state.hpp"

namespace tav {

CrashReportGuard analytics_init() {
  CrashReportGuard guard = init_crash_reports();
  install_glib_hooks();
  start_usage_reports(default_usage_config(install_record_path(state_path())));
  return guard;
}

}  // namespace tav
