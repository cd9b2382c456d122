#pragma once
// How sure the point estimates are: a bootstrap over loci (intervals of the mean do of
// every pair, of every mean Dj and of δ, and the support of the tree's edges) and a
// permutation test of differentiation (individuals shuffled among the populations).
//
// Replicate r draws from std::mt19937_64 seeded with std::seed_seq{seed, r, 0} (bootstrap)
// or {seed, r, 1} (permutations), and maps each draw to an index itself, so the figures
// depend neither on the standard library, nor on the threads, nor on the order in which
// replicates run.
#include <atomic>
#include <cstdint>
#include <random>
#include <vector>

#include "analyses/distance_matrix.h"
#include "analyses/total_differentiation.h"
#include "analyses/tree.h"

namespace dv {

// Shared between the computation and whoever watches it: replicates done so far, and a
// request to stop, which the workers heed between replicates.
struct Progress {
    std::atomic<int> done{0};
    std::atomic<bool> cancel{false};
};

// The draws of one replicate.
class ReplicateDraws {
public:
    ReplicateDraws(std::uint32_t seed, std::uint32_t replicate, std::uint32_t stream);
    // An index in [0, n): ⌊u · n⌋ with u = (x >> 11) · 2⁻⁵³ of the next draw x.
    std::size_t index(std::size_t n);

private:
    std::mt19937_64 engine_;
};

enum class TreeMethod { None, Upgma, NeighborJoining };
Tree BuildTree(const DistanceMatrix& m, TreeMethod method);

// Nearest-rank percentile interval (2.5 %, 97.5 %) of the replicates that gave a value.
struct Interval {
    double low = kNoData;
    double high = kNoData;
    int replicates = 0;
};
Interval PercentileInterval(std::vector<double> values);

struct BootstrapOptions {
    int replicates = 0;
    std::uint32_t seed = 1;
    TreeMethod tree = TreeMethod::None;
    Progress* progress = nullptr;
    unsigned threads = 0;  // 0: one per core
};

struct BootstrapResult {
    std::vector<Interval> pairs;   // the pairs in the order of the distance grid
    std::vector<Interval> meanDj;  // [p], p = 1..P
    Interval delta;                // of the mean δ over loci
    int withoutTree = 0;           // replicates in which a pair had no locus with data
    bool cancelled = false;
};

// ws: after the distance analysis over the selection; td: the differentiation over the same
// selection. With a tree method, point is the tree of the point estimates; its inner edges
// get their support in percent.
BootstrapResult BootstrapLoci(const Workspace& ws, const TotalDifferentiation& td, const BootstrapOptions& o,
                              Tree* point = nullptr);

struct PermutationOptions {
    int permutations = 0;
    std::uint32_t seed = 1;
    Progress* progress = nullptr;
    unsigned threads = 0;
};

struct PermutationResult {
    std::vector<double> meanDj;  // [p], p = 1..P: p-value of the mean Dj; kNoData without an observed value
    double delta = kNoData;  // p-value of the mean δ
    bool cancelled = false;
};

// Whole sample rows are shuffled among the populations, each keeping its number of rows,
// and δ and every mean Dj recomputed under td's weights: p = (1 + permutations with a value
// ≥ the observed) / (B + 1).
PermutationResult PermutationTest(const Workspace& ws, const TotalDifferentiation& td, const PermutationOptions& o);

}  // namespace dv
