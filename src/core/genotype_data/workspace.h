#pragma once
// The analysis workspace: everything the reader, the locus selection, the analyses,
// their display operations and the export share. The main window owns one, the
// command-line tool owns one, tests build one. It also holds the texts of the nine
// grids of the main window and the small view state (enabled menus, visible panels,
// front pages, status text) that the window mirrors after every operation.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "genotype_data/fresh_memory.h"
#include "genotype_data/text_table.h"

namespace dv {

// RechenStand value meaning "AllelStruktur is current for the data and the selection".
inline constexpr std::int32_t kStrukturAktuell = 11270;
// The no-data marker of the result tables.
inline constexpr double kKeineDaten = -1.0;

using Zahlen = std::vector<double, OhneNullen<double>>;

// A dense table of doubles indexed [row][col] from 0, all zeros when (re)allocated.
// A grid showing the table may hold on to its values (geteilt()); the next reset() then
// gives the table storage of its own and leaves the old values to the grid. Tables are
// filled completely between reset() and being shown, so a grid never sees a change.
class Matrix {
public:
    Matrix() = default;
    Matrix(int rows, int cols) { reset(rows, cols); }
    Matrix(const Matrix& o) : rows_(o.rows_), cols_(o.cols_) {
        if (o.v_) {
            v_ = std::make_shared<Zahlen>(*o.v_);
            d_ = v_->data();
        }
    }
    Matrix& operator=(const Matrix& o) {
        if (this != &o) *this = Matrix(o);
        return *this;
    }
    Matrix(Matrix&& o) noexcept
        : rows_(std::exchange(o.rows_, 0)), cols_(std::exchange(o.cols_, 0)), v_(std::move(o.v_)),
          d_(std::exchange(o.d_, nullptr)) {}
    Matrix& operator=(Matrix&& o) noexcept {
        rows_ = std::exchange(o.rows_, 0);
        cols_ = std::exchange(o.cols_, 0);
        v_ = std::move(o.v_);
        d_ = std::exchange(o.d_, nullptr);
        return *this;
    }

