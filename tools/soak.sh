#!/usr/bin/env bash
# A soak of the game: many headless races in a row, in WORKERS processes at once, each from its
# own fresh store and seed, every race played by the autopilot through the levels. Counts the
# races printed, sanitizer reports, runs that hung (past their wall-clock bound) or failed, and
# compares each process's peak memory with that of a one-race run: a flat soak stays near it.
#
#   tools/soak.sh BINARY RACES [WORKERS] [OUT_DIR]
#
# Run it with the sanitizer build (build/debug/race) and the release build (build/release/race).
set -uo pipefail
bin=${1:?usage: soak.sh BINARY RACES [WORKERS] [OUT_DIR]}
races=${2:?usage: soak.sh BINARY RACES [WORKERS] [OUT_DIR]}
workers=${3:-4}
out=${4:-$(mktemp -d /tmp/race-soak.XXXXXX)}
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
# The JVM and the leak checker cannot share a process; the soak is about the game.
export RACE_JVM_LIBRARY=no-such-dir/libjvm.so
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1"
per=$(( (races + workers - 1) / workers ))
# Wall-clock bound of one process: generous, only a hang passes it.
bound=$(( per * 20 + 120 ))

run() {  # name races seed
    local name=$1 n=$2 seed=$3
    rm -rf "$out/$name.data"
    /usr/bin/time -f "%M" -o "$out/$name.rss" timeout "$bound" "$bin" --headless --no-render --json \
        --races "$n" --seed "$seed" --data-dir "$out/$name.data" >"$out/$name.json" 2>"$out/$name.err"
    echo $? >"$out/$name.code"
}

start=$(date +%s)
run one 1 1
for w in $(seq 1 "$workers"); do run "w$w" "$per" $((1000 + w)) & done
wait
seconds=$(( $(date +%s) - start ))

printed=0 wins=0 reports=0 hangs=0 failed=0 peak=0
for w in $(seq 1 "$workers"); do
    f=$out/w$w
    printed=$((printed + $(grep -c '"race"' "$f.json")))
    wins=$((wins + $(grep -c '"outcome":"win"' "$f.json")))
    reports=$((reports + $(grep -cE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$f.err")))
    code=$(cat "$f.code")
    [ "$code" = 124 ] && hangs=$((hangs + 1))
    [ "$code" != 0 ] && [ "$code" != 124 ] && failed=$((failed + 1))
    rss=$(tail -1 "$f.rss")
    [ "$rss" -gt "$peak" ] && peak=$rss
done
one=$(tail -1 "$out/one.rss")
echo "soak: $bin"
echo "races asked $races, printed $printed (wins $wins), in $workers processes, $seconds s"
echo "sanitizer reports $reports, hangs $hangs, failed processes $failed"
echo "peak RSS: one race $((one / 1024)) MB; largest of the soak processes ($per races each) $((peak / 1024)) MB"
echo "files: $out"
[ "$printed" -ge "$races" ] && [ "$reports" = 0 ] && [ "$hangs" = 0 ] && [ "$failed" = 0 ]
