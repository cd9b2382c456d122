/*
 * Averages the per-genotype share over a population's typed rows for the observed value, and takes
 * the expected one from the allele frequencies already held in the allelic structure. Both are
 * gathered locus by locus, so column 0 of a population is filled only after its last locus.
 */
#include "analyses/gametic_heterozygosity.h"

#include "analyses/result_grid.h"
#include "genotype_data/genotype_code.h"

namespace dv {

double GameticHeterozygosityOf(std::string_view code) {
    code = TrimLeadingBlanks(code);
    // Pairs of copies with the same allele: Σ n_i (n_i − 1) / 2 of the six.
    int same = 0;
    for (size_t a = 0; a < 4 && a < code.size(); ++a)
        for (size_t b = a + 1; b < 4 && b < code.size(); ++b) same += code[a] == code[b];
    // Code aabb has two equal pairs and gives 1 - 2/6 = 0.667; aaaa has six and gives 0. The
    // divisor stays 6 for a shorter code, whose absent pairs thus count as different.
    return 1.0 - same / 6.0;
}

GameticHeterozygosity GametischeHeterozygotie(Workspace& ws) {
    // Has to come before AllelStruktur is read below, or the frequencies could be outdated.
    StrukturAktualisieren(ws);
    const int P = ws.populationCount() > 0 ? ws.populationCount() : 0;
    const int L = ws.AuswahlAnzahl > 0 ? ws.AuswahlAnzahl : 0;
    GameticHeterozygosity r;
    r.observed.reset(P + 1, L + 1);
    r.expected.reset(P + 1, L + 1);
    for (int p = 1; p <= P; ++p) {
        const std::int32_t r1 = StrToInt(ws.StringGrid2.cell(1, p));
        const std::int32_t r2 = StrToInt(ws.StringGrid2.cell(2, p));
        double sumObserved = 0.0, sumExpected = 0.0;
        int withData = 0;
        for (int l = 1; l <= L; ++l) {
            const int col = ws.lokusSpalte(l);
            double sum = 0.0;
            int typed = 0;
            for (std::int32_t row = r1; row <= r2; ++row) {
                const std::string_view code = TrimLeadingBlanks(ws.StringGrid1.cell(col, row));
                if (IstFehlend(code)) continue;
                sum += GameticHeterozygosityOf(code);
                ++typed;
            }
            // Skipping here avoids a division by zero and keeps the locus out of both means.
            if (typed == 0) {
                r.observed.at(p, l) = r.expected.at(p, l) = kKeineDaten;
                continue;
            }
            double homozygosity = 0.0;
            for (int a = 1, n = AlleleAnzahl(ws.AllelStruktur, p, l); a <= n; ++a) {
                const double f = ws.AllelStruktur.entry(p, l, a)[2];
                homozygosity += f * f;
            }
            r.observed.at(p, l) = sum / typed;
            r.expected.at(p, l) = 1.0 - homozygosity;
            sumObserved += r.observed.at(p, l);
            sumExpected += r.expected.at(p, l);
            ++withData;
        }
        // Loci weigh equally, however many individuals were typed at each.
        r.observed.at(p, 0) = withData > 0 ? sumObserved / withData : kKeineDaten;
        r.expected.at(p, 0) = withData > 0 ? sumExpected / withData : kKeineDaten;
    }
    return r;
}

}  // namespace dv
