#pragma once
// Builds a workspace straight from populations of genotype codes, without the file
// reader, so that analysis tests state their data in a few lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analyses/distance_matrix.h"
#include "analyses/tree.h"
#include "genotype_data/genotype_code.h"
#include "genotype_data/workspace.h"

namespace dv::test {

struct Population {
    std::string name;
    std::vector<std::vector<std::string>> samples;  // samples[s][locus]: genotype cell text
};

// Fills the sample and population tables, LociAnzahl, LociNamen and the checklist as a
// read would, and selects the given loci (1-based locus numbers; empty: all loci).
inline Workspace MakeWorkspace(const std::vector<std::string>& loci, const std::vector<Population>& pops,
                               std::vector<int> selected = {}) {
    Workspace ws;
    const int n = static_cast<int>(loci.size());
    ws.LociAnzahl = n;
    ws.LociNamen.assign(1, "");
    for (const auto& l : loci) ws.LociNamen.push_back(l);
    auto& s = ws.StringGrid1;
    auto& p = ws.StringGrid2;
    s.setColCount(n + 3);
    s.setCell(0, 0, "Zeile");
    s.setCell(1, 0, "Population");
    s.setCell(2, 0, "Probe");
    for (int k = 1; k <= n; ++k) s.setCell(k + 2, 0, loci[k - 1]);
    p.setCell(0, 0, "Population");
    p.setCell(1, 0, "Erste Zeile");
    p.setCell(2, 0, "letzte Zeile");
    int row = 0;
    for (size_t i = 0; i < pops.size(); ++i) {
        const int first = row + 1;
        for (const auto& sample : pops[i].samples) {
            ++row;
            s.setRowCount(row + 1);
            s.setCell(0, row, IntToStr(row));
            s.setCell(1, row, pops[i].name);
            s.setCell(2, row, IntToStr(row));
            for (size_t k = 0; k < sample.size(); ++k) s.setCell(static_cast<int>(k) + 3, row, sample[k]);
        }
        p.setRowCount(static_cast<int>(i) + 2);
        p.setCell(0, static_cast<int>(i) + 1, pops[i].name);
        p.setCell(1, static_cast<int>(i) + 1, IntToStr(first));
        p.setCell(2, static_cast<int>(i) + 1, IntToStr(row));
    }
    if (row == 0) s.setRowCount(1);
    for (const auto& l : loci) ws.CheckListBox1.add(l);
    ws.CheckListBox1.add("Alle");
    if (selected.empty())
        for (int k = 1; k <= n; ++k) selected.push_back(k);
    ws.AuswahlAnzahl = static_cast<int>(selected.size());
    ws.AuswahlLoci.assign(1, SelectionRow{ws.AuswahlAnzahl, 0});
    for (size_t i = 0; i < selected.size(); ++i)
        ws.AuswahlLoci.push_back(SelectionRow{static_cast<int>(i) + 1, selected[i] + 2});
    ws.ListeAnzahl = n;
    ws.viewState.analysisMenusEnabled = !selected.empty();
    return ws;
}

// Fills a grid row by row; the counts become the number of rows and the longest row.
inline void FillTable(TextTable& t, const std::vector<std::vector<std::string>>& rows) {
    size_t cols = 0;
    for (const auto& row : rows) cols = std::max(cols, row.size());
    t.clear();
    t.setColCount(static_cast<int>(cols));
    t.setRowCount(static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) t.setCell(static_cast<int>(c), static_cast<int>(r), rows[r][c]);
}

// A matrix of mean do from the pairs above the diagonal, row by row: (0,1), (0,2) ... (n-2,n-1);
// every pair covers one locus.
inline DistanceMatrix MatrixFromUpper(std::vector<std::string> names, std::vector<double> upper) {
    DistanceMatrix m;
    const size_t n = names.size();
    m.names = std::move(names);
    m.mean.assign(n * n, 0.0);
    m.loci.assign(n * n, 1);
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        m.loci[i * n + i] = 0;
        for (size_t j = i + 1; j < n; ++j) m.mean[i * n + j] = m.mean[j * n + i] = upper[k++];
    }
    return m;
}

// A tree over the leaves `names`: leaf i is node i, of population i, on a branch
// leafLengths[i] long; room for `nodes` nodes in all, the inner ones set with Join.
inline Tree TreeOfLeaves(std::vector<std::string> names, const std::vector<double>& leafLengths, size_t nodes,
                         bool rooted = true) {
    Tree t;
    t.rooted = rooted;
    t.nodes.resize(nodes);
    for (size_t i = 0; i < names.size(); ++i) {
        t.nodes[i].population = static_cast<int>(i);
        t.nodes[i].length = leafLengths[i];
    }
    t.names = std::move(names);
    return t;
}

// Makes node v the parent of `children`, on a branch `length` long with `support` (-1: none).
inline void Join(Tree& t, int v, std::vector<int> children, double length = 0.0, int support = -1) {
    TreeNode& n = t.nodes[static_cast<size_t>(v)];
    n.children = std::move(children);
    n.length = length;
    n.support = support;
}

// An unrooted tree as neighbour joining gives it, (A:0.1, B:0.2, (C:0.3, D:0.5)75:0.4), the
// last join a trifurcation at the root.
inline Tree UnrootedFourLeafTree() {
    Tree t = TreeOfLeaves({"A", "B", "C", "D"}, {0.1, 0.2, 0.3, 0.5}, 6, false);
    Join(t, 4, {2, 3}, 0.4, 75);
    Join(t, 5, {0, 1, 4});
    t.root = 5;
    return t;
}

// A folder of one test's own, named `prefix`, the process and the test, empty at the
// start; it goes with everything in it (made writable again first) when the test ends.
struct TempFolder {
    std::filesystem::path p;
    explicit TempFolder(const std::string& prefix) {
        std::string name = prefix;
        name += std::to_string(::getpid());
        name += '_';
        name += ::testing::UnitTest::GetInstance()->current_test_info()->name();
        p = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(p);
        std::filesystem::create_directories(p);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::permissions(p, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(p, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

// The bytes of a file; empty when it cannot be read.
inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace dv::test
