// Usage batches and crash reports against a collector on 127.0.0.1.
#include "crash_reports.hpp"
#include "zone/fatal.hpp"
#include "test_collector.hpp"
#include "usage_events.hpp"
#include "usage_sender.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tav {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using testing::ReceivedRequest;
using testing::TestCollector;
namespace fs = std::filesystem;

// Known private values, set before any test starts a thread.
class PrivateNamesEnvironment : public ::testing::Environment {
 public:
  // HOME and USER get the values the expected texts below are written against: /home/tester
  // becomes ~ and tester becomes <user>. SNAP_REAL_HOME and LOGNAME are removed so that no further
  // home or login name takes part in scrubbing.
  void SetUp() override {
    ::setenv("HOME", "/home/tester", 1);
    ::setenv("USER", "tester", 1);
    ::unsetenv("SNAP_REAL_HOME");
    ::unsetenv("LOGNAME");
    // The threadsafe style re-executes the test binary for each death test instead of forking the
    // running process, which matters because every collector runs its own thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};
// Registration happens during static initialization. googletest owns the environment object, so
// the pointer is kept only so that the call runs.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PrivateNamesEnvironment);

// Connection string for a collector: a fixed key, the loopback host with the collector's port, and
// project 42, which is where the envelope path /api/42/envelope/ checked below comes from.
std::string dsn_for(const TestCollector& collector) {
  return "http://0123456789abcdef0123456789abcdef@127.0.0.1:" + std::to_string(collector.port()) +
         "/42";
}

// The event inside a crash-report envelope (header line, item line, payload).
Json envelope_event(const ReceivedRequest& request) {
  std::size_t first = request.body.find('\n');
  std::size_t second = request.body.find('\n', first + 1);
  // When the payload is the last line with no newline after it, third is npos and substr takes the
  // rest of the body.
  std::size_t third = request.body.find('\n', second + 1);
  return Json::parse(request.body.substr(second + 1, third - second - 1));
}

// Names of the batch's events in the order they were sent.
std::vector<std::string> event_names(const ReceivedRequest& request) {
  std::vector<std::string> names;
  Json body = Json::parse(request.body);
  for (const auto& event : body["batch"]) names.push_back(event["event"]);
  return names;
}

// Gives each test its own temporary folder for the install record and shuts reporting down when
// the test ends.
class UsageSender : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tav-usage-XXXXXX";
    // g_mkdtemp fills in the X characters of pattern in place, so afterwards pattern holds the
    // created folder's name.
    ASSERT_NE(g_mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  // analytics_shutdown also runs here, so tests that already shut down call it a second time; the
  // folder is removed only after that.
  void TearDown() override {
    analytics_shutdown();
    fs::remove_all(dir_);
  }

  // The one-hour default keeps timed sends out of a test's run, so only full batches and shutdown
  // send anything. TimedSendsHappenWithoutShutdown passes 50 ms instead.
  UsageConfig config_for(const TestCollector& collector,
                         std::chrono::milliseconds interval = std::chrono::hours(1)) {
    UsageConfig config;
    config.endpoint = collector.url("/ingest/linux/batch");
    config.project_key = "test-key";
    config.send_interval = interval;
    config.install_path = dir_ / "install.json";
    return config;
  }

  fs::path dir_;
};

TEST_F(UsageSender, PendingEventsGoOutAsOneBatchAtShutdown) {
  TestCollector collector;
  start_usage_reports(config_for(collector));
  track_event("tool_copy", {{"format", "full"}, {"cities", 3}, {"ok", true}});
  // Of the tracked names, only tool_copy and window_opened reach the collector. The expected list
  // leaves out "Tool_copy" and "copy", and the call made after shutdown adds nothing.
  track_event("Tool_copy", Json::object());
  track_event("copy", Json::object());
  track_event("window_opened", {{"cities", 2}});
  analytics_shutdown();
  track_event("window_opened", {{"cities", 2}});

  auto requests = collector.received();
  // Everything goes out in a single request at shutdown, because no batch filled and the interval
  // is an hour.
  ASSERT_EQ(requests.size(), 1u);
  const ReceivedRequest& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/ingest/linux/batch");
  EXPECT_EQ(request.headers.at("user-agent"), "Tavimoren-Linux/0.1.2");
  EXPECT_EQ(request.headers.at("content-type"), "application/json; charset=utf-8");

  Json body = Json::parse(request.body);
  // ordered_json keeps keys in the order they were parsed, so this checks that api_key is the
  // first key as sent.
  EXPECT_EQ(body.begin().key(), "api_key");
  EXPECT_EQ(body["api_key"], "test-key");
  // The two lifecycle events come first because no install record existed yet.
  EXPECT_EQ(event_names(request),
            (std::vector<std::string>{"Application Installed", "Application Opened", "tool_copy",
                                      "window_opened"}));
  std::ifstream record_file(dir_ / "install.json");
  Json record = Json::parse(record_file);
  // Every event carries the identifier that was written to the new install record.
  for (const auto& event : body["batch"]) EXPECT_EQ(event["distinct_id"], record["id"]);
  // Index 2 is the tool_copy event, which follows the two lifecycle events.
  EXPECT_EQ(body["batch"][2]["properties"]["$lib"], "tavimoren-linux");
  EXPECT_EQ(body["batch"][2]["properties"]["cities"], 3);
}

TEST_F(UsageSender, TwentyEventsAreSentAtOnceInArrivalOrder) {
  TestCollector collector;
  start_usage_reports(config_for(collector));
  for (int i = 0; i < 43; ++i) track_event("tool_time_selected", {{"minutes", i}});

  // Two lifecycle events and 43 more: two full batches before any deadline.
  auto early = collector.wait_for(2);
  ASSERT_EQ(early.size(), 2u);
  analytics_shutdown();
  auto requests = collector.received();
  // Shutdown adds a third request holding the 5 events left over from 45.
  ASSERT_EQ(requests.size(), 3u);

  std::vector<std::size_t> sizes;
  std::vector<Json> minutes;
  for (const auto& request : requests) {
    Json batch = Json::parse(request.body)["batch"];
    sizes.push_back(batch.size());
    for (const auto& event : batch) {
      if (event["event"] == "tool_time_selected") minutes.push_back(event["properties"]["minutes"]);
    }
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{20, 20, 5}));
  ASSERT_EQ(minutes.size(), 43u);
  // Minutes 0 through 42 appear in order across the three requests, which shows that batching
  // keeps arrival order.
  for (int i = 0; i < 43; ++i) EXPECT_EQ(minutes[i], i);
}

TEST_F(UsageSender, TimedSendsHappenWithoutShutdown) {
  TestCollector collector;
  start_usage_reports(config_for(collector, 50ms));
  // With a 50 ms interval, the first timed send carries only the lifecycle events.
  auto first = collector.wait_for(1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(event_names(first[0]),
            (std::vector<std::string>{"Application Installed", "Application Opened"}));

  track_event("tell_friend", Json::object());
  // The second timed send carries just the event tracked since the first, so events already sent
  // are not sent again.
  auto second = collector.wait_for(2);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(event_names(second[1]), (std::vector<std::string>{"tell_friend"}));

  // Nothing pending: shutdown sends nothing more.
  analytics_shutdown();
  EXPECT_EQ(collector.received().size(), 2u);
}

TEST_F(UsageSender, FailedBatchIsNotRetried) {
  TestCollector collector(TestCollector::Answer::server_error);
  start_usage_reports(config_for(collector));
  // These 18 plus the 2 lifecycle events fill a batch of 20, which is sent at once and answered
  // with 500.
  for (int i = 0; i < 18; ++i) track_event("tool_city_removed", {{"cities", i}});
  ASSERT_EQ(collector.wait_for(1).size(), 1u);
  for (int i = 0; i < 3; ++i) track_event("tool_city_added", {{"cities", i}});
  analytics_shutdown();

  auto requests = collector.received();
  ASSERT_EQ(requests.size(), 2u);
  // The second request holds only the 3 events tracked later; the 20 from the failed request are
  // not sent again.
  EXPECT_EQ(Json::parse(requests[1].body)["batch"].size(), 3u);
}

TEST_F(UsageSender, ShutdownWaitIsBoundedWhenTheServerNeverAnswers) {
  TestCollector collector(TestCollector::Answer::never);
  UsageConfig config = config_for(collector);
  // Shutdown may wait 200 ms for pending sends.
  config.shutdown_wait = 200ms;
  start_usage_reports(config);

  auto started = std::chrono::steady_clock::now();
  analytics_shutdown();
  auto waited = std::chrono::steady_clock::now() - started;
  // The batch was still posted, but the collector holds the connection without answering.
  EXPECT_EQ(collector.wait_for(1).size(), 1u);
  // The request itself would run for 10 seconds; exit must not wait for it.
  EXPECT_LT(waited, 5s);
}

TEST_F(UsageSender, KnownInstallKeepsItsIdentifierAndReportsTheUpdate) {
  const std::string id = "{0F8FAD5B-D9CB-469F-A165-70867728950E}";
  // An existing install record with version 0.1.1 makes this start an update rather than a new
  // install.
  std::ofstream(dir_ / "install.json") << R"({"id":")" << id << R"(","version":"0.1.1"})";
  TestCollector collector;
  start_usage_reports(config_for(collector));
  analytics_shutdown();

  auto requests = collector.received();
  ASSERT_EQ(requests.size(), 1u);
  Json batch = Json::parse(requests[0].body)["batch"];
  // Updated and Opened only; a known install gets no Installed event.
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch[0]["event"], "Application Updated");
  EXPECT_EQ(batch[0]["properties"]["previous_version"], "0.1.1");
  EXPECT_EQ(batch[0]["distinct_id"], id);
  EXPECT_EQ(batch[1]["event"], "Application Opened");

  std::ifstream in(dir_ / "install.json");
  // The record keeps its identifier and is rewritten with the current version, in the same key
  // order and compact form.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            R"({"id":")" + id + R"(","version":"0.1.2"})");
}

TEST(ReportLog, ToolkitTextsStopAtTwentyAndRepeatOnce) {
  ReportLog log;
  // The first text is admitted and an exact repeat is refused.
  EXPECT_TRUE(log.admit_log_text("Gtk: a"));
  EXPECT_FALSE(log.admit_log_text("Gtk: a"));
  // Together with "Gtk: a" this makes 20 distinct admitted texts, so the 21st distinct one is
  // refused.
  for (int i = 1; i < 20; ++i) EXPECT_TRUE(log.admit_log_text("Gtk: " + std::to_string(i)));
  EXPECT_FALSE(log.admit_log_text("Gtk: 21st"));

  // In-use errors are not held by the count, only by their context.
  EXPECT_TRUE(log.admit_use_error("Could not copy", "Could not copy: first"));
  // Refused because its context matches the first call, although the full text differs.
  EXPECT_FALSE(log.admit_use_error("Could not copy", "Could not copy: second"));
  EXPECT_TRUE(log.admit_use_error("Could not save the cities", "Could not save the cities: x"));
}

// A length of -1 tells GLib that the value is nul-terminated; any other length is the byte count,
// which the unterminated case below relies on.
GLogField field(const char* key, const char* value, gssize length = -1) {
  return GLogField{key, value, length};
}

TEST(GlibLogReportText, DomainAndScrubbedMessageForErrorsAndCriticalsOnly) {
  struct Case {
    GLogLevelFlags level;
    std::vector<GLogField> fields;
    std::optional<std::string> expected;
  };
  // Only the first three bytes are passed, so the domain reads "Gtk" and the missing terminator is
  // never read.
  const char unterminated[] = {'G', 't', 'k', 'X'};
  // A domain is joined as "domain: message" after scrubbing, with /home/tester becoming ~. A
  // missing, empty or non-UTF-8 domain leaves the message on its own, and a non-UTF-8 message
  // becomes empty. With two MESSAGE fields the first wins. The fatal flag does not stop a critical
  // from being reported, while warnings, messages and debug output give no text.
  const std::vector<Case> cases = {
      {G_LOG_LEVEL_CRITICAL,
       {field("GLIB_DOMAIN", "Gtk"), field("MESSAGE", "bad /home/tester/x")},
       "Gtk: bad ~/x"},
      {G_LOG_LEVEL_ERROR, {field("MESSAGE", "no domain")}, "no domain"},
      {G_LOG_LEVEL_CRITICAL, {field("GLIB_DOMAIN", ""), field("MESSAGE", "m")}, "m"},
      {G_LOG_LEVEL_CRITICAL, {field("GLIB_DOMAIN", "\xff"), field("MESSAGE", "m")}, "m"},
      {G_LOG_LEVEL_CRITICAL, {field("GLIB_DOMAIN", "Gtk"), field("MESSAGE", "\xff")}, "Gtk: "},
      {G_LOG_LEVEL_CRITICAL,
       {field("GLIB_DOMAIN", unterminated, 3), field("MESSAGE", "m")},
       "Gtk: m"},
      {G_LOG_LEVEL_CRITICAL,
       {field("MESSAGE", "first"), field("GLIB_DOMAIN", "A"), field("MESSAGE", "second")},
       "A: first"},
      {static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL),
       {field("MESSAGE", "m")},
       "m"},
      {G_LOG_LEVEL_WARNING, {field("MESSAGE", "m")}, std::nullopt},
      {G_LOG_LEVEL_MESSAGE, {field("MESSAGE", "m")}, std::nullopt},
      {G_LOG_LEVEL_DEBUG, {field("MESSAGE", "m")}, std::nullopt},
  };
  for (const auto& c : cases) {
    // The expected text is streamed so that a failure names its case.
    EXPECT_EQ(glib_log_report_text(c.level, c.fields.data(), c.fields.size()), c.expected)
        << c.expected.value_or("(none)");
  }
}

