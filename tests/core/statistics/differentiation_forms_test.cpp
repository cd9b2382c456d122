// The two ways of forming the complement that Dj reads: the plain one (the others added up,
// ComplementOfOthers, in Differentiation) and the fast one of the permutation test (the total
// less the population, ComplementsFromTotal, in DifferentiationFromCounts). Values worked by
// hand; on random loci of many shapes the complements agree within a few ulps; where every
// sum is exact, the Dj and δ agree bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "statistics/differentiation.h"
#include "statistics/no_data.h"

namespace dv {
namespace {

::testing::AssertionResult SameBits(double a, double b) {
    if (std::memcmp(&a, &b, sizeof a) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " != " << b << " (difference " << a - b << ")";
}

// One locus as counts of P populations (counts[p * K + a], p = 1 .. P, row 0 unused), and the
// same locus as the plain formula reads it: each population's alleles in an order of first
// appearance of its own, with their frequencies count / copies.
struct CountedLocus {
    int P = 0, K = 0;
    std::vector<int> counts, copies;
    std::vector<std::vector<int>> alleles;
    std::vector<std::vector<double>> frequencies;
    std::vector<PopulationAtLocus> populations;  // [p - 1]
    std::vector<double> weights;                 // [p - 1]: copies, for size weights

    CountedLocus(int P_, int K_) : P(P_), K(K_), counts(static_cast<size_t>(P + 1) * K, 0), copies(P + 1, 0) {}

    int withData() const {
        return static_cast<int>(std::count_if(copies.begin() + 1, copies.end(), [](int c) { return c > 0; }));
    }

    // Builds the plain formula's view from the counts; the entry order of each population is
    // a shuffle of its alleles.
    void view(std::mt19937& rng) {
        alleles.assign(P, {});
        frequencies.assign(P, {});
        for (int p = 1; p <= P; ++p) {
            for (int a = 0; a < K; ++a)
                if (counts[p * K + a] > 0) alleles[p - 1].push_back(a);
            std::shuffle(alleles[p - 1].begin(), alleles[p - 1].end(), rng);
            for (int a : alleles[p - 1]) frequencies[p - 1].push_back(static_cast<double>(counts[p * K + a]) / copies[p]);
        }
        populations.clear();
        weights.clear();
        for (int p = 0; p < P; ++p) {
            populations.push_back(PopulationAtLocus{alleles[p], frequencies[p]});
            weights.push_back(copies[p + 1]);
        }
    }
};

// Copies of population p spread over the K alleles at random, a few alleles common.
void Fill(std::mt19937& rng, CountedLocus& x, int p, int copies, int alleles) {
    std::uniform_int_distribution<int> allele(0, std::max(0, std::min(alleles, x.K) - 1));
    std::vector<int> perm(x.K);
    std::iota(perm.begin(), perm.end(), 0);
    std::shuffle(perm.begin(), perm.end(), rng);
    for (int i = 0; i < copies; ++i) ++x.counts[p * x.K + perm[allele(rng)]];
    x.copies[p] = copies;
}

TEST(DifferentiationForms, FromCountsByHand) {
    // The locus of Statistics.DifferentiationByHand as counts: 1: allele 0 four times;
    // 2: allele 1 eight times; 3: six of each; 4: no data.
    CountedLocus x(4, 2);
    x.counts = {0, 0, 4, 0, 0, 8, 6, 6, 0, 0};
    x.copies = {0, 4, 8, 12, 0};
    ComplementsFromTotal complements;
    std::vector<double> dj(5);

    // Equal weights: the total of allele 0 is 1 + 0 + 0.5 = 1.5, of allele 1 1.5; less 1's
    // share: 0.5 and 1.5 over 2 others: Dj1 = (|1 - 0.25| + |0 - 0.75|) / 2 = 0.75; Dj2 = 0.75;
    // Dj3 = 0; δ = 0.5.
    double delta = DifferentiationFromCounts(x.counts.data(), x.copies.data(), 4, 2, DjWeights::Equal, complements,
                                             dj.data());
    EXPECT_EQ(complements.rest(1, 0), 0.5);
    EXPECT_EQ(complements.rest(1, 1), 1.5);
    EXPECT_EQ(complements.divisor(1), 2.0);
    EXPECT_EQ(std::vector<double>(dj.begin() + 1, dj.end()), (std::vector<double>{0.75, 0.75, 0.0, kNoData}));
    EXPECT_EQ(delta, 0.5);

    // Size weights: totals 10 and 14 copies; 1's complement 6 and 14 of 20 copies: Dj1 =
    // (0.7 + 0.7) / 2 = 0.7; 2's 10 and 6 of 16: Dj2 = (0.625 + 0.625) / 2 = 0.625; 3's 4 and 8
    // of 12: Dj3 = 1/6; δ = (4 · 0.7 + 8 · 0.625 + 12 / 6) / 24 = 9.8 / 24.
    delta = DifferentiationFromCounts(x.counts.data(), x.copies.data(), 4, 2, DjWeights::Size, complements, dj.data());
    EXPECT_EQ(complements.rest(1, 0), 6.0);
    EXPECT_EQ(complements.rest(2, 0), 10.0);
    EXPECT_EQ(complements.divisor(3), 12.0);
    EXPECT_DOUBLE_EQ(dj[1], 0.7);
    EXPECT_DOUBLE_EQ(dj[2], 0.625);
    EXPECT_DOUBLE_EQ(dj[3], 1.0 / 6.0);
    EXPECT_EQ(dj[4], kNoData);
    EXPECT_DOUBLE_EQ(delta, 9.8 / 24);

    // One population with data has no complement, and the locus no δ.
    CountedLocus one(2, 1);
    one.counts = {0, 4, 0};
    one.copies = {0, 4, 0};
    delta = DifferentiationFromCounts(one.counts.data(), one.copies.data(), 2, 1, DjWeights::Equal, complements, dj.data());
    EXPECT_EQ(dj[1], kNoData);
    EXPECT_EQ(dj[2], kNoData);
    EXPECT_EQ(delta, kNoData);
}

// Shapes of random loci: populations, allele numbers, the most alleles one population has,
// copies per population (drawn from 1 .. copies), and the share of populations without data.
struct Shape {
    int P, K, alleles, copies;
    double empty;
};

const std::vector<Shape> kRandomShapes = {{2, 2, 2, 8, 0.0},     {3, 6, 4, 40, 0.2},   {9, 12, 6, 400, 0.1},
                                          {20, 6, 6, 200, 0.0},   {40, 30, 10, 100, 0.3}, {60, 150, 40, 4000, 0.2},
                                          {5, 1, 1, 12, 0.4},    {100, 4, 3, 20, 0.5}};

TEST(DifferentiationForms, ComplementsFromTheTotalEqualTheSumOfTheOthersWithinUlps) {
    // The total less a population rounds once per population added and once in the
    // subtraction; the sum of the others once per population added (and, with size
    // weights, every w_k f_k = copies · (count / copies) once more). Both stay within a few
    // rounding steps of the exact sum, which is at most the total T of the allele: the two
    // differ by at most kUlps units of T's last place, DBL_EPSILON · T. Dj is a sum of K
    // differences of complement over divisor, so it differs by at most the complements'
    // difference over the divisor, and a rounding step per allele of a sum at most 1.
    constexpr double kUlps = 4.0;
    std::mt19937 rng(20240612);
    double largest = 0.0;  // the largest difference seen, in units of DBL_EPSILON · T
    int compared = 0;
    for (const Shape& shape : kRandomShapes)
        for (int locus = 0; locus < 40; ++locus) {
            CountedLocus x(shape.P, shape.K);
            std::uniform_int_distribution<int> copies(1, shape.copies);
            std::bernoulli_distribution empty(shape.empty);
            for (int p = 1; p <= shape.P; ++p)
                if (!empty(rng)) Fill(rng, x, p, copies(rng), shape.alleles);
            x.view(rng);
            if (x.withData() < 2) continue;
            for (const DjWeights w : {DjWeights::Equal, DjWeights::Size}) {
                const std::span<const double> weights =
                    w == DjWeights::Size ? std::span<const double>(x.weights) : std::span<const double>();
                ComplementsFromTotal fast;
                std::vector<double> djFast(shape.P + 1), djPlain(shape.P);
                DifferentiationFromCounts(x.counts.data(), x.copies.data(), shape.P, shape.K, w, fast, djFast.data());
                Differentiation(x.populations, shape.K, weights, djPlain);
                ComplementOfOthers plain(shape.K);
                for (int j = 1; j <= shape.P; ++j) {
                    if (x.copies[j] == 0) {
                        EXPECT_EQ(djFast[j], kNoData);
                        continue;
                    }
                    plain.form(x.populations, weights, static_cast<size_t>(j - 1));
                    double complementError = 0.0;
                    for (int a = 0; a < shape.K; ++a) {
                        double T = 0.0;  // the allele's total, exactly as integers or fractions allow
                        for (int p = 1; p <= shape.P; ++p)
                            if (x.copies[p] > 0)
                                T += w == DjWeights::Size ? x.counts[p * shape.K + a]
                                                          : static_cast<double>(x.counts[p * shape.K + a]) / x.copies[p];
                        const double d = std::fabs(fast.rest(j, a) - plain.rest()[a]);
                        EXPECT_LE(d, kUlps * DBL_EPSILON * T) << shape.P << " " << shape.K << " " << j << " " << a;
                        if (T > 0.0) largest = std::max(largest, d / (DBL_EPSILON * T));
                        EXPECT_EQ(fast.own(j, a), plain.own()[a]);
                        complementError += d;
                        ++compared;
                    }
                    const double divisor = fast.divisor(j);
                    EXPECT_NEAR(djFast[j], djPlain[j - 1], complementError / divisor + shape.K * DBL_EPSILON)
                        << shape.P << " " << shape.K << " " << j;
                }
            }
        }
    EXPECT_GT(compared, 10000);
    EXPECT_GT(largest, 0.0);  // the two ways do round differently on such data
}

// Loci on which every sum either way is exact: frequencies count / copies with copies a
// power of two, complements of 1, 2, 4 or 8 populations (equal weights divide by that
// number), and with size weights the same copies in every population with data, so that
// W - w_j is a power of two too. The total less the population is then exactly the sum of
// the others, every difference and quotient exact, and their sums in any order the same.
struct ExactShape {
    int withData, empty, K, alleles;
    bool sameCopies;
};

const std::vector<ExactShape> kExactShapes = {{2, 0, 2, 2, false}, {3, 1, 6, 4, false},  {5, 2, 12, 6, false},
                                              {9, 3, 20, 8, false}, {2, 1, 40, 40, true}, {3, 0, 6, 4, true},
                                              {5, 4, 12, 6, true},  {9, 0, 30, 10, true}};

TEST(DifferentiationForms, ExactCountsGiveThePlainFormulasBitsFromTheTotal) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> exponent(2, 7);  // copies 4 .. 128
    for (const ExactShape& shape : kExactShapes)
        for (int locus = 0; locus < 50; ++locus) {
            const int P = shape.withData + shape.empty;
            CountedLocus x(P, shape.K);
            std::vector<int> order(P);
            std::iota(order.begin(), order.end(), 1);
            std::shuffle(order.begin(), order.end(), rng);  // populations without data anywhere
            const int shared = 1 << exponent(rng);
            for (int i = 0; i < shape.withData; ++i)
                Fill(rng, x, order[i], shape.sameCopies ? shared : 1 << exponent(rng), shape.alleles);
            x.view(rng);
            for (const DjWeights w : {DjWeights::Equal, DjWeights::Size}) {
                if (w == DjWeights::Size && !shape.sameCopies) continue;
                const std::span<const double> weights =
                    w == DjWeights::Size ? std::span<const double>(x.weights) : std::span<const double>();
                ComplementsFromTotal fast;
                std::vector<double> djFast(P + 1), djPlain(P);
                const double deltaFast =
                    DifferentiationFromCounts(x.counts.data(), x.copies.data(), P, shape.K, w, fast, djFast.data());
                Differentiation(x.populations, shape.K, weights, djPlain);
                ComplementOfOthers plain(shape.K);
                for (int j = 1; j <= P; ++j) {
                    EXPECT_TRUE(SameBits(djFast[j], djPlain[j - 1])) << P << " " << shape.K << " " << j;
                    if (x.copies[j] == 0) continue;
                    plain.form(x.populations, weights, static_cast<size_t>(j - 1));
                    for (int a = 0; a < shape.K; ++a)
                        EXPECT_TRUE(SameBits(fast.rest(j, a), plain.rest()[a])) << P << " " << j << " " << a;
                }
                const double deltaPlain = TotalDifferentiationAtLocus(djPlain, x.weights, w);
                EXPECT_TRUE(SameBits(deltaFast, deltaPlain)) << P << " " << shape.K;
                EXPECT_GE(deltaFast, 0.0);
            }
        }
}

}  // namespace
}  // namespace dv
