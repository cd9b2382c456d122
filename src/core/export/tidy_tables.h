#pragma once
// The result grids as tidy tables, written straight from the workspace's result tables:
// one row per value cell of a grid, with the grid's own labels, in the grid's order of
// populations, loci, alleles (genotypes) and pairs. A cell with the no-data marker is a
// row with NA. Results are numbered as in the export dialog (export_lists.h, 1..7).
//
//   1 allele-frequencies     population, locus, allele, count, frequency
//   2 genotype-frequencies   population, locus, genotype, count, frequency
//   3 diversity              population, locus, diversity
//   4 ha                     population, locus, ha
//   5 he                     population, locus, he
//   6 distance               population_i, population_j, locus, do
//   7 differentiation        population, locus, dj
//
// and the means of the grids' "Mittelwert" columns:
//   population-summary       population, samples, mean_diversity, mean_ha, mean_he
//   pair-summary             population_i, population_j, mean_do, loci
#include <string>

#include "export/tidy_table.h"

namespace dv {

struct Workspace;
struct DistanceMatrix;

// Name of the tidy table of result k (1..7).
const char* TidyTableName(int k);

// Writes the tidy table of result k from its result table. Call it only when the result
// is present (its grid was filled by the analysis).
void WriteTidyResult(TidyWriter& w, const Workspace& ws, int k, bool heading);

// Which mean columns population-summary has: those of the analyses whose means were
// computed; a column of an analysis that failed or did not run is left out.
struct SummaryColumns {
    bool diversity = false;
    bool ha = false;
    bool he = false;
    bool any() const { return diversity || ha || he; }
};

inline constexpr const char* kPopulationSummary = "population-summary";
inline constexpr const char* kPairSummary = "pair-summary";

// One row per population: its name, the number of its sample rows and the chosen means.
void WritePopulationSummary(TidyWriter& w, const Workspace& ws, SummaryColumns columns, bool heading);
// One row per pair of the distance grid: the mean do and the number of loci it covers.
void WritePairSummary(TidyWriter& w, const Workspace& ws, bool heading);
// The same from the matrix of mean do, for the first `pairs` pairs of the grid's order.
void WritePairSummary(TidyWriter& w, const DistanceMatrix& m, int pairs, bool heading);

}  // namespace dv
