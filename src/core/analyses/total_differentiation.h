#pragma once
// Dj with a choice of weights for the complement, the total differentiation δ of every
// locus and over loci, and the mean Dj of every population.
#include <string>
#include <vector>

#include "genotype_data/workspace.h"
#include "statistics/differentiation.h"  // DjWeights
#include "statistics/mean_over_loci.h"   // MeanOfPresent

namespace dv {

struct TotalDifferentiation {
    DjWeights weights = DjWeights::Equal;
    Matrix dj;                  // [p][l], p = 1..P, l = 1..L; kNoData where there is none
    std::vector<double> delta;  // [l], l = 1..L (entry 0 unused); kNoData for a locus with fewer than two populations with data
    std::vector<double> meanDj; // [p], p = 1..P: mean over the loci where p has a Dj
    double meanDelta = kNoData;  // mean of δ over the loci that have one
};

// Brings the allelic structure up to date and computes Dj, δ and the means over the
// selected loci. With equal weights every Dj is the value of the differentiation grid.
TotalDifferentiation ComputeTotalDifferentiation(Workspace& ws, DjWeights weights);

// The number of allele copies typed in population p at selected locus l: the sum of the
// allele counts of the allelic structure (4 × the samples with a genotype there).
double AlleleCopies(const StructureTable& s, int p, int l);

// δ of one locus from its Dj column (dj[p], p = 1..P) and, for size weights, the copies
// typed (copies[p]; nullptr with equal weights); kNoData when fewer than two
// populations have data.
double DeltaAtLocus(const double* dj, const double* copies, int P, DjWeights weights);

}  // namespace dv
