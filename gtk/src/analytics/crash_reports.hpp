#pragma once
// Crash reporting for the application: the client's set-up, the process-wide
// hooks that feed it (fatal-error hook, GLib print-error handler and log
// writer) and the two reports the program sends itself.
#include "crash_client.hpp"

#include <glib.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

// Kept by main until exit; dropping it closes the crash-report client, waiting
// at most the client's shutdown time-out.
class CrashReportGuard {
 public:
  CrashReportGuard() = default;
  explicit CrashReportGuard(std::shared_ptr<CrashClient> client);
  ~CrashReportGuard();
  CrashReportGuard(CrashReportGuard&& other) noexcept = default;
  CrashReportGuard& operator=(CrashReportGuard&& other) noexcept;
  CrashReportGuard(const CrashReportGuard&) = delete;
  CrashReportGuard& operator=(const CrashReportGuard&) = delete;

  bool active() const { return client_ != nullptr; }

 private:
  void release();
  std::shared_ptr<CrashClient> client_;
};

// The connection string reports go to: the build's own, or, in a build made
// without one, the one in TAVIMOREN_CRASH_DSN (`from_environment`), so the
// start-up tests can point the program at a local collector. Only builds
// set up with crash_dsn_from_environment read the variable at all, and a
// build that carries a connection string never lets it change that.
std::string crash_dsn_in_use(std::string_view built_in, const char* from_environment);

// Starts the client with the connection string in use (none: no reports),
// binds it to the process and puts the flushing fatal-error hook in place.
CrashReportGuard init_crash_reports();
CrashReportGuard init_crash_reports(const std::string& dsn);

// GLib's print-error handler and structured log writer. GLib allows the
// writer to be set only once per process; later calls do nothing.
void install_glib_hooks();

void flush_on_fatal_error(std::string_view message);
void capture_printerr(const gchar* text);
GLogWriterOutput write_glib_log(GLogLevelFlags level, const GLogField* fields, gsize n_fields,
                                gpointer user_data);

// The report text of a GLib log entry: "domain: scrubbed message", only for
// error and critical entries.
std::optional<std::string> glib_log_report_text(GLogLevelFlags level, const GLogField* fields,
                                                gsize n_fields);

// An error met in use, one report per context per run; the context is a
// short fixed text ("Could not copy") and is sent as it is.
void report_use_error(std::string_view context, std::string_view error);

// A start that failed: carries the last text GLib printed as an error, then
// flushes the client (at most 3 seconds).
void report_start_failure();

void set_phase_tag(ReportScope& scope, std::string_view phase);
CrashEvent scrub_event(CrashEvent event);

// Texts already reported this run. Toolkit log texts stop at 20; in-use
// errors are limited only to one per context.
class ReportLog {
 public:
  static constexpr std::size_t kLogTextLimit = 20;

  // True when the text is new and the list is not full; it is then added.
  bool admit_log_text(const std::string& text);
  // True when no stored text begins with the context; the text is then added.
  bool admit_use_error(std::string_view context, const std::string& text);

 private:
  std::mutex mutex_;
  std::vector<std::string> texts_;
};

ReportLog& reported_texts();

// The scrubbed form of the last text GLib printed as an error.
std::string last_printerr_text();

}  // namespace tav