    void reset(int rows, int cols) {
        resetUngefuellt(rows, cols);
        GrosseTabelleVorbelegen(v_->data(), v_->size() * sizeof(double));
        std::fill(v_->begin(), v_->end(), 0.0);
    }
    // The same size as reset() gives, with its cells left undefined: for a table whose
    // every cell is written before it is read.
    void resetUngefuellt(int rows, int cols) {
        rows_ = rows < 0 ? 0 : rows;
        cols_ = cols < 0 ? 0 : cols;
        const size_t n = static_cast<size_t>(rows_) * cols_;
        // New storage where a grid still shows the old values or they are too few to
        // reuse (the old values need no copy).
        if (!v_ || v_.use_count() > 1 || n > v_->capacity()) {
            v_.reset();
            v_ = std::make_shared<Zahlen>();
        }
        v_->reserve(n);
        v_->resize(n);
        d_ = v_->data();
    }
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    double& at(int r, int c) { return d_[static_cast<size_t>(r) * cols_ + c]; }
    double at(int r, int c) const { return d_[static_cast<size_t>(r) * cols_ + c]; }
    // Row r, its cols() values in a run.
    const double* row(int r) const { return d_ + static_cast<size_t>(r) * cols_; }
    // The values as they are now, kept alive for the holder past the table's next reset().
    std::shared_ptr<const Zahlen> geteilt() const { return v_; }

private:
    int rows_ = 0, cols_ = 0;
    std::shared_ptr<Zahlen> v_;
    double* d_ = nullptr;
};

// What a counting of genotypes was taken from: the number of the reader's code matrix
// (0: a table coded afresh, never the same twice), the first and last sample row of each
// population and the stored column of each selected locus. Equal origins with a matrix
// number count the same cells.
struct ZaehlHerkunft {
    std::uint64_t matrix = 0;
    std::vector<std::int64_t> r1, r2;
    std::vector<int> spalten;
    bool operator==(const ZaehlHerkunft&) const = default;
};

// One entry of the structure tables: (value, absolute count, relative frequency).
using Eintrag = std::array<double, 3>;
// An entry as the analyses store it: value and count, the frequency being the count over
// the divisor of its cell. A cell's run of these starts with (n, divisor).
struct KurzEintrag {
    double wert, anzahl;
};

// AllelStruktur / GenotypStruktur: [p][l][a][f] for population row p = 0..P and
// selected locus l = 0..L; entry a = 0 is (n, 0, 0), entries 1..n the distinct alleles
// (genotypes) in order of first appearance. Stored flat: each (p, l) cell points to a
// run of entries in one of a few lists (pieces) of entries. The analyses store their
// entries short (KurzEintrag: two numbers, the frequency worked out when read, by the
// same division that gave it): two numbers an entry where a full one has three.
class StrukturTabelle {
public:
    StrukturTabelle() : d_(std::make_shared<Daten>()) {}
    // Every (p, l) gets the single entry (0, 0, 0). The table gets storage of its own:
    // copies taken before (a grid showing the previous result) keep the old contents.
    void reset(int P, int L);
    int P() const { return P_; }
    int L() const { return L_; }
    // Number of entries of (p, l), the header entry included (n + 1).
    int entryCount(int p, int l) const { return d_->cells[index(p, l)].count; }
    // n of (p, l): field 0 of entry 0, rounded to an integer.
    int n(int p, int l) const {
        const double x = entry(p, l, 0)[0];
        if (x >= 0 && x < 2147483647.0) {
            const int i = static_cast<int>(x);
            if (i == x) return i;  // a whole number, as entry 0 holds as a rule
        }
        return nGerundet(x);
    }
    Eintrag entry(int p, int l, int a) const {
        const Run& r = d_->cells[index(p, l)];
        if (r.stueck == 0) return d_->stueck0[r.start + a];
        const KurzEintrag* k = d_->kurz[r.stueck - 1].data() + r.start;
        if (a == 0) return Eintrag{k[0].wert, 0, 0};
        return Eintrag{k[a].wert, k[a].anzahl, k[a].anzahl / k[0].anzahl};
    }
    // Gives (p, l) a fresh run of count entries, all (0, 0, 0), which belegt() then
    // writes (for such cells only). Entries are written only while the table is filled
    // after reset(), when its storage is its own.
    void allocate(int p, int l, int count);
    Eintrag& belegt(int p, int l, int a) {
        const Run& r = d_->cells[index(p, l)];
        return d_->stueck0[r.start + a];
    }
    // Names of the loci the table was computed for (l = 1..L), kept with its numbers so
    // that a later change of the selection does not rename them; empty when not given.
    void setLokusNamen(std::vector<std::string> namen) {
        eigen();
        d_->lokusNamen = std::move(namen);
    }
    std::string_view lokusName(int l) const {
        return l >= 1 && static_cast<size_t>(l) <= d_->lokusNamen.size() ? std::string_view(d_->lokusNamen[l - 1])
                                                                         : std::string_view();
    }
    // Filling the table from several threads at once: each thread writes the entries of
    // its cells into a list of its own. The lists then become pieces of the table as they
    // are, without being copied (aufnehmen gives each its number), and belegen(p, l,
    // stueck, start, count) points a cell to its run in a piece. A cell left alone keeps
    // its (0, 0, 0).
    std::uint32_t aufnehmen(std::vector<KurzEintrag>&& liste);
    const KurzEintrag* stueckAnfang(std::uint32_t stueck) const { return d_->kurz[stueck - 1].data(); }
    void belegen(int p, int l, std::uint32_t stueck, std::uint64_t start, int count) {
        d_->cells[index(p, l)] = Run{start, count, stueck};
    }

private:
    struct Run {
        std::uint64_t start = 0;
        std::int32_t count = 1;
        std::uint32_t stueck = 0;  // the piece the run lies in: 0, or kurz[stueck - 1]
    };
    struct Daten {
        std::vector<Run> cells{Run{}};
        // Piece 0 starts with the shared (0, 0, 0) of every untouched cell and holds the
        // runs that allocate gives; further pieces are lists of short entries taken over
        // whole.
        std::vector<Eintrag> stueck0{Eintrag{0, 0, 0}};
        std::vector<std::vector<KurzEintrag>> kurz;
        std::vector<std::string> lokusNamen;
    };
    // The cells of one locus lie side by side: the analyses go locus by locus and read
    // every population there.
    size_t index(int p, int l) const { return static_cast<size_t>(l) * (P_ + 1) + p; }
    static int nGerundet(double x);
    // Copies are cheap and share their storage; a change first takes a copy of its own.
    void eigen() {
        if (d_.use_count() > 1) d_ = std::make_shared<Daten>(*d_);
    }
    int P_ = 0, L_ = 0;
    std::shared_ptr<Daten> d_;
};

// AbstandDo: [q][l][e] for pair q = 0..Q and selected locus l = 0..L. d.at(q, l) holds
// [q][l][0] (so d.at(q, 0) is the pair number q, d.at(0, 0) is Q); mittel[q] holds
// [q][0][1], the mean do of pair q.
struct AbstandTabelle {
    Matrix d;
    std::vector<double> mittel;
};

// The locus checklist: one entry per locus in file order, then "Alle"; each ticked or not.
struct CheckList {
    std::vector<std::string> items;
    std::vector<char> checked;
    int count() const { return static_cast<int>(items.size()); }
    void clear() { items.clear(); checked.clear(); }
    void add(std::string text) { items.push_back(std::move(text)); checked.push_back(0); }
};

// One row of AuswahlLoci: (k, c), c being the sample-table column of selected locus k.
struct AuswahlZeile {
    std::int32_t k = 0;
    std::int32_t c = 0;
};

// Page captions of the two notebooks of the main window.
namespace seite {
inline constexpr const char* Allgemein = "Allgemein";
inline constexpr const char* GrunlegendeDaten = "Grunlegende Daten";
inline constexpr const char* AllelischeStruktur = "Allelische Struktur";
inline constexpr const char* GenotypischeStruktur = "Genotypische Struktur";
inline constexpr const char* Diversitaet = "Diversit\xe4t";  // Windows-1252 "Diversität"
inline constexpr const char* Heterozygotie = "Heterozygotie";
inline constexpr const char* GenetischerAbstand = "Genetischer Abstand";
inline constexpr const char* GenetischeDifferenzierung = "Genetische Differenzierung";
}  // namespace seite

// What the main window shows besides its grids; the window mirrors it after each operation.
struct Ansicht {
    bool analyseMenusEnabled = false;  // "Gen_Struktur", "Gen_Variation_intra", "Gen_Variation_inter"
    bool panel3Visible = false;        // the work area
    bool lociFrameVisible = false;     // frame " Name der Loci  "
    std::string upperPage = seite::Allgemein;
    std::string lowerPage = seite::GenetischeDifferenzierung;  // fourth page in front at start
    std::string statusPath;            // status bar panel 0: full path of the last file read
    // The last reading stopped part-way: the tables hold part of a file, the analysis menus
    // stay disabled whatever is ticked, until a file is read to its end.
    bool unvollstaendig = false;
};

struct Workspace {
    Workspace();

