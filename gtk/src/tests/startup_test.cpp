// Start-up of the real program: one instance per session, and a clean
// failure without a display. Runs inside run-with-display's D-Bus session.
#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "lib/gobject_ptr.hpp"

namespace tav {
namespace {

const char* program() {
  const char* path = std::getenv("TAV_PROGRAM");
  return path != nullptr ? path : "tavimoren";
}

// Starts the program with extra environment changes; standard error is kept.
GObjectPtr<GSubprocess> start(std::initializer_list<std::pair<const char*, const char*>> env) {
  auto launcher = adopt_object(g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_PIPE));
  for (const auto& [name, value] : env) {
    if (value != nullptr) {
      g_subprocess_launcher_setenv(launcher.get(), name, value, TRUE);
    } else {
      g_subprocess_launcher_unsetenv(launcher.get(), name);
    }
  }
  GError* error = nullptr;
  // Extra arguments must change nothing.
  GSubprocess* process = g_subprocess_launcher_spawn(launcher.get(), &error, program(), "--help",
                                                     "--gapplication-service", nullptr);
  EXPECT_EQ(error, nullptr) << (error ? error->message : "");
  g_clear_error(&error);
  return adopt_object(process);
}

// How long another process may take to reach what a test waits for. Only a
// bound for a fault: each wait ends as soon as its condition holds, and an
// instrumented build on a busy machine has taken 20 s to show two windows.
constexpr double kPatienceSeconds = 90;

// Turns the main loop and looks again every 20 ms until `done` holds, for
// at most `seconds`: what it waits for happens in other processes.
bool poll_until(const std::function<bool()>& done, double seconds) {
  const gint64 until = g_get_monotonic_time() + static_cast<gint64>(seconds * 1e6);
  while (true) {
    g_main_context_iteration(nullptr, FALSE);
    if (done()) return true;
    if (g_get_monotonic_time() > until) return false;
    g_usleep(20'000);
  }
}

// Waits up to `seconds` for the process to end; true when it did.
bool wait_for_exit(GSubprocess* process, double seconds) {
  return poll_until([process] { return g_subprocess_get_identifier(process) == nullptr; }, seconds);
}

std::string read_stderr(GSubprocess* process) {
  GInputStream* stream = g_subprocess_get_stderr_pipe(process);
  std::string text;
  char buffer[4096];
  gssize n = 0;
  while ((n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr)) > 0) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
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

void wait_for_name(const char* name) {
  ASSERT_TRUE(poll_until([name] { return name_has_owner(name); }, kPatienceSeconds))
      << name << " never appeared";
}

void stop(GSubprocess* process) {
  if (g_subprocess_get_identifier(process) != nullptr) {
    g_subprocess_send_signal(process, SIGTERM);
    wait_for_exit(process, 10);
  }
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

// Waits for `process` to show its own window; true when it did.
bool wait_for_own_window(GSubprocess* process) {
  return poll_until([process] { return !shown_windows(process).empty(); }, kPatienceSeconds);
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

TEST(Startup, ASecondStartHandsItsActivationToTheFirst) {
  auto first = start({{"SNAP", nullptr}});
  wait_for_name(kAppId);
  ASSERT_TRUE(wait_for_own_window(first.get())) << "the first start never showed its window";
  const std::vector<std::string> first_windows = shown_windows(first.get());
  auto second = start({{"SNAP", nullptr}});
  ASSERT_TRUE(wait_for_exit(second.get(), kPatienceSeconds)) << "the second start kept running";
  EXPECT_TRUE(g_subprocess_get_if_exited(second.get()));
  EXPECT_EQ(g_subprocess_get_exit_status(second.get()), 0);
  EXPECT_THAT(read_stderr(second.get()), ::testing::Not(::testing::HasSubstr("CRITICAL")));
  // The first instance handled the activation and goes on running.
  EXPECT_TRUE(instance_answers());
  EXPECT_NE(g_subprocess_get_identifier(first.get()), nullptr) << read_stderr(first.get());
  // It brought back the window it had instead of building another, and the
  // second start showed none of its own.
  EXPECT_EQ(shown_windows(first.get()), first_windows);
  EXPECT_EQ(shown_windows(), first_windows);
  stop(first.get());
}

TEST(Startup, UnderSnapEveryStartIsItsOwnInstance) {
  // An empty value counts as present.
  auto first = start({{"SNAP", ""}});
  ASSERT_TRUE(wait_for_own_window(first.get())) << "the first start never showed its window";
  auto second = start({{"SNAP", ""}});
  // A start that handed its activation to the first would show no window of
  // its own and end.
  EXPECT_TRUE(wait_for_own_window(second.get())) << "the second start did not open its own window";
  EXPECT_NE(g_subprocess_get_identifier(second.get()), nullptr) << "the second start ended";
  EXPECT_EQ(shown_windows().size(), 2U);
  EXPECT_EQ(shown_windows(first.get()).size(), 1U);
  stop(second.get());
  stop(first.get());
}

TEST(Startup, WithoutADisplayTheStartFailsCleanly) {
  auto process = start({{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}});
  ASSERT_TRUE(wait_for_exit(process.get(), kPatienceSeconds));
  ASSERT_TRUE(g_subprocess_get_if_exited(process.get()));
  EXPECT_EQ(g_subprocess_get_exit_status(process.get()), 1);
  EXPECT_THAT(read_stderr(process.get()), ::testing::HasSubstr("tavimoren: cannot open a display"));
}

}  // namespace
}  // namespace tav
