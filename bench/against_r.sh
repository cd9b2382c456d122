#!/bin/sh
# The whole process side by side with a plain vectorised R script of the same statistics:
# for three generated files, wall-clock time and peak memory of
#   dornaveltis-cli analyse FILE --only diversity,heterozygosity,distance,differentiation --format tsv
# and of
#   Rscript peer.R FILE --skip-adegenet
# run in turn (program, R, program, R, ...) in one go, so that both see the same load;
# medians of RUNS runs and the median of the pairwise time ratios R / program. Each run is
# timed to the microsecond by bench/measure.py (time itself gives hundredths of a second).
#
#   bench/against_r.sh [RUNS]        (default 3; make bench runs it when R is installed)
#
# PEER_DIR names the folder with peer.R and gen_large.py (default ../shared/bench-peer
# beside the source tree), CLI the program (default build/dornaveltis-cli), DATA_DIR
# where the files are generated once (default /tmp/dornaveltis-bench).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
peer=${PEER_DIR:-$here/../shared/bench-peer}
cli=${CLI:-$here/build/dornaveltis-cli}
data=${DATA_DIR:-/tmp/dornaveltis-bench}

if ! command -v Rscript >/dev/null 2>&1; then
    echo "against_r: Rscript not installed, skipped"
    exit 0
fi
if [ ! -f "$peer/peer.R" ] || [ ! -f "$peer/gen_large.py" ]; then
    echo "against_r: no peer.R and gen_large.py in $peer (set PEER_DIR), skipped"
    exit 0
fi
[ -x "$cli" ] || { echo "against_r: $cli not built" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "against_r: needs /usr/bin/time (package time)" >&2; exit 1; }

mkdir -p "$data"
gen() {  # name P S L A seed
    [ -s "$data/$1.txt" ] || python3 "$peer/gen_large.py" "$data/$1.txt" "$2" "$3" "$4" "$5" --seed "$6" >/dev/null
}
gen large 20 50 20000 2 3
gen manypop 200 10 200 8 4
gen medium 20 50 1000 6 2

# One run: prints "seconds kilobytes" (bench/measure.py: wall time to the microsecond,
# peak resident memory).
measureRun() {
    python3 "$here/bench/measure.py" "$data/time.out" "$@" >/dev/null 2>"$data/stderr.out" || {
        echo "against_r: failed: $*" >&2
        cat "$data/stderr.out" >&2
        exit 1
    }
    cat "$data/time.out"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-10s %10s %10s %10s %10s %10s\n' file "program s" "program MB" "R s" "R MB" "R/program"
for f in large manypop medium; do
    : >"$data/a" ; : >"$data/b" ; : >"$data/ratio"
    i=0
    while [ "$i" -lt "$runs" ]; do
        a=$(measureRun "$cli" analyse "$data/$f.txt" --only diversity,heterozygosity,distance,differentiation --format tsv)
        b=$(measureRun Rscript "$peer/peer.R" "$data/$f.txt" --skip-adegenet)
        echo "$a" >>"$data/a"
        echo "$b" >>"$data/b"
        echo "$a $b" | awk '{ print ($1 > 0 ? $3 / $1 : 0) }' >>"$data/ratio"
        i=$((i + 1))
    done
    at=$(cut -d' ' -f1 "$data/a" | median); am=$(cut -d' ' -f2 "$data/a" | median)
    bt=$(cut -d' ' -f1 "$data/b" | median); bm=$(cut -d' ' -f2 "$data/b" | median)
    r=$(median <"$data/ratio")
    printf '%-10s %10.3f %10.1f %10.3f %10.1f %10.1f\n' "$f" "$at" "$(echo "$am" | awk '{ print $1 / 1024 }')" \
        "$bt" "$(echo "$bm" | awk '{ print $1 / 1024 }')" "$r"
done
echo "($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); medians of $runs interleaved runs)"
