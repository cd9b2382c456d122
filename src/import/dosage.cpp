// The SNP dosage matrix: the number of copies (0 to 4) of the counted allele per sample
// and marker, as dosage callers write it.
#include <algorithm>
#include <array>
#include <unordered_set>

#include "import/importers.h"
#include "import/text_input.h"

namespace dv::import {
namespace {

// Indexed by the dosage, with one character per allele copy: 1 is the uncounted allele and 2 the
// counted one, as in the legend built by ReadDosage. Dosage 1 gives "1112", three uncounted copies
// and one counted.
constexpr std::array<const char*, 5> kDosageCode = {"1111", "1112", "1122", "1222", "2222"};

bool IsSkippedColumn(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "chrom" || lower == "position" || lower == "ref" || lower == "alt";
}

// The genotype code of one cell.
const char* Code(std::string_view raw, const std::string& file, std::size_t lineNo, std::size_t column) {
    // Plain one-digit cells are answered here without trimming or unquoting; the same test is
    // repeated below for cells that needed either.
    if (raw.size() == 1 && raw[0] >= '0' && raw[0] <= '4') return kDosageCode[static_cast<std::size_t>(raw[0] - '0')];
    std::string_view t = TrimSpaces(raw);
    // Declared outside the if because t becomes a view into it and is still read afterwards.
    std::string unquoted;
    if (!t.empty() && t.front() == '"') {
        unquoted = CellText(t);
        t = unquoted;
    }
    if (t.size() == 1 && t[0] >= '0' && t[0] <= '4') return kDosageCode[static_cast<std::size_t>(t[0] - '0')];
    // Missing cells also yield four characters, since the caller copies exactly four per cell.
    if (t.empty() || t == "." || t == "-9" ||
        (t.size() == 2 && (t[0] == 'N' || t[0] == 'n') && (t[1] == 'A' || t[1] == 'a')))
        return "xxxx";
    throw ImportError(At(file, lineNo, "column " + std::to_string(column) + ": '" + std::string(t) +
                                           "' is no dosage (0 to 4, or NA, ., -9, empty for missing)"));
}

}  // namespace

// Reads the header into one dimension and the first cell of each later row into the other,
// appending the codes row by row. The matrix is therefore stored in the order of the file, and
// lociMajor records which order that is.
RawData ReadDosage(std::string_view text, const std::string& file, bool samplesInRows) {
    RawData raw;
    Lines lines(text);
    std::string_view line;
    std::vector<std::string_view> f;

    // Header.
    std::size_t headerLine = 0;
    while (lines.next(line)) {
        CheckUtf8(line, file, lines.number());
        if (!IsBlank(line)) {
            headerLine = lines.number();
            break;
        }
    }
    if (headerLine == 0) throw ImportError(file + ": the file is empty");
    // Decided once from the header and applied to each row.
    const char sep = line.find('\t') != std::string_view::npos ? '\t' : ',';
    SplitQuoted(line, sep, f);
    const std::size_t width = f.size();
    std::vector<std::string> names;  // samples (markers as rows) or markers (samples as rows)
    std::vector<std::size_t> columns;  // field index of each name
    // Field 0 heads the column of row names and is never taken as a name itself. With markers as
    // rows, annotation columns are skipped only up to the first other name: for
    // "marker,chrom,position,S1,S2" c stops at 3, and columns becomes 3, 4.
    std::size_t c = 1;
    if (!samplesInRows)
        while (c < width && IsSkippedColumn(CellText(f[c]))) ++c;
    for (; c < width; ++c) {
        names.push_back(CellText(f[c]));
        columns.push_back(c);
    }

    // The header names the columns (samples, or markers with samplesInRows); each row
    // names the other dimension in its first cell.
    const char* columnKind = samplesInRows ? "marker" : "sample";
    const char* rowKind = samplesInRows ? "sample" : "marker";
    if (names.empty()) throw ImportError(At(file, headerLine, std::string("the header names no ") + columnKind + "s"));
    std::vector<std::string>& columnNames = samplesInRows ? raw.loci : raw.samples;
    std::vector<std::string>& rowNames = samplesInRows ? raw.samples : raw.loci;
    // Only sample names must be unique; repeated marker names are accepted in either layout.
    if (!samplesInRows) {
        std::unordered_set<std::string_view> seen;
        for (const std::string& name : names)
            if (!seen.insert(name).second)
                throw ImportError(At(file, headerLine, "sample '" + name + "' appears twice in the header"));
    }
    columnNames = names;
    const std::size_t C = names.size();
    // Room for every row at once: the rows are counted by their line ends.
    const std::size_t rows = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    raw.genotypes.codes.reserve(4 * C * rows);
    std::unordered_set<std::string> seenRows;  // samples named in rows must differ
    while (lines.next(line)) {
        const std::size_t n = lines.number();
        CheckUtf8(line, file, n);
        if (IsBlank(line)) continue;
        SplitQuoted(line, sep, f);
        // Comparing with the full header width, skipped columns included, keeps each index in
        // columns valid for f.
        if (f.size() != width)
            throw ImportError(At(file, n, "the row has " + std::to_string(f.size()) + " fields, the header " +
                                              std::to_string(width)));
        std::string name = CellText(f[0]);
        if (samplesInRows && !seenRows.insert(name).second)
            throw ImportError(At(file, n, "sample '" + name + "' appears twice"));
        rowNames.push_back(std::move(name));
        const std::size_t at = raw.genotypes.codes.size();
        raw.genotypes.codes.resize(at + 4 * C);
        // The pointer is taken after the resize, which may move the buffer. With two names, a row
        // with dosages 0 and 3 appends "11111222", the second cell starting at offset 4.
        char* out = raw.genotypes.codes.data() + at;
        for (std::size_t k = 0; k < C; ++k) std::copy_n(Code(f[columns[k]], file, n, columns[k] + 1), 4, out + 4 * k);
    }
    if (rowNames.empty()) throw ImportError(file + ": the file holds no " + rowKind + "s");
    // The sizes can be set only now, when both name lists are filled, whichever of them came from
    // the rows.
    raw.genotypes.samples = raw.samples.size();
    raw.genotypes.loci = raw.loci.size();
    raw.genotypes.lociMajor = !samplesInRows;

    for (const std::string& locus : raw.loci) {
        raw.legend.push_back({locus, 1, "uncounted"});
        raw.legend.push_back({locus, 2, "counted"});
    }
    return raw;
}

}  // namespace dv::import
