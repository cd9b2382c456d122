#pragma once
// Genetic differentiation Dj of every population at one locus, the distance of population
// j from its complement (the other populations with data at the locus), and the total
// differentiation δ, the weighted mean of the Dj of a locus.
#include <span>

#include "statistics/population_at_locus.h"

namespace dv {

// How the other populations make up the complement of population j, and how the
// populations count in δ: each once (equal), or by its number of allele copies typed at the
// locus (size).
enum class DjWeights { Equal, Size };

// out[j] for every population j of the locus: Dj, or kNoData where j has no data or no other
// population has. The complement's frequency of an allele is Σ f_k / c over the c others
// (equal weights: `weights` empty), or Σ w_k f_k / (W - w_j) with W = Σ w of all
// populations with data, added in population order (weights[k] for every population).
// The sums over k run over the others in population order; the sum for j over the union
// list: j's alleles in entry order, then the others' that j lacks in order of first
// appearance (population by population, entry by entry). Alleles numbered 0 .. K - 1.
void Differentiation(std::span<const PopulationAtLocus> populations, int K, std::span<const double> weights,
                     std::span<double> out);

// δ of a locus from its Dj (kNoData where a population has none) and, for size weights,
// the copies typed of every population: Σ c_p Dj_p / Σ c_p over the populations with a
// Dj (c_p = 1 with equal weights), in population order; kNoData for fewer than two.
double TotalDifferentiationAtLocus(std::span<const double> dj, std::span<const double> copies, DjWeights weights);

}  // namespace dv
