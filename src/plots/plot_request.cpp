/*
 * Turns a PlotRequest into a finished plot. Most requests read the workspace directly; a
 * bootstrapped tree or a size-weighted differentiation first goes through ComputeScratchPart,
 * whose analyses overwrite the grids they work on and so get a copy. BuildPlot either makes that
 * copy itself or takes a part computed earlier, which lets a caller run the slow step separately
 * with progress and cancelling. Titles are put together here for the heatmap and the trees, while
 * the other plots get theirs with their data.
 */
#include "plots/plot_request.h"

#include "export/extended_results.h"
#include "analyses/trees.h"
#include "genotype_data/workspace.h"
#include "number_format/number_format.h"
#include "plots/plots.h"

namespace dv::plots {

bool HasResultFor(const Workspace& ws, PlotKind kind) {
    switch (kind) {
    case PlotKind::Heatmap:
    case PlotKind::Tree: return HasDistances(ws);
    case PlotKind::Differentiation: return HasDifferentiation(ws);
    case PlotKind::Alleles: return HasAlleleFrequencies(ws);
    case PlotKind::Heterozygosity: return HasHeterozygosity(ws);
    }
    // Reached only by a value outside the enum; the switch has no default.
    return false;
}

const PlotEntry& PlotEntryOf(PlotKind kind) {
    // The first match wins. Tree has two entries, and the UPGMA one is found because it stands
    // first in the table, so the table's order matters.
    for (const PlotEntry& e : kPlotEntries)
        if (e.kind == kind) return e;
    return kPlotEntries[0];
}

const AnalysisEntry& AnalysisFor(PlotKind kind) { return AnalysisFeeding(PlotEntryOf(kind).feed); }

namespace {

// The loci the distance analysis ran over.
int DistanceLoci(const Workspace& ws) { return ws.AbstandDo.d.cols() > 0 ? ws.AbstandDo.d.cols() - 1 : 0; }

}  // namespace

bool NeedsScratch(const PlotRequest& r) {
    // Options count only with their own kind: a heatmap request with bootstrap 100 needs no
    // scratch.
    return (r.kind == PlotKind::Tree && r.bootstrap > 0) || (r.kind == PlotKind::Differentiation && r.sizeWeights);
}

ScratchPart ComputeScratchPart(Workspace& scratch, const PlotRequest& r, Progress* progress) {
    // The branches below repeat the conditions of NeedsScratch and must change together with it.
    // For other requests the part stays empty.
    ScratchPart part;
    if (r.kind == PlotKind::Tree && r.bootstrap > 0) {
        TreeRequest tr;
        tr.method = r.neighborJoining ? TreeMethod::NeighborJoining : TreeMethod::Upgma;
        tr.bootstrap = r.bootstrap;
        tr.seed = r.seed;
        tr.progress = progress;
        TreeResult t = ComputeTree(scratch, tr);
        part.tree = std::move(t.tree);
        // BuildPlot does not look at this flag, so a caller that passes progress has to check it
        // before drawing the part.
        part.cancelled = t.cancelled;
    } else if (r.kind == PlotKind::Differentiation && r.sizeWeights) {
        const TotalDifferentiation td = ComputeTotalDifferentiation(scratch, DjWeights::Size);
        part.differentiation = DifferentiationFromTotal(scratch, td);
    }
    return part;
}

std::unique_ptr<Plot> BuildPlot(const Workspace& ws, const PlotRequest& r) {
    // The empty part is not read, because the other overload uses it under the same conditions as
    // NeedsScratch.
    if (!NeedsScratch(r)) return BuildPlot(ws, r, ScratchPart{});
    Workspace copy = ws;
    return BuildPlot(ws, r, ComputeScratchPart(copy, r));
}

std::unique_ptr<Plot> BuildPlot(const Workspace& ws, const PlotRequest& r, const ScratchPart& part) {
    switch (r.kind) {
    case PlotKind::Heatmap: {
        const DistanceMatrix m = MeanDistanceMatrix(ws);
        // Tree order runs UPGMA on the matrix, so whatever keeps that tree from being built stops
        // this heatmap too; file order does not depend on it.
        HeatmapData d = MakeHeatmap(m, r.treeOrder ? LeafOrder(Upgma(m)) : FileOrder(m.size()),
                                    DecimalPlaces(ws.FormatMuster));
        d.title = QStringLiteral("Mittlerer genetischer Abstand do (%1 Loci%2)")
                      .arg(DistanceLoci(ws))
                      .arg(r.treeOrder ? QStringLiteral(", UPGMA-Reihenfolge") : QString());
        return std::make_unique<HeatmapPlot>(std::move(d));
    }
    case PlotKind::Tree: {
        TreePlotData d;
        if (r.bootstrap > 0) {
            d.tree = part.tree;
        } else {
            const DistanceMatrix m = MeanDistanceMatrix(ws);
            d.tree = r.neighborJoining ? NeighborJoining(m) : Upgma(m);
        }
        // A radial flag left set on a UPGMA request has no effect.
        d.radial = r.neighborJoining && r.radial;
        const QString method = r.neighborJoining ? QStringLiteral("Neighbour-Joining") : QStringLiteral("UPGMA");
        const QString how = !r.neighborJoining ? QString()
                            : r.radial         ? QStringLiteral(", ungewurzelt")
                                               : QStringLiteral(", in der Mitte gewurzelt");
        const QString support = r.bootstrap > 0 ? QStringLiteral(", Bootstrap %1 Wiederholungen").arg(r.bootstrap) : QString();
        // NJ, not radial, 12 loci and 100 replicates give "Neighbour-Joining-Baum des mittleren
        // Abstands do (12 Loci, in der Mitte gewurzelt, Bootstrap 100 Wiederholungen)".
        d.title = QStringLiteral("%1-Baum des mittleren Abstands do (%2 Loci%3%4)")
                      .arg(method)
                      .arg(DistanceLoci(ws))
                      .arg(how, support);
        return std::make_unique<TreePlot>(std::move(d));
    }
    case PlotKind::Differentiation:
        if (!r.sizeWeights) return std::make_unique<DifferentiationPlot>(DifferentiationFromWorkspace(ws));
        return std::make_unique<DifferentiationPlot>(part.differentiation);
    case PlotKind::Alleles: return std::make_unique<AlleleFrequencyPlot>(AlleleFrequenciesFromWorkspace(ws, r.locus, r.legend));
    case PlotKind::Heterozygosity: return std::make_unique<HeterozygosityPlot>(HeterozygosityFromWorkspace(ws));
    }
    return nullptr;
}

}  // namespace dv::plots
