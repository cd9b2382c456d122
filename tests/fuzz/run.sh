#!/bin/sh
# Runs every fuzz target of a build for its share of one total time.
#   tests/fuzz/run.sh BUILD_DIR TOTAL_SECONDS
# Each target starts from its corpus of earlier runs (BUILD_DIR/corpus/NAME), seeded with
# the files of tests/data and examples, and adds what it finds new. A target that finds
# a crash, a leak, a timeout or an allocation past the limit stops the run: the input is
# printed (hex and base64) with the command that reproduces it, and the script fails.
# At the end one line per target: inputs run, inputs per second, coverage counters.
set -u
build=${1:?build directory}
total=${2:-240}
src=$(cd "$(dirname "$0")/../.." && pwd)
bin="$build/tests/fuzz"
targets=$(cd "$bin" && ls fuzz_* 2>/dev/null | sort)
[ -n "$targets" ] || { echo "no fuzz targets in $bin" >&2; exit 1; }
n=$(echo "$targets" | wc -l)
each=$((total / n))
[ "$each" -ge 1 ] || each=1
summary=""
status=0
for t in $targets; do
  corpus="$build/corpus/$t"
  artifacts="$build/artifacts/$t/"
  mkdir -p "$corpus" "$artifacts"
  cp "$src"/tests/data/*.txt "$src"/tests/data/import/* "$src"/examples/* "$corpus"/ 2>/dev/null
  log="$build/$t.log"
  echo "== $t: $each s"
  "$bin/$t" -max_total_time="$each" -max_len=8192 -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" >"$log" 2>&1
  rc=$?
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  summary="$summary$t: ${runs:-?} inputs, ${rate:-?} inputs/s, ${done_line:-no final line}
"
  if [ $rc -ne 0 ]; then
    status=1
    tail -60 "$log"
    for f in "$artifacts"*; do
      [ -f "$f" ] || continue
      echo "--- reproducer $f ($(wc -c <"$f") bytes)"
      od -A d -t x1z -v "$f" | head -64
      echo "base64: $(base64 -w0 "$f")"
      echo "reproduce: $bin/$t $f"
    done
    break
  fi
done
echo "== fuzz summary ($total s in all)"
printf '%s' "$summary"
exit $status
