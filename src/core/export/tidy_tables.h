#pragma once
// The result grids as tidy tables, written straight from the workspace's result tables:
// one row per value cell of a grid, with the grid's own labels, in the grid's order of
// populations, loci, alleles (genotypes) and pairs. A cell with the no-data marker is a
// row with NA. Each grid's table is named in its entry of the list of results
// (result_registry.h), which also names the writer below that writes it:
//
//   structure               population, locus, allele (genotype), count, frequency
//   population table        population, locus, <value column>
//   distance                population_i, population_j, locus, do
//
// and the means of the grids' "Mittelwert" columns:
//   population-summary       population, samples, mean_diversity, mean_ha, mean_he
//   pair-summary             population_i, population_j, mean_do, loci
#include <string>

#include "export/result_registry.h"
#include "export/tidy_table.h"

namespace dv {

struct Workspace;
struct DistanceMatrix;

// Name of the tidy table of result k (1..7), from its entry.
const char* TidyTableName(int k);

// Writes the tidy table of result k from its result table (by its entry's writer). Call it
// only when the result is present (its grid was filled by the analysis).
void WriteTidyResult(TidyWriter& w, const Workspace& ws, int k, bool heading);

// The writers the entries name. A structure: one row per distinct value at a population
// and locus. A table per population and locus: one row per cell, the locus names from
// the grid's headings. The distance: pairs in the grid's order, loci within each.
void WriteStructureTidy(TidyWriter& w, const Workspace& ws, const ResultGrid& self, bool heading);
void WritePopulationTableTidy(TidyWriter& w, const Workspace& ws, const ResultGrid& self, bool heading);
void WriteDistanceTidy(TidyWriter& w, const Workspace& ws, const ResultGrid& self, bool heading);

// Which mean columns population-summary has: those of the analyses whose means were
// computed; a column of an analysis that failed or did not run is left out.
struct SummaryColumns {
    bool diversity = false;
    bool ha = false;
    bool he = false;
    bool any() const { return diversity || ha || he; }
};

inline constexpr const char* kPopulationSummary = table_name::kPopulationSummary;
inline constexpr const char* kPairSummary = table_name::kPairSummary;

// One row per population: its name, the number of its sample rows and the chosen means.
void WritePopulationSummary(TidyWriter& w, const Workspace& ws, SummaryColumns columns, bool heading);
// One row per pair of the distance grid: the mean do and the number of loci it covers.
void WritePairSummary(TidyWriter& w, const Workspace& ws, bool heading);
// The same from the matrix of mean do, for the first `pairs` pairs of the grid's order.
void WritePairSummary(TidyWriter& w, const DistanceMatrix& m, int pairs, bool heading);

}  // namespace dv
