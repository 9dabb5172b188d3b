#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang into build-fuzz/ and runs each one for a
# bounded time, as many at once as there are processors. Any finding (a crash, a sanitizer
# report, a broken promise, an input that takes over 10 s) fails the script; the input that
# caused it stays in build-fuzz/findings/ and replays with build-fuzz/fuzz/NAME_fuzzer FILE.
#
#   VELKAR_FUZZ_SECONDS   time per target (default 60)
#   VELKAR_FUZZ_RUNS      executions per target instead of a time (for the long offline runs)
#   VELKAR_FUZZ_TARGETS   the targets to run (default: all of fuzz/*_fuzzer.cpp)
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "Installing: clang"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang >/dev/null
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVELKAR_FUZZ=ON >/dev/null
cmake --build build-fuzz --target velkar_fuzzers -j "$(nproc)"

targets=${VELKAR_FUZZ_TARGETS:-$(cd fuzz && ls *_fuzzer.cpp | sed 's/_fuzzer\.cpp$//')}
if [ -n "${VELKAR_FUZZ_RUNS:-}" ]; then
  budget=(-runs="$VELKAR_FUZZ_RUNS")
else
  budget=(-max_total_time="${VELKAR_FUZZ_SECONDS:-60}")
fi
findings=build-fuzz/findings
mkdir -p "$findings"

# The seeds are whole listings and 4 KiB slices of them (fuzz/make_seeds.sh): longer inputs
# only slow every execution down.
fuzz_one() {
  local name=$1
  local corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  local status=0
  build-fuzz/fuzz/"$name"_fuzzer "$corpus" build-fuzz/fuzz/seeds "${budget[@]}" -max_len=4096 -timeout=10 \
    -rss_limit_mb=2048 -dict=fuzz/velkar.dict -artifact_prefix="$findings/$name-" -print_final_stats=1 \
    >"$findings/$name.log" 2>&1 || status=$?
  echo "$status" >"$findings/$name.status"
}

running=0
for name in $targets; do
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$name" &
  running=$((running + 1))
done
wait

failed=0
for name in $targets; do
  if [ "$(cat "$findings/$name.status")" = 0 ]; then
    # "#12345  DONE   cov: 1314 ft: 4854 corp: ..." is the fuzzer's last word on its run.
    echo "$name: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$findings/$name.log" | tail -1)"
  else
    failed=1
    echo "$name: FINDING (log: $findings/$name.log)"
    grep -E 'ERROR|broken promise|SUMMARY|Test unit written' "$findings/$name.log" | head -20 || true
  fi
done
exit "$failed"
