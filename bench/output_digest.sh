#!/bin/sh
# Every output of the two tools on the example files and the bench files, written to one
# folder a file per command, with their md5 sums: run it before and after a change that
# must not change an output byte, and compare the two folders (diff -r) or sums.
#
#   bench/output_digest.sh OUT_DIR [BUILD_DIR]     (BUILD_DIR default: build)
#
# The bench files are generated once into DATA_DIR (default /tmp/dornaveltis-bench) as
# bench/against_r.sh does; without the peer's generator they are left out.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: bench/output_digest.sh OUT_DIR [BUILD_DIR]}
build=${2:-$here/build}
cli=$build/dornaveltis-cli
plot=$build/dornaveltis-plot
peer=${PEER_DIR:-$here/../shared/bench-peer}
data=${DATA_DIR:-/tmp/dornaveltis-bench}
ex=$here/examples
mkdir -p "$out"
rm -f "$out"/*

# run NAME COMMAND...: stdout to NAME.out, stderr and exit status to NAME.err
run() {
    name=$1; shift
    "$@" >"$out/$name.out" 2>"$out/$name.err"
    echo "exit $?" >>"$out/$name.err"
}
# runsum NAME COMMAND...: the same for an output of gigabytes, of which only its md5 sum is
# kept (in NAME.out.md5, which the list of sums takes for NAME.out)
runsum() {
    name=$1; shift
    { "$@" 2>"$out/$name.err"; echo "exit $?" >>"$out/$name.err"; } | md5sum | sed "s/-$/$name.out/" >"$out/$name.out.md5"
}

own=$ex/kartoffel_linien.txt
vcf=$ex/kartoffel_sorten.vcf
vmap=$ex/kartoffel_sorten_populationen.tsv
dos=$ex/kartoffel_snp_dosis.tsv
dmap=$ex/kartoffel_snp_dosis_populationen.tsv

run tables "$cli" tables "$own"
for f in text tsv csv; do
    run analyse-$f "$cli" analyse "$own" --format $f
    run analyse-vcf-$f "$cli" analyse "$vcf" --popmap "$vmap" --format $f
    run analyse-dosage-$f "$cli" analyse "$dos" --popmap "$dmap" --format $f
done
run analyse-loci "$cli" analyse "$own" --loci 1,3-4 --decimals 3 --only allelic,distance
for f in tsv csv; do
    run long-$f "$cli" analyse "$own" --layout long --format $f
    run long-vcf-$f "$cli" analyse "$vcf" --popmap "$vmap" --layout long --format $f
    run stream-$f "$cli" analyse "$own" --layout long --stream --stream-block 2 --format $f
done
run long-decimals "$cli" analyse "$own" --layout long --decimals 4
for m in tsv phylip phylip-strict mega nexus; do
    run distance-$m "$cli" distance "$own" --matrix $m
done
run export-allelic "$cli" export "$own" --result allelic --columns all --output -
run export-distance "$cli" export "$own" --result distance --columns all --output -
run export-differentiation "$cli" export "$own" --result differentiation --columns all --output -
run export-second "$cli" export "$own" --diversity all --ha all --he all --output -
run convert-vcf "$cli" convert "$vcf" --popmap "$vmap" --output "$out/convert-vcf.txt" --legend "$out/convert-vcf.legend"
run convert-dosage "$cli" convert "$dos" --popmap "$dmap" --output "$out/convert-dosage.txt"
run stats "$cli" stats "$own"
run stats-size "$cli" stats "$own" --weights size --bootstrap 50 --permutations 50 --seed 7
run stats-csv "$cli" stats "$vcf" --popmap "$vmap" --format csv --bootstrap 20
run tree-upgma "$cli" tree "$own" --method upgma
run tree-nj "$cli" tree "$own" --method nj --bootstrap 30
run bad-file "$cli" analyse "$here/tests/data/main_window_falsche_kennung.txt"
if [ -x "$plot" ]; then
    for p in heatmap tree differentiation alleles heterozygosity; do
        QT_QPA_PLATFORM=offscreen run plot-$p "$plot" $p "$own" --output "$out/plot-$p.svg"
    done
fi

if [ -f "$peer/gen_large.py" ]; then
    mkdir -p "$data"
    gen() { [ -s "$data/$1.txt" ] || python3 "$peer/gen_large.py" "$data/$1.txt" "$2" "$3" "$4" "$5" --seed "$6" >/dev/null; }
    gen large 20 50 20000 2 3
    gen manypop 200 10 200 8 4
    gen medium 20 50 1000 6 2
    for f in large manypop medium; do
        runsum bench-$f "$cli" analyse "$data/$f.txt" --only diversity,heterozygosity,distance,differentiation --format tsv
    done
    runsum bench-medium-all "$cli" analyse "$data/medium.txt" --format tsv
    run bench-medium-long "$cli" analyse "$data/medium.txt" --layout long
    run bench-medium-stream "$cli" analyse "$data/medium.txt" --layout long --stream --stream-block 300
    run bench-medium-stats "$cli" stats "$data/medium.txt" --bootstrap 20 --permutations 20
fi

# Sums of everything but the messages of the Qt platform
cd "$out" && for f in *; do
    case $f in
        *.err) grep -v '^QStandardPaths' "$f" | md5sum | sed "s/-$/$f/" ;;
        *.out.md5) cat "$f" ;;
        *) md5sum "$f" ;;
    esac
done >../"$(basename "$out")".md5
cat ../"$(basename "$out")".md5 | wc -l
