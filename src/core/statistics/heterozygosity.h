#pragma once
// Observed heterozygosity Ha (the share of heterozygous genotypes) and expected
// heterozygosity He = 1 - Σ f⁴ of a population at a locus.
#include <cstdint>
#include <span>

#include "statistics/no_data.h"

namespace dv {

// H heterozygous genotypes of N (missing ones left out); kNoData without a genotype.
inline double ObservedHeterozygosity(std::int64_t genotypes, std::int64_t heterozygous) {
    return genotypes == 0 ? kNoData : static_cast<double>(heterozygous) / static_cast<double>(genotypes);
}

// 1 - Σ f⁴, the fourth powers added in entry order; kNoData for a population without
// alleles.
inline double ExpectedHeterozygosity(std::span<const double> frequencies) {
    if (frequencies.empty()) return kNoData;
    double total = 0.0;
    for (const double f : frequencies) total = total + f * f * f * f;
    return 1.0 - total;
}

}  // namespace dv