TEST(ScrubEvent, ClearsUserServerAndDeviceNames) {
  CrashEvent event;
  event.user = {{"id", "1"}};
  event.server_name = "vm";
  event.contexts = {{"device", {{"type", "device"}, {"name", "vm"}, {"arch", "x86_64"}}},
                    {"os", {{"type", "os"}, {"name", "Linux"}}}};
  CrashEvent scrubbed = scrub_event(event);
  EXPECT_TRUE(scrubbed.user.is_null());
  EXPECT_FALSE(scrubbed.server_name);
  // Comparing the dump checks that only name is removed from the device context and that the
  // remaining keys keep their order.
  EXPECT_EQ(scrubbed.contexts["device"].dump(), R"({"type":"device","arch":"x86_64"})");
  // The OS name is not a private name, so it stays.
  EXPECT_EQ(scrubbed.contexts["os"]["name"], "Linux");
}

TEST(CrashReports, UseErrorsCarryTheirPhaseAndNoPrivateNames) {
  TestCollector collector;
  CrashReportGuard guard = init_crash_reports(dsn_for(collector));
  ASSERT_TRUE(guard.active());
  report_use_error("Could not save the cities",
                   "/home/tester/.config/tavimoren/state.json: Permission denied for tester");
  // This has the same context as the previous call, so it is not sent and only one request
  // arrives.
  report_use_error("Could not save the cities", "another text");
  // flush waits up to 5 s for the queued event and must report success.
  ASSERT_TRUE(current_crash_client()->flush(5s));

  auto requests = collector.received();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/api/42/envelope/");
  // The key from the connection string travels in the auth header.
  EXPECT_NE(
      requests[0].headers.at("x-sentry-auth").find("sentry_key=0123456789abcdef0123456789abcdef"),
      std::string::npos);
  Json event = envelope_event(requests[0]);
  EXPECT_EQ(event["level"], "error");
  EXPECT_EQ(event["release"], "tavimoren-linux@0.1.2");
  EXPECT_EQ(event["environment"], "production");
  EXPECT_EQ(event["tags"], Json({{"phase", "use"}}));
  // The context and the detail are joined with ": ", the home folder becomes ~ and the user name
  // becomes <user>.
  EXPECT_EQ(
      event["message"]["formatted"],
      "Could not save the cities: ~/.config/tavimoren/state.json: Permission denied for <user>");
  EXPECT_FALSE(event.contains("server_name"));
  EXPECT_FALSE(event.contains("user"));
  EXPECT_FALSE(event["contexts"]["device"].contains("name"));
  // The user name appears nowhere in the envelope, including its header lines.
  EXPECT_EQ(requests[0].body.find("tester"), std::string::npos);
}

