#include "analyses/resampling.h"

#include <algorithm>
#include <cmath>

#include "analyses/result_grid.h"
#include "analyses/trees.h"
#include "genotype_data/genotype_code.h"
#include "concurrency/parallel_for.h"
#include "statistics/differentiation.h"

namespace dv {

ReplicateDraws::ReplicateDraws(std::uint32_t seed, std::uint32_t replicate, std::uint32_t stream) {
    std::seed_seq seq{seed, replicate, stream};
    engine_.seed(seq);
}

std::size_t ReplicateDraws::index(std::size_t n) {
    const std::uint64_t x = engine_();
    const double u = static_cast<double>(x >> 11) * 0x1.0p-53;
    const std::size_t i = static_cast<std::size_t>(u * static_cast<double>(n));
    return i < n ? i : n - 1;  // u · n can round up to n for a very large n
}

Tree BuildTree(const DistanceMatrix& m, TreeMethod method) {
    return method == TreeMethod::NeighborJoining ? NeighborJoining(m) : Upgma(m);
}

Interval PercentileInterval(std::vector<double> values) {
    Interval r;
    const std::size_t m = values.size();
    r.replicates = static_cast<int>(m);
    if (m == 0) return r;
    std::sort(values.begin(), values.end());
    // Nearest rank ⌈q · m⌉ (1-based) in whole numbers, q = 25/1000 and 975/1000.
    auto rank = [m](std::size_t per1000) {
        const std::size_t k = (per1000 * m + 999) / 1000;
        return k < 1 ? 0 : k - 1;
    };
    r.low = values[rank(25)];
    r.high = values[rank(975)];
    return r;
}

namespace {

// Runs body(first, last, worker) over the replicates [0, B) in batches of `batch`, on the
// given number of threads (0: all), each replicate once, its results in its own place;
// stops early when the progress asks to cancel. True when all ran.
template <class Body>
bool RunReplicates(int B, int batch, unsigned threads, Progress* progress, Body body) {
    ParallelRuns how;
    how.threads = static_cast<int>(threads);
    how.runLength = batch;
    how.cancel = progress ? &progress->cancel : nullptr;
    return ParallelFor(0, B, [&](int first, int last, int worker) {
        body(first, last, static_cast<unsigned>(worker));
        if (progress) progress->done.fetch_add(last - first);
    }, how);
}

// Replicates that share each pass over a row of the per-locus tables, which then comes from
// memory once per batch rather than once per replicate.
constexpr int kBatch = 8;

// For the replicates k of a batch, the mean of row[1..L] weighted by their multiplicities
// times[l * kBatch + k], over the loci with a value; the sums of the batch run side by side,
// each over the loci in order.
inline void WeightedMeans(const double* row, const double* times, int L, double* out) {
    double s[kBatch] = {}, m[kBatch] = {};
    for (int l = 1; l <= L; ++l) {
        const double v = row[l];
        if (v < 0.0) continue;
        const double* c = times + static_cast<std::size_t>(l) * kBatch;
        for (int k = 0; k < kBatch; ++k) {
            s[k] += c[k] * v;
            m[k] += c[k];
        }
    }
    for (int k = 0; k < kBatch; ++k) out[k] = m[k] > 0.0 ? s[k] / m[k] : kNoData;
}

std::vector<Split> SortedSplits(const Tree& t) {
    std::vector<Split> s = TreeSplits(t);
    s.erase(std::remove_if(s.begin(), s.end(), [](const Split& x) { return x.empty(); }), s.end());
    std::sort(s.begin(), s.end());
    return s;
}

// The inner edges of the point tree (its nodes with children, the root left out) and the
// split each of them makes.
struct InnerEdges {
    std::vector<int> nodes;
    std::vector<Split> splits;

    explicit InnerEdges(const Tree* point) {
        if (!point) return;
        const std::vector<Split> s = TreeSplits(*point);
        for (std::size_t v = 0; v < point->nodes.size(); ++v)
            if (!point->nodes[v].children.empty() && static_cast<int>(v) != point->root) {
                nodes.push_back(static_cast<int>(v));
                splits.push_back(s[v]);
            }
    }
    std::size_t size() const { return nodes.size(); }
};

// What the replicates of the bootstrap gave, each in its own place.
struct BootstrapValues {
    int B, Q, P;
    std::size_t E;
    std::vector<double> pairs, dj, delta;  // [r * Q + q], [r * P + p - 1], [r]
    std::vector<char> allPairs;            // [r]: every pair had a value
    std::vector<char> gaveTree;            // [r]: a tree was built
    std::vector<char> held;                // [r * E + e]: its tree holds edge e's split

