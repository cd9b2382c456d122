// UPGMA and neighbour joining on the textbook matrices with their published trees, the
// refusals, and the Newick text.
#include <gtest/gtest.h>

#include <algorithm>

#include "analyses/trees.h"
#include "genotype_data/errors.h"
#include "test_support.h"

namespace dv {
namespace {

DistanceMatrix Matrix(std::vector<std::string> names, std::vector<double> upper) {
    return test::MatrixFromUpper(std::move(names), std::move(upper));
}

// The distance between two leaves along the tree: the lengths up to their lowest common node.
double PathLength(const Tree& t, int a, int b) {
    std::vector<int> parent(t.nodes.size(), -1);
    for (size_t v = 0; v < t.nodes.size(); ++v)
        for (int ch : t.nodes[v].children) parent[ch] = static_cast<int>(v);
    std::vector<double> up(t.nodes.size(), -1.0);
    double s = 0.0;
    for (int v = a; v >= 0; v = parent[v]) {
        up[v] = s;
        s += t.nodes[v].length;
    }
    s = 0.0;
    for (int v = b; v >= 0; v = parent[v]) {
        if (up[v] >= 0.0) return s + up[v];
        s += t.nodes[v].length;
    }
    return -1.0;
}

// The classic five-taxon UPGMA example: ((((a,b),e),(c,d)) with heights 8.5, 11, 14, 16.5.
TEST(Trees, UpgmaOfTheTextbookMatrix) {
    const DistanceMatrix m = Matrix({"a", "b", "c", "d", "e"}, {17, 21, 31, 23, 30, 34, 21, 28, 39, 43});
    const Tree t = Upgma(m);
    EXPECT_TRUE(t.rooted);
    EXPECT_EQ(Newick(t), "(((a:8.5,b:8.5):2.5,e:11):5.5,(c:14,d:14):2.5);");
    // Ultrametric: every leaf at the root's height.
    std::vector<int> parent(t.nodes.size(), -1);
    for (size_t v = 0; v < t.nodes.size(); ++v)
        for (int ch : t.nodes[v].children) parent[ch] = static_cast<int>(v);
    for (int leaf = 0; leaf < 5; ++leaf) {
        double h = 0.0;
        for (int v = leaf; v != t.root; v = parent[v]) h += t.nodes[v].length;
        EXPECT_DOUBLE_EQ(h, 16.5) << leaf;
    }
}

// Saitou and Nei's method on the classic five-taxon matrix, which is additive: the tree
// gives back every distance, with a:2, b:3, c:4, d:2, e:1 and inner edges 3 and 2.
TEST(Trees, NeighborJoiningOfTheTextbookMatrix) {
    const std::vector<double> upper{5, 9, 9, 8, 10, 10, 9, 8, 7, 3};
    const DistanceMatrix m = Matrix({"a", "b", "c", "d", "e"}, upper);
    const Tree t = NeighborJoining(m);
    EXPECT_FALSE(t.rooted);
    EXPECT_EQ(t.nodes[t.root].children.size(), 3u);
    // (ab, c) and (d, e) tie at the second join; (ab, c) ranks first.
    EXPECT_EQ(Newick(t), "(((a:2,b:3):3,c:4):2,d:2,e:1);");
    size_t k = 0;
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j) EXPECT_DOUBLE_EQ(PathLength(t, i, j), upper[k++]) << i << j;
}

// Three clusters hang from the root; a negative length is written as computed.
TEST(Trees, NeighborJoiningEndsInATrifurcation) {
    const DistanceMatrix m = Matrix({"A", "B", "C", "D"}, {1, 9, 9, 9, 9, 1});
    EXPECT_EQ(Newick(NeighborJoining(m)), "((A:0.5,B:0.5):8,C:0.5,D:0.5);");
    const DistanceMatrix odd = Matrix({"A", "B", "C"}, {1, 1, 3});
    EXPECT_EQ(Newick(NeighborJoining(odd)), "(A:-0.5,B:1.5,C:1.5);");
}

// Equal values: the pair whose first member ranks first wins, then its second member.
TEST(Trees, TiesGoToThePairFirstInGridOrder) {
    const DistanceMatrix all = Matrix({"A", "B", "C", "D"}, {1, 1, 1, 1, 1, 1});
    EXPECT_EQ(Newick(Upgma(all)), "(((A:0.5,B:0.5):0,C:0.5):0,D:0.5);");
    const DistanceMatrix later = Matrix({"A", "B", "C", "D"}, {4, 4, 4, 2, 2, 2});
    // (B, C), (B, D) and (C, D) tie: (B, C) first; then (BC, D) at 2 before any pair with A.
    EXPECT_EQ(Newick(Upgma(later)), "(A:2,((B:1,C:1):0,D:1):1);");
}

TEST(Trees, RefusesMissingMeansAndTooFewPopulations) {
    DistanceMatrix m = Matrix({"A", "B", "C", "D"}, {1, 2, 3, 4, 5, 6});
    // (B, D) and (C, D) lack a mean: the grid's order names (B, D) first.
    for (auto [i, j] : {std::pair{1, 3}, std::pair{2, 3}}) m.mean[i * 4 + j] = m.mean[j * 4 + i] = -1.0;
    for (auto method : {&Upgma, &NeighborJoining}) {
        try {
            method(m);
            ADD_FAILURE() << "no refusal";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("B / D"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(Upgma(Matrix({"A"}, {})), Error);
    EXPECT_NO_THROW(Upgma(Matrix({"A", "B"}, {1})));
    EXPECT_THROW(NeighborJoining(Matrix({"A", "B"}, {1})), Error);
}

TEST(Trees, NewickQuotesLabelsAndFormatsLengths) {
    struct Case {
        const char* name;
        const char* label;
    };
    const Case cases[] = {{"plain", "plain"},       {"two words", "'two words'"}, {"under_score", "'under_score'"},
                           {"it's", "'it''s'"},      {"a(b)", "'a(b)'"},           {"x:y;z", "'x:y;z'"},
                           {"[c]", "'[c]'"},         {"a,b", "'a,b'"},             {"B\xe4r", "B\xe4r"},
                           {"tab\there", "'tab\there'"}};
    for (const Case& f : cases) {
        const Tree t = Upgma(Matrix({f.name, "Z"}, {1.0 / 3}));
        EXPECT_EQ(Newick(t), "(" + std::string(f.label) + ":0.166667,Z:0.166667);") << f.name;
    }
    const Tree tiny = Upgma(Matrix({"A", "B", "C"}, {2e-12, 1234567.0, 1234567.0}));
    EXPECT_EQ(Newick(tiny), "((A:0,B:0):617284,C:617284);");
}

TEST(Trees, SplitsAndSupportLabels) {
    const DistanceMatrix m = Matrix({"a", "b", "c", "d", "e"}, {5, 9, 9, 8, 10, 10, 9, 8, 7, 3});
    Tree t = NeighborJoining(m);
    const std::vector<Split> s = TreeSplits(t);
    // The inner nodes over (a, b) and (a, b, c) give the splits {c, d, e} and {d, e}.
    std::vector<std::uint64_t> inner;
    for (size_t v = 5; v < t.nodes.size(); ++v)
        if (static_cast<int>(v) != t.root) inner.push_back(s[v][0]);
    std::sort(inner.begin(), inner.end());
    EXPECT_EQ(inner, (std::vector<std::uint64_t>{0b11000, 0b11100}));
    EXPECT_EQ(s[0][0], 0b11110u);  // leaf a: the other side
    EXPECT_TRUE(s[t.root].empty());
    for (size_t v = 5; v < t.nodes.size(); ++v) t.nodes[v].support = 87;
    EXPECT_EQ(Newick(t), "(((a:2,b:3)87:3,c:4)87:2,d:2,e:1);");
}

}  // namespace
}  // namespace dv
