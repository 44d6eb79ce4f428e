#pragma once
// A program the start-up tests start as a person would, watched from outside.
// Its standard error goes to a file of its own rather than a pipe: a start
// that writes much never blocks on a test that reads only at the end, and
// what it wrote can be read at any moment. A start that never reaches what a
// test waits for is told apart as ended (how) or still running (where its
// threads wait, and then it is ended).
#include <gio/gio.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "lib/gobject_ptr.hpp"

namespace tav::testing {

// How long another process may take to reach what a test waits for. Only a
// bound for a fault: each wait ends as soon as its condition holds. Under
// three busy loops per CPU beside other window test programs, a start of the
// instrumented build has taken more than 90 s to show its window while
// working all along (setting up the toolkit's GL renderer on the software
// rasterizer), and two starts in a row 150 s.
inline constexpr double kPatienceSeconds = 240;

// Turns the main loop and looks again every `interval_ms` until `done`
// holds, for at most `seconds`: what it waits for happens in other processes.
bool poll_until(const std::function<bool()>& done, double seconds, int interval_ms = 20);

// The interval for a look that starts a program of its own (xdotool,
// xwininfo): each look is a process and a walk of the X server's windows,
// taken from the start it waits for. On a busy machine, looks 50 times a
// second made a start take twice as long to show its window.
inline constexpr int kSpawningLookIntervalMs = 250;

// An environment change for a started program; a null value unsets the name.
using EnvChange = std::pair<const char*, const char*>;

class StartedProgram {
 public:
  StartedProgram(const std::vector<const char*>& argv, std::initializer_list<EnvChange> env);
  // Stops the program if it still runs (SIGTERM, then SIGKILL), so a failed
  // check leaves nothing behind to confuse the next test.
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  GSubprocess* get() const { return process_.get(); }
  // Its process id while it runs, else null.
  const char* pid() const;
  bool running() const { return pid() != nullptr; }
  // Waits up to `seconds` for the process to end; true when it did (false
  // when it never started).
  bool wait_for_exit(double seconds);
  // Everything it wrote on standard error so far.
  std::string standard_error() const;
  // What a start that did not get where it was awaited did: how its process
  // ended (exit status or signal) or, when it still runs, that it does and
  // what each of its threads is waiting in (it is then ended); followed by
  // what it wrote on standard error.
  std::string account();

 private:
  void stop();

  GObjectPtr<GSubprocess> process_;
  int stderr_fd_ = -1;
};

}  // namespace tav::testing
