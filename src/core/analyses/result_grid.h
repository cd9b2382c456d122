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
class NumberText {
public:
    // values: how many values the grid has that this writes, when known (see kSlotBits).
    explicit NumberText(std::string_view pattern, std::int64_t values = 0);
    // The text of x; valid until the next call.
    std::string_view operator()(double x) {
        std::uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        const size_t i = slotOf(bits);
        const std::uint8_t l = lengths_[i];
        if ((l & kLength) != 0 && keys_[i].bits == bits) {
            Text& t = texts_[i];
            if (l & kWordOnly) {  // remembered as a word only: its text written out now
                std::memcpy(t.text, &keys_[i].word, 8);
                t.start = 0;
                lengths_[i] = l & kLength;
            }
            return {t.text + t.start, static_cast<size_t>(l & kLength)};
        }
        return formatNew(i, bits, x);
    }
    // The text of x as a word (see CellSource::Reader::Word).
    void word(double x, CellSource::Reader::Word& out) { words(&x, 1, &out); }

    // The texts of n values as words, written to out field by field: a word put together
    // whole and then copied was read back before its parts had reached memory, which
    // stalled every cell of a large grid.
    void words(const double* x, int n, CellSource::Reader::Word* out) {
        // The tables do not move here: their places are read once, not after every word.
        const SlotKey* keys = keys_.data();
        const std::uint8_t* length = lengths_.data();
        size_t fresh = 0;
        for (int k = 0; k < n; ++k) {
            std::uint64_t bits;
            std::memcpy(&bits, &x[k], sizeof bits);
            const size_t i = slotOf(bits);
            const std::uint8_t l = length[i] & kLength;
            if (l != 0 && keys[i].bits == bits) {
                out[k].bytes = keys[i].word;
                out[k].length = l;
                out[k].fits = l <= 8;
            } else {
                formatNewWord(i, bits, x[k], out[k]);
                ++fresh;
            }
        }
        fresh_ += fresh;
        asked_ += static_cast<size_t>(n);
        if (fresh_ >= nextGrowth_ && 4 * fresh_ >= asked_) grow();
    }

private:
    // 4,096 remembered values to begin with. A grid of a million values or more, most of
    // which come once or a few times (distances of many pairs over many loci), gets four
    // times as many slots each time as many values as the slots hold have been new since,
    // and at least one in four asked for, up to 65,536 slots. Smaller grids keep the
    // small tables: larger ones cost more to set up than such a grid saves with them.
    static constexpr int kSlotBits = 12;
    static constexpr int kSlotBitsLarge = 16;
    static constexpr std::int64_t kLargeGrid = std::int64_t{1} << 20;
    size_t slotOf(std::uint64_t bits) const { return (bits * 0x9E3779B97F4A7C15ULL) >> (64 - slotBits_); }
    // A remembered value in three tables, the ones every look-up reads small enough to
    // stay in the cache: its bits and its text as a word, the text's length (0: slot
    // unused; with kWordOnly: its text not written out yet), and the text itself. Only the
    // lengths are cleared; the other two are read where a length says so.
    struct SlotKey {
        std::uint64_t bits;
        std::uint64_t word;  // a text of up to eight bytes as a word (ShortWord)
    };
    struct Text {
        std::uint8_t start;  // the text is text[start, start + length)
        char text[24];
    };
    static constexpr std::uint8_t kWordOnly = 0x80;
    static constexpr std::uint8_t kLength = 0x7F;
    // Formats a value not remembered in slot i, and remembers it there.
    std::string_view formatNew(size_t i, std::uint64_t bits, double x);
    // The same for a word: a text of up to eight bytes is worked out as a word straight
    // away and remembered as one (most values of a grid of distances are met only once).
    void formatNewWord(size_t i, std::uint64_t bits, double x, CellSource::Reader::Word& out);
    // Starts again with tables four times as large, or stays as it is at the largest.
    void grow();

    int decimals_;
    int slotBits_ = kSlotBits;
    size_t fresh_ = 0;     // values formatted since the tables were last made
    size_t asked_ = 0;  // values asked for since then
    size_t nextGrowth_;  // the tables grow at this many new values
    std::vector<SlotKey, DefaultInitAllocator<SlotKey>> keys_;
    std::vector<std::uint8_t> lengths_;
    std::vector<Text, DefaultInitAllocator<Text>> texts_;
    std::string buf_;
};

// The decimal text of a whole number, without allocation.
class IntegerText {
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
inline constexpr std::int64_t kNumberCellsHeld = std::int64_t{1} << 16;

// The cells up to which a grid holds its texts: heldUpTo when given (>= 0), else
// normal, or none at all when the workspace asks for texts computed when read.
inline std::int64_t CellsHeldUpTo(const Workspace& ws, std::int64_t heldUpTo, std::int64_t normal) {
    if (heldUpTo >= 0) return heldUpTo;
    return ws.textsWhenRead ? 0 : normal;
}

// Fills a grid with one row per population from a result table [p][l]: column 0 the
// population names (column 0 of the population table), then, when withMean is set,
// "Mittelwert" with [p][0], then one column per selected locus with [p][l], headed by
// the locus name; row count P + 1. P and L are taken from the table itself, so a grid
// always matches its numbers.
void ShowPopulationTable(const Workspace& ws, TextTable& grid, const Matrix& values, bool withMean,
                             std::int64_t heldUpTo = -1);

// Fills a grid with one row per pair of populations from a distance table: "Paar", the
// names of populations i and j, "Mittelwert" with the pair's mean, then one column per
// selected locus, headed by the locus name. The pairs are (1,2), (1,3) .. (P-1,P) for
// the P populations that give the table's pairs.
void ShowPairTable(const Workspace& ws, TextTable& grid, const Matrix& values, const std::vector<double>& means,
                      std::int64_t heldUpTo = -1);

// n of population p at selected locus l in AllelStruktur, as every reader takes it:
// the rounded count of entry 0, limited to the entries that exist; 0 for a cell that
// the table does not hold.
int AlleleCount(const StructureTable& s, int p, int l);

// Brings AllelStruktur up to date (with its display) unless it is current; a failure
// of that computation propagates and ends the calling analysis.
void UpdateStructure(Workspace& ws);

}  // namespace dv
