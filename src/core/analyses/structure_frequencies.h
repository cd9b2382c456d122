#pragma once
// What the statistics within a population read of the allelic structure: the relative
// frequencies of one population at one selected locus, in entry order.
#include <span>
#include <vector>

#include "analyses/result_grid.h"
#include "genotype_data/workspace.h"

namespace dv {

// Into `room` (reused from cell to cell); an empty span where the population has no data.
inline std::span<const double> FrequenciesAt(const StructureTable& s, int p, int l, std::vector<double>& room) {
    const int n = AlleleCount(s, p, l);
    room.resize(static_cast<size_t>(n));
    for (int a = 1; a <= n; ++a) room[static_cast<size_t>(a - 1)] = s.entry(p, l, a)[2];
    return std::span<const double>(room.data(), room.size());
}

}  // namespace dv
