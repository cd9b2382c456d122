#pragma once
// A tree of populations as the tree methods build it and the writers and drawings read it.
#include <string>
#include <vector>

namespace dv {

struct TreeNode {
    std::vector<int> children;  // node indices; empty for a leaf
    int population = -1;        // leaf: population index (0-based, file order); -1 for an inner node
    double length = 0.0;        // length of the branch to the parent (none for the root)
    int support = -1;           // inner node: bootstrap support in percent, -1 when not computed
};

struct Tree {
    std::vector<TreeNode> nodes;
    int root = -1;
    bool rooted = true;  // UPGMA: rooted, ultrametric; NJ: unrooted (the root a trifurcation)
    std::vector<std::string> names;  // population names by index, as the file holds them
};

}  // namespace dv
