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
    // pairs of populations (across, mask, rankBits, rankFreqs) are built only with
    // forPairs; without it they are left empty.
    void load(const StructureTable& s, int P, int l, bool forPairs = true);

    // Number of distinct allele values over all populations at the locus.
    int K() const { return K_; }
    // The population has at least one allele here (n > 0).
    bool hasData(int p) const { return n_[p] > 0; }
    // The population's alleles in entry order, each value once (from its first entry):
    // dense numbers and relative frequencies, count(p) of each.
    int count(int p) const { return start_[p + 1] - start_[p]; }
    const int* ids(int p) const { return id_.data() + start_[p]; }
    const double* freqs(int p) const { return f_.data() + start_[p]; }
    // Frequency of every dense number for population p (0 for an allele it lacks).
    const double* dense(int p) const { return dense_.data() + static_cast<size_t>(p) * K_; }
    // Frequency of dense number id for every population 0 .. P (0 where it is lacking):
    // the same values as dense(), allele by allele.
    const double* across(int id) const { return across_.data() + static_cast<size_t>(id) * (P_ + 1); }
    // The dense numbers of the population's alleles as bits, when there are at most 64
    // (always so for alleles written as one digit); see masksValid().
    bool masksValid() const { return K_ <= 64; }
    std::uint64_t mask(int p) const { return masks_[p]; }
    // The populations' alleles rank by rank, while masksValid(): for r < R() (the most
    // alleles a population has here), rankBits(r)[p] is the bit (as in mask) of the r-th
    // allele of population p in entry order and rankFreqs(r)[p] its frequency; 0 and 0.0
    // where p has fewer alleles.
    int R() const { return R_; }
    const std::uint64_t* rankBits(int r) const { return rankBits_.data() + static_cast<size_t>(r) * (P_ + 1); }
    const double* rankFreqs(int r) const { return rankFreqs_.data() + static_cast<size_t>(r) * (P_ + 1); }

private:
    int numberOf(std::int64_t value);
    // The steps of load: forgetting the previous locus' numbers, reading the entries,
    // the dense rows (with the tables across the populations for pairs) and the ranks.
    void forgetNumbers();
    void readEntries(const StructureTable& s, int P, int l);
    void fillDense();
    void fillPairTables();
    void fillRanks();

    static constexpr std::int64_t kDirect = 256;  // allele values looked up without hashing
    int K_ = 0;
    int P_ = 0;
    int R_ = 0;
    std::vector<int> n_, start_, id_;
    std::vector<double> f_, dense_, across_;
    std::vector<std::uint64_t> masks_, rankBits_;
    std::vector<double> rankFreqs_;
    std::vector<int> direct_;                  // value -> number + 1, 0 = not met
    std::vector<std::int64_t> directUsed_;  // values to forget before the next locus
    std::unordered_map<std::int64_t, int> hashed_;
    std::vector<int> lastPop_;                 // number -> last population that had it
};

}  // namespace dv
