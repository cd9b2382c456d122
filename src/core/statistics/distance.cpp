/*
 * Adds up the frequency differences over i's alleles, then those that only j has, so that each
 * shared allele counts once.
 */
#include "statistics/distance.h"

#include <cmath>

#include "statistics/no_data.h"

namespace dv {

double Distance(const PopulationAtLocus& i, const PopulationAtLocus& j) {
    if (!i.hasData() || !j.hasData()) return kNoData;
    double s = 0.0;
    for (size_t a = 0; a < i.alleles.size(); ++a) s = s + std::fabs(i.frequencies[a] - j.frequencyOf(i.alleles[a]));
    for (size_t b = 0; b < j.alleles.size(); ++b) {
        bool inI = false;
        for (const int u : i.alleles) inI = inI || u == j.alleles[b];
        if (!inI) s = s + std::fabs(0.0 - j.frequencies[b]);
    }
    // Frequencies 0.5 and 0.5 against 1.0 of the first allele give (0.5 + 0.5) / 2 = 0.5.
    return s / 2;
}

}  // namespace dv
