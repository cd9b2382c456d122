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

using test::Allele, test::MitStruktur, test::Spalte, test::Zeile, test::ZufallsStruktur;

TEST(Differenzierung, TwoPopulationsGiveTheDistance) {
    const std::vector<std::vector<Allele>> alleles = {
        {{{1, 0.5}, {2, 0.5}}, {{1, 1.0}}, {{4, 0.125}, {5, 0.375}, {6, 0.5}}},
        {{{2, 0.25}, {3, 0.75}}, {{1, 1.0}}, {{6, 0.625}, {4, 0.375}}}};
    Workspace ws = MitStruktur({"X", "Y", "Z"}, {"A", "B"}, alleles);
    GenAbstanddo1Click(ws);
    GenDifferenzierungDj1Click(ws);
    for (int l = 1; l <= 3; ++l) {
        EXPECT_EQ(ws.DifferenzierungDj.at(1, l), ws.AbstandDo.d.at(1, l)) << l;
        EXPECT_EQ(ws.DifferenzierungDj.at(2, l), ws.AbstandDo.d.at(1, l)) << l;
    }
    EXPECT_EQ(ws.DifferenzierungDj.at(1, 1), 0.75);
}

TEST(Differenzierung, ComplementIsTheUnweightedMeanOfTheOthers) {
    // 1: allele 1; 2: allele 2; 3: alleles 1 and 2 at 0.5. The complement of 1 holds
    // allele 1 at 0.25 and allele 2 at 0.75.
    Workspace ws = MitStruktur({"L"}, {"P1", "P2", "P3"},
                               {{{{1, 1.0}}}, {{{2, 1.0}}}, {{{1, 0.5}, {2, 0.5}}}});
    GenDifferenzierungDj1Click(ws);
    EXPECT_EQ(ws.DifferenzierungDj.at(1, 1), 0.75);
    EXPECT_EQ(ws.DifferenzierungDj.at(2, 1), 0.75);
    EXPECT_EQ(ws.DifferenzierungDj.at(3, 1), 0.0);
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(ws.DifferenzierungDj.at(j, 0), j);
    const TextTable& g = ws.StringGrid9;
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.colCount(), 2);
    EXPECT_EQ(Zeile(g, 0), (std::vector<std::string>{"Population", "L"}));
    EXPECT_EQ(Spalte(g, 0), (std::vector<std::string>{"Population", "P1", "P2", "P3"}));
    EXPECT_EQ(Spalte(g, 1, 1), (std::vector<std::string>{"0.75000", "0.75000", "0.00000"}));
    EXPECT_EQ(ws.ansicht.lowerPage, seite::GenetischeDifferenzierung);
}

TEST(Differenzierung, PopulationWithoutDataIsMarkedAndLeftOutOfTheComplements) {
    // At locus Y, C has no data: A's complement is B alone (Dj = 1, not 0.75 as it would
    // be with C counted as a member without alleles).
    Workspace ws = MitStruktur({"X", "Y"}, {"A", "B", "C"},
                               {{{{1, 1.0}}, {{1, 1.0}}}, {{{2, 1.0}}, {{2, 1.0}}}, {{{1, 1.0}}, {}}});
    GenDifferenzierungDj1Click(ws);
    EXPECT_EQ(ws.DifferenzierungDj.at(1, 2), 1.0);
    EXPECT_EQ(ws.DifferenzierungDj.at(2, 2), 1.0);
    EXPECT_EQ(ws.DifferenzierungDj.at(3, 2), kKeineDaten);
    EXPECT_EQ(Zeile(ws.StringGrid9, 3), (std::vector<std::string>{"C", "0.50000", "-1.00000"}));
}

TEST(Differenzierung, NoOtherPopulationWithDataGivesTheMarker) {
    // A single population: no complement anywhere.
    Workspace eins = MitStruktur({"X", "Y"}, {"A"}, {{{{1, 1.0}}, {{1, 0.5}, {2, 0.5}}}});
    GenDifferenzierungDj1Click(eins);
    EXPECT_EQ(Zeile(eins.StringGrid9, 1), (std::vector<std::string>{"A", "-1.00000", "-1.00000"}));
    EXPECT_EQ(eins.StringGrid9.rowCount(), 2);
    EXPECT_EQ(eins.StringGrid9.colCount(), 3);
    // Several populations, but only one with data at locus Y.
    Workspace zwei = MitStruktur({"X", "Y"}, {"A", "B"}, {{{{1, 1.0}}, {{1, 1.0}}}, {{{1, 1.0}}, {}}});
    GenDifferenzierungDj1Click(zwei);
    EXPECT_EQ(Zeile(zwei.StringGrid9, 1), (std::vector<std::string>{"A", "0.00000", "-1.00000"}));
    EXPECT_EQ(Zeile(zwei.StringGrid9, 2), (std::vector<std::string>{"B", "0.00000", "-1.00000"}));
}

// Dj as stated: union list and complement sums with linear searches, in row order.
double DjNachVorschrift(const StrukturTabelle& s, int P, int j, int l) {
    auto wert = [&](int p, int a) { return std::llround(s.entry(p, l, a)[0]); };
    std::vector<int> andere;
    for (int k = 1; k <= P; ++k)
        if (k != j && s.n(k, l) > 0) andere.push_back(k);
    std::vector<long long> U;
    auto aufnehmen = [&](long long u) {
        for (long long v : U) if (v == u) return;
        U.push_back(u);
    };
    for (int a = 1; a <= s.n(j, l); ++a) aufnehmen(wert(j, a));
    for (int k : andere)
        for (int a = 1; a <= s.n(k, l); ++a) aufnehmen(wert(k, a));
    auto freq = [&](int p, long long u, bool& da) {
        for (int a = 1; a <= s.n(p, l); ++a)
            if (wert(p, a) == u) { da = true; return s.entry(p, l, a)[2]; }
        da = false;
        return 0.0;
    };
    double sum = 0.0;
    for (long long u : U) {
        bool da;
        const double fj = freq(j, u, da);
        double rest = 0.0;
        int c = 0;
        for (int k : andere) {
            ++c;
            const double fk = freq(k, u, da);
            if (da) rest = rest + fk;
        }
        sum = sum + std::fabs(fj - rest / c);
    }
    return sum / 2;
}

TEST(Differenzierung, SumsInTheStatedOrderBitForBit) {
    std::mt19937 rng(1127);
    for (int runde = 0; runde < 40; ++runde) {
        const int P = 2 + static_cast<int>(rng() % 8), L = 1 + static_cast<int>(rng() % 4);
        Workspace ws = ZufallsStruktur(rng, P, L, runde % 4 == 3);
        GenDifferenzierungDj1Click(ws);
        for (int l = 1; l <= L; ++l) {
            int mitDaten = 0;
            for (int p = 1; p <= P; ++p) mitDaten += ws.AllelStruktur.n(p, l) > 0;
            for (int j = 1; j <= P; ++j) {
                const bool keine = ws.AllelStruktur.n(j, l) == 0 || mitDaten < 2;
                const double soll = keine ? -1.0 : DjNachVorschrift(ws.AllelStruktur, P, j, l);
                EXPECT_EQ(ws.DifferenzierungDj.at(j, l), soll) << "population " << j << " locus " << l;
            }
        }
    }
}

}  // namespace
}  // namespace dv
