/*
 * Builds the observed table from the sample table's rows and the expected one from the allele
 * frequencies of the allelic structure, which is therefore updated before either is filled.
 */
#include "analyses/gametic_heterozygosity.h"

#include <vector>

#include "analyses/result_grid.h"
#include "analyses/structure_frequencies.h"
#include "genotype_data/genotype_code.h"
#include "statistics/gametic_heterozygosity.h"
#include "statistics/mean_over_loci.h"

namespace dv {

double GameticHeterozygosityOf(std::string_view code) { return GameticHeterozygosityOfCopies(TrimLeadingBlanks(code)); }

GameticHeterozygosity ComputeGameticHeterozygosity(Workspace& ws) {
    UpdateStructure(ws);
    const int P = ws.populationCount() > 0 ? ws.populationCount() : 0;
    const int L = ws.AuswahlAnzahl > 0 ? ws.AuswahlAnzahl : 0;
    GameticHeterozygosity r;
    r.observed.reset(P + 1, L + 1);
    r.expected.reset(P + 1, L + 1);
    std::vector<double> genotypes, room;
    for (int p = 1; p <= P; ++p) {
        const std::int32_t r1 = StrToInt(ws.StringGrid2.cell(1, p));
        const std::int32_t r2 = StrToInt(ws.StringGrid2.cell(2, p));
        for (int l = 1; l <= L; ++l) {
            const int col = ws.locusColumn(l);
            genotypes.clear();
            // Both ends belong to the population: rows 4 to 6 are three cells, and r1 above r2
            // leaves the list empty.
            for (std::int32_t row = r1; row <= r2; ++row) {
                const std::string_view code = TrimLeadingBlanks(ws.StringGrid1.cell(col, row));
                if (!IsMissing(code)) genotypes.push_back(GameticHeterozygosityOfCopies(code));
            }
            r.observed.at(p, l) = ObservedGameticHeterozygosity(genotypes);
            // Decided by the genotypes gathered above: a population with none at this locus gets
            // kNoData, whatever the structure holds.
            r.expected.at(p, l) = genotypes.empty()
                                      ? kNoData
                                      : ExpectedGameticHeterozygosity(FrequenciesAt(ws.AllelStruktur, p, l, room));
        }
        // The + 1 steps over column 0, where the mean itself goes, so the L values read are those
        // of loci 1 to L.
        r.observed.at(p, 0) = MeanOfPresent(r.observed.row(p) + 1, L);
        r.expected.at(p, 0) = MeanOfPresent(r.expected.row(p) + 1, L);
    }
    return r;
}

}  // namespace dv
