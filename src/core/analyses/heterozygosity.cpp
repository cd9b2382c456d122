// Observed heterozygosity Ha, counted from the genotypes of the sample table, and
// expected heterozygosity He = 1 - sum of the fourth powers of the allele frequencies.
#include "analyses/heterozygosity.h"

#include <cstdint>
#include <vector>

#include "analyses/locus_counts.h"
#include "analyses/result_grid.h"
#include "analyses/structure_frequencies.h"
#include "genotype_data/genotype_code.h"
#include "genotype_data/memory_budget.h"
#include "genotype_data/workspace.h"
#include "statistics/heterozygosity.h"
#include "statistics/mean_over_loci.h"

namespace dv {


namespace {

// Ha counted with the allelic structure from the cells this counting counts, for a table
// of the size of HaWerte.
bool StoredHaFits(const Workspace& ws, const GenotypeCounter& counter) {
    const CountOrigin origin = counter.origin();
    return origin.matrix != 0 && origin == ws.HaPrecountedOrigin &&
           ws.HaPrecounted.rows() == ws.populationCount() + 1 && ws.HaPrecounted.cols() == ws.AuswahlAnzahl + 1;
}

}  // namespace

bool HaCountedWithStructure(const Workspace& ws) { return StoredHaFits(ws, GenotypeCounter(ws)); }

void Heterozygotie1Click(Workspace& ws) {
    CheckAnalysisSize(ws, MenuAnalysis::Heterozygosity);
    HeterozygotieHa(ws);
    ZeigenHa(ws);
    HeterozygotieHe(ws);  // a failure of the allelic structure ends the command here
    ZeigenHe(ws);
    ws.viewState.lowerPage = pages::Heterozygosity;
}

void HeterozygotieHa(Workspace& ws) {
    const int P = ws.populationCount();
    const int L = ws.AuswahlAnzahl;
    ws.HaWerte.reset(P + 1, L + 1);
    Matrix& values = ws.HaWerte;
    const GenotypeCounter counter(ws);
    const int to = counter.P();  // populations before one whose rows are no integers
    if (StoredHaFits(ws, counter)) {
        // Counted already, from the same cells, along with the allelic structure.
        for (int p = 1; p <= to; ++p)
            for (int l = 1; l <= L; ++l) values.at(p, l) = ws.HaPrecounted.at(p, l);
    } else {
        counter.forEachLocus(
            [&](int l, const LocusGenotypes& g) { HaAtLocus(counter.codes(), g, to, l, values); });
    }
    // The means over the loci with data, in locus order.
    for (int p = 1; p <= to; ++p) values.at(p, 0) = MeanOfPresent(values.row(p) + 1, L);
    counter.throwPopulationError();
}

void ZeigenHa(Workspace& ws) { ShowPopulationTable(ws, ws.StringGrid5, ws.HaWerte, true); }

void HeterozygotieHe(Workspace& ws) {
    UpdateStructure(ws);

    const int P = ws.populationCount();
    const int L = ws.AuswahlAnzahl;
    ws.HeWerte.reset(P + 1, L + 1);
    Matrix& values = ws.HeWerte;
    const StructureTable& s = ws.AllelStruktur;
    // He of every population and locus, the loci shared out over the cores; then the means
    // over the loci in locus order.
    ParallelOverLoci(L, [&](int l0, int l1) {
        std::vector<double> room;
        // Locus by locus: the table holds the entries of one locus together.
        for (int l = l0; l < l1; ++l)
            for (int p = 1; p <= P; ++p) values.at(p, l) = ExpectedHeterozygosity(FrequenciesAt(s, p, l, room));
    });
    for (int p = 1; p <= P; ++p) values.at(p, 0) = MeanOfPresent(values.row(p) + 1, L);
}

void ZeigenHe(Workspace& ws) { ShowPopulationTable(ws, ws.StringGrid6, ws.HeWerte, true); }

}  // namespace dv
