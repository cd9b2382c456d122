// Bootstrap over loci and the permutation test: agreeing loci, one gene pool against
// separated populations, the seeding and the intervals.
#include <gtest/gtest.h>

#include <random>

#include "analyses/distance.h"
#include "analyses/resampling.h"
#include "analyses/trees.h"
#include "test_support.h"

namespace dv {
namespace {

// Each index() call uses up exactly one 64-bit engine output, even for n = 1 where the answer can
// only be 0; a draw skipped there would shift the later sizes against the reference engine. The
// three constructor arguments must reach the seed sequence in this order.
TEST(Resampling, DrawsMapTheEngineOutputToIndices) {
    std::seed_seq seq{5u, 3u, 1u};
    std::mt19937_64 reference(seq);
    ReplicateDraws draws(5, 3, 1);
    for (std::size_t n : {1u, 2u, 7u, 1000u, 20000u}) {
        const std::uint64_t x = reference();
        // The shift keeps the top 53 bits, which a double holds exactly, and ldexp scales them to
        // a fraction in [0, 1). Times n and cut to an integer, that is an index in 0..n-1: a
        // fraction of 0.5 with n = 7 gives 3.5, so index 3.
        EXPECT_EQ(draws.index(n), static_cast<std::size_t>(std::ldexp(static_cast<double>(x >> 11), -53) * n)) << n;
    }
}

TEST(Resampling, NearestRankInterval) {
    struct Case {
        int m;
        double low, high;
    };
    // Values 1..m: ranks ⌈0.025 m⌉ and ⌈0.975 m⌉.
    const Case cases[] = {{1, 1, 1}, {2, 1, 2}, {40, 1, 39}, {41, 2, 40}, {1000, 25, 975}, {1001, 26, 976}};
    // The sizes sit on both sides of a rounding step: m = 40 gives exactly ranks 1 and 39, while m
    // = 41 gives 1.025 and 39.975, rounded up to 2 and 40.
    for (const Case& f : cases) {
        std::vector<double> v;
        // Filled in descending order, so the interval is right only if the function orders the
        // values itself. As the values are 1..m, each one equals its rank.
        for (int i = f.m; i >= 1; --i) v.push_back(i);
        const Interval r = PercentileInterval(v);
        EXPECT_EQ(r.low, f.low) << f.m;
        EXPECT_EQ(r.high, f.high) << f.m;
        EXPECT_EQ(r.replicates, f.m);
    }
    // No values at all is a valid input: it yields zero replicates and the no-data marker as
    // bound.
    EXPECT_EQ(PercentileInterval({}).replicates, 0);
    EXPECT_EQ(PercentileInterval({}).low, kNoData);
}

// Four populations with the same genotypes at every locus: every replicate is the point.
TEST(Resampling, AgreeingLociGiveFullSupportAndZeroWidth) {
    std::vector<std::string> loci;
    for (int l = 1; l <= 6; ++l) loci.push_back("L" + std::to_string(l));
    // One genotype repeated for all six loci; the 6 has to match the number of locus names above.
    // With identical loci, any draw of loci with replacement has the same mean.
    auto same = [&](const char* code) { return std::vector<std::string>(6, code); };
    Workspace ws = test::MakeWorkspace(loci, {{"A", {same("1111"), same("1112")}},
                                              {"B", {same("1112"), same("1122")}},
                                              {"C", {same("2222"), same("2233")}},
                                              {"D", {same("3333"), same("2333")}}});
    GenAbstanddo1Click(ws);
    const TotalDifferentiation td = ComputeTotalDifferentiation(ws, DjWeights::Equal);
    for (TreeMethod method : {TreeMethod::Upgma, TreeMethod::NeighborJoining}) {
        // Built anew for each method, because the bootstrap writes the support percentages into
        // the nodes of the tree it is handed.
        Tree point = BuildTree(MeanDistanceMatrix(ws), method);
        BootstrapOptions o;
        o.replicates = 50;
        o.tree = method;
        const BootstrapResult r = BootstrapLoci(ws, td, o, &point);
        int inner = 0;
        for (std::size_t v = 0; v < point.nodes.size(); ++v)
            if (!point.nodes[v].children.empty() && static_cast<int>(v) != point.root) {
                EXPECT_EQ(point.nodes[v].support, 100);
                ++inner;
            }
        // Guards against a tree without inner nodes besides the root, for which the loop above
        // would check nothing.
        EXPECT_GT(inner, 0);
        EXPECT_EQ(r.withoutTree, 0);
        const DistanceMatrix m = MeanDistanceMatrix(ws);
        ASSERT_EQ(r.pairs.size(), 6u);
        // q follows the pairs row by row, (0,1), (0,2), (0,3), (1,2), (1,3), (2,3), which is the
        // order of r.pairs.
        int q = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j, ++q) {
                EXPECT_DOUBLE_EQ(r.pairs[q].low, m.at(i, j));
                EXPECT_DOUBLE_EQ(r.pairs[q].high, m.at(i, j));
                EXPECT_EQ(r.pairs[q].replicates, 50);
            }
        // Populations count from 1 here, whereas the distance matrix above is indexed from 0.
        for (int p = 1; p <= 4; ++p) {
            EXPECT_DOUBLE_EQ(r.meanDj[p].low, td.meanDj[p]);
            EXPECT_DOUBLE_EQ(r.meanDj[p].high, td.meanDj[p]);
        }
        EXPECT_DOUBLE_EQ(r.delta.low, td.meanDelta);
        EXPECT_DOUBLE_EQ(r.delta.high, td.meanDelta);
    }
}

// Populations of 8 samples drawn at random; pooled: all from the same frequencies, else
// population p carries mostly allele p.
Workspace Drawn(bool pooled, int P, int L, unsigned seed) {
    // The raw engine output is reduced with % instead of a standard distribution, whose results
    // may differ between library implementations; a seed thus gives the same genotypes everywhere.
    std::mt19937 g(seed);
    std::vector<std::string> loci;
    for (int l = 1; l <= L; ++l) loci.push_back("L" + std::to_string(l));
    std::vector<test::Population> pops;
    for (int p = 0; p < P; ++p) {
        test::Population pop{"P" + std::to_string(p + 1), {}};
        for (int s = 0; s < 8; ++s) {
            std::vector<std::string> row;
            for (int l = 0; l < L; ++l) {
                std::string code(4, '1');
                // Separated populations take their own allele in about nine of ten draws and one
                // of 1..3 otherwise. p % 9 keeps the allele a single digit from 1 to 9: p = 4
                // gives '5', and a tenth population would share '1' with the first.
                for (char& c : code) c = static_cast<char>('1' + (pooled ? g() % 3 : (g() % 10 == 0 ? g() % 3 : p % 9)));
                row.push_back(code);
            }
            pop.samples.push_back(row);
        }
        pops.push_back(pop);
    }
    return test::MakeWorkspace(loci, pops);
}

TEST(Resampling, PermutationPValues) {
    const int B = 99;
    for (DjWeights w : {DjWeights::Equal, DjWeights::Size}) {
        PermutationOptions o;
        o.permutations = B;
        // Five populations meet at most eight alleles at a locus, nine populations nine.
        for (int P : {5, 9}) {
            Workspace separated = Drawn(false, P, 4, 11);
            const TotalDifferentiation ts = ComputeTotalDifferentiation(separated, w);
            const PermutationResult rs = PermutationTest(separated, ts, o);
            // The smallest p-value possible: no permutation reaches the observed value and the
            // observed arrangement counts as one, so 1 / (99 + 1) = 0.01.
            for (int p = 1; p <= P; ++p) EXPECT_EQ(rs.meanDj[p], 1.0 / (B + 1)) << P << " " << p;
            EXPECT_EQ(rs.delta, 1.0 / (B + 1)) << P;
        }

        // One gene pool: p-values spread over (0, 1], neither all small nor all large.
        Workspace pooled = Drawn(true, 24, 5, 12);
        const TotalDifferentiation tp = ComputeTotalDifferentiation(pooled, w);
        const PermutationResult rp = PermutationTest(pooled, tp, o);
        // A p-value of exactly 0.5 goes into neither count, so the two need not add up to 24.
        int below = 0, above = 0;
        for (int p = 1; p <= 24; ++p) {
            EXPECT_GT(rp.meanDj[p], 0.0);
            EXPECT_LE(rp.meanDj[p], 1.0);
            below += rp.meanDj[p] < 0.5;
            above += rp.meanDj[p] > 0.5;
        }
        EXPECT_GE(below, 4);
        EXPECT_GE(above, 4);
        EXPECT_GT(rp.delta, 0.05);

        // Populations alike: every Dj is 0, and every permutation reaches it (a value
        // equal to the observed counts), p = 1.
        Workspace alike = test::MakeWorkspace({"L"}, {{"A", {{"1122"}, {"1234"}}},
                                                      {"B", {{"1234"}, {"1122"}}},
                                                      {"C", {{"1122"}, {"1234"}}}});
        const TotalDifferentiation ta = ComputeTotalDifferentiation(alike, w);
        // All 99 permutations count as hits, giving (99 + 1) / (99 + 1) = 1.
        const PermutationResult ra = PermutationTest(alike, ta, o);
        for (int p = 1; p <= 3; ++p) EXPECT_EQ(ra.meanDj[p], 1.0) << p;
    }
}

// The same seed gives the same figures whatever the number of threads; another seed others.
TEST(Resampling, SameSeedSameFigures) {
    Workspace ws = Drawn(true, 6, 30, 3);
    GenAbstanddo1Click(ws);
    const TotalDifferentiation td = ComputeTotalDifferentiation(ws, DjWeights::Size);
    auto run = [&](std::uint32_t seed, unsigned threads) {
        // Every run needs a fresh tree, since the supports written by an earlier run would
        // otherwise be carried into the comparison.
        Tree point = BuildTree(MeanDistanceMatrix(ws), TreeMethod::Upgma);
        BootstrapOptions b;
        b.replicates = 40;
        b.seed = seed;
        b.tree = TreeMethod::Upgma;
        b.threads = threads;
        const BootstrapResult r = BootstrapLoci(ws, td, b, &point);
        PermutationOptions p;
        p.permutations = 40;
        p.seed = seed;
        p.threads = threads;
        const PermutationResult s = PermutationTest(ws, td, p);
        // The figures are compared for exact equality, without a tolerance, so even a sum formed
        // in another order on several threads could show up here.
        std::vector<double> all{r.delta.low, r.delta.high, s.delta};
        for (const Interval& i : r.pairs) all.insert(all.end(), {i.low, i.high});
        for (int k = 1; k <= 6; ++k) all.insert(all.end(), {r.meanDj[k].low, r.meanDj[k].high, s.meanDj[k]});
        return std::make_pair(all, Newick(point));
    };
    const auto one = run(1, 1);
    EXPECT_EQ(run(1, 2), one);
    EXPECT_EQ(run(1, 3), one);
    // Compares the numbers alone: another seed may well leave the tree text unchanged.
    EXPECT_NE(run(2, 2).first, one.first);
}

TEST(Resampling, CancelStopsAndSaysSo) {
    Workspace ws = Drawn(true, 4, 10, 5);
    GenAbstanddo1Click(ws);
    const TotalDifferentiation td = ComputeTotalDifferentiation(ws, DjWeights::Equal);
    Progress progress;
    // Set before either analysis starts, and the same object serves both, so each has to notice
    // the request by itself.
    progress.cancel = true;
    BootstrapOptions b;
    b.replicates = 100;
    b.progress = &progress;
    EXPECT_TRUE(BootstrapLoci(ws, td, b).cancelled);
    PermutationOptions p;
    p.permutations = 100;
    p.progress = &progress;
    EXPECT_TRUE(PermutationTest(ws, td, p).cancelled);
    // Neither analysis may have counted a single replicate as done.
    EXPECT_EQ(progress.done.load(), 0);
}

}  // namespace
}  // namespace dv
