// Genetic distance do between every pair of populations: half the sum, over the alleles
// of either population, of the absolute difference of their frequencies.
#include "analyses/distance.h"

#include <cmath>
#include <vector>

#include "analyses/allele_index.h"
#include "analyses/result_grid.h"
#include "genotype_data/workspace.h"

namespace dv {

void GenAbstanddo1Click(Workspace& ws) {
    StrukturAktualisieren(ws);

    const int P = ws.populationCount() > 0 ? ws.populationCount() : 0;
    const int L = ws.AuswahlAnzahl;
    const int Q = P * (P - 1) / 2;
    AbstandTabelle t;
    t.d.reset(Q + 1, L + 1);
    t.mittel.assign(static_cast<size_t>(Q) + 1, 0.0);
    t.d.at(0, 0) = Q;

    // Locus by locus, all pairs in their order (1,2), (1,3) ... (P-1,P). The union list
    // of a pair is population i's alleles in entry order, then population j's that i
    // lacks; the frequencies are summed in that order.
    LocusAllele loc;
    std::vector<unsigned> marke;  // dense allele number -> pair that has it in the list
    std::vector<unsigned char> daten(static_cast<size_t>(P + 1) * (L + 1), 0);  // [p][l]: n > 0
    unsigned paar = 0;
    for (int l = 1; l <= L; ++l) {
        loc.lade(ws.AllelStruktur, P, l);
        marke.assign(static_cast<size_t>(loc.K()), 0);
        paar = 0;
        for (int p = 1; p <= P; ++p) daten[static_cast<size_t>(p) * (L + 1) + l] = loc.hatDaten(p);
        int q = 0;
        for (int i = 1; i < P; ++i) {
            for (int j = i + 1; j <= P; ++j) {
                ++q;
                if (!loc.hatDaten(i) || !loc.hatDaten(j)) {
                    t.d.at(q, l) = kKeineDaten;  // the pair has no common data here
                    continue;
                }
                ++paar;
                const double* fjDicht = loc.dicht(j);
                double s = 0.0;
                const int* idI = loc.ids(i);
                const double* fI = loc.freqs(i);
                for (int a = 0, n = loc.anzahl(i); a < n; ++a) {
                    marke[idI[a]] = paar;
                    s = s + std::fabs(fI[a] - fjDicht[idI[a]]);
                }
                const int* idJ = loc.ids(j);
                const double* fJ = loc.freqs(j);
                for (int b = 0, n = loc.anzahl(j); b < n; ++b)
                    if (marke[idJ[b]] != paar) s = s + std::fabs(0.0 - fJ[b]);
                t.d.at(q, l) = s / 2;
            }
        }
    }

    // Means over the loci at which both populations have data, in selection order.
    int q = 0;
    for (int i = 1; i < P; ++i) {
        const unsigned char* di = daten.data() + static_cast<size_t>(i) * (L + 1);
        for (int j = i + 1; j <= P; ++j) {
            ++q;
            const unsigned char* dj = daten.data() + static_cast<size_t>(j) * (L + 1);
            t.d.at(q, 0) = q;
            double sum = 0.0;
            int m = 0;
            for (int l = 1; l <= L; ++l) {
                if (!di[l] || !dj[l]) continue;
                ++m;
                sum = sum + t.d.at(q, l);
            }
            t.mittel[q] = m > 0 ? sum / m : kKeineDaten;
        }
    }
    ws.AbstandDo = std::move(t);
    Zeigendo(ws);
}

void Zeigendo(Workspace& ws) {
    const AbstandTabelle& t = ws.AbstandDo;
    TextTable& grid = ws.StringGrid8;
    const int Q = t.d.rows() > 0 ? t.d.rows() - 1 : 0;
    const int L = t.d.cols() > 0 ? t.d.cols() - 1 : 0;
    int P = 1;  // the number of populations that gives Q pairs
    while (P * (P - 1) / 2 < Q) ++P;

    ZahlenText zahl(ws.FormatMuster);
    GanzzahlText ganz;
    grid.setCell(0, 0, "Paar");
    grid.setCell(1, 0, "Population_i");
    grid.setCell(2, 0, "Population_j");
    grid.setCell(3, 0, "Mittelwert");
    for (int l = 1; l <= L; ++l) grid.setCell(l + 3, 0, ws.lokusName(l));

    // The first four columns pair by pair, then the loci column by column.
    int q = 0;
    for (int i = 1; i < P && q < Q; ++i) {
        for (int j = i + 1; j <= P && q < Q; ++j) {
            ++q;
            grid.setCell(0, q, ganz(q));
            grid.setCell(1, q, ws.StringGrid2.cell(0, i));
            grid.setCell(2, q, ws.StringGrid2.cell(0, j));
            grid.setCell(3, q, zahl(q < static_cast<int>(t.mittel.size()) ? t.mittel[q] : 0.0));
        }
    }
    for (int l = 1; l <= L; ++l)
        for (int r = 1; r <= Q; ++r) grid.setCell(l + 3, r, zahl(t.d.at(r, l)));

    grid.setRowCount(Q + 1);
    grid.setColCount(L + 4);
    ws.ansicht.lowerPage = seite::GenetischerAbstand;
}

}  // namespace dv
