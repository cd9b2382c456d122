#pragma once
// Allelic diversity of a population at a locus: the reciprocal of its homozygosity d, the
// sum of its squared allele frequencies.
#include <span>

#include "statistics/no_data.h"

namespace dv {

// d = Σ f², added in entry order; 0 for a population without alleles.
inline double SumOfSquaredFrequencies(std::span<const double> frequencies) {
    double d = 0.0;
    for (const double f : frequencies) d = d + f * f;
    return d;
}

// 1 / d, or kNoData where there is no allele (d = 0).
inline double Diversity(double homozygosity) { return homozygosity > 0 ? 1 / homozygosity : kNoData; }

}  // namespace dv
