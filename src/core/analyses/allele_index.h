#pragma once
// The alleles of all populations at one selected locus, for the measures between
// populations. Alleles are matched across populations by their value (the rounded
// field 0 of an AllelStruktur entry), never by entry position; here every value met at
// the locus gets a dense number 0 .. K-1, so that "the first entry of population k with
// value u" is an array lookup and not a search.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "genotype_data/workspace.h"

namespace dv {

class LocusAllele {
public:
    // Reads selected locus l of AllelStruktur for the populations 1 .. P. The tables for
    // pairs of populations (quer, maske, rangBits, rangFreqs) are built only with
    // fuerPaare; without it they are left empty.
    void lade(const StrukturTabelle& s, int P, int l, bool fuerPaare = true);

    // Number of distinct allele values over all populations at the locus.
    int K() const { return K_; }
    // The population has at least one allele here (n > 0).
    bool hatDaten(int p) const { return n_[p] > 0; }
    // The population's alleles in entry order, each value once (from its first entry):
    // dense numbers and relative frequencies, anzahl(p) of each.
    int anzahl(int p) const { return start_[p + 1] - start_[p]; }
    const int* ids(int p) const { return id_.data() + start_[p]; }
    const double* freqs(int p) const { return f_.data() + start_[p]; }
    // Frequency of every dense number for population p (0 for an allele it lacks).
    const double* dicht(int p) const { return dicht_.data() + static_cast<size_t>(p) * K_; }
    // Frequency of dense number id for every population 0 .. P (0 where it is lacking):
    // the same values as dicht(), allele by allele.
    const double* quer(int id) const { return quer_.data() + static_cast<size_t>(id) * (P_ + 1); }
    // The dense numbers of the population's alleles as bits, when there are at most 64
    // (always so for alleles written as one digit); see maskenGueltig().
    bool maskenGueltig() const { return K_ <= 64; }
    std::uint64_t maske(int p) const { return maske_[p]; }
    // The populations' alleles rank by rank, while maskenGueltig(): for r < R() (the most
    // alleles a population has here), rangBits(r)[p] is the bit (as in maske) of the r-th
    // allele of population p in entry order and rangFreqs(r)[p] its frequency; 0 and 0.0
    // where p has fewer alleles.
    int R() const { return R_; }
    const std::uint64_t* rangBits(int r) const { return rangBits_.data() + static_cast<size_t>(r) * (P_ + 1); }
    const double* rangFreqs(int r) const { return rangFreqs_.data() + static_cast<size_t>(r) * (P_ + 1); }

private:
    int nummer(std::int64_t wert);

    static constexpr std::int64_t kDirekt = 256;  // allele values looked up without hashing
    int K_ = 0;
    int P_ = 0;
    int R_ = 0;
    std::vector<int> n_, start_, id_;
    std::vector<double> f_, dicht_, quer_;
    std::vector<std::uint64_t> maske_, rangBits_;
    std::vector<double> rangFreqs_;
    std::vector<int> direkt_;                  // value -> number + 1, 0 = not met
    std::vector<std::int64_t> direktBenutzt_;  // values to forget before the next locus
    std::unordered_map<std::int64_t, int> sonst_;
    std::vector<int> zuletzt_;                 // number -> last population that had it
};

}  // namespace dv
