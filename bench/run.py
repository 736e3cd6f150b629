#!/usr/bin/env python3
"""Runs the benchmark programs of a build folder and prints their output.

    python3 bench/run.py BUILD_DIR [NAME] [ARGS...]

Without NAME every bench_* program in BUILD_DIR runs, one after another; with NAME only bench_NAME
("brawl" and "bench_brawl" both work). Google Benchmark programs get tabular counters, plus every
--benchmark_* argument given; the plain programs (bench_brawl) get the other arguments.

bench_render draws on SDL's offscreen driver and, unless LP_NUM_THREADS is set already, on two cores of
software rendering (two llvmpipe threads, the process kept to the first two CPUs it may use).
"""
import os
import re
import subprocess
import sys

BENCH_SOURCES = os.path.dirname(os.path.abspath(__file__))
GOOGLE_DEFAULTS = ["--benchmark_counters_tabular=true"]


def programs(build_dir):
    found = []
    for name in sorted(os.listdir(build_dir)):
        path = os.path.join(build_dir, name)
        if re.fullmatch(r"bench_[A-Za-z0-9_]+", name) and os.path.isfile(path) and os.access(path, os.X_OK):
            found.append(name)
    return found


def is_google_benchmark(build_dir, name):
    """True when the program uses Google Benchmark's own main: its source says so, or its binary does."""
    source = os.path.join(BENCH_SOURCES, name + ".cpp")
    try:
        with open(source, encoding="utf-8", errors="replace") as f:
            text = f.read()
        return "BENCHMARK_MAIN" in text or "benchmark::Initialize" in text
    except OSError:
        pass
    try:
        with open(os.path.join(build_dir, name), "rb") as f:
            return b"_ZN9benchmark10Initialize" in f.read()
    except OSError:
        return False


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(argv) >= 2 else 2
    build_dir = argv[1]
    rest = argv[2:]
    wanted = None
    if rest and not rest[0].startswith("-"):
        wanted = rest[0]
        rest = rest[1:]
        if not re.fullmatch(r"[A-Za-z0-9_]+", wanted):
            print(f"run.py: '{wanted}' is not a benchmark name", file=sys.stderr)
            return 2
        if not wanted.startswith("bench_"):
            wanted = "bench_" + wanted

    if not os.path.isdir(build_dir):
        print(f"run.py: no build folder {build_dir}; build it first (./rumble bench does)", file=sys.stderr)
        return 2
    available = programs(build_dir)
    if wanted is not None:
        if wanted not in available:
            names = ", ".join(p[len("bench_"):] for p in available) or "none"
            print(f"run.py: no {wanted} in {build_dir} (there are: {names})", file=sys.stderr)
            return 2
        available = [wanted]
    if not available:
        print(f"run.py: no bench_* programs in {build_dir}; configure with -DRUMBLE_BENCH=ON", file=sys.stderr)
        return 2

    google_args = [a for a in rest if a.startswith("--benchmark_")]
    plain_args = [a for a in rest if not a.startswith("--benchmark_")]
    failed = []
    for name in available:
        if is_google_benchmark(build_dir, name):
            args = GOOGLE_DEFAULTS + google_args
        else:
            args = plain_args
        print(f"== {name} ==", flush=True)
        env, pin = os.environ.copy(), None
        if name == "bench_render":
            env.setdefault("SDL_VIDEODRIVER", "offscreen")
            if "LP_NUM_THREADS" not in env:
                env["LP_NUM_THREADS"] = "2"
                cpus = sorted(os.sched_getaffinity(0))[:2]
                pin = lambda: os.sched_setaffinity(0, cpus)
                print(f"(two cores of software rendering: CPUs {cpus[0]} and {cpus[-1]})", flush=True)
        result = subprocess.run([os.path.join(build_dir, name)] + args, env=env, preexec_fn=pin)
        if result.returncode != 0:
            failed.append(f"{name} (exit {result.returncode})")
    if failed:
        print("run.py: failed: " + ", ".join(failed), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
