#!/usr/bin/env bash
# Builds the benchmarks and runs every one the build registers (build/bench/benchmarks.txt),
# each in turn and at most 10 minutes. Every benchmark prints its measurements against its
# target, and exits non-zero, saying why, when it misses the target or cannot reach what it
# measures. Ends with a summary; exits non-zero when any benchmark fell short.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target bench
export QT_QPA_PLATFORM=offscreen TZ=UTC LC_ALL=C.UTF-8
list=build/bench/benchmarks.txt
if [ ! -s "$list" ]; then
  echo "bench.sh: no benchmark registered ($list is missing or empty)" >&2
  exit 1
fi
status=0
summary=()
while IFS= read -r b; do
  [ -n "$b" ] || continue
  name=${b##*/}
  echo "== $name"
  if [ ! -x "$b" ]; then
    echo "bench.sh: $name was not built ($b)" >&2
    summary+=("FAILED    $name (not built)")
    status=1
    continue
  fi
  rc=0
  timeout 600 "$b" </dev/null || rc=$?
  if [ "$rc" -eq 0 ]; then
    summary+=("ok        $name")
  elif [ "$rc" -eq 124 ]; then
    summary+=("FAILED    $name (no end within 10 minutes)")
    status=1
  else
    summary+=("FAILED    $name (exit $rc)")
    status=1
  fi
done < "$list"
echo "== summary"
printf '%s\n' "${summary[@]}"
exit $status
