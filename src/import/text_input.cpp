/*
 * Loads a file, plain or compressed, into one string and cuts that text into lines, fields and
 * numbers, throwing ImportError where the data is damaged. ReadWholeFile checks that a compressed
 * file is complete before it reads; Lines then walks the text and the splitters cut single lines.
 * Lines, fields and trimmed text are views into the caller's buffer, so that buffer must outlive
 * them; CellText, FileName and FileStem return copies. At, In and SystemFailure build the messages
 * that the errors carry.
 */
#include "import/text_input.h"

#include <htslib/bgzf.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "import/import.h"

namespace dv::import {

// Decompresses the whole file once and throws the output away, so a complete read of a gzip file
// costs two passes.
void CheckGzipComplete(const std::string& path) {
    gzFile g = gzopen(path.c_str(), "rb");
    if (!g) throw ImportError(SystemFailure(path, errno));
    gzbuffer(g, 1 << 17);
    std::vector<char> block(1 << 20);
    int n;
    while ((n = gzread(g, block.data(), static_cast<unsigned>(block.size()))) > 0) {
    }
    int err = Z_OK;
    // gzread returns 0 at a premature end just as at a true one; only the error state tells them
    // apart. It must be fetched before gzclose frees it.
    gzerror(g, &err);
    gzclose(g);
    if (n < 0 || err != Z_OK) throw ImportError(In(path, MessageId::CompressedDamaged));
}

void CheckBgzfEnd(BGZF* f, const std::string& path) {
    // Compression 2 is BGZF. Only a result of 0, the end block being absent, is refused.
    if (bgzf_compression(f) == 2 && bgzf_check_EOF(f) == 0) throw ImportError(In(path, MessageId::CompressedDamaged));
}

std::string ReadWholeFile(const std::string& path, bool& compressed, std::size_t limit) {
    // Cleared so that a nonzero errno after the open comes from this call; a failure that sets
    // none is reported as CannotOpen.
    errno = 0;
    BGZF* f = bgzf_open(path.c_str(), "r");
    if (!f) throw ImportError(errno ? SystemFailure(path, errno) : In(path, MessageId::CannotOpen));
    compressed = bgzf_compression(f) != 0;
    // A plain gzip stream cut off at its end reads as shorter data without complaint, so
    // does a BGZF file cut off after a block.
    if (limit == 0) {
        // Only for a complete read: a limited one may stop long before the end of the file.
        try {
            if (bgzf_compression(f) == 1) CheckGzipComplete(path);
            CheckBgzfEnd(f, path);
        } catch (...) {
            bgzf_close(f);
            throw;
        }
    }
    std::string text;
    constexpr std::size_t kBlock = 1 << 20;
    for (;;) {
        std::size_t want = kBlock;
        if (limit) {
            if (text.size() >= limit) break;
            // With a limit of 1500000 and full reads, the first round asks for 1048576 bytes, the
            // second for 451424, and the third stops.
            want = std::min(want, limit - text.size());
        }
        const std::size_t old = text.size();
        text.resize(old + want);
        const ssize_t n = bgzf_read(f, text.data() + old, want);
        if (n < 0) {
            bgzf_close(f);
            throw ImportError(In(path, MessageId::CompressedDamaged));
        }
        // The string was grown by the wanted size; this cuts it back to what arrived, and at the
        // end of the data drops the unused block entirely.
        text.resize(old + static_cast<std::size_t>(n));
        if (n == 0) break;
    }
    bgzf_close(f);
    return text;
}

Lines::Lines(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    lf_ = std::min(text_.find('\n', pos_), text_.size());
}

bool Lines::next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    // The next LF is looked for once and kept, so that a text of CR ends alone is not
    // searched to its end for every line.
    if (lf_ < pos_) lf_ = std::min(text_.find('\n', pos_), text_.size());
    const char* d = text_.data();
    // Searched only up to the next LF, so a CR belonging to a later line is not found here.
    const void* cr = std::memchr(d + pos_, '\r', lf_ - pos_);
    std::size_t end = lf_, after = lf_ + 1;
    if (cr) {
        end = static_cast<std::size_t>(static_cast<const char*>(cr) - d);
        // In "a\r\nb" the CR is at 1 and the LF at 2, so the next line starts at 3. For a text
        // ending in CR, lf_ is the size and pos_ ends one past it, which the >= test above allows.
        after = end + 1 == lf_ ? lf_ + 1 : end + 1;  // CR LF is one line end
    }
    line = text_.substr(pos_, end - pos_);
    pos_ = after;
    ++number_;
    return true;
}

