#pragma once
// Genetic distance do of two populations at a locus: half the sum, over the alleles of
// either, of the absolute difference of their frequencies.
#include "statistics/population_at_locus.h"

namespace dv {

// The union list runs over i's alleles in entry order, then j's that i lacks in entry
// order, and the sum in that order; kNoData where either population has no data.
double Distance(const PopulationAtLocus& i, const PopulationAtLocus& j);

}  // namespace dv
