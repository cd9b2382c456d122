// Observed heterozygosity Ha, counted from the genotype texts of the sample table, and
// expected heterozygosity He = 1 - sum of the fourth powers of the allele frequencies.
#include "analyses/heterozygosity.h"

#include <string_view>

#include "analyses/result_grid.h"
#include "genotype_data/genotype_code.h"
#include "genotype_data/errors.h"
#include "genotype_data/workspace.h"

namespace dv {

namespace {

enum class Art { Fehlend, Homozygot, Heterozygot };

// Classifies one genotype cell: missing, or a genotype judged by IstHeterozygot.
inline Art Einordnen(std::string_view zelle) {
    if (zelle.empty() || static_cast<unsigned char>(zelle[0]) <= 32) zelle = TrimLeadingBlanks(zelle);
    if (IstFehlend(zelle)) return Art::Fehlend;
    return IstHeterozygot(zelle) ? Art::Heterozygot : Art::Homozygot;
}

}  // namespace

void Heterozygotie1Click(Workspace& ws) {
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
    const TextTable& proben = ws.StringGrid1;
    for (int p = 1; p <= P; ++p) {
        int erste = 0, letzte = 0;
        try {
            erste = StrToInt(ws.StringGrid2.cell(1, p));
            letzte = StrToInt(ws.StringGrid2.cell(2, p));
        } catch (Fehler& e) {
            e.ortSetzen(ws.probenOrt(p, 0, 0));
            throw;
        }
        double sum = 0.0;
        int m = 0;  // loci with at least one genotype
        for (int l = 1; l <= L; ++l) {
            const TextTable::Spalte spalte = proben.spalte(ws.lokusSpalte(l));
            int N = 0, H = 0;
            for (int r = erste; r <= letzte; ++r) {
                // Counted without branches: homozygous and heterozygous cells alternate
                // at random, which a branch would mispredict half of the time.
                const Art art = Einordnen(spalte[r]);
                N += art != Art::Fehlend;
                H += art == Art::Heterozygot;
            }
            if (N == 0) {
                werte.at(p, l) = kKeineDaten;
            } else {
                const double ha = static_cast<double>(H) / N;
                werte.at(p, l) = ha;
                sum = sum + ha;
                ++m;
            }
        }
        werte.at(p, 0) = m > 0 ? sum / m : kKeineDaten;
    }
}

void ZeigenHa(Workspace& ws) { ZeigePopulationsTabelle(ws, ws.StringGrid5, ws.HaWerte, true); }

void HeterozygotieHe(Workspace& ws) {
    StrukturAktualisieren(ws);

    const int P = ws.populationCount();
    const int L = ws.AuswahlAnzahl;
    ws.HeWerte.reset(P + 1, L + 1);
    Matrix& werte = ws.HeWerte;
    const StrukturTabelle& s = ws.AllelStruktur;
    for (int p = 1; p <= P; ++p) {
        double sum = 0.0;
        int m = 0;  // loci with data
        for (int l = 1; l <= L; ++l) {
            const int n = AlleleAnzahl(s, p, l);
            if (n == 0) {
                werte.at(p, l) = kKeineDaten;
                continue;
            }
            double total = 0.0;
            for (int a = 1; a <= n; ++a) {
                const double f = s.entry(p, l, a)[2];
                total = total + f * f * f * f;
            }
            werte.at(p, l) = 1.0 - total;
            sum = sum + werte.at(p, l);
            ++m;
        }
        werte.at(p, 0) = m > 0 ? sum / m : kKeineDaten;
    }
}

void ZeigenHe(Workspace& ws) { ZeigePopulationsTabelle(ws, ws.StringGrid6, ws.HeWerte, true); }

}  // namespace dv
