#include "analyses/midpoint_root.h"

#include <algorithm>
#include <vector>

namespace dv {

namespace {

struct Edge {
    int to;
    double length;
    int support;
};

// Distances from one node to all, and each node's predecessor on the way.
void Walk(const std::vector<std::vector<Edge>>& adj, int from, std::vector<double>& dist, std::vector<int>& prev) {
    dist.assign(adj.size(), -1.0);
    prev.assign(adj.size(), -1);
    std::vector<int> stack{from};
    dist[static_cast<size_t>(from)] = 0.0;
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        for (const Edge& e : adj[static_cast<size_t>(v)])
            if (dist[static_cast<size_t>(e.to)] < 0.0) {
                dist[static_cast<size_t>(e.to)] = dist[static_cast<size_t>(v)] + e.length;
                prev[static_cast<size_t>(e.to)] = v;
                stack.push_back(e.to);
            }
    }
}

// Each node's parent, -1 for the root.
std::vector<int> ParentsOf(const Tree& t) {
    const int N = static_cast<int>(t.nodes.size());
    std::vector<int> parent(static_cast<size_t>(N), -1);
    for (int v = 0; v < N; ++v)
        for (int c : t.nodes[static_cast<size_t>(v)].children) parent[static_cast<size_t>(c)] = v;
    return parent;
}

// Neighbours of a node: its children in their order, then its parent.
std::vector<std::vector<Edge>> NeighboursOf(const Tree& t, const std::vector<int>& parent) {
    const int N = static_cast<int>(t.nodes.size());
    std::vector<std::vector<Edge>> adj(static_cast<size_t>(N));
    for (int v = 0; v < N; ++v) {
        for (int c : t.nodes[static_cast<size_t>(v)].children) {
            const TreeNode& cn = t.nodes[static_cast<size_t>(c)];
            adj[static_cast<size_t>(v)].push_back({c, std::max(0.0, cn.length), cn.support});
        }
        if (parent[static_cast<size_t>(v)] >= 0) {
            const TreeNode& vn = t.nodes[static_cast<size_t>(v)];
            adj[static_cast<size_t>(v)].push_back({parent[static_cast<size_t>(v)], std::max(0.0, vn.length), vn.support});
        }
    }
    return adj;
}

std::vector<int> LeavesOf(const Tree& t) {
    std::vector<int> leaves;
    for (int v = 0; v < static_cast<int>(t.nodes.size()); ++v)
        if (t.nodes[static_cast<size_t>(v)].children.empty()) leaves.push_back(v);
    return leaves;
}

// The longest path between two leaves a and b, and the way back from b to a.
struct LeafPath {
    int a = -1, b = -1;
    double length = -1.0;
    std::vector<int> prevOfA;
};

LeafPath LongestLeafPath(const std::vector<std::vector<Edge>>& adj, const std::vector<int>& leaves) {
    LeafPath path;
    std::vector<double> dist;
    std::vector<int> prev;
    for (int x : leaves) {
        Walk(adj, x, dist, prev);
        for (int y : leaves)
            if (y != x && dist[static_cast<size_t>(y)] > path.length) {
                path.length = dist[static_cast<size_t>(y)];
                path.a = x;
                path.b = y;
                path.prevOfA = prev;
            }
    }
    return path;
}

// The midpoint lies on the edge (u, w), at distance `at` from u, u being the node nearer to b.
struct Midpoint {
    int u, w;
    Edge uw;
    double at;
};

// From b back towards a, until the midpoint is passed.
Midpoint FindMidpoint(const std::vector<std::vector<Edge>>& adj, const LeafPath& path) {
    const double half = path.length / 2;
    int u = path.b, w = path.prevOfA[static_cast<size_t>(path.b)];
    double fromB = 0.0;
    Edge uw{};
    for (;;) {
        for (const Edge& e : adj[static_cast<size_t>(u)])
            if (e.to == w) uw = e;
        if (fromB + uw.length >= half || w == path.a) break;
        fromB += uw.length;
        u = w;
        w = path.prevOfA[static_cast<size_t>(u)];
    }
    return {u, w, uw, std::clamp(half - fromB, 0.0, uw.length)};
}

// The new root between u and w; the tree hangs from it again, edges pointing away.
Tree HangFromMidpoint(const Tree& t, const std::vector<int>& parent, const std::vector<std::vector<Edge>>& adj,
                      const Midpoint& m) {
    const int N = static_cast<int>(t.nodes.size());
    const int u = m.u, w = m.w;
    Tree r;
    r.names = t.names;
    r.rooted = true;
    r.nodes.resize(static_cast<size_t>(N) + 1);
    for (int v = 0; v < N; ++v) r.nodes[static_cast<size_t>(v)].population = t.nodes[static_cast<size_t>(v)].population;
    r.root = N;
    // The split of the cut edge is that of both new branches; its support stays on the
    // side that is an inner node (the branch to a leaf has none to carry).
    const bool wInner = !t.nodes[static_cast<size_t>(w)].children.empty();
    std::vector<Edge> rootEdges{{w, m.uw.length - m.at, wInner ? m.uw.support : -1},
                                {u, m.at, wInner ? -1 : m.uw.support}};
    if (w == parent[static_cast<size_t>(u)]) std::swap(rootEdges[0], rootEdges[1]);  // keep the old order: child side first
    std::vector<char> seen(static_cast<size_t>(N) + 1, 0);
    seen[static_cast<size_t>(N)] = 1;
    seen[static_cast<size_t>(u)] = seen[static_cast<size_t>(w)] = 1;
    std::vector<int> stack;
    for (const Edge& e : rootEdges) {
        r.nodes[static_cast<size_t>(N)].children.push_back(e.to);
        TreeNode& child = r.nodes[static_cast<size_t>(e.to)];
        child.length = e.length;
        child.support = e.support;
        stack.push_back(e.to);
    }
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        for (const Edge& e : adj[static_cast<size_t>(v)]) {
            if (seen[static_cast<size_t>(e.to)]) continue;
            seen[static_cast<size_t>(e.to)] = 1;
            r.nodes[static_cast<size_t>(v)].children.push_back(e.to);
            TreeNode& child = r.nodes[static_cast<size_t>(e.to)];
            // The original length (a negative one as it was), the support of the edge.
            child.length = parent[static_cast<size_t>(e.to)] == v ? t.nodes[static_cast<size_t>(e.to)].length
                                                                   : t.nodes[static_cast<size_t>(v)].length;
            child.support = e.support;
            stack.push_back(e.to);
        }
    }
    return r;
}

}  // namespace

Tree MidpointRooted(const Tree& t) {
    const std::vector<int> parent = ParentsOf(t);
    const std::vector<std::vector<Edge>> adj = NeighboursOf(t, parent);
    const std::vector<int> leaves = LeavesOf(t);
    if (leaves.size() < 2 || t.root < 0) {
        Tree same = t;
        same.rooted = true;
        return same;
    }
    return HangFromMidpoint(t, parent, adj, FindMidpoint(adj, LongestLeafPath(adj, leaves)));
}

}  // namespace dv
