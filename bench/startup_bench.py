#!/usr/bin/env python3
"""Start-up benchmark: the application against a minimal libadwaita window.

Every run starts one program on a private virtual display, in a fresh
configuration folder and its own D-Bus session, and takes three figures from
bench/launch_timer: exec to the window's map, exec to its first frame, and
resident memory a few seconds after the map. The two programs alternate run
by run so that both see the same machine load; the report gives medians,
spreads and the ratio of the application's median to the minimal window's.

Usage: startup_bench.py BUILD_DIR [--runs N] [--settle S] [--only NAME] [--cold-cache]
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile

# A saved state with six cities: what a returning user starts with.
SIX_CITIES = {
    "cities": [
        {"name": "Berlin", "zone": "Europe/Berlin", "tags": []},
        {"name": "San Francisco", "zone": "America/Los_Angeles", "tags": []},
        {"name": "New York", "zone": "America/New_York",
         "tags": [{"kind": "person", "label": "Ebrel"}, {"kind": "team", "label": "Sales"}]},
        {"name": "London", "zone": "Europe/London",
         "tags": [{"kind": "team", "label": "Design team"}]},
        {"name": "Bengaluru", "zone": "Asia/Kolkata",
         "tags": [{"kind": "person", "label": "Tovan"}, {"kind": "team", "label": "Eng"}]},
        {"name": "Tokyo", "zone": "Asia/Tokyo", "tags": [{"kind": "person", "label": "Yorvi"}]},
    ],
    "home": 0,
    "hour12": True,
    "theme": None,
    "copyFormat": "full",
    "lang": "auto",
    "copyLang": "app",
}

CONFIGURATIONS = [
    # (name, renderer or None for the toolkit's default, state file or None)
    ("default renderer, no state file", None, None),
    ("default renderer, six cities", None, SIX_CITIES),
    ("cairo, no state file", "cairo", None),
    ("cairo, six cities", "cairo", SIX_CITIES),
]


def start_display():
    """A private Xvfb; returns (process, display name)."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x900x24",
         "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        xvfb.kill()
        sys.exit("startup_bench: Xvfb did not start")
    return xvfb, ":" + number


def one_run(launcher, program, display, renderer, state, settle, zone, shader_cache, extra_env):
    with tempfile.TemporaryDirectory(prefix="tav-startup-") as home:
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "DISPLAY": display,
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_CACHE_HOME": shader_cache or os.path.join(home, "cache"),
            "XDG_STATE_HOME": os.path.join(home, "state"),
            "XDG_RUNTIME_DIR": os.path.join(home, "runtime"),
            "GDK_BACKEND": "x11",
            "NO_AT_BRIDGE": "1",
            "GTK_A11Y": "none",
            "GSETTINGS_BACKEND": "memory",
            "LANG": "C.UTF-8",
            "TZ": zone,
        }
        for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
            os.makedirs(env[key], exist_ok=True)
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        if renderer:
            env["GSK_RENDERER"] = renderer
        env.update(extra_env)
        if state is not None:
            folder = os.path.join(env["XDG_CONFIG_HOME"], "tavimoren")
            os.makedirs(folder)
            with open(os.path.join(folder, "state.json"), "w", encoding="utf-8") as out:
                json.dump(state, out)
        done = subprocess.run(
            ["dbus-run-session", "--", launcher, "--settle", str(settle), "--timeout", "30",
             program],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120)
        if done.returncode != 0:
            return None
        map_ms, frame_ms, rss_kib = done.stdout.split()
        return float(map_ms), float(frame_ms), int(rss_kib) / 1024.0


def measured_run(*args):
    """One run; a run that shows no frame is tried again, at most twice."""
    for _ in range(3):
        figures = one_run(*args)
        if figures is not None:
            return figures
        sys.stderr.write(f"startup_bench: {os.path.basename(args[1])} showed no frame; again\n")
    sys.exit(f"startup_bench: {os.path.basename(args[1])} failed three times")


