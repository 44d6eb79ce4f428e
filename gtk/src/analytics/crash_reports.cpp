/*
 * Sets up the crash-report client and feeds it from three process-wide hooks: the fatal-error
 * hook, GLib's print-error handler and GLib's structured log writer. Every report goes through
 * capture_error, which looks up the bound client at call time, so hooks installed once still work
 * across later init and release. ReportLog drops repeated texts before they are captured. Fatal
 * paths flush the client before the process goes down. LastPrinted and ReportLog are leaked heap
 * objects, so handlers that run during static destruction still find them.
 */
#include "crash_reports.hpp"

#include "analytics_config.h"
#include "zone/fatal.hpp"
#include "scrub.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tav {
namespace {

using namespace std::chrono_literals;

constexpr auto kFatalFlushWait = 2000ms;
constexpr auto kStartFailureFlushWait = 3000ms;

struct LastPrinted {
  std::mutex mutex;
  std::string text;
};

LastPrinted& last_printed() {
  // Never freed: GLib may print from another thread while statics are destroyed.
  static LastPrinted* instance = new LastPrinted;
  return *instance;
}

// Holds the hook that set_fatal_hook handed back when the flushing hook was installed. It is
// atomic because a fatal error may be raised on any thread.
std::atomic<FatalHook> g_fatal_hook_before_flush{nullptr};

// A negative GLib field length means the value ends at its NUL. A value that is not valid UTF-8
// yields nothing, so the caller treats that message as empty instead of copying it.
std::optional<std::string_view> field_text(const GLogField& field) {
  if (field.value == nullptr) return std::nullopt;
  const char* text = static_cast<const char*>(field.value);
  std::size_t length =
      field.length < 0 ? std::strlen(text) : static_cast<std::size_t>(field.length);
  if (!g_utf8_validate(text, static_cast<gssize>(length), nullptr)) return std::nullopt;
  return std::string_view(text, length);
}

const GLogField* first_field(const GLogField* fields, gsize n_fields, const char* key) {
  for (gsize i = 0; i < n_fields; ++i) {
    if (fields[i].key != nullptr && std::strcmp(fields[i].key, key) == 0) return &fields[i];
  }
  return nullptr;
}

// A scope of its own for one report; toolkit log messages carry no phase.
void capture_error(std::string_view text, std::optional<std::string_view> phase) {
  // The client is looked up for each report, so a report made before init or after release is
  // dropped without a trace.
  auto client = current_crash_client();
  if (!client) return;
  ReportScope scope;
  if (phase) set_phase_tag(scope, *phase);
  client->capture_message(text, "error", scope);
}

}  // namespace

CrashReportGuard::CrashReportGuard(std::shared_ptr<CrashClient> client)
    : client_(std::move(client)) {}

CrashReportGuard::~CrashReportGuard() { release(); }

CrashReportGuard& CrashReportGuard::operator=(CrashReportGuard&& other) noexcept {
  if (this != &other) {
    release();
    client_ = std::move(other.client_);
  }
  return *this;
}

// close runs first, flushing the queue with the shutdown time-out. The process slot is cleared
// only while it still holds this client, so releasing an older guard never unbinds a client that a
// later init_crash_reports bound.
void CrashReportGuard::release() {
  if (!client_) return;
  client_->close();
  if (current_crash_client() == client_) bind_crash_client(nullptr);
  client_.reset();
}

// Worked cases: a non-empty built_in wins whatever the environment holds. An empty built_in with a
// set variable gives the variable's value. An empty built_in with a null variable gives "", for
// which create returns no client.
std::string crash_dsn_in_use(std::string_view built_in, const char* from_environment) {
  if (!built_in.empty() || from_environment == nullptr) return std::string(built_in);
  return from_environment;
}

CrashReportGuard init_crash_reports() {
  const char* from_environment =
      TAV_CRASH_DSN_FROM_ENVIRONMENT ? std::getenv("TAVIMOREN_CRASH_DSN") : nullptr;
  return init_crash_reports(crash_dsn_in_use(TAV_CRASH_DSN, from_environment));
}

CrashReportGuard init_crash_reports(const std::string& dsn) {
  CrashClientOptions options;
  options.dsn = dsn;
  options.release = "tavimoren-linux@" TAV_VERSION;
  options.environment = "production";
  options.before_send = scrub_event;
  // create may return null; null is still bound and wrapped, which gives an inactive guard and no
  // reports.
  auto client = CrashClient::create(std::move(options));
  bind_crash_client(client);

  // The hooks are installed once per process even if init runs again; they reach whichever client
  // is bound at the time. install_fatal_capture runs first, so the hook in place after it is the
  // one handed back and kept; flush_on_fatal_error runs that hook before flushing, so what it
  // queues is covered by the flush.
  static std::once_flag hooks_once;
  std::call_once(hooks_once, [] {
    install_fatal_capture();
    g_fatal_hook_before_flush.store(set_fatal_hook(flush_on_fatal_error));
  });
  return CrashReportGuard(std::move(client));
}

