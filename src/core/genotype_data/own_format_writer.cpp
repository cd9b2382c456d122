#include "genotype_data/own_format_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "genotype_data/errors.h"

namespace dv {
namespace {

// Code points of the bytes 0x80-0x9F that Windows-1252 defines.
struct Cp1252Extra {
    char32_t cp;
    unsigned char byte;
};
constexpr Cp1252Extra kCp1252Extra[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};

constexpr unsigned kControl = 1;
constexpr unsigned kOutside = 2;

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when the bytes there are
// no valid sequence (overlong forms and surrogates included).
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    std::size_t len;
    char32_t min;
    if (b < 0x80) {
        cp = b;
        return 1;
    } else if ((b >> 5) == 0x6) {
        len = 2, min = 0x80, cp = b & 0x1F;
    } else if ((b >> 4) == 0xE) {
        len = 3, min = 0x800, cp = b & 0x0F;
    } else if ((b >> 3) == 0x1E) {
        len = 4, min = 0x10000, cp = b & 0x07;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t j = 1; j < len; ++j) {
        const unsigned char f = static_cast<unsigned char>(s[i + j]);
        if ((f & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (f & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// The name as a warning quotes it: control characters shown as blanks.
std::string Quoted(std::string_view utf8) {
    std::string q = "'";
    for (char c : utf8) q += static_cast<unsigned char>(c) < 32 ? ' ' : c;
    return q + "'";
}

// True when the reader would not take the line for a population name: empty, blanks and
// control characters only, or a digit 1-9 as the first character above 32 within the
// first seven.
bool NeedsPopPrefix(std::string_view cp1252) {
    for (std::size_t i = 0; i < cp1252.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(cp1252[i]);
        if (c <= 32) continue;
        return i < 7 && c >= '1' && c <= '9';
    }
    return true;
}

// Remembers the first case of each repair for its one warning.
struct Repairs {
    std::string firstControl, firstOutside, firstPrefix;

    std::string text(std::string_view utf8, const char* what) {
        unsigned changed = 0;
        std::string t = ToFileText(utf8, changed);
        if ((changed & kControl) && firstControl.empty()) firstControl = std::string(what) + " " + Quoted(utf8);
        if ((changed & kOutside) && firstOutside.empty()) firstOutside = std::string(what) + " " + Quoted(utf8);
        return t;
    }

    // One warning for each kind of repair made, naming its first case.
    void warn(std::vector<std::string>& warnings) const {
        if (!firstControl.empty())
            warnings.push_back("control characters (CR, LF, tab ...) were written as blanks; first in the " +
                               firstControl);
        if (!firstOutside.empty())
            warnings.push_back("characters that Windows-1252 cannot hold were written as '?'; first in the " +
                               firstOutside);
        if (!firstPrefix.empty())
            warnings.push_back("population names that would read as a sample line or an empty line got the prefix "
                               "'Pop_'; first: " +
                               firstPrefix);
    }
};

void AppendLine(std::string& out, std::string_view text) {
    out.append(text);
    out.append("\r\n");
}

// A sample line: where it stands in the matrix and where its first genotype field is in the text.
struct SampleLine {
    std::size_t row, offset;
};

// Appends every population's name and its sample lines, numbered from 1 on, with blanks
// where their genotype fields will stand.
std::vector<SampleLine> LayOutPopulations(const OwnFileContent& content, std::uint64_t total, Repairs& repairs,
                                          std::string& out) {
    const std::size_t L = content.loci.size();
    std::vector<SampleLine> lines;
    lines.reserve(static_cast<std::size_t>(total));
    std::uint64_t number = 0;
    char numberText[16];
    for (const auto& p : content.populations) {
        std::string name = repairs.text(p.name, "population name");
        if (NeedsPopPrefix(name)) {
            if (repairs.firstPrefix.empty()) repairs.firstPrefix = Quoted(p.name);
            name.insert(0, "Pop_");
        }
        AppendLine(out, name);
        for (std::size_t s : p.samples) {
            std::snprintf(numberText, sizeof numberText, "%7llu", static_cast<unsigned long long>(++number));
            out.append(numberText, 7);
            lines.push_back({s, out.size()});
            out.append(5 * L, ' ');
            out.append("\r\n");
        }
    }
    return lines;
}

// Fills the genotype fields of the sample lines laid out. A matrix held locus after locus
// is read in tiles of loci, so that neither the reading nor the writing jumps through
// memory at every cell.
void FillGenotypeFields(const GenotypeMatrix& g, std::size_t L, const std::vector<SampleLine>& lines, std::string& out) {
    constexpr std::size_t kTile = 32;
    const std::size_t tile = g.lociMajor ? kTile : (L == 0 ? 1 : L);
    for (std::size_t l0 = 0; l0 < L; l0 += tile) {
        const std::size_t l1 = std::min(L, l0 + tile);
        for (const SampleLine& line : lines) {
            char* field = out.data() + line.offset + 5 * l0;
            for (std::size_t l = l0; l < l1; ++l, field += 5) std::memcpy(field, g.at(line.row, l), 4);
        }
    }
}

}  // namespace

std::string ToFileText(std::string_view utf8, unsigned& changed) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8(utf8, i, cp);
        if (len == 0) {  // a byte that is no UTF-8: one character that cannot be written
            out += '?';
            changed |= kOutside;
            ++i;
            continue;
        }
        i += len;
        if (cp < 32) {
            out += ' ';
            changed |= kControl;
        } else if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
        } else {
            char b = '?';
            for (const Cp1252Extra& e : kCp1252Extra)
                if (e.cp == cp) b = static_cast<char>(e.byte);
            if (b == '?') changed |= kOutside;
            out += b;
        }
    }
    return out;
}

std::string WriteOwnFormat(const OwnFileContent& content, std::vector<std::string>& warnings) {
    std::uint64_t total = 0;
    for (const auto& p : content.populations) total += p.samples.size();
    if (total > kMaxWrittenSamples)
        throw Error("Too many samples for the genotype file: " + std::to_string(total) + " (at most " +
                     std::to_string(kMaxWrittenSamples) + ")");

    Repairs repairs;
    const std::size_t L = content.loci.size();
    std::string out;
    out.reserve(64 + 32 * L + 64 * content.populations.size() + static_cast<std::size_t>(total) * (9 + 5 * L));
    AppendLine(out, kOwnMagic);
    AppendLine(out, repairs.text(content.title, "title"));
    AppendLine(out, std::to_string(L));
    for (const std::string& locus : content.loci) AppendLine(out, repairs.text(locus, "locus name"));

    // Sample lines are laid out first, with room for their genotype fields, and filled
    // afterwards.
    const std::vector<SampleLine> lines = LayOutPopulations(content, total, repairs, out);
    FillGenotypeFields(content.genotypes, L, lines, out);
    repairs.warn(warnings);
    return out;
}

}  // namespace dv
