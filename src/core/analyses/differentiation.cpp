// Genetic differentiation Dj: the distance of population j from its complement, the
// other populations with data at the locus, each counting once whatever its size.
#include "analyses/differentiation.h"

#include <cmath>
#include <vector>

#include "analyses/allele_index.h"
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

    LocusAllele loc;
    std::vector<int> liste;         // union list U as dense allele numbers, in list order
    std::vector<unsigned> marke;    // dense number -> population j whose list holds it
    std::vector<double> rest;       // dense number -> complement sum of its frequencies
    std::vector<int> mitDaten;      // populations with data at the locus, in row order
    for (int l = 1; l <= L; ++l) {
        loc.lade(ws.AllelStruktur, P, l);
        const int K = loc.K();
        marke.assign(static_cast<size_t>(K), 0);
        rest.assign(static_cast<size_t>(K), 0.0);
        mitDaten.clear();
        for (int p = 1; p <= P; ++p)
            if (loc.hatDaten(p)) mitDaten.push_back(p);
        const int c = static_cast<int>(mitDaten.size()) - 1;  // size of every complement

        for (int j = 1; j <= P; ++j) {
            werte.at(j, 0) = j;
            if (!loc.hatDaten(j)) {
                werte.at(j, l) = kKeineDaten;
                continue;
            }
            if (c == 0) {  // no other population has data here: nothing to compare with
                werte.at(j, l) = kKeineDaten;
                continue;
            }
            // U: j's alleles in entry order, then those of the others in row order and
            // entry order. The complement sums run over the others in row order.
            liste.clear();
            for (int a = 0, n = loc.anzahl(j); a < n; ++a) {
                const int id = loc.ids(j)[a];
                marke[id] = static_cast<unsigned>(j);
                liste.push_back(id);
            }
            for (int id = 0; id < K; ++id) rest[id] = 0.0;
            for (int k : mitDaten) {
                if (k == j) continue;
                const int* ids = loc.ids(k);
                const double* fs = loc.freqs(k);
                for (int a = 0, n = loc.anzahl(k); a < n; ++a) {
                    const int id = ids[a];
                    rest[id] = rest[id] + fs[a];
                    if (marke[id] != static_cast<unsigned>(j)) {
                        marke[id] = static_cast<unsigned>(j);
                        liste.push_back(id);
                    }
                }
            }
            const double* fjDicht = loc.dicht(j);
            double s = 0.0;
            for (int id : liste) s = s + std::fabs(fjDicht[id] - rest[id] / c);
            werte.at(j, l) = s / 2;
        }
    }
    ws.DifferenzierungDj = std::move(werte);
    ZeigenDj(ws);
}

void ZeigenDj(Workspace& ws) {
    ZeigePopulationsTabelle(ws, ws.StringGrid9, ws.DifferenzierungDj, false);
    ws.ansicht.lowerPage = seite::GenetischeDifferenzierung;
}

}  // namespace dv
