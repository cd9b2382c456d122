// Rooting an unrooted tree at the midpoint of its longest leaf-to-leaf path.
#include <gtest/gtest.h>

#include <set>

#include "analyses/midpoint_root.h"
#include "test_support.h"

namespace dv {
namespace {

// The longest path of the test tree is B-D, 1.1 long; its midpoint lies on the edge to
// (C, D), 0.35 from the trifurcation.
Tree Unrooted() { return test::UnrootedFourLeafTree(); }

std::set<int> LeavesBelow(const Tree& t, int v) {
    const TreeNode& n = t.nodes[static_cast<size_t>(v)];
    if (n.children.empty()) return {n.population};
    std::set<int> s;
    for (int c : n.children) s.merge(LeavesBelow(t, c));
    return s;
}

double DepthOf(const Tree& t, int leaf) {
    std::vector<int> parent(t.nodes.size(), -1);
    for (size_t v = 0; v < t.nodes.size(); ++v)
        for (int c : t.nodes[v].children) parent[static_cast<size_t>(c)] = static_cast<int>(v);
    double d = 0;
    for (int v = leaf; v != t.root; v = parent[static_cast<size_t>(v)]) d += t.nodes[static_cast<size_t>(v)].length;
    return d;
}

TEST(MidpointRooted, RootHalfwayAlongTheLongestPath) {
    const Tree r = MidpointRooted(Unrooted());
    ASSERT_TRUE(r.rooted);
    const TreeNode& root = r.nodes[static_cast<size_t>(r.root)];
    ASSERT_EQ(root.children.size(), 2u);
    // B and D, the ends of the longest path, are equally far from the root.
    EXPECT_NEAR(DepthOf(r, 1), 0.55, 1e-12);
    EXPECT_NEAR(DepthOf(r, 3), 0.55, 1e-12);
    EXPECT_NEAR(DepthOf(r, 0), 0.45, 1e-12);
    EXPECT_NEAR(DepthOf(r, 2), 0.35, 1e-12);
    // The two sides of the root are the split {C, D} | {A, B}; the support of that edge
    // stays on it, no other node gains one.
    std::set<std::set<int>> sides;
    int supported = 0;
    for (int c : root.children) {
        sides.insert(LeavesBelow(r, c));
        if (r.nodes[static_cast<size_t>(c)].support == 75) ++supported;
    }
    EXPECT_EQ(sides, (std::set<std::set<int>>{{0, 1}, {2, 3}}));
    EXPECT_EQ(supported, 1);
    int labelled = 0;
    for (const TreeNode& n : r.nodes) labelled += n.support >= 0;
    EXPECT_EQ(labelled, 1);
}

TEST(MidpointRooted, SupportFollowsItsEdgeWhenTheEdgeTurnsRound) {
    // ((A:1, B:1)60:0.1, C:0.1, (D:0.1, E:5)80:0.1): the midpoint lies on E's branch, so the
    // edge of the old root towards (A, B) now points from the old root down and the edge
    // above (D, E) points from (D, E) up to the old root.
    Tree t = test::TreeOfLeaves({"A", "B", "C", "D", "E"}, {1.0, 1.0, 0.1, 0.1, 5.0}, 8, false);
    test::Join(t, 5, {0, 1}, 0.1, 60);
    test::Join(t, 6, {3, 4}, 0.1, 80);
    test::Join(t, 7, {5, 2, 6});
    t.root = 7;
    const Tree r = MidpointRooted(t);
    // Every labelled node holds the leaves of one side of its original split.
    for (size_t v = 0; v < r.nodes.size(); ++v) {
        const int s = r.nodes[v].support;
        if (s < 0) continue;
        const std::set<int> below = LeavesBelow(r, static_cast<int>(v));
        if (s == 60) EXPECT_TRUE(below == std::set<int>({0, 1}) || below == std::set<int>({2, 3, 4}));
        else if (s == 80) EXPECT_TRUE(below == std::set<int>({0, 1, 2}) || below == std::set<int>({3, 4}));
        else ADD_FAILURE() << "support " << s;
    }
    EXPECT_NEAR(DepthOf(r, 4), DepthOf(r, 0), 1e-12);  // E and A, the ends of the longest path
}

}  // namespace
}  // namespace dv
