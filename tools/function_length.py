#!/usr/bin/env python3
"""Functions in src/ longer than a screen: lists every function whose definition, from its first
line to its closing brace, runs over --max lines (default 80), longest first, and exits 1 when
there is any.

It reads the sources as tools/format.sh leaves them (clang-format's house style): a function's
body opens with "{" at the end of its signature's last line and closes with the matching "}".
Lambdas and local classes count towards the function that holds them.

Usage: function_length.py [--max N] [--all]   (--all lists every function of N lines or more)
"""
import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SRC = ROOT / "src"
# Blocks that hold declarations rather than statements: their braces are walked into.
SCOPE = re.compile(r"^\s*(?:template\s*<.*>\s*)?(?:namespace|class|struct|union|enum)\b|^\s*extern\s+\"C\"")
NOT_A_FUNCTION = re.compile(r"^\s*(?:if|for|while|switch|catch|do|else|try)\b|=\s*\{?$|\]\s*\(|\breturn\b")


def strip(line: str) -> str:
    """The line without comments, string and character literals (their braces do not count)."""
    line = re.sub(r'R"\((?:.|\n)*?\)"', '""', line)
    line = re.sub(r'"(?:\\.|[^"\\])*"', '""', line)
    line = re.sub(r"'(?:\\.|[^'\\])*'", "''", line)
    return line.split("//", 1)[0]


def functions(path: pathlib.Path):
    """(first line, last line, name) of each function defined in the file."""
    lines = path.read_text().splitlines()
    text = [strip(l) for l in lines]
    # Raw strings span lines: blank their insides so that their braces do not count.
    inside_raw = False
    for i, l in enumerate(lines):
        if inside_raw:
            text[i] = ""
            if ')"' in l:
                inside_raw = False
                text[i] = l.split(')"', 1)[1]
        elif 'R"(' in l and ')"' not in l.split('R"(', 1)[1]:
            inside_raw = True
            text[i] = l.split('R"(', 1)[0]
    found = []
    stack = []  # per open brace: "scope", or ("function", start line, name), or "block"
    for i, l in enumerate(text):
        for ch in l:
            if ch == "{":
                in_function = any(isinstance(s, tuple) for s in stack)
                if in_function:
                    stack.append("block")
                    continue
                # The signature may run over several lines: look back to the line that starts it.
                start = i
                while start > 0 and text[start - 1].strip() and not re.search(r"[;{}]\s*$", text[start - 1]) \
                        and not text[start - 1].lstrip().startswith("#"):
                    start -= 1
                head = " ".join(t.strip() for t in text[start:i + 1]).split("{")[0]
                if SCOPE.search(head) or NOT_A_FUNCTION.search(head) or ")" not in head:
                    stack.append("scope")
                else:
                    name = re.findall(r"([~\w:]+)\s*\(", head)
                    stack.append(("function", start, name[0] if name else "?"))
            elif ch == "}" and stack:
                top = stack.pop()
                if isinstance(top, tuple):
                    found.append((top[1] + 1, i + 1, top[2]))
    return found


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--max", type=int, default=80)
    parser.add_argument("--all", action="store_true")
    args = parser.parse_args()
    long = []
    for path in sorted(SRC.rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        for first, last, name in functions(path):
            length = last - first + 1
            if length > args.max or (args.all and length >= args.max):
                long.append((length, f"src/{path.relative_to(SRC)}:{first}", name))
    for length, where, name in sorted(long, reverse=True):
        print(f"{where}: {name} is {length} lines", file=sys.stderr if not args.all else sys.stdout)
    return 1 if any(length > args.max for length, _, _ in long) else 0


if __name__ == "__main__":
    sys.exit(main())
