// Allelic and genotypic structure: how often each allele (each genotype) occurs in every
// population at every selected locus, and the two grids that show these counts and
// frequencies side by side for all populations and loci.
#include "analyses/structure.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analyses/locus_counts.h"
#include "analyses/result_grid.h"
#include "analyses/structure_table.h"
#include "genotype_data/genotype_code.h"
#include "genotype_data/text_table.h"
#include "genotype_data/errors.h"
#include "genotype_data/memory_budget.h"
#include "genotype_data/fresh_memory.h"
#include "genotype_data/workspace.h"

namespace dv {
namespace {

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
        // Room up to the largest value of the direct range met (allele values are digits).
        std::int64_t bis = 0;
        for (const std::int64_t v : werte_)
            if (v >= 0 && v < kDirekt) bis = v + 1;
        direkt_.assign(static_cast<size_t>(bis), -1);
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

// The texts of a structure grid, written by the display into the cells of an ordinary
// grid, or read cell by cell as the source of a very large one. It keeps a copy of the
// numbers (cheap: the copy shares them until the table is computed afresh), the names
// and the number format of the run that built it, so it goes on showing that run.
class StrukturQuelle final : public ZellQuelle {
public:
    StrukturQuelle(const Workspace& ws, const StrukturTabelle& tab, std::string_view relPrefix,
                   std::string_view absPrefix)
        : tab_(tab), P_(Populationen(ws)), L_(Loci(ws)), frequenz_(ws.FormatMuster), absolut_("0") {
        Vereinigung liste(tab, P_, L_);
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
        liste_ = std::make_unique<Vereinigung>(std::move(liste));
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
        plaetzeBilden();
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
        plaetzeBilden();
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
    // For every population and locus, the value columns it fills and the entry shown in
    // each, ordered by column; of two entries with one value the later one shows. Formed
    // when the first number cell is read: a grid that is never looked at (the command-line
    // tool's diversity needs the table, not its grid) costs no pass over the table.
    void plaetzeBilden() const {
        std::call_once(plaetzeGebildet_, [this] {
            const Vereinigung& liste = *liste_;
            start_.reserve(static_cast<size_t>(P_) * L_ + 1);
            plaetze_.reserve(liste.summe());
            start_.push_back(0);
            std::vector<int> eintragIn(U_, 0);
            std::vector<int> belegt;
            for (int p = 1; p <= P_; ++p)
                for (int l = 1; l <= L_; ++l) {
                    const int n = Vereinigung::Anzahl(tab_, p, l);
                    for (int a = 1; a <= n; ++a) {
                        const int b = liste.position(GanzerWert(tab_.entry(p, l, a)[0]));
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
            liste_.reset();
        });
    }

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
    mutable std::unique_ptr<Vereinigung> liste_;  // until the places are formed
    mutable std::once_flag plaetzeGebildet_;
    mutable std::vector<size_t> start_;  // entries of (p, l) in plaetze_: [start_[k], start_[k + 1])
    mutable std::vector<Platz> plaetze_;
    mutable ZahlenText frequenz_;  // FormatMuster of this run
    mutable ZahlenText absolut_;   // pattern "0"
};

}  // namespace

void ZeigeStruktur(Workspace& ws, const StrukturTabelle& tab, TextTable& grid, std::string_view relPrefix,
                   std::string_view absPrefix, const char* seite, std::int64_t gespeichertBis) {
    auto quelle = std::make_shared<const StrukturQuelle>(ws, tab, relPrefix, absPrefix);
    const int spalten = quelle->colCount(), zeilen = quelle->rowCount();
    if (static_cast<std::int64_t>(spalten) * zeilen > GespeichertBis(ws, gespeichertBis, kStrukturZellenGespeichert)) {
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

namespace {

// One locus of a structure table: where its entries lie (entry 0 first, populations 1,
// 2, ... up to the first whose conversion fails there) in the list of its run of loci,
// and the text that fails.
struct LocusStruktur {
    int lauf = 0;  // the first locus of its run: the list is laeufe[lauf]
    size_t anfang = 0, ende = 0;
    int fehlerP = std::numeric_limits<int>::max();
    std::string fehlerText;
};

// What a cell's counting may also find out on the way: the population's genotypes
// (missing ones left out) and its heterozygous ones, for Ha.
struct HaZahlen {
    std::int64_t N = 0, H = 0;
    bool gezaehlt = false;
};

// Fills a structure table from the genotype counts, locus by locus on all cores.
// zelle(counts, p, entries, failing text, ha) appends the entries of population p or
// returns false when a text there is no number; it may count ha on the way. The cells are
// filled exactly as far as a run population by population, locus by locus would get
// before its first failure, which is then raised by converting that text again. mitHa:
// Ha is worked out from the same counts on the way and kept in the workspace for the
// heterozygosity (when the counts are the reader's codes).
template <class Zelle>
void StrukturFuellen(Workspace& ws, StrukturTabelle& tab, Zelle zelle, bool mitHa = false) {
    const int P = Populationen(ws);
    const int L = Loci(ws);
    tab.reset(P, L);
    tab.setLokusNamen(LokusNamen(ws, L));
    const GenotypZaehlung zaehlung(ws);
    ZaehlHerkunft herkunft;
    if (mitHa) {
        ws.HaVorratHerkunft = ZaehlHerkunft{};
        herkunft = zaehlung.herkunft();
        mitHa = herkunft.matrix != 0;
        if (mitHa) ws.HaVorrat.reset(P + 1, L + 1);
    }
    std::vector<LocusStruktur> loci(static_cast<size_t>(L) + 1);
    // The entries of a run of loci go into one list, its loci one after another: a few
    // large blocks of memory rather than one per locus, which the threads would take from
    // the heap in turn.
    std::vector<std::vector<KurzEintrag>> laeufe(static_cast<size_t>(L) + 1);
    ParallelUeberLoci(zaehlung.L(), [&](int l0, int l1) {
        std::vector<KurzEintrag>& liste = laeufe[static_cast<size_t>(l0)];
        zaehlung.zaehlen(l0, l1, [&](int l, const LocusGenotypen& g) {
            LocusStruktur& e = loci[l];
            e.lauf = l0;
            e.anfang = liste.size();
            int haBis = 0;  // Ha is written for populations 1 .. haBis
            for (int p = 1; p <= zaehlung.P(); ++p) {
                HaZahlen ha;
                if (!zelle(zaehlung.codes(), g.begin(p), g.end(p), liste, e.fehlerText, ha)) {
                    e.fehlerP = p;
                    break;
                }
                if (mitHa && ha.gezaehlt && haBis == p - 1) {
                    ws.HaVorrat.at(p, l) = HaAus(ha.N, ha.H);
                    haBis = p;
                }
            }
            // The populations whose cells did not count Ha (after a failing one, for one).
            if (mitHa) HaAmLocus(zaehlung.codes(), g, zaehlung.P(), l, ws.HaVorrat, haBis + 1);
            e.ende = liste.size();
            // Room for the run's other loci, taken to be like its first.
            if (l == l0) {
                liste.reserve(liste.size() * static_cast<size_t>(l1 - l0) + liste.size() / 8 + 16);
                RaumVorbelegen(liste);
            }
        });
    });
    if (mitHa) ws.HaVorratHerkunft = std::move(herkunft);

    int pf = std::numeric_limits<int>::max(), lf = 0;  // the first failing cell
    for (int l = 1; l <= L; ++l)
        if (loci[l].fehlerP < pf) {
            pf = loci[l].fehlerP;
            lf = l;
        }
    // A cell goes into the table when a run population by population, locus by locus
    // reaches it before the first failing cell (every cell when none fails).
    auto behalten = [&](size_t p, int l) {
        return static_cast<int>(p) < pf || (static_cast<int>(p) == pf && l < lf);
    };
    // The lists of the runs become pieces of the table, and every cell that goes into it
    // points to its entries there.
    std::vector<std::uint32_t> stueck(laeufe.size(), 0);
    for (size_t lauf = 1; lauf < laeufe.size(); ++lauf)
        if (!laeufe[lauf].empty()) stueck[lauf] = tab.aufnehmen(std::move(laeufe[lauf]));
    for (int l = 1; l <= L; ++l) {
        const LocusStruktur& e = loci[l];
        if (e.ende == e.anfang) continue;  // no entries (its run failed at once)
        const std::uint32_t s = stueck[static_cast<size_t>(e.lauf)];
        const KurzEintrag* a = tab.stueckAnfang(s);
        for (size_t i = e.anfang, p = 1; i < e.ende; ++p) {
            const int anzahl = static_cast<int>(a[i].wert) + 1;
            if (behalten(p, l)) tab.belegen(static_cast<int>(p), l, s, i, anzahl);
            i += static_cast<size_t>(anzahl);
        }
    }
    if (lf > 0) {
        try {
            StrToFloat(loci[lf].fehlerText);  // raises the conversion's message
        } catch (Fehler& e) {
            // The second line names the population, the first sample with that genotype
            // and the locus.
            e.ortSetzen(ws.probenOrt(pf, lf, ws.zeileMitGenotyp(pf, lf, loci[lf].fehlerText)));
            throw;
        }
    }
    zaehlung.populationsFehlerWerfen();
}

}  // namespace

namespace {

// Allele counting by genotype: what each genotype text adds to the allele counts of a
// population, worked out once per text. Lanes 0..9 hold how many of the four copies carry
// the label '0'..'9' (valid labels are digits), lanes kFolge and kFolge + 1 the four
// labels in copy order as digits of four bits, lane kArt what kind of text it is, lane
// kHeterozygot 1 for a heterozygous genotype, lanes kMaske and kMaske + 1 the set of its
// labels as bits 0..9.
using Vielfach = std::uint8_t __attribute__((vector_size(16)));
using Halbe = std::uint16_t __attribute__((vector_size(16)));  // lanes 0..7 or 8..15 widened
constexpr int kFolge = 10, kArt = 12, kHeterozygot = 13, kMaske = 14;
constexpr std::uint8_t kGueltig = 0, kFehlend = 1, kAllelFehler = 2;
// A run of genotypes adds at most this many copies to a lane of 16 bits before the lanes
// are carried over into the counts: 4 * 16383 < 2^16.
constexpr std::int64_t kLaufBis = 16383;

// The lanes 0..7 (oben: 8..15) of a genotype's record, widened to 16 bits.
inline Halbe Unten(Vielfach r) {
    return reinterpret_cast<Halbe>(__builtin_shufflevector(r, Vielfach{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
}
inline Halbe Oben(Vielfach r) {
    return reinterpret_cast<Halbe>(
        __builtin_shufflevector(r, Vielfach{}, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
}

// Carries the lanes of a run into the counts (the registers written out once, so that
// the lanes are not looked at one by one where they are summed).
inline void Uebertragen(Halbe unten, Halbe oben, std::array<std::int64_t, 10>& zahl) {
    std::uint16_t lanes[16];
    std::memcpy(lanes, &unten, sizeof unten);
    std::memcpy(lanes + 8, &oben, sizeof oben);
    for (int d = 0; d < 10; ++d) zahl[d] += lanes[d];
}

std::vector<Vielfach> AlleleJeGenotyp(const GenotypCodes& codes) {
    std::vector<Vielfach> v(codes.anzahl());
    for (std::uint32_t c = 0; c < codes.anzahl(); ++c) {
        const GenotypInfo& info = codes.info(c);
        Vielfach r{};
        if (info.fehlend) {
            r[kArt] = kFehlend;
        } else if (info.allelFehler >= 0) {
            r[kArt] = kAllelFehler;
        } else {
            unsigned maske = 0, folge = 0;
            for (int i = 0; i < 4; ++i) {
                const int d = info.allele[i] - '0';
                ++r[d];
                maske |= 1u << d;
                folge |= static_cast<unsigned>(d) << (4 * i);
            }
            r[kHeterozygot] = info.heterozygot ? 1 : 0;
            r[kFolge] = static_cast<std::uint8_t>(folge);
            r[kFolge + 1] = static_cast<std::uint8_t>(folge >> 8);
            r[kMaske] = static_cast<std::uint8_t>(maske);
            r[kMaske + 1] = static_cast<std::uint8_t>(maske >> 8);
        }
        v[c] = r;
    }
    return v;
}

}  // namespace

void allelischeStruktur1Click(Workspace& ws) {
    AnalyseGroessePruefen(ws, Analyse::AllelStruktur);
    // Worked out on the first cell, from the codes every cell is counted with.
    std::once_flag gebildet;
    std::vector<Vielfach> jeGenotyp;
    StrukturFuellen(ws, ws.AllelStruktur,
                    [&](const GenotypCodes& codes, const LocusGenotypen::Genotyp* anfang,
                        const LocusGenotypen::Genotyp* ende, std::vector<KurzEintrag>& out, std::string& fehler,
                        HaZahlen& ha) {
                        std::call_once(gebildet, [&] { jeGenotyp = AlleleJeGenotyp(codes); });
                        const Vielfach* tabelle = jeGenotyp.data();
                        // The copies of each label, summed in the lanes of a register over a
                        // run of genotypes and then carried into zahl; the labels in order of
                        // first appearance (genotype after genotype, copy after copy).
                        std::array<std::int64_t, 10> zahl{};
                        std::array<unsigned char, 10> label{};
                        int n = 0;
                        unsigned gesehen = 0;
                        Halbe unten{}, oben{};  // digits 0..7, then 8 and 9
                        std::int64_t imLauf = 0;
                        std::int64_t G = 0, H = 0;  // genotypes (not missing), heterozygous ones
                        for (const auto* g = anfang; g != ende; ++g) {
                            // Kind and labels read as bytes from the table, not from the register.
                            const auto* bytes = reinterpret_cast<const std::uint8_t*>(tabelle + g->code);
                            const std::uint8_t art = bytes[kArt];
                            if (art != kGueltig) {
                                if (art == kFehlend) continue;
                                // A copy that is no digit, or the empty label past the end of a short code.
                                const GenotypInfo& info = codes.info(g->code);
                                const std::string_view text = codes.text(g->code);
                                const auto i = static_cast<size_t>(info.allelFehler);
                                fehler.assign(i < text.size() ? text.substr(i, 1) : std::string_view{});
                                return false;
                            }
                            G += g->anzahl;
                            H += g->anzahl & -static_cast<std::int64_t>(bytes[kHeterozygot]);
                            const unsigned maske = bytes[kMaske] | static_cast<unsigned>(bytes[kMaske + 1]) << 8;
                            if (maske & ~gesehen) {  // labels met for the first time, in copy order
                                const unsigned folge = bytes[kFolge] | static_cast<unsigned>(bytes[kFolge + 1]) << 8;
                                for (int i = 0; i < 4; ++i) {
                                    const unsigned d = (folge >> (4 * i)) & 15;
                                    if (!(gesehen & (1u << d))) {
                                        gesehen |= 1u << d;
                                        label[n++] = static_cast<unsigned char>('0' + d);
                                    }
                                }
                            }
                            if (g->anzahl > kLaufBis) {  // a population of many samples
                                for (int d = 0; d < 10; ++d) zahl[d] += bytes[d] * g->anzahl;
                                continue;
                            }
                            if (imLauf + g->anzahl > kLaufBis) {
                                Uebertragen(unten, oben, zahl);
                                unten = oben = Halbe{};
                                imLauf = 0;
                            }
                            imLauf += g->anzahl;
                            const Vielfach r = tabelle[g->code];
                            const auto a = static_cast<std::uint16_t>(g->anzahl);
                            unten += Unten(r) * a;
                            oben += Oben(r) * a;
                        }
                        Uebertragen(unten, oben, zahl);
                        ha = HaZahlen{G, H, true};
                        // The frequencies: each count over 4 G.
                        out.push_back(KurzEintrag{static_cast<double>(n), 4.0 * static_cast<double>(G)});
                        for (int k = 0; k < n; ++k) {
                            const double count = static_cast<double>(zahl[label[k] - '0']);
                            out.push_back(KurzEintrag{AllelWert(label[k]), count});
                        }
                        return true;
                    },
                    true);
    ws.RechenStand = kStrukturAktuell;
    ZeigenFreqAS(ws);
}

void ZeigenFreqAS(Workspace& ws) {
    ZeigeStruktur(ws, ws.AllelStruktur, ws.StringGrid4, "Allel_", "   ", seite::AllelischeStruktur);
}

void genotypischeStruktur1Click(Workspace& ws) {
    AnalyseGroessePruefen(ws, Analyse::GenotypStruktur);
    StrukturFuellen(ws, ws.GenotypStruktur,
                    [](const GenotypCodes& codes, const LocusGenotypen::Genotyp* anfang,
                       const LocusGenotypen::Genotyp* ende, std::vector<KurzEintrag>& out, std::string& fehler, HaZahlen&) {
                        std::int64_t G = 0;
                        int n = 0;
                        for (const auto* g = anfang; g != ende; ++g) {
                            const GenotypInfo& info = codes.info(g->code);
                            if (info.fehlend) continue;
                            G += g->anzahl;
                            ++n;
                            if (!info.wertGueltig) {
                                fehler.assign(codes.text(g->code));
                                return false;
                            }
                        }
                        // The frequencies: each count over G.
                        out.push_back(KurzEintrag{static_cast<double>(n), static_cast<double>(G)});
                        for (const auto* g = anfang; g != ende; ++g) {
                            const GenotypInfo& info = codes.info(g->code);
                            if (info.fehlend) continue;
                            out.push_back(KurzEintrag{info.wert, static_cast<double>(g->anzahl)});
                        }
                        return true;
                    });
    ZeigenFreqGS(ws);
}

void ZeigenFreqGS(Workspace& ws) {
    ZeigeStruktur(ws, ws.GenotypStruktur, ws.StringGrid3, "Gtyp_", "    ", seite::GenotypischeStruktur);
}

}  // namespace dv
