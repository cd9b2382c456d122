#!/bin/sh
# Runs every fuzz target of a build for its share of one total time, as many at once as
# the machine has cores (each target on a core of its own for total * cores / targets s).
#   tests/fuzz/run.sh BUILD_DIR TOTAL_SECONDS
# Each target starts from its corpus of earlier runs (BUILD_DIR/corpus/NAME), seeded with
# the files of tests/data and examples, and adds what it finds new. A target that finds
# a crash, a leak, a timeout or an allocation past the limit fails the run: the input is
# printed (hex and base64) with the command that reproduces it.
# At the end one line per target: inputs run, inputs per second, coverage counters.
set -u
build=${1:?build directory}
total=${2:-240}
src=$(cd "$(dirname "$0")/../.." && pwd)
bin="$build/tests/fuzz"
targets=$(cd "$bin" && ls fuzz_* 2>/dev/null | sort)
[ -n "$targets" ] || { echo "no fuzz targets in $bin" >&2; exit 1; }
n=$(echo "$targets" | wc -l)
cores=$(nproc 2>/dev/null || echo 1)
[ "$cores" -le "$n" ] || cores=$n
rounds=$(( (n + cores - 1) / cores ))
each=$((total / rounds))
[ "$each" -ge 1 ] || each=1

run_one() {
  t=$1
  rm -f "$build/$t.rc"
  corpus="$build/corpus/$t"
  artifacts="$build/artifacts/$t/"
  mkdir -p "$corpus" "$artifacts"
  cp "$src"/tests/data/*.txt "$src"/tests/data/import/* "$src"/examples/* "$corpus"/ 2>/dev/null
  "$bin/$t" -max_total_time="$each" -max_len=8192 -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" >"$build/$t.log" 2>&1
  echo $? >"$build/$t.rc"
}

# Rounds of up to `cores` targets side by side.
set -- $targets
while [ $# -gt 0 ]; do
  k=0
  while [ $# -gt 0 ] && [ $k -lt "$cores" ]; do
    echo "== $1: $each s"
    run_one "$1" &
    shift
    k=$((k + 1))
  done
  wait
done

summary=""
status=0
for t in $targets; do
  log="$build/$t.log"
  rc=$(cat "$build/$t.rc" 2>/dev/null || echo 1)
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  summary="$summary$t: ${runs:-?} inputs, ${rate:-?} inputs/s, ${done_line:-no final line}
"
  if [ "$rc" -ne 0 ]; then
    status=1
    echo "== $t failed (exit status $rc)"
    tail -60 "$log"
    for f in "$build/artifacts/$t/"*; do
      [ -f "$f" ] || continue
      echo "--- reproducer $f ($(wc -c <"$f") bytes)"
      od -A d -t x1z -v "$f" | head -64
      echo "base64: $(base64 -w0 "$f")"
      echo "reproduce: $bin/$t $f"
    done
  fi
done
echo "== fuzz summary ($total s in all, $cores at a time)"
printf '%s' "$summary"
exit $status
