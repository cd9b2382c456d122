// Allelic and genotypic structure: how often each allele (each genotype) occurs in every
// population at every selected locus, and the two grids that show these counts and
// frequencies side by side for all populations and loci.
#include "analyses/structure.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analyses/result_grid.h"
#include "analyses/structure_table.h"
#include "genotype_data/genotype_code.h"
#include "genotype_data/text_table.h"
#include "genotype_data/workspace.h"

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

// A genotype cell after its leading blanks; most cells have none, and those are not
// passed through the general function.
inline std::string_view Code(std::string_view zelle) {
    if (zelle.empty() || static_cast<unsigned char>(zelle[0]) > 32) return zelle;
    return TrimLeadingBlanks(zelle);
}

int Populationen(const Workspace& ws) { return std::max(ws.populationCount(), 0); }
int Loci(const Workspace& ws) { return std::max<int>(ws.AuswahlAnzahl, 0); }

// The names of the selected loci 1..L, kept with a structure table.
std::vector<std::string> LokusNamen(const Workspace& ws, int L) {
    std::vector<std::string> namen;
    namen.reserve(static_cast<size_t>(L));
    for (int l = 1; l <= L; ++l) namen.emplace_back(ws.lokusName(l));
    return namen;
}

// The value of an allele label: the digits read as themselves, anything else goes
// through the general conversion, which refuses it with its message.
double AllelWert(unsigned char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    const char text[1] = {static_cast<char>(ch)};
    return StrToFloat(std::string_view(text, 1));
}

// Finds the label number of a genotype text among those met so far at one population
// and locus. Texts of up to seven bytes (every genotype a data file can hold) are packed
// into one 64-bit key of an open-addressing table; emptying it touches only the slots
// used, so many small populations after a large one stay cheap. Longer texts go to a
// hash map of their own. No text of the sample table is kept by reference.
class GenotypIndex {
public:
    GenotypIndex() { slots_.assign(64, Slot{}); }

    void leeren() {
        for (std::uint32_t i : belegt_) slots_[i].key = kLeer;
        belegt_.clear();
        if (!lang_.empty()) lang_.clear();
        n_ = 0;
    }
    int finde(std::string_view t) const {
        if (t.size() > 7) {
            auto it = lang_.find(std::string(t));
            return it == lang_.end() ? -1 : it->second;
        }
        const std::uint64_t key = Pack(t);
        for (size_t i = Start(key);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].key == key) return slots_[i].k;
            if (slots_[i].key == kLeer) return -1;
        }
    }
    // Adds a text not yet met; returns its label number.
    int neu(std::string_view t) {
        const int k = n_++;
        if (t.size() > 7) {
            lang_.emplace(std::string(t), k);
            return k;
        }
        if (2 * (belegt_.size() + 1) > slots_.size()) Wachsen();
        Einfuegen(Pack(t), k);
        return k;
    }

    // A text of up to seven bytes as one key: its bytes and its length. The bytes are
    // gathered with two (possibly overlapping) loads instead of a copy of variable
    // length, as this runs for every genotype cell.
    static std::uint64_t Pack(std::string_view t) {
        const size_t n = t.size();
        const char* p = t.data();
        std::uint64_t key = 0;
        if (n >= 4) {
            std::uint32_t a, b;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + n - 4, 4);
            if constexpr (std::endian::native == std::endian::little) {
                key = a | (static_cast<std::uint64_t>(b) << (8 * (n - 4)));
            } else {
                std::memcpy(&key, p, n);
            }
        } else if (n > 0) {
            if constexpr (std::endian::native == std::endian::little) {
                key = static_cast<std::uint64_t>(static_cast<unsigned char>(p[0])) |
                      static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << (8 * (n / 2)) |
                      static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << (8 * (n - 1));
            } else {
                std::memcpy(&key, p, n);
            }
        }
        return key | (static_cast<std::uint64_t>(n) << 56);
    }
    static constexpr std::uint64_t kLeer = ~std::uint64_t{0};  // length byte 0xFF: no text

