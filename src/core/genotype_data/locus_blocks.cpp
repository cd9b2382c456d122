#include "genotype_data/locus_blocks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "genotype_data/errors.h"
#include "genotype_data/genotype_code.h"
#include "genotype_data/line_reader.h"
#include "genotype_data/workspace.h"

namespace dv {
namespace {

constexpr size_t kBuffer = size_t{4} << 20;
constexpr int kNumberField = 7;  // the sample number's columns
constexpr int kField = 5;        // the columns of one genotype

// Reads n bytes of the file at offset.
void ReadAt(int fd, std::uint64_t offset, char* to, size_t n) {
    while (n > 0) {
        const ssize_t r = ::pread(fd, to, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) IoError(errno);
        if (r == 0) IoError(EIO);  // the file became shorter
        to += r;
        n -= static_cast<size_t>(r);
        offset += static_cast<std::uint64_t>(r);
    }
}

// The count of loci from the token of line 3, when the reader takes it: nothing when it
// refuses the token (its own message then says why).
bool CountOf(const std::string& token, std::int32_t& n) {
    n = 0;
    if (token.empty()) return true;  // the file ended before line 3
    size_t i = 0;
    bool negative = false;
    if (token[0] == '+' || token[0] == '-') negative = token[i++] == '-';
    if (i == token.size()) return false;
    std::int64_t v = 0;
    for (; i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9') return false;
        v = v * 10 + (token[i] - '0');
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v < 0 || v > std::numeric_limits<std::int32_t>::max() - 3) return false;
    n = static_cast<std::int32_t>(v);
    return true;
}

// Closes a file descriptor unless it is handed on.
struct FdGuard {
    int fd;
    ~FdGuard() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

LocusBlockFile::~LocusBlockFile() {
    if (fd_ >= 0) ::close(fd_);
}

ReadResult LocusBlockFile::open(const std::string& path, Workspace& head) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    int fd = -1;
    if (!path.empty() && path.find('\0') == std::string::npos) {
        do {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
    }
    if (fd < 0) {
        // The reader gives the message of a file it cannot open.
        const ReadResult r = ReadGenotypeFile(head, path);
        if (r == ReadResult::Invalid) return r;
        throw Error("E/A-Fehler " + IntToStr(EIO), "Datei: " + path);
    }
    FdGuard guard{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw Error("E/A-Fehler " + IntToStr(errno), "Datei: " + path);
    if (!S_ISREG(st.st_mode)) throw std::invalid_argument("not a regular file: " + path);

    try {
        LineReader in(fd, true, static_cast<std::uint64_t>(st.st_size), kBuffer);
        std::uint64_t headEnd = 0;  // the head ends here: the reader reads bytes [0, headEnd)
        std::int32_t n = 0;
        const bool complete = noteHead(in, static_cast<std::uint64_t>(st.st_size), headEnd, n);

        // The head through the reader: its checks, its messages, and the locus list.
        std::string headText(static_cast<size_t>(headEnd), '\0');
        ReadAt(fd, 0, headText.data(), headText.size());
        const ReadResult r = ReadGenotypeText(head, headText, path);
        if (r == ReadResult::Invalid) return r;
        if (!complete || head.LociAnzahl != n || head.LociNamen.size() != static_cast<size_t>(n) + 1)
            throw std::logic_error("the head of the genotype file was read differently");
        for (int k = 1; k <= n; ++k)
            if (head.LociNamen[k] != name(k)) throw std::logic_error("a locus name was read differently");

        noteBody(in);
    } catch (Error& e) {
        e.setPlace("Datei: " + path);
        throw;
    }
    fd_ = fd;
    guard.fd = -1;
    return ReadResult::Read;
}

// Notes the head, from the first line to the name of the first population: the locus
// names and that name. True when it is well-formed up to there; headEnd is where the
// reader's part of the file ends.
bool LocusBlockFile::noteHead(LineReader& in, std::uint64_t size, std::uint64_t& headEnd, std::int32_t& n) {
    bool complete = false;
    n = 0;
    if (in.firstLineIs("Dornaveltis")) {
        in.skipLine();  // the title
        const std::string token = in.integerToken();
        if (CountOf(token, n)) {
            // The reader refuses a count of more lines than the file has bytes left.
            in.peek(0);  // past the line feed of the line end
            const std::uint64_t left = size > in.consumed() ? size - in.consumed() : 0;
            if (n <= 1024 || static_cast<std::uint64_t>(n) - 1024 <= left) {
                names_.clear();
                nameEnd_.clear();
                nameEnd_.reserve(static_cast<size_t>(n));
                for (int k = 1; k <= n; ++k) {
                    names_.append(in.line());
                    nameEnd_.push_back(names_.size());
                }
                firstPopulation_.assign(in.line());
                loci_ = n;
                complete = true;
            }
        }
        headEnd = in.consumed();
    } else {
        headEnd = in.peek(12).size();
    }
    return complete;
}

// Notes the lines after the first population's name: the population lines whole, of each
// sample line where it lies and its number field.
void LocusBlockFile::noteBody(LineReader& in) {
    body_.clear();
    populationText_.clear();
    sampleLines_ = 0;
    while (!in.atEnd()) {
        Line l;
        const std::string_view first = in.peek(kNumberField);
        l.offset = in.consumed();
        if (IsSampleLine(first)) {
            const std::int64_t number = in.lineNumber();
            try {
                StrToInt(TrimBlanks(first));
            } catch (Error& e) {
                e.setPlace("Zeile " + std::to_string(number));
                throw;
            }
            std::memcpy(l.head, first.data(), first.size());
            l.headLength = static_cast<std::uint8_t>(first.size());
            l.length = in.skipLine();
            ++sampleLines_;
        } else {
            const std::string_view line = in.line();
            l.text = static_cast<std::int64_t>(populationText_.size());
            l.length = line.size();
            populationText_.append(line);
            l.textLength = static_cast<std::uint32_t>(line.size());
        }
        body_.push_back(l);
    }
}

std::string_view LocusBlockFile::name(int locus) const {
    const size_t end = nameEnd_[static_cast<size_t>(locus) - 1];
    const size_t begin = locus > 1 ? nameEnd_[static_cast<size_t>(locus) - 2] : 0;
    return std::string_view(names_).substr(begin, end - begin);
}

void LocusBlockFile::read(std::uint64_t offset, char* to, size_t n) const { ReadAt(fd_, offset, to, n); }

// Where the fields of a block lie in each sample line and in the scratch buffer they are
// read into: the columns sorted, and columns close to each other read together in one run.
struct LocusBlockFile::Fields {
    struct Run {
        std::uint64_t from, to;  // byte columns of the line
        size_t at;               // where the run starts in the scratch buffer
    };
    std::vector<Run> runs;
    std::vector<size_t> runOf, at;  // field b of the block: its run and its place in the scratch buffer
    bool consecutive = false;       // one run of consecutive columns in order: copied in one piece
    std::vector<char> scratch;
    std::vector<std::uint64_t> have;  // bytes of each run that the line holds

    explicit Fields(const std::vector<int>& columns) {
        constexpr int kGap = 8;  // fields between two columns read along rather than skipped
        std::vector<int> sorted(columns);
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        size_t scratchSize = 0;
        for (size_t i = 0; i < sorted.size();) {
            size_t j = i;
            while (j + 1 < sorted.size() && sorted[j + 1] - sorted[j] <= kGap) ++j;
            const std::uint64_t from = FieldStart(sorted[i]);
            const std::uint64_t to = FieldStart(sorted[j]) + kField;
            runs.push_back({from, to, scratchSize});
            scratchSize += static_cast<size_t>(to - from);
            i = j + 1;
        }
        const size_t B = columns.size();
        runOf.resize(B);
        at.resize(B);
        for (size_t b = 0; b < B; ++b) {
            const std::uint64_t f = FieldStart(columns[b]);
            const size_t r = static_cast<size_t>(
                std::partition_point(runs.begin(), runs.end(), [f](const Run& run) { return run.to <= f; }) -
                runs.begin());
            runOf[b] = r;
            at[b] = runs[r].at + static_cast<size_t>(f - runs[r].from);
        }
        consecutive = runs.size() == 1 && sorted.size() == B;
        for (size_t b = 0; consecutive && b + 1 < B; ++b) consecutive = columns[b + 1] == columns[b] + 1;
        scratch.resize(scratchSize);
        have.resize(runs.size());
    }

    // The first byte column of the genotype field of sample-table column c.
    static std::uint64_t FieldStart(int c) { return kNumberField + kField * static_cast<std::uint64_t>(c - 3); }
};

void LocusBlockFile::appendHead(const std::vector<int>& columns, std::string& out) const {
    const size_t B = columns.size();
    size_t text = 32 + firstPopulation_.size() + populationText_.size() + 2 * body_.size() +
                  static_cast<size_t>(sampleLines_) * (kNumberField + kField * B);
    for (int c : columns) text += name(c - 2).size() + 2;
    out.reserve(out.size() + text);

    out += "Dornaveltis\r\n\r\n";
    out += std::to_string(B);
    out += "\r\n";
    for (int c : columns) {
        out += name(c - 2);
        out += "\r\n";
    }
    out += firstPopulation_;
    out += "\r\n";
}

void LocusBlockFile::appendSampleLine(const Line& l, Fields& f, std::string& out) const {
    const size_t B = f.runOf.size();
    out.append(l.head, l.headLength);
    out.append(static_cast<size_t>(kNumberField - l.headLength), ' ');
    for (size_t r = 0; r < f.runs.size(); ++r) {
        const Fields::Run& run = f.runs[r];
        f.have[r] = l.length > run.from ? std::min(l.length, run.to) - run.from : 0;
        if (f.have[r] > 0) read(l.offset + run.from, f.scratch.data() + run.at, static_cast<size_t>(f.have[r]));
    }
    if (f.consecutive) {
        // A field the line reaches in part keeps those bytes; one it does not reach is
        // blank: either reads as the reader reads the line itself.
        out.append(f.scratch.data(), static_cast<size_t>(f.have[0]));
        out.append(kField * B - static_cast<size_t>(f.have[0]), ' ');
    } else {
        for (size_t b = 0; b < B; ++b) {
            const size_t inRun = f.at[b] - f.runs[f.runOf[b]].at;
            const size_t n = f.have[f.runOf[b]] > inRun
                                 ? std::min<size_t>(kField, static_cast<size_t>(f.have[f.runOf[b]]) - inRun)
                                 : 0;
            out.append(f.scratch.data() + f.at[b], n);
            out.append(kField - n, ' ');
        }
    }
    out += "\r\n";
}

void LocusBlockFile::blockText(const std::vector<int>& columns, std::string& out) const {
    for (int c : columns)
        if (c < 3 || c > loci_ + 2) throw std::invalid_argument("locus column outside the file");
    Fields fields(columns);
    appendHead(columns, out);
    for (const Line& l : body_) {
        if (l.text >= 0) {
            out.append(populationText_, static_cast<size_t>(l.text), l.textLength);
            out += "\r\n";
            continue;
        }
        appendSampleLine(l, fields, out);
    }
}

}  // namespace dv
