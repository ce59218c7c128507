#!/usr/bin/env python3
"""The library graph of src/, read from the CMake files, checked against the sources.

Static libraries link whatever the program links, so CMake cannot tell when a source includes a
library it never declared, or when two libraries use each other. This script can:

- (no option) check that every `#include "folder/..."` of a source names its own library or one
  it declares (directly or through its declared libraries), that the graph has no cycle, and that
  every CMake folder of src/, tests/ and bench/ is in its parent's explicit list;
- check that inside platform_core the folders point one way: time includes only itself, core
  only time (but for the engine object itself, core/Engine.h and Engine.cpp, which own the rest),
  reflect only time and core, scene only those and reflect; and that none of time, reflect and
  scene includes core/Engine.h: they reach the engine through SchedulerHost and SceneHost;
- `--markdown`: print the graph as the table docs/ARCHITECTURE.md shows;
- `--check-doc FILE`: fail when the table between the graph markers in FILE differs from it.
"""
import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SRC = ROOT / "src"
CORE_DIRS = {"core", "time", "reflect", "scene"}
# The folders of platform_core from the bottom up: each includes only its own and lower ones.
CORE_LAYERS = ["time", "core", "reflect", "scene"]
# The engine object: above every folder of the core, and included by none of the others.
ENGINE_FILES = {"core/Engine.h", "core/Engine.cpp"}
BEGIN, END = "<!-- library-graph:begin -->", "<!-- library-graph:end -->"
# Interface targets that stand for a group of libraries.
GROUPS = {
    "platform": ["platform_core", "platform_store", "platform_physics", "platform_anim", "platform_ui",
                 "platform_render", "platform_audio", "platform_input", "platform_java", "platform_sdk"],
}


def library_of(path: pathlib.Path) -> str:
    """The library a file under src/ (or an include path such as 'ragdoll/Car.h') belongs to."""
    parts = path.parts
    if parts[0] == "platform":
        return "platform_core" if parts[1] in CORE_DIRS else "platform_" + parts[1]
    if parts[0] == "app":
        return "race_app"
    return "game_" + parts[0]


def declared() -> dict:
    """Each of our libraries and the libraries (ours only) it declares."""
    graph = {}
    for cmake in SRC.rglob("CMakeLists.txt"):
        text = re.sub(r"#.*", "", cmake.read_text())
        for m in re.finditer(r"race_library\((\w+)(.*?)\)", text, re.S):
            deps = m.group(2).split("DEPS", 1)[1].split() if "DEPS" in m.group(2) else []
            # A library declared once per build (desktop, browser) links what any of them links.
            known = graph.setdefault(m.group(1), [])
            known += [d for d in deps if d not in known]
        for m in re.finditer(r"add_library\((\w+) INTERFACE\)", text):
            link = re.search(r"target_link_libraries\(%s INTERFACE(.*?)\)" % m.group(1), text, re.S)
            GROUPS.setdefault(m.group(1), link.group(1).split() if link else [])
        for m in re.finditer(r"add_library\((race_app) STATIC.*?target_link_libraries\(race_app PUBLIC(.*?)\)",
                             text, re.S):
            graph[m.group(1)] = m.group(2).split()
    ours = set(graph)
    out = {}
    for lib, deps in graph.items():
        expanded = []
        for d in deps:
            for e in GROUPS.get(d, [d]):
                if e in ours and e not in expanded:
                    expanded.append(e)
        out[lib] = expanded
    return out


def closure(graph: dict, lib: str) -> set:
    seen, todo = set(), list(graph.get(lib, []))
    while todo:
        d = todo.pop()
        if d not in seen:
            seen.add(d)
            todo.extend(graph.get(d, []))
    return seen


