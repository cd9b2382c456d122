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
    AnalyseGroessePruefen(ws, Analyse::Differenzierung);
    StrukturAktualisieren(ws);

    const int P = ws.populationCount() > 0 ? ws.populationCount() : 0;
    const int L = ws.AuswahlAnzahl;
    Matrix werte(P + 1, L + 1);

    if (L >= 1)
        for (int j = 1; j <= P; ++j) werte.at(j, 0) = j;
    // Loci shared out over the cores; each locus has its own cells.
    ParallelUeberLoci(L, [&](int l0, int l1) {
        LocusAllele loc;
        DjAtLocus dj;
        std::vector<double> spalte(static_cast<size_t>(P) + 1);
        for (int l = l0; l < l1; ++l) {
            loc.lade(ws.AllelStruktur, P, l, false);
            dj.compute(loc, P, nullptr, spalte.data());
            for (int j = 1; j <= P; ++j) werte.at(j, l) = spalte[j];
        }
    });
    ws.DifferenzierungDj = std::move(werte);
    ZeigenDj(ws);
}

void ZeigenDj(Workspace& ws) {
    ZeigePopulationsTabelle(ws, ws.StringGrid9, ws.DifferenzierungDj, false);
    ws.ansicht.lowerPage = seite::GenetischeDifferenzierung;
}

}  // namespace dv
