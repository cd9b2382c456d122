#pragma once
// Which plot to draw from a workspace and how: the one place where the plot window and
// dornaveltis-plot turn the workspace's results into a picture, so both draw the same.
#include <cstddef>
#include <iterator>
#include <cstdint>
#include <memory>
#include <string>

#include "analyses/resampling.h"
#include "export/result_registry.h"
#include "plots/plot.h"
#include "plots/plot_data.h"

namespace dv {
struct Workspace;
}

namespace dv::plots {

enum class PlotKind { Heatmap, Tree, Differentiation, Alleles, Heterozygosity };

// The plots, in the order of the menu "Grafik" and of dornaveltis-plot's commands: each
// with the results it is drawn from (the plot_feed flag of their entries in the list of
// results, which also names the analysis that computes them), its menu item and its
// command. The trees by UPGMA and by NJ are two items of the menu and one command.
struct PlotEntry {
    PlotKind kind;
    bool neighborJoining;  // the tree by NJ
    unsigned feed;         // plot_feed flag of the result grids it is drawn from
    const char* caption;   // item of "Grafik", UTF-8: "Abstands-Heatmap"
    const char* itemName;  // its object name: "GrafikHeatmap"
    const char* command;   // command of dornaveltis-plot; null for an item drawn by another's options
    const char* help;      // the command's description
};

inline constexpr PlotEntry kPlotEntries[] = {
    {PlotKind::Heatmap, false, plot_feed::kHeatmap, "Abstands-Heatmap", "GrafikHeatmap", "heatmap",
     "Matrix of the mean distance do of every pair of populations, coloured, with the values in the cells where "
     "they fit."},
    {PlotKind::Tree, false, plot_feed::kTree, "Baum (UPGMA)", "GrafikBaumUpgma", "tree",
     "Tree of the populations from the mean do, to scale."},
    {PlotKind::Tree, true, plot_feed::kTree, "Baum (NJ)", "GrafikBaumNj", nullptr, nullptr},
    {PlotKind::Differentiation, false, plot_feed::kDifferentiation, "Differenzierungsdiagramm",
     "GrafikDifferenzierung", "differentiation",
     "Circle of the differentiation Dj of each population (sector angle its weight, radius its Dj) with the total "
     "differentiation delta, and Dj as bars."},
    {PlotKind::Alleles, false, plot_feed::kAlleles, "Allelh\u00e4ufigkeiten", "GrafikAllele", "alleles",
     "Allele frequencies of every population at one locus, stacked."},
    {PlotKind::Heterozygosity, false, plot_feed::kHeterozygosity, "Heterozygotie-Diagramm", "GrafikHeterozygotie",
     "heterozygosity", "Ha and He of every population (means over the selected loci) as bars with their means."},
};
inline constexpr std::size_t kPlotEntryCount = std::size(kPlotEntries);

// The entry of a plot's command (neighborJoining false).
const PlotEntry& PlotEntryOf(PlotKind kind);
// The analysis that computes what a plot is drawn from.
const AnalysisEntry& AnalysisFor(PlotKind kind);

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

// Whether drawing r resamples or recomputes (the bootstrap of a tree, the differentiation by
// size), which ComputeScratchPart does on a copy of the workspace.
bool NeedsScratch(const PlotRequest& r);

// What such a plot draws beyond the workspace's results: the tree with the support of its
// edges, or the differentiation by size. cancelled: the progress asked to stop first.
struct ScratchPart {
    Tree tree;
    DifferentiationData differentiation;
    bool cancelled = false;
};
// Computed on scratch, a copy of the workspace whose grids it refills, over its selection;
// the bootstrap counts its replicates in progress (may be null) and stops when asked to.
ScratchPart ComputeScratchPart(Workspace& scratch, const PlotRequest& r, Progress* progress = nullptr);

// Whether the result a plot needs is in the workspace.
bool HasResultFor(const Workspace& ws, PlotKind kind);

// The plot of the workspace's current results. A tree that cannot be built (a pair without
// a mean, too few populations) throws the tree method's Error. The bootstrap of a tree and
// the differentiation by size run on a copy of the workspace (their analyses refill the
// grids), over its current selection; the workspace itself stays as it is.
std::unique_ptr<Plot> BuildPlot(const Workspace& ws, const PlotRequest& r);
// The same with the part computed on a copy given (for a request that NeedsScratch).
std::unique_ptr<Plot> BuildPlot(const Workspace& ws, const PlotRequest& r, const ScratchPart& part);

}  // namespace dv::plots
