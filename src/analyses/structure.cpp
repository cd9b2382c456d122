// Allelic and genotypic structure: how often each allele (each genotype) occurs in every
// population at every selected locus, and the two grids that show these counts and
// frequencies side by side for all populations and loci.
#include "analyses/structure.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "genotype_data/genotype_code.h"
#include "genotype_data/workspace.h"
#include "main_window/number_format.h"

namespace dv {
namespace {

// First and last sample-table row of population p, as the population table names them.
struct Zeilen {
    std::int64_t r1;
    std::int64_t r2;
};

Zeilen ZeilenDerPopulation(const Workspace& ws, int p) {
    const std::int32_t r1 = StrToInt(ws.StringGrid2.cell(1, p));
    const std::int32_t r2 = StrToInt(ws.StringGrid2.cell(2, p));
    return {r1, r2};
}

// Sample-table column of the l-th selected locus.
int SpalteDesLokus(const Workspace& ws, int l) {
    return static_cast<size_t>(l) < ws.AuswahlLoci.size() ? ws.AuswahlLoci[l].c : 0;
}

int Populationen(const Workspace& ws) { return std::max(ws.populationCount(), 0); }
int Loci(const Workspace& ws) { return std::max<int>(ws.AuswahlAnzahl, 0); }

// The value of an allele label: the digits read as themselves, anything else goes
// through the general conversion, which refuses it with its message.
double AllelWert(unsigned char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    const char text[1] = {static_cast<char>(ch)};
    return StrToFloat(std::string_view(text, 1));
}

// Finds the label number of a genotype text among those met so far at one population
// and locus. A handful of genotypes is searched directly; once there are more, a hash
// map takes over so that a large population stays linear.
class GenotypIndex {
public:
    void leeren() {
        if (mitKarte_) karte_.clear();
        mitKarte_ = false;
        texte_.clear();
    }
    int finde(std::string_view t) const {
        if (!mitKarte_) {
            for (size_t k = 0; k < texte_.size(); ++k)
                if (texte_[k] == t) return static_cast<int>(k);
            return -1;
        }
        auto it = karte_.find(t);
        return it == karte_.end() ? -1 : it->second;
    }
    // Appends a text not yet met; returns its label number.
    int neu(std::string_view t) {
        const int k = static_cast<int>(texte_.size());
        texte_.push_back(t);
        if (mitKarte_) {
            karte_.emplace(t, k);
        } else if (texte_.size() > kDirekt) {
            for (size_t i = 0; i < texte_.size(); ++i) karte_.emplace(texte_[i], static_cast<int>(i));
            mitKarte_ = true;
        }
        return k;
    }

private:
    static constexpr size_t kDirekt = 12;
    std::vector<std::string_view> texte_;  // views into the sample table, unchanged meanwhile
    std::unordered_map<std::string_view, int> karte_;
    bool mitKarte_ = false;
};

// The sorted union of the rounded values of a structure table over all populations and
// selected loci, and the column position of each value.
class Vereinigung {
public:
    Vereinigung(const StrukturTabelle& tab, int P, int L) {
        std::vector<char> gesehen(kDirekt, 0);
        std::unordered_map<std::int64_t, int> weitere;
        for (int l = 1; l <= L; ++l)
            for (int p = 1; p <= P; ++p) {
                const int n = Anzahl(tab, p, l);
                for (int a = 1; a <= n; ++a) {
                    const std::int64_t v = Runde(tab.entry(p, l, a)[0]);
                    if (v >= 0 && v < kDirekt) {
                        if (!gesehen[v]) {
                            gesehen[v] = 1;
                            werte_.push_back(v);
                        }
                    } else if (weitere.emplace(v, 0).second) {
                        werte_.push_back(v);
                    }
                }
            }
        std::sort(werte_.begin(), werte_.end());
        direkt_.assign(gesehen.size(), -1);
        for (size_t b = 0; b < werte_.size(); ++b) {
            const std::int64_t v = werte_[b];
            if (v >= 0 && v < kDirekt)
                direkt_[v] = static_cast<int>(b);
            else
                weitere_.emplace(v, static_cast<int>(b));
        }
    }

