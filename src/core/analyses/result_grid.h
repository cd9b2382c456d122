#pragma once
// Shared pieces of the result displays of diversity, heterozygosity, distance and
// differentiation: numbers written with one pattern, the per-population grid layout,
// and safe reading of the allelic structure.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "genotype_data/text_table.h"
#include "genotype_data/workspace.h"

namespace dv {

// Turns numbers into grid texts with one pattern. The decimals are counted once; a value
// met before is not formatted again (the frequencies of a few alleles in samples of a
// few dozen copies repeat all over a large grid), which keeps grids of millions of
// cells fast. The texts are exactly those of FormatFloat.
class ZahlenText {
public:
    explicit ZahlenText(std::string_view muster);
    // The text of x; valid until the next call.
    std::string_view operator()(double x);

private:
    struct Slot {
        std::uint64_t bits = 0;
        std::uint8_t len = 0;
        bool used = false;
        char text[22] = {};
    };
    int decimals_;
    std::vector<Slot> slots_;
    std::string buf_;
};

// The decimal text of a whole number, without allocation.
class GanzzahlText {
public:
    std::string_view operator()(std::int64_t v);

private:
    char buf_[24];
};

// Fills a grid with one row per population from a result table [p][l]: column 0 the
// population names (column 0 of the population table), then, when mitMittel is set,
// "Mittelwert" with [p][0], then one column per selected locus with [p][l], headed by
// the locus name. Headings and cells first, then row count P + 1 and column count.
// P and L are taken from the table itself, so a grid always matches its numbers.
void ZeigePopulationsTabelle(const Workspace& ws, TextTable& grid, const Matrix& werte, bool mitMittel);

// Writes number cells of a grid from one thread: schreibe(col, row, x) stores the text of
// x in a short cell of the grid's block, or keeps it for later when it does not fit.
class ZahlSchreiber {
public:
    void operator()(int col, int row, double x) const {
        const std::string_view text = zahl_(x);
        if (!grid_.setCellNebenlaeufig(col, row, text)) rest_.push_back(Spaeter{col, row, std::string(text)});
    }

private:
    friend void ZahlenParallel(TextTable&, std::string_view, int,
                               const std::function<void(int, int, const ZahlSchreiber&)>&);
    struct Spaeter {
        int col, row;
        std::string text;
    };
    ZahlSchreiber(TextTable& grid, std::string_view muster, std::vector<Spaeter>& rest)
        : grid_(grid), zahl_(muster), rest_(rest) {}
    TextTable& grid_;
    mutable ZahlenText zahl_;
    std::vector<Spaeter>& rest_;
};

// Writes the number cells of a grid on all cores: fuellen(l0, l1, schreibe) runs on the
// threads for runs [l0, l1) of the loci 1 .. L and calls schreibe(col, row, x) for each
// cell of its loci (no cell written by two runs); the texts are those of ZahlenText.
// The grid's block must already have room for the cells.
void ZahlenParallel(TextTable& grid, std::string_view muster, int L,
                    const std::function<void(int l0, int l1, const ZahlSchreiber& schreibe)>& fuellen);

// n of population p at selected locus l in AllelStruktur, as every reader takes it:
// the rounded count of entry 0, limited to the entries that exist; 0 for a cell that
// the table does not hold.
int AlleleAnzahl(const StrukturTabelle& s, int p, int l);

// Brings AllelStruktur up to date (with its display) unless it is current; a failure
// of that computation propagates and ends the calling analysis.
void StrukturAktualisieren(Workspace& ws);

}  // namespace dv
