// Genetic differentiation Dj: the distance of population j from its complement, the
// other populations with data at the locus, each counting once whatever its size.
#include "analyses/differentiation.h"

#include <vector>

#include "analyses/allele_index.h"
#include "analyses/differentiation_locus.h"
#include "analyses/locus_counts.h"
#include "analyses/result_grid.h"
#include "genotype_data/memory_budget.h"
#include "genotype_data/workspace.h"

namespace dv {

void GenDifferenzierungDj1Click(Workspace& ws) {
    CheckAnalysisSize(ws, MenuAnalysis::Differentiation);
    UpdateStructure(ws);

    const int P = ws.populationCount() > 0 ? ws.populationCount() : 0;
    const int L = ws.AuswahlAnzahl;
    Matrix values(P + 1, L + 1);

    if (L >= 1)
        for (int j = 1; j <= P; ++j) values.at(j, 0) = j;
    // Loci shared out over the cores; each locus has its own cells.
    ParallelOverLoci(L, [&](int l0, int l1) {
        LocusAllele loc;
        DjAtLocus dj;
        std::vector<double> column(static_cast<size_t>(P) + 1);
        for (int l = l0; l < l1; ++l) {
            loc.load(ws.AllelStruktur, P, l, false);
            dj.compute(loc, P, nullptr, column.data());
            for (int j = 1; j <= P; ++j) values.at(j, l) = column[j];
        }
    });
    ws.DifferenzierungDj = std::move(values);
    ZeigenDj(ws);
}

void ZeigenDj(Workspace& ws) {
    ShowPopulationTable(ws, ws.StringGrid9, ws.DifferenzierungDj, false);
    ws.viewState.lowerPage = pages::GeneticDifferentiation;
}

}  // namespace dv
