// Genetic distance do between every pair of populations: half the sum, over the alleles
// of either population, of the absolute difference of their frequencies.
#include "analyses/distance.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analyses/allele_index.h"
#include "analyses/locus_counts.h"
#include "analyses/result_grid.h"
#include "genotype_data/fresh_memory.h"
#include "genotype_data/memory_budget.h"
#include "genotype_data/workspace.h"

namespace dv {

namespace {

// A function built twice, for processors with AVX2 and for all others; the one for the
// processor at hand is chosen when the program starts.
// Not under the thread checker, whose run-time is not ready when the choice is made.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && !defined(__SANITIZE_THREAD__)
#define DV_ALSO_AVX2 __attribute__((target_clones("avx2", "default")))
#else
#define DV_ALSO_AVX2
#endif

// do of the pairs (i, j), j = i + 1 .. P, at one locus where i has data and at most 64
// allele values occur; written to out[j - i - 1]. The union list of a pair is
// i's alleles in entry order, then j's that i lacks, and each pair's sum runs in that
// order. The pairs are summed side by side: sums[j - i - 1] is the sum of pair (i, j) so
// far, and one allele's frequencies over the populations lie in a run
// (LocusAllele::across, LocusAllele::rankFreqs), so the processor adds several pairs in one
// step; with AVX2 (a second build of this function, chosen when the program starts) four.
// Every pair's sum is the same chain of additions either way.
DV_ALSO_AVX2 void DistancesFrom(const LocusAllele& loc, int i, int P, double* __restrict sums, double* out) {
    const int* idI = loc.ids(i);
    const double* fI = loc.freqs(i);
    const int nI = loc.count(i);
    const std::uint64_t bitsI = loc.mask(i);
    const int n = P - i;  // pairs (i, i + 1) .. (i, P)
    // The sum of pair k: i's alleles, then j's alleles that i lacks, rank after rank of
    // j's alleles, adding 0 (which leaves a sum as it is) for one that i has or where j
    // has no more. All ones where i lacks the allele, else none: the frequency or +0,
    // without a branch.
    auto addI = [&](double s, int a, int k) { return s + std::fabs(fI[a] - loc.across(idI[a])[i + 1 + k]); };
    auto addJ = [&](double s, int r, int k) {
        const std::uint64_t keepMask = static_cast<std::uint64_t>((loc.rankBits(r)[i + 1 + k] & bitsI) != 0) - 1;
        const double v = std::fabs(0.0 - loc.rankFreqs(r)[i + 1 + k]);
        return s + std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) & keepMask);
    };
    // Sixteen pairs at a time kept in registers through all of their additions; the
    // pairs left over with their sums in sums.
    constexpr int kAtOnce = 16;
    int k0 = 0;
    for (; k0 + kAtOnce <= n; k0 += kAtOnce) {
        double s[kAtOnce];
        for (int k = 0; k < kAtOnce; ++k) s[k] = 0.0;
        for (int a = 0; a < nI; ++a)
            for (int k = 0; k < kAtOnce; ++k) s[k] = addI(s[k], a, k0 + k);
        for (int r = 0; r < loc.R(); ++r)
            for (int k = 0; k < kAtOnce; ++k) s[k] = addJ(s[k], r, k0 + k);
        for (int k = 0; k < kAtOnce; ++k) out[k0 + k] = loc.hasData(i + 1 + k0 + k) ? s[k] / 2 : kNoData;
    }
    for (int k = k0; k < n; ++k) sums[k] = 0.0;
    for (int a = 0; a < nI; ++a)
        for (int k = k0; k < n; ++k) sums[k] = addI(sums[k], a, k);
    for (int r = 0; r < loc.R(); ++r)
        for (int k = k0; k < n; ++k) sums[k] = addJ(sums[k], r, k);
    for (int k = k0; k < n; ++k) out[k] = loc.hasData(i + 1 + k) ? sums[k] / 2 : kNoData;
}

// The same for a locus with more allele values than bits: i's alleles are marked in
// marks with the pair number.
void DistancesFromWithMarks(const LocusAllele& loc, int i, int P, int q0, unsigned* marks, double* out) {
    const int* idI = loc.ids(i);
    const double* fI = loc.freqs(i);
    for (int j = i + 1; j <= P; ++j) {
        double& target = out[j - i - 1];
        if (!loc.hasData(j)) {
            target = kNoData;
            continue;
        }
        const unsigned pairNo = static_cast<unsigned>(q0 + (j - i));
        const double* dj = loc.dense(j);
        double s = 0.0;
        for (int a = 0, n = loc.count(i); a < n; ++a) {
            marks[idI[a]] = pairNo;
            s = s + std::fabs(fI[a] - dj[idI[a]]);
        }
        const int* idJ = loc.ids(j);
        const double* fJ = loc.freqs(j);
        for (int a = 0, n = loc.count(j); a < n; ++a)
            if (marks[idJ[a]] != pairNo) s = s + std::fabs(0.0 - fJ[a]);
        target = s / 2;
    }
}

