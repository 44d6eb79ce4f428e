/*
 * Runs a program for a test with its standard error going to an unlinked temporary file, then
 * watches it from outside. The constructor spawns it, tests wait through poll_until and
 * wait_for_exit, and standard_error reads back what it wrote. When a wait fails, account describes
 * how it ended or, if it still runs, where its threads wait, and then kills it. The destructor
 * stops a leftover process with SIGTERM, then a forced exit, and closes the shared descriptor in
 * process_'s company.
 */
#include "started_program.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace tav::testing {
namespace {

std::string first_line_of(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::string line;
  // A file that cannot be opened or is empty yields an empty string, so a thread gone mid-walk
  // still prints a line.
  std::getline(file, line);
  return line;
}

// Each thread's name, run state and the kernel function it waits in: enough
// to tell a wait on a pipe, a lock, a poll or the disk apart.
std::string thread_waits(const std::string& pid) {
  std::string text;
  std::error_code error;
  // With the error code, a process already gone leaves the iterator at its end and the text empty
  // instead of throwing.
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + pid + "/task", error)) {
    const std::string stat = first_line_of(task.path() / "stat");
    // The name in parentheses may hold spaces or ')', so the last ')' marks its end. In "42 (a) b)
    // S 1", the state 'S' sits two characters past it.
    const std::size_t name_end = stat.rfind(')');
    const std::string state = name_end != std::string::npos && name_end + 2 < stat.size()
                                  ? stat.substr(name_end + 2, 1)
                                  : "?";
    text += "  thread " + task.path().filename().string() + " (" +
            first_line_of(task.path() / "comm") + "): state " + state + ", waiting in " +
            first_line_of(task.path() / "wchan") + "\n";
  }
  return text;
}

// Every thread's stack, where gdb is installed; bounded, as gdb itself may
// take minutes to read the instrumented program on a busy machine.
std::string thread_stacks(const std::string& pid) {
  g_autofree char* gdb = g_find_program_in_path("gdb");
  if (gdb == nullptr) return "  (no gdb here for the threads' stacks)\n";
  // timeout ends gdb after 60 s; -nx skips gdb's init files and -batch makes it exit after the
  // backtraces.
  const char* argv[] = {"timeout", "60", gdb,  "-p", pid.c_str(), "-batch", "-nx",
                        "-ex",     "thread apply all bt", nullptr};
  g_autofree char* out = nullptr;
  g_autofree char* err = nullptr;
  if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                    nullptr, &out, &err, nullptr, nullptr)) {
    return "  (gdb could not be started)\n";
  }
  return std::string(out != nullptr ? out : "") + (err != nullptr ? err : "");
}

std::string ending_of(GSubprocess* process) {
  if (g_subprocess_get_if_exited(process)) {
    return "it ended with exit status " + std::to_string(g_subprocess_get_exit_status(process));
  }
  if (g_subprocess_get_if_signaled(process)) {
    const int signal = g_subprocess_get_term_sig(process);
    return "it was ended by signal " + std::to_string(signal) + " (" + g_strsignal(signal) + ")";
  }
  return "it ended in an unknown way";
}

}  // namespace

bool poll_until(const std::function<bool()>& done, double seconds, int interval_ms) {
  // The deadline is in microseconds: 240 seconds adds 240,000,000.
  const gint64 until = g_get_monotonic_time() + static_cast<gint64>(seconds * 1e6);
  while (true) {
    // One non-blocking turn, so sources attached to the default context run before each check.
    g_main_context_iteration(nullptr, FALSE);
    // The condition is checked before the deadline, so even zero seconds gives one look, and a
    // condition met late still counts.
    if (done()) return true;
    if (g_get_monotonic_time() > until) return false;
    g_usleep(static_cast<gulong>(interval_ms) * 1000);
  }
}

StartedProgram::StartedProgram(const std::vector<const char*>& argv,
                               std::initializer_list<EnvChange> env) {
  GError* error = nullptr;
  g_autofree char* stderr_path = nullptr;
  // On failure this returns -1 and sets error; the test goes on without captured output.
  stderr_fd_ = g_file_open_tmp("tavimoren-stderr-XXXXXX", &stderr_path, &error);
  EXPECT_GE(stderr_fd_, 0) << (error ? error->message : "");
  g_clear_error(&error);
  // Read through the descriptor: the name is not needed once it is open.
  if (stderr_path != nullptr) ::unlink(stderr_path);

  auto launcher = adopt_object(g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE));
  for (const auto& [name, value] : env) {
    if (value != nullptr) {
      g_subprocess_launcher_setenv(launcher.get(), name, value, TRUE);
    } else {
      g_subprocess_launcher_unsetenv(launcher.get(), name);
    }
  }
  // The launcher takes ownership of the descriptor it is given, so it gets a duplicate and the
  // member stays open for reading.
  if (stderr_fd_ >= 0) g_subprocess_launcher_take_stderr_fd(launcher.get(), ::dup(stderr_fd_));
  std::vector<const char*> terminated = argv;
  terminated.push_back(nullptr);
  // On failure process_ stays null, and pid, running and wait_for_exit all answer as for a program
  // that never started.
  process_ = adopt_object(
      g_subprocess_launcher_spawnv(launcher.get(), terminated.data(), &error));
  EXPECT_EQ(error, nullptr) << (error ? error->message : "");
  g_clear_error(&error);
}

StartedProgram::~StartedProgram() {
  stop();
  if (stderr_fd_ >= 0) ::close(stderr_fd_);
}

const char* StartedProgram::pid() const {
  // GIO returns a null identifier once the process has ended.
  return process_ ? g_subprocess_get_identifier(process_.get()) : nullptr;
}

bool StartedProgram::wait_for_exit(double seconds) {
  return process_ && poll_until([this] { return !running(); }, seconds);
}

std::string StartedProgram::standard_error() const {
  std::string text;
  if (stderr_fd_ < 0) return text;
  char buffer[4096];
  ssize_t n = 0;
  // pread at the length read so far reads from the start without moving the offset the child's
  // duplicate shares and writes at.
  while ((n = ::pread(stderr_fd_, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

std::string StartedProgram::account() {
  if (!process_) return "it never started";
  std::string text;
  if (const char* id = pid()) {
    const std::string pid_text = id;
    // The waits first: gdb stops the threads it looks at, and one cut off by
    // its bound leaves them stopped.
    text = "it was still running (pid " + pid_text + "); its threads:\n";
    text += thread_waits(pid_text);
    text += thread_stacks(pid_text);
    text += "It was then killed.";
    // Killed only after both looks, so the account describes the hung state.
    g_subprocess_force_exit(process_.get());
    wait_for_exit(kPatienceSeconds);
  } else {
    text = ending_of(process_.get()) + ".";
  }
  const std::string printed = standard_error();
  text += printed.empty() ? " It wrote nothing on standard error."
                          : " Its standard error:\n" + printed;
  return text;
}

void StartedProgram::stop() {
  if (!running()) return;
  g_subprocess_send_signal(process_.get(), SIGTERM);
  // Ten seconds for SIGTERM before the forced exit.
  if (wait_for_exit(10)) return;
  g_subprocess_force_exit(process_.get());
  wait_for_exit(kPatienceSeconds);
}

}  // namespace tav::testing
