#pragma once
// The summaries of the tidy tables (population-summary, pair-summary) formed block by
// block of loci, for files read in blocks: the sums over loci from which the analyses
// form their means, carried on from one block to the next in locus order. Each mean is
// then formed from its sum and count as the analysis forms it from all loci at once, so
// it is the same number, bit for bit.
#include <array>
#include <string>
#include <vector>

#include "export/tidy_tables.h"
#include "statistics/mean_over_loci.h"

namespace dv {

struct Workspace;

class SummarySums {
public:
    // Adds the loci of a block, which follows the blocks added before: the workspace holds
    // the results of the block's selected loci from the analyses the summaries are asked
    // of (the allelic structure with the diversity, Ha and He with the heterozygosity,
    // the distance grid for the pairs). The first block also gives the populations.
    void add(const Workspace& block, SummaryColumns columns, bool pairs);

    // The tables of WritePopulationSummary and WritePairSummary over all blocks added.
    void writePopulationSummary(TidyWriter& w, SummaryColumns columns, bool heading) const;
    void writePairSummary(TidyWriter& w, bool heading) const;

private:
    bool started_ = false;
    std::vector<std::array<std::string, 3>> populations_;  // rows 0..P of the population table
    std::vector<HarmonicMeanOverLoci> diversity_;          // [p], p = 1..P
    std::vector<MeanOverLoci> ha_, he_;                    // [p], p = 1..P
    std::vector<MeanOverLoci> pairs_;                      // [q], q = 1..Q in the grid's order
};

}  // namespace dv
