#pragma once
// A small crash-report client: events are built on the caller's thread, passed
// through a before-send hook and queued; one transport thread of the client
// posts them as envelopes to the service. Capturing never blocks and never
// logs through GLib (the GLib log writer feeds this client).
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tav {

// "https://<public key>@<host>/<project>", the service's usual form.
struct CrashDsn {
  std::string text;
  std::string scheme;
  std::string public_key;
  std::string host;  // with the port when one is given
  std::string path;  // anything between the host and the project, with a final "/"
  std::string project_id;

  std::string envelope_url() const;
};
std::optional<CrashDsn> parse_crash_dsn(std::string_view text);

struct CrashEvent {
  std::string event_id;  // 32 lower-case hexadecimal digits
  std::string timestamp;
  std::string level;  // "error" or "fatal"
  std::string message;
  std::string release;
  std::string environment;
  std::vector<std::pair<std::string, std::string>> tags;
  std::optional<std::string> server_name;
  nlohmann::ordered_json user;  // null when there is none
  nlohmann::ordered_json contexts = nlohmann::ordered_json::object();
};

nlohmann::ordered_json crash_event_json(const CrashEvent& event);
std::string crash_envelope(const CrashDsn& dsn, const CrashEvent& event);

// Tags that apply to the reports captured with it.
struct ReportScope {
  std::vector<std::pair<std::string, std::string>> tags;
  void set_tag(std::string key, std::string value);
};

using BeforeSend = CrashEvent (*)(CrashEvent);

struct CrashClientOptions {
  std::string dsn;
  std::string release;
  std::string environment;
  BeforeSend before_send = nullptr;
  std::chrono::milliseconds shutdown_timeout{2000};
  std::chrono::milliseconds request_timeout{10000};
};

struct CrashTransport;

class CrashClient {
 public:
  // Absent when the connection string is empty or unusable: nothing is sent then.
  static std::shared_ptr<CrashClient> create(CrashClientOptions options);
  ~CrashClient();
  CrashClient(const CrashClient&) = delete;
  CrashClient& operator=(const CrashClient&) = delete;

  void capture_message(std::string_view text, std::string_view level, const ReportScope& scope);
  // Waits until every queued report has been posted, at most `timeout`;
  // true when the queue drained in time.
  bool flush(std::chrono::milliseconds timeout);
  // Stops taking reports and flushes with the shutdown time-out.
  void close();

 private:
  CrashClient(CrashClientOptions options, CrashDsn dsn, std::shared_ptr<CrashTransport> transport);
  CrashClientOptions options_;
  CrashDsn dsn_;
  std::shared_ptr<CrashTransport> transport_;
};

// The client bound to the process's main report scope (absent before start
// and after close); safe on any thread.
std::shared_ptr<CrashClient> current_crash_client();
void bind_crash_client(std::shared_ptr<CrashClient> client);

// The client's own fatal-error integration: a broken invariant becomes an
// event at fatal level, then the hook that was in place runs. Installed once.
void install_fatal_capture();

}  // namespace tav
