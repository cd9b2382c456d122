#pragma once
// Gametic heterozygosity: of the six pairs of an individual's four allele copies, the
// share that carry different alleles; the expected value is 1 - Σ f².
#include <span>
#include <string_view>

#include "statistics/diversity.h"
#include "statistics/no_data.h"

namespace dv {

// Of the first four characters of a genotype (one allele copy each; fewer where the text
// is shorter): 1 - (pairs of equal copies) / 6.
inline double GameticHeterozygosityOfCopies(std::string_view copies) {
    int same = 0;  // Σ n_i (n_i - 1) / 2
    for (size_t a = 0; a < 4 && a < copies.size(); ++a)
        for (size_t b = a + 1; b < 4 && b < copies.size(); ++b) same += copies[a] == copies[b];
    return 1.0 - same / 6.0;
}

// The mean over the typed genotypes of a population at a locus (their values added in
// sample order); kNoData without one.
inline double ObservedGameticHeterozygosity(std::span<const double> genotypeValues) {
    if (genotypeValues.empty()) return kNoData;
    double sum = 0.0;
    for (const double g : genotypeValues) sum += g;
    return sum / static_cast<double>(genotypeValues.size());
}

// 1 - Σ f² of the population's allele frequencies.
inline double ExpectedGameticHeterozygosity(std::span<const double> frequencies) {
    return 1.0 - SumOfSquaredFrequencies(frequencies);
}

}  // namespace dv
