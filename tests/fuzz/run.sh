#!/bin/sh
# Runs every fuzz target of a build for its share of one total time, as many at once as
# there are cores (or FUZZ_JOBS), each target on a core of its own for
# total * cores / targets seconds.
#   tests/fuzz/run.sh BUILD_DIR TOTAL_SECONDS          short run (CI): the first crash stops
#                                                      its target and fails the run
#   tests/fuzz/run.sh BUILD_DIR TOTAL_SECONDS long     long run: a crash, leak, timeout or
#                                                      allocation past the limit is kept and
#                                                      the target goes on (libFuzzer's fork
#                                                      mode); at the end the corpus kept in
#                                                      the tree is merged anew
# Each target starts from the corpus kept in the tree (tests/fuzz/corpus/NAME) and its
# corpus of earlier runs in the build (BUILD_DIR/corpus/NAME, where it adds what it finds
# new); the targets that read a file are seeded with the files of tests/data and
# examples too. Every finding fails the run: its input is printed (hex and base64) with
# the command that reproduces it.
# The long run's merge keeps, of the tree's corpus and the build's (inputs cut to 2 KiB),
# the smallest inputs that together reach all the coverage they reach (libFuzzer's
# -merge=1), and replaces tests/fuzz/corpus/NAME by them.
# At the end one line per target: inputs run, inputs per second, coverage (cov: edges,
# ft: features), findings.
set -u
build=${1:?build directory}
total=${2:-240}
mode=${3:-short}
src=$(cd "$(dirname "$0")/../.." && pwd)
bin="$build/tests/fuzz"
max_len=8192
keep_len=2048  # the corpus kept in the tree: inputs cut to this length, about 2 MB in all
targets=$(cd "$bin" && ls fuzz_* 2>/dev/null | sort)
[ -n "$targets" ] || { echo "no fuzz targets in $bin" >&2; exit 1; }
n=$(echo "$targets" | wc -l)
cores=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 1)}
[ "$cores" -ge 1 ] || cores=1
[ "$cores" -le "$n" ] || cores=$n
rounds=$(( (n + cores - 1) / cores ))
each=$((total / rounds))
[ "$each" -ge 1 ] || each=1

# Targets whose input is not a file: built from the bytes (the VCF target), no file seeds.
structured="fuzz_vcf"

run_one() {
  t=$1
  rm -f "$build/$t.rc"
  corpus="$build/corpus/$t"
  kept="$src/tests/fuzz/corpus/$t"
  artifacts="$build/artifacts/$t/"
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts" "$kept"
  case " $structured " in
    *" $t "*) ;;
    *) cp "$src"/tests/data/*.txt "$src"/tests/data/import/* "$src"/examples/* "$corpus"/ 2>/dev/null ;;
  esac
  how=""
  [ "$mode" = long ] && how="-fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1"
  # shellcheck disable=SC2086
  "$bin/$t" $how -max_total_time="$each" -max_len=$max_len -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" "$kept" >"$build/$t.log" 2>&1
  echo $? >"$build/$t.rc"
}

merge_one() {
  t=$1
  kept="$src/tests/fuzz/corpus/$t"
  merged="$build/corpus-merged/$t"
  rm -rf "$merged"
  mkdir -p "$merged"
  if "$bin/$t" -merge=1 -max_len=$keep_len -timeout=20 -rss_limit_mb=2048 "$merged" "$kept" "$build/corpus/$t" \
       >"$build/$t.merge.log" 2>&1; then
    rm -f "$kept"/*
    cp "$merged"/* "$kept"/ 2>/dev/null
    reach=$(sed -n 's/^MERGE-OUTER: \([0-9]* new files with [0-9]* new features added; [0-9]* new coverage edges\)/\1/p' \
      "$build/$t.merge.log" | tail -1)
    echo "== $t: corpus kept in the tree: $(ls "$kept" | wc -l) inputs, $(cat "$kept"/* | wc -c) bytes ($reach)"
  else
    echo "== $t: merge failed, corpus in the tree left as it was (see $build/$t.merge.log)"
    tail -20 "$build/$t.merge.log"
  fi
}

# Rounds of up to `cores` targets side by side.
side_by_side() {
  step=$1
  shift
  while [ $# -gt 0 ]; do
    k=0
    while [ $# -gt 0 ] && [ $k -lt "$cores" ]; do
      [ "$step" = run_one ] && echo "== $1: $each s"
      "$step" "$1" &
      shift
      k=$((k + 1))
    done
    wait
  done
}

# shellcheck disable=SC2086
side_by_side run_one $targets

summary=""
status=0
for t in $targets; do
  log="$build/$t.log"
  rc=$(cat "$build/$t.rc" 2>/dev/null || echo 1)
  findings=$(ls "$build/artifacts/$t/" 2>/dev/null | wc -l)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  # The last status line: "#N DONE cov: ..." (one process) or "#N: cov: ... time: Ts" (fork mode).
  last=$(grep -E '^#[0-9]+(:|[[:space:]]+DONE)' "$log" | tail -1)
  if [ -z "$runs" ] && [ -n "$last" ]; then
    runs=$(echo "$last" | sed -n 's/^#\([0-9]*\).*/\1/p')
    secs=$(echo "$last" | sed -n 's/.* time: \([0-9]*\)s.*/\1/p')
    [ -n "$secs" ] && [ "$secs" -gt 0 ] && rate=$((runs / secs))
  fi
  cov=$(echo "$last" | sed -n 's/.*\(cov: [0-9]* ft: [0-9]*\).*/\1/p')
  summary="$summary$t: ${runs:-?} inputs, ${rate:-?} inputs/s, ${cov:-no coverage line}, $findings finding(s)
"
  if [ "$rc" -ne 0 ] || [ "$findings" -gt 0 ]; then
    status=1
    echo "== $t failed (exit status $rc, $findings finding(s))"
    tail -60 "$log"
    shown=0
    for f in "$build/artifacts/$t/"*; do
      [ -f "$f" ] || continue
      shown=$((shown + 1))
      if [ "$shown" -gt 5 ]; then
        echo "--- and $((findings - 5)) more in $build/artifacts/$t/"
        break
      fi
      echo "--- reproducer $f ($(wc -c <"$f") bytes)"
      od -A d -t x1z -v "$f" | head -64
      echo "base64: $(base64 -w0 "$f")"
      echo "reproduce: $bin/$t $f"
    done
  fi
done

# shellcheck disable=SC2086
[ "$mode" = long ] && side_by_side merge_one $targets

echo "== fuzz summary ($total s in all, $cores at a time, $mode run)"
printf '%s' "$summary"
[ "$mode" = long ] && echo "== corpus kept in the tree: $(cat "$src"/tests/fuzz/corpus/*/* | wc -c) bytes"
exit $status
