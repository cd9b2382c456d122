#pragma once
// The writer of the program's own genotype file. Every importer hands its data to this
// writer and the reader then reads the bytes it wrote, so an imported file and its
// converted file give the same tables.
//
// Layout written: Windows-1252, every line ending in CR LF (the last one too); line 1 the
// magic word, line 2 the title, line 3 the number of loci, one locus name per line, then
// per population its name line and its sample lines. A sample line is the sample number
// right-aligned in columns 1-7, then per locus the four-character genotype code and a
// blank. Samples are numbered 1, 2, 3, ... through the whole file in the order written.
//
// Names come in as UTF-8. Text that the reader would not give back as it is gets a fixed,
// stable repair and one warning naming its first case:
//   - a character with a code below 32 (CR, LF, tab, NUL, Ctrl-Z ...) becomes a blank;
//   - a character outside Windows-1252 (the five codes it leaves undefined included) and
//     a byte that is not valid UTF-8 become one '?' each;
//   - a population name that the reader would take for a sample line or an empty line
//     (empty, only characters with codes below 33, or whose first character above 32
//     within its first seven is a digit 1-9) gets the prefix "Pop_".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

// Genotype codes of samples x loci, four characters per cell ("1122", "xxxx"), held in
// one buffer either sample after sample or locus after locus, as the source file gives
// them.
struct GenotypeMatrix {
    std::size_t samples = 0;
    std::size_t loci = 0;
    bool lociMajor = false;  // true: all samples of locus 0, then of locus 1, ...
    std::string codes;       // 4 * samples * loci characters

    void resize(std::size_t s, std::size_t l, bool byLocus) {
        samples = s;
        loci = l;
        lociMajor = byLocus;
        codes.assign(4 * s * l, 'x');
    }
    std::size_t offset(std::size_t sample, std::size_t locus) const {
        return 4 * (lociMajor ? locus * samples + sample : sample * loci + locus);
    }
    char* at(std::size_t sample, std::size_t locus) { return codes.data() + offset(sample, locus); }
    const char* at(std::size_t sample, std::size_t locus) const { return codes.data() + offset(sample, locus); }
};

// What one genotype file holds: names in UTF-8 and the samples of each population as
// row numbers of the matrix, in the order they are written.
struct OwnFileContent {
    std::string title;
    std::vector<std::string> loci;  // one per matrix column
    struct Population {
        std::string name;
        std::vector<std::size_t> samples;
    };
    std::vector<Population> populations;
    GenotypeMatrix genotypes;
};

inline constexpr std::string_view kOwnMagic = "Dornaveltis";
// The widest sample number the seven columns of a sample line hold.
inline constexpr std::uint64_t kMaxWrittenSamples = 9999999;

// The bytes of the genotype file. Warnings (UTF-8, one per kind of repair) are appended
// to warnings. Throws Error when there are more samples than the number field holds.
std::string WriteOwnFormat(const OwnFileContent& content, std::vector<std::string>& warnings);

// A UTF-8 name as the file holds it: Windows-1252, control characters as blanks,
// characters outside Windows-1252 as '?'. changed reports which repairs were made:
// bit 0 a control character, bit 1 a character outside Windows-1252.
std::string ToFileText(std::string_view utf8, unsigned& changed);

}  // namespace dv
