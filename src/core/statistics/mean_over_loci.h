#pragma once
// The means over loci of a population or pair: only the loci with data enter (a value
// that is not the marker kNoData), added in locus order; kNoData where no locus has data.
// Carried on from block to block of loci, a mean is the same number as over all loci at
// once.
#include <span>

#include "statistics/no_data.h"

namespace dv {

// Arithmetic mean (Ha, He, do, Dj, δ, gametic heterozygosity): the sum, then / loci.
struct MeanOverLoci {
    double sum = 0.0;
    int loci = 0;

    void add(double value) {
        if (!(value >= 0.0)) return;  // the marker: no data at this locus
        sum = sum + value;
        ++loci;
    }
    double mean() const { return loci > 0 ? sum / loci : kNoData; }
};

// The arithmetic mean of values in the order given.
inline double MeanOfPresent(std::span<const double> values) {
    MeanOverLoci m;
    for (const double v : values) m.add(v);
    return m.mean();
}
inline double MeanOfPresent(const double* values, int n) {
    return MeanOfPresent(std::span<const double>(values, n > 0 ? static_cast<size_t>(n) : 0));
}

// Harmonic mean of the diversities 1/d over the loci with data, from the homozygosities d:
// the sum of the d, its reciprocal, then times the number of loci.
struct HarmonicMeanOverLoci {
    double sum = 0.0;
    int loci = 0;

    // d of a locus, and whether the population has alleles there.
    void add(double homozygosity, bool hasData) {
        if (hasData) ++loci;
        if (homozygosity > 0) sum = sum + homozygosity;
    }
    double mean() const { return sum > 0 ? (1 / sum) * loci : kNoData; }
};

}  // namespace dv
