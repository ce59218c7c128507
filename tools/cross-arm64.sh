#!/usr/bin/env bash
# Cross-builds the release program and the tests for arm64 (the phones' processor) with Debian's
# cross toolchain and arm64 libraries, runs the whole test suite under qemu, then plays 20 races for
# each of a few seeds and an input script on arm64 and on x86-64 and compares them race by race
# (the report and its state hash) and frame by frame (the replay's state hash), and the arm64 races
# with the recorded ones (tests/app/recorded_races.jsonl). Fails when any of them differs.
# Idempotent: installs only what is missing (root or sudo). JOBS bounds parallel compiles.
# Usage: tools/cross-arm64.sh [--no-tests] [--sanitize] [--seeds "1 2 3 4 5"]
#   --sanitize   run the suite of the arm64-debug preset (ASan and UBSan) instead of the optimised one
set -euo pipefail
cd "$(dirname "$0")/.."

run_tests=1
suite=arm64
seeds="1 2 3 4 5"
while [ $# -gt 0 ]; do
  case "$1" in
    --no-tests) run_tests=0 ;;
    --sanitize) suite=arm64-debug ;;
    --seeds) seeds="$2"; shift ;;
    *) echo "cross-arm64: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

bash tools/install-deps.sh

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  as_root=(false)
fi

host=(crossbuild-essential-arm64 qemu-user-static)
# The arm64 builds of every library the program and the tests link; header-only ones come from the
# host's packages. libjack-dev names the JACK that the host already has (SDL_mixer's fluidsynth
# pulls in one of two, and both architectures must agree). Debian's arm64 JVM runs under qemu for
# the Java bridge's tests (the same version as the host's: apt keeps the two in step).
target=(libsdl2-dev libsdl2-mixer-dev libgles-dev libegl-dev libbullet-dev libstb-dev
        libsqlite3-dev libxxhash-dev libsimdjson-dev libgtest-dev libgmock-dev libbenchmark-dev
        libjack-dev openjdk-17-jre-headless)
missing=()
for p in "${host[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
for p in "${target[@]}"; do
  dpkg-query -W -f='${Status}' "$p:arm64" 2>/dev/null | grep -q "install ok installed" || missing+=("$p:arm64")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "${as_root[0]:-}" = false ]; then
    echo "cross-arm64: need root or sudo to install: ${missing[*]}" >&2
    exit 1
  fi
  echo "cross-arm64: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx arm64 || "${as_root[@]}" dpkg --add-architecture arm64
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  "${as_root[@]}" apt-get clean
fi

jobs="${JOBS:-$(nproc)}"

# Bullet from its Debian source package, built for arm64 as Debian builds it (single precision,
# RelWithDebInfo) but without fused multiply-add: Debian's arm64 build fuses, its x86-64 build
# cannot (no FMA in the x86-64 baseline), and that alone makes the same race differ.
bullet="build/arm64-bullet"
bullet_version=$(dpkg-query -W -f='${source:Version}' libbullet-dev:arm64)
if [ "$(cat "$bullet/prefix/version" 2>/dev/null)" != "$bullet_version" ]; then
  bash tools/debian-source.sh bullet "$bullet_version" "$bullet/source"
  rm -rf "$bullet/obj" "$bullet/prefix"
  flags="-g -O2 -ffp-contract=off"
  cmake -S "$bullet/source/src" -B "$bullet/obj" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-arm64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_INSTALL_PREFIX="$PWD/$bullet/prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DUSE_DOUBLE_PRECISION=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET3=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DINSTALL_LIBS=ON >"$bullet/configure.log"
  cmake --build "$bullet/obj" -j "$jobs" >"$bullet/build.log"
  cmake --install "$bullet/obj" >/dev/null
  echo "$bullet_version" >"$bullet/prefix/version"
fi

cmake --preset "$suite" >/dev/null
cmake --build --preset "$suite" -j "$jobs"