TEST(CrashReports, StartFailureCarriesTheLastPrintedError) {
  TestCollector collector;
  CrashReportGuard guard = init_crash_reports(dsn_for(collector));
  // Nothing has been printed yet, so this report carries only the bare message.
  report_start_failure();

  ::testing::internal::CaptureStderr();
  capture_printerr("Failed to open display /home/tester/x\n");
  // The text still reaches standard error unchanged; only the kept copy is scrubbed and loses its
  // trailing newline.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to open display /home/tester/x\n");
  EXPECT_EQ(last_printerr_text(), "Failed to open display ~/x");
  report_start_failure();

  // There is no flush here, so waiting for two requests is what shows that both reports were sent.
  auto requests = collector.wait_for(2);
  ASSERT_EQ(requests.size(), 2u);
  Json bare = envelope_event(requests[0]);
  Json printed = envelope_event(requests[1]);
  EXPECT_EQ(bare["message"]["formatted"], "Tavimoren could not start");
  EXPECT_EQ(printed["message"]["formatted"],
            "Tavimoren could not start: Failed to open display ~/x");
  EXPECT_EQ(printed["tags"]["phase"], "start");
}

TEST(CrashReports, RepeatedToolkitCriticalIsReportedOnceYetAlwaysWritten) {
  TestCollector collector;
  CrashReportGuard guard = init_crash_reports(dsn_for(collector));
  install_glib_hooks();

  ::testing::internal::CaptureStderr();
  // Ten identical criticals: each one reaches standard error, but only the first becomes a report.
  for (int i = 0; i < 10; ++i)
    g_log_structured("TavTest", G_LOG_LEVEL_CRITICAL, "MESSAGE", "lost %s", "/home/tester/y");
  g_log_structured("TavTest", G_LOG_LEVEL_WARNING, "MESSAGE", "only a warning");
  std::string written = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(current_crash_client()->flush(5s));

  std::size_t copies = 0;
  // Counts every occurrence of "lost" in the captured output, one per written critical.
  for (std::size_t at = written.find("lost"); at != std::string::npos;
       at = written.find("lost", at + 1))
    ++copies;
  EXPECT_EQ(copies, 10u);
  EXPECT_NE(written.find("only a warning"), std::string::npos);

  auto requests = collector.received();
  ASSERT_EQ(requests.size(), 1u);
  Json event = envelope_event(requests[0]);
  EXPECT_EQ(event["message"]["formatted"], "TavTest: lost ~/y");
  // Toolkit reports carry no phase tag, unlike the use error and start failure reports above.
  EXPECT_FALSE(event.contains("tags"));
}

