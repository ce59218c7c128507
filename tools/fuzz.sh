#!/usr/bin/env bash
# Fuzzes the scene and template loader (bench/fuzz) with libFuzzer under ASan and UBSan, for a
# bounded time: `bash tools/fuzz.sh [seconds [libFuzzer options...]]` (default 60 s). Not part of CI
# or tools/test.sh.
# Builds build/fuzz with clang, seeds build/fuzz/corpus from content/ on the first run, and keeps
# what it finds (crash-*, timeout-*, leak-*, oom-*) in build/fuzz/findings; the exit code is
# non-zero when it found something. FUZZ_JOBS bounds the compile jobs (default 8).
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
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRACE_SANITIZE=ON -DRACE_FUZZ=ON -DRACE_TESTS=OFF >/dev/null
cmake --build "$build" --target scene_fuzz -j "${FUZZ_JOBS:-8}"

corpus="$build/corpus"
findings="$build/findings"
mkdir -p "$corpus" "$findings"
# Every scene and template is a seed, except the generated race scene: at 0.8 MB one run of it
# costs as much as hundreds of small inputs, and its parts are in the templates and smaller scenes.
if [ -z "$(ls -A "$corpus")" ]; then
  for f in content/scenes/*.json content/templates/*.json; do
    [ "$f" = content/scenes/race.json ] || cp "$f" "$corpus/$(basename "$f")"
  done
fi

# The JVM is not what this fuzzes: the bridge stays unavailable, as on a machine without Java.
export RACE_JVM_LIBRARY=no-such-dir/libjvm.so
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:handle_segv=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
exec "$build/bench/fuzz/scene_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
  -max_len=131072 -dict=bench/fuzz/json.dict -artifact_prefix="$findings/" -print_final_stats=1 "$@" "$corpus"