if [ "$run_tests" -eq 1 ]; then
  # What the suite leaves out (the test preset's exclusion pattern), by name, and why. One listing
  # only: each lists the tests anew under qemu, and a slow listing may miss some.
  exclude=$(python3 -c 'import json, sys
preset = [p for p in json.load(open("CMakePresets.json"))["testPresets"] if p["name"] == sys.argv[1]][0]
print(preset.get("filter", {}).get("exclude", {}).get("name", "^$"))' "$suite")
  left_out=$(ctest --test-dir "build/$suite" -N | sed -n 's/^ *Test *#[0-9]*: //p' | grep -E "$exclude" | sort || true)
  echo "cross-arm64: left out of the $suite suite under qemu: ${left_out:-nothing}" | tr '\n' ' '
  echo
  [ -n "$left_out" ] && echo "  (the balance report starts race processes itself, and this kernel runs an arm64 program" \
    "only through qemu named in binfmt_misc, which a container does not have)"
  ctest --preset "$suite" -j "$jobs"
fi

# The same races on both processors: the x86-64 release build plays the same seeds, and an input
# script is replayed on both with the per-frame state hash of the flight trace.
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target race
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/script.json" <<'JSON'
{"seed": 7, "scene": "2", "events": [
  {"frame": 0, "stick": [0.4, 0.8]}, {"t": 3.0, "stick": [-0.6, 0.2]}, {"t": 6.5, "stick": [0.2, 1]},
  {"t": 11.0, "release": true}, {"t": 12.0, "stick": [0.9, -0.3]}, {"t": 16.0, "stick": [0.5, 0.5]}]}
JSON
for arch in arm64 x86-64; do
  if [ "$arch" = arm64 ]; then race=(qemu-aarch64-static build/arm64/race); else race=(build/release/race); fi
  mkdir -p "$work/$arch"
  for s in $seeds; do
    "${race[@]}" --headless --no-render --races 20 --seed "$s" --json --data-dir "$work/store-$arch-$s" \
      >"$work/$arch/$s.json" 2>"$work/$arch/$s.log" &
  done
  "${race[@]}" --headless --no-render --input "$work/script.json" --races 1 --trace "$work/$arch/trace.jsonl" \
    --data-dir "$work/store-$arch-replay" >/dev/null 2>"$work/$arch/replay.log" &
done
failed=0
for job in $(jobs -p); do wait "$job" || failed=1; done
if [ "$failed" -ne 0 ]; then
  echo "cross-arm64: a race run failed:" >&2
  tail -n 5 "$work"/*/*.log >&2
  exit 1
fi
echo "== arm64 races, seed $(echo "$seeds" | cut -d' ' -f1)"
cat "$work/arm64/$(echo "$seeds" | cut -d' ' -f1).json"
status=0
python3 - "$work" $seeds <<'PY' || status=1
import json, sys
work, seeds = sys.argv[1], sys.argv[2:]
def lines(path):
    with open(path) as f:
        return [json.loads(line) for line in f]
equal = total = 0
for s in seeds:
    a, x = lines(f"{work}/arm64/{s}.json"), lines(f"{work}/x86-64/{s}.json")
    same = sum(r == q for r, q in zip(a, x))
    print(f"seed {s}: {same} of {len(x)} races the same on arm64 and x86-64")
    for i, (r, q) in enumerate(zip(a, x)):
        if r != q:
            print(f"  race {i + 1} differs first:\n    arm64  {r}\n    x86-64 {q}")
            break
    equal += same
    total += max(len(a), len(x))
a, x = lines(f"{work}/arm64/trace.jsonl"), lines(f"{work}/x86-64/trace.jsonl")
frames = sum(r["hash"] == q["hash"] for r, q in zip(a, x))
first = next((i for i, (r, q) in enumerate(zip(a, x)) if r["hash"] != q["hash"]), None)
print(f"replay: {frames} of {len(x)} frames with the same state hash" +
      ("" if first is None else f", the first that differs is frame {first}"))
print(f"cross-arm64: {equal} of {total} races and {frames} of {len(x)} replay frames the same")
sys.exit(0 if equal == total and frames == len(x) == len(a) and total > 0 else 1)
PY
# The recorded races (the x86-64 suite compares its own with the same file).
if [ "$seeds" = "1 2 3 4 5" ]; then
  python3 tools/race_states.py --played "$work/arm64" || status=1
fi
if [ "$status" -ne 0 ]; then
  echo "cross-arm64: FAILED: arm64 and x86-64 (or the recorded races) differ; see the README (other processors)"
fi
exit "$status"