bool IsBlank(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

std::string_view TrimSpaces(std::string_view s) {
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    const std::size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

std::string_view TrimWhite(std::string_view s) {
    const std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    const std::size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

void CheckUtf8(std::string_view s, const std::string& file, std::size_t lineNo) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    // Plain ASCII, eight bytes at a time.
    while (i + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        // Tests the top bit of all eight bytes at once; from the first word with a non-ASCII byte
        // on, the loop below goes byte by byte.
        if (word & 0x8080808080808080ULL) break;
        i += 8;
    }
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        char32_t cp, min;
        if ((b >> 5) == 0x6) {
            len = 2, cp = b & 0x1F, min = 0x80;
        } else if ((b >> 4) == 0xE) {
            len = 3, cp = b & 0x0F, min = 0x800;
        } else if ((b >> 3) == 0x1E) {
            len = 4, cp = b & 0x07, min = 0x10000;
        } else {
            throw ImportError(At(file, lineNo, MessageId::NotUtf8));
        }
        // Must come before the continuation bytes are read, or a sequence cut off at the end of
        // the line would be read past it.
        if (i + len > n) throw ImportError(At(file, lineNo, MessageId::NotUtf8));
        for (std::size_t j = 1; j < len; ++j) {
            const unsigned char c = static_cast<unsigned char>(s[i + j]);
            if ((c & 0xC0) != 0x80) throw ImportError(At(file, lineNo, MessageId::NotUtf8));
            cp = (cp << 6) | (c & 0x3F);
        }
        // min refuses overlong forms: C0 80 decodes to 0, below 0x80. Surrogates such as ED A0 80
        // (D800) are refused too, while E2 82 AC gives 20AC and passes.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            throw ImportError(At(file, lineNo, MessageId::NotUtf8));
        i += len;
    }
}

// Empty fields are kept: n separators give n + 1 fields, and an empty line gives one empty field.
void SplitAt(std::string_view line, char sep, std::vector<std::string_view>& fields) {
    fields.clear();
    // Fields of a dosage matrix are mostly one character: a plain loop beats a search
    // call per field.
    const char* d = line.data();
    const std::size_t n = line.size();
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (d[i] == sep) {
            fields.emplace_back(d + start, i - start);
            start = i + 1;
        }
    }
    fields.emplace_back(d + start, n - start);
}

void SplitWhite(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size()) break;
        const std::size_t a = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        fields.push_back(line.substr(a, i - a));
    }
}

void SplitQuoted(std::string_view line, char sep, std::vector<std::string_view>& fields) {
    if (line.find('"') == std::string_view::npos) return SplitAt(line, sep, fields);
    fields.clear();
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            // A doubled quote flips the state twice and so leaves it unchanged. The quotes stay in
            // the field, for CellText to remove.
            quoted = !quoted;
        } else if (c == sep && !quoted) {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    fields.push_back(line.substr(start));
}

std::string CellText(std::string_view raw) {
    const std::string_view t = TrimSpaces(raw);
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
        std::string out;
        const std::string_view inner = t.substr(1, t.size() - 2);
        for (std::size_t i = 0; i < inner.size(); ++i) {
            out += inner[i];
            if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
        }
        return out;
    }
    return std::string(t);
}

bool ParseInt(std::string_view s, long long& value) {
    if (s.empty()) return false;
    std::size_t i = 0;
    const bool negative = s[0] == '-';
    if (negative) ++i;
    // Eighteen digits stay below 10^18 and cannot overflow long long. Leading zeros count towards
    // the limit, and value is left untouched on failure.
    if (i == s.size() || s.size() - i > 18) return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    value = negative ? -v : v;
    return true;
}

Message At(const std::string& file, std::size_t lineNo, MessageId id, std::vector<std::string> args) {
    Message m;
    m.place.file = file;
    m.place.line = lineNo;
    m.id = id;
    m.args = std::move(args);
    return m;
}

Message In(const std::string& file, MessageId id, std::vector<std::string> args) {
    return At(file, 0, id, std::move(args));
}

Message SystemFailure(const std::string& file, int err) {
    return In(file, MessageId::SystemError, {std::strerror(err), std::to_string(err)});
}

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string FileStem(const std::string& path) {
    const std::string name = FileName(path);
    // "a.vcf.gz" gives "a"; without a dot, find returns npos and the whole name is kept.
    return name.substr(0, name.find('.'));
}

}  // namespace dv::import
