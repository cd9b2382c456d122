#pragma once
// Workspaces whose allelic structure is written by hand, so that the measures built on
// it (diversity, He, do, Dj) can be tested from stated frequencies alone.
#include <string>
#include <utility>
#include <vector>

#include "genotype_data/workspace.h"
#include "../test_support.h"

namespace dv::test {

// (allele value, relative frequency) of one allele, in entry order.
using Allele = std::vector<std::pair<int, double>>;

// Populations without samples named pops, loci named loci (all selected), and
// AllelStruktur[p][l] holding alleles[p - 1][l - 1]; the structure counts as current.
inline Workspace MitStruktur(const std::vector<std::string>& loci, const std::vector<std::string>& pops,
                             const std::vector<std::vector<Allele>>& alleles) {
    std::vector<Population> leer;
    for (const auto& name : pops) leer.push_back(Population{name, {}});
    Workspace ws = MakeWorkspace(loci, leer);
    const int P = static_cast<int>(pops.size());
    const int L = static_cast<int>(loci.size());
    ws.AllelStruktur.reset(P, L);
    for (int p = 1; p <= P; ++p) {
        for (int l = 1; l <= L; ++l) {
            const Allele& a = alleles[p - 1][l - 1];
            const int n = static_cast<int>(a.size());
            ws.AllelStruktur.allocate(p, l, n + 1);
            ws.AllelStruktur.entry(p, l, 0) = Eintrag{static_cast<double>(n), 0, 0};
            for (int i = 0; i < n; ++i)
                ws.AllelStruktur.entry(p, l, i + 1) = Eintrag{static_cast<double>(a[i].first), a[i].second * 40, a[i].second};
        }
    }
    ws.RechenStand = kStrukturAktuell;
    return ws;
}

// The texts of one grid row from column `von` on, for comparing whole rows at once.
inline std::vector<std::string> Zeile(const TextTable& t, int row, int von = 0) {
    std::vector<std::string> out;
    for (int c = von; c < t.colCount(); ++c) out.emplace_back(t.cell(c, row));
    return out;
}

// The texts of one grid column from row `von` on.
inline std::vector<std::string> Spalte(const TextTable& t, int col, int von = 0) {
    std::vector<std::string> out;
    for (int r = von; r < t.rowCount(); ++r) out.emplace_back(t.cell(col, r));
    return out;
}

}  // namespace dv::test
