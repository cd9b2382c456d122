#include "export/distance_matrix_formats.h"

#include <set>
#include <string_view>

#include "export/text_encoding.h"
#include "number_format/number_format.h"

namespace dv {

namespace {

constexpr size_t kStrictWidth = 10;

// A name of the relaxed forms: every character up to code 32 is '_', empty is unnamed_N.
std::string RelaxedName(const std::string& cp1252, int row) {
    if (cp1252.empty()) return "unnamed_" + std::to_string(row);
    std::string name = cp1252;
    for (char& ch : name)
        if (static_cast<unsigned char>(ch) <= 32) ch = '_';
    return ToUtf8(name);
}

// A name of the strict form: cut or padded with blanks to ten characters (one byte is one
// character in Windows-1252), in UTF-8.
std::string StrictName(const std::string& cp1252) {
    std::string name = cp1252.substr(0, kStrictWidth);
    name.resize(kStrictWidth, ' ');
    return name;
}

// Makes the names unique: a name met before takes the next ending ~k that gives a name
// neither given before nor the own name of any population, so that no population loses
// its name to a renamed one. `fixedWidth`: the ending replaces the last characters
// (the names are Windows-1252, one byte a character); otherwise it is appended.
void MakeUnique(std::vector<std::string>& names, bool fixedWidth, MatrixText& result, bool utf8) {
    const std::set<std::string> own(names.begin(), names.end());
    std::set<std::string> given;
    for (std::string& name : names) {
        if (given.insert(name).second) continue;
        std::string candidate;
        for (int k = 2;; ++k) {
            std::string ending(1, '~');
            ending += std::to_string(k);
            const size_t keep = !fixedWidth ? name.size() : name.size() > ending.size() ? name.size() - ending.size() : 0;
            candidate.assign(name, 0, keep);
            candidate.append(ending);
            if (!given.count(candidate) && !own.count(candidate)) break;
        }
        result.renamed.emplace_back(utf8 ? name : ToUtf8(name), utf8 ? candidate : ToUtf8(candidate));
        given.insert(candidate);
        name = candidate;
    }
}

// A NEXUS word: quoted with ' (a quote inside doubled) unless it is letters, digits and
// _ . - only.
std::string NexusWord(const std::string& utf8) {
    bool plain = !utf8.empty();
    for (unsigned char ch : utf8)
        if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
              ch == '.' || ch == '-'))
            plain = false;
    if (plain) return utf8;
    std::string out(1, '\'');
    for (char ch : utf8) {
        if (ch == '\'') out += '\'';
        out += ch;
    }
    out += '\'';
    return out;
}

// The first pair (i < j, in the order of the distance grid) without a mean, or (-1, -1).
std::pair<int, int> FirstMissing(const DistanceMatrix& m) {
    for (int i = 0; i < m.size(); ++i)
        for (int j = i + 1; j < m.size(); ++j)
            if (!m.has(i, j)) return {i, j};
    return {-1, -1};
}

// One distance of the matrix as text: `missing` where the pair has no mean; the diagonal
// is 0 (a bare "0" in the TSV form).
struct DistanceCells {
    const DistanceMatrix& m;
    int decimals;
    bool tsv;

    void Append(std::string& out, int i, int j, const char* missing) const {
        if (!m.has(i, j))
            out += missing;
        else if (i == j && tsv)
            out += '0';
        else
            AppendMachineNumber(out, i == j ? 0.0 : m.at(i, j), decimals);
    }
};

void AppendTsv(std::string& out, const DistanceMatrix& m, const DistanceCells& cells) {
    const int n = m.size();
    for (int i = 0; i < n; ++i) {
        out += '\t';
        AppendEscapedCell(out, m.names[i], CellEscape::Tsv);
    }
    out += '\n';
    for (int i = 0; i < n; ++i) {
        AppendEscapedCell(out, m.names[i], CellEscape::Tsv);
        for (int j = 0; j < n; ++j) {
            out += '\t';
            cells.Append(out, i, j, "NA");
        }
        out += '\n';
    }
}

