#pragma once
// Shared pieces of the result displays of diversity, heterozygosity, distance and
// differentiation: numbers written with one pattern, the per-population grid layout,
// and safe reading of the allelic structure.
#include <cstdint>
#include <cstring>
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
    std::string_view operator()(double x) {
        std::uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        const size_t i = platz(bits);
        if (laenge_[i] != 0 && schluessel_[i].bits == bits) {
            Text& t = texte_[i];
            if (t.start == kNurWort) {  // remembered as a word only: its text written out now
                std::memcpy(t.text, &schluessel_[i].wort, 8);
                t.start = 0;
            }
            return {t.text + t.start, laenge_[i]};
        }
        return neu(i, bits, x);
    }
    // The text of x as a word (see ZellQuelle::Leser::Wort).
    void wort(double x, ZellQuelle::Leser::Wort& out) { woerter(&x, 1, &out); }

    // The texts of n values as words, written to out field by field: a word put together
    // whole and then copied was read back before its parts had reached memory, which
    // stalled every cell of a large grid.
    void woerter(const double* x, int n, ZellQuelle::Leser::Wort* out) {
        // The tables never move: their places are read once, not after every word written.
        const Schluessel* schluessel = schluessel_.data();
        const std::uint8_t* laenge = laenge_.data();
        for (int k = 0; k < n; ++k) {
            std::uint64_t bits;
            std::memcpy(&bits, &x[k], sizeof bits);
            const size_t i = platz(bits);
            const std::uint8_t l = laenge[i];
            if (l != 0 && schluessel[i].bits == bits) {
                out[k].bytes = schluessel[i].wort;
                out[k].laenge = l;
                out[k].passt = l <= 8;
            } else {
                neuesWort(i, bits, x[k], out[k]);
            }
        }
    }

private:
    static constexpr int kSlotBits = 12;  // 4096 remembered values
    static size_t platz(std::uint64_t bits) { return (bits * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits); }
    // A remembered value in three tables, the ones every look-up reads small enough to
    // stay in the cache: its bits and its text as a word, the text's length (0: slot
    // unused), and the text itself.
    struct Schluessel {
        std::uint64_t bits = 0;
        std::uint64_t wort = 0;  // a text of up to eight bytes as a word (KurzesWort)
    };
    struct Text {
        std::uint8_t start = 0;  // the text is text[start, start + length); kNurWort: not written yet
        char text[24] = {};
    };
    static constexpr std::uint8_t kNurWort = 0xFF;
    // Formats a value not remembered in slot i, and remembers it there.
    std::string_view neu(size_t i, std::uint64_t bits, double x);
    // The same for a word: a text of up to eight bytes is worked out as a word straight
    // away and remembered as one (most values of a grid of distances are met only once).
    void neuesWort(size_t i, std::uint64_t bits, double x, ZellQuelle::Leser::Wort& out);

    int decimals_;
    std::vector<Schluessel> schluessel_;
    std::vector<std::uint8_t> laenge_;
    std::vector<Text> texte_;
    std::string buf_;
};

// The decimal text of a whole number, without allocation.
class GanzzahlText {
public:
    std::string_view operator()(std::int64_t v);

private:
    char buf_[24];
};

// Result grids of up to this many cells hold their texts; larger ones (the distance of
// two hundred populations, or of twenty populations over twenty thousand loci, has
// millions of cells) get a source that writes each text when it is read, from the numbers
// of the run and its number format: a view reads a screenful at a time, and the
// command-line tool writes the texts straight from the numbers on all cores.
inline constexpr std::int64_t kZahlenZellenGespeichert = std::int64_t{1} << 16;

// The cells up to which a grid holds its texts: gespeichertBis when given (>= 0), else
// normal, or none at all when the workspace asks for texts computed when read.
inline std::int64_t GespeichertBis(const Workspace& ws, std::int64_t gespeichertBis, std::int64_t normal) {
    if (gespeichertBis >= 0) return gespeichertBis;
    return ws.texteBeimLesen ? 0 : normal;
}

// Fills a grid with one row per population from a result table [p][l]: column 0 the
// population names (column 0 of the population table), then, when mitMittel is set,
// "Mittelwert" with [p][0], then one column per selected locus with [p][l], headed by
// the locus name; row count P + 1. P and L are taken from the table itself, so a grid
// always matches its numbers.
void ZeigePopulationsTabelle(const Workspace& ws, TextTable& grid, const Matrix& werte, bool mitMittel,
                             std::int64_t gespeichertBis = -1);

// Fills a grid with one row per pair of populations from a distance table: "Paar", the
// names of populations i and j, "Mittelwert" with the pair's mean, then one column per
// selected locus, headed by the locus name. The pairs are (1,2), (1,3) .. (P-1,P) for
// the P populations that give the table's pairs.
void ZeigePaarTabelle(const Workspace& ws, TextTable& grid, const Matrix& werte, const std::vector<double>& mittel,
                      std::int64_t gespeichertBis = -1);

// n of population p at selected locus l in AllelStruktur, as every reader takes it:
// the rounded count of entry 0, limited to the entries that exist; 0 for a cell that
// the table does not hold.
int AlleleAnzahl(const StrukturTabelle& s, int p, int l);

// Brings AllelStruktur up to date (with its display) unless it is current; a failure
// of that computation propagates and ends the calling analysis.
void StrukturAktualisieren(Workspace& ws);

}  // namespace dv
