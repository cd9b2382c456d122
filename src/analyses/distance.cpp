// Genetic distance do between every pair of populations: half the sum, over the alleles
// of either population, of the absolute difference of their frequencies.
#include "analyses/distance.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "analyses/allele_index.h"
#include "analyses/result_grid.h"
#include "genotype_data/workspace.h"

namespace dv {

void GenAbstanddo1Click(Workspace& ws) {
    StrukturAktualisieren(ws);

    const int P = ws.populationCount() > 0 ? ws.populationCount() : 0;
    const int L = ws.AuswahlAnzahl;
    const int Q = static_cast<int>(static_cast<std::int64_t>(P) * (P - 1) / 2);
    // The table is replaced whole; its storage is reused when it is large enough.
    AbstandTabelle& t = ws.AbstandDo;
    t.d.reset(Q + 1, L + 1);
    t.mittel.assign(static_cast<size_t>(Q) + 1, 0.0);
    t.d.at(0, 0) = Q;

    // The loci in blocks, and within a block all pairs in their order (1,2), (1,3) ...
    // (P-1,P), so that each pair's row of the table is written in runs. The union list
    // of a pair is population i's alleles in entry order, then population j's that i
    // lacks; the frequencies are summed in that order.
    constexpr int kBlock = 32;
    std::vector<LocusAllele> block(kBlock);
    std::vector<std::vector<unsigned>> marke(kBlock);  // dense allele number -> last pair that listed it
    std::vector<unsigned char> daten(static_cast<size_t>(P + 1) * (L + 1), 0);  // [p][l]: n > 0
    for (int l0 = 1; l0 <= L; l0 += kBlock) {
        const int bl = L - l0 + 1 < kBlock ? L - l0 + 1 : kBlock;
        for (int b = 0; b < bl; ++b) {
            block[b].lade(ws.AllelStruktur, P, l0 + b);
            marke[b].assign(static_cast<size_t>(block[b].K()), 0);
            for (int p = 1; p <= P; ++p) daten[static_cast<size_t>(p) * (L + 1) + l0 + b] = block[b].hatDaten(p);
        }
        unsigned paar = 0;
        for (int i = 1; i < P; ++i) {
            for (int j = i + 1; j <= P; ++j) {
                ++paar;
                double* zeile = &t.d.at(static_cast<int>(paar), l0);
                for (int b = 0; b < bl; ++b) {
                    const LocusAllele& loc = block[b];
                    if (!loc.hatDaten(i) || !loc.hatDaten(j)) {
                        zeile[b] = kKeineDaten;  // the pair has no common data here
                        continue;
                    }
                    unsigned* mk = marke[b].data();
                    const double* fjDicht = loc.dicht(j);
                    double s = 0.0;
                    const int* idI = loc.ids(i);
                    const double* fI = loc.freqs(i);
                    for (int a = 0, n = loc.anzahl(i); a < n; ++a) {
                        mk[idI[a]] = paar;
                        s = s + std::fabs(fI[a] - fjDicht[idI[a]]);
                    }
                    // Population j's alleles that i lacks; mostly there are none.
                    if (!loc.maskenGueltig() || (loc.maske(j) & ~loc.maske(i)) != 0) {
                        const int* idJ = loc.ids(j);
                        const double* fJ = loc.freqs(j);
                        for (int a = 0, n = loc.anzahl(j); a < n; ++a)
                            if (mk[idJ[a]] != paar) s = s + std::fabs(0.0 - fJ[a]);
                    }
                    zeile[b] = s / 2;
                }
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
    Zeigendo(ws);
}

void Zeigendo(Workspace& ws) {
    const AbstandTabelle& t = ws.AbstandDo;
    TextTable& grid = ws.StringGrid8;
    const int Q = t.d.rows() > 0 ? t.d.rows() - 1 : 0;
    const int L = t.d.cols() > 0 ? t.d.cols() - 1 : 0;
    int P = 1;  // the number of populations that gives Q pairs
    while (static_cast<std::int64_t>(P) * (P - 1) / 2 < Q) ++P;

    ZahlenText zahl(ws.FormatMuster);
    GanzzahlText ganz;
    grid.reserve(L + 4, Q + 1);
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
    // The loci in tiles of rows, so that the table is read and each grid column written
    // in runs.
    constexpr int kKachel = 64;
    for (int r0 = 1; r0 <= Q; r0 += kKachel) {
        const int r1 = Q < r0 + kKachel - 1 ? Q : r0 + kKachel - 1;
        for (int l = 1; l <= L; ++l)
            for (int r = r0; r <= r1; ++r) grid.setCell(l + 3, r, zahl(t.d.at(r, l)));
    }

    grid.setRowCount(Q + 1);
    grid.setColCount(L + 4);
    ws.ansicht.lowerPage = seite::GenetischerAbstand;
}

}  // namespace dv
