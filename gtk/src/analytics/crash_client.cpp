/*
 * Turns messages into crash-report events, encodes each as a three-line envelope and queues it on
 * a CrashTransport shared with a detached thread that posts the envelopes over HTTP.
 * CrashClient::create parses the DSN, builds the authentication headers and starts that thread.
 * capture_message builds and queues an envelope, flush waits for the queue to drain, and close
 * flushes and then marks the transport closed. A process-wide hub holds the current client for the
 * fatal hook, which reports a fatal message and then calls the hook installed before it.
 */
#include "crash_client.hpp"

#include "zone/fatal.hpp"
#include "zone/zone.hpp"
#include "http_post.hpp"
#include "usage_events.hpp"

#include <glib.h>
#include <pthread.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tav {

// Shared by the client and its transport thread; the thread keeps its own
// reference, so a send still under way at exit never touches freed memory.
struct CrashTransport {
  // Guards queue, sending and closed. changed is notified by producers, the transport thread and
  // closers, and flush waits on it.
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> queue;
  // True while a popped envelope is being posted, so flush does not count an empty queue as done
  // while a post is still in flight.
  bool sending = false;
  // Once set, new reports are dropped and the thread ends as soon as the queue is empty.
  bool closed = false;
};

namespace {

// At 30 pending envelopes, further reports are dropped rather than queued.
constexpr std::size_t kQueueLimit = 30;
constexpr const char* kClientName = "tavimoren-crash";

using Json = nlohmann::ordered_json;

std::string dump_json(const Json& value) {
  // Compact output, with invalid UTF-8 replaced instead of throwing, so a message with bad bytes
  // still yields an envelope.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string host_name() {
  char buffer[256] = {};
  // Passing one byte less than the buffer keeps the zeroed last byte, so a truncated name is still
  // terminated. On failure the empty result leaves out every host field.
  if (gethostname(buffer, sizeof buffer - 1) != 0) return {};
  return buffer;
}

// What the client knows of the machine by itself, as any such client does;
// the before-send hook decides what of it leaves.
Json default_contexts(const std::string& host) {
  Json contexts = Json::object();
  utsname names{};
  bool have_uname = uname(&names) == 0;
  Json device = Json::object();
  device["type"] = "device";
  if (!host.empty()) device["name"] = host;
  if (have_uname) device["arch"] = names.machine;
  contexts["device"] = std::move(device);
  Json os = Json::object();
  os["type"] = "os";
  os["name"] = "Linux";
  if (have_uname) os["kernel_version"] = names.release;
  contexts["os"] = std::move(os);
  return contexts;
}

std::string new_event_id() {
  g_autofree gchar* uuid = g_uuid_string_random();
  std::string id;
  // Dropping the hyphens turns the 36-character UUID text into 32 hex digits.
  for (const gchar* p = uuid; *p != '\0'; ++p) {
    if (*p != '-') id.push_back(*p);
  }
  return id;
}

// The wait returns on new work or on close. The loop breaks only when the queue is empty, so a
// closed transport still sends what was queued. The lock is released during each post, so
// producers and flush are not blocked by the network.
void run_transport(std::shared_ptr<CrashTransport> transport, std::string url,
                   std::vector<std::string> headers, std::chrono::milliseconds timeout) {
  pthread_setname_np(pthread_self(), "tavimoren-crash");
  try {
    HttpAgent agent(std::string(kClientName) + "/" TAV_VERSION, timeout);
    std::unique_lock lock(transport->mutex);
    while (true) {
      transport->changed.wait(lock, [&] { return !transport->queue.empty() || transport->closed; });
      if (transport->queue.empty()) break;
      std::string body = std::move(transport->queue.front());
      transport->queue.pop_front();
      transport->sending = true;
      lock.unlock();
      agent.post(url, body, headers);
      lock.lock();
      transport->sending = false;
      transport->changed.notify_all();
    }
  } catch (...) {
    std::lock_guard lock(transport->mutex);
    transport->queue.clear();
    transport->sending = false;
    transport->closed = true;
    transport->changed.notify_all();
  }
}

struct CrashHub {
  std::mutex mutex;
  std::shared_ptr<CrashClient> client;
};

CrashHub& hub() {
  // Never freed: report threads and hooks may run while statics are destroyed.
  static CrashHub* instance = new CrashHub;
  return *instance;
}

// Holds the hook that was in place before capture_fatal, so fatal messages still reach it.
std::atomic<FatalHook> g_fatal_hook_before_capture{nullptr};

void capture_fatal(std::string_view message) {
  // The report is queued first, and then the earlier hook runs.
  if (auto client = current_crash_client()) client->capture_message(message, "fatal", {});
  if (FatalHook previous = g_fatal_hook_before_capture.load()) previous(message);
}

}  // namespace

