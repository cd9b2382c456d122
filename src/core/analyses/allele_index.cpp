/*
 * Numbers the distinct allele values of one locus from 0 in the order they are first met, across
 * all populations, and lays the populations' entries out by these numbers. Each load replaces the
 * previous locus but reuses its buffers. The compact lists are built first, because the dense
 * tables need the final count K_; the bit masks and rank tables follow only for work on pairs.
 */
#include "analyses/allele_index.h"

#include <algorithm>

#include "analyses/result_grid.h"
#include "analyses/structure_table.h"
#include "genotype_data/genotype_code.h"

namespace dv {

int LocusAllele::nummer(std::int64_t wert) {
    if (wert >= 0 && wert < kDirekt) {
        int& slot = direkt_[static_cast<size_t>(wert)];
        if (slot == 0) {
            // A slot holds the number plus one, so 0 means not yet seen: the third new value
            // stores 3 and returns 2.
            slot = ++K_;
            direktBenutzt_.push_back(wert);
        }
        return slot - 1;
    }
    // Values outside the direct range share the counter K_, so the numbers stay without gaps; a
    // known value keeps its number.
    auto [it, neu] = sonst_.try_emplace(wert, K_);
    if (neu) ++K_;
    return it->second;
}

void LocusAllele::lade(const StrukturTabelle& s, int P, int l, bool fuerPaare) {
    if (direkt_.empty()) direkt_.assign(kDirekt, 0);
    // Clears only the slots the last locus used, not the whole table.
    for (std::int64_t w : direktBenutzt_) direkt_[static_cast<size_t>(w)] = 0;
    direktBenutzt_.clear();
    sonst_.clear();
    K_ = 0;

    n_.assign(static_cast<size_t>(P) + 1, 0);
    start_.assign(static_cast<size_t>(P) + 2, 0);
    id_.clear();
    f_.clear();
    for (int p = 1; p <= P; ++p) {
        const int n = AlleleAnzahl(s, p, l);
        n_[p] = n;
        // Population p owns the entries start_[p] up to, not including, start_[p + 1]; a repeated
        // value counts in n_ but not here.
        start_[p] = static_cast<int>(id_.size());
        for (int a = 1; a <= n; ++a) {
            const Eintrag& e = s.entry(p, l, a);
            const int id = nummer(GanzerWert(e[0]));
            if (static_cast<size_t>(id) >= zuletzt_.size()) zuletzt_.resize(static_cast<size_t>(id) + 1, 0);
            if (zuletzt_[id] == p) continue;  // a value met twice in one population: its first entry counts
            zuletzt_[id] = p;
            id_.push_back(id);
            f_.push_back(e[2]);
        }
    }
    start_[static_cast<size_t>(P) + 1] = static_cast<int>(id_.size());
    // Forget the populations for the next locus (population numbers restart at 1).
    std::fill(zuletzt_.begin(), zuletzt_.end(), 0);

    P_ = P;
    dicht_.assign(static_cast<size_t>(P + 1) * K_, 0.0);
    R_ = 0;
    if (!fuerPaare) {
        quer_.clear();
        maske_.clear();
        rangBits_.clear();
        rangFreqs_.clear();
        for (int p = 1; p <= P; ++p) {
            double* row = dicht_.data() + static_cast<size_t>(p) * K_;
            for (int i = start_[p]; i < start_[p + 1]; ++i) row[id_[i]] = f_[i];
        }
        return;
    }
    quer_.assign(static_cast<size_t>(P + 1) * K_, 0.0);
    maske_.assign(static_cast<size_t>(P) + 1, 0);
    for (int p = 1; p <= P; ++p) {
        double* row = dicht_.data() + static_cast<size_t>(p) * K_;
        std::uint64_t m = 0;
        for (int i = start_[p]; i < start_[p + 1]; ++i) {
            row[id_[i]] = f_[i];
            // The same values with the allele as the row: for P = 3, allele 2 of population 1 is
            // at 2 * 4 + 1 = 9.
            quer_[static_cast<size_t>(id_[i]) * (P + 1) + p] = f_[i];
            // Shifting a 64-bit word by 64 or more is undefined, so higher numbers get no bit.
            if (id_[i] < 64) m |= std::uint64_t{1} << id_[i];
        }
        maske_[p] = m;
    }
    if (!maskenGueltig()) return;
    for (int p = 1; p <= P; ++p) R_ = std::max(R_, start_[p + 1] - start_[p]);
    rangBits_.assign(static_cast<size_t>(R_) * (P + 1), 0);
    rangFreqs_.assign(static_cast<size_t>(R_) * (P + 1), 0.0);
    for (int p = 1; p <= P; ++p)
        for (int i = start_[p], r = 0; i < start_[p + 1]; ++i, ++r) {
            // Rank r is the place in the population's own list; shorter lists leave 0 bits and 0.0
            // in the remaining ranks.
            rangBits_[static_cast<size_t>(r) * (P + 1) + p] = std::uint64_t{1} << id_[i];
            rangFreqs_[static_cast<size_t>(r) * (P + 1) + p] = f_[i];
        }
}

}  // namespace dv