TEST(CrashReports, NoConnectionStringSendsNothing) {
  // An empty connection string leaves reporting inactive, with no client to use.
  CrashReportGuard guard = init_crash_reports("");
  EXPECT_FALSE(guard.active());
  EXPECT_EQ(current_crash_client(), nullptr);
  report_use_error("Could not open the website", "x");  // must not crash without a client
}

// A build made without a connection string takes one from the environment;
// one made with it keeps its own whatever the environment says.
TEST(CrashReports, TheEnvironmentNamesTheServiceOnlyForABuildWithoutOne) {
  struct Case {
    const char* built_in;
    const char* environment;
    const char* in_use;
  };
  const char* local = "http://k@127.0.0.1:9/7";
  const char* own = "https://k@reports.example.org/7";
  // An environment value that is empty counts as none, whether or not the build has its own
  // string.
  for (const Case& c : {Case{"", nullptr, ""}, Case{"", local, local}, Case{"", "", ""},
                        Case{own, nullptr, own}, Case{own, local, own}, Case{own, "", own}}) {
    EXPECT_EQ(crash_dsn_in_use(c.built_in, c.environment), c.in_use)
        << "built with \"" << c.built_in << "\", environment "
        << (c.environment != nullptr ? c.environment : "(unset)");
  }
}

