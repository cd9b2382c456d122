// Genetic distance do of every pair of populations: values, pair order, means, markers
// and the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "analyses/distance.h"
#include "variation_test_support.h"

namespace dv {
namespace {

using test::Allele, test::WithStructure, test::ColumnTexts, test::RowTexts, test::RandomStructure;

TEST(Distance, ValuesOfOnePair) {
    struct Case {
        Allele i, j;
        double d;
    };
    const Case cases[] = {
        {{{1, 0.5}, {2, 0.5}}, {{1, 0.5}, {2, 0.5}}, 0.0},                 // equal frequencies
        {{{1, 0.5}, {2, 0.5}}, {{2, 0.5}, {1, 0.5}}, 0.0},                 // matched by value, not position
        {{{1, 1.0}}, {{2, 0.25}, {3, 0.75}}, 1.0},                         // no allele in common
        {{{1, 0.5}, {2, 0.5}}, {{2, 0.25}, {3, 0.75}}, 0.75},              // U = (1, 2, 3), s = 1.5
        {{{7, 0.25}, {300, 0.75}}, {{300, 0.25}, {7, 0.75}}, 0.5},          // values beyond a digit
    };
    for (const Case& f : cases) {
        Workspace ws = WithStructure({"L"}, {"A", "B"}, {{f.i}, {f.j}});
        GenAbstanddo1Click(ws);
        EXPECT_EQ(ws.AbstandDo.d.at(1, 1), f.d);
        EXPECT_EQ(ws.AbstandDo.means[1], f.d);
    }
}

TEST(Distance, FourPopulationsGiveSixPairsInOrder) {
    const Allele a1{{1, 1.0}}, a2{{2, 1.0}}, a12{{1, 0.5}, {2, 0.5}};
    Workspace ws = WithStructure({"X", "Y"}, {"A", "B", "C", "D"},
                               {{a1, a1}, {a2, a1}, {a12, a12}, {a1, a2}});
    GenAbstanddo1Click(ws);
    const DistanceTable& t = ws.AbstandDo;
    EXPECT_EQ(t.d.at(0, 0), 6);
    for (int q = 1; q <= 6; ++q) EXPECT_EQ(t.d.at(q, 0), q);
    const TextTable& g = ws.StringGrid8;
    EXPECT_EQ(g.rowCount(), 7);
    EXPECT_EQ(g.colCount(), 6);
    EXPECT_EQ(RowTexts(g, 0), (std::vector<std::string>{"Paar", "Population_i", "Population_j", "Mittelwert", "X", "Y"}));
    EXPECT_EQ(ColumnTexts(g, 0, 1), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(ColumnTexts(g, 1, 1), (std::vector<std::string>{"A", "A", "A", "B", "B", "C"}));
    EXPECT_EQ(ColumnTexts(g, 2, 1), (std::vector<std::string>{"B", "C", "D", "C", "D", "D"}));
    // (A,B): 1 and 0; (A,C): 0.5, 0.5; (A,D): 0, 1; (B,C): 0.5, 0.5; (B,D): 1, 1; (C,D): 0.5, 0.5.
    EXPECT_EQ(ColumnTexts(g, 3, 1), (std::vector<std::string>{"0.50000", "0.50000", "0.50000", "0.50000", "1.00000", "0.50000"}));
    EXPECT_EQ(ColumnTexts(g, 4, 1), (std::vector<std::string>{"1.00000", "0.50000", "0.00000", "0.50000", "1.00000", "0.50000"}));
    EXPECT_EQ(ColumnTexts(g, 5, 1), (std::vector<std::string>{"0.00000", "0.50000", "1.00000", "0.50000", "1.00000", "0.50000"}));
    EXPECT_EQ(ws.viewState.lowerPage, pages::GeneticDistance);
}

TEST(Distance, SinglePopulationLeavesTheHeadingRowAlone) {
    Workspace ws = WithStructure({"X", "Y"}, {"A"}, {{{{1, 1.0}}, {{1, 1.0}}}});
    ws.StringGrid8.setRowCount(5);
    ws.StringGrid8.setCell(1, 4, "alt");
    GenAbstanddo1Click(ws);
    EXPECT_EQ(ws.AbstandDo.d.at(0, 0), 0);
    EXPECT_EQ(ws.AbstandDo.d.rows(), 1);
    EXPECT_EQ(ws.StringGrid8.rowCount(), 1);
    EXPECT_EQ(ws.StringGrid8.colCount(), 6);
    EXPECT_EQ(RowTexts(ws.StringGrid8, 0), (std::vector<std::string>{"Paar", "Population_i", "Population_j", "Mittelwert", "X", "Y"}));
}

TEST(Distance, LociWithoutDataOfOneSideAreSkipped) {
    // B has data at locus X only, C at no locus.
    Workspace ws = WithStructure({"X", "Y", "Z"}, {"A", "B", "C"},
                               {{{{1, 1.0}}, {{1, 1.0}}, {{1, 0.5}, {2, 0.5}}},
                                {{{2, 1.0}}, {}, {}},
                                {{}, {}, {}}});
    GenAbstanddo1Click(ws);
    const TextTable& g = ws.StringGrid8;
    EXPECT_EQ(ws.AbstandDo.means[1], 1.0) << "only locus X enters the mean of (A,B)";
    EXPECT_EQ(RowTexts(g, 1), (std::vector<std::string>{"1", "A", "B", "1.00000", "1.00000", "-1.00000", "-1.00000"}));
    EXPECT_EQ(ws.AbstandDo.means[2], kNoData);
    EXPECT_EQ(RowTexts(g, 2), (std::vector<std::string>{"2", "A", "C", "-1.00000", "-1.00000", "-1.00000", "-1.00000"}));
    EXPECT_EQ(RowTexts(g, 3), (std::vector<std::string>{"3", "B", "C", "-1.00000", "-1.00000", "-1.00000", "-1.00000"}));
}

// The distance as stated: union list with linear searches, sums in list order.
double DoAsStated(const StructureTable& s, int i, int j, int l) {
    std::vector<long long> U;
    auto inUnion = [&](long long u) { for (long long v : U) if (v == u) return true; return false; };
    for (int a = 1; a <= s.n(i, l); ++a) U.push_back(std::llround(s.entry(i, l, a)[0]));
    for (int b = 1; b <= s.n(j, l); ++b) {
        long long u = std::llround(s.entry(j, l, b)[0]);
        if (!inUnion(u)) U.push_back(u);
    }
    auto freq = [&](int p, long long u) {
        for (int a = 1; a <= s.n(p, l); ++a)
            if (std::llround(s.entry(p, l, a)[0]) == u) return s.entry(p, l, a)[2];
        return 0.0;
    };
    double sum = 0.0;
    for (long long u : U) sum = sum + std::fabs(freq(i, u) - freq(j, u));
    return sum / 2;
}

TEST(Distance, SumsInTheStatedOrderBitForBit) {
    // Frequencies that are no binary fractions make the order of the sums show in the
    // last bits; a sum in any other order than the stated one fails here.
    // Each round computes into the table of the round before, its cells overwritten with
    // a marker first: a cell the computation leaves alone keeps the marker and fails here.
    std::mt19937 rng(4711);
    DistanceTable before;
    for (int trial = 0; trial < 40; ++trial) {
        // Every fifth round with many populations: a population then has 16 pairs or more
        // after it, which are summed side by side in groups.
        const int P = trial % 5 == 4 ? 17 + static_cast<int>(rng() % 24) : 2 + static_cast<int>(rng() % 6);
        const int L = 1 + static_cast<int>(rng() % 4);
        Workspace ws = RandomStructure(rng, P, L, trial % 4 == 3);
        for (int r = 0; r < before.d.rows(); ++r)
            for (int c = 0; c < before.d.cols(); ++c) before.d.at(r, c) = 12345.0;
        ws.AbstandDo = std::move(before);
        GenAbstanddo1Click(ws);
        EXPECT_EQ(ws.AbstandDo.d.at(0, 0), P * (P - 1) / 2);
        for (int l = 1; l <= L; ++l) EXPECT_EQ(ws.AbstandDo.d.at(0, l), 0.0);
        for (int r = 1; r < ws.AbstandDo.d.rows(); ++r) EXPECT_EQ(ws.AbstandDo.d.at(r, 0), r);
        int q = 0;
        for (int i = 1; i < P; ++i)
            for (int j = i + 1; j <= P; ++j) {
                ++q;
                double sum = 0.0;
                int m = 0;
                for (int l = 1; l <= L; ++l) {
                    if (ws.AllelStruktur.n(i, l) == 0 || ws.AllelStruktur.n(j, l) == 0) {
                        EXPECT_EQ(ws.AbstandDo.d.at(q, l), kNoData);
                        continue;
                    }
                    const double d = DoAsStated(ws.AllelStruktur, i, j, l);
                    EXPECT_EQ(ws.AbstandDo.d.at(q, l), d) << "pair " << i << "," << j << " locus " << l;
                    sum = sum + d;
                    ++m;
                }
                EXPECT_EQ(ws.AbstandDo.means[q], m > 0 ? sum / m : -1.0);
            }
        before = std::move(ws.AbstandDo);
    }
}

}  // namespace
}  // namespace dv