void install_glib_hooks() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_set_printerr_handler(capture_printerr);
    g_log_set_writer_func(write_glib_log, nullptr, nullptr);
  });
}

void flush_on_fatal_error(std::string_view message) {
  if (FatalHook previous = g_fatal_hook_before_flush.load()) previous(message);
  if (auto client = current_crash_client()) client->flush(kFatalFlushWait);
}

// Installing the handler replaces GLib's own printing, so the text is echoed to stderr unchanged.
// Only the scrubbed copy is kept, and each call overwrites the previous one.
void capture_printerr(const gchar* text) {
  if (text == nullptr) return;
  std::fwrite(text, 1, std::strlen(text), stderr);
  std::string scrubbed = scrub_private(text);
  LastPrinted& last = last_printed();
  std::lock_guard lock(last.mutex);
  last.text = std::move(scrubbed);
}

std::string last_printerr_text() {
  LastPrinted& last = last_printed();
  std::lock_guard lock(last.mutex);
  return last.text;
}

std::optional<std::string> glib_log_report_text(GLogLevelFlags level, const GLogField* fields,
                                                gsize n_fields) {
  if ((level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) == 0) return std::nullopt;
  std::optional<std::string_view> domain;
  if (const GLogField* field = first_field(fields, n_fields, "GLIB_DOMAIN")) {
    domain = field_text(*field);
    if (domain && domain->empty()) domain.reset();
  }
  // Example: domain "Gtk" with message "bad" gives "Gtk: " followed by the scrubbed "bad". A
  // missing or invalid message still gives "Gtk: ". Only the message is scrubbed; the domain is
  // kept as it is.
  std::string_view message;
  if (const GLogField* field = first_field(fields, n_fields, "MESSAGE"))
    message = field_text(*field).value_or(std::string_view());
  std::string text;
  if (domain) {
    text.append(*domain);
    text.append(": ");
  }
  text.append(scrub_private(message));
  return text;
}

GLogWriterOutput write_glib_log(GLogLevelFlags level, const GLogField* fields, gsize n_fields,
                                gpointer) {
  if (auto text = glib_log_report_text(level, fields, n_fields)) {
    // A repeated text or one past the limit is not captured. A fatal entry is still flushed, and
    // every entry still reaches the default writer.
    if (reported_texts().admit_log_text(*text)) capture_error(*text, std::nullopt);
    // GLib aborts as soon as a fatal entry has been written (the default
    // writer itself aborts), so the report must be out before it is passed on.
    if ((level & (G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL)) != 0) {
      if (auto client = current_crash_client()) client->flush(kFatalFlushWait);
    }
  }
  auto level_bit = static_cast<GLogLevelFlags>(level & G_LOG_LEVEL_MASK);
  return g_log_writer_default(level_bit, fields, n_fields, nullptr);
}

void report_use_error(std::string_view context, std::string_view error) {
  std::string text(context);
  text.append(": ");
  text.append(scrub_private(error));
  // All stored texts are checked, log texts included, so any earlier text that begins with the
  // context blocks this report.
  if (!reported_texts().admit_use_error(context, text)) return;
  capture_error(text, "use");
}

void report_start_failure() {
  std::string printed = last_printerr_text();
  std::string text = "Tavimoren could not start";
  if (!printed.empty()) text += ": " + printed;
  capture_error(text, "start");
  if (auto client = current_crash_client()) client->flush(kStartFailureFlushWait);
}

void set_phase_tag(ReportScope& scope, std::string_view phase) {
  scope.set_tag("phase", std::string(phase));
}

// Clears the user and the server name. The device context's name is removed only when that context
// is an object whose type is absent or exactly "device".
CrashEvent scrub_event(CrashEvent event) {
  event.user = nullptr;
  event.server_name.reset();
  auto device = event.contexts.find("device");
  if (device != event.contexts.end() && device->is_object()) {
    auto type = device->find("type");
    bool is_device = type == device->end() || *type == "device";
    if (is_device) device->erase("name");
  }
  return event;
}

// Both kinds of text share texts_, so in-use errors count toward the limit of 20 as well.
bool ReportLog::admit_log_text(const std::string& text) {
  std::lock_guard lock(mutex_);
  if (texts_.size() >= kLogTextLimit) return false;
  if (std::find(texts_.begin(), texts_.end(), text) != texts_.end()) return false;
  texts_.push_back(text);
  return true;
}

// There is no size limit here. Example: context "Could not copy" is refused once any stored text
// starts with those bytes, such as "Could not copy: disk full".
bool ReportLog::admit_use_error(std::string_view context, const std::string& text) {
  std::lock_guard lock(mutex_);
  for (const std::string& stored : texts_) {
    if (std::string_view(stored).substr(0, context.size()) == context) return false;
  }
  texts_.push_back(text);
  return true;
}

ReportLog& reported_texts() {
  // Never freed: GLib may log from another thread while statics are destroyed.
  static ReportLog* instance = new ReportLog;
  return *instance;
}

}  // namespace tav
