#pragma once
// Which plot to draw from a workspace and how: the one place where the plot window and
// dornaveltis-plot turn the workspace's results into a picture, so both draw the same.
#include <cstdint>
#include <memory>
#include <string>

#include "plots/plot.h"
#include "plots/plot_data.h"

namespace dv {
struct Workspace;
}

namespace dv::plots {

enum class PlotKind { Heatmap, Tree, Differentiation, Alleles, Heterozygosity };

struct PlotRequest {
    PlotKind kind = PlotKind::Heatmap;
    bool treeOrder = false;       // heatmap: populations in the order of the UPGMA tree, else file order
    bool neighborJoining = false;  // tree: NJ instead of UPGMA
    bool radial = false;          // tree: an NJ tree drawn radially instead of midpoint-rooted
    int locus = 1;                // alleles: the l-th selected locus (1-based)
    int bootstrap = 0;            // tree: replicates over loci for the support of its edges; 0: none
    std::uint32_t seed = 1;       // tree: seed of the bootstrap
    bool sizeWeights = false;     // differentiation: Dj, δ and the sectors weighted by size
    const AlleleLegend* legend = nullptr;  // alleles: original allele names of an import
};

// Whether the result a plot needs is in the workspace.
bool HasResultFor(const Workspace& ws, PlotKind kind);

// The plot of the workspace's current results. A tree that cannot be built (a pair without
// a mean, too few populations) throws the tree method's Error. The bootstrap of a tree and
// the differentiation by size run on a copy of the workspace (their analyses refill the
// grids), over its current selection; the workspace itself stays as it is.
std::unique_ptr<Plot> BuildPlot(const Workspace& ws, const PlotRequest& r);

}  // namespace dv::plots