// PHYLIP cannot hold a missing distance: the first pair without one is refused.
void RefuseMissingPair(const DistanceMatrix& m) {
    const auto [i0, j0] = FirstMissing(m);
    if (i0 >= 0)
        throw MatrixRefused("the pair " + ToUtf8(m.names[i0]) + " - " + ToUtf8(m.names[j0]) +
                            " (populations " + std::to_string(i0 + 1) + " and " + std::to_string(j0 + 1) +
                            ") has no mean do: no selected locus has data for both; PHYLIP cannot hold a "
                            "missing distance");
}

// The populations' names as the form writes them, in UTF-8; made unique in the PHYLIP forms.
std::vector<std::string> FormNames(const DistanceMatrix& m, MatrixFormat format, MatrixText& result) {
    const int n = m.size();
    const bool strict = format == MatrixFormat::PhylipStrict;
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) names.push_back(strict ? StrictName(m.names[i]) : RelaxedName(m.names[i], i + 1));
    if (strict) {
        MakeUnique(names, true, result, false);
        for (std::string& name : names) name = ToUtf8(name);
    } else if (format == MatrixFormat::Phylip) {
        MakeUnique(names, false, result, true);
    }
    return names;
}

void AppendPhylip(std::string& out, const std::vector<std::string>& names, const DistanceCells& cells) {
    const int n = static_cast<int>(names.size());
    out += std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i) {
        out += names[i];
        for (int j = 0; j < n; ++j) {
            out += ' ';
            cells.Append(out, i, j, "?");
        }
        out += '\n';
    }
}

void AppendMega(std::string& out, const std::vector<std::string>& names, const DistanceCells& cells) {
    const int n = static_cast<int>(names.size());
    out += "#mega\n!Title Mean genetic distance do;\n";
    out += "!Format DataType=Distance DataFormat=LowerLeft NTaxa=" + std::to_string(n) + ";\n";
    for (int i = 0; i < n; ++i) out.append("#").append(names[i]).append("\n");
    for (int i = 1; i < n; ++i) {
        for (int j = 0; j < i; ++j) {
            if (j > 0) out += ' ';
            cells.Append(out, i, j, "?");
        }
        out += '\n';
    }
}

void AppendNexus(std::string& out, const std::vector<std::string>& names, const DistanceCells& cells) {
    const int n = static_cast<int>(names.size());
    out += "#NEXUS\n\nBEGIN TAXA;\n\tDIMENSIONS NTAX=" + std::to_string(n) + ";\n\tTAXLABELS";
    for (int i = 0; i < n; ++i) out.append(" ").append(NexusWord(names[i]));
    out += ";\nEND;\n\nBEGIN DISTANCES;\n\tFORMAT TRIANGLE=BOTH DIAGONAL LABELS=LEFT MISSING=?;\n\tMATRIX\n";
    for (int i = 0; i < n; ++i) {
        out.append("\t").append(NexusWord(names[i]));
        for (int j = 0; j < n; ++j) {
            out += ' ';
            cells.Append(out, i, j, "?");
        }
        out += '\n';
    }
    out += "\t;\nEND;\n";
}

}  // namespace

MatrixText FormatDistanceMatrix(const DistanceMatrix& m, MatrixFormat format, int decimals) {
    MatrixText result;
    const int d = decimals >= 0 ? decimals : format == MatrixFormat::Tsv ? -1 : kMatrixDecimals;
    const DistanceCells cells{m, d, format == MatrixFormat::Tsv};
    if (format == MatrixFormat::Tsv) {
        AppendTsv(result.text, m, cells);
        return result;
    }
    if (format == MatrixFormat::Phylip || format == MatrixFormat::PhylipStrict) RefuseMissingPair(m);
    const std::vector<std::string> names = FormNames(m, format, result);
    switch (format) {
        case MatrixFormat::Phylip:
        case MatrixFormat::PhylipStrict:
            AppendPhylip(result.text, names, cells);
            break;
        case MatrixFormat::Mega:
            AppendMega(result.text, names, cells);
            break;
        case MatrixFormat::Nexus:
            AppendNexus(result.text, names, cells);
            break;
        case MatrixFormat::Tsv:
            break;
    }
    return result;
}

}  // namespace dv
