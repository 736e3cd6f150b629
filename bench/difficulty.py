#!/usr/bin/env python3
"""The difficulty curve: both bots play every level with a fighter over several seeds, headless.

    python3 bench/difficulty.py BUILD_DIR [--seeds N] [--levels A-B] [--fighter I] [--jobs J] [--bots skilled,novice]
        [--assets DIR]

Prints one row per level and bot: the wins out of the seeds, the median health left and the median time
left on the clock in the won fights, and how the lost ones ended (down with so many seconds left, or out of
time with so much health). Each fight is one headless game
process in a throw-away data folder; J of them run side by side (default: the usable cores, at most 8).
"""
import argparse
import concurrent.futures
import os
import re
import statistics
import subprocess
import sys
import tempfile

OVER = re.compile(r"bot: the fight is over with (-?\d+) health and (-?\d+) s on the clock")
ENDED = re.compile(r"bot: the level ended with the (\w+) screen")


def fight(binary, level, fighter, seed, bot, assets):
    with tempfile.TemporaryDirectory(prefix="rumble-curve-") as data:
        args = [binary, "--headless", "--data-dir", data, "--level", str(level), "--fighter", str(fighter),
                "--seed", str(seed), "--bot"]
        if assets:
            args += ["--assets", assets]
        if bot == "novice":
            args.append("--novice")
        run = subprocess.run(args, capture_output=True, text=True)
    over = OVER.findall(run.stderr)
    ended = ENDED.findall(run.stderr)
    health, left = (int(over[-1][0]), int(over[-1][1])) if over else (0, 0)
    return {"screen": ended[-1] if ended else "none", "health": health, "left": left}


def describe(seed, r):
    """A lost fight in a few letters: seed 4 down with 30 s left is "4:down@30s", out of time "4:time@12hp"."""
    if r["screen"] == "none":
        return f"{seed}:unended"
    if r["left"] > 0:
        return f"{seed}:down@{r['left']}s"
    return f"{seed}:time"


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    p.add_argument("build")
    p.add_argument("--seeds", type=int, default=5)
    p.add_argument("--levels", default="1-20")
    p.add_argument("--fighter", type=int, default=0)
    p.add_argument("--jobs", type=int, default=min(8, len(os.sched_getaffinity(0))))
    p.add_argument("--bots", default="skilled,novice")
    p.add_argument("--assets", help="play the data files of this folder (to try level data before it ships)")
    a = p.parse_args(argv[1:])
    binary = os.path.join(a.build, "rumble")
    if not os.access(binary, os.X_OK):
        print(f"difficulty.py: no game at {binary}; build it first (./rumble build)", file=sys.stderr)
        return 2
    first, _, last = a.levels.partition("-")
    levels = range(int(first), int(last or first) + 1)
    bots = a.bots.split(",")
    jobs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        for level in levels:
            for bot in bots:
                for seed in range(1, a.seeds + 1):
                    jobs[(level, bot, seed)] = pool.submit(fight, binary, level, a.fighter, seed, bot, a.assets)
    print(f"fighter {a.fighter}, seeds 1-{a.seeds}: wins, then the median health and seconds left of the wins")
    print(f"{'level':>5} {'bot':>8} {'wins':>6} {'health':>7} {'time':>5}  lost")
    for level in levels:
        for bot in bots:
            results = [jobs[(level, bot, s)].result() for s in range(1, a.seeds + 1)]
            won = [r for r in results if r["screen"] == "complete"]
            lost = [describe(s, r) for s, r in enumerate(results, 1) if r["screen"] != "complete"]
            health = f"{statistics.median(r['health'] for r in won):.0f}" if won else "-"
            left = f"{statistics.median(r['left'] for r in won):.0f}" if won else "-"
            print(f"{level:>5} {bot:>8} {len(won):>3}/{a.seeds:<2} {health:>7} {left:>5}  {' '.join(lost)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