private:
    struct Slot {
        std::uint64_t key = kLeer;
        int k = 0;
    };

    size_t Start(std::uint64_t key) const {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    void Einfuegen(std::uint64_t key, int k) {
        size_t i = Start(key);
        while (slots_[i].key != kLeer) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = Slot{key, k};
        belegt_.push_back(static_cast<std::uint32_t>(i));
    }
    void Wachsen() {
        std::vector<Slot> alt;
        alt.reserve(belegt_.size());
        for (std::uint32_t i : belegt_) alt.push_back(slots_[i]);
        slots_.assign(slots_.size() * 2, Slot{});
        --shift_;
        belegt_.clear();
        for (const Slot& s : alt) Einfuegen(s.key, s.k);
    }

    std::vector<Slot> slots_;             // size a power of two, at most half full
    int shift_ = 64 - 6;                  // 64 - log2(slots_.size())
    std::vector<std::uint32_t> belegt_;  // slots in use
    std::unordered_map<std::string, int> lang_;
    int n_ = 0;
};

// The numeric values of genotype texts met before. The same few genotypes recur at
// every locus of every population, so each is converted once per run; a text that is no
// number is never remembered and fails each time it is converted.
class GenotypWerte {
public:
    GenotypWerte() : slots_(kSlots) {}
    double operator()(std::string_view t) {
        if (t.size() > 7) return StrToFloat(t);
        const std::uint64_t key = GenotypIndex::Pack(t);
        Slot& s = slots_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
        if (s.key != key) {
            const double v = StrToFloat(t);
            s = Slot{key, v};
        }
        return s.wert;
    }

private:
    static constexpr int kBits = 14;
    static constexpr size_t kSlots = size_t{1} << kBits;
    struct Slot {
        std::uint64_t key = GenotypIndex::kLeer;
        double wert = 0;
    };
    std::vector<Slot> slots_;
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
                summe_ += static_cast<size_t>(n);
                for (int a = 1; a <= n; ++a) {
                    const std::int64_t v = GanzerWert(tab.entry(p, l, a)[0]);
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
    // Number of entries over all populations and loci, header entries not counted.
    size_t summe() const { return summe_; }
    std::int64_t wert(int b) const { return werte_[b]; }
    // Position (0-based) of a value that is in the list.
    int position(std::int64_t v) const {
        if (v >= 0 && v < kDirekt) return direkt_[v];
        return weitere_.find(v)->second;
    }

    // n of (p, l), limited to the entries there; 0 for a cell the table does not have.
    static int Anzahl(const StrukturTabelle& tab, int p, int l) {
        if (p > tab.P() || l > tab.L()) return 0;
        return std::clamp(tab.n(p, l), 0, tab.entryCount(p, l) - 1);
    }

private:
    // Allele values and four- or five-digit genotype values are looked up directly.
    static constexpr std::int64_t kDirekt = 1 << 17;
    std::vector<std::int64_t> werte_;
    std::vector<int> direkt_;
    std::unordered_map<std::int64_t, int> weitere_;
    size_t summe_ = 0;
};

// Makes room in a structure table while its populations are filled: after each
// population the entries so far are extrapolated to all populations, so that a table of
// like populations is moved at most once, after the first, and never grows by small steps.
class Vorrat {
public:
    Vorrat(StrukturTabelle& tab, int P) : tab_(tab), P_(P) {}
    void dazu(int n) { benutzt_ += static_cast<size_t>(n) + 1; }
    void nachPopulation(int p) {
        const size_t erwartet = benutzt_ / static_cast<size_t>(p) * static_cast<size_t>(P_) + 1;
        if (erwartet <= reserviert_) return;
        reserviert_ = std::max(erwartet + erwartet / 8, 2 * reserviert_);
        tab_.reserve(reserviert_);
    }

private:
    StrukturTabelle& tab_;
    int P_;
    size_t benutzt_ = 1;  // the shared (0, 0, 0) entry of the untouched cells
    size_t reserviert_ = 0;
};

// The texts of a structure grid, written by the display into the cells of an ordinary
// grid, or read cell by cell as the source of a very large one. It keeps a copy of the
// numbers (cheap: the copy shares them until the table is computed afresh), the names
// and the number format of the run that built it, so it goes on showing that run.
class StrukturQuelle final : public ZellQuelle {
public:
    StrukturQuelle(const Workspace& ws, const StrukturTabelle& tab, std::string_view relPrefix,
                   std::string_view absPrefix)
        : tab_(tab), P_(Populationen(ws)), L_(Loci(ws)), frequenz_(ws.FormatMuster), absolut_("0") {
        const Vereinigung liste(tab, P_, L_);
        U_ = liste.U();
        zeilen_ = static_cast<int>(std::min<std::int64_t>(1 + static_cast<std::int64_t>(P_) * (1 + L_), INT32_MAX));
        relKopf_.resize(U_);
        absKopf_.resize(U_);
        for (int b = 0; b < U_; ++b) {
            const std::string v = IntToStr(liste.wert(b));
            relKopf_[b].assign(relPrefix).append(v);
            absKopf_[b].assign(absPrefix).append(v);
        }
        popNamen_.resize(static_cast<size_t>(P_) + 1);
        for (int p = 1; p <= P_; ++p) popNamen_[p].assign(ws.StringGrid2.cell(0, p));
        lokusNamen_.resize(static_cast<size_t>(L_) + 1);
        for (int l = 1; l <= L_; ++l) lokusNamen_[l].assign(ws.lokusName(l));

        // For every population and locus, the value columns it fills and the entry shown
        // in each, ordered by column; of two entries with one value the later one shows.
        start_.reserve(static_cast<size_t>(P_) * L_ + 1);
        plaetze_.reserve(liste.summe());
        start_.push_back(0);
        std::vector<int> eintragIn(U_, 0);
        std::vector<int> belegt;
        for (int p = 1; p <= P_; ++p)
            for (int l = 1; l <= L_; ++l) {
                const int n = Vereinigung::Anzahl(tab, p, l);
                for (int a = 1; a <= n; ++a) {
                    const int b = liste.position(GanzerWert(tab.entry(p, l, a)[0]));
                    if (eintragIn[b] == 0) belegt.push_back(b);
                    eintragIn[b] = a;
                }
                std::sort(belegt.begin(), belegt.end());
                for (int b : belegt) {
                    plaetze_.push_back(Platz{b, eintragIn[b]});
                    eintragIn[b] = 0;
                }
                belegt.clear();
                start_.push_back(plaetze_.size());
            }
    }

