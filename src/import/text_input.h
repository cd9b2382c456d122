#pragma once
// The text layer shared by the importers: whole files read through htslib's BGZF layer
// (plain, gzip or BGZF alike), lines with LF, CR LF or CR ends, a byte-order mark skipped,
// UTF-8 checked line by line, fields split and trimmed.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "import/messages.h"

struct BGZF;

namespace dv::import {

// The whole content of a file, decompressed when it is gzip or BGZF compressed. At most
// limit bytes are read when limit is not 0. Throws ImportError naming the file.
std::string ReadWholeFile(const std::string& path, bool& compressed, std::size_t limit = 0);

// Reads a plain gzip file to its end; throws ImportError when the stream is damaged or
// cut off.
void CheckGzipComplete(const std::string& path);
// Throws ImportError when a BGZF file lacks the empty block that ends every one: it was
// cut off after a block. Other files, and those that cannot seek, pass.
void CheckBgzfEnd(BGZF* f, const std::string& path);

// The lines of a text, numbered from 1: the byte-order mark at the start skipped, LF,
// CR LF or CR alone ending a line. Blank lines (spaces only) are passed on too; see IsBlank.
class Lines {
public:
    explicit Lines(std::string_view text);
    // The next line; false at the end.
    bool next(std::string_view& line);
    // Number of the line last returned.
    std::size_t number() const { return number_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t lf_ = 0;  // the next LF from pos_ on (the text's size: none); below pos_: to be looked for
    std::size_t number_ = 0;
};

bool IsBlank(std::string_view line);
// Surrounding spaces removed.
std::string_view TrimSpaces(std::string_view s);
// Surrounding spaces and tabs removed.
std::string_view TrimWhite(std::string_view s);

// Throws ImportError "FILE, line N: not valid UTF-8" when the line is no valid UTF-8.
void CheckUtf8(std::string_view line, const std::string& file, std::size_t lineNo);

// Splits at every occurrence of sep.
void SplitAt(std::string_view line, char sep, std::vector<std::string_view>& fields);
// Splits at runs of spaces and tabs; leading and trailing ones give no field.
void SplitWhite(std::string_view line, std::vector<std::string_view>& fields);
// A field of a delimited file: trimmed of spaces, and when it is in double quotes,
// unquoted as RFC 4180 does ("" inside stands for one quote).
std::string CellText(std::string_view raw);
// Splits a delimited line, honouring double quotes around a field.
void SplitQuoted(std::string_view line, char sep, std::vector<std::string_view>& fields);

// A whole decimal number (optional minus sign); false when the text is none.
bool ParseInt(std::string_view s, long long& value);

// A message at a line of a file ("FILE, line N: what"), at the file alone ("FILE: what"),
// or at a site of a VCF ("FILE, line N, site K (CHROM:POS): what"; line 0 for a BCF).
Message At(const std::string& file, std::size_t lineNo, MessageId id, std::vector<std::string> args = {});
Message In(const std::string& file, MessageId id, std::vector<std::string> args = {});
// The system's reason for a failure of a file, by its error number.
Message SystemFailure(const std::string& file, int err);

// The file name without its folder.
std::string FileName(const std::string& path);
// The file name without folder and without everything from its first dot on.
std::string FileStem(const std::string& path);

}  // namespace dv::import
