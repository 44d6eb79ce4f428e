// Starts one program on the current X display and prints, on one line:
//   map_ms frame_ms rss_kib
// map_ms: from just before exec to the first top-level window being mapped;
// frame_ms: from just before exec to the first drawing into that window after
// the map (the first frame); rss_kib: the program's resident memory a few
// seconds after the map. The program is then ended with SIGTERM.
//
// Usage: bench_launch_timer [--settle SECONDS] [--timeout SECONDS] PROGRAM [ARGS...]
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

namespace {

double now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

std::optional<long> resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return std::nullopt;
}

// Waits for the next X event until the deadline or until the child ends;
// false when none came.
bool next_event(Display* display, XEvent* event, double deadline, pid_t child, int* exit_status) {
  while (XPending(display) == 0) {
    const double left = deadline - now_ms();
    if (left <= 0) return false;
    if (child > 0 && waitpid(child, exit_status, WNOHANG) == child) return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, std::min(static_cast<int>(left) + 1, 50));
  }
  XNextEvent(display, event);
  return true;
}

void stop_child(pid_t child) {
  kill(child, SIGTERM);
  const double deadline = now_ms() + 5000;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (now_ms() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return;
    }
    usleep(10'000);
  }
}

// Windows come and go while we watch them; an error about one that is
// already gone is no reason to stop.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  double settle_s = 3;
  double timeout_s = 60;
  int first = 1;
  while (first + 1 < argc && std::strncmp(argv[first], "--", 2) == 0) {
    if (std::strcmp(argv[first], "--settle") == 0) {
      settle_s = std::atof(argv[first + 1]);
    } else if (std::strcmp(argv[first], "--timeout") == 0) {
      timeout_s = std::atof(argv[first + 1]);
    } else {
      break;
    }
    first += 2;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: %s [--settle S] [--timeout S] PROGRAM [ARGS...]\n", argv[0]);
    return 2;
  }

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "launch_timer: cannot open the display\n");
    return 2;
  }
  int damage_event = 0;
  int damage_error = 0;
  if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
    std::fprintf(stderr, "launch_timer: the display has no DAMAGE extension\n");
    return 2;
  }
  XSetErrorHandler(ignore_x_error);
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const double start = now_ms();
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    close(ConnectionNumber(display));
    execvp(argv[first], argv + first);
    std::perror("launch_timer: exec");
    _exit(127);
  }

  const double deadline = start + timeout_s * 1000;
  // Damage is watched from each top-level's creation on, so a frame drawn
  // right after the map cannot slip past before the watch exists.
  Window mapped = 0;
  double map_ms = -1;
  double frame_ms = -1;
  bool background_seen = false;
  XEvent event;
  int exit_status = -1;
  while (frame_ms < 0 && next_event(display, &event, deadline, child, &exit_status)) {
    if (event.type == CreateNotify && event.xcreatewindow.parent == root &&
        !event.xcreatewindow.override_redirect) {
      // Every drawing operation reports, so a frame drawn before an earlier
      // report was handled cannot merge into it.
      XDamageCreate(display, event.xcreatewindow.window, XDamageReportRawRectangles);
      XSync(display, False);
    } else if (event.type == MapNotify && event.xmap.event == root && mapped == 0 &&
               !event.xmap.override_redirect) {
      mapped = event.xmap.window;
      map_ms = now_ms() - start;
    } else if (event.type == damage_event + XDamageNotify) {
      auto* notify = reinterpret_cast<XDamageNotifyEvent*>(&event);
      if (mapped == 0 || notify->drawable != mapped) continue;
      // The server paints the window's background while it maps it, and
      // reports that before anything the program draws afterwards: the
      // program's first frame is the first report after that batch.
      if (!background_seen) {
        background_seen = !notify->more;
        continue;
      }
      frame_ms = now_ms() - start;
    }
  }
  if (frame_ms < 0) {
    if (exit_status >= 0) {
      std::fprintf(stderr, "launch_timer: the program ended (status %d) before its first frame\n",
                   exit_status);
    } else {
      std::fprintf(stderr, "launch_timer: no %s within %.0f s\n", mapped ? "frame" : "window",
                   timeout_s);
      stop_child(child);
    }
    return 1;
  }

  const double settle_until = start + map_ms + settle_s * 1000;
  while (now_ms() < settle_until) {
    // Keep the event queue drained so the server never blocks on us.
    if (!next_event(display, &event, settle_until, child, &exit_status) && exit_status >= 0) break;
  }
  const std::optional<long> rss = resident_kib(child);
  stop_child(child);
  XCloseDisplay(display);
  if (!rss) {
    std::fprintf(stderr, "launch_timer: the program ended before its memory was read\n");
    return 1;
  }
  std::printf("%.1f %.1f %ld\n", map_ms, frame_ms, *rss);
  return 0;
}
