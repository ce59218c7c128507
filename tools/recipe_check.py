#!/usr/bin/env python3
"""Builds CONTRIBUTING.md's "Adding a component" recipe exactly as printed, in a scratch copy.

Every fenced block of that section whose first line names a file after its language
(```cpp src/race/FlagWave.h) is applied to a copy of the tree, and nothing else is:

- `PATH` alone: a new file with the block's text;
- `PATH: in FUNCTION...`: lines for an existing source: #include lines go among its own
  includes in order, the others after the last `registry.add<` line;
- `PATH: in objects`: a JSON object appended to the scene file's `objects` list.

Its C++ must be in the house style (clang-format, when installed).
The copy is configured and its program and the recipe's test executable built (no optimisation,
no debug information, for speed); then the recipe's test must pass, the demo scene must run
headless with no error or warning in its log, and the test must fail once the component swings a
hundred times too wide. The scratch folder is removed when every check passed (unless --keep).

Usage: recipe_check.py --out SCRATCH_DIR [--jobs N] [--keep]
"""
import argparse
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SECTION = "## Adding a component"
# The recipe's component, its test executable and the line the wide-swing fault changes.
TEST_TARGET = "race_tests"
TEST_FILTER = "FlagWave.*"
COMPONENT_SOURCE = "src/race/FlagWave.cpp"
SWING = "const float angle = amplitude *"
WIDE_SWING = "const float angle = 100.0f * amplitude *"
SCENE = "demo"


def fail(message: str) -> None:
    print("recipe: " + message, file=sys.stderr)
    sys.exit(1)


def recipe_blocks(markdown: str) -> list[tuple[str, str]]:
    """(target, text) of every fenced block of the recipe section that names a file."""
    start = markdown.find(SECTION)
    if start < 0:
        fail(f"CONTRIBUTING.md has no section '{SECTION}'")
    end = markdown.find("\n## ", start + len(SECTION))
    section = markdown[start : end if end >= 0 else len(markdown)]
    blocks = []
    for m in re.finditer(r"^( *)```(\w+) (\S[^\n]*)\n(.*?)^\1```$", section, re.M | re.S):
        indent, target, body = m.group(1), m.group(3).strip(), m.group(4)
        lines = [line[len(indent) :] if line.startswith(indent) else line.lstrip() for line in body.splitlines()]
        blocks.append((target, "\n".join(lines) + "\n"))
    if not blocks:
        fail("the recipe names no files")
    return blocks