std::string CrashDsn::envelope_url() const {
  // path keeps its trailing slash, so for path "/" and project id "7" the result ends in
  // "/api/7/envelope/".
  return scheme + "://" + host + path + "api/" + project_id + "/envelope/";
}

std::optional<CrashDsn> parse_crash_dsn(std::string_view text) {
  CrashDsn dsn;
  dsn.text = std::string(text);
  std::size_t scheme_end = text.find("://");
  if (scheme_end == std::string_view::npos) return std::nullopt;
  dsn.scheme = std::string(text.substr(0, scheme_end));
  if (dsn.scheme != "https" && dsn.scheme != "http") return std::nullopt;
  std::string_view rest = text.substr(scheme_end + 3);
  std::size_t at = rest.find('@');
  std::size_t slash = rest.find('/');
  // The '@' must come before the first slash, that is, inside the authority part.
  if (at == std::string_view::npos || slash == std::string_view::npos || at > slash)
    return std::nullopt;
  std::string_view key = rest.substr(0, at);
  // Anything after a colon in the key is dropped; only the public key is kept.
  if (std::size_t colon = key.find(':'); colon != std::string_view::npos)
    key = key.substr(0, colon);
  dsn.public_key = std::string(key);
  dsn.host = std::string(rest.substr(at + 1, slash - at - 1));
  std::string_view path = rest.substr(slash);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  // For a path of just "/", trimming leaves it empty and rfind gives npos, so last + 1 is 0. Both
  // path and project id are then empty, and the check below rejects the DSN.
  std::size_t last = path.rfind('/');
  dsn.path = std::string(path.substr(0, last + 1));
  dsn.project_id = std::string(path.substr(last + 1));
  if (dsn.public_key.empty() || dsn.host.empty() || dsn.project_id.empty()) return std::nullopt;
  return dsn;
}

// Always writes the fixed fields. Tags, server_name, user and contexts appear only when set, and
// ordered_json keeps the insertion order.
Json crash_event_json(const CrashEvent& event) {
  Json json = Json::object();
  json["event_id"] = event.event_id;
  json["timestamp"] = event.timestamp;
  json["platform"] = "native";
  json["level"] = event.level;
  json["message"] = Json{{"formatted", event.message}};
  json["release"] = event.release;
  json["environment"] = event.environment;
  if (!event.tags.empty()) {
    Json tags = Json::object();
    for (const auto& [key, value] : event.tags) tags[key] = value;
    json["tags"] = std::move(tags);
  }
  if (event.server_name) json["server_name"] = *event.server_name;
  if (!event.user.is_null()) json["user"] = event.user;
  if (!event.contexts.empty()) json["contexts"] = event.contexts;
  json["sdk"] = Json{{"name", kClientName}, {"version", TAV_VERSION}};
  return json;
}

std::string crash_envelope(const CrashDsn& dsn, const CrashEvent& event) {
  std::string payload = dump_json(crash_event_json(event));
  // The envelope header repeats the event id and the DSN text, and uses the event timestamp as its
  // send time.
  Json header = {{"event_id", event.event_id}, {"dsn", dsn.text}, {"sent_at", event.timestamp}};
  // The item header's length is the payload's size in bytes after dumping, which tells the reader
  // where the payload ends.
  Json item = {{"type", "event"}, {"length", payload.size()}};
  return dump_json(header) + "\n" + dump_json(item) + "\n" + payload + "\n";
}

void ReportScope::set_tag(std::string key, std::string value) {
  // A key that is already present has its value replaced in place, so tags keep their first-set
  // order and never repeat.
  for (auto& tag : tags) {
    if (tag.first == key) {
      tag.second = std::move(value);
      return;
    }
  }
  tags.emplace_back(std::move(key), std::move(value));
}

