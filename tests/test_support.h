#pragma once
// Builds a workspace straight from populations of genotype codes, without the file
// reader, so that analysis tests state their data in a few lines.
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
    ws.AuswahlLoci.assign(1, AuswahlZeile{ws.AuswahlAnzahl, 0});
    for (size_t i = 0; i < selected.size(); ++i)
        ws.AuswahlLoci.push_back(AuswahlZeile{static_cast<int>(i) + 1, selected[i] + 2});
    ws.ListeAnzahl = n;
    ws.ansicht.analyseMenusEnabled = !selected.empty();
    return ws;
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

// An unrooted tree as neighbour joining gives it, (A:0.1, B:0.2, (C:0.3, D:0.5)75:0.4), the
// last join a trifurcation at the root.
inline Tree UnrootedFourLeafTree() {
    Tree t;
    t.names = {"A", "B", "C", "D"};
    t.rooted = false;
    t.nodes.resize(6);
    for (int i = 0; i < 4; ++i) t.nodes[static_cast<size_t>(i)].population = i;
    t.nodes[0].length = 0.1;
    t.nodes[1].length = 0.2;
    t.nodes[2].length = 0.3;
    t.nodes[3].length = 0.5;
    t.nodes[4].children = {2, 3};
    t.nodes[4].length = 0.4;
    t.nodes[4].support = 75;
    t.nodes[5].children = {0, 1, 4};
    t.root = 5;
    return t;
}

}  // namespace dv::test
