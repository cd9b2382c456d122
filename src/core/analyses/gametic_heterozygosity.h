#pragma once
// Gametic heterozygosity: of the six pairs of an individual's four allele copies, the
// share that carry different alleles; beside it the expected value 1 − Σ p_i².
#include "genotype_data/workspace.h"

namespace dv {

struct GameticHeterozygosity {
    // [p][l], p = 1..P, l = 1..L: the mean over the individuals of p with a genotype at l
    // (observed) and 1 − Σ p_i² of p's allele frequencies there (expected); column 0 the
    // arithmetic mean over the loci with data. kNoData where there is none.
    Matrix observed;
    Matrix expected;
};

// Of one genotype code's four copies (blanks before it skipped); the code must not be
// missing.
double GameticHeterozygosityOf(std::string_view code);

// Brings the allelic structure up to date and computes both tables over the selected loci.
GameticHeterozygosity ComputeGameticHeterozygosity(Workspace& ws);

}  // namespace dv
