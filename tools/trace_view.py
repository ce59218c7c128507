#!/usr/bin/env python3
"""What a flight trace says about seeing the player's runner, over every race in it.

    race --headless --no-render --races 100 --trace trace.jsonl --data-dir DIR
    python3 tools/trace_view.py trace.jsonl [--start-seconds 3] [--cover 0.25]

Start: in the first seconds of each race (game time from the race's first frame on which the
clock moved, that is from GO), a computer runner "covers" the player's runner when it is nearer
the camera and its screen box overlaps the player's by at least the cover share of the player's
box. Prints the races and frames where that happens and the worst overlap.

Label: in every race frame before the finish, whether the player's label ("YOU") shows within the
player's own screen column (the x range of its box), and how often it shows inside another
runner's box.
"""
import argparse
import json
import sys


def area(b):
    return max(0.0, b[2] - b[0]) * max(0.0, b[3] - b[1])


def overlap(a, b):
    return area([max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3])])


def inside(p, b):
    return b[0] <= p[0] <= b[2] and b[1] <= p[1] <= b[3]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("trace")
    ap.add_argument("--start-seconds", type=float, default=3.0)
    ap.add_argument("--cover", type=float, default=0.25)
    args = ap.parse_args()

    races = set()
    start_frames = covered = 0
    worst = (0.0, None)
    covered_races = set()
    label_frames = in_column = over_other = 0
    go = {}      # race: game time of its first frame after GO
    last_t = {}  # race: game time of its previous frame
    for line in open(args.trace):
        f = json.loads(line)
        runners = f["runners"]
        if len(runners) < 2 or f["scene"] != "2":
            continue
        race, t = f["race"], f["t"]
        races.add(race)
        if race not in go:
            if race in last_t and t > last_t[race]:
                go[race] = last_t[race]
            last_t[race] = t
            if race not in go:
                continue  # the countdown: the race stands frozen
        player = runners[0]
        if player["finished"] or not player["box"]:
            continue
        pb = player["box"]
        if t - go[race] <= args.start_seconds:
            start_frames += 1
            share = 0.0
            for r in runners[1:]:
                if r["box"] and r["depth"] < player["depth"]:
                    share = max(share, overlap(r["box"], pb) / max(area(pb), 1e-12))
            if share >= args.cover:
                covered += 1
                covered_races.add(race)
            if share > worst[0]:
                worst = (share, (race, f["frame"]))
        label = player.get("label")
        if label:
            label_frames += 1
            in_column += pb[0] <= label[0] <= pb[2]
            over_other += any(r["box"] and inside(label, r["box"]) for r in runners[1:])
    print("races %d" % len(races))
    print("start: %d frames in the first %.1f s, %d with a computer runner covering >= %.0f %% of the player "
          "(%d races); worst %.1f %% at race %s frame %s" %
          (start_frames, args.start_seconds, covered, args.cover * 100, len(covered_races), worst[0] * 100,
           *(worst[1] or ("-", "-"))))
    if label_frames:
        print("label: %d frames, in the player's column in %.2f %%, inside another runner's box in %.2f %%" %
              (label_frames, 100.0 * in_column / label_frames, 100.0 * over_other / label_frames))
    return 0


if __name__ == "__main__":
    sys.exit(main())