TEST(CrashClient, FlushIsBoundedWhenTheServerNeverAnswers) {
  TestCollector collector(TestCollector::Answer::never);
  CrashClientOptions options;
  options.dsn = dsn_for(collector);
  options.shutdown_timeout = 100ms;
  auto client = CrashClient::create(options);
  ASSERT_NE(client, nullptr);
  client->capture_message("x", "error", {});
  ASSERT_EQ(collector.wait_for(1).size(), 1u);
  auto started = std::chrono::steady_clock::now();
  // The request was received but never answered, so flush gives up after 200 ms and returns false.
  EXPECT_FALSE(client->flush(200ms));
  client->close();
  // flush and close together must end well within 5 s.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST(CrashDsn, ServiceForm) {
  auto dsn = parse_crash_dsn("https://0123456789abcdef0123456789abcdef@reports.example.org/7");
  ASSERT_TRUE(dsn);
  // The key is dropped and the project goes under /api/<project>/envelope/, with the same scheme
  // and host.
  EXPECT_EQ(dsn->envelope_url(), "https://reports.example.org/api/7/envelope/");
  // A path before the project is kept ahead of /api, and so is the port.
  EXPECT_EQ(parse_crash_dsn("http://k@127.0.0.1:9/sub/7")->envelope_url(),
            "http://127.0.0.1:9/sub/api/7/envelope/");
  // Refused: empty text, no scheme, no key, no project, and the ftp scheme.
  for (const char* bad : {"", "reports.example.org/7", "https://reports.example.org/7",
                          "https://k@reports.example.org/", "ftp://k@host/7"})
    EXPECT_FALSE(parse_crash_dsn(bad)) << bad;
}

// The collector announces each body on standard error, and the regex is matched against the dying
// child's standard error, so the event must reach the collector before the process ends.
TEST(CrashReportsDeathTest, BrokenInvariantIsSentBeforeTheProgramStops) {
  EXPECT_DEATH(
      {
        TestCollector collector(TestCollector::Answer::ok, true);
        CrashReportGuard guard = init_crash_reports(dsn_for(collector));
        fatal_invariant("a valid shared/i18n language file");
      },
      "collector received: .*\"level\":\"fatal\".*a valid shared/i18n language file");
}

// GLib treats error-level messages as always fatal, so the hook has to send the report before the
// abort ends the process.
TEST(CrashReportsDeathTest, FatalToolkitErrorIsSentBeforeTheAbort) {
  EXPECT_DEATH(
      {
        TestCollector collector(TestCollector::Answer::ok, true);
        CrashReportGuard guard = init_crash_reports(dsn_for(collector));
        install_glib_hooks();
        g_log_structured("TavTest", G_LOG_LEVEL_ERROR, "MESSAGE", "cannot go on");
      },
      "collector received: .*TavTest: cannot go on");
}

}  // namespace
}  // namespace tav
