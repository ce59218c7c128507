"""What every content generator shares: the file format and the write-or-check step.

Generators build a dict {content path: JSON document} and hand it to main(); `--check` compares
instead of writing and exits 1 when a committed file differs from what the generator makes.
"""

import argparse
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")


def dump(doc):
    """The committed text of a document: one-space indents and a final newline."""
    return json.dumps(doc, indent=1) + "\n"


def main(name, description, outputs):
    """Writes (or with --check compares) every output; returns the process exit code."""
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--check", action="store_true", help="compare instead of writing")
    args = ap.parse_args()
    stale = []
    for rel, doc in outputs().items():
        path = os.path.join(CONTENT, rel)
        text = dump(doc)
        old = open(path).read() if os.path.exists(path) else None
        if old == text:
            continue
        if args.check:
            stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
    if stale:
        print("%s: stale generated files (run tools/%s.py): %s" % (name, name, ", ".join(stale)), file=sys.stderr)
        return 1
    return 0
