#pragma once
// Workspaces whose allelic structure is written by hand, so that the measures built on
// it (diversity, He, do, Dj) can be tested from stated frequencies alone.
#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "genotype_data/workspace.h"
#include "test_support.h"

namespace dv::test {

// (allele value, relative frequency) of one allele, in entry order.
using Allele = std::vector<std::pair<int, double>>;

// Populations without samples named pops, loci named loci (all selected), and
// AllelStruktur[p][l] holding alleles[p - 1][l - 1]; the structure counts as current.
inline Workspace WithStructure(const std::vector<std::string>& loci, const std::vector<std::string>& pops,
                             const std::vector<std::vector<Allele>>& alleles) {
    std::vector<Population> blank;
    for (const auto& name : pops) blank.push_back(Population{name, {}});
    Workspace ws = MakeWorkspace(loci, blank);
    const int P = static_cast<int>(pops.size());
    const int L = static_cast<int>(loci.size());
    ws.AllelStruktur.reset(P, L);
    for (int p = 1; p <= P; ++p) {
        for (int l = 1; l <= L; ++l) {
            const Allele& a = alleles[p - 1][l - 1];
            const int n = static_cast<int>(a.size());
            ws.AllelStruktur.allocate(p, l, n + 1);
            ws.AllelStruktur.allocated(p, l, 0) = Entry{static_cast<double>(n), 0, 0};
            for (int i = 0; i < n; ++i)
                ws.AllelStruktur.allocated(p, l, i + 1) = Entry{static_cast<double>(a[i].first), a[i].second * 40, a[i].second};
        }
    }
    ws.RechenStand = kStructureCurrent;
    return ws;
}

// A workspace of P populations and L loci with random allele frequencies that are no
// binary fractions, so that the order of the sums shows in the last bits. Mostly a few
// alleles among the digits and two larger values, now and then none (no data); when
// many, up to 40 of 150 values, more than 64 at a locus.
inline Workspace RandomStructure(std::mt19937& rng, int P, int L, bool many) {
    std::vector<std::string> pops, loci;
    for (int p = 0; p < P; ++p) pops.push_back(std::string(1, 'P').append(std::to_string(p + 1)));
    for (int l = 0; l < L; ++l) loci.push_back(std::string(1, 'L').append(std::to_string(l + 1)));
    std::vector<std::vector<Allele>> alleles(P, std::vector<Allele>(L));
    for (auto& pop : alleles)
        for (auto& a : pop) {
            const int n = static_cast<int>(rng() % (many ? 41 : 7));
            std::vector<int> values{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 300, 1000};
            if (many)
                for (int v = 10; v < 150; ++v) values.push_back(v);
            std::shuffle(values.begin(), values.end(), rng);
            std::vector<int> counts(n);
            int G = 0;
            for (int& z : counts) G += z = 1 + static_cast<int>(rng() % 13);
            for (int k = 0; k < n; ++k) a.push_back({values[k], static_cast<double>(counts[k]) / G});
        }
    return WithStructure(loci, pops, alleles);
}

// The texts of one grid row from column `from` on, for comparing whole rows at once.
inline std::vector<std::string> RowTexts(const TextTable& t, int row, int from = 0) {
    std::vector<std::string> out;
    for (int c = from; c < t.colCount(); ++c) out.emplace_back(t.cell(c, row));
    return out;
}

// The texts of one grid column from row `from` on.
inline std::vector<std::string> ColumnTexts(const TextTable& t, int col, int from = 0) {
    std::vector<std::string> out;
    for (int r = from; r < t.rowCount(); ++r) out.emplace_back(t.cell(col, r));
    return out;
}

}  // namespace dv::test