def tree_files() -> list[str]:
    """The tree's files: in a git checkout the tracked and new ones, not the ignored ones; in an
    unpacked archive everything but the build folder."""
    listed = subprocess.run(
        ["git", "-C", str(ROOT), "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
        capture_output=True)
    if listed.returncode == 0 and (ROOT / ".git").exists():
        return listed.stdout.decode().split("\0")
    return [str(p.relative_to(ROOT)) for p in ROOT.rglob("*")
            if p.is_file() and p.relative_to(ROOT).parts[0] not in ("build", ".git")]


def copy_tree(dest: pathlib.Path) -> None:
    for name in filter(None, tree_files()):
        source = ROOT / name
        if not source.is_file():
            continue  # deleted in the working copy
        target = dest / name
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(source, target)


def insert_lines(path: pathlib.Path, text: str) -> None:
    lines = path.read_text().splitlines()
    includes = [line for line in text.splitlines() if line.startswith("#include")]
    others = [line for line in text.splitlines() if line.strip() and not line.startswith("#include")]
    last_include = max((i for i, line in enumerate(lines) if line.startswith("#include")), default=None)
    last_add = max((i for i, line in enumerate(lines) if "registry.add<" in line), default=None)
    if (includes and last_include is None) or (others and last_add is None):
        fail(f"{path.name} no longer has the includes and registry.add lines the recipe extends")
    if others:
        lines[last_add + 1 : last_add + 1] = others
    for include in includes:
        # In order among the file's own includes, as tools/format.sh sorts them.
        own = f'/{path.stem}.h"'  # a source's own header stays first
        quoted = [i for i, line in enumerate(lines) if line.startswith('#include "') and not line.endswith(own)]
        after = [i for i in quoted if lines[i] > include]
        lines.insert(after[0] if after else (quoted[-1] + 1 if quoted else last_include + 1), include)
    path.write_text("\n".join(lines) + "\n")


def apply(tree: pathlib.Path, blocks: list[tuple[str, str]]) -> list[pathlib.Path]:
    """Writes the recipe into the tree; the files it wrote or changed."""
    touched = []
    for target, text in blocks:
        path, _, how = target.partition(":")
        file = tree / path.strip()
        how = how.strip()
        if not how:
            if file.exists():
                fail(f"{path} already exists: the recipe would overwrite it")
            file.parent.mkdir(parents=True, exist_ok=True)
            file.write_text(text)
        elif not file.is_file():
            fail(f"the recipe extends {path}, which does not exist")
        elif how == "in objects":
            scene = json.loads(file.read_text())
            scene["objects"].append(json.loads(text))
            file.write_text(json.dumps(scene, indent=1) + "\n")
        elif how.startswith("in "):
            insert_lines(file, text)
        else:
            fail(f"cannot tell how to apply '{target}'")
        touched.append(file)
    return touched


def check_format(tree: pathlib.Path, files: list[pathlib.Path]) -> None:
    """The recipe's C++ is in the house style, as tools/format.sh would leave it."""
    if not shutil.which("clang-format"):
        print("recipe: no clang-format here, the layout of the recipe's code is not checked")
        return
    for file in files:
        if file.suffix in (".h", ".cpp"):
            formatted = subprocess.run(["clang-format", "--style=file", str(file)], cwd=tree, check=True,
                                       capture_output=True, text=True).stdout
            if formatted != file.read_text():
                fail(f"{file.relative_to(tree)} as the recipe leaves it is not in the house style (.clang-format)")


def run(command: list[str], log: pathlib.Path, **kwargs) -> tuple[int, str]:
    """Runs a command, appends what it printed to the log; its exit code and output."""
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)
    with log.open("a") as out:
        out.write("$ " + " ".join(command) + "\n" + done.stdout)
    return done.returncode, done.stdout


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, type=pathlib.Path, help="scratch folder (emptied first)")
    parser.add_argument("--jobs", type=int, default=min(os.cpu_count() or 1, 4))
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder after success")
    args = parser.parse_args()

    out = args.out.resolve()
    shutil.rmtree(out, ignore_errors=True)
    tree, build, log = out / "tree", out / "build", out / "recipe.log"
    tree.mkdir(parents=True)
    copy_tree(tree)
    check_format(tree, apply(tree, recipe_blocks((ROOT / "CONTRIBUTING.md").read_text())))

    configure = ["cmake", "-S", str(tree), "-B", str(build), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=",
                 "-DCMAKE_COMPILE_WARNING_AS_ERROR=ON", "-DRACE_BENCH=OFF", "-DRACE_PCH=OFF"]
    musl = ROOT / "build" / "sources" / "musl"
    if musl.is_dir():
        configure.append(f"-DRACE_MUSL_SOURCE_DIR={musl}")  # no second unpacking of the source
    build_step = ["cmake", "--build", str(build), "-j", str(args.jobs), "--target", TEST_TARGET, "race"]
    if run(configure, log)[0] or run(build_step, log)[0]:
        fail(f"the recipe does not build as printed; see {log}")

    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
               RACE_CONTENT_DIR=str(tree / "content"), RACE_FIXTURES_DIR=str(tree / "tests" / "fixtures"))
    tests = next(build.rglob(TEST_TARGET), None)
    if tests is None:
        fail(f"no {TEST_TARGET} in {build}")
    test = [str(tests), f"--gtest_filter={TEST_FILTER}"]
    code, printed = run(test, log, cwd=tree, env=env)
    if code:
        fail(f"the recipe's test fails as printed; see {log}")
    if re.search(r"^\[==========\] 0 tests from", printed, re.M):
        fail(f"the recipe's test ({TEST_FILTER}) did not run; see {log}")
    scene = [str(build / "race"), "--headless", "--no-render", "--scene", SCENE, "--frames", "120",
             "--content-dir", str(tree / "content"), "--data-dir", str(out / "data")]
    code, printed = run(scene, log, env=env)
    if code or re.search(r"^(error|warning): ", printed, re.M):
        fail(f"the {SCENE} scene with the recipe's entry does not run cleanly; see {log}")

    # The test must catch a real fault: a swing a hundred times too wide.
    source = tree / COMPONENT_SOURCE
    text = source.read_text()
    if text.count(SWING) != 1:
        fail(f"{COMPONENT_SOURCE} no longer has '{SWING}': update the wide-swing fault here")
    source.write_text(text.replace(SWING, WIDE_SWING))
    if run(build_step, log)[0]:
        fail(f"the recipe with a wide swing does not build; see {log}")
    if run(test, log, cwd=tree, env=env)[0] == 0:
        fail(f"the recipe's test passes a swing a hundred times too wide; see {log}")

    if not args.keep:
        shutil.rmtree(out)
    print("recipe: builds as printed, its test passes and catches a swing a hundred times too wide")


if __name__ == "__main__":
    main()
