#pragma once
// The genotype cells of the sample table in compact form: every distinct cell text once
// (its code, with what the analyses need to know of it, worked out when the text is first
// met), and one code per sample and locus. The reader fills it while reading the file;
// the sample table shows it through a cell source, so the texts are never stored cell by
// cell; the analyses count codes instead of reading and converting texts again.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "genotype_data/fresh_memory.h"
#include "genotype_data/text_table.h"

namespace dv {

// What a cell text means to the analyses.
struct GenotypInfo {
    std::uint32_t genotyp = 0;   // code of the text without its leading blanks (its own code when it has none)
    bool fehlend = false;        // "xxxx": a missing genotype
    bool heterozygot = false;    // IstHeterozygot of the trimmed text
    bool wertGueltig = false;    // the trimmed text converts to a number ...
    double wert = 0;             // ... this one
    std::int8_t allelFehler = 0; // first allele copy (0..3) whose label is no number; -1: none
    std::array<unsigned char, 4> allele{};  // the four labels (valid up to allelFehler)
};

// The distinct cell texts. Code 0 is the empty text.
class GenotypCodes {
public:
    GenotypCodes();
    // The code of a text, added when it is new.
    std::uint32_t code(std::string_view text);
    // The code of a four-digit text, looked up without hashing. Such texts are kept in
    // this table alone: code() of one comes here too.
    std::uint32_t vierZiffern(const char* d) {
        const unsigned i = static_cast<unsigned>(d[0] - '0') * 1000 + static_cast<unsigned>(d[1] - '0') * 100 +
                           static_cast<unsigned>(d[2] - '0') * 10 + static_cast<unsigned>(d[3] - '0');
        std::uint32_t c = direkt_[i];
        if (c == 0) c = direkt_[i] = neu(std::string_view(d, 4));
        return c;
    }
    // The table behind vierZiffern(): entry d0 * 1000 + d1 * 100 + d2 * 10 + d3 is the
    // code of those four digits, 0 while not met. Entries change only by vierZiffern().
    const std::uint32_t* direkt() const { return direkt_.data(); }
    std::uint32_t anzahl() const { return static_cast<std::uint32_t>(info_.size()); }
    std::string_view text(std::uint32_t c) const {
        return {pool_.data() + start_[c], static_cast<size_t>(start_[c + 1] - start_[c])};
    }
    const GenotypInfo& info(std::uint32_t c) const { return info_[c]; }
    // info(c).genotyp, from a compact table of its own: looked up for every code counted.
    std::uint32_t genotyp(std::uint32_t c) const { return genotyp_[c]; }
    // Some text has leading blanks: then two codes may be one genotype.
    bool mitLeerzeichen() const { return mitLeerzeichen_; }

private:
    std::uint32_t neu(std::string_view text);
    void wachsen();

    std::string pool_;                  // the texts one after the other
    std::vector<std::uint64_t> start_;  // text c is pool_[start_[c], start_[c + 1])
    std::vector<GenotypInfo> info_;
    std::vector<std::uint32_t> genotyp_;
    bool mitLeerzeichen_ = false;
    // Texts of up to seven bytes packed into one key, in an open-addressing table
    // (at most half full); longer texts in a map of their own; four digits in direkt_.
    struct Slot {
        std::uint64_t key;
        std::uint32_t code;
    };
    std::vector<Slot> slots_;
    int shift_ = 64 - 10;
    std::uint32_t belegt_ = 0;
    std::unordered_map<std::string, std::uint32_t> lang_;
    std::vector<std::uint32_t> direkt_;  // four digits -> code, 0: not met yet
};

// Codes of the cells of a block of rows and columns, row after row; a row holds the
// columns up to its last non-empty cell, the columns past it read as the empty text.
class GenotypMatrix {
public:
    // Row ersteZeile() is the first row stored, column ersteSpalte() the first column.
    GenotypMatrix(int ersteZeile, int ersteSpalte);

    // A number no other matrix of this process has had: what was counted from this one can
    // be told from what was counted from another, even one built later at the same address.
    std::uint64_t kennung() const { return kennung_; }

    int ersteZeile() const { return ersteZeile_; }
    int ersteSpalte() const { return ersteSpalte_; }
    // Rows stored: ersteZeile() .. ersteZeile() + zeilen() - 1.
    int zeilen() const { return static_cast<int>(start_.size()) - 1; }

    // The code at stored row i (from 0) and stored column j (from 0).
    std::uint32_t code(int i, int j) const {
        const std::uint64_t a = start_[i] + static_cast<std::uint64_t>(j);
        if (j < 0 || a >= start_[i + 1]) return 0;
        const std::uint16_t z = zellen_[a];
        return z != kGross ? z : gross_.at(a);
    }
    // The codes of stored row i: zeile(i)[j] for j < laenge(i).
    const std::uint16_t* zeile(int i) const { return zellen_.data() + start_[i]; }
    int laenge(int i) const { return static_cast<int>(start_[i + 1] - start_[i]); }
    // A code of row i that did not fit 16 bits (zeile(i)[j] == kGross).
    std::uint32_t grosserCode(int i, int j) const { return gross_.at(start_[i] + static_cast<std::uint64_t>(j)); }
    // Some code did not fit 16 bits.
    bool hatGrosse() const { return !gross_.empty(); }

