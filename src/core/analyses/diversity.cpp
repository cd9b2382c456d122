// Allelic diversity: the reciprocal of the sum of squared allele frequencies of a
// population at a locus, and per population the harmonic mean over the loci with data.
#include "analyses/diversity.h"

#include "analyses/locus_counts.h"
#include "analyses/result_grid.h"
#include "genotype_data/memory_budget.h"
#include "genotype_data/workspace.h"

namespace dv {

void Diversitt1Click(Workspace& ws) {
    AnalyseGroessePruefen(ws, Analyse::Diversitaet);
    StrukturAktualisieren(ws);

    const int P = ws.populationCount();
    const int L = ws.AuswahlAnzahl;
    Matrix werte(P + 1, L + 1);
    const StrukturTabelle& s = ws.AllelStruktur;
    // The homozygosity d of every population and locus, the loci shared out over the cores;
    // then the sums over the loci in locus order.
    Matrix homozygotie(P + 1, L + 1);
    ParallelUeberLoci(L, [&](int l0, int l1) {
        // Locus by locus: the table holds the entries of one locus together.
        for (int l = l0; l < l1; ++l)
            for (int p = 1; p <= P; ++p) {
                const int n = AlleleAnzahl(s, p, l);
                double d = 0.0;
                for (int a = 1; a <= n; ++a) {
                    const double f = s.entry(p, l, a)[2];
                    d = d + f * f;
                }
                homozygotie.at(p, l) = d;
                werte.at(p, l) = n > 0 ? 1.0 : 0.0;  // marks the loci with data until the means are formed
            }
    });
    for (int p = 1; p <= P; ++p) {
        double sum = 0.0;  // sum of the per-locus homozygosities
        int m = 0;         // loci with data
        for (int l = 1; l <= L; ++l) {
            const double d = homozygotie.at(p, l);
            if (werte.at(p, l) > 0) ++m;
            if (d > 0) {
                werte.at(p, l) = 1 / d;
                sum = sum + d;
            } else {
                werte.at(p, l) = kKeineDaten;  // no allele: nothing to compute from
            }
        }
        // Harmonic mean of the diversities 1/d: first the reciprocal of the sum, then times m.
        werte.at(p, 0) = sum > 0 ? (1 / sum) * m : kKeineDaten;
    }
    ws.DiversitaetWerte = std::move(werte);
    ZeigenDiv(ws);
}

void ZeigenDiv(Workspace& ws) {
    ZeigePopulationsTabelle(ws, ws.StringGrid7, ws.DiversitaetWerte, true);
    ws.ansicht.lowerPage = seite::Diversitaet;
}

}  // namespace dv
