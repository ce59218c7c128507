#!/usr/bin/env python3
"""The recorded races: 20 headless races for each of seeds 1 to 5, one line per race with its level,
outcome and state hash (the digest of the whole simulation when the result panel showed), in
tests/app/recorded_races.jsonl. A build that plays any of them differently, on any processor,
differs from the file.

  tools/race_states.py                 compare build/release/race's races with the file
  tools/race_states.py --write         rewrite the file from build/release/race (races changed on purpose)
  tools/race_states.py --program "qemu-aarch64-static build/arm64/race"   another build or processor
  tools/race_states.py --played DIR    compare the races already played into DIR/SEED.json (race --json)

Exits 1 when a race differs (or with --write, never), 2 when the program fails.
"""
import argparse
import json
import os
import pathlib
import shlex
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
RECORD = ROOT / "tests" / "app" / "recorded_races.jsonl"
SEEDS = range(1, 6)
RACES = 20
KEYS = ("seed", "race", "level", "outcome", "state")


def recorded_form(seed: int, output: str) -> list:
    """The file's lines for one seed's `race --json` output."""
    return [{k: r[k] for k in KEYS} for r in (dict(json.loads(line), seed=seed) for line in output.splitlines())]


def play(program: list, seeds, races: int) -> list:
    """Every seed's races in parallel processes, each from an empty store; lines in seed order."""
    with tempfile.TemporaryDirectory(prefix="race-states-") as work:
        runs = []
        for s in seeds:
            cmd = program + ["--headless", "--no-render", "--json", "--races", str(races), "--seed", str(s),
                             "--content-dir", str(ROOT / "content"), "--data-dir", os.path.join(work, str(s))]
            runs.append((s, subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)))
        lines = []
        for s, p in runs:
            out, err = p.communicate()
            if p.returncode != 0:
                sys.exit(f"race-states: {shlex.join(p.args)} exited with {p.returncode}:\n{err[-2000:]}")
            lines += recorded_form(s, out)
        return lines


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--program", default=str(ROOT / "build" / "release" / "race"),
                    help="the race program, with any launcher in front (one shell word each)")
    ap.add_argument("--played", type=pathlib.Path, help="compare the races in DIR/SEED.json instead of playing")
    ap.add_argument("--write", action="store_true", help="rewrite the file instead of comparing")
    args = ap.parse_args()
    if args.played:
        played = [r for s in SEEDS for r in recorded_form(s, (args.played / f"{s}.json").read_text())]
    else:
        played = play(shlex.split(args.program), SEEDS, RACES)
    if args.write:
        RECORD.write_text("".join(json.dumps(r) + "\n" for r in played))
        print(f"race-states: wrote {len(played)} races to {RECORD.relative_to(ROOT)}")
        return 0
    recorded = [json.loads(line) for line in RECORD.read_text().splitlines()]
    key = lambda r: (r["seed"], r["race"])  # noqa: E731
    want = {key(r): r for r in recorded}
    got = {key(r): r for r in played}
    differ = sorted(k for k in want.keys() | got.keys() if want.get(k) != got.get(k))
    for k in differ[:10]:
        print(f"race-states: seed {k[0]} race {k[1]}: recorded {want.get(k)}, played {got.get(k)}")
    same = len(want.keys() & got.keys()) - len([k for k in differ if k in want and k in got])
    print(f"race-states: {same} of {len(recorded)} races as recorded in {RECORD.relative_to(ROOT)}")
    if differ:
        print("race-states: if the races changed on purpose, rewrite the file: python3 tools/race_states.py --write")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