def spread(values):
    """Interquartile range, the spread that one odd run does not blow up."""
    if len(values) < 4:
        return max(values) - min(values)
    q = statistics.quantiles(values, n=4)
    return q[2] - q[0]


def summary(values, unit):
    return f"{statistics.median(values):8.1f} {unit} ± {spread(values) / 2:6.1f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--runs", type=int, default=10, help="runs of each program per configuration")
    parser.add_argument("--settle", type=float, default=3.0,
                        help="seconds after the map at which memory is read")
    parser.add_argument("--only", help="run only the configurations whose name holds this text")
    parser.add_argument("--zone", default="Europe/Berlin", help="the system zone (TZ) of every run")
    parser.add_argument("--app-env", action="append", default=[], metavar="NAME=VALUE",
                        help="an environment variable for the application's runs only "
                             "(to compare a setting)")
    parser.add_argument("--cold-cache", action="store_true",
                        help="a fresh cache folder for every run, so the GL driver compiles every "
                             "shader again (a first start); by default each program keeps its own "
                             "cache across the runs of one sitting, warmed by an unrecorded run")
    args = parser.parse_args()

    launcher = os.path.join(args.build_dir, "bench", "launch_timer")
    minimal = os.path.join(args.build_dir, "bench", "empty_window")
    application = os.path.join(args.build_dir, "gtk", "src", "tavimoren")
    for path in (launcher, minimal, application):
        if not os.access(path, os.X_OK):
            sys.exit(f"startup_bench: {path} is missing (build with -Dbench=true)")
    for tool in ("Xvfb", "dbus-run-session"):
        if shutil.which(tool) is None:
            sys.exit(f"startup_bench: {tool} is not installed")

    # Stopped from outside, the private display must still go.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("startup_bench: stopped"))
    app_env = dict(item.split("=", 1) for item in args.app_env)
    extra_env = {"app": app_env, "min": {}}
    xvfb, display = start_display()
    caches = tempfile.TemporaryDirectory(prefix="tav-startup-caches-")
    shader_cache = {}
    for key in ("app", "min"):
        shader_cache[key] = None if args.cold_cache else os.path.join(caches.name, key)
    try:
        print(f"{args.runs} runs of each program per configuration, alternating; "
              f"memory read {args.settle:g} s after the map; "
              f"{'cold' if args.cold_cache else 'warm'} shader cache; "
              f"median ± half the interquartile range")
        for name, renderer, state in CONFIGURATIONS:
            if args.only and args.only not in name:
                continue
            figures = {"app": [], "min": []}
            # One unrecorded run of each warms the page cache.
            for key, program in (("app", application), ("min", minimal)):
                measured_run(launcher, program, display, renderer, state, 0.2, args.zone,
                             shader_cache[key], extra_env[key])
            for i in range(args.runs):
                order = [("app", application), ("min", minimal)]
                if i % 2:
                    order.reverse()
                for key, program in order:
                    figures[key].append(
                        measured_run(launcher, program, display, renderer, state, args.settle,
                                     args.zone, shader_cache[key], extra_env[key]))
            print(f"\n{name}")
            print(f"  {'':14} {'minimal window':>22} {'Tavimoren':>22} {'ratio':>7}")
            for column, label, unit in ((0, "exec to map", "ms"), (1, "first frame", "ms"),
                                        (2, "resident", "MiB")):
                base = [run[column] for run in figures["min"]]
                ours = [run[column] for run in figures["app"]]
                if unit == "MiB":
                    relation = f"{statistics.median(ours) - statistics.median(base):+7.1f} MiB"
                else:
                    relation = f"{statistics.median(ours) / statistics.median(base):6.2f}x"
                print(f"  {label:14} {summary(base, unit):>22} {summary(ours, unit):>22} {relation}")
            sys.stdout.flush()
    finally:
        xvfb.terminate()
        xvfb.wait()
        caches.cleanup()


if __name__ == "__main__":
    main()