def problems(graph: dict) -> list:
    found = []
    for lib in graph:
        if lib in closure(graph, lib):
            found.append(f"{lib} depends on itself through its declared libraries")
    include = re.compile(r'^\s*#\s*include\s+"([a-z]+/[^"]+)"', re.M)
    for source in sorted(list(SRC.rglob("*.cpp")) + list(SRC.rglob("*.h"))):
        rel = source.relative_to(SRC)
        if rel.parts[0] == "app" and rel.name == "Main.cpp":
            lib = "race_app"
        else:
            lib = library_of(rel)
        allowed = closure(graph, lib) | {lib}
        for m in include.finditer(source.read_text()):
            target = library_of(pathlib.Path(m.group(1)))
            if target not in graph:
                continue
            if target not in allowed:
                found.append(f"src/{rel} ({lib}) includes {m.group(1)} from {target}, which {lib} does not declare")
    return found


def core_layer_problems() -> list:
    """Includes inside platform_core that point up its layers, or back into the engine object."""
    found = []
    include = re.compile(r'^\s*#\s*include\s+"platform/([a-z]+)/([^"]+)"', re.M)
    for source in sorted((SRC / "platform").rglob("*")):
        rel = source.relative_to(SRC / "platform")
        if source.suffix not in (".h", ".cpp") or rel.parts[0] not in CORE_LAYERS:
            continue
        folder, name = rel.parts[0], "/".join(rel.parts)
        for m in include.finditer(source.read_text()):
            target, header = m.group(1), f"{m.group(1)}/{m.group(2)}"
            if target not in CORE_LAYERS or name in ENGINE_FILES:
                continue
            if header in ENGINE_FILES and folder != "core":
                found.append(f"src/platform/{name} includes {header}: {folder} reaches the engine only through "
                             f"its host interface")
            elif CORE_LAYERS.index(target) > CORE_LAYERS.index(folder):
                found.append(f"src/platform/{name} includes {header}: {folder} sits below {target} in platform_core")
    return found


def unreached_folders() -> list:
    """CMake folders of src/, tests/ and bench/ that no add_subdirectory reaches from the top."""
    reached, todo = set(), [ROOT]
    while todo:
        folder = todo.pop()
        reached.add(folder)
        text = re.sub(r"#.*", "", (folder / "CMakeLists.txt").read_text())
        names = re.findall(r"add_subdirectory\((\w+)\)", text)
        for var, items in re.findall(r"foreach\((\w+)\s+([^)]*)\)", text):
            if "add_subdirectory(${%s})" % var in text:
                names += items.split()
        todo += [folder / n for n in names if (folder / n / "CMakeLists.txt").exists()]
    return sorted(str(c.parent.relative_to(ROOT)) for top in ("src", "tests", "bench")
                  for c in (ROOT / top).rglob("CMakeLists.txt") if c.parent not in reached)


def markdown(graph: dict) -> str:
    lines = ["| library | links (ours) |", "|---|---|"]
    for lib in sorted(graph, key=lambda l: (not l.startswith("platform"), l.startswith("race_app"), l)):
        lines.append(f"| `{lib}` | {', '.join(f'`{d}`' for d in graph[lib]) or '(none of ours)'} |")
    return "\n".join(lines)


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--markdown", action="store_true")
    ap.add_argument("--check-doc", metavar="FILE")
    args = ap.parse_args()
    graph = declared()
    if args.markdown:
        print(markdown(graph))
        return 0
    if args.check_doc:
        text = pathlib.Path(args.check_doc).read_text()
        if BEGIN not in text or END not in text:
            print(f"{args.check_doc}: no library graph between {BEGIN} and {END}", file=sys.stderr)
            return 1
        shown = text.split(BEGIN, 1)[1].split(END, 1)[0].strip()
        if shown != markdown(graph):
            print(f"{args.check_doc}: the library graph differs from the CMake files; "
                  "replace it with the output of tools/library_graph.py --markdown", file=sys.stderr)
            return 1
        return 0
    found = problems(graph) + core_layer_problems()
    found += [f"{f}/CMakeLists.txt is not added by its parent folder's list" for f in unreached_folders()]
    for p in found:
        print(p, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
