#!/usr/bin/env bash
# Plays the same races twice on x86-64, once with glibc's FMA and AVX2 code paths switched off
# (GLIBC_TUNABLES) and once as the processor allows, and fails when any race differs. glibc picks
# FMA versions of its math functions where the processor has FMA, and those round differently: a
# race that calls any glibc math that is not exact would show here. The portable math linked into
# every program (cmake/PortableMath.cmake) is what makes the two runs agree.
# Usage: tools/fma-check.sh [PROGRAM]   (default build/release/race)
set -euo pipefail
cd "$(dirname "$0")/.."

program="${1:-build/release/race}"
seeds="1 2 3 4 5"
races=20
off="glibc.cpu.hwcaps=-AVX2,-FMA"

# CPUID leaf 1, ECX bit 12 is FMA; glibc's diagnostics show which features it takes as usable.
fma_active() {
  local ecx
  ecx=$(env ${1:+GLIBC_TUNABLES=$1} /lib64/ld-linux-x86-64.so.2 --list-diagnostics |
        sed -n 's/^x86\.cpu_features\.features\[0x0\]\.active\[0x2\]=//p')
  [ -n "$ecx" ] && (( (ecx >> 12) & 1 ))
}
if fma_active ""; then
  if fma_active "$off"; then
    echo "fma-check: GLIBC_TUNABLES=$off did not switch FMA off: the check would compare nothing" >&2
    exit 1
  fi
  echo "fma-check: this processor has FMA; glibc uses it in one run and not in the other"
else
  echo "fma-check: this processor has no FMA (or glibc does not say): both runs take the same paths"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for mode in on off; do
  tunables=()
  [ "$mode" = off ] && tunables=("GLIBC_TUNABLES=$off")
  for s in $seeds; do
    env "${tunables[@]}" "$program" --headless --no-render --json --races "$races" --seed "$s" \
      --data-dir "$work/store-$mode-$s" >"$work/$mode-$s.json" 2>"$work/$mode-$s.log" &
  done
done
failed=0
for job in $(jobs -p); do wait "$job" || failed=1; done
if [ "$failed" -ne 0 ]; then
  echo "fma-check: a race run failed:" >&2
  tail -n 5 "$work"/*.log >&2
  exit 1
fi

same=0
total=0
for s in $seeds; do
  n=$(wc -l <"$work/on-$s.json")
  total=$((total + n))
  same=$((same + $(paste -d '\n' "$work/on-$s.json" "$work/off-$s.json" | paste - - |
                   awk -F '\t' '$1 == $2' | wc -l)))
  if ! cmp -s "$work/on-$s.json" "$work/off-$s.json"; then
    echo "fma-check: seed $s differs with FMA off:"
    diff "$work/on-$s.json" "$work/off-$s.json" | head -n 4
  fi
done
echo "fma-check: $same of $total races the same with glibc's FMA paths on and off"
[ "$same" -eq "$total" ] && [ "$total" -eq $(( $(echo "$seeds" | wc -w) * races )) ]
