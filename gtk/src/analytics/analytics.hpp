#pragma once
// Usage events and crash reports: what the rest of the application calls.
//
//   main:   auto guard = tav::analytics_init();  ... run ...
//           if (status != 0) tav::report_start_failure();
//           tav::analytics_shutdown();  // then release the application, then the guard
//   window: tav::track_event("tool_copy", {{"format", "full"}, {"cities", 3}, {"ok", true}});
//           tav::report_use_error("Could not copy", error->message);
//
// Nothing here ever fails visibly or blocks for long: exit waits at most
// 3 seconds for the usage sender and 3 seconds for a start-failure report.
#include "crash_reports.hpp"  // CrashReportGuard, report_use_error, report_start_failure
#include "usage_events.hpp"   // track_event

namespace tav {

// Starts crash reporting and its process-wide hooks, writes the install
// record, starts the usage sender and queues the start's lifecycle events.
// Call once, before the application object exists; keep the guard until exit.
[[nodiscard]] CrashReportGuard analytics_init();

// Sends the pending usage events, waiting at most 3 seconds (declared in
// usage_sender.hpp; repeated here for the callers of this header).
void analytics_shutdown();

}  // namespace tav
