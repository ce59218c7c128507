#!/usr/bin/env python3
"""Draws the balance chart of `race --balance`: win rate and median race length per level, and
hits per race. Usage: balance_chart.py balance.json balance.png"""
import json
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

ENVIRONMENT_COLOURS = ["#4e79a7", "#f28e2b", "#59a14f", "#b07aa1", "#e15759"]


def main(src, dst):
    with open(src) as f:
        report = json.load(f)
    rows = report["levels"]
    levels = [r["level"] for r in rows]
    colours = [ENVIRONMENT_COLOURS[r["environment"] % len(ENVIRONMENT_COLOURS)] for r in rows]

    fig, (top, bottom) = plt.subplots(2, 1, figsize=(10, 7), sharex=True, gridspec_kw={"height_ratios": [3, 2]})
    fig.suptitle(f"Autopilot balance: {report['seeds']} seeds per level")

    top.bar(levels, [r["winRate"] for r in rows], color=colours, width=0.7)
    top.set_ylabel("win rate (%)")
    top.set_ylim(0, 105)
    top.grid(axis="y", alpha=0.3)
    length = top.twinx()
    length.plot(levels, [r["medianSeconds"] for r in rows], color="black", marker="o", label="median race length")
    length.set_ylabel("median race length (game s)")
    length.set_ylim(0, max(r["medianSeconds"] for r in rows) * 1.25)
    length.legend(loc="lower right", bbox_to_anchor=(1.0, 1.0), frameon=False)

    bottom.bar(levels, [r["hitsPerRace"] for r in rows], color=colours, width=0.7)
    bottom.set_ylabel("hits per race")
    bottom.set_xlabel("level (colour: environment; 4 rounds each)")
    bottom.set_xticks(levels)
    bottom.set_xticklabels([f"{r['level']}\n{r['environment']}.{r['round']}" for r in rows], fontsize=8)
    bottom.grid(axis="y", alpha=0.3)

    fig.tight_layout()
    fig.savefig(dst, dpi=100)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
