#!/usr/bin/env bash
# Fuzzes the scene and template loader and the input-script reader (bench/fuzz) with libFuzzer
# under ASan and UBSan, each for a bounded time: `bash tools/fuzz.sh [seconds [libFuzzer
# options...]]` (default 60 s each). FUZZ_TARGETS picks some of "scene script" (default both).
# Not part of CI or tools/test.sh.
# Builds build/fuzz with clang, seeds build/fuzz/corpus (scenes, from content/) and
# build/fuzz/corpus-script (scripts, written here) on the first run, and keeps what each finds
# (crash-*, timeout-*, leak-*, oom-*) in build/fuzz/findings and build/fuzz/findings-script; the
# exit code is non-zero when either found something. FUZZ_JOBS bounds the compile jobs (default 8).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true

# clang and its fuzzer runtime are needed here only, so this script installs them itself.
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a \
    >/dev/null 2>&1; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    clang libclang-rt-dev >/dev/null
fi
bash tools/install-deps.sh

build=build/fuzz
# Precompiled headers are for the everyday builds: clang will not take them across its fuzz flags.
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRACE_SANITIZE=ON -DRACE_FUZZ=ON -DRACE_TESTS=OFF -DRACE_PCH=OFF >/dev/null
targets="${FUZZ_TARGETS:-scene script}"
for target in $targets; do
  cmake --build "$build" --target "${target}_fuzz" -j "${FUZZ_JOBS:-8}"
done

# Every scene and template is a seed, except the generated race scene: at 0.8 MB one run of it
# costs as much as hundreds of small inputs, and its parts are in the templates and smaller scenes.
seed_scenes() {
  for f in content/scenes/*.json content/templates/*.json; do
    [ "$f" = content/scenes/race.json ] || cp "$f" "$1/$(basename "$f")"
  done
}
# Scripts of every kind of event, as a person writes them and as --record does.
seed_scripts() {
  echo '{"seed": 1, "scene": "2", "fixedDt": 0.016666666666666666, "events": [{"frame": 0, "stick": [1, 0]},
    {"t": 4.5, "release": true}, {"frame": 400, "tap": [360, 930]}, {"frame": 420, "key": "Space"},
    {"frame": 430, "text": "Ann"}]}' >"$1/readme.json"
  echo '{"scene": "2", "events": [{"frame": 0, "release": true}, {"t": 12, "stick": [0, 1]}]}' >"$1/late.json"
  printf '{"seed": 7, "scene": "menu", "fixedDt": 0.016666666666666666, "events": [\n  {"frame": 3, "tap": [360.0, 930.0]},\n  {"frame": 200, "stick": [0.70710677, -0.0]},\n  {"frame": 201, "release": true},\n  {"t": 9.000001, "key": "Q"}\n]}\n' >"$1/recorded.json"
}

# The JVM is not what this fuzzes: the bridge stays unavailable, as on a machine without Java.
export RACE_JVM_LIBRARY=no-such-dir/libjvm.so
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:handle_segv=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
status=0
for target in $targets; do
  case "$target" in
    scene) corpus="$build/corpus" findings="$build/findings" dict=bench/fuzz/json.dict max_len=131072 ;;
    script) corpus="$build/corpus-script" findings="$build/findings-script" dict=bench/fuzz/script.dict max_len=65536 ;;
    *) echo "fuzz: unknown target '$target' (scene, script)" >&2; exit 2 ;;
  esac
  mkdir -p "$corpus" "$findings"
  if [ -z "$(ls -A "$corpus")" ]; then "seed_${target}s" "$corpus"; fi
  echo "fuzz: $target for $seconds s"
  "$build/bench/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
    -max_len="$max_len" -dict="$dict" -artifact_prefix="$findings/" -print_final_stats=1 "$@" "$corpus" ||
    status=1
done
exit $status
