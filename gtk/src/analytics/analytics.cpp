#include "analytics.hpp"

#include "install_record.hpp"
#include "usage_sender.hpp"

#if __has_include("state/state.hpp")
#include "state/state.hpp"
#else
#include <filesystem>
namespace tav {
std::filesystem::path state_path();
}
#endif

namespace tav {

CrashReportGuard analytics_init() {
  CrashReportGuard guard = init_crash_reports();
  install_glib_hooks();
  start_usage_reports(default_usage_config(install_record_path(state_path())));
  return guard;
}

}  // namespace tav
