/*
 * Recognises the format of a genotype file from its first block and converts foreign formats into
 * the bytes of the own format. An import runs in a fixed order: detect, check the options against
 * the format, read into raw data, assemble the populations, write. Failures surface as exceptions
 * that carry a message, whereas plain detection turns an import failure into the unknown format.
 * The legend can be written out as tab-separated text.
 */
#include "import/import.h"

#include <htslib/hts_log.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "genotype_data/errors.h"
#include "genotype_data/own_format_writer.h"
#include "import/importers.h"
#include "import/text_input.h"

namespace dv::import {
namespace {

// 65536 bytes, so the last line of a longer file may be cut off in the block.
constexpr std::size_t kSniff = 1 << 16;  // bytes looked at to recognise a format

struct NamedFormat {
    SourceFormat format;
    const char* name;
};
// Serves both directions of the lookup, so a new format needs its entry here.
constexpr NamedFormat kNames[] = {{SourceFormat::Own, "own"},         {SourceFormat::Dosage, "dosage"},
                                  {SourceFormat::Vcf, "vcf"},         {SourceFormat::GenoDive, "genodive"},
                                  {SourceFormat::Spagedi, "spagedi"}, {SourceFormat::Unknown, "unknown"}};

// The tests run from the most specific to the loosest: signatures first, then the two layouts, and
// last the dosage matrix, which accepts nearly any separated text and would claim the other
// formats if tried earlier.
SourceFormat FromContent(std::string_view head) {
    if (head.substr(0, kOwnMagic.size()) == kOwnMagic) return SourceFormat::Own;
    if (head.substr(0, 3) == "BCF") return SourceFormat::Vcf;
    std::string_view body = head;
    // A UTF-8 byte order mark is skipped for the VCF signature.
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
    if (body.substr(0, 16) == "##fileformat=VCF") return SourceFormat::Vcf;
    if (head.find('\0') != std::string_view::npos) return SourceFormat::Unknown;  // binary
    if (LooksLikeSpagedi(head)) return SourceFormat::Spagedi;
    if (LooksLikeGenoDive(head)) return SourceFormat::GenoDive;
    Lines lines(head);
    std::string_view line;
    // The first line with content decides: "id,s1,s2" has three fields and passes as a dosage
    // matrix, a lone word does not.
    while (lines.next(line)) {
        if (IsBlank(line)) continue;
        std::vector<std::string_view> f;
        SplitQuoted(line, line.find('\t') != std::string_view::npos ? '\t' : ',', f);
        return f.size() >= 2 ? SourceFormat::Dosage : SourceFormat::Unknown;
    }
    return SourceFormat::Unknown;
}

// A message without a place naming the format the file is read as.
Message FormatMessage(MessageId id, SourceFormat format) {
    Message m;
    m.id = id;
    m.format = format;
    return m;
}

}  // namespace

const char* FormatName(SourceFormat f) {
    for (const NamedFormat& n : kNames)
        if (n.format == f) return n.name;
    return "unknown";
}

std::optional<SourceFormat> FormatFromName(std::string_view name) {
    // "unknown" is in the table but is refused as a user's choice.
    for (const NamedFormat& n : kNames)
        if (name == n.name && n.format != SourceFormat::Unknown) return n.format;
    return std::nullopt;
}

namespace {

// Recognition from the first block. A file that is missing or no regular file is left to
// the reader, whose message names the cause; a damaged compressed file throws.
SourceFormat Detect(const std::string& path, bool& compressed) {
    // This setting is global to htslib and stays in force after the call.
    hts_set_log_level(HTS_LOG_OFF);  // failures are reported by our own messages
    std::error_code ec;
    // The overload with an error code reports a missing path as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return SourceFormat::Unknown;
    return FromContent(ReadWholeFile(path, compressed, kSniff));
}

}  // namespace

SourceFormat DetectFormat(const std::string& path, bool* compressed) {
    bool packed = false;
    SourceFormat f = SourceFormat::Unknown;
    try {
        f = Detect(path, packed);
    } catch (const ImportError&) {
    }
    if (compressed) *compressed = packed;
    return f;
}

Imported ImportFile(const std::string& path, const ImportOptions& options) {
    Imported result;
    // Detection runs even when the user names the format, because it also finds out whether the
    // file is compressed; a damaged compressed file therefore fails here in either case.
    const SourceFormat found = Detect(path, result.compressed);
    result.format = options.from ? *options.from : found;
    if (options.samplesInRows && result.format != SourceFormat::Dosage)
        throw OptionError(FormatMessage(MessageId::SamplesInRowsNeedsDosage, result.format));
    if (!options.popmap.empty() && (result.format == SourceFormat::Own || result.format == SourceFormat::Unknown))
        throw OptionError(FormatMessage(MessageId::PopmapNeedsImport, result.format));

    if (result.format != SourceFormat::Own && result.format != SourceFormat::Unknown) {
        // A named format of a file that cannot be read: the system's reason.
        std::FILE* f = std::fopen(path.c_str(), "rb");
        // errno must be read right after the failed fopen, before another call can change it.
        if (!f) throw ImportError(SystemFailure(path, errno));
        std::fclose(f);
    }

    RawData raw;
    switch (result.format) {
        case SourceFormat::Own:
        case SourceFormat::Unknown:
            // A compressed own file is returned unpacked in ownBytes, with no conversion.
            // Otherwise ownBytes stays empty here.
            if (result.compressed && result.format == SourceFormat::Own) {
                bool packed = false;
                result.ownBytes = ReadWholeFile(path, packed);
            }
            return result;
        case SourceFormat::Vcf:
            // The VCF reader takes the path and not the text, unlike the readers below, which work
            // on the whole unpacked content.
            raw = ReadVcf(path);
            break;
        default: {
            bool packed = false;
            const std::string text = ReadWholeFile(path, packed);
            if (text.empty()) throw ImportError(In(path, MessageId::FileEmpty));
            if (result.format == SourceFormat::Dosage)
                raw = ReadDosage(text, path, options.samplesInRows);
            else if (result.format == SourceFormat::GenoDive)
                raw = ReadGenoDive(text, path);
            else
                raw = ReadSpagedi(text, path);
        }
    }
    // Must come before the warnings are moved out, since a population map can add warnings to raw.
    OwnFileContent content = Assemble(raw, path, options.popmap);
    result.warningMessages = std::move(raw.warnings);
    result.legend = std::move(raw.legend);
    std::vector<std::string> repairs;
    try {
        result.ownBytes = WriteOwnFormat(content, repairs);
    } catch (const Error& e) {
        // The writer's own error type is turned into an ImportError, so that the message also
        // names the source file.
        throw ImportError(In(path, MessageId::WriterText, {e.what()}));
    }
    // The writer's warnings of repaired names come after the importer's own.
    for (std::string& r : repairs) {
        Message m;
        m.id = MessageId::WriterText;
        m.args = {std::move(r)};
        result.warningMessages.push_back(std::move(m));
    }
    return result;
}

std::vector<std::string> Imported::warnings() const {
    std::vector<std::string> texts;
    for (const Message& m : warningMessages) texts.push_back(English(m));
    return texts;
}

std::string LegendTsv(const std::vector<LegendEntry>& legend) {
    // Escaping keeps each entry on one line with three fields. The backslash is doubled too, so a
    // real tab (written \t) stays distinct from a backslash followed by t (written \\t).
    auto escaped = [](std::string& out, std::string_view t) {
        for (char c : t) {
            switch (c) {
                case '\\': out += "\\\\"; break;
                case '\t': out += "\\t"; break;
                case '\r': out += "\\r"; break;
                case '\n': out += "\\n"; break;
                default: out += c;
            }
        }
    };
    std::string out = "locus\tcode\tallele\n";
    for (const LegendEntry& e : legend) {
        escaped(out, e.locus);
        out += '\t';
        out += std::to_string(e.code);
        out += '\t';
        escaped(out, e.allele);
        out += '\n';
    }
    return out;
}

}  // namespace dv::import
