// The analyses' fast ways (the dense Dj, the distance kernels, Ha counted in byte lanes
// with the allelic structure) against the plain formulas, bit for bit, on random data of
// many shapes: populations without data at a locus, loci of one allele and of many.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "analyses/differentiation.h"
#include "analyses/distance.h"
#include "analyses/diversity.h"
#include "analyses/heterozygosity.h"
#include "analyses/result_grid.h"
#include "analyses/structure.h"
#include "analyses/total_differentiation.h"
#include "core/analyses/variation_test_support.h"
#include "genotype_data/locus_selection.h"
#include "genotype_data/reader.h"
#include "statistics/differentiation.h"
#include "statistics/distance.h"
#include "statistics/diversity.h"
#include "statistics/heterozygosity.h"
#include "statistics/mean_over_loci.h"

namespace dv {
namespace {

// The same double, bit for bit (0.0 and -0.0 told apart, as a NaN would be from itself).
::testing::AssertionResult SameBits(double a, double b) {
    if (std::memcmp(&a, &b, sizeof a) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " != " << b;
}

struct Shape {
    int P, L, alleles;  // alleles: the most a population has at a locus
    bool many;          // up to 40 of 150 values at a locus, more than 64 met
};

// Random frequencies that are no binary fractions; about one population in eight has no
// data at a locus.
Workspace RandomStructure(std::mt19937& rng, const Shape& s) {
    if (s.many) return test::RandomStructure(rng, s.P, s.L, true);
    std::vector<std::string> pops, loci;
    for (int p = 0; p < s.P; ++p) pops.push_back("P" + std::to_string(p + 1));
    for (int l = 0; l < s.L; ++l) loci.push_back("L" + std::to_string(l + 1));
    std::vector<std::vector<test::Allele>> alleles(s.P, std::vector<test::Allele>(s.L));
    for (auto& pop : alleles)
        for (auto& a : pop) {
            if (rng() % 8 == 0) continue;
            const int n = 1 + static_cast<int>(rng() % s.alleles);
            std::vector<int> values{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 300, 1000};
            std::shuffle(values.begin(), values.begin() + std::min<int>(12, s.alleles + 2), rng);
            std::vector<int> counts(n);
            int G = 0;
            for (int& c : counts) G += c = 1 + static_cast<int>(rng() % 13);
            for (int k = 0; k < n; ++k) a.push_back({values[k], static_cast<double>(counts[k]) / G});
        }
    return test::WithStructure(loci, pops, alleles);
}

// The plain formulas' view of one locus of the allelic structure: allele values numbered
// in order of first appearance.
struct PlainLocus {
    std::vector<std::vector<int>> alleles;
    std::vector<std::vector<double>> f, counts;
    std::vector<PopulationAtLocus> pops;
    int K = 0;

    PlainLocus(const StructureTable& s, int P, int l) : alleles(P), f(P), counts(P) {
        std::map<std::int64_t, int> number;
        for (int p = 1; p <= P; ++p)
            for (int a = 1, n = AlleleCount(s, p, l); a <= n; ++a) {
                const Entry e = s.entry(p, l, a);
                const auto [it, isNew] = number.try_emplace(static_cast<std::int64_t>(e[0]), K);
                K += isNew;
                alleles[p - 1].push_back(it->second);
                f[p - 1].push_back(e[2]);
                counts[p - 1].push_back(e[1]);
            }
        for (int p = 0; p < P; ++p) pops.push_back(PopulationAtLocus{alleles[p], f[p]});
    }
};

const std::vector<Shape> kShapes = {{2, 1, 1, false},  {2, 200, 2, false}, {3, 50, 10, false}, {9, 120, 6, false},
                                    {17, 40, 4, false}, {30, 30, 10, false}, {30, 5, 1, false}, {6, 12, 0, true},
                                    {20, 8, 0, true}};

TEST(StatisticsFastPaths, GridsEqualThePlainFormulasBitForBit) {
    std::mt19937 rng(20240611);
    for (size_t k = 0; k < kShapes.size(); ++k) {
        const Shape& shape = kShapes[k];
        Workspace ws = RandomStructure(rng, shape);
        Diversitt1Click(ws);
        HeterozygotieHe(ws);
        GenAbstanddo1Click(ws);
        GenDifferenzierungDj1Click(ws);
        const TotalDifferentiation equal = ComputeTotalDifferentiation(ws, DjWeights::Equal);
        const TotalDifferentiation size = ComputeTotalDifferentiation(ws, DjWeights::Size);
        const int P = shape.P, L = shape.L, Q = P * (P - 1) / 2;
        std::vector<HarmonicMeanOverLoci> diversity(P);
        std::vector<MeanOverLoci> he(P), pairs(Q), djEqual(P), djSize(P);
        MeanOverLoci deltaEqual, deltaSize;
        int compared = 0;
        for (int l = 1; l <= L; ++l) {
            const PlainLocus loc(ws.AllelStruktur, P, l);
            std::vector<double> dj(P), djW(P), copies(P);
            for (int p = 0; p < P; ++p)
                for (double c : loc.counts[p]) copies[p] += c;
            Differentiation(loc.pops, loc.K, {}, dj);
            Differentiation(loc.pops, loc.K, copies, djW);
            int q = 0;
            for (int i = 0; i < P; ++i) {
                const double d = SumOfSquaredFrequencies(loc.f[i]);
                diversity[i].add(d, loc.pops[i].hasData());
                EXPECT_TRUE(SameBits(ws.DiversitaetWerte.at(i + 1, l), Diversity(d))) << k << " " << l;
                const double h = ExpectedHeterozygosity(loc.f[i]);
                he[i].add(h);
                EXPECT_TRUE(SameBits(ws.HeWerte.at(i + 1, l), h)) << k << " " << l;
                EXPECT_TRUE(SameBits(ws.DifferenzierungDj.at(i + 1, l), dj[i])) << k << " " << l << " " << i;
                EXPECT_TRUE(SameBits(equal.dj.at(i + 1, l), dj[i])) << k << " " << l << " " << i;
                EXPECT_TRUE(SameBits(size.dj.at(i + 1, l), djW[i])) << k << " " << l << " " << i;
                djEqual[i].add(dj[i]);
                djSize[i].add(djW[i]);
                compared += dj[i] > 0;
                for (int j = i + 1; j < P; ++j, ++q) {
                    const double x = Distance(loc.pops[i], loc.pops[j]);
                    pairs[q].add(x);
                    EXPECT_TRUE(SameBits(ws.AbstandDo.d.at(q + 1, l), x)) << k << " " << l << " " << i << " " << j;
                }
            }
            const double de = TotalDifferentiationAtLocus(dj, {}, DjWeights::Equal);
            const double ds = TotalDifferentiationAtLocus(djW, copies, DjWeights::Size);
            EXPECT_TRUE(SameBits(equal.delta[l], de)) << k << " " << l;
            EXPECT_TRUE(SameBits(size.delta[l], ds)) << k << " " << l;
            deltaEqual.add(de);
            deltaSize.add(ds);
        }
        for (int i = 0; i < P; ++i) {
            EXPECT_TRUE(SameBits(ws.DiversitaetWerte.at(i + 1, 0), diversity[i].mean())) << k << " " << i;
            EXPECT_TRUE(SameBits(ws.HeWerte.at(i + 1, 0), he[i].mean())) << k << " " << i;
            EXPECT_TRUE(SameBits(equal.meanDj[i + 1], djEqual[i].mean())) << k << " " << i;
            EXPECT_TRUE(SameBits(size.meanDj[i + 1], djSize[i].mean())) << k << " " << i;
        }
        for (int q = 0; q < Q; ++q) EXPECT_TRUE(SameBits(ws.AbstandDo.means[q + 1], pairs[q].mean())) << k << " " << q;
        EXPECT_TRUE(SameBits(equal.meanDelta, deltaEqual.mean())) << k;
        EXPECT_TRUE(SameBits(size.meanDelta, deltaSize.mean())) << k;
        if (shape.alleles != 1) EXPECT_GT(compared, 0) << k;  // the shapes do give Dj to compare
    }
}

// A genotype file of P populations of S samples at L loci, A alleles (the digits from 0); about one
// genotype in `missing` missing, and population 2 without a genotype at locus 1.
std::string GenotypeFile(std::mt19937& rng, int P, int S, int L, int A, int missing) {
    std::string d = "Dornaveltis\r\nZufall\r\n" + std::to_string(L) + "\r\n";
    for (int l = 1; l <= L; ++l) d += "L" + std::to_string(l) + "\r\n";
    int sample = 0;
    for (int p = 1; p <= P; ++p) {
        d += "Pop" + std::to_string(p) + "\r\n";
        for (int s = 0; s < S; ++s) {
            std::string line = std::to_string(++sample);
            line.resize(7, ' ');
            for (int l = 1; l <= L; ++l) {
                std::string g;
                if ((p == 2 && l == 1) || rng() % missing == 0) {
                    g = "xxxx";
                } else {
                    for (int i = 0; i < 4; ++i) g += static_cast<char>('0' + rng() % A);
                }
                line += g + " ";
            }
            d += line + "\r\n";
        }
    }
    return d;
}

// Ha counted with the allelic structure (the byte lanes) and counted by itself from the
// sample table, each against H / N counted here from the genotype texts.
TEST(StatisticsFastPaths, HaEqualsThePlainFormulaBitForBit) {
    struct Case {
        int P, S, L, A, missing;
    };
    const std::vector<Case> cases = {{2, 3, 1, 1, 5}, {5, 20, 60, 3, 7}, {30, 4, 200, 10, 3}, {12, 40, 15, 2, 50}};
    std::mt19937 rng(77);
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        Workspace ws;
        ASSERT_EQ(ReadGenotypeText(ws, GenotypeFile(rng, c.P, c.S, c.L, c.A, c.missing), "ha.txt"), ReadResult::Read);
        ws.CheckListBox1.checked.back() = 1;
        CheckListBox1Click(ws);
        allelischeStruktur1Click(ws);
        ASSERT_TRUE(HaCountedWithStructure(ws)) << k;
        HeterozygotieHa(ws);
        const Matrix withStructure = ws.HaWerte;
        ws.HaPrecounted.reset(1, 1);  // no longer fits: Ha is counted by itself
        ASSERT_FALSE(HaCountedWithStructure(ws)) << k;
        HeterozygotieHa(ws);
        for (int p = 1; p <= c.P; ++p) {
            MeanOverLoci mean;
            for (int l = 1; l <= c.L; ++l) {
                std::int64_t N = 0, H = 0;
                for (int row = (p - 1) * c.S + 1; row <= p * c.S; ++row) {
                    const std::string_view g = ws.StringGrid1.cell(ws.locusColumn(l), row).substr(0, 4);
                    if (g == "xxxx") continue;
                    ++N;
                    H += !(g[0] == g[1] && g[0] == g[2] && g[0] == g[3]);
                }
                const double ha = ObservedHeterozygosity(N, H);
                mean.add(ha);
                EXPECT_TRUE(SameBits(withStructure.at(p, l), ha)) << k << " " << p << " " << l;
                EXPECT_TRUE(SameBits(ws.HaWerte.at(p, l), ha)) << k << " " << p << " " << l;
            }
            EXPECT_TRUE(SameBits(withStructure.at(p, 0), mean.mean())) << k << " " << p;
            EXPECT_TRUE(SameBits(ws.HaWerte.at(p, 0), mean.mean())) << k << " " << p;
        }
        if (c.P >= 2) EXPECT_EQ(ws.HaWerte.at(2, 1), kNoData) << k;
    }
}

}  // namespace
}  // namespace dv