    GenotypCodes& codes() { return codes_; }
    const GenotypCodes& codes() const { return codes_; }

    // Gives the memory of the cells back for the tables computed later, once nothing is
    // to read them any more (a run of the tool whose analyses left need no genotypes).
    // The matrix then holds no rows; what counts genotypes refuses a matrix let go of.
    void zellenFreigeben();
    bool freigegeben() const { return freigegeben_; }

    // Building row by row: a row of up to `spalten` cells, all empty at first; set() the
    // non-empty ones, then fertig() keeps it, or verwerfen() drops it.
    void neueZeile(int spalten);
    // A row of exactly these codes, all below kGross: copied as it is, none left empty.
    void neueZeile(const std::uint16_t* codes, int spalten);
    // The same for codes a reader wrote into the room itself, at cells [ab, ab + spalten)
    // with ab at or after zellenAnzahl(): moved to where the row begins.
    void zeileImRaum(std::uint64_t ab, int spalten);
    void set(int j, std::uint32_t c) {
        if (c < kGross) {
            zellen_[offen_ + static_cast<std::uint64_t>(j)] = static_cast<std::uint16_t>(c);
        } else {
            zellen_[offen_ + static_cast<std::uint64_t>(j)] = kGross;
            gross_[offen_ + static_cast<std::uint64_t>(j)] = c;
        }
        if (j + 1 > benutzt_) benutzt_ = j + 1;
    }
    // The cells of the row being built, for a reader that stores 16-bit codes (below kGross)
    // itself; it then reports the columns it filled with benutzt().
    std::uint16_t* offeneZeile() { return zellen_.data() + offen_; }
    void benutzt(int spalten) {
        if (spalten > benutzt_) benutzt_ = spalten;
    }
    void fertig();
    void verwerfen();
    void reserve(std::uint64_t zellen);
    // The room that reserve made: cells [0, raumZellen()) from raum() on, of which the
    // first zellenAnzahl() are stored. A thread may back the part not stored yet with
    // memory ahead of the rows (see the reader); the room moves only when a row goes
    // beyond it.
    std::uint16_t* raum() { return zellen_.data(); }
    std::uint64_t raumZellen() const { return zellen_.capacity(); }
    std::uint64_t zellenAnzahl() const { return zellen_.size(); }

    // The cells of some columns of a table as it is now (an edited sample table): all rows
    // from 0, stored column j being table column spalten[j].
    static std::unique_ptr<GenotypMatrix> ausTabelle(const TextTable& t, const std::vector<int>& spalten);

    static constexpr std::uint16_t kGross = 0xFFFF;

private:
    int ersteZeile_, ersteSpalte_;
    std::uint64_t kennung_;
    GenotypCodes codes_;
    std::vector<std::uint64_t> start_{0};
    // Cells past the rows stored are left as they are: a reader may have written codes
    // there ahead (zeileImRaum).
    std::vector<std::uint16_t, OhneNullen<std::uint16_t>> zellen_;
    std::unordered_map<std::uint64_t, std::uint32_t> gross_;  // codes of 0xFFFF and above, by cell
    std::uint64_t offen_ = 0;  // start of the row being built
    int benutzt_ = 0;
    bool freigegeben_ = false;
};

// The sample table as the reader fills it: row 0 (headings and locus names) as texts,
// then per sample row its number, its population's name, its sample number and its
// genotype cells from the matrix (sample-table column 3 on).
class ProbenTabelle final : public ZellQuelle {
public:
    ProbenTabelle(std::vector<std::string> kopf, int spalten)
        : kopf_(std::move(kopf)), spalten_(spalten), matrix_(1, 3) {}

    int colCount() const override { return spalten_; }
    int rowCount() const override { return zeilen_; }
    void text(int col, int row, std::string& out) const override;

    // Reading: a population name for the rows that follow, then the rows.
    void population(std::string name) { namen_.push_back(std::move(name)); }
    GenotypMatrix& matrix() { return matrix_; }
    const GenotypMatrix& matrix() const { return matrix_; }
    // Keeps the row built in the matrix as the next sample row, with its sample number.
    void zeileFertig(std::int32_t probe) {
        matrix_.fertig();
        probe_.push_back(probe);
        pop_.push_back(static_cast<std::uint32_t>(namen_.size() - 1));
    }
    // The row count the table shows (the reader's count, a spare row included while reading).
    void setZeilen(int zeilen) { zeilen_ = zeilen; }

private:
    std::vector<std::string> kopf_;
    int spalten_;
    int zeilen_ = 1;
    GenotypMatrix matrix_;
    std::vector<std::string> namen_;
    std::vector<std::uint32_t> pop_;    // per sample row: index into namen_
    std::vector<std::int32_t> probe_;   // per sample row: the sample number
};

}  // namespace dv
