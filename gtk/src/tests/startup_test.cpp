// Start-up of the real program: one instance per session, and a clean
// failure without a display that is reported. Runs inside run-with-display's
// D-Bus session; crash reports go to a collector of the test's own.
#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "analytics/test_collector.hpp"
#include "started_program.hpp"

namespace tav {
namespace {

const char* program() {
  const char* path = std::getenv("TAV_PROGRAM");
  return path != nullptr ? path : "tavimoren";
}

using testing::EnvChange;
using testing::kPatienceSeconds;
using testing::kSpawningLookIntervalMs;
using testing::poll_until;
using testing::ReceivedRequest;
using testing::StartedProgram;
using testing::TestCollector;

// Where a program started with it sends its crash reports: the test's
// collector (the test build carries no connection string of its own).
std::string crash_dsn_for(const TestCollector& collector) {
  return "http://0123456789abcdef0123456789abcdef@127.0.0.1:" + std::to_string(collector.port()) +
         "/42";
}

// The events of the crash reports that reached `collector` (each envelope is
// a header line, an item line and the event).
std::vector<nlohmann::json> crash_events(TestCollector& collector) {
  std::vector<nlohmann::json> events;
  for (const ReceivedRequest& request : collector.received()) {
    if (request.path != "/api/42/envelope/") continue;
    std::istringstream lines(request.body);
    std::string line;
    for (int i = 0; i < 3; ++i) std::getline(lines, line);
    events.push_back(nlohmann::json::parse(line, nullptr, false));
  }
  return events;
}

// Starts the program with extra environment changes (a null value unsets
// the name).
StartedProgram start(std::initializer_list<EnvChange> env) {
  // Extra arguments must change nothing.
  return StartedProgram({program(), "--help", "--gapplication-service"}, env);
}

bool name_has_owner(const char* name) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return false;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      nullptr);
  g_object_unref(bus);
  if (reply == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// Waits for `name` on the session bus, as long as `owner` runs.
bool wait_for_name(const StartedProgram& owner, const char* name) {
  return poll_until([&] { return !owner.running() || name_has_owner(name); },
                    kPatienceSeconds) &&
         owner.running();
}

constexpr const char* kAppId = "com.tavimoren.Tavimoren";

// The ids of the program's windows a person can see, of one process or (with
// no process) of all. xdotool's name match ignores case and the toolkit's
// leader window is named after the program file, so only viewable windows
// count; the pid keeps one instance's window from counting as another's.
std::vector<std::string> shown_windows(GSubprocess* process = nullptr) {
  std::vector<const char*> argv = {"xdotool", "search", "--all", "--onlyvisible"};
  const char* pid = process != nullptr ? g_subprocess_get_identifier(process) : nullptr;
  if (process != nullptr && pid == nullptr) return {};  // it has ended
  if (pid != nullptr) argv.insert(argv.end(), {"--pid", pid});
  argv.insert(argv.end(), {"--name", "^Tavimoren$", nullptr});
  g_autofree char* out = nullptr;
  if (!g_spawn_sync(nullptr, const_cast<char**>(argv.data()), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                    nullptr, &out, nullptr, nullptr, nullptr)) {
    return {};
  }
  std::vector<std::string> ids;
  std::istringstream lines(out != nullptr ? out : "");
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) ids.push_back(line);
  }
  return ids;
}

// Waits for `started` to show its own window; true when it did. A start
// that ends first has lost: the wait ends with it.
bool wait_for_own_window(const StartedProgram& started) {
  return poll_until(
             [&] { return !started.running() || !shown_windows(started.get()).empty(); },
             kPatienceSeconds, kSpawningLookIntervalMs) &&
         started.running();
}

// Asks the first instance's main loop for its actions: the answer comes
// once everything sent to it before (an activation) has been handled.
bool instance_answers() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return false;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kAppId, "/com/tavimoren/Tavimoren", "org.gtk.Actions", "List", nullptr,
      G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 20'000, nullptr, nullptr);
  g_object_unref(bus);
  if (reply == nullptr) return false;
  g_variant_unref(reply);
  return true;
}

// The X windows of the screen from the top of the stack down (no window
// manager runs: every program's window is a child of the root).
std::vector<unsigned long> stacking_from_the_top() {
  const char* argv[] = {"xwininfo", "-root", "-children", nullptr};
  g_autofree char* out = nullptr;
  if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                    nullptr, &out, nullptr, nullptr, nullptr)) {
    return {};
  }
  std::vector<unsigned long> ids;
  std::istringstream lines(out != nullptr ? out : "");
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find("0x");
    if (at != std::string::npos) ids.push_back(std::stoul(line.substr(at), nullptr, 16));
  }
  return ids;
}

// Whether window `upper` is stacked above window `lower` (ids as xdotool
// prints them).
bool stacked_above(const std::string& upper, const std::string& lower) {
  const std::vector<unsigned long> ids = stacking_from_the_top();
  const auto position = [&](const std::string& id) {
    return std::find(ids.begin(), ids.end(), std::stoul(id)) - ids.begin();
  };
  return position(upper) < position(lower);
}

