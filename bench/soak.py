#!/usr/bin/env python3
"""The soak: one headless process plays level after level with the bot (levels 1 to 20 in turn, through the
menu's level buttons, as a player would), and its resident memory is read at the end of every level.

    python3 bench/soak.py BINARY [LEVELS] [DATA_DIR]

BINARY is the game (build/release/rumble); LEVELS 300 by default; DATA_DIR a fresh temporary folder by
default. Prints the memory at checkpoints and its growth after the first twenty levels (the caches' warm-up).
"""
import json
import os
import subprocess
import sys
import tempfile
import time

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "LevelDetails")


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(argv) >= 2 else 2
    binary = argv[1]
    levels = int(argv[2]) if len(argv) > 2 else 300
    data = argv[3] if len(argv) > 3 else tempfile.mkdtemp(prefix="rumble-soak-")
    os.makedirs(data, exist_ok=True)
    timers = [json.load(open(os.path.join(ASSETS, f"lvl{n}.json")))["timer"] for n in range(1, 21)]
    # Everything unlocked, so every level button works; each level gets its countdown and a little more.
    lines = ["save currentLevel 20", "save currentMission 4", "wait 3.2", "bot on"]
    for i in range(levels):
        level = i % 20 + 1
        lines += ["scene MenuScene", "frames 2", f"call LevelIndex.LevelSelect {level}", "wait 3.5",
                  f"wait {timers[level - 1] + 6}", "state"]
    lines.append("quit")
    script = os.path.join(data, "soak.rumble")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(data, "log.txt"), "w") as log:
        p = subprocess.Popen([binary, "--headless", "--data-dir", data, "--script", script],
                             stdout=subprocess.PIPE, stderr=log, text=True)

        def rss_kb():
            with open(f"/proc/{p.pid}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1])
            return 0

        start = time.time()
        samples, screens = [], {}
        for line in p.stdout:
            if not line.startswith("{"):
                continue
            state = json.loads(line)
            screen = (state.get("GamePlay") or {}).get("screen")
            screens[screen] = screens.get(screen, 0) + 1
            samples.append(rss_kb())
            n = len(samples)
            if n in (1, 10, 20) or n % 50 == 0:
                print(f"level {n:4d} (lvl{(n - 1) % 20 + 1}): RSS {samples[-1]} KB, {time.time() - start:.0f} s",
                      flush=True)
        code = p.wait()
    print(f"exit {code}; end screens {screens}; log in {data}/log.txt")
    if len(samples) > 20:
        print(f"RSS after level 20: {samples[19]} KB, after level {len(samples)}: {samples[-1]} KB, "
              f"growth {samples[-1] - samples[19]:+d} KB over {len(samples) - 20} levels")
    return 0 if code == 0 and len(samples) == levels else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