    BootstrapValues(int B_, int Q_, int P_, std::size_t E_)
        : B(B_), Q(Q_), P(P_), E(E_), pairs(static_cast<std::size_t>(B) * Q), dj(static_cast<std::size_t>(B) * P),
          delta(static_cast<std::size_t>(B)), allPairs(static_cast<std::size_t>(B), 0),
          gaveTree(static_cast<std::size_t>(B), 0), held(static_cast<std::size_t>(B) * E, 0) {}

    // The interval of the values all[r * stride + k] of the replicates that gave one.
    Interval interval(const std::vector<double>& all, int stride, int k, std::vector<double>& v) const {
        v.clear();
        for (int r = 0; r < B; ++r) {
            const double x = all[static_cast<std::size_t>(r) * stride + k];
            if (x >= 0.0) v.push_back(x);
        }
        return PercentileInterval(v);
    }
};

// How often each locus is drawn in the replicates first .. first + nb - 1:
// times[l * kBatch + k] for replicate first + k, l = 1 .. L.
void DrawLoci(std::uint32_t seed, int first, int nb, int L, std::vector<double>& times) {
    std::fill(times.begin(), times.end(), 0.0);
    double* c = times.data();
    for (int k = 0; k < nb; ++k) {
        ReplicateDraws draws(seed, static_cast<std::uint32_t>(first + k), 0);
        for (int i = 0; i < L; ++i) c[(1 + draws.index(static_cast<std::size_t>(L))) * kBatch + k] += 1.0;
    }
}

// The means over the drawn loci of every pair's do, every population's Dj and δ, for the
// replicates of a batch.
void BatchMeans(const DistanceTable& t, const TotalDifferentiation& td, const double* times, int L, int first, int nb,
                BootstrapValues& x) {
    double means[kBatch];
    for (int q = 1; q <= x.Q; ++q) {
        WeightedMeans(t.d.row(q), times, L, means);
        for (int k = 0; k < nb; ++k) x.pairs[static_cast<std::size_t>(first + k) * x.Q + q - 1] = means[k];
    }
    for (int p = 1; p <= x.P; ++p) {
        WeightedMeans(td.dj.row(p), times, L, means);
        for (int k = 0; k < nb; ++k) x.dj[static_cast<std::size_t>(first + k) * x.P + p - 1] = means[k];
    }
    WeightedMeans(td.delta.data(), times, L, means);
    for (int k = 0; k < nb; ++k) x.delta[first + k] = means[k];
}

// The tree of replicate r's mean do, built where every pair had a value, and which of the
// point tree's inner edges it holds.
void ReplicateTree(const DistanceMatrix& shape, TreeMethod method, const InnerEdges& edges, int r,
                   BootstrapValues& x) {
    const double* pv = x.pairs.data() + static_cast<std::size_t>(r) * x.Q;
    bool every = true;
    for (int q = 0; q < x.Q; ++q) every = every && pv[q] >= 0.0;
    x.allPairs[r] = every;
    if (method == TreeMethod::None || !every) return;
    const int n = shape.size();
    DistanceMatrix m;
    m.names = shape.names;
    m.mean.assign(static_cast<std::size_t>(n) * n, 0.0);
    m.loci.assign(static_cast<std::size_t>(n) * n, 1);
    int q = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            m.mean[static_cast<std::size_t>(i) * n + j] = m.mean[static_cast<std::size_t>(j) * n + i] = pv[q++];
    const std::vector<Split> splits = SortedSplits(BuildTree(m, method));
    x.gaveTree[r] = 1;
    for (std::size_t e = 0; e < x.E; ++e)
        x.held[static_cast<std::size_t>(r) * x.E + e] = std::binary_search(splits.begin(), splits.end(), edges.splits[e]);
}

// The support in percent, rounded half up in whole numbers, of each inner edge of the point
// tree: the share of the replicates' trees that hold its split.
void SetSupport(const BootstrapValues& x, const InnerEdges& edges, Tree& point) {
    int trees = 0;
    for (int r = 0; r < x.B; ++r) trees += x.gaveTree[r];
    for (std::size_t e = 0; e < x.E; ++e) {
        int h = 0;
        for (int r = 0; r < x.B; ++r) h += x.gaveTree[r] && x.held[static_cast<std::size_t>(r) * x.E + e];
        point.nodes[edges.nodes[e]].support = trees > 0 ? (200 * h + trees) / (2 * trees) : -1;
    }
}

// The intervals of every pair, every mean Dj and δ, and the replicates without a tree.
BootstrapResult Intervals(const BootstrapValues& x) {
    BootstrapResult res;
    std::vector<double> v;
    for (int q = 0; q < x.Q; ++q) res.pairs.push_back(x.interval(x.pairs, x.Q, q, v));
    res.meanDj.resize(static_cast<std::size_t>(x.P) + 1);
    for (int p = 1; p <= x.P; ++p) res.meanDj[p] = x.interval(x.dj, x.P, p - 1, v);
    res.delta = x.interval(x.delta, 1, 0, v);
    for (int r = 0; r < x.B; ++r) res.withoutTree += !x.allPairs[r];
    return res;
}

}  // namespace

BootstrapResult BootstrapLoci(const Workspace& ws, const TotalDifferentiation& td, const BootstrapOptions& o,
                              Tree* point) {
    const DistanceTable& t = ws.AbstandDo;
    const int Q = t.d.rows() > 0 ? t.d.rows() - 1 : 0;
    const int L = t.d.cols() > 0 ? t.d.cols() - 1 : 0;
    const int P = td.dj.rows() > 0 ? td.dj.rows() - 1 : 0;
    const int B = std::max(o.replicates, 0);
    const DistanceMatrix shape = MeanDistanceMatrix(ws);
    const TreeMethod method = point ? o.tree : TreeMethod::None;
    const InnerEdges edges(method != TreeMethod::None ? point : nullptr);
    BootstrapValues x(B, Q, P, edges.size());
    const unsigned threads = o.threads ? o.threads : static_cast<unsigned>(ThreadCount());
    std::vector<std::vector<double>> times(threads, std::vector<double>(static_cast<std::size_t>(kBatch) * (L + 1)));

    const bool complete = RunReplicates(B, kBatch, threads, o.progress, [&](int first, int last, unsigned worker) {
        DrawLoci(o.seed, first, last - first, L, times[worker]);
        BatchMeans(t, td, times[worker].data(), L, first, last - first, x);
        for (int r = first; r < last; ++r) ReplicateTree(shape, method, edges, r, x);
    });
    if (!complete) {
        BootstrapResult res;
        res.cancelled = true;
        return res;
    }
    BootstrapResult res = Intervals(x);
    if (method != TreeMethod::None) SetSupport(x, edges, *point);
    return res;
}

namespace {

// The genotypes of the selected loci, shaped for counting alleles under many assignments
// of sample rows to populations: per locus and sample row (in file order) the four copies
// as dense allele numbers, one byte each, or kMissing.
struct SampleGenotypes {
    static constexpr std::uint32_t kMissing = 0xFFFFFFFFu;
    int P = 0, L = 0, R = 0;
    std::vector<int> K;                 // [l]: allele numbers at locus l (l = 1..L)
    std::vector<std::uint32_t> code;    // [(l - 1) * R + row]
    std::vector<int> blockOf;           // [position]: population (1..P) whose block holds it