    int colCount() const override { return 2 * U_ + 1; }
    int rowCount() const override { return zeilen_; }

    void text(int col, int row, std::string& out) const override {
        if (col < 0 || row < 0 || col >= colCount() || row >= zeilen_) return;
        const Ort o = ort(row);
        if (col == 0) {
            out += spalteNull(o);
            return;
        }
        const bool relativ = col <= U_;
        const int b = relativ ? col - 1 : col - 1 - U_;
        if (o.l == 0) {
            out += relativ ? relKopf_[b] : absKopf_[b];
            return;
        }
        const Platz* anfang = plaetze_.data() + start_[lauf(o)];
        const Platz* ende = plaetze_.data() + start_[lauf(o) + 1];
        const Platz* it = std::lower_bound(anfang, ende, b, [](const Platz& x, int v) { return x.b < v; });
        if (it == ende || it->b != b) {
            out += kFehlt;
            return;
        }
        out += zahl(tab_.entry(o.p, o.l, it->a), relativ);
    }

    // Writes every cell of a row into a grid.
    void schreibeZeile(int row, TextTable& grid) const {
        const Ort o = ort(row);
        grid.setCell(0, row, spalteNull(o));
        if (o.l == 0) {
            for (int b = 0; b < U_; ++b) {
                grid.setCell(1 + b, row, relKopf_[b]);
                grid.setCell(1 + U_ + b, row, absKopf_[b]);
            }
            return;
        }
        size_t i = start_[lauf(o)];
        const size_t ende = start_[lauf(o) + 1];
        for (int b = 0; b < U_; ++b) {
            if (i < ende && plaetze_[i].b == b) {
                const Eintrag& e = tab_.entry(o.p, o.l, plaetze_[i].a);
                grid.setCell(1 + b, row, zahl(e, true));
                grid.setCell(1 + U_ + b, row, zahl(e, false));
                ++i;
            } else {
                grid.setCell(1 + b, row, kFehlt);
                grid.setCell(1 + U_ + b, row, kFehlt);
            }
        }
    }

private:
    static constexpr std::string_view kFehlt = "   -";
    struct Platz {
        std::int32_t b;  // value column, from 0
        std::int32_t a;  // entry shown there
    };
    // Row 0: p = 0; the heading row of population p: l = 0; else its l-th locus.
    struct Ort {
        int p;
        int l;
    };
    Ort ort(int row) const {
        if (row == 0) return {0, 0};
        return {(row - 1) / (1 + L_) + 1, (row - 1) % (1 + L_)};
    }
    size_t lauf(const Ort& o) const { return static_cast<size_t>(o.p - 1) * L_ + (o.l - 1); }
    std::string_view spalteNull(const Ort& o) const {
        if (o.p == 0) return "Pop./Loci";
        return o.l == 0 ? std::string_view(popNamen_[o.p]) : std::string_view(lokusNamen_[o.l]);
    }
    std::string_view zahl(const Eintrag& e, bool relativ) const {
        return relativ ? frequenz_(e[2]) : absolut_(e[1]);
    }

