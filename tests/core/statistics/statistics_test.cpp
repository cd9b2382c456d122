// Each statistic's plain formula against values worked by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "statistics/differentiation.h"
#include "statistics/distance.h"
#include "statistics/diversity.h"
#include "statistics/gametic_heterozygosity.h"
#include "statistics/heterozygosity.h"
#include "statistics/mean_over_loci.h"

namespace dv {
namespace {

// One population at a locus as the tests write it: allele numbers and frequencies.
struct Pop {
    std::vector<int> alleles;
    std::vector<double> f;
    PopulationAtLocus view() const { return PopulationAtLocus{alleles, f}; }
};

std::vector<PopulationAtLocus> Views(const std::vector<Pop>& pops) {
    std::vector<PopulationAtLocus> v;
    for (const Pop& p : pops) v.push_back(p.view());
    return v;
}

TEST(Statistics, WithinPopulationsByHand) {
    struct Case {
        std::vector<double> f;
        double d, diversity, he, gameticExpected;
    };
    const std::vector<Case> cases = {
        // d = 1² = 1; 1/d = 1; He = 1 - 1⁴ = 0; 1 - d = 0.
        {{1.0}, 1.0, 1.0, 0.0, 0.0},
        // d = 2 · 0.25 = 0.5; 1/d = 2; He = 1 - 2 · 0.0625 = 0.875; 1 - d = 0.5.
        {{0.5, 0.5}, 0.5, 2.0, 0.875, 0.5},
        // d = 0.0625 + 0.25 + 0.0625 = 0.375; 1/d = 8/3;
        // He = 1 - (0.00390625 + 0.0625 + 0.00390625) = 0.9296875; 1 - d = 0.625.
        {{0.25, 0.5, 0.25}, 0.375, 8.0 / 3.0, 0.9296875, 0.625},
        // no allele: d = 0, no diversity, no He.
        {{}, 0.0, kNoData, kNoData, 1.0},
    };
    for (const Case& c : cases) {
        const double d = SumOfSquaredFrequencies(c.f);
        EXPECT_EQ(d, c.d) << c.f.size();
        EXPECT_EQ(Diversity(d), c.diversity) << c.f.size();
        EXPECT_EQ(ExpectedHeterozygosity(c.f), c.he) << c.f.size();
        EXPECT_EQ(ExpectedGameticHeterozygosity(c.f), c.gameticExpected) << c.f.size();
    }
    // Ha: 3 heterozygous of 4 genotypes = 0.75; none typed: no data.
    EXPECT_EQ(ObservedHeterozygosity(4, 3), 0.75);
    EXPECT_EQ(ObservedHeterozygosity(0, 0), kNoData);
}

TEST(Statistics, GameticHeterozygosityByHand) {
    struct Case {
        std::string copies;
        double h;
    };
    // Pairs of equal copies among the six: 1111 six (h = 0), 1112 three (h = 1/2),
    // 1122 two (h = 2/3), 1123 one (h = 5/6), 1234 none (h = 1).
    const std::vector<Case> cases = {{"1111", 0.0},       {"1112", 1.0 - 3 / 6.0}, {"1122", 1.0 - 2 / 6.0},
                                     {"1123", 1.0 - 1 / 6.0}, {"1234", 1.0},        {"12345", 1.0}};
    for (const Case& c : cases) EXPECT_EQ(GameticHeterozygosityOfCopies(c.copies), c.h) << c.copies;
    // The mean of 0, 1/2 and 1 over three genotypes: 1.5 / 3 = 0.5.
    EXPECT_EQ(ObservedGameticHeterozygosity(std::vector<double>{0.0, 0.5, 1.0}), 0.5);
    EXPECT_EQ(ObservedGameticHeterozygosity(std::vector<double>{}), kNoData);
}

TEST(Statistics, MeansOverLociByHand) {
    // Arithmetic: 0.25, (no data), 0.75 → (0.25 + 0.75) / 2 = 0.5.
    EXPECT_EQ(MeanOfPresent(std::vector<double>{0.25, kNoData, 0.75}), 0.5);
    EXPECT_EQ(MeanOfPresent(std::vector<double>{kNoData, kNoData}), kNoData);
    EXPECT_EQ(MeanOfPresent(std::vector<double>{}), kNoData);
    // Harmonic: diversities 2 and 4 (d = 0.5 and 0.25) and a locus without data:
    // (1 / 0.75) · 2 = 8/3, the harmonic mean 2 / (1/2 + 1/4).
    HarmonicMeanOverLoci h;
    h.add(0.5, true);
    h.add(0.0, false);
    h.add(0.25, true);
    EXPECT_EQ(h.mean(), (1 / 0.75) * 2);
    EXPECT_EQ(HarmonicMeanOverLoci{}.mean(), kNoData);
    // Carried over two blocks it is the same as over all loci at once.
    MeanOverLoci a, b;
    for (double v : {0.1, 0.2, kNoData, 0.3}) a.add(v);
    for (double v : {0.1, 0.2}) b.add(v);
    MeanOverLoci c = b;
    for (double v : {kNoData, 0.3}) c.add(v);
    EXPECT_EQ(a.mean(), c.mean());
    EXPECT_EQ(a.loci, 3);
}

TEST(Statistics, DistanceByHand) {
    // i: alleles 1, 2 at 0.5; j: 2 at 0.25, 3 at 0.75. U = (1, 2, 3):
    // s = |0.5 - 0| + |0.5 - 0.25| + |0 - 0.75| = 1.5, do = 0.75.
    const Pop i{{1, 2}, {0.5, 0.5}}, j{{2, 3}, {0.25, 0.75}}, none{{}, {}};
    EXPECT_EQ(Distance(i.view(), j.view()), 0.75);
    EXPECT_EQ(Distance(j.view(), i.view()), 0.75);
    EXPECT_EQ(Distance(i.view(), i.view()), 0.0);
    EXPECT_EQ(Distance(Pop{{0}, {1.0}}.view(), Pop{{1}, {1.0}}.view()), 1.0);
    EXPECT_EQ(Distance(i.view(), none.view()), kNoData);
}

TEST(Statistics, DifferentiationByHand) {
    // 1: allele 0; 2: allele 1; 3: alleles 0 and 1 at 0.5; 4: no data.
    const std::vector<Pop> pops = {{{0}, {1.0}}, {{1}, {1.0}}, {{0, 1}, {0.5, 0.5}}, {{}, {}}};
    const std::vector<PopulationAtLocus> v = Views(pops);
    std::vector<double> out(4);
    // Equal weights. Complement of 1: (0 + 0.5) / 2 = 0.25 of allele 0, (1 + 0.5) / 2 =
    // 0.75 of allele 1: Dj = (|1 - 0.25| + |0 - 0.75|) / 2 = 0.75; of 2 likewise 0.75;
    // of 3: 0.5 each, Dj = 0.
    Differentiation(v, 2, {}, out);
    EXPECT_EQ(out, (std::vector<double>{0.75, 0.75, 0.0, kNoData}));
    // δ = (0.75 + 0.75 + 0) / 3 = 0.5.
    EXPECT_EQ(TotalDifferentiationAtLocus(out, {}, DjWeights::Equal), 0.5);

    // Size weights 4, 8, 12. Complement of 1: allele 0: 12 · 0.5 / 20 = 0.3, allele 1:
    // (8 · 1 + 12 · 0.5) / 20 = 0.7; Dj = (0.7 + 0.7) / 2 = 0.7. Of 2: allele 0:
    // (4 + 6) / 16 = 0.625, allele 1: 6 / 16 = 0.375; Dj = (|1 - 0.375| + 0.625) / 2 = 0.625.
    // Of 3: allele 0: 4 / 12 = 1/3, allele 1: 8 / 12 = 2/3; Dj = (1/6 + 1/6) / 2 = 1/6.
    const std::vector<double> w = {4, 8, 12, 0};
    Differentiation(v, 2, w, out);
    EXPECT_DOUBLE_EQ(out[0], 0.7);
    EXPECT_DOUBLE_EQ(out[1], 0.625);
    EXPECT_DOUBLE_EQ(out[2], 1.0 / 6.0);
    EXPECT_EQ(out[3], kNoData);
    // δ = (4 · 0.7 + 8 · 0.625 + 12 / 6) / 24 = 9.8 / 24.
    EXPECT_DOUBLE_EQ(TotalDifferentiationAtLocus(out, w, DjWeights::Size), 9.8 / 24);

    // A single population with data has no complement; δ needs two.
    const std::vector<Pop> one = {{{0}, {1.0}}, {{}, {}}};
    std::vector<double> o2(2);
    Differentiation(Views(one), 1, {}, o2);
    EXPECT_EQ(o2, (std::vector<double>{kNoData, kNoData}));
    EXPECT_EQ(TotalDifferentiationAtLocus(o2, {}, DjWeights::Equal), kNoData);
}

}  // namespace
}  // namespace dv
