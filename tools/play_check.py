#!/usr/bin/env python3
"""Plays whole races with the program and checks how they play, from their flight traces.

    python3 tools/play_check.py strategies [--seeds 10]   # stick strategies against the autopilot
    python3 tools/play_check.py races [--races 100]       # autopilot races: panels and framing
    python3 tools/play_check.py races --late 12           # the player starts late: runners arrive first

`strategies` plays level 0 on seeds 1..N with the autopilot and with input scripts that hold the
stick fully right, fully left, zig-zag between the two, and push it straight ahead; it prints each
one's race time, its hits and how far from the middle its runner went, and fails when a stick held
to one side or a zig-zag wins sooner than the autopilot on the same seed.

`races` plays N autopilot races (seeds 1.., levels of the 20-level cycle in turn) and fails when
an arrived computer runner's distance on the result panel is more than 1.05 times the player's
start-to-finish distance, or when, in a frame of play (the race scene, up to the player's finish),
the player's runner is off the screen or lower than two thirds of its height, on the 9:16 picture
of the trace or on a 9:19.5 one of the same height angle.

Both use build/release/race (--binary to change) with a fresh data folder per race.
"""
import argparse
import concurrent.futures
import json
import math
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FINISH_AHEAD = 14.5
LOWEST = 2 / 3          # the runner's hips stay above this fraction of the screen's height
EDGE = 0.02             # and this far inside its sides
TALL = 19.5 / 16        # a 9:19.5 screen's width is this much narrower, at the same height angle

STICK = {
    "right": [{"frame": 0, "stick": [1, 0]}],
    "left": [{"frame": 0, "stick": [-1, 0]}],
    "zigzag": [{"t": round(0.6 * i, 2), "stick": [1 if i % 2 == 0 else -1, 0.3]} for i in range(120)],
    "ahead": [{"frame": 0, "stick": [0, 1]}],
}


def play(binary, seed, level, script, workdir):
    """One race; returns (printed race object, trace frames)."""
    data = tempfile.mkdtemp(dir=workdir)
    trace = os.path.join(data, "trace.jsonl")
    args = [binary, "--headless", "--no-render", "--json", "--races", "1", "--seed", str(seed),
            "--time-limit", "90", "--data-dir", data, "--trace", trace, "--content-dir", os.path.join(ROOT, "content")]
    if level:
        args += ["--level", str(level)]
    if script is None:
        args.append("--autopilot")
    else:
        path = os.path.join(data, "script.json")
        with open(path, "w") as f:
            json.dump({"scene": "2", "events": script}, f)
        args += ["--input", path]
    out = subprocess.run(args, capture_output=True, text=True)
    race = None
    for line in out.stdout.splitlines():
        if line.startswith("{"):
            race = json.loads(line)
            break
    frames = []
    if os.path.exists(trace):
        with open(trace) as f:
            frames = [json.loads(l) for l in f]
    return race, frames


def of_play(frames):
    """The frames of the race scene up to the player's finish."""
    for f in frames:
        if f["scene"] != "2" or not f["runners"]:
            continue
        if f["runners"][0]["finished"]:
            return
        yield f


def hits(frames):
    n, was = 0, False
    for f in of_play(frames):
        now = f["runners"][0]["ragdolled"]
        n += now and not was
        was = now
    return n


def strategies(args, workdir):
    names = ["autopilot"] + list(STICK)
    jobs = {}
    with concurrent.futures.ThreadPoolExecutor(args.workers) as pool:
        for seed in range(1, args.seeds + 1):
            for name in names:
                jobs[seed, name] = pool.submit(play, args.binary, seed, 0, STICK.get(name), workdir)
    print("seed  " + "  ".join("%-16s" % n for n in names) + "  (time s, hits, widest |x|)")
    failures = []
    widest = 0.0
    for seed in range(1, args.seeds + 1):
        cells, times = [], {}
        for name in names:
            race, frames = jobs[seed, name].result()
            if not race:
                cells.append("%-16s" % "no end")
                failures.append("seed %d %s: the race did not end" % (seed, name))
                continue
            x = max((abs(f["runners"][0]["pos"][0]) for f in of_play(frames)), default=0)
            widest = max(widest, x)
            times[name] = race["seconds"]
            cells.append("%-16s" % ("%.1f %s %dh %.2f" % (times[name], race["outcome"], hits(frames), x)))
        print("%4d  %s" % (seed, "  ".join(cells)))
        for name in ("right", "left", "zigzag"):
            if name in times and "autopilot" in times and times[name] < times["autopilot"]:
                failures.append("seed %d: %s won in %.1f s, sooner than the autopilot's %.1f s"
                                % (seed, name, times[name], times["autopilot"]))
    print("widest |x| of the player's runner: %.2f" % widest)
    return failures