    int U() const { return static_cast<int>(werte_.size()); }
    std::int64_t wert(int b) const { return werte_[b]; }
    // Position (0-based) of a value that is in the list.
    int position(std::int64_t v) const {
        if (v >= 0 && v < kDirekt) return direkt_[v];
        return weitere_.find(v)->second;
    }

    // n of (p, l), 0 for a cell the table does not have.
    static int Anzahl(const StrukturTabelle& tab, int p, int l) {
        if (p > tab.P() || l > tab.L()) return 0;
        return std::max(tab.n(p, l), 0);
    }

private:
    // Allele values and four- or five-digit genotype values are looked up directly.
    static constexpr std::int64_t kDirekt = 1 << 17;
    std::vector<std::int64_t> werte_;
    std::vector<int> direkt_;
    std::unordered_map<std::int64_t, int> weitere_;
};

// A whole number written with the pattern "0"; counts are whole numbers, so the
// general formatting is needed only for the odd value that is not.
void AbsolutAppend(double x, std::string& out) {
    if (x == std::floor(x) && std::fabs(x) < 1e15) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(x));
        out.append(buf, r.ptr);
        return;
    }
    FormatFloatAppend(0, x, out);
}

// Fills a structure grid: every population block repeats the heading row; each locus row
// shows, per value of the union list, the relative frequency on the left and the
// absolute count on the right, "   -" where the value does not occur.
void ZeigeStruktur(Workspace& ws, const StrukturTabelle& tab, TextTable& grid, std::string_view relPrefix,
                   std::string_view absPrefix, const char* seite) {
    const int P = Populationen(ws);
    const int L = Loci(ws);
    const Vereinigung liste(tab, P, L);
    const int U = liste.U();
    const int dezimalen = DezimalStellen(ws.FormatMuster);
    static constexpr std::string_view kFehlt = "   -";

    std::vector<std::string> relKopf(U), absKopf(U);
    for (int b = 0; b < U; ++b) {
        const std::string v = IntToStr(liste.wert(b));
        relKopf[b].assign(relPrefix).append(v);
        absKopf[b].assign(absPrefix).append(v);
    }
    auto kopfZeile = [&](int row) {
        for (int b = 0; b < U; ++b) {
            grid.setCell(1 + b, row, relKopf[b]);
            grid.setCell(1 + U + b, row, absKopf[b]);
        }
    };

    const std::int64_t zeilen64 = 1 + static_cast<std::int64_t>(P) * (1 + L);
    const int zeilen = static_cast<int>(std::min<std::int64_t>(zeilen64, INT32_MAX));
    grid.setColCount(2 * U + 1);
    grid.reserveRows(zeilen);
    kopfZeile(0);

    std::vector<int> eintragIn(U, 0);  // entry a shown in column b of the current row; 0: none
    std::vector<int> belegt;           // columns set in eintragIn, to clear them again
    std::string text;
    for (int p = 1; p <= P; ++p) {
        const int h = 1 + (p - 1) * (1 + L);
        grid.setCell(0, h, ws.StringGrid2.cell(0, p));
        kopfZeile(h);
        for (int l = 1; l <= L; ++l) {
            const int row = h + l;
            grid.setCell(0, row, ws.lokusName(l));
            const int n = Vereinigung::Anzahl(tab, p, l);
            for (int a = 1; a <= n; ++a) {
                const int b = liste.position(Runde(tab.entry(p, l, a)[0]));
                if (eintragIn[b] == 0) belegt.push_back(b);
                eintragIn[b] = a;  // a later entry with the same value wins, as written last
            }
            for (int b = 0; b < U; ++b) {
                const int a = eintragIn[b];
                if (a == 0) {
                    grid.setCell(1 + b, row, kFehlt);
                    grid.setCell(1 + U + b, row, kFehlt);
                    continue;
                }
                const Eintrag& e = tab.entry(p, l, a);
                text.clear();
                FormatFloatAppend(dezimalen, e[2], text);
                grid.setCell(1 + b, row, text);
                text.clear();
                AbsolutAppend(e[1], text);
                grid.setCell(1 + U + b, row, text);
            }
            for (int b : belegt) eintragIn[b] = 0;
            belegt.clear();
        }
    }
    grid.setRowCount(zeilen);
    grid.setCell(0, 0, "Pop./Loci");
    ws.ansicht.upperPage = seite;
}

}  // namespace