    explicit SampleGenotypes(const Workspace& ws) {
        P = std::max(ws.populationCount(), 0);
        L = std::max<int>(ws.AuswahlAnzahl, 0);
        std::vector<std::int32_t> rows;
        for (int p = 1; p <= P; ++p) {
            const std::int32_t r1 = StrToInt(ws.StringGrid2.cell(1, p));
            const std::int32_t r2 = StrToInt(ws.StringGrid2.cell(2, p));
            for (std::int32_t r = r1; r <= r2; ++r) {
                rows.push_back(r);
                blockOf.push_back(p);
            }
        }
        R = static_cast<int>(rows.size());
        K.assign(static_cast<std::size_t>(L) + 1, 0);
        code.assign(static_cast<std::size_t>(L) * R, kMissing);
        int number[256];
        for (int l = 1; l <= L; ++l) {
            std::fill(std::begin(number), std::end(number), -1);
            int k = 0;
            const int col = ws.locusColumn(l);
            for (int t = 0; t < R; ++t) {
                const std::string_view g = TrimLeadingBlanks(ws.StringGrid1.cell(col, rows[t]));
                if (IsMissing(g) || g.size() < 4) continue;
                std::uint32_t packed = 0;
                for (int a = 0; a < 4; ++a) {
                    int& id = number[static_cast<unsigned char>(g[a])];
                    if (id < 0) id = k++;
                    packed |= static_cast<std::uint32_t>(id) << (8 * a);
                }
                code[static_cast<std::size_t>(l - 1) * R + t] = packed;
            }
            K[l] = k;
        }
    }
};

// The scratch of one worker of the permutation test.
struct PermutationScratch {
    std::vector<int> order, counts, copies;
    std::vector<double> dj, sumDj;
    std::vector<int> lociDj;
    ComplementsFromTotal complements;
};

// A permuted value counts as reaching the observed one when it is larger or equal within
// a relative 1e-12; no value does not.
inline bool Reaches(double permuted, double observed) {
    return permuted >= 0.0 && observed >= 0.0 && permuted >= observed - 1e-12 * observed;
}

// The sample rows of permutation r: order[t] is the row that takes position t (a
// Fisher-Yates shuffle of the rows in file order).
void ShuffleRows(std::uint32_t seed, int r, int R, std::vector<int>& order) {
    order.resize(static_cast<std::size_t>(R));
    for (int i = 0; i < R; ++i) order[i] = i;
    ReplicateDraws draws(seed, static_cast<std::uint32_t>(r), 1);
    for (int i = R - 1; i >= 1; --i) std::swap(order[i], order[draws.index(static_cast<std::size_t>(i) + 1)]);
}

// The allele counts of every population at locus l with the rows in the given order:
// counts[p * K + a] and copies[p].
void CountPermutedLocus(const SampleGenotypes& g, int l, const std::vector<int>& order, PermutationScratch& s) {
    const int P = g.P, R = g.R, K = g.K[l];
    std::fill(s.counts.begin(), s.counts.begin() + static_cast<std::ptrdiff_t>(P + 1) * K, 0);
    std::fill(s.copies.begin(), s.copies.end(), 0);
    const std::uint32_t* codes = g.code.data() + static_cast<std::size_t>(l - 1) * R;
    for (int t = 0; t < R; ++t) {
        const std::uint32_t x = codes[order[t]];
        if (x == SampleGenotypes::kMissing) continue;
        const int p = g.blockOf[t];
        int* c = s.counts.data() + static_cast<std::size_t>(p) * K;
        ++c[x & 0xFF];
        ++c[(x >> 8) & 0xFF];
        ++c[(x >> 16) & 0xFF];
        ++c[x >> 24];
        s.copies[p] += 4;
    }
}

// One permutation: every locus counted with the rows shuffled, its Dj and δ, their means
// over the loci with a value compared with the observed ones; hit[p] and hit[0] (δ) count
// those that reach them.
void RunPermutation(const SampleGenotypes& g, const TotalDifferentiation& td, std::uint32_t seed, int r, int Kmax,
                    PermutationScratch& s, std::vector<int>& hit) {
    const int P = g.P;
    ShuffleRows(seed, r, g.R, s.order);
    s.counts.resize(static_cast<std::size_t>(P + 1) * Kmax);
    s.copies.resize(static_cast<std::size_t>(P) + 1);
    s.dj.resize(static_cast<std::size_t>(P) + 1);
    s.sumDj.assign(static_cast<std::size_t>(P) + 1, 0.0);
    s.lociDj.assign(static_cast<std::size_t>(P) + 1, 0);
    double sumDelta = 0.0;
    int lociDelta = 0;
    for (int l = 1; l <= g.L; ++l) {
        CountPermutedLocus(g, l, s.order, s);
        const double delta =
            DifferentiationFromCounts(s.counts.data(), s.copies.data(), P, g.K[l], td.weights, s.complements, s.dj.data());
        for (int p = 1; p <= P; ++p)
            if (s.dj[p] >= 0.0) {
                s.sumDj[p] += s.dj[p];
                ++s.lociDj[p];
            }
        if (delta >= 0.0) {
            sumDelta += delta;
            ++lociDelta;
        }
    }
    for (int p = 1; p <= P; ++p) hit[p] += s.lociDj[p] > 0 && Reaches(s.sumDj[p] / s.lociDj[p], td.meanDj[p]);
    hit[0] += lociDelta > 0 && Reaches(sumDelta / lociDelta, td.meanDelta);
}

}  // namespace

PermutationResult PermutationTest(const Workspace& ws, const TotalDifferentiation& td, const PermutationOptions& o) {
    const SampleGenotypes g(ws);
    const int P = g.P;
    const int B = std::max(o.permutations, 0);
    int Kmax = 1;
    for (int l = 1; l <= g.L; ++l) Kmax = std::max(Kmax, g.K[l]);

    const unsigned threads = o.threads ? o.threads : static_cast<unsigned>(ThreadCount());
    std::vector<PermutationScratch> scratch(threads);
    // Per worker: how many permutations reached the observed value, [p] and [0] for δ.
    std::vector<std::vector<int>> reached(threads, std::vector<int>(static_cast<std::size_t>(P) + 1, 0));
    const bool complete = RunReplicates(B, 1, threads, o.progress, [&](int r, int, unsigned worker) {
        RunPermutation(g, td, o.seed, r, Kmax, scratch[worker], reached[worker]);
    });

    PermutationResult res;
    res.cancelled = !complete;
    if (!complete) return res;
    auto pValue = [&](int k, double observed) {
        if (observed < 0.0) return kNoData;
        int h = 0;
        for (const std::vector<int>& w : reached) h += w[k];
        return (1.0 + h) / (B + 1.0);
    };
    res.meanDj.assign(static_cast<std::size_t>(P) + 1, kNoData);
    for (int p = 1; p <= P; ++p) res.meanDj[p] = pValue(p, td.meanDj[p]);
    res.delta = pValue(0, td.meanDelta);
    return res;
}

}  // namespace dv
