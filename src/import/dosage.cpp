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
    if (raw.size() == 1 && raw[0] >= '0' && raw[0] <= '4') return kDosageCode[static_cast<std::size_t>(raw[0] - '0')];
    std::string_view t = TrimSpaces(raw);
    std::string unquoted;
    if (!t.empty() && t.front() == '"') {
        unquoted = CellText(t);
        t = unquoted;
    }
    if (t.size() == 1 && t[0] >= '0' && t[0] <= '4') return kDosageCode[static_cast<std::size_t>(t[0] - '0')];
    if (t.empty() || t == "." || t == "-9" ||
        (t.size() == 2 && (t[0] == 'N' || t[0] == 'n') && (t[1] == 'A' || t[1] == 'a')))
        return "xxxx";
    throw ImportError(At(file, lineNo, MessageId::NoDosage, {std::to_string(column), std::string(t)}));
}

// The header names the columns (samples, or markers with samplesInRows); each row
// names the other dimension in its first cell.
struct DosageHeader {
    std::size_t line = 0;
    char sep = ',';
    std::size_t width = 0;             // fields of every line
    std::vector<std::string> names;    // samples (markers as rows) or markers (samples as rows)
    std::vector<std::size_t> columns;  // field index of each name
};

DosageHeader ReadDosageHeader(Lines& lines, std::vector<std::string_view>& f, const std::string& file,
                              bool samplesInRows) {
    DosageHeader h;
    std::string_view line;
    while (lines.next(line)) {
        CheckUtf8(line, file, lines.number());
        if (!IsBlank(line)) {
            h.line = lines.number();
            break;
        }
    }
    if (h.line == 0) throw ImportError(In(file, MessageId::FileEmpty));
    h.sep = line.find('\t') != std::string_view::npos ? '\t' : ',';
    SplitQuoted(line, h.sep, f);
    h.width = f.size();
    std::size_t c = 1;
    if (!samplesInRows)
        while (c < h.width && IsSkippedColumn(CellText(f[c]))) ++c;
    for (; c < h.width; ++c) {
        h.names.push_back(CellText(f[c]));
        h.columns.push_back(c);
    }
    if (h.names.empty())
        throw ImportError(
            At(file, h.line, samplesInRows ? MessageId::HeaderNamesNoMarkers : MessageId::HeaderNamesNoSamples));
    if (!samplesInRows) {
        std::unordered_set<std::string_view> seen;
        for (const std::string& name : h.names)
            if (!seen.insert(name).second)
                throw ImportError(At(file, h.line, MessageId::SampleTwiceInHeader, {name}));
    }
    return h;
}

// The rows after the header: each one's name into rowNames, its codes after the others'.
void ReadDosageRows(std::string_view text, Lines& lines, std::vector<std::string_view>& f, const DosageHeader& h,
                    const std::string& file, bool samplesInRows, std::vector<std::string>& rowNames,
                    std::string& codes) {
    const std::size_t C = h.names.size();
    // Room for every row at once: the rows are counted by their line ends, but never
    // more than the text can hold, each row having a separator per column (blank lines
    // are line ends without a row).
    const std::size_t lineEnds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    const std::size_t rows = std::min(lineEnds, text.size() / (h.width - 1)) + 1;
    codes.reserve(4 * C * rows);
    std::unordered_set<std::string> seenRows;  // samples named in rows must differ
    std::string_view line;
    while (lines.next(line)) {
        const std::size_t n = lines.number();
        CheckUtf8(line, file, n);
        if (IsBlank(line)) continue;
        SplitQuoted(line, h.sep, f);
        if (f.size() != h.width)
            throw ImportError(
                At(file, n, MessageId::RowFields, {std::to_string(f.size()), std::to_string(h.width)}));
        std::string name = CellText(f[0]);
        if (samplesInRows && !seenRows.insert(name).second)
            throw ImportError(At(file, n, MessageId::SampleTwice, {name}));
        rowNames.push_back(std::move(name));
        const std::size_t at = codes.size();
        codes.resize(at + 4 * C);
        char* out = codes.data() + at;
        for (std::size_t k = 0; k < C; ++k) std::copy_n(Code(f[h.columns[k]], file, n, h.columns[k] + 1), 4, out + 4 * k);
    }
}

}  // namespace

RawData ReadDosage(std::string_view text, const std::string& file, bool samplesInRows) {
    RawData raw;
    Lines lines(text);
    std::vector<std::string_view> f;
    DosageHeader header = ReadDosageHeader(lines, f, file, samplesInRows);
    std::vector<std::string>& columnNames = samplesInRows ? raw.loci : raw.samples;
    std::vector<std::string>& rowNames = samplesInRows ? raw.samples : raw.loci;
    columnNames = header.names;
    ReadDosageRows(text, lines, f, header, file, samplesInRows, rowNames, raw.genotypes.codes);
    if (rowNames.empty()) throw ImportError(In(file, samplesInRows ? MessageId::NoSamples : MessageId::NoMarkers));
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
