#!/usr/bin/env python3
"""Draws the balance chart of `race --balance`: per level, the win rate and the median race length
of the autopilot playing with care and of the careless way (the stick straight ahead from the
first frame), and hits per race of both. Usage: balance_chart.py balance.json balance.png"""
import json
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

ENVIRONMENT_COLOURS = ["#4e79a7", "#f28e2b", "#59a14f", "#b07aa1", "#e15759"]
CAREFUL, CARELESS = "#1f4e79", "#c0392b"


def main(src, dst):
    with open(src) as f:
        report = json.load(f)
    rows = report["levels"]
    levels = [r["level"] for r in rows]
    careful = [r["careful"] for r in rows]
    careless = [r["careless"] for r in rows]

    fig, (top, middle, bottom) = plt.subplots(3, 1, figsize=(10, 9), sharex=True,
                                              gridspec_kw={"height_ratios": [3, 2, 2]})
    fig.suptitle(f"Balance: {report['seeds']} seeds per level, the autopilot with care and careless")
    # The environments as bands behind the curves.
    for ax in (top, middle, bottom):
        for r in rows:
            ax.axvspan(r["level"] - 0.5, r["level"] + 0.5, color=ENVIRONMENT_COLOURS[r["environment"] % 5],
                       alpha=0.10, lw=0)

    top.plot(levels, [o["winRate"] for o in careful], color=CAREFUL, marker="o", label="autopilot (careful)")
    top.plot(levels, [o["winRate"] for o in careless], color=CARELESS, marker="s",
             label="careless (stick straight ahead)")
    top.set_ylabel("win rate (%)")
    top.set_ylim(0, 105)
    top.grid(axis="y", alpha=0.3)
    top.legend(loc="lower left", frameon=False)

    middle.plot(levels, [o["medianSeconds"] for o in careful], color=CAREFUL, marker="o")
    middle.plot(levels, [o["medianSeconds"] for o in careless], color=CARELESS, marker="s")
    middle.set_ylabel("median race (game s)")
    middle.set_ylim(0, max(o["medianSeconds"] for o in careful + careless) * 1.2)
    middle.grid(axis="y", alpha=0.3)

    width = 0.38
    bottom.bar([x - width / 2 for x in levels], [o["hitsPerRace"] for o in careful], width=width, color=CAREFUL)
    bottom.bar([x + width / 2 for x in levels], [o["hitsPerRace"] for o in careless], width=width, color=CARELESS)
    bottom.set_ylabel("hits per race")
    bottom.set_xlabel("level (band colour: environment; 4 rounds each)")
    bottom.set_xticks(levels)
    bottom.set_xticklabels([f"{r['level']}\n{r['environment']}.{r['round']}" for r in rows], fontsize=8)
    bottom.grid(axis="y", alpha=0.3)

    fig.tight_layout()
    fig.savefig(dst, dpi=100)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
