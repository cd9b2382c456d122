#pragma once
// What the statistics between populations read of one population at one locus: its
// alleles in entry order (the order of first appearance in its genotypes), each once, and
// their relative frequencies. The same allele has the same number in every population of
// the locus; numbers run from 0 to K - 1, K the number of alleles met at the locus.
#include <span>

namespace dv {

struct PopulationAtLocus {
    std::span<const int> alleles;
    std::span<const double> frequencies;  // frequencies[a] of alleles[a]

    bool hasData() const { return !alleles.empty(); }
    // The frequency of allele `allele`; 0 where the population lacks it.
    double frequencyOf(int allele) const {
        for (size_t a = 0; a < alleles.size(); ++a)
            if (alleles[a] == allele) return frequencies[a];
        return 0.0;
    }
};

}  // namespace dv
