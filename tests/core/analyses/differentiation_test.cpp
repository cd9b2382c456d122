// Genetic differentiation Dj of every population against the unweighted pool of the
// others: values, markers, the grid, and the stated order of the sums.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "analyses/differentiation.h"
#include "analyses/distance.h"
#include "variation_test_support.h"

namespace dv {
namespace {

using test::Allele, test::WithStructure, test::ColumnTexts, test::RowTexts, test::RandomStructure;

// Builds allele structures by hand or at random, runs GenDifferenzierungDj1Click on them and
// checks the table DifferenzierungDj, with populations as rows and loci as columns counted from 1,
// and the texts of StringGrid9. With two populations the complement of one is simply the other, so
// both rows must equal the single pair row of the distance table; this test therefore runs
// GenAbstanddo1Click as well, which the others do without. DjAsStated repeats the calculation in
// plain loops, and the last test compares it with the command on random data without any
// tolerance.
TEST(Differentiation, TwoPopulationsGiveTheDistance) {
    const std::vector<std::vector<Allele>> alleles = {
        {{{1, 0.5}, {2, 0.5}}, {{1, 1.0}}, {{4, 0.125}, {5, 0.375}, {6, 0.5}}},
        {{{2, 0.25}, {3, 0.75}}, {{1, 1.0}}, {{6, 0.625}, {4, 0.375}}}};
    Workspace ws = WithStructure({"X", "Y", "Z"}, {"A", "B"}, alleles);
    GenAbstanddo1Click(ws);
    GenDifferenzierungDj1Click(ws);
    for (int l = 1; l <= 3; ++l) {
        EXPECT_EQ(ws.DifferenzierungDj.at(1, l), ws.AbstandDo.d.at(1, l)) << l;
        EXPECT_EQ(ws.DifferenzierungDj.at(2, l), ws.AbstandDo.d.at(1, l)) << l;
    }
    // Alleles 1, 2 and 3 differ by 0.5, 0.25 and 0.75; half of the sum 1.5 is 0.75.
    EXPECT_EQ(ws.DifferenzierungDj.at(1, 1), 0.75);
}

TEST(Differentiation, ComplementIsTheUnweightedMeanOfTheOthers) {
    // 1: allele 1; 2: allele 2; 3: alleles 1 and 2 at 0.5. The complement of 1 holds
    // allele 1 at 0.25 and allele 2 at 0.75.
    Workspace ws = WithStructure({"L"}, {"P1", "P2", "P3"},
                               {{{{1, 1.0}}}, {{{2, 1.0}}}, {{{1, 0.5}, {2, 0.5}}}});
    GenDifferenzierungDj1Click(ws);
    EXPECT_EQ(ws.DifferenzierungDj.at(1, 1), 0.75);
    EXPECT_EQ(ws.DifferenzierungDj.at(2, 1), 0.75);
    // The complement of 3 is the mean of P1 and P2, alleles 1 and 2 at 0.5 each, which is exactly
    // its own composition.
    EXPECT_EQ(ws.DifferenzierungDj.at(3, 1), 0.0);
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(ws.DifferenzierungDj.at(j, 0), j);
    const TextTable& g = ws.StringGrid9;
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.colCount(), 2);
    EXPECT_EQ(RowTexts(g, 0), (std::vector<std::string>{"Population", "L"}));
    EXPECT_EQ(ColumnTexts(g, 0), (std::vector<std::string>{"Population", "P1", "P2", "P3"}));
    EXPECT_EQ(ColumnTexts(g, 1, 1), (std::vector<std::string>{"0.75000", "0.75000", "0.00000"}));
    EXPECT_EQ(ws.viewState.lowerPage, pages::GeneticDifferentiation);
}

TEST(Differentiation, PopulationWithoutDataIsMarkedAndLeftOutOfTheComplements) {
    // At locus Y, C has no data: A's complement is B alone (Dj = 1, not 0.75 as it would
    // be with C counted as a member without alleles).
    Workspace ws = WithStructure({"X", "Y"}, {"A", "B", "C"},
                               {{{{1, 1.0}}, {{1, 1.0}}}, {{{2, 1.0}}, {{2, 1.0}}}, {{{1, 1.0}}, {}}});
    GenDifferenzierungDj1Click(ws);
    EXPECT_EQ(ws.DifferenzierungDj.at(1, 2), 1.0);
    EXPECT_EQ(ws.DifferenzierungDj.at(2, 2), 1.0);
    EXPECT_EQ(ws.DifferenzierungDj.at(3, 2), kNoData);
    // At X the complement of C is A and B, alleles 1 and 2 at 0.5 each: (0.5 + 0.5) / 2 = 0.5.
    EXPECT_EQ(RowTexts(ws.StringGrid9, 3), (std::vector<std::string>{"C", "0.50000", "-1.00000"}));
}

TEST(Differentiation, NoOtherPopulationWithDataGivesTheMarker) {
    // A single population: no complement anywhere.
    Workspace one = WithStructure({"X", "Y"}, {"A"}, {{{{1, 1.0}}, {{1, 0.5}, {2, 0.5}}}});
    GenDifferenzierungDj1Click(one);
    EXPECT_EQ(RowTexts(one.StringGrid9, 1), (std::vector<std::string>{"A", "-1.00000", "-1.00000"}));
    EXPECT_EQ(one.StringGrid9.rowCount(), 2);
    EXPECT_EQ(one.StringGrid9.colCount(), 3);
    // Several populations, but only one with data at locus Y.
    Workspace two = WithStructure({"X", "Y"}, {"A", "B"}, {{{{1, 1.0}}, {{1, 1.0}}}, {{{1, 1.0}}, {}}});
    GenDifferenzierungDj1Click(two);
    // At Y, A has alleles but no partner and B has none itself; both end in the marker. The 0 at X
    // is a real result, since both hold allele 1 alone.
    EXPECT_EQ(RowTexts(two.StringGrid9, 1), (std::vector<std::string>{"A", "0.00000", "-1.00000"}));
    EXPECT_EQ(RowTexts(two.StringGrid9, 2), (std::vector<std::string>{"B", "0.00000", "-1.00000"}));
}

// Dj as stated: union list and complement sums with linear searches, in row order.
double DjAsStated(const StructureTable& s, int P, int j, int l) {
    // Allele values are stored as doubles; rounding them to integers makes the comparisons below
    // exact.
    auto value = [&](int p, int a) { return std::llround(s.entry(p, l, a)[0]); };
    std::vector<int> others;
    // Populations without data are dropped here, so they never enter the divisor c.
    for (int k = 1; k <= P; ++k)
        if (k != j && s.n(k, l) > 0) others.push_back(k);
    std::vector<long long> U;
    auto addUnique = [&](long long u) {
        for (long long v : U) if (v == u) return;
        U.push_back(u);
    };
    // The alleles of j come first, then new ones from the others in row order. This order fixes
    // the order of the final sum and with it the last bits of the result.
    for (int a = 1; a <= s.n(j, l); ++a) addUnique(value(j, a));
    for (int k : others)
        for (int a = 1; a <= s.n(k, l); ++a) addUnique(value(k, a));
    auto freq = [&](int p, long long u, bool& found) {
        for (int a = 1; a <= s.n(p, l); ++a)
            if (value(p, a) == u) { found = true; return s.entry(p, l, a)[2]; }
        found = false;
        return 0.0;
    };
    double sum = 0.0;
    for (long long u : U) {
        bool found;
        const double fj = freq(j, u, found);
        double rest = 0.0;
        int c = 0;
        for (int k : others) {
            // Counted even when k lacks the allele: a frequency of 1 in one of two others gives 1
            // / 2. The caller must ensure at least one other population with data, or this divides
            // by zero.
            ++c;
            const double fk = freq(k, u, found);
            if (found) rest = rest + fk;
        }
        sum = sum + std::fabs(fj - rest / c);
    }
    return sum / 2;
}

TEST(Differentiation, SumsInTheStatedOrderBitForBit) {
    std::mt19937 rng(1127);
    for (int trial = 0; trial < 40; ++trial) {
        const int P = 2 + static_cast<int>(rng() % 8), L = 1 + static_cast<int>(rng() % 4);
        Workspace ws = RandomStructure(rng, P, L, trial % 4 == 3);
        GenDifferenzierungDj1Click(ws);
        for (int l = 1; l <= L; ++l) {
            int withData = 0;
            for (int p = 1; p <= P; ++p) withData += ws.AllelStruktur.n(p, l) > 0;
            for (int j = 1; j <= P; ++j) {
                // Without the marker, j has data and so does at least one other population, which
                // is what DjAsStated needs.
                const bool none = ws.AllelStruktur.n(j, l) == 0 || withData < 2;
                const double expected = none ? -1.0 : DjAsStated(ws.AllelStruktur, P, j, l);
                EXPECT_EQ(ws.DifferenzierungDj.at(j, l), expected) << "population " << j << " locus " << l;
            }
        }
    }
}

}  // namespace
}  // namespace dv
