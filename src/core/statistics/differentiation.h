#pragma once
// Genetic differentiation Dj of every population at one locus, the distance of population
// j from its complement (the other populations with data at the locus, pooled), and the
// total differentiation δ, the weighted mean of the Dj of a locus.
//
// One definition, DjAgainstComplement, and two ways to form the complement it reads: the
// plain one adds up the others (ComplementOfOthers, for Differentiation), the fast one
// takes the total of all populations less the population (ComplementsFromTotal, for
// DifferentiationFromCounts, which the permutation test runs for every permuted locus).
// Both give the same complements up to rounding, and the same bits where the sums are exact.
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "statistics/population_at_locus.h"

namespace dv {

// How the other populations make up the complement of population j, and how the
// populations count in δ: each once (equal), or by its number of allele copies typed at the
// locus (size).
enum class DjWeights { Equal, Size };

// Dj of one population against its complement: half of Σ |f(a) - r(a) / divisor| over the
// alleles a listed, in list order. own(a) is the population's frequency of allele a (0 where
// it lacks it), rest(a) the complement's sum for a: Σ f_k(a) over the c others with equal
// weights (divisor c), Σ w_k f_k(a) with weights (divisor Σ w_k over the others). An allele
// that neither has adds nothing, so any list holding the alleles of both gives the value.
template <class Alleles, class Own, class Rest>
double DjAgainstComplement(const Alleles& alleles, Own own, Rest rest, double divisor) {
    double s = 0.0;
    for (const int a : alleles) s = s + std::fabs(own(a) - rest(a) / divisor);
    return s / 2;
}

// The complement of one population the plain way: the others with data added one by one, in
// population order, each entry by entry.
class ComplementOfOthers {
public:
    explicit ComplementOfOthers(int K);
    // For population j: own()[a] its frequencies, rest()[a] the sums Σ f_k(a) (weights empty)
    // or Σ weights[k] f_k(a) over the others k with data, and alleles() the union list: j's
    // alleles in entry order, then the others' that j lacks in order of first appearance
    // (population by population, entry by entry).
    void form(std::span<const PopulationAtLocus> populations, std::span<const double> weights, std::size_t j);
    const double* own() const { return own_.data(); }
    const double* rest() const { return rest_.data(); }
    std::span<const int> alleles() const { return unionList_; }

private:
    std::vector<double> own_, rest_;
    std::vector<std::size_t> listedBy_;  // allele -> j + 1 whose union list holds it
    std::vector<int> unionList_;
    std::size_t ownCount_ = 0;           // the alleles at the head of unionList_ whose own_ is set
};

// out[j] for every population j of the locus: Dj, or kNoData where j has no data or no other
// population has. The complement's frequency of an allele is Σ f_k / c over the c others
// (equal weights: `weights` empty), or Σ w_k f_k / (W - w_j) with W = Σ w of all
// populations with data, added in population order (weights[k] for every population).
// The sums over k run over the others in population order; the sum for j over the union
// list of ComplementOfOthers. Alleles numbered 0 .. K - 1.
void Differentiation(std::span<const PopulationAtLocus> populations, int K, std::span<const double> weights,
                     std::span<double> out);

// δ of a locus from its Dj (kNoData where a population has none) and, for size weights,
// the copies typed of every population: Σ c_p Dj_p / Σ c_p over the populations with a
// Dj (c_p = 1 with equal weights), in population order; kNoData for fewer than two.
double TotalDifferentiationAtLocus(std::span<const double> dj, std::span<const double> copies, DjWeights weights);

// The complements of all populations of a locus from their allele counts, the fast way: the
// total of every population's share, formed once, less the population's own share, which
// costs one pass over the populations rather than a pass over the others for each. The share
// of allele a is f(a) = count / copies with equal weights and the count itself with size
// weights (w f(a) with w the copies); every sum runs in population order.
class ComplementsFromTotal {
public:
    // counts[p * K + a] for p = 1 .. P (row 0 unused), copies[p] their sum over a (0: no
    // data). Forms the totals; returns the number of populations with data.
    int total(const int* counts, const int* copies, int P, int K, DjWeights weights);
    // Of population j with data: its frequency of allele a, the total less its share, and
    // the complement's weight (W - w_j; the number of the others with equal weights).
    double own(int j, int a) const { return count(j, a) / copies_[j]; }
    double rest(int j, int a) const { return total_[a] - (bySize_ ? count(j, a) : own(j, a)); }
    double divisor(int j) const { return weightSum_ - (bySize_ ? copies_[j] : 1.0); }
    // copies()[p] for p = 0 .. P as numbers.
    const double* copies() const { return copies_.data(); }
    bool bySize() const { return bySize_; }

private:
    int count(int j, int a) const { return counts_[static_cast<std::size_t>(j) * static_cast<std::size_t>(K_) + a]; }

    const int* counts_ = nullptr;
    int K_ = 0;
    bool bySize_ = false;
    double weightSum_ = 0.0;  // W
    std::vector<double> total_, copies_;
};

// Dj of every population at one locus (dj[p], p = 1 .. P, kNoData where p has no data or no
// other population has) and δ of the locus, returned, from the allele counts as
// ComplementsFromTotal::total takes them, the complements formed as the total less the
// population and every Dj summed over the alleles 0 .. K - 1.
double DifferentiationFromCounts(const int* counts, const int* copies, int P, int K, DjWeights weights,
                                 ComplementsFromTotal& complements, double* dj);

}  // namespace dv