    // The nine grids of the main window.
    TextTable StringGrid1{4, 2};  // sample table
    TextTable StringGrid2{3, 2};  // population table
    TextTable StringGrid3{3, 2};  // genotypic structure
    TextTable StringGrid4{5, 2};  // allelic structure
    TextTable StringGrid5{3, 2};  // Ha
    TextTable StringGrid6{3, 2};  // He
    TextTable StringGrid7{3, 2};  // diversity
    TextTable StringGrid8{3, 2};  // distance do
    TextTable StringGrid9{3, 2};  // differentiation Dj
    CheckList CheckListBox1;      // locus checklist

    std::int32_t LociAnzahl = 0;
    std::vector<std::string> LociNamen;  // entry k: name of locus k; entry 0 empty
    std::int32_t ListeAnzahl = 0;
    std::int32_t AuswahlAnzahl = 0;
    std::vector<AuswahlZeile> AuswahlLoci;
    std::int32_t RechenStand = 0;
    std::string FormatMuster = "0.00000";
    // Result and structure grids compute their texts when they are read, whatever their
    // size, instead of holding them up to a size: the command-line tool's writer then
    // makes the texts of a grid on other threads while the next analysis runs.
    bool texteBeimLesen = false;

    StrukturTabelle AllelStruktur;
    StrukturTabelle GenotypStruktur;
    Matrix DiversitaetWerte;
    Matrix HaWerte;
    Matrix HeWerte;
    AbstandTabelle AbstandDo;
    Matrix DifferenzierungDj;

    // Ha at every selected locus, [p][l] as in HaWerte (means not formed), counted along
    // with the allelic structure from the same genotype counts, and what they were
    // counted from. Ha takes them from here while its own counting would count the same
    // cells, instead of counting every genotype again.
    ZaehlHerkunft HaVorratHerkunft;
    Matrix HaVorrat;

    Ansicht ansicht;

    // The nine grids in the order StringGrid1 .. StringGrid9.
    std::array<TextTable*, 9> grids();

    // Number of populations: the population table's row count minus 1.
    int populationCount() const { return StringGrid2.rowCount() - 1; }
    // Sample-table column c of the l-th selected locus (AuswahlLoci[l]); 0 for a locus
    // the selection does not hold.
    int lokusSpalte(int l) const {
        return l >= 0 && static_cast<size_t>(l) < AuswahlLoci.size() ? AuswahlLoci[l].c : 0;
    }
    // Name of the l-th selected locus (l = 1..AuswahlAnzahl): LociNamen[c - 2].
    std::string_view lokusName(int l) const;
    // Where a genotype of the sample table lies, in the user's words: "Population Nord,
    // Probe 12, Locus STM0030" for population row p, selected locus l and sample row r
    // (parts that do not apply are left out: l or r of 0).
    std::string probenOrt(int p, int l, std::int64_t r) const;
    // The first sample-table row of population p whose genotype at the l-th selected locus
    // reads as text (leading blanks aside), or holds it when text is one allele label; 0
    // when there is none.
    std::int64_t zeileMitGenotyp(int p, int l, std::string_view text) const;
};

// Every cell of the nine grids within their counts becomes empty; the counts stay.
void Saubern(Workspace& ws);
// Marks the allelic structure as no longer current.
inline void ActivarCal(Workspace& ws) { ws.RechenStand = 0; }

}  // namespace dv
