#!/bin/sh
# Time and peak memory of the streaming mode as the number of loci grows: for generated
# files of 20 populations x 50 samples x L loci (2 alleles; 400,000 loci make 2 GB)
#   dornaveltis-cli analyse FILE --layout long --stream --output-dir DIR
# with all analyses. Memory should stay flat and the time grow linearly with L.
#
#   bench/stream_bench.sh [L ...]     (default 50000 100000 200000 400000)
#
# CLI and GEN name the programs (default build/dornaveltis-cli and
# build/bench/dornaveltis-gen), DATA_DIR the folder for the file and the tables (default
# /tmp/stream-bench); each file and its tables are removed once measured.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
cli=${CLI:-$here/build/dornaveltis-cli}
gen=${GEN:-$here/build/bench/dornaveltis-gen}
data=${DATA_DIR:-/tmp/stream-bench}
loci=${*:-50000 100000 200000 400000}

[ -x "$cli" ] || { echo "stream_bench: $cli not built" >&2; exit 1; }
[ -x "$gen" ] || { echo "stream_bench: $gen not built (cmake --build build --target dornaveltis-gen)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "stream_bench: needs /usr/bin/time (package time)" >&2; exit 1; }

mkdir -p "$data"
file="$data/stream_bench_genotypes.txt"
out="$data/stream_bench_tables"
cleanup() { rm -rf "$file" "$out" "$data/stream_bench_time" "$data/stream_bench_stderr"; }
trap cleanup EXIT

printf '%8s %9s %9s %13s %9s %10s\n' loci "file MB" seconds "s per 10k" "peak MB" "tables MB"
for L in $loci; do
    "$gen" 20 50 "$L" 2 --seed 1 >"$file"
    rm -rf "$out"
    /usr/bin/time -f "%e %M" -o "$data/stream_bench_time" \
        "$cli" analyse "$file" --layout long --stream --output-dir "$out" 2>"$data/stream_bench_stderr" || {
        echo "stream_bench: failed on $L loci" >&2
        cat "$data/stream_bench_stderr" >&2
        exit 1
    }
    read -r seconds kb <"$data/stream_bench_time"
    size=$(stat -c %s "$file")
    tables=$(du -sk "$out" | cut -f1)
    awk -v L="$L" -v b="$size" -v s="$seconds" -v kb="$kb" -v t="$tables" \
        'BEGIN { printf "%8d %9.0f %9.1f %13.2f %9.0f %10.0f\n", L, b / 1048576, s, s / L * 10000, kb / 1024, t / 1024 }'
    rm -rf "$out" "$file"
done
