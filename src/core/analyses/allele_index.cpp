/*
 * Turns one locus of the allele structure into flat arrays that the distance and differentiation
 * loops can index directly. Loading first numbers the values and lists each population's alleles,
 * then spreads those lists into dense rows and, for pairs, into the transposed, bit mask and rank
 * tables. An object is reused from locus to locus, so its buffers keep their capacity and every
 * load must first clear the previous numbering.
 */
#include "analyses/allele_index.h"

#include <algorithm>

#include "analyses/result_grid.h"
#include "analyses/structure_table.h"
#include "genotype_data/genotype_code.h"

namespace dv {

// Numbers follow first appearance, populations ascending; the equal-weight Dj sum relies on that
// order. If 120 comes first and 300 second, 120 stores slot 1 and returns 0, while 300 goes to the
// hash map as 1.
int LocusAllele::numberOf(std::int64_t value) {
    if (value >= 0 && value < kDirect) {
        int& slot = direct_[static_cast<size_t>(value)];
        if (slot == 0) {
            slot = ++K_;
            directUsed_.push_back(value);
        }
        return slot - 1;
    }
    auto [it, inserted] = hashed_.try_emplace(value, K_);
    if (inserted) ++K_;
    return it->second;
}

void LocusAllele::load(const StructureTable& s, int P, int l, bool forPairs) {
    forgetNumbers();
    readEntries(s, P, l);
    P_ = P;
    // K_ is final only once all entries are read, so the tables cannot be sized earlier.
    dense_.assign(static_cast<size_t>(P + 1) * K_, 0.0);
    R_ = 0;
    if (!forPairs) {
        across_.clear();
        masks_.clear();
        rankBits_.clear();
        rankFreqs_.clear();
        fillDense();
        return;
    }
    fillPairTables();
    // Beyond 64 values R_ stays 0, so loops over the ranks do nothing.
    if (masksValid()) fillRanks();
}

void LocusAllele::forgetNumbers() {
    if (direct_.empty()) direct_.assign(kDirect, 0);
    // Resets just the slots in use, not all 256.
    for (std::int64_t w : directUsed_) direct_[static_cast<size_t>(w)] = 0;
    directUsed_.clear();
    hashed_.clear();
    K_ = 0;
}

void LocusAllele::readEntries(const StructureTable& s, int P, int l) {
    n_.assign(static_cast<size_t>(P) + 1, 0);
    // The extra last element closes population P's range, so start_[p + 1] is valid for every p.
    start_.assign(static_cast<size_t>(P) + 2, 0);
    id_.clear();
    f_.clear();
    for (int p = 1; p <= P; ++p) {
        const int n = AlleleCount(s, p, l);
        n_[p] = n;
        start_[p] = static_cast<int>(id_.size());
        for (int a = 1; a <= n; ++a) {
            const Entry& e = s.entry(p, l, a);
            const int id = numberOf(WholeValue(e[0]));
            if (static_cast<size_t>(id) >= lastPop_.size()) lastPop_.resize(static_cast<size_t>(id) + 1, 0);
            if (lastPop_[id] == p) continue;  // a value met twice in one population: its first entry counts
            lastPop_[id] = p;
            id_.push_back(id);
            f_.push_back(e[2]);
        }
    }
    start_[static_cast<size_t>(P) + 1] = static_cast<int>(id_.size());
    // Forget the populations for the next locus (population numbers restart at 1).
    std::fill(lastPop_.begin(), lastPop_.end(), 0);
}

void LocusAllele::fillDense() {
    for (int p = 1; p <= P_; ++p) {
        double* row = dense_.data() + static_cast<size_t>(p) * K_;
        for (int i = start_[p]; i < start_[p + 1]; ++i) row[id_[i]] = f_[i];
    }
}

void LocusAllele::fillPairTables() {
    const int P = P_;
    across_.assign(static_cast<size_t>(P + 1) * K_, 0.0);
    masks_.assign(static_cast<size_t>(P) + 1, 0);
    for (int p = 1; p <= P; ++p) {
        double* row = dense_.data() + static_cast<size_t>(p) * K_;
        std::uint64_t m = 0;
        for (int i = start_[p]; i < start_[p + 1]; ++i) {
            row[id_[i]] = f_[i];
            across_[static_cast<size_t>(id_[i]) * (P + 1) + p] = f_[i];
            // Shifting by 64 or more would be undefined, so higher numbers are left out of the
            // mask.
            if (id_[i] < 64) m |= std::uint64_t{1} << id_[i];
        }
        masks_[p] = m;
    }
}

void LocusAllele::fillRanks() {
    const int P = P_;
    for (int p = 1; p <= P; ++p) R_ = std::max(R_, start_[p + 1] - start_[p]);
    rankBits_.assign(static_cast<size_t>(R_) * (P + 1), 0);
    rankFreqs_.assign(static_cast<size_t>(R_) * (P + 1), 0.0);
    for (int p = 1; p <= P; ++p)
        for (int i = start_[p], r = 0; i < start_[p + 1]; ++i, ++r) {
            // Needs no bound check because load calls this only while K_ is at most 64.
            rankBits_[static_cast<size_t>(r) * (P + 1) + p] = std::uint64_t{1} << id_[i];
            rankFreqs_[static_cast<size_t>(r) * (P + 1) + p] = f_[i];
        }
}

}  // namespace dv
