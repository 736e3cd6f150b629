#!/usr/bin/env python3
"""Proves that the layer rules hold: each breach in the table below is caught, by the compiler or by
tests/check_layers.sh, and each allowed include passes both.

    layer_breaches.py SOURCE_ROOT BUILD_DIR

A "build" row compiles a one-line probe with the flags of a real file of that folder (from the build's
compile_commands.json) and expects the compiler to refuse it; a "script" row puts the probe into an
otherwise empty tree and expects check_layers.sh to name it.
"""
import json
import os
import shlex
import subprocess
import sys
import tempfile

# (folder, include line, who must refuse it: "build", "script" or None for an allowed include)
CASES = [
    # platform/ sees nothing else
    ("platform", '#include "game/level/hudscript.h"', "build"),
    ("platform", '#include "engine/core/scheduler.h"', "build"),
    ("platform", "#include <sqlite3.h>", "script"),
    ("platform", '#include "platform/math.h"', None),
    # the engine never sees game/ or content/, and a module only the modules it names
    ("engine/core", '#include "content/scenes.h"', "build"),
    ("engine/core", '#include "game/state/constants.h"', "build"),
    ("engine/core", "#include <curl/curl.h>", "script"),
    ("engine/physics", '#include "engine/render/gl.h"', "build"),
    ("engine/physics", "#include <SDL2/SDL.h>", "script"),
    ("engine/render", '#include "engine/window/window.h"', "build"),  # the renderer draws; the window is above it
    ("engine/physics", "#include <btBulletDynamicsCommon.h>", None),
    ("engine/nav", '#include "engine/core/job_pool.h"', None),
    # game/ sees platform/ and the standard library only
    ("game", "#include <LinearMath/btVector3.h>", "build"),
    ("game", "#include <SDL.h>", "build"),
    ("game", '#include "engine/core/scheduler.h"', "build"),
    ("game", '#include "content/scenes.h"', "build"),
    ("game", '#include "tools/no_such_folder.h"', "build"),
    ("game", "#include <GLES3/gl3.h>", "script"),
    ("game", "#include <bullet/btBulletDynamicsCommon.h>", "script"),
    ("game", "#include <nlohmann/json.hpp>", "script"),
    ("game", "#include <unistd.h>", "script"),
    ("game", '#include "../../engine/core/scheduler.h"', "script"),
    ("game", '#include "game/../engine/core/scheduler.h"', "script"),
    ("game", '#include "platform/world.h"', None),
    ("game", "#include <unordered_map>", None),
    # content/ sees game/, platform/ and the engine modules it names, never a library
    ("content", '#include "engine/nav/crowd.h"', "build"),
    ("content", "#include <btBulletDynamicsCommon.h>", "build"),
    ("content", "#include <nlohmann/json.hpp>", "script"),
    ("content", '#include "game/state/constants.h"', None),
    # the contract: what only the engine may do is out of the game's reach
    ("game", '#include "platform/physics.h"\nvoid f(rumble::RigidBody& b) { b.reportVelocity({}); }', "build"),
    ("game", '#include "platform/nav.h"\nint f(rumble::NavAgent& a) { return a.slot_; }', "build"),
    ("game", '#include "platform/anim.h"\nvoid f(rumble::Animator& a) { a.setCurrentState("Idle"); }', "build"),
    ("game", '#include "platform/anim.h"\nfloat f(const rumble::Animator& a) { return a.stateTime(); }', None),
]

# What a compiler says when each kind of breach stops it: g++'s words, then clang's.
REFUSALS = ("No such file or directory", "is private within this context", "has no member named",
            "file not found", "is a private member of", "no member named")


def compile_flags(build_dir, folder):
    """The compile command of some unit of `folder`, as a list without its source, output or depfile."""
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        commands = json.load(f)
    for c in commands:
        path = c["file"].replace(os.sep, "/")
        # header_check units stand in for folders with no sources of their own (platform/)
        if f"/src/{folder}/" in path or f"/header_check/{folder}/" in path:
            args = shlex.split(c["command"])
            out, skip = [], False
            for a in args:
                if skip:
                    skip = False
                    continue
                if a in ("-o", "-c", "-MT", "-MF"):
                    skip = True
                    continue
                if a == "-MD" or a == path or a == c["file"]:
                    continue
                out.append(a)
            return out, c["directory"]
    raise SystemExit(f"layer_breaches: no compile command for a file in {folder}/")


def run_build_case(build_dir, folder, line, tmp):
    flags, cwd = compile_flags(build_dir, folder)
    probe = os.path.join(tmp, "probe.cpp")
    with open(probe, "w") as f:
        f.write(line + "\nint probe_unit;\n")
    r = subprocess.run(flags + ["-fsyntax-only", probe], cwd=cwd, capture_output=True, text=True)
    return r.returncode, r.stderr


def run_script_case(source_root, folder, line, tmp):
    tree = os.path.join(tmp, "src")
    os.makedirs(os.path.join(tree, folder), exist_ok=True)
    probe = os.path.join(tree, folder, "probe.cpp")
    with open(probe, "w") as f:
        f.write(line + "\n")
    r = subprocess.run([os.path.join(source_root, "tests", "check_layers.sh"), tree], capture_output=True,
                       text=True)
    return r.returncode, r.stdout + r.stderr


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip())
        return 2
    source_root, build_dir = argv[1], argv[2]
    failures = []
    for folder, line, refuser in CASES:
        code_b, out_b = 0, ""
        if refuser != "script":  # the compiler takes these; the script's rows need no compile
            with tempfile.TemporaryDirectory() as tmp:
                code_b, out_b = run_build_case(build_dir, folder, line, tmp)
        with tempfile.TemporaryDirectory() as tmp:
            code_s, out_s = run_script_case(source_root, folder, line, tmp)
        what = f"{folder}: {line}"
        if refuser == "build":
            if code_b == 0 or not any(r in out_b for r in REFUSALS):
                failures.append(f"{what}: compiled, or failed for another reason:\n{out_b}")
        elif refuser == "script":
            if code_s == 0 or f"{folder}/probe.cpp" not in out_s:
                failures.append(f"{what}: check_layers.sh let it through:\n{out_s}")
        else:
            if code_b != 0:
                failures.append(f"{what}: an allowed include does not compile:\n{out_b}")
            if code_s != 0:
                failures.append(f"{what}: check_layers.sh refuses an allowed include:\n{out_s}")
    if failures:
        print("layer breaches not caught:")
        for f in failures:
            print("  " + f)
        return 1
    print(f"layer breaches: {len(CASES)} cases hold")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