// Backs a fresh table of n values in rows of `width` with memory before the loci fill
// it, each core a contiguous part, where its rows are short: the loci are shared out by
// columns, so with a few pages to a row or less both threads would fault on the same
// pages and wait for each other (long rows are split between the threads as they are
// filled).
void PrefaultTable(double* p, size_t n, size_t width) {
    constexpr size_t kFromBytes = size_t{4} << 20;      // smaller tables fault in quickly enough
    constexpr size_t kShortRow = size_t{16} << 10;  // a few pages
    // Pieces that end at multiples of 2 MB: the system keeps a lock for every 2 MB of
    // pages, so two cores on different pieces never wait for each other's.
    constexpr std::uintptr_t kPiece = std::uintptr_t{2} << 20;
    const size_t bytes = n * sizeof(double);
    if (bytes < kFromBytes || width * sizeof(double) >= kShortRow) return;
    const auto startPos = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t endPos = startPos + bytes;
    const std::uintptr_t firstPieceEnd = (startPos / kPiece + 1) * kPiece;  // the end of piece 1
    const int pieces = 1 + static_cast<int>((endPos - std::min(endPos, firstPieceEnd) + kPiece - 1) / kPiece);
    ParallelFor(1, pieces + 1, [&](int k0, int k1) {
        const std::uintptr_t a = k0 == 1 ? startPos : firstPieceEnd + static_cast<std::uintptr_t>(k0 - 2) * kPiece;
        const std::uintptr_t e = std::min(endPos, firstPieceEnd + static_cast<std::uintptr_t>(k1 - 2) * kPiece);
        if (e > a) PrefaultPages(reinterpret_cast<void*>(a), e - a);
    });
}

// What one thread works a block of loci with: the loci's allele tables, marks for the
// loci with more than 64 allele values, the running sums of DistancesFrom and the pairs
// of one population at the block's loci ([b][pair of i]).
struct DistanceBlock {
    DistanceBlock(int lociPerBlock, int P)
        : loci(lociPerBlock),
          marks(lociPerBlock),
          sums(static_cast<size_t>(P) + 1),
          pairs(static_cast<size_t>(lociPerBlock) * P) {}
    std::vector<LocusAllele> loci;
    std::vector<std::vector<unsigned>> marks;
    std::vector<double> sums;
    std::vector<double> pairs;
};

// Loads the bl loci from l0 on into the block and notes in dataAt ([p][l], rows L + 1
// wide) where each population has data.
void LoadBlock(const Workspace& ws, int P, int L, int l0, int bl, DistanceBlock& block,
               std::vector<unsigned char>& dataAt) {
    for (int b = 0; b < bl; ++b) {
        LocusAllele& loc = block.loci[b];
        loc.load(ws.AllelStruktur, P, l0 + b);
        if (!loc.masksValid()) block.marks[b].assign(static_cast<size_t>(loc.K()), 0);
        for (int p = 1; p <= P; ++p) dataAt[static_cast<size_t>(p) * (L + 1) + l0 + b] = loc.hasData(p);
    }
}

// The do of every pair at the block's loci (l0 .. l0 + bl - 1), into t. The pairs of one
// population are worked out locus by locus into a small buffer and then go to the table
// row by row, each row getting the block's loci in one run: a row's cache lines are then
// fetched once per block, where writing a column down the rows fetched them once per locus.
void DistancesOfBlock(int P, int l0, int bl, DistanceBlock& block, DistanceTable& t) {
    int q0 = 0;  // pairs before (i, i + 1)
    for (int i = 1; i < P; ++i) {
        const int n = P - i;
        for (int b = 0; b < bl; ++b) {
            const LocusAllele& loc = block.loci[b];
            double* column = block.pairs.data() + static_cast<size_t>(b) * P;  // pairs (i, i + 1) .. (i, P) at this locus
            if (!loc.hasData(i)) {
                std::fill(column, column + n, kNoData);
            } else if (loc.masksValid()) {
                DistancesFrom(loc, i, P, block.sums.data(), column);
            } else {
                DistancesFromWithMarks(loc, i, P, q0, block.marks[b].data(), column);
            }
        }
        for (int k = 0; k < n; ++k) {
            double* row = &t.d.at(q0 + 1 + k, l0);
            for (int b = 0; b < bl; ++b) row[b] = block.pairs[static_cast<size_t>(b) * P + static_cast<size_t>(k)];
        }
        q0 += n;
    }
}

