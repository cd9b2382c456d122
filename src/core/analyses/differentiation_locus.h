#pragma once
// Dj of every population at one locus, from the locus' allele view: the plain formula
// (statistics/differentiation.h) for any weights, and for equal weights at a locus of up to
// 64 allele values a dense way of its own that gives the same numbers bit for bit. A
// template over the allele view, so that the analysis on the allelic structure and the
// resampling on permuted samples run the same arithmetic.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "genotype_data/workspace.h"
#include "statistics/differentiation.h"

namespace dv {

// Locus: K(), hasData(p), count(p), ids(p), freqs(p), dense(p) as LocusAllele has them.
class DjAtLocus {
public:
    // out[p] for p = 1 .. P: Dj, or kNoData where p has no data or no other population
    // has. weights: nullptr for equal weights, else weights[p] for p = 1 .. P.
    template <class Locus>
    void compute(const Locus& loc, int P, const double* weights, double* out) {
        const int K = loc.K();
        if (!weights && K <= kDenseUpTo) {
            withData_.clear();
            for (int p = 1; p <= P; ++p)
                if (loc.hasData(p)) withData_.push_back(p);
            listedBy_.assign(static_cast<size_t>(K), 0);
            equalWeights(loc, P, static_cast<int>(withData_.size()) - 1, out);
            return;
        }
        populations_.resize(static_cast<size_t>(P));
        for (int p = 1; p <= P; ++p)
            populations_[p - 1] = PopulationAtLocus{std::span<const int>(loc.ids(p), static_cast<size_t>(loc.count(p))),
                                                    std::span<const double>(loc.freqs(p), static_cast<size_t>(loc.count(p)))};
        const auto n = static_cast<size_t>(P);
        Differentiation(populations_, K, weights ? std::span<const double>(weights + 1, n) : std::span<const double>(),
                        std::span<double>(out + 1, n));
    }

private:
    // Loci with up to this many allele values take the dense way below.
    static constexpr int kDenseUpTo = 64;

    // Equal weights, the same numbers bit for bit as the plain formula, in
    // O(P * K) per population instead of a walk over the others' entries:
    // - a complement sum adds the others' frequencies in row order; adding the frequency
    //   0.0 of an allele a population lacks leaves a sum of non-negative terms exactly as
    //   it is, so every population may add its whole dense row. The others before j add
    //   up to the running sum of the rows before j, which is formed once; those after j
    //   are added to a copy of it.
    // - the union list is j's alleles in entry order, then the others' alleles that j
    //   lacks in order of first appearance among the others. An allele j lacks first
    //   appears among the others where it first appears at all, and dense numbers are
    //   given in that order, so those alleles follow in ascending number.
    template <class Locus>
    void equalWeights(const Locus& loc, int P, int c, double* out) {
        const int K = loc.K();
        const int m = static_cast<int>(withData_.size());
        // The dense rows padded to a width W that is a multiple of four, so that the sums
        // below run over a fixed width.
        const int W = (K + 3) & ~3;
        formRunningSums(loc, K, W);
        rest_.resize(std::max(rest_.size(), static_cast<size_t>(W)));
        const double divisor = static_cast<double>(c);
        int t = 0;  // position of j among the populations with data
        for (int j = 1; j <= P; ++j) {
            if (!loc.hasData(j)) {
                out[j] = kNoData;
                continue;
            }
            if (c == 0) {
                out[j] = kNoData;
                ++t;
                continue;
            }
            complementSum(t, m, W);
            out[j] = distanceToRest(loc, j, K, divisor);
            ++t;
        }
    }

    // The dense rows of the populations with data into rows_, each padded with zeros to
    // the width W, and their running sums into before_ (row t: the sum of the first t rows).
    template <class Locus>
    void formRunningSums(const Locus& loc, int K, int W) {
        const int m = static_cast<int>(withData_.size());
        const size_t w = static_cast<size_t>(W);
        rows_.assign(static_cast<size_t>(m) * w, 0.0);
        for (int t = 0; t < m; ++t) {
            const double* row = loc.dense(withData_[t]);
            std::copy(row, row + K, rows_.begin() + static_cast<std::ptrdiff_t>(t * w));
        }
        before_.assign(static_cast<size_t>(m + 1) * w, 0.0);
        for (int t = 0; t < m; ++t) {
            const double* __restrict row = rows_.data() + static_cast<size_t>(t) * w;
            const double* __restrict previous = before_.data() + static_cast<size_t>(t) * w;
            double* __restrict next = before_.data() + static_cast<size_t>(t + 1) * w;
            for (int id = 0; id < W; ++id) next[id] = previous[id] + row[id];
        }
    }

    // The complement sum of the population at position t among the m with data into
    // rest_: the running sum of the rows before it, then the rows after it added in order.
    void complementSum(int t, int m, int W) {
        const size_t w = static_cast<size_t>(W);
        double* rest = rest_.data();
        const double* beforeJ = before_.data() + static_cast<size_t>(t) * w;
        std::copy(beforeJ, beforeJ + W, rest);
        switch (W) {
            case 4: addRows<4>(rest, rows_.data(), t + 1, m); break;
            case 8: addRows<8>(rest, rows_.data(), t + 1, m); break;
            case 12: addRows<12>(rest, rows_.data(), t + 1, m); break;
            case 16: addRows<16>(rest, rows_.data(), t + 1, m); break;
            default:
                for (int u = t + 1; u < m; ++u) {
                    const double* row = rows_.data() + static_cast<size_t>(u) * w;
                    for (int id = 0; id < W; ++id) rest[id] = rest[id] + row[id];
                }
        }
    }

    // Dj of population j against the complement sum in rest_ over divisor others: j's
    // alleles in entry order, then the others' alleles j lacks in ascending number.
    template <class Locus>
    double distanceToRest(const Locus& loc, int j, int K, double divisor) {
        const double* rest = rest_.data();
        const double* denseJ = loc.dense(j);
        const int* idsJ = loc.ids(j);
        double s = 0.0;
        for (int a = 0, n = loc.count(j); a < n; ++a) {
            const int id = idsJ[a];
            listedBy_[id] = static_cast<unsigned>(j);
            s = s + std::fabs(denseJ[id] - rest[id] / divisor);
        }
        for (int id = 0; id < K; ++id)
            if (listedBy_[id] != static_cast<unsigned>(j)) s = s + std::fabs(denseJ[id] - rest[id] / divisor);
        return s / 2;
    }

    // Adds rows from .. to - 1 of a matrix W wide to rest, row after row, in registers.
    template <int W>
    static void addRows(double* __restrict rest, const double* __restrict rows, int from, int to) {
        double r[W];
        for (int id = 0; id < W; ++id) r[id] = rest[id];
        for (int u = from; u < to; ++u) {
            const double* z = rows + static_cast<size_t>(u) * W;
            for (int id = 0; id < W; ++id) r[id] = r[id] + z[id];
        }
        for (int id = 0; id < W; ++id) rest[id] = r[id];
    }

    std::vector<double> rows_;    // dense rows of the populations with data, padded
    std::vector<double> before_;  // running sums of the dense rows of the populations with data
    std::vector<unsigned> listedBy_;  // dense number -> population j whose sum holds it
    std::vector<double> rest_;        // dense number -> complement sum of its frequencies
    std::vector<int> withData_;       // populations with data at the locus, in row order
    std::vector<PopulationAtLocus> populations_;  // the plain formula's view of the locus
};

}  // namespace dv