    StrukturTabelle tab_;
    int P_, L_, U_ = 0, zeilen_ = 1;
    std::vector<std::string> relKopf_, absKopf_, popNamen_, lokusNamen_;
    std::vector<size_t> start_;  // entries of (p, l) in plaetze_: [start_[k], start_[k + 1])
    std::vector<Platz> plaetze_;
    mutable ZahlenText frequenz_;  // FormatMuster of this run
    mutable ZahlenText absolut_;   // pattern "0"
};

}  // namespace

void ZeigeStruktur(Workspace& ws, const StrukturTabelle& tab, TextTable& grid, std::string_view relPrefix,
                   std::string_view absPrefix, const char* seite, std::int64_t gespeichertBis) {
    auto quelle = std::make_shared<const StrukturQuelle>(ws, tab, relPrefix, absPrefix);
    const int spalten = quelle->colCount(), zeilen = quelle->rowCount();
    if (static_cast<std::int64_t>(spalten) * zeilen > gespeichertBis) {
        grid.setQuelle(std::move(quelle));
    } else {
        if (grid.hatQuelle()) grid.clear();  // from now on the grid holds its texts again
        grid.setColCount(spalten);
        grid.reserveRows(zeilen);
        for (int row = 0; row < zeilen; ++row) quelle->schreibeZeile(row, grid);
        grid.setRowCount(zeilen);
    }
    ws.ansicht.upperPage = seite;
}

void allelischeStruktur1Click(Workspace& ws) {
    const int P = Populationen(ws);
    const int L = Loci(ws);
    StrukturTabelle& tab = ws.AllelStruktur;
    tab.reset(P, L);
    tab.setLokusNamen(LokusNamen(ws, L));
    const TextTable& proben = ws.StringGrid1;

    // Label number of each allele character at the current population and locus; -1: not met.
    std::array<std::int16_t, 256> index;
    index.fill(-1);
    std::array<unsigned char, 256> label{};
    std::array<double, 256> wert{};
    std::array<std::int64_t, 256> zahl{};
    Vorrat vorrat(tab, P);

    for (int p = 1; p <= P; ++p) {
        const Zeilen z = ZeilenDerPopulation(ws, p);
        for (int l = 1; l <= L; ++l) {
            const TextTable::Spalte spalte = proben.spalte(ws.lokusSpalte(l));
            int n = 0;
            std::int64_t G = 0;
            for (std::int64_t r = z.r1; r <= z.r2; ++r) {
                const std::string_view code = Code(spalte[static_cast<int>(r)]);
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
            vorrat.dazu(n);
        }
        vorrat.nachPopulation(p);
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
    tab.setLokusNamen(LokusNamen(ws, L));
    const TextTable& proben = ws.StringGrid1;

    GenotypIndex index;
    GenotypWerte genotypWert;
    std::vector<double> wert;
    std::vector<std::int64_t> zahl;
    Vorrat vorrat(tab, P);

    for (int p = 1; p <= P; ++p) {
        const Zeilen z = ZeilenDerPopulation(ws, p);
        for (int l = 1; l <= L; ++l) {
            const TextTable::Spalte spalte = proben.spalte(ws.lokusSpalte(l));
            index.leeren();
            wert.clear();
            zahl.clear();
            std::int64_t G = 0;
            for (std::int64_t r = z.r1; r <= z.r2; ++r) {
                const std::string_view code = Code(spalte[static_cast<int>(r)]);
                if (IstFehlend(code)) continue;
                ++G;
                int k = index.finde(code);
                if (k < 0) {
                    const double v = genotypWert(code);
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
            vorrat.dazu(n);
        }
        vorrat.nachPopulation(p);
    }
    ZeigenFreqGS(ws);
}

void ZeigenFreqGS(Workspace& ws) {
    ZeigeStruktur(ws, ws.GenotypStruktur, ws.StringGrid3, "Gtyp_", "    ", seite::GenotypischeStruktur);
}

}  // namespace dv
