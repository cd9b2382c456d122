// UPGMA and neighbour joining of the matrix of mean do, and their Newick text.
#include "analyses/trees.h"

#include <cmath>
#include <cstdio>

#include "genotype_data/errors.h"

namespace dv {

namespace {

// The working state of both methods: the clusters still to join, each a tree node, with
// the distances between them in a square table indexed by slot (a joined cluster takes the
// slot of the member that ranks first; the other slot goes out of use).
struct Clusters {
    int n = 0;
    std::vector<double> d;       // n × n by slot
    std::vector<int> node;       // slot -> tree node
    std::vector<int> size;       // slot -> populations in the cluster
    std::vector<double> height;  // slot -> height of the cluster's node (UPGMA)
    std::vector<int> active;     // slots in use, ascending: slot order is rank order
    double& at(int a, int b) { return d[static_cast<size_t>(a) * n + b]; }
};

// Refuses a matrix the methods cannot work on and lays out the clusters of the leaves.
Clusters Prepare(const DistanceMatrix& m, int minimum, const char* method, Tree& t) {
    const int n = m.size();
    if (n < minimum)
        throw Error(std::string("Kein Baum m\xf6glich: ") + method + " braucht mindestens " +
                     std::to_string(minimum) + " Populationen.");
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (!m.has(i, j))
                throw Error("Kein Baum m\xf6glich: das Paar " + m.names[i] + " / " + m.names[j] +
                             " hat keinen mittleren Abstand do.");
    Clusters c;
    c.n = n;
    c.d.assign(static_cast<size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) c.at(i, j) = m.at(i, j);
    c.node.resize(n);
    c.size.assign(n, 1);
    c.height.assign(n, 0.0);
    t.names = m.names;
    t.nodes.resize(n);
    for (int i = 0; i < n; ++i) {
        c.node[i] = i;
        c.active.push_back(i);
        t.nodes[i].population = i;
    }
    return c;
}

// The pair of active slots (a, b), a before b, at the smallest value of f: the scan runs
// through the pairs in rank order and keeps the first of equal values.
template <class F>
void SmallestPair(const Clusters& c, F f, int& a, int& b) {
    double best = 0.0;
    a = b = -1;
    const size_t r = c.active.size();
    for (size_t x = 0; x < r; ++x)
        for (size_t y = x + 1; y < r; ++y) {
            const double v = f(c.active[x], c.active[y]);
            if (a < 0 || v < best) {
                best = v;
                a = c.active[x];
                b = c.active[y];
            }
        }
}

int AddNode(Tree& t, std::vector<int> children) {
    TreeNode node;
    node.children = std::move(children);
    t.nodes.push_back(std::move(node));
    return static_cast<int>(t.nodes.size()) - 1;
}

void Drop(Clusters& c, int slot) {
    for (size_t x = 0; x < c.active.size(); ++x)
        if (c.active[x] == slot) {
            c.active.erase(c.active.begin() + static_cast<std::ptrdiff_t>(x));
            return;
        }
}

void AppendLength(std::string& out, double x) {
    if (std::fabs(x) <= 1e-12) {
        out += '0';
        return;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", x);
    out += buf;
}

void AppendLabel(std::string& out, const std::string& name) {
    bool quote = name.empty();
    for (unsigned char ch : name)
        if (ch <= 32 || ch == '_' || ch == '(' || ch == ')' || ch == ',' || ch == ':' || ch == ';' || ch == '[' ||
            ch == ']' || ch == '\'')
            quote = true;
    if (!quote) {
        out += name;
        return;
    }
    out += '\'';
    for (char ch : name) {
        if (ch == '\'') out += '\'';
        out += ch;
    }
    out += '\'';
}

void AppendNode(std::string& out, const Tree& t, int v) {
    const TreeNode& node = t.nodes[v];
    if (node.children.empty()) {
        AppendLabel(out, t.names[node.population]);
    } else {
        out += '(';
        for (size_t k = 0; k < node.children.size(); ++k) {
            if (k > 0) out += ',';
            AppendNode(out, t, node.children[k]);
        }
        out += ')';
        if (v != t.root && node.support >= 0) out += std::to_string(node.support);
    }
    if (v != t.root) {
        out += ':';
        AppendLength(out, node.length);
    }
}

}  // namespace

Tree Upgma(const DistanceMatrix& m) {
    Tree t;
    t.rooted = true;
    Clusters c = Prepare(m, 2, "UPGMA", t);
    while (c.active.size() > 1) {
        int a, b;
        SmallestPair(c, [&](int x, int y) { return c.at(x, y); }, a, b);
        const double h = c.at(a, b) / 2;
        const int u = AddNode(t, {c.node[a], c.node[b]});
        t.nodes[c.node[a]].length = h - c.height[a];
        t.nodes[c.node[b]].length = h - c.height[b];
        const double na = c.size[a], nb = c.size[b];
        for (int k : c.active) {
            if (k == a || k == b) continue;
            c.at(a, k) = c.at(k, a) = (na * c.at(a, k) + nb * c.at(b, k)) / (na + nb);
        }
        c.node[a] = u;
        c.size[a] += c.size[b];
        c.height[a] = h;
        Drop(c, b);
    }
    t.root = static_cast<int>(t.nodes.size()) - 1;
    return t;
}

Tree NeighborJoining(const DistanceMatrix& m) {
    Tree t;
    t.rooted = false;
    Clusters c = Prepare(m, 3, "Neighbour-Joining", t);
    std::vector<double> rowSum(c.n, 0.0);
    while (c.active.size() > 3) {
        const double r = static_cast<double>(c.active.size());
        for (int x : c.active) {
            double s = 0.0;
            for (int y : c.active) s += c.at(x, y);
            rowSum[x] = s;
        }
        int a, b;
        SmallestPair(c, [&](int x, int y) { return (r - 2) * c.at(x, y) - rowSum[x] - rowSum[y]; }, a, b);
        const double dab = c.at(a, b);
        const double la = dab / 2 + (rowSum[a] - rowSum[b]) / (2 * (r - 2));
        const int u = AddNode(t, {c.node[a], c.node[b]});
        t.nodes[c.node[a]].length = la;
        t.nodes[c.node[b]].length = dab - la;
        for (int k : c.active) {
            if (k == a || k == b) continue;
            c.at(a, k) = c.at(k, a) = (c.at(a, k) + c.at(b, k) - dab) / 2;
        }
        c.node[a] = u;
        Drop(c, b);
    }
    const int x = c.active[0], y = c.active[1], z = c.active[2];
    t.nodes[c.node[x]].length = (c.at(x, y) + c.at(x, z) - c.at(y, z)) / 2;
    t.nodes[c.node[y]].length = (c.at(x, y) + c.at(y, z) - c.at(x, z)) / 2;
    t.nodes[c.node[z]].length = (c.at(x, z) + c.at(y, z) - c.at(x, y)) / 2;
    t.root = AddNode(t, {c.node[x], c.node[y], c.node[z]});
    return t;
}

std::string Newick(const Tree& t) {
    std::string out;
    if (t.root >= 0) AppendNode(out, t, t.root);
    out += ';';
    return out;
}

std::vector<Split> TreeSplits(const Tree& t) {
    const size_t n = t.names.size();
    const size_t words = (n + 63) / 64;
    std::vector<Split> below(t.nodes.size(), Split(words, 0));
    // Children are created before their parents, so one pass in node order fills every set.
    for (size_t v = 0; v < t.nodes.size(); ++v) {
        const TreeNode& node = t.nodes[v];
        if (node.children.empty() && node.population >= 0)
            below[v][static_cast<size_t>(node.population) / 64] |= std::uint64_t{1} << (node.population % 64);
        for (int ch : node.children)
            for (size_t w = 0; w < words; ++w) below[v][w] |= below[ch][w];
    }
    for (size_t v = 0; v < t.nodes.size(); ++v) {
        if (static_cast<int>(v) == t.root) {
            below[v].clear();
            continue;
        }
        if (n > 0 && (below[v][0] & 1)) {  // take the other side
            for (size_t w = 0; w < words; ++w) below[v][w] = ~below[v][w];
            if (n % 64) below[v][words - 1] &= (std::uint64_t{1} << (n % 64)) - 1;
        }
    }
    return below;
}

}  // namespace dv