def races(args, workdir):
    jobs = []
    with concurrent.futures.ThreadPoolExecutor(args.workers) as pool:
        for i in range(args.races):
            script = None
            if args.late:
                script = [{"frame": 0, "release": True}, {"t": args.late, "stick": [0, 1]}]
            jobs.append((i + 1, i % 20, pool.submit(play, args.binary, i + 1, i % 20, script, workdir)))
    failures = []
    worst_ratio, worst_any, worst_low, worst_side, frames_seen, arrived = 0.0, 0.0, 0.0, 0.5, 0, 0
    for seed, level, job in jobs:
        race, frames = job.result()
        where = "seed %d level %d" % (seed, level)
        if not race or not frames:
            failures.append(where + ": no race")
            continue
        start = next(of_play(frames))["runners"][0]["pos"]
        line = math.dist(start, (0, 0, start[2] + FINISH_AHEAD))
        shown = {r["name"]: int(r["distance"]) / 100 for r in race["rows"]}
        finished = {r["name"] for f in frames if f["scene"] == "2" and f["race"] == 1 for r in f["runners"][1:]
                    if r["finished"]}
        for r in race["rows"]:
            if r["name"] not in finished:
                continue
            arrived += 1
            ratio = shown[r["name"]] / line
            worst_ratio = max(worst_ratio, ratio)
            if ratio > 1.05:
                failures.append("%s: %s arrived and shows %.2f, %.3f of the course" % (where, r["name"], shown[r["name"]],
                                                                                       ratio))
        # Every computer runner, arrived or not: the largest share of the course shown.
        player = frames[0]["runners"][0]["name"] if frames[0]["runners"] else "You"
        worst_any = max([worst_any] + [shown[r["name"]] / line for r in race["rows"] if r["name"] != player])
        for f in of_play(frames):
            frames_seen += 1
            s = f["runners"][0]["screen"]
            if s is None:
                failures.append("%s frame %d: the player's runner is behind the camera" % (where, f["frame"]))
                continue
            tall_x = 0.5 + (s[0] - 0.5) * TALL
            worst_low = max(worst_low, s[1])
            worst_side = max(worst_side, abs(tall_x - 0.5) + 0.5)
            if not (EDGE < min(s[0], tall_x) and max(s[0], tall_x) < 1 - EDGE and EDGE < s[1] < LOWEST):
                failures.append("%s frame %d: the player's runner shows at %s (9:19.5 x %.3f)" % (where, f["frame"], s, tall_x))
    print("%d races, %d frames of play, %d arrived computer runners" % (len(jobs), frames_seen, arrived))
    print("largest panel distance of an arrived computer runner: %.3f of the player's start-to-line distance" % worst_ratio)
    print("largest panel distance of any computer runner: %.3f" % worst_any)
    print("lowest the player's runner showed: %.3f of the screen's height (limit %.3f)" % (worst_low, LOWEST))
    print("farthest from the middle on a 9:19.5 screen: %.3f of its width" % worst_side)
    return failures


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("what", choices=["strategies", "races"])
    ap.add_argument("--seeds", type=int, default=10)
    ap.add_argument("--races", type=int, default=100)
    ap.add_argument("--workers", type=int, default=8)
    ap.add_argument("--late", type=float, default=0,
                    help="races: instead of the autopilot, stand this many seconds, then push straight ahead")
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "race"))
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as workdir:
        failures = strategies(args, workdir) if args.what == "strategies" else races(args, workdir)
    for f in failures[:20]:
        print("FAIL " + f)
    if len(failures) > 20:
        print("... and %d more" % (len(failures) - 20))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
