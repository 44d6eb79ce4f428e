#!/usr/bin/env python3
"""Long-use benchmark: resident memory of the window driven at random for minutes.

The application runs on a private virtual display, in a fresh configuration
folder with six saved cities and its own D-Bus session, with bench/window_probe
preloaded. A fixed random seed chooses what a person would do, through the X
server (xdotool): typing in the add-city field and choosing results, time
questions, removing cities, adding and removing tags, selecting hours by drag
and by clicks, day steps and Now, the wheel on the strips, language, theme and
clock switches through the menus, the copy menu, the about window, window
resizes. Every 30 s it prints resident memory (VmRSS) and the live widget and
object counts the probe keeps; at the end, the types whose live count grew most.
A critical warning the application prints (a toolkit assertion that failed,
"...-CRITICAL **: ...") fails the run: the lines are printed as they come and
the exit status is 1. G_DEBUG passes through, so G_DEBUG=fatal-criticals with
--wrap 'gdb -batch -ex run -ex bt --args' --log FILE stops at the first one
with its stack.

Usage: long_use_bench.py BUILD_DIR [--minutes N] [--renderer cairo|gl|default] [--seed S]
                         [--program PATH] [--sample S] [--types N] [--wrap CMD] [--log FILE]
"""
import argparse
import json
import os
import random
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from startup_bench import SIX_CITIES, start_display  # noqa: E402

SEARCHES = ["tok", "par", "new y", "syd", "lis", "ber", "cai", "mum", "sao", "van", "rey",
            "hel", "lon", "bue", "nai", "osl", "seo", "lim", "zzzz", "san"]
QUESTIONS = ["3pm tokyo", "9am tomorrow london", "noon sydney", "10pm friday paris",
             "8:30 am new york", "midnight berlin"]
TAG_WORDS = ["ana", "Eng", "Ops", "Ébrel", "team", "x", "Sales", "Ünal", "Q4"]
SIZES = [(1280, 900), (1000, 700), (760, 560), (1200, 640), (900, 860)]


