#pragma once
// Import of foreign genotype files: a file is recognised by its content (or named by the
// user), converted into the bytes of the own genotype file, and then read by the reader
// like any file of the own format. Messages and warnings are UTF-8, each a kind with its
// arguments (messages.h) rendered in English for the command line and German for the
// window.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "import/import_format.h"
#include "import/messages.h"

namespace dv::import {

// "own", "dosage", "vcf", "genodive", "spagedi" ("unknown" for Unknown).
const char* FormatName(SourceFormat f);
// The format of a --from value; nothing for an unknown name.
std::optional<SourceFormat> FormatFromName(std::string_view name);

// An exception whose what() is the English text of its message.
template <class Base>
class MessageError : public Base {
public:
    explicit MessageError(Message m) : Base(English(m)), message_(std::move(m)) {}
    const Message& message() const { return message_; }

private:
    Message message_;
};

// A failed import: the message names the file and, where there is one, the line.
class ImportError : public MessageError<std::runtime_error> {
public:
    using MessageError::MessageError;
};

// Options that do not fit the format of the file.
class OptionError : public MessageError<std::invalid_argument> {
public:
    using MessageError::MessageError;
};

struct ImportOptions {
    std::optional<SourceFormat> from;  // nothing: recognise the format from the content
    std::string popmap;                // population map, empty for none
    bool samplesInRows = false;        // dosage matrix with one row per sample
};

// For every locus and code, the allele the code stands for.
struct LegendEntry {
    std::string locus;
    int code = 0;
    std::string allele;
};

struct Imported {
    SourceFormat format = SourceFormat::Unknown;
    bool compressed = false;          // the file was gzip or BGZF compressed
    std::string ownBytes;             // the converted genotype file
    std::vector<Message> warningMessages;
    std::vector<LegendEntry> legend;
    // The English texts of warningMessages, as the command line writes them.
    std::vector<std::string> warnings() const;
};

// Recognises the format of a file from its content: the own magic word on line 1; gzip
// or BGZF (then the content inside); BCF; "##fileformat=VCF"; the SPAGeDi and GenoDive
// layouts; a dosage matrix when the header has at least two fields. Unknown when none
// fits or the file cannot be read. compressed tells whether the file was compressed.
SourceFormat DetectFormat(const std::string& path, bool* compressed = nullptr);

// Converts a foreign file. Throws ImportError; throws OptionError for options
// that do not fit the format (samplesInRows with another format than a dosage matrix, a
// population map for a file of the own format). An Own or Unknown format is not
// converted: ownBytes stays empty and the caller reads the file with the reader.
Imported ImportFile(const std::string& path, const ImportOptions& options);

// The legend as TSV: a header line "locus<TAB>code<TAB>allele", then one line per entry,
// LF line ends; a tab, CR, LF or backslash in a text is written \t, \r, \n, \\.
std::string LegendTsv(const std::vector<LegendEntry>& legend);

}  // namespace dv::import
