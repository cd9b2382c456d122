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
#include "statistics/no_data.h"
#include "genotype_data/text_table.h"

namespace dv {

// RechenStand value meaning "AllelStruktur is current for the data and the selection".
inline constexpr std::int32_t kStructureCurrent = 11270;

using ValueVector = std::vector<double, DefaultInitAllocator<double>>;

// A dense table of doubles indexed [row][col] from 0, all zeros when (re)allocated.
// A grid showing the table may hold on to its values (sharedValues()); the next reset() then
// gives the table storage of its own and leaves the old values to the grid. Tables are
// filled completely between reset() and being shown, so a grid never sees a change.
class Matrix {
public:
    Matrix() = default;
    Matrix(int rows, int cols) { reset(rows, cols); }
    Matrix(const Matrix& o) : rows_(o.rows_), cols_(o.cols_) {
        if (o.v_) {
            v_ = std::make_shared<ValueVector>(*o.v_);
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
        resetUnfilled(rows, cols);
        PrefaultLargeTable(v_->data(), v_->size() * sizeof(double));
        std::fill(v_->begin(), v_->end(), 0.0);
    }
    // The same size as reset() gives, with its cells left undefined: for a table whose
    // every cell is written before it is read.
    void resetUnfilled(int rows, int cols) {
        rows_ = rows < 0 ? 0 : rows;
        cols_ = cols < 0 ? 0 : cols;
        const size_t n = static_cast<size_t>(rows_) * cols_;
        // New storage where a grid still shows the old values or they are too few to
        // reuse (the old values need no copy).
        if (!v_ || v_.use_count() > 1 || n > v_->capacity()) {
            v_.reset();
            v_ = std::make_shared<ValueVector>();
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
    std::shared_ptr<const ValueVector> sharedValues() const { return v_; }

private:
    int rows_ = 0, cols_ = 0;
    std::shared_ptr<ValueVector> v_;
    double* d_ = nullptr;
};

// What a counting of genotypes was taken from: the number of the reader's code matrix
// (0: a table coded afresh, never the same twice), the first and last sample row of each
// population and the stored column of each selected locus. Equal origins with a matrix
// number count the same cells.
struct CountOrigin {
    std::uint64_t matrix = 0;
    std::vector<std::int64_t> r1, r2;
    std::vector<int> columns;
    bool operator==(const CountOrigin&) const = default;
};

// One entry of the structure tables: (value, absolute count, relative frequency).
using Entry = std::array<double, 3>;
// An entry as the analyses store it: value and count, the frequency being the count over
// the divisor of its cell. A cell's run of these starts with (n, divisor).
struct ShortEntry {
    double value, count;
};

// AllelStruktur / GenotypStruktur: [p][l][a][f] for population row p = 0..P and
// selected locus l = 0..L; entry a = 0 is (n, 0, 0), entries 1..n the distinct alleles
// (genotypes) in order of first appearance. Stored flat: each (p, l) cell points to a
// run of entries in one of a few lists (pieces) of entries. The analyses store their
// entries short (ShortEntry: two numbers, the frequency worked out when read, by the
// same division that gave it): two numbers an entry where a full one has three.
class StructureTable {
public:
    StructureTable() : d_(std::make_shared<Storage>()) {}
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
        return nRounded(x);
    }
    Entry entry(int p, int l, int a) const {
        const Run& r = d_->cells[index(p, l)];
        if (r.piece == 0) return d_->piece0[r.start + a];
        const ShortEntry* k = d_->shortLists[r.piece - 1].data() + r.start;
        if (a == 0) return Entry{k[0].value, 0, 0};
        return Entry{k[a].value, k[a].count, k[a].count / k[0].count};
    }
    // Gives (p, l) a fresh run of count entries, all (0, 0, 0), which allocated() then
    // writes (for such cells only). Entries are written only while the table is filled
    // after reset(), when its storage is its own.
    void allocate(int p, int l, int count);
    Entry& allocated(int p, int l, int a) {
        const Run& r = d_->cells[index(p, l)];
        return d_->piece0[r.start + a];
    }
    // Names of the loci the table was computed for (l = 1..L), kept with its numbers so
    // that a later change of the selection does not rename them; empty when not given.
    void setLocusNames(std::vector<std::string> names) {
        makeOwn();
        d_->locusNames = std::move(names);
    }
    std::string_view locusName(int l) const {
        return l >= 1 && static_cast<size_t>(l) <= d_->locusNames.size() ? std::string_view(d_->locusNames[l - 1])
                                                                         : std::string_view();
    }
    // Filling the table from several threads at once: each thread writes the entries of
    // its cells into a list of its own. The lists then become pieces of the table as they
    // are, without being copied (adopt gives each its number), and setRun(p, l,
    // piece, start, count) points a cell to its run in a piece. A cell left alone keeps
    // its (0, 0, 0).
    std::uint32_t adopt(std::vector<ShortEntry>&& entries);
    const ShortEntry* pieceStart(std::uint32_t piece) const { return d_->shortLists[piece - 1].data(); }
    void setRun(int p, int l, std::uint32_t piece, std::uint64_t start, int count) {
        d_->cells[index(p, l)] = Run{start, count, piece};
    }

private:
    struct Run {
        std::uint64_t start = 0;
        std::int32_t count = 1;
        std::uint32_t piece = 0;  // the piece the run lies in: 0, or shortLists[piece - 1]
    };
    struct Storage {
        std::vector<Run> cells{Run{}};
        // Piece 0 starts with the shared (0, 0, 0) of every untouched cell and holds the
        // runs that allocate gives; further pieces are lists of short entries taken over
        // whole.
        std::vector<Entry> piece0{Entry{0, 0, 0}};
        std::vector<std::vector<ShortEntry>> shortLists;
        std::vector<std::string> locusNames;
    };
    // The cells of one locus lie side by side: the analyses go locus by locus and read
    // every population there.
    size_t index(int p, int l) const { return static_cast<size_t>(l) * (P_ + 1) + p; }
    static int nRounded(double x);
    // Copies are cheap and share their storage; a change first takes a copy of its own.
    void makeOwn() {
        if (d_.use_count() > 1) d_ = std::make_shared<Storage>(*d_);
    }
    int P_ = 0, L_ = 0;
    std::shared_ptr<Storage> d_;
};

// AbstandDo: [q][l][e] for pair q = 0..Q and selected locus l = 0..L. d.at(q, l) holds
// [q][l][0] (so d.at(q, 0) is the pair number q, d.at(0, 0) is Q); means[q] holds
// [q][0][1], the mean do of pair q.
struct DistanceTable {
    Matrix d;
    std::vector<double> means;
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
struct SelectionRow {
    std::int32_t k = 0;
    std::int32_t c = 0;
};

// Page captions of the two notebooks of the main window.
namespace pages {
inline constexpr const char* General = "Allgemein";
inline constexpr const char* BasicData = "Grunlegende Daten";
inline constexpr const char* AlleleStructure = "Allelische Struktur";
inline constexpr const char* GenotypeStructure = "Genotypische Struktur";
inline constexpr const char* Diversity = "Diversit\xe4t";  // Windows-1252 "Diversität"
inline constexpr const char* Heterozygosity = "Heterozygotie";
inline constexpr const char* GeneticDistance = "Genetischer Abstand";
inline constexpr const char* GeneticDifferentiation = "Genetische Differenzierung";
}  // namespace pages

// What the main window shows besides its grids; the window mirrors it after each operation.
struct ViewState {
    bool analysisMenusEnabled = false;  // "Gen_Struktur", "Gen_Variation_intra", "Gen_Variation_inter"
    bool panel3Visible = false;        // the work area
    bool lociFrameVisible = false;     // frame " Name der Loci  "
    std::string upperPage = pages::General;
    std::string lowerPage = pages::GeneticDifferentiation;  // fourth page in front at start
    std::string statusPath;            // status bar panel 0: full path of the last file read
    // The last reading stopped part-way: the tables hold part of a file, the analysis menus
    // stay disabled whatever is ticked, until a file is read to its end.
    bool incomplete = false;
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
    std::vector<SelectionRow> AuswahlLoci;
    std::int32_t RechenStand = 0;
    std::string FormatMuster = "0.00000";
    // Result and structure grids compute their texts when they are read, whatever their
    // size, instead of holding them up to a size: the command-line tool's writer then
    // makes the texts of a grid on other threads while the next analysis runs.
    bool textsWhenRead = false;

    StructureTable AllelStruktur;
    StructureTable GenotypStruktur;
    Matrix DiversitaetWerte;
    Matrix HaWerte;
    Matrix HeWerte;
    DistanceTable AbstandDo;
    Matrix DifferenzierungDj;

    // Ha at every selected locus, [p][l] as in HaWerte (means not formed), counted along
    // with the allelic structure from the same genotype counts, and what they were
    // counted from. Ha takes them from here while its own counting would count the same
    // cells, instead of counting every genotype again.
    CountOrigin HaPrecountedOrigin;
    Matrix HaPrecounted;

    ViewState viewState;

    // The nine grids in the order StringGrid1 .. StringGrid9.
    std::array<TextTable*, 9> grids();

    // Number of populations: the population table's row count minus 1.
    int populationCount() const { return StringGrid2.rowCount() - 1; }
    // Sample-table column c of the l-th selected locus (AuswahlLoci[l]); 0 for a locus
    // the selection does not hold.
    int locusColumn(int l) const {
        return l >= 0 && static_cast<size_t>(l) < AuswahlLoci.size() ? AuswahlLoci[l].c : 0;
    }
    // Name of the l-th selected locus (l = 1..AuswahlAnzahl): LociNamen[c - 2].
    std::string_view locusName(int l) const;
    // Where a genotype of the sample table lies, in the user's words: "Population Nord,
    // Probe 12, Locus STM0030" for population row p, selected locus l and sample row r
    // (parts that do not apply are left out: l or r of 0).
    std::string samplePlace(int p, int l, std::int64_t r) const;
    // The first sample-table row of population p whose genotype at the l-th selected locus
    // reads as text (leading blanks aside), or holds it when text is one allele label; 0
    // when there is none.
    std::int64_t rowWithGenotype(int p, int l, std::string_view text) const;
};

// Every cell of the nine grids within their counts becomes empty; the counts stay.
void Saubern(Workspace& ws);
// Marks the allelic structure as no longer current.
inline void ActivarCal(Workspace& ws) { ws.RechenStand = 0; }

}  // namespace dv
