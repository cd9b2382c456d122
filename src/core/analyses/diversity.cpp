// Allelic diversity: the reciprocal of the sum of squared allele frequencies of a
// population at a locus, and per population the harmonic mean over the loci with data.
#include "analyses/diversity.h"

#include <span>
#include <vector>

#include "analyses/locus_counts.h"
#include "analyses/result_grid.h"
#include "analyses/structure_frequencies.h"
#include "genotype_data/memory_budget.h"
#include "genotype_data/workspace.h"
#include "statistics/diversity.h"
#include "statistics/mean_over_loci.h"

namespace dv {

void Diversitt1Click(Workspace& ws) {
    CheckAnalysisSize(ws, MenuAnalysis::Diversity);
    UpdateStructure(ws);

    const int P = ws.populationCount();
    const int L = ws.AuswahlAnzahl;
    Matrix values(P + 1, L + 1);
    const StructureTable& s = ws.AllelStruktur;
    // The homozygosity d of every population and locus, the loci shared out over the cores;
    // then the harmonic means over the loci in locus order.
    Matrix homozygosity(P + 1, L + 1);
    ParallelOverLoci(L, [&](int l0, int l1) {
        std::vector<double> room;
        // Locus by locus: the table holds the entries of one locus together.
        for (int l = l0; l < l1; ++l)
            for (int p = 1; p <= P; ++p) {
                const std::span<const double> f = FrequenciesAt(s, p, l, room);
                homozygosity.at(p, l) = SumOfSquaredFrequencies(f);
                values.at(p, l) = f.empty() ? 0.0 : 1.0;  // marks the loci with data until the means are formed
            }
    });
    for (int p = 1; p <= P; ++p) {
        HarmonicMeanOverLoci mean;
        for (int l = 1; l <= L; ++l) {
            const double d = homozygosity.at(p, l);
            mean.add(d, values.at(p, l) > 0);
            values.at(p, l) = Diversity(d);
        }
        values.at(p, 0) = mean.mean();
    }
    ws.DiversitaetWerte = std::move(values);
    ZeigenDiv(ws);
}

void ZeigenDiv(Workspace& ws) {
    ShowPopulationTable(ws, ws.StringGrid7, ws.DiversitaetWerte, true);
    ws.viewState.lowerPage = pages::Diversity;
}

}  // namespace dv