class Window:
    """The application under test and the probe's view of its controls."""

    def __init__(self, pid, env, probe_file):
        self.pid = pid
        self.env = env
        self.probe_file = probe_file
        self.serial = 0
        self.xid = None

    def x(self, *args, check=False):
        return subprocess.run(["xdotool", *map(str, args)], env=self.env, check=check,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout

    def alive(self):
        return os.path.exists(f"/proc/{self.pid}")

    def memory_mib(self):
        """Resident memory: total (VmRSS), anonymous, and file-backed (the
        program, its libraries and the font files it maps)."""
        figures = {}
        with open(f"/proc/{self.pid}/status", encoding="utf-8") as status:
            for line in status:
                key, _, value = line.partition(":")
                if key in ("VmRSS", "RssAnon", "RssFile", "RssShmem"):
                    figures[key] = int(value.split()[0]) / 1024.0
        return figures

    def rss_mib(self):
        return self.memory_mib().get("VmRSS", 0.0)

    def probe(self, timeout=10.0):
        """Asks the probe for a dump; returns (counts dict, widget list)."""
        os.kill(self.pid, signal.SIGUSR1)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                with open(self.probe_file, encoding="utf-8", errors="replace") as dump:
                    lines = dump.read().splitlines()
            except FileNotFoundError:
                lines = []
            if lines and lines[0].startswith("serial\t") and int(lines[0].split("\t")[1]) > self.serial:
                self.serial = int(lines[0].split("\t")[1])
                return parse_dump(lines)
            time.sleep(0.02)
        raise RuntimeError("the probe did not answer")

    def origin(self):
        if self.xid is None:
            # The main window only: the toolkit's hidden leader window is
            # named after the program too.
            found = self.x("search", "--sync", "--onlyvisible", "--name", "^Tavimoren$").split()
            self.xid = found[0]
        geometry = subprocess.run(["xwininfo", "-id", self.xid], env=self.env, text=True,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        x = y = 0
        for line in geometry.splitlines():
            line = line.strip()
            if line.startswith("Absolute upper-left X:"):
                x = int(line.split(":")[1])
            elif line.startswith("Absolute upper-left Y:"):
                y = int(line.split(":")[1])
        return x, y


class Criticals:
    """The critical warnings in the application's standard error, read as
    the log grows."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.lines = []

    def read_new(self):
        try:
            with open(self.path, "rb") as log:
                log.seek(self.offset)
                data = log.read()
        except FileNotFoundError:
            return []
        # Only whole lines; a line still being written is read next time.
        end = data.rfind(b"\n") + 1
        self.offset += end
        found = [line for line in data[:end].decode("utf-8", "replace").splitlines()
                 if "CRITICAL **" in line]
        self.lines.extend(found)
        return found


def parse_dump(lines):
    counts = {"types": {}, "detached": {}}
    widgets = []
    for line in lines:
        parts = line.split("\t")
        if parts[0] == "type":
            counts["types"][parts[1]] = int(parts[2])
        elif parts[0] == "detached":
            counts["detached"][parts[1]] = int(parts[2])
        elif parts[0] in ("heap-used", "heap-free"):
            counts[parts[0]] = int(parts[1]) / (1024.0 * 1024.0)
        elif parts[0] in ("serial", "pid", "in-trees", "objects", "widgets"):
            counts[parts[0]] = int(parts[1])
        elif parts[0] == "widget" and len(parts) >= 8:
            widgets.append({"x": int(parts[1]), "y": int(parts[2]), "w": int(parts[3]),
                            "h": int(parts[4]), "type": parts[5], "classes": parts[6].split(),
                            "text": parts[7]})
    return counts, widgets


class Driver:
    """Chooses and performs one action at a time, as a person would."""

    def __init__(self, window, rng):
        self.w = window
        self.rng = rng
        self.actions = [
            (6, self.search_city), (3, self.time_question), (4, self.remove_city),
            (4, self.add_tag), (3, self.remove_tag), (8, self.drag_select), (4, self.click_tiles),
            (5, self.day_step), (2, self.now), (4, self.escape), (2, self.language),
            (2, self.theme_or_clock), (3, self.copy_menu), (2, self.copy), (1, self.about),
            (2, self.resize), (4, self.hover_rows), (4, self.wheel), (1, self.make_home),
        ]
        self.counts = {}
        self.last_action = "the start"

    def pause(self, low=0.08, high=0.3):
        time.sleep(self.rng.uniform(low, high))

    def controls(self):
        ox, oy = self.w.origin()
        _, widgets = self.w.probe()
        for widget in widgets:
            widget["x"] += ox
            widget["y"] += oy
        return widgets

    def pick(self, widgets, kind=None, css=None, text=None):
        found = [w for w in widgets
                 if (kind is None or w["type"] == kind)
                 and (css is None or css in w["classes"])
                 and (text is None or w["text"] == text)]
        return found

    def click_on(self, widget, button=1):
        x = widget["x"] + widget["w"] // 2
        y = widget["y"] + widget["h"] // 2
        self.w.x("mousemove", x, y)
        self.pause(0.05, 0.15)
        self.w.x("click", button)

    def step(self):
        weights = [weight for weight, _ in self.actions]
        action = self.rng.choices([act for _, act in self.actions], weights)[0]
        # A person with almost no cities left adds some.
        if len(self.rows(self.controls())) < 3:
            action = self.search_city
        self.counts[action.__name__] = self.counts.get(action.__name__, 0) + 1
        self.last_action = action.__name__
        action()
        self.pause()

    # --- the actions ---

    def open_search(self):
        """Opens the add-city popover; true once its field shows (keys typed
        then go to the field, never to a button that happens to hold focus)."""
        widgets = self.controls()
        if not self.pick(widgets, kind="GtkSearchEntry"):
            buttons = self.pick(widgets, kind="GtkMenuButton", text="list-add-symbolic")
            if not buttons:
                return False
            self.click_on(buttons[0])
            self.pause(0.2, 0.4)
        return bool(self.pick(self.controls(), kind="GtkSearchEntry"))

    def type_slowly(self, text):
        self.w.x("type", "--delay", self.rng.randint(40, 140), text)

    def search_city(self):
        if not self.open_search():
            return
        self.type_slowly(self.rng.choice(SEARCHES))
        self.pause(0.2, 0.5)
        for _ in range(self.rng.randint(0, 3)):
            self.w.x("key", self.rng.choice(["Down", "Up"]))
            self.pause(0.05, 0.15)
        if self.too_many_rows():
            self.w.x("key", "Escape")
            self.w.x("key", "Escape")
        else:
            self.w.x("key", "Return")

    def time_question(self):
        if not self.open_search():
            return
        self.type_slowly(self.rng.choice(QUESTIONS))
        self.pause(0.2, 0.5)
        self.w.x("key", "Return")

    def rows(self, widgets):
        return self.pick(widgets, kind="TavimorenTileStrip")

    def too_many_rows(self):
        return len(self.rows(self.controls())) >= 10

    def remove_city(self):
        widgets = self.controls()
        buttons = self.pick(widgets, css="danger")
        if len(buttons) <= 3:
            return
        target = self.rng.choice(buttons)
        self.w.x("mousemove", target["x"] - 150, target["y"] + 5)
        self.pause()
        self.click_on(target)

    def make_home(self):
        widgets = self.controls()
        buttons = [b for b in self.pick(widgets, kind="GtkButton", text="user-home-symbolic")]
        if buttons:
            self.click_on(self.rng.choice(buttons))

    def add_tag(self):
        widgets = self.controls()
        buttons = self.pick(widgets, css="tag-add")
        if not buttons:
            return
        self.click_on(self.rng.choice(buttons))
        self.pause(0.2, 0.4)
        if not self.pick(self.controls(), css="tag-form"):
            return
        self.type_slowly(self.rng.choice(TAG_WORDS))
        self.w.x("key", self.rng.choice(["Return", "shift+Return", "Escape"]))

    def remove_tag(self):
        widgets = self.controls()
        tags = self.pick(widgets, css="tag")
        if len(tags) > 2:
            self.click_on(self.rng.choice(tags))

    def drag_select(self):
        strips = self.rows(self.controls())
        if not strips:
            return
        strip = self.rng.choice(strips)
        y = strip["y"] + strip["h"] // 2
        start = strip["x"] + self.rng.randint(5, max(strip["w"] - 5, 6))
        end = strip["x"] + self.rng.randint(5, max(strip["w"] - 5, 6))
        self.w.x("mousemove", start, y)
        self.w.x("mousedown", 1)
        steps = self.rng.randint(3, 10)
        for i in range(1, steps + 1):
            self.w.x("mousemove", start + (end - start) * i // steps, y)
            time.sleep(0.03)
        self.w.x("mouseup", 1)

    def click_tiles(self):
        strips = self.rows(self.controls())
        if not strips:
            return
        strip = self.rng.choice(strips)
        x = strip["x"] + self.rng.randint(5, max(strip["w"] - 5, 6))
        y = strip["y"] + strip["h"] // 2
        self.w.x("mousemove", x, y)
        for _ in range(self.rng.randint(1, 3)):
            self.w.x("click", 1)
            self.pause(0.3, 0.6)

    def day_step(self):
        widgets = self.controls()
        icon = self.rng.choice(["go-previous-symbolic", "go-next-symbolic"])
        buttons = self.pick(widgets, kind="GtkButton", text=icon)
        for _ in range(self.rng.randint(1, 3)):
            if buttons:
                self.click_on(buttons[0])
                self.pause(0.1, 0.4)

    def now(self):
        buttons = self.pick(self.controls(), css="now-pill")
        if buttons:
            self.click_on(buttons[0])

    def escape(self):
        self.w.x("key", "Escape")

    def menu_items(self, menu_button_filter):
        widgets = self.controls()
        buttons = menu_button_filter(widgets)
        if not buttons:
            return []
        self.click_on(buttons[0])
        self.pause(0.3, 0.5)
        return self.pick(self.controls(), kind="GtkModelButton")

    def language(self):
        items = self.menu_items(lambda ws: self.pick(ws, css="lang-pill"))
        if items:
            self.click_on(self.rng.choice(items))
        else:
            self.w.x("key", "Escape")

    def theme_or_clock(self):
        items = self.menu_items(
            lambda ws: self.pick(ws, kind="GtkMenuButton", text="open-menu-symbolic"))
        # In menu order: 12-hour, 24-hour, light, dark, system.
        if len(items) >= 5:
            self.click_on(items[self.rng.randint(0, 4)])
        else:
            self.w.x("key", "Escape")

    def about(self):
        items = self.menu_items(
            lambda ws: self.pick(ws, kind="GtkMenuButton", text="open-menu-symbolic"))
        if items:
            self.click_on(items[-1])
            self.pause(0.8, 1.2)
        self.w.x("key", "Escape")
        self.pause(0.2, 0.3)
        if self.w.xid:
            self.w.x("windowfocus", self.w.xid)

    def copy_menu(self):
        buttons = self.pick(self.controls(), css="copy-more")
        if not buttons:
            return
        self.click_on(buttons[0])
        self.pause(0.4, 0.8)
        self.w.x("key", "Escape")

    def copy(self):
        self.w.x("key", "ctrl+c")

    def resize(self):
        self.w.origin()
        if self.w.xid:
            width, height = self.rng.choice(SIZES)
            self.w.x("windowsize", self.w.xid, width, height)
            self.pause(0.3, 0.6)

    def hover_rows(self):
        strips = self.rows(self.controls())
        for _ in range(self.rng.randint(3, 8)):
            if not strips:
                return
            strip = self.rng.choice(strips)
            x = self.rng.randint(max(strip["x"] - 230, 0), strip["x"] + strip["w"])
            self.w.x("mousemove", x, strip["y"] + self.rng.randint(0, strip["h"]))
            time.sleep(0.05)

    def wheel(self):
        strips = self.rows(self.controls())
        if not strips:
            return
        strip = self.rng.choice(strips)
        self.w.x("mousemove", strip["x"] + strip["w"] // 2, strip["y"] + strip["h"] // 2)
        button = self.rng.choice([4, 5, 6, 7])
        for _ in range(self.rng.randint(1, 6)):
            self.w.x("click", button)
            time.sleep(0.04)


def environment(home, display, renderer):
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": home,
        "DISPLAY": display,
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_STATE_HOME": os.path.join(home, "state"),
        "XDG_RUNTIME_DIR": os.path.join(home, "runtime"),
        "GDK_BACKEND": "x11",
        "NO_AT_BRIDGE": "1",
        "GTK_A11Y": "none",
        "GSETTINGS_BACKEND": "memory",
        "LANG": "C.UTF-8",
        "TZ": "Europe/Berlin",
    }
    for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
        os.makedirs(env[key], exist_ok=True)
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    # A sanitizer build's settings (e.g. LeakSanitizer at exit) pass through.
    for key in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "G_DEBUG"):
        if key in os.environ:
            env[key] = os.environ[key]
    if renderer in ("cairo", "gl"):
        env["GSK_RENDERER"] = renderer
    # Opening a link must not reach a browser: a handler that does nothing.
    apps = os.path.join(env["XDG_DATA_HOME"], "applications")
    os.makedirs(apps)
    with open(os.path.join(apps, "tav-null.desktop"), "w", encoding="utf-8") as out:
        out.write("[Desktop Entry]\nType=Application\nName=null\nExec=true %u\n"
                  "MimeType=x-scheme-handler/https;\n")
    with open(os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list"), "w", encoding="utf-8") as out:
        out.write("[Default Applications]\nx-scheme-handler/https=tav-null.desktop\n")
    folder = os.path.join(env["XDG_CONFIG_HOME"], "tavimoren")
    os.makedirs(folder)
    with open(os.path.join(folder, "state.json"), "w", encoding="utf-8") as out:
        json.dump(SIX_CITIES, out)
    return env


def wait_for_window(window, seconds=120):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not window.alive():
            sys.exit("long_use_bench: the application exited at start")
        try:
            _, widgets = window.probe(timeout=1.0)
            if any(w["type"] == "TavimorenTileStrip" for w in widgets):
                return
        except (RuntimeError, ProcessLookupError):
            pass
        time.sleep(0.2)
    sys.exit("long_use_bench: no window")


def sample_line(elapsed, window, counts):
    memory = window.memory_mib()
    return (f"{elapsed / 60:6.1f} min  {memory.get('VmRSS', 0):7.1f} MiB "
            f"(anon {memory.get('RssAnon', 0):6.1f}, file {memory.get('RssFile', 0):5.1f}; "
            f"heap used {counts.get('heap-used', 0):5.1f}, free {counts.get('heap-free', 0):5.1f})  "
            f"{counts.get('widgets', 0):5d} widgets, {counts.get('in-trees', 0):5d} in windows, "
            f"{counts.get('objects', 0):6d} objects")


def report_criticals(criticals):
    criticals.read_new()
    if criticals.lines:
        print(f"\nlong_use_bench: {len(criticals.lines)} critical warning(s) from the application:")
        for line in criticals.lines:
            print("  " + line)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--minutes", type=float, default=10.0)
    parser.add_argument("--renderer", choices=["default", "gl", "cairo"], default="default",
                        help="GSK_RENDERER for the run (default: the toolkit's own choice)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--sample", type=float, default=30.0, help="seconds between samples")
    parser.add_argument("--program", help="the application (default: BUILD_DIR/gtk/src/tavimoren)")
    parser.add_argument("--types", type=int, default=15,
                        help="how many types to list whose live count grew most")
    parser.add_argument("--wrap", help="a command to run the application under, e.g. "
                        "'heaptrack -o FILE' (memory figures then include the tool's)")
    parser.add_argument("--log", help="a file for the application's standard error "
                        "(default: one in the run's temporary folder)")
    args = parser.parse_args()

    program = args.program or os.path.join(args.build_dir, "gtk", "src", "tavimoren")
    probe = os.path.abspath(os.path.join(args.build_dir, "bench", "libwindow_probe.so"))
    for path in (program, probe):
        if not os.path.exists(path):
            sys.exit(f"long_use_bench: {path} is missing (build with -Dbench=true)")
    for tool in ("Xvfb", "dbus-run-session", "xdotool", "xwininfo"):
        if shutil.which(tool) is None:
            sys.exit(f"long_use_bench: {tool} is not installed")

    signal.signal(signal.SIGTERM, lambda *_: sys.exit("long_use_bench: stopped"))
    signal.signal(signal.SIGINT, lambda *_: sys.exit("long_use_bench: stopped"))
    xvfb, display = start_display()
    home = tempfile.TemporaryDirectory(prefix="tav-long-use-")
    app = None
    try:
        env = environment(home.name, display, args.renderer)
        probe_file = os.path.join(home.name, "probe.txt")
        app_env = dict(env, TAV_PROBE_FILE=probe_file,
                       TAV_PROBE_PROGRAM=os.path.basename(program))
        log_path = args.log or os.path.join(home.name, "stderr.txt")
        criticals = Criticals(log_path)
        with open(log_path, "w", encoding="utf-8") as log:
            app = subprocess.Popen(
                # Preloaded below the session bus, which needs no probe.
                ["dbus-run-session", "--", "sh", "-c", 'export LD_PRELOAD="$0"; exec "$@"',
                 probe, *shlex.split(args.wrap or ""), os.path.abspath(program)],
                env=app_env, stdout=log, stderr=log, start_new_session=True)
        # The probe writes its file, with the process to signal, once it
        # handles the signal.
        deadline = time.monotonic() + 60
        while not os.path.exists(probe_file):
            if time.monotonic() > deadline or app.poll() is not None:
                sys.exit("long_use_bench: the application did not start")
            time.sleep(0.05)
        with open(probe_file, encoding="utf-8") as ready:
            pid = parse_dump(ready.read().splitlines())[0]["pid"]
        window = Window(pid, env, probe_file)
        wait_for_window(window)
        time.sleep(1.0)
        window.origin()

        rng = random.Random(args.seed)
        driver = Driver(window, rng)
        print(f"seed {args.seed}, renderer {args.renderer}, {args.minutes:g} min; "
              f"resident memory and live objects every {args.sample:g} s (heap: malloc's "
              f"figures; objects: made through GObject and not yet finalized)")
        start = time.monotonic()
        counts, _ = window.probe()
        first_types = dict(counts["types"])
        print(sample_line(0, window, counts), flush=True)
        samples = [(0.0, window.rss_mib())]
        next_sample = start + args.sample
        end = start + args.minutes * 60
        while time.monotonic() < end:
            if not window.alive():
                report_criticals(criticals)
                sys.exit("long_use_bench: the application exited")
            driver.step()
            for line in criticals.read_new():
                print(f"critical after {driver.last_action}: {line}", flush=True)
            if time.monotonic() >= next_sample:
                counts, _ = window.probe()
                elapsed = time.monotonic() - start
                print(sample_line(elapsed, window, counts), flush=True)
                samples.append((elapsed, window.rss_mib()))
                next_sample += args.sample
        counts, _ = window.probe()
        print(sample_line(time.monotonic() - start, window, counts))
        after_minute = next((rss for t, rss in samples if t >= 60), samples[0][1])
        print(f"\nresident: {samples[0][1]:.1f} MiB at start, {after_minute:.1f} MiB after the "
              f"first minute, {window.rss_mib():.1f} MiB at the end "
              f"({window.rss_mib() - after_minute:+.1f} MiB since the first minute)")
        grown = sorted(((counts["types"].get(t, 0) - first_types.get(t, 0), t)
                        for t in set(counts["types"]) | set(first_types)), reverse=True)
        print("live objects grown most since the start: " +
              ", ".join(f"{t} {n:+d}" for n, t in grown[:args.types] if n > 0))
        print("widgets alive outside any window: " +
              (", ".join(f"{t} {n}" for t, n in sorted(counts["detached"].items())) or "none"))
        print("actions: " + ", ".join(f"{name} {n}" for name, n in sorted(driver.counts.items())))
        # Closed as a person would, so a leak checker or profiler sees a
        # normal exit.
        window.x("key", "--clearmodifiers", "Escape")
        window.x("key", "--clearmodifiers", "ctrl+w")
        try:
            app.wait(timeout=30)
        except subprocess.TimeoutExpired:
            print("long_use_bench: the window did not close on Ctrl+W")
        for line in criticals.read_new():
            print(f"critical at the close: {line}", flush=True)
        if criticals.lines:
            report_criticals(criticals)
            sys.exit(1)
    finally:
        if app is not None and app.poll() is None:
            try:
                os.killpg(app.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            app.wait()
        xvfb.terminate()
        xvfb.wait()
        home.cleanup()


if __name__ == "__main__":
    main()
