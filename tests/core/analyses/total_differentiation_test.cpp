// Dj under both weights, δ and the means over loci on a hand-worked fixture; the identity
// d0(P_j, P_total) = (1 − c_j) · Dj on random data; gametic heterozygosity.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "analyses/differentiation.h"
#include "analyses/gametic_heterozygosity.h"
#include "analyses/total_differentiation.h"
#include "test_support.h"

namespace dv {
namespace {

// L1: A 3 samples (allele 1 at 5/6), B allele 2 only, C half and half; L2: B without data,
// so A and C alone; L3: only A has data.
Workspace Fixture() {
    // Each inner list is one sample with one code per locus, and a code holds four allele copies.
    // That gives A 10 copies of allele 1 out of 12 at L1.
    return test::MakeWorkspace({"L1", "L2", "L3"},
                               {{"A", {{"1111", "1111", "1212"}, {"1111", "1111", "1212"}, {"1122", "1111", "1212"}}},
                                {"B", {{"2222", "xxxx", "xxxx"}}},
                                {"C", {{"1122", "2222", "xxxx"}}}});
}

TEST(TotalDifferentiation, HandWorkedValuesUnderBothWeights) {
    // Missing results are compared like ordinary numbers, so a cell without data must hold this
    // sentinel and not zero.
    const double NA = kNoData;
    struct Case {
        DjWeights weights;
        double dj[3][3];  // [population][locus]
        double delta[3];
        double meanDj[3];
        double meanDelta;
    };
    const Case cases[] = {
        // Equal: complements (B+C)/2, (A+C)/2, (A+B)/2.
        {DjWeights::Equal,
         {{7.0 / 12, 1, NA}, {2.0 / 3, NA, NA}, {1.0 / 12, 1, NA}},
         {4.0 / 9, 1, NA},
         {19.0 / 24, 2.0 / 3, 13.0 / 24},
         13.0 / 18},
        // Size: A counts 12 copies, B and C 4 each at L1.
        {DjWeights::Size,
         {{7.0 / 12, 1, NA}, {0.75, NA, NA}, {0.125, 1, NA}},
         {0.525, 1, NA},
         {19.0 / 24, 0.75, 0.5625},
         0.7625},
    };
    for (const Case& f : cases) {
        // A fresh workspace for each weighting keeps one run from relying on tables that the other
        // has filled.
        Workspace ws = Fixture();
        const TotalDifferentiation r = ComputeTotalDifferentiation(ws, f.weights);
        for (int p = 1; p <= 3; ++p) {
            for (int l = 1; l <= 3; ++l) EXPECT_NEAR(r.dj.at(p, l), f.dj[p - 1][l - 1], 1e-15) << p << l;
            // Loci without a value are left out of the mean and do not count as zero: B has data
            // at L1 alone, so its mean is its Dj there.
            EXPECT_NEAR(r.meanDj[p], f.meanDj[p - 1], 1e-15) << p;
        }
        // δ averages Dj with the populations' own weights. At L1, Equal gives (7/12 + 2/3 + 1/12)
        // / 3 = 4/9, and Size gives 12/20 · 7/12 + 4/20 · 0.75 + 4/20 · 0.125 = 0.525.
        for (int l = 1; l <= 3; ++l) EXPECT_NEAR(r.delta[l], f.delta[l - 1], 1e-15) << l;
        EXPECT_NEAR(r.meanDelta, f.meanDelta, 1e-15);
    }
}

// A random file: populations of random sizes, some genotypes missing, some loci empty in a
// population.
Workspace RandomWorkspace(unsigned seed, int P, int L) {
    // The raw generator output is reduced with %, not passed through a library distribution, so a
    // seed gives the same genotypes with every standard library.
    std::mt19937 g(seed);
    std::vector<std::string> loci;
    for (int l = 1; l <= L; ++l) loci.push_back("L" + std::to_string(l));
    std::vector<test::Population> pops;
    for (int p = 0; p < P; ++p) {
        test::Population pop{"P" + std::to_string(p + 1), {}};
        const int n = 1 + static_cast<int>(g() % 6);
        std::vector<int> empty(L);
        for (int l = 0; l < L; ++l) empty[l] = g() % 7 == 0;
        for (int s = 0; s < n; ++s) {
            std::vector<std::string> row;
            for (int l = 0; l < L; ++l) {
                std::string code = "xxxx";
                // An empty locus draws nothing here, so changing the conditions or their order
                // shifts all later random values. Loci differ in variety: digits 1 to 2 at l = 0,
                // up to 1 to 5 at l = 3.
                if (!empty[l] && g() % 5 != 0)
                    for (char& c : code) c = static_cast<char>('1' + g() % (2 + l % 4));
                row.push_back(code);
            }
            pop.samples.push_back(row);
        }
        pops.push_back(pop);
    }
    return test::MakeWorkspace(loci, pops);
}

// Exact equality, not a tolerance: both routines must add their terms so that rounding agrees to
// the last bit, and must mark the same cells as lacking data.
TEST(TotalDifferentiation, EqualWeightsGiveTheDifferentiationGridBitForBit) {
    Workspace ws = RandomWorkspace(7, 9, 12);
    GenDifferenzierungDj1Click(ws);
    const TotalDifferentiation r = ComputeTotalDifferentiation(ws, DjWeights::Equal);
    for (int p = 1; p <= 9; ++p)
        for (int l = 1; l <= 12; ++l) EXPECT_EQ(r.dj.at(p, l), ws.DifferenzierungDj.at(p, l)) << p << " " << l;
}

// d0(P_j, P_total) = (1 − c_j) · Dj with P_total = Σ c_k P_k over the populations with data.
TEST(TotalDifferentiation, DistanceFromTheTotalIsTheScaledDj) {
    for (unsigned seed : {1u, 2u, 3u}) {
        Workspace ws = RandomWorkspace(seed, 7, 10);
        for (DjWeights w : {DjWeights::Equal, DjWeights::Size}) {
            const TotalDifferentiation r = ComputeTotalDifferentiation(ws, w);
            // Read after the computation, which brings the allelic structure up to date; the
            // checks below rebuild the total from that same table.
            const StructureTable& s = ws.AllelStruktur;
            for (int l = 1; l <= 10; ++l) {
                // Indexed from 1 like the tables, so slot 0 stays unused; a weight left at 0 marks
                // a population without data.
                std::vector<double> c(8, 0.0);
                double total = 0.0;
                int n = 0;
                for (int p = 1; p <= 7; ++p)
                    if (AlleleCopies(s, p, l) > 0) {
                        c[p] = w == DjWeights::Size ? AlleleCopies(s, p, l) : 1.0;
                        total += c[p];
                        ++n;
                    }
                // A single population has no complement to differ from, so δ must be the sentinel.
                if (n < 2) {
                    EXPECT_EQ(r.delta[l], kNoData);
                    continue;
                }
                std::map<double, double> pooled;
                // Entry 0 is a header, so alleles start at 1; field 0 is the allele value and
                // field 2 its frequency.
                for (int p = 1; p <= 7; ++p)
                    for (int a = 1; a < s.entryCount(p, l); ++a)
                        pooled[s.entry(p, l, a)[0]] += c[p] / total * s.entry(p, l, a)[2];
                for (int p = 1; p <= 7; ++p) {
                    if (c[p] == 0) continue;
                    std::map<double, double> own;
                    for (int a = 1; a < s.entryCount(p, l); ++a) own[s.entry(p, l, a)[0]] = s.entry(p, l, a)[2];
                    double d0 = 0.0;
                    // Walking the pooled alleles is enough: every allele of this population
                    // entered the pool with a positive weight. One it lacks counts with frequency
                    // 0.
                    for (const auto& [allele, f] : pooled) d0 += std::fabs((own.count(allele) ? own[allele] : 0.0) - f);
                    EXPECT_NEAR(d0 / 2, (1 - c[p] / total) * r.dj.at(p, l), 1e-12) << seed << " " << l << " " << p;
                }
            }
        }
    }
}

// Four copies form six pairs. In 1112 three of them are unlike, giving 0.5; in 1213 only the two
// 1s match, giving 5/6. Leading blanks do not count as copies.
TEST(GameticHeterozygosity, ShareOfUnlikePairsOfCopies) {
    struct Case {
        const char* code;
        double h;
    };
    const Case cases[] = {{"1111", 0.0}, {"1112", 0.5}, {"1122", 4.0 / 6}, {"1213", 5.0 / 6}, {"1234", 1.0},
                           {"  2122", 0.5}};
    for (const Case& f : cases) EXPECT_DOUBLE_EQ(GameticHeterozygosityOf(f.code), f.h) << f.code;

    Workspace ws = test::MakeWorkspace({"L1", "L2"}, {{"A", {{"1111", "xxxx"}, {"1122", "xxxx"}}},
                                                      {"B", {{"1234", "1112"}, {"xxxx", "1111"}}}});
    const GameticHeterozygosity g = ComputeGameticHeterozygosity(ws);
    // A: observed (0 + 2/3) / 2, expected 1 − (0.75² + 0.25²); L2 without data.
    EXPECT_DOUBLE_EQ(g.observed.at(1, 1), 1.0 / 3);
    // Expected heterozygosity is taken straight from the frequencies, without a small-sample
    // correction, which would raise 0.375.
    EXPECT_DOUBLE_EQ(g.expected.at(1, 1), 0.375);
    EXPECT_EQ(g.observed.at(1, 2), kNoData);
    EXPECT_EQ(g.expected.at(1, 2), kNoData);
    // Column 0 holds the mean over loci with data; counting the empty L2 as zero would halve it.
    EXPECT_DOUBLE_EQ(g.observed.at(1, 0), 1.0 / 3);
    // B: L1 one individual, L2 (0.5 + 0) / 2 and 1 − ((7/8)² + (1/8)²).
    EXPECT_DOUBLE_EQ(g.observed.at(2, 1), 1.0);
    // Four alleles at 1/4 each give 1 − 4/16; the sample with a missing genotype adds neither
    // copies nor an observed value.
    EXPECT_DOUBLE_EQ(g.expected.at(2, 1), 0.75);
    EXPECT_DOUBLE_EQ(g.observed.at(2, 2), 0.25);
    EXPECT_DOUBLE_EQ(g.expected.at(2, 2), 1 - 50.0 / 64);
    // Both loci count equally, (1 + 0.25) / 2, although L1 rests on one individual and L2 on two.
    EXPECT_DOUBLE_EQ(g.observed.at(2, 0), 0.625);
    EXPECT_DOUBLE_EQ(g.expected.at(2, 0), (0.75 + 14.0 / 64) / 2);
}

}  // namespace
}  // namespace dv