// Returns nullptr when the DSN does not parse or the thread cannot start. No client exists without
// a running transport thread.
std::shared_ptr<CrashClient> CrashClient::create(CrashClientOptions options) {
  auto dsn = parse_crash_dsn(options.dsn);
  if (!dsn) return nullptr;
  ensure_http_ready();
  auto transport = std::make_shared<CrashTransport>();
  std::vector<std::string> headers = {
      "Content-Type: application/x-sentry-envelope",
      "X-Sentry-Auth: Sentry sentry_version=7, sentry_client=" + std::string(kClientName) +
          "/" TAV_VERSION ", sentry_key=" + dsn->public_key,
  };
  try {
    // The thread receives its own copy of the transport pointer, so it keeps the queue alive after
    // the client is gone.
    std::thread(run_transport, transport, dsn->envelope_url(), std::move(headers),
                options.request_timeout)
        .detach();
  } catch (...) {
    return nullptr;
  }
  return std::shared_ptr<CrashClient>(
      new CrashClient(std::move(options), std::move(*dsn), std::move(transport)));
}

CrashClient::CrashClient(CrashClientOptions options, CrashDsn dsn,
                         std::shared_ptr<CrashTransport> transport)
    : options_(std::move(options)), dsn_(std::move(dsn)), transport_(std::move(transport)) {}

CrashClient::~CrashClient() {
  // Lets the transport thread end once the queue is empty; no waiting here.
  std::lock_guard lock(transport_->mutex);
  transport_->closed = true;
  transport_->changed.notify_all();
}

// Builds the whole envelope outside the transport lock and holds the lock only to queue it. A
// closed transport or a full queue drops the report silently.
void CrashClient::capture_message(std::string_view text, std::string_view level,
                                  const ReportScope& scope) {
  try {
    CrashEvent event;
    event.event_id = new_event_id();
    event.timestamp = iso_timestamp(system_now_ms());
    event.level = std::string(level);
    event.message = std::string(text);
    event.release = options_.release;
    event.environment = options_.environment;
    event.tags = scope.tags;
    // The host name is read once and used both as server_name and inside the device context.
    std::string host = host_name();
    if (!host.empty()) event.server_name = host;
    event.contexts = default_contexts(host);
    // before_send receives the event by value and returns the one that is sent, so it can strip or
    // change any field, including the default contexts.
    if (options_.before_send != nullptr) event = options_.before_send(std::move(event));
    std::string envelope = crash_envelope(dsn_, event);

    std::lock_guard lock(transport_->mutex);
    if (transport_->closed || transport_->queue.size() >= kQueueLimit) return;
    transport_->queue.push_back(std::move(envelope));
    transport_->changed.notify_all();
  } catch (...) {
    // A report that cannot be built is dropped; reporting never stops the program.
  }
}

// Returns true once the queue is empty with no post in flight, or false when the timeout passes
// first. A transport closed by an error counts as drained.
bool CrashClient::flush(std::chrono::milliseconds timeout) {
  std::unique_lock lock(transport_->mutex);
  return transport_->changed.wait_for(
      lock, timeout, [&] { return transport_->queue.empty() && !transport_->sending; });
}

void CrashClient::close() {
  {
    std::lock_guard lock(transport_->mutex);
    if (transport_->closed) return;
  }
  flush(options_.shutdown_timeout);
  std::lock_guard lock(transport_->mutex);
  // Closed is set only after the flush attempt, so reports queued meanwhile are still taken during
  // the wait.
  transport_->closed = true;
  transport_->changed.notify_all();
}

// Returns a copy, so the caller keeps the client alive even if another thread rebinds the hub.
std::shared_ptr<CrashClient> current_crash_client() {
  std::lock_guard lock(hub().mutex);
  return hub().client;
}

void bind_crash_client(std::shared_ptr<CrashClient> client) {
  std::shared_ptr<CrashClient> previous;
  {
    std::lock_guard lock(hub().mutex);
    // When the old client's last reference goes, its destructor takes the transport mutex;
    // dropping it after the hub lock is released keeps the two locks from being held together.
    previous = std::exchange(hub().client, std::move(client));
  }
  // `previous` is released here, outside the lock.
}

void install_fatal_capture() {
  static std::once_flag once;
  // The value returned by set_fatal_hook becomes the hook capture_fatal calls after reporting.
  // call_once installs capture_fatal once per process.
  std::call_once(once, [] { g_fatal_hook_before_capture.store(set_fatal_hook(capture_fatal)); });
}

}  // namespace tav