void allelischeStruktur1Click(Workspace& ws) {
    const int P = Populationen(ws);
    const int L = Loci(ws);
    StrukturTabelle& tab = ws.AllelStruktur;
    tab.reset(P, L);
    const TextTable& proben = ws.StringGrid1;

    // Label number of each allele character at the current population and locus; -1: not met.
    std::array<std::int16_t, 256> index;
    index.fill(-1);
    std::array<unsigned char, 256> label{};
    std::array<double, 256> wert{};
    std::array<std::int64_t, 256> zahl{};

    for (int p = 1; p <= P; ++p) {
        const Zeilen z = ZeilenDerPopulation(ws, p);
        for (int l = 1; l <= L; ++l) {
            const int c = SpalteDesLokus(ws, l);
            int n = 0;
            std::int64_t G = 0;
            for (std::int64_t r = z.r1; r <= z.r2; ++r) {
                const std::string_view code = TrimLeadingBlanks(proben.cell(c, static_cast<int>(r)));
                if (IstFehlend(code)) continue;
                ++G;
                for (size_t i = 0; i < 4; ++i) {
                    // A copy past the end of a short code is the empty label, which is no number.
                    if (i >= code.size()) {
                        StrToFloat(std::string_view{});
                        break;
                    }
                    const unsigned char ch = static_cast<unsigned char>(code[i]);
                    int k = index[ch];
                    if (k < 0) {
                        const double v = AllelWert(ch);
                        k = n++;
                        index[ch] = static_cast<std::int16_t>(k);
                        label[k] = ch;
                        wert[k] = v;
                        zahl[k] = 0;
                    }
                    ++zahl[k];
                }
            }
            tab.allocate(p, l, n + 1);
            tab.entry(p, l, 0) = Eintrag{static_cast<double>(n), 0, 0};
            for (int k = 0; k < n; ++k) {
                const double count = static_cast<double>(zahl[k]);
                tab.entry(p, l, k + 1) = Eintrag{wert[k], count, count / (4.0 * static_cast<double>(G))};
                index[label[k]] = -1;
            }
        }
    }
    ws.RechenStand = kStrukturAktuell;
    ZeigenFreqAS(ws);
}

void ZeigenFreqAS(Workspace& ws) {
    ZeigeStruktur(ws, ws.AllelStruktur, ws.StringGrid4, "Allel_", "   ", seite::AllelischeStruktur);
}

void genotypischeStruktur1Click(Workspace& ws) {
    const int P = Populationen(ws);
    const int L = Loci(ws);
    StrukturTabelle& tab = ws.GenotypStruktur;
    tab.reset(P, L);
    const TextTable& proben = ws.StringGrid1;

    GenotypIndex index;
    std::vector<double> wert;
    std::vector<std::int64_t> zahl;

    for (int p = 1; p <= P; ++p) {
        const Zeilen z = ZeilenDerPopulation(ws, p);
        for (int l = 1; l <= L; ++l) {
            const int c = SpalteDesLokus(ws, l);
            index.leeren();
            wert.clear();
            zahl.clear();
            std::int64_t G = 0;
            for (std::int64_t r = z.r1; r <= z.r2; ++r) {
                const std::string_view code = TrimLeadingBlanks(proben.cell(c, static_cast<int>(r)));
                if (IstFehlend(code)) continue;
                ++G;
                int k = index.finde(code);
                if (k < 0) {
                    const double v = StrToFloat(code);
                    k = index.neu(code);
                    wert.push_back(v);
                    zahl.push_back(0);
                }
                ++zahl[k];
            }
            const int n = static_cast<int>(wert.size());
            tab.allocate(p, l, n + 1);
            tab.entry(p, l, 0) = Eintrag{static_cast<double>(n), 0, 0};
            for (int k = 0; k < n; ++k) {
                const double count = static_cast<double>(zahl[k]);
                tab.entry(p, l, k + 1) = Eintrag{wert[k], count, count / static_cast<double>(G)};
            }
        }
    }
    ZeigenFreqGS(ws);
}

void ZeigenFreqGS(Workspace& ws) {
    ZeigeStruktur(ws, ws.GenotypStruktur, ws.StringGrid3, "Gtyp_", "    ", seite::GenotypischeStruktur);
}

}  // namespace dv
