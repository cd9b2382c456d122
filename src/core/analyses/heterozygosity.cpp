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
bool VorratPasst(const Workspace& ws, const GenotypZaehlung& zaehlung) {
    const ZaehlHerkunft herkunft = zaehlung.herkunft();
    return herkunft.matrix != 0 && herkunft == ws.HaVorratHerkunft &&
           ws.HaVorrat.rows() == ws.populationCount() + 1 && ws.HaVorrat.cols() == ws.AuswahlAnzahl + 1;
}

}  // namespace

bool HaMitStrukturGezaehlt(const Workspace& ws) { return VorratPasst(ws, GenotypZaehlung(ws)); }

void Heterozygotie1Click(Workspace& ws) {
    AnalyseGroessePruefen(ws, Analyse::Heterozygotie);
    HeterozygotieHa(ws);
    ZeigenHa(ws);
    HeterozygotieHe(ws);  // a failure of the allelic structure ends the command here
    ZeigenHe(ws);
    ws.ansicht.lowerPage = seite::Heterozygotie;
}

void HeterozygotieHa(Workspace& ws) {
    const int P = ws.populationCount();
    const int L = ws.AuswahlAnzahl;
    ws.HaWerte.reset(P + 1, L + 1);
    Matrix& werte = ws.HaWerte;
    const GenotypZaehlung zaehlung(ws);
    const int bis = zaehlung.P();  // populations before one whose rows are no integers
    if (VorratPasst(ws, zaehlung)) {
        // Counted already, from the same cells, along with the allelic structure.
        for (int p = 1; p <= bis; ++p)
            for (int l = 1; l <= L; ++l) werte.at(p, l) = ws.HaVorrat.at(p, l);
    } else {
        zaehlung.fuerJedenLocus(
            [&](int l, const LocusGenotypen& g) { HaAmLocus(zaehlung.codes(), g, bis, l, werte); });
    }
    // The means over the loci with data, in locus order.
    for (int p = 1; p <= bis; ++p) werte.at(p, 0) = MeanOfPresent(werte.row(p) + 1, L);
    zaehlung.populationsFehlerWerfen();
}

void ZeigenHa(Workspace& ws) { ZeigePopulationsTabelle(ws, ws.StringGrid5, ws.HaWerte, true); }

void HeterozygotieHe(Workspace& ws) {
    StrukturAktualisieren(ws);

    const int P = ws.populationCount();
    const int L = ws.AuswahlAnzahl;
    ws.HeWerte.reset(P + 1, L + 1);
    Matrix& werte = ws.HeWerte;
    const StrukturTabelle& s = ws.AllelStruktur;
    // He of every population and locus, the loci shared out over the cores; then the means
    // over the loci in locus order.
    ParallelUeberLoci(L, [&](int l0, int l1) {
        std::vector<double> room;
        // Locus by locus: the table holds the entries of one locus together.
        for (int l = l0; l < l1; ++l)
            for (int p = 1; p <= P; ++p) werte.at(p, l) = ExpectedHeterozygosity(FrequenciesAt(s, p, l, room));
    });
    for (int p = 1; p <= P; ++p) werte.at(p, 0) = MeanOfPresent(werte.row(p) + 1, L);
}

void ZeigenHe(Workspace& ws) { ZeigePopulationsTabelle(ws, ws.StringGrid6, ws.HeWerte, true); }

}  // namespace dv
