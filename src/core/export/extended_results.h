#pragma once
// The results beyond the point estimates as tidy tables (one row per value, NA where there
// is nothing to compute from) and the tree with its support: what the command-line tool
// writes and the window "Weitere Ergebnisse" shows.
#include <string>
#include <vector>

#include "analyses/resampling.h"
#include "analyses/total_differentiation.h"
#include "analyses/tree.h"
#include "genotype_data/text_table.h"

namespace dv {

struct NamedTable {
    std::string name;
    TextTable table;  // heading row, then the rows
};

struct StatsRequest {
    DjWeights weights = DjWeights::Equal;
    int bootstrap = 0;     // replicates over loci; 0: none
    int permutations = 0;  // 0: none
    std::uint32_t seed = 1;
    Progress* progress = nullptr;  // counts bootstrap replicates, then permutations
    // Which tables: the differentiation tables (Dj, δ, pairs) and the gametic ones.
    bool differentiation = true;
    bool gametic = true;
    // With a bootstrap: the tree of the mean do, its inner edges with the support of the
    // same replicates.
    TreeMethod tree = TreeMethod::None;
};

struct StatsResult {
    std::vector<NamedTable> tables;  // differentiation, delta, differentiation-summary,
                                     // delta-summary, pair-summary, gametic-heterozygosity,
                                     // gametic-summary (those asked for)
    std::string newick;      // the tree asked for, with its support
    std::string treeRefusal; // instead, the message why there is no tree
    int withoutTree = 0;     // bootstrap replicates in which a pair had no locus with data
    bool cancelled = false;
};

// Runs the distance analysis and the differentiation over the workspace's selection (the
// distance grid gets filled), then the resampling asked for.
StatsResult ComputeStats(Workspace& ws, const StatsRequest& r);

struct TreeRequest {
    TreeMethod method = TreeMethod::Upgma;
    int bootstrap = 0;
    std::uint32_t seed = 1;
    Progress* progress = nullptr;
};

struct TreeResult {
    Tree tree;                // support on the inner edges when bootstrapped
    std::string newick;       // ends in ";"
    int replicates = 0;
    int withoutTree = 0;      // replicates in which a pair had no locus with data
    bool cancelled = false;
};

// Runs the distance analysis over the selection and builds the tree of the mean do;
// refuses (Error) a matrix with a pair without a mean or too few populations.
TreeResult ComputeTree(Workspace& ws, const TreeRequest& r);

}  // namespace dv