// Another program's window over the whole screen, as when the person moved
// on to something else; it goes when `cover` does.
void cover_the_screen(std::optional<StartedProgram>& cover, std::string& window) {
  cover.emplace(std::vector<const char*>{"xmessage", "-title", "tavimoren-test-cover", "-geometry",
                                         "4000x4000+0+0", "cover"},
                std::initializer_list<EnvChange>{});
  poll_until(
      [&] {
        const char* argv[] = {"xdotool", "search", "--onlyvisible", "--name",
                              "^tavimoren-test-cover$", nullptr};
        g_autofree char* out = nullptr;
        g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                     nullptr, &out, nullptr, nullptr, nullptr);
        window = out != nullptr ? g_strstrip(out) : "";
        return !window.empty();
      },
      kPatienceSeconds, kSpawningLookIntervalMs);
}

TEST(Startup, ASecondStartBringsBackTheFirstInstancesWindow) {
  StartedProgram first = start({{"SNAP", nullptr}});
  ASSERT_TRUE(wait_for_name(first, kAppId))
      << kAppId << " never appeared on the bus: " << first.account();
  ASSERT_TRUE(wait_for_own_window(first))
      << "the first start never showed its window: " << first.account();
  const std::vector<std::string> first_windows = shown_windows(first.get());
  ASSERT_EQ(first_windows.size(), 1U);
  std::optional<StartedProgram> cover;
  std::string cover_window;
  cover_the_screen(cover, cover_window);
  ASSERT_FALSE(cover_window.empty()) << "the covering window never showed: " << cover->account();
  ASSERT_TRUE(stacked_above(cover_window, first_windows[0]));

  TestCollector collector;
  const std::string dsn = crash_dsn_for(collector);
  StartedProgram second = start({{"SNAP", nullptr}, {"TAVIMOREN_CRASH_DSN", dsn.c_str()}});
  ASSERT_TRUE(second.wait_for_exit(kPatienceSeconds))
      << "the second start kept running: " << second.account();
  EXPECT_TRUE(g_subprocess_get_if_exited(second.get())) << second.account();
  EXPECT_EQ(g_subprocess_get_exit_status(second.get()), 0) << second.account();
  EXPECT_THAT(second.standard_error(), ::testing::Not(::testing::HasSubstr("CRITICAL")));
  // A start that ended well reports no failure.
  EXPECT_THAT(crash_events(collector), ::testing::IsEmpty());
  // The first instance raised its window over the other program's...
  EXPECT_TRUE(poll_until([&] { return stacked_above(first_windows[0], cover_window); },
                         kPatienceSeconds, kSpawningLookIntervalMs))
      << "the first instance's window stayed under the other program's";
  // ...the one it had, instead of building another, and goes on running;
  // the second start showed no window of its own.
  EXPECT_TRUE(instance_answers());
  EXPECT_TRUE(first.running()) << "the first instance did not go on: " << first.account();
  EXPECT_EQ(shown_windows(first.get()), first_windows);
  EXPECT_EQ(shown_windows(), first_windows);
}

TEST(Startup, UnderSnapEveryStartIsItsOwnInstance) {
  // An empty value counts as present.
  StartedProgram first = start({{"SNAP", ""}});
  ASSERT_TRUE(wait_for_own_window(first))
      << "the first start never showed its window: " << first.account();
  StartedProgram second = start({{"SNAP", ""}});
  // A start that handed its activation to the first would show no window of
  // its own and end.
  EXPECT_TRUE(wait_for_own_window(second))
      << "the second start did not open its own window: " << second.account();
  EXPECT_EQ(shown_windows().size(), 2U);
  EXPECT_EQ(shown_windows(first.get()).size(), 1U);
}

TEST(Startup, WithoutADisplayTheStartFailsAndReportsIt) {
  if (TAV_BUILD_HAS_CRASH_DSN) {
    GTEST_SKIP() << "the build carries a crash_dsn: the failure's report would leave the machine";
  }
  TestCollector collector;
  const std::string dsn = crash_dsn_for(collector);
  StartedProgram process = start(
      {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"TAVIMOREN_CRASH_DSN", dsn.c_str()}});
  ASSERT_TRUE(process.wait_for_exit(kPatienceSeconds))
      << "the start without a display kept running: " << process.account();
  ASSERT_TRUE(g_subprocess_get_if_exited(process.get())) << process.account();
  EXPECT_EQ(g_subprocess_get_exit_status(process.get()), 1) << process.account();
  EXPECT_THAT(process.standard_error(),
              ::testing::HasSubstr("tavimoren: cannot open a display"));
  if (!TAV_BUILD_CRASH_DSN_FROM_ENVIRONMENT) {
    GTEST_SKIP() << "the report is looked for only in a build set up with "
                    "-Dcrash_dsn_from_environment=true: this one sends it nowhere";
  }
  // The report went out before the program ended: one, carrying what was
  // printed.
  const std::vector<nlohmann::json> events = crash_events(collector);
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0]["message"]["formatted"],
            "Tavimoren could not start: tavimoren: cannot open a display");
  EXPECT_EQ(events[0]["tags"]["phase"], "start");
}

}  // namespace
}  // namespace tav