// The mean do of every pair over the loci at which both populations have data (dataAt
// as LoadBlock leaves it), in selection order, into t.means, and each pair's number into
// column 0; the pairs shared out over the cores.
void PairMeans(int P, int L, int Q, const std::vector<unsigned char>& dataAt, DistanceTable& t) {
    // Pair (i, i + 1) is number firstPair[i].
    std::vector<int> firstPair(static_cast<size_t>(P) + 1, 1);
    for (int i = 2; i < P; ++i) firstPair[i] = firstPair[i - 1] + (P - i + 1);
    ParallelFor(1, Q + 1, [&](int q0, int q1) {
        int i = static_cast<int>(std::upper_bound(firstPair.begin() + 1, firstPair.begin() + P, q0) - firstPair.begin()) - 1;
        int j = i + 1 + (q0 - firstPair[i]);
        for (int q = q0; q < q1; ++q) {
            const unsigned char* di = dataAt.data() + static_cast<size_t>(i) * (L + 1);
            const unsigned char* dj = dataAt.data() + static_cast<size_t>(j) * (L + 1);
            t.d.at(q, 0) = q;
            double sum = 0.0;
            int m = 0;
            for (int l = 1; l <= L; ++l) {
                if (!di[l] || !dj[l]) continue;
                ++m;
                sum = sum + t.d.at(q, l);
            }
            t.means[q] = m > 0 ? sum / m : kNoData;
            if (++j > P) {
                ++i;
                j = i + 1;
            }
        }
    });
}

// The do of every pair at every locus and their means, into t (sized, row 0 written).
void ComputeDistances(const Workspace& ws, int P, int L, int Q, DistanceTable& t) {
    // The loci in blocks; within a block the pairs in their order (1,2), (1,3) ... (P-1,P).
    // The blocks are shared out over the cores; each locus has its own cells. With many
    // populations a block has fewer loci, so that their allele tables stay in the cache
    // while every pair is done.
    const int lociPerBlock = std::clamp(4096 / (P + 1), 8, 32);
    std::vector<unsigned char> dataAt(static_cast<size_t>(P + 1) * (L + 1), 0);  // [p][l]: n > 0
    const int blocks = (L + lociPerBlock - 1) / lociPerBlock;
    ParallelFor(1, blocks + 1, [&](int k0, int k1) {
        DistanceBlock block(lociPerBlock, P);
        for (int l0 = 1 + (k0 - 1) * lociPerBlock; l0 <= L && l0 < 1 + (k1 - 1) * lociPerBlock;
             l0 += lociPerBlock) {
            const int bl = L - l0 + 1 < lociPerBlock ? L - l0 + 1 : lociPerBlock;
            LoadBlock(ws, P, L, l0, bl, block, dataAt);
            DistancesOfBlock(P, l0, bl, block, t);
        }
    });
    PairMeans(P, L, Q, dataAt, t);
}

}  // namespace

void GenAbstanddo1Click(Workspace& ws) {
    CheckAnalysisSize(ws, MenuAnalysis::Distance);
    UpdateStructure(ws);

    const int P = ws.populationCount() > 0 ? ws.populationCount() : 0;
    const int L = ws.AuswahlAnzahl;
    // Fits an int: the size check above refuses more pairs than a table has rows.
    const int Q = static_cast<int>(static_cast<std::int64_t>(P) * (P - 1) / 2);
    // The table is replaced whole; its storage is reused when it is large enough. Every
    // cell is written below: row 0 here, the others by the loci and the means.
    DistanceTable& t = ws.AbstandDo;
    t.d.resetUnfilled(Q + 1, L + 1);
    const auto width = static_cast<size_t>(L) + 1;
    PrefaultTable(&t.d.at(0, 0), static_cast<size_t>(Q + 1) * width, width);
    std::fill(&t.d.at(0, 0), &t.d.at(0, 0) + (L + 1), 0.0);
    t.means.assign(static_cast<size_t>(Q) + 1, 0.0);
    t.d.at(0, 0) = Q;
    try {
        ComputeDistances(ws, P, L, Q, t);
    } catch (...) {
        t.d.reset(Q + 1, L + 1);  // no undefined cells left behind
        t.d.at(0, 0) = Q;
        throw;
    }
    Zeigendo(ws);
}

void Zeigendo(Workspace& ws) {
    ShowPairTable(ws, ws.StringGrid8, ws.AbstandDo.d, ws.AbstandDo.means);
    ws.viewState.lowerPage = pages::GeneticDistance;
}

}  // namespace dv
