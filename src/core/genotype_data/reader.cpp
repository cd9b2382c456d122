// The genotype data file reader: checks the magic first line, clears the grids of the
// main window and fills the sample table, the population table, the locus names and
// the locus checklist from the file, line by line.
//
// File format, briefly: line 1 "Dornaveltis", line 2 a title, line 3 the number n of
// loci, then n locus-name lines, the name of the first population, and then sample lines
// (sample number in columns 1-7, one 5-character genotype field per locus) and further
// population lines. Lines end at a carriage return; a line feed right after it belongs
// to the line end, a line feed anywhere else is an ordinary character; byte 26 ends the
// file.
//
// The reading goes in phases: the head (magic word, title, count of loci), the locus
// names, then the population blocks, each the population's name and its sample lines,
// which are stored in batches (sample_batch.h). The lines come from the line reader
// (line_reader.h).
#include "genotype_data/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "genotype_data/errors.h"
#include "genotype_data/fresh_memory.h"
#include "genotype_data/genotype_code.h"
#include "genotype_data/genotype_matrix.h"
#include "genotype_data/line_reader.h"
#include "genotype_data/sample_batch.h"
#include "genotype_data/workspace.h"

namespace dv {
namespace {

constexpr std::string_view kMagic = "Dornaveltis";
constexpr size_t kBlockSize = 1 << 20;  // bytes read from the file at a time

// Locus counts on line 3 may exceed the bytes left in the file by this much: each
// locus-name line needs at least its line end, except those that lie past the end of
// the file, which read as empty names.
constexpr std::uint64_t kLociAllowance = 1024;

// A room of codes up to this size is backed with memory before the first row.
constexpr size_t kPrefaultRoomUpTo = size_t{4} << 20;

const char* const kFileNotFound = "Datei nicht gefunden";
const char* const kAccessDenied = "Dateizugriff verweigert";
const char* const kInvalidFileName = "Ung\xfcltiger Dateiname";
const char* const kInvalidNumber = "Ung\xfcltige numerische Eingabe";

[[noreturn]] void OpenError(int err) {
    switch (err) {
        case ENOENT: throw Error(kFileNotFound);
        case EACCES:
        case EPERM:
        case EISDIR: throw Error(kAccessDenied);
        case ENAMETOOLONG:
        case EINVAL: throw Error(kInvalidFileName);
        default: IoError(err);
    }
}

// Closes the file on every way out of the reader.
class FileCloser {
public:
    explicit FileCloser(int fd) : fd_(fd) {}
    ~FileCloser() { ::close(fd_); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// The number of loci from the token of line 3. Only a decimal integer is accepted. A
// negative count, or one larger than the file can hold, is refused before anything is
// allocated for it: a file that really holds n locus-name lines has at least n - 1 bytes
// left after line 3 (each name line ends with its CR), so a count above the bytes left
// (up to the end of the file or its first byte 26) plus a small allowance cannot be
// meant; and n + 3 must fit the 32-bit column count. The rule depends on the bytes of
// the file alone, never on the memory at hand nor on where they come from.
std::int32_t LocusCountFrom(const std::string& token, LineReader& in) {
    if (token.empty()) return 0;  // the file ended before line 3
    size_t i = 0;
    bool negative = false;
    if (token[0] == '+' || token[0] == '-') negative = token[i++] == '-';
    if (i == token.size()) throw Error(kInvalidNumber);
    std::int64_t v = 0;
    for (; i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9') throw Error(kInvalidNumber);
        v = v * 10 + (token[i] - '0');
        if (v > 2147483648LL) throw Error(kInvalidNumber);
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max()) throw Error(kInvalidNumber);
    if (v < 0 || v > std::numeric_limits<std::int32_t>::max() - 3 ||
        (static_cast<std::uint64_t>(v) > kLociAllowance && !in.atLeastLeft(static_cast<std::uint64_t>(v) - kLociAllowance)))
        throw Error("'" + PrintableText(token) + "' ist keine g\xfcltige Anzahl der Loci");
    return static_cast<std::int32_t>(v);
}

// The line of the file where reading stopped, as the second line of the message.
std::string LinePlace(std::int64_t line) { return "Zeile " + std::to_string(line); }

// One reading of a genotype file into the workspace, phase by phase.
class GenotypeFileReading {
public:
    GenotypeFileReading(Workspace& ws, LineReader& in, const std::string& statusPath)
        : ws_(ws), in_(in), statusPath_(statusPath), samples_(ws.StringGrid1), populations_(ws.StringGrid2) {}
    // The reader stores no more batches once this reading ends.
    ~GenotypeFileReading() { in_.beforeRefill = nullptr; }
    GenotypeFileReading(const GenotypeFileReading&) = delete;
    GenotypeFileReading& operator=(const GenotypeFileReading&) = delete;

    ReadResult read();

private:
    void startTables();
    void readHead();
    void readLocusNames();
    void startSampleStore();
    void readPopulationBlocks();
    void readPopulationBlock();
    bool readSampleLine();
    void show();
    void finish();

    Workspace& ws_;
    LineReader& in_;
    const std::string& statusPath_;
    TextTable& samples_;
    TextTable& populations_;
    std::int32_t loci_ = 0;
    int P_ = 0;  // populations begun
    std::vector<std::int32_t> columnLength_;  // of the locus columns, until the rows take them over
    size_t keep_ = 0;                        // bytes of a sample line that can hold cells
    std::shared_ptr<SampleTable> table_;
    std::unique_ptr<SampleRows> rows_;
    std::unique_ptr<SampleBatch> batch_;
};

ReadResult GenotypeFileReading::read() {
    if (!in_.firstLineIs(kMagic)) return ReadResult::Invalid;
    startTables();
    readHead();
    readLocusNames();
    startSampleStore();
    readPopulationBlocks();
    finish();
    return ReadResult::Read;
}

// Clears every grid and starts both tables with a heading row and one spare row.
void GenotypeFileReading::startTables() {
    Saubern(ws_);
    samples_.setRowCount(2);
    populations_.setRowCount(2);
    ws_.viewState.analysisMenusEnabled = false;
    // Until the last line is read the tables hold part of a file: the status bar names it
    // as read only in part, and the analyses stay out of reach, as results of half a file
    // would look like results.
    ws_.viewState.incomplete = true;
    ws_.viewState.statusPath = statusPath_;
    // The allelic structure no longer matches the tables, even if the reading stops
    // half-way.
    ActivarCal(ws_);

    samples_.setCell(0, 0, "Zeile");
    samples_.setCell(1, 0, "Population");
    samples_.setCell(2, 0, "Probe");
    populations_.setCell(0, 0, "Population");
    populations_.setCell(1, 0, "Erste Zeile");
    populations_.setCell(2, 0, "letzte Zeile");
    ws_.LociNamen.clear();
    ws_.CheckListBox1.clear();
}

// The title line, then the number of loci.
void GenotypeFileReading::readHead() {
    in_.skipLine();
    const std::string token = in_.integerToken();
    try {
        loci_ = LocusCountFrom(token, in_);
    } catch (Error& e) {
        e.setPlace(LinePlace(in_.tokenLine()));
        throw;
    }
    ws_.LociAnzahl = loci_;
    samples_.setColCount(loci_ + 3);
    populations_.setCell(1, 1, "1");
}

void GenotypeFileReading::readLocusNames() {
    const size_t n = static_cast<size_t>(loci_);
    ws_.LociNamen.reserve(n + 1);
    ws_.LociNamen.emplace_back();
    ws_.CheckListBox1.items.reserve(n + 1);
    ws_.CheckListBox1.checked.reserve(n + 1);
    columnLength_.assign(n, 0);
    for (int k = 1; k <= loci_; ++k) {
        const std::string_view name = in_.line();
        samples_.setCell(k + 2, 0, name);
        ws_.LociNamen.emplace_back(name);
        ws_.CheckListBox1.add(std::string(name));
        columnLength_[k - 1] = name.empty() ? 0 : 1;
    }
}

// From here on the sample table shows its cells from a compact store: row 0 as written
// above, every sample row as its number, its population, its sample number and one code
// per genotype cell. Room for the codes: a file holds at most one cell per five bytes
// left.
void GenotypeFileReading::startSampleStore() {
    std::vector<std::string> head(static_cast<size_t>(loci_) + 3);
    for (int c = 0; c < loci_ + 3; ++c) head[c].assign(samples_.cell(c, 0));
    table_ = std::make_shared<SampleTable>(std::move(head), loci_ + 3);
    GenotypeCodeMatrix& matrix = table_->matrix();
    matrix.reserve(in_.bytesLeft() / 5 + 16);
    // The room of the codes backed in one call where it is small: its pages then cost
    // about half as much as faulting in one by one as the rows fill them. In a larger
    // file the two threads that find the codes back the room a batch ahead.
    if (matrix.roomCells() * sizeof(std::uint16_t) <= kPrefaultRoomUpTo)
        PrefaultPages(matrix.room(), matrix.roomCells() * sizeof(std::uint16_t));
    rows_ = std::make_unique<SampleRows>(*table_, loci_, std::move(columnLength_));
    batch_ = std::make_unique<SampleBatch>(*rows_);
    keep_ = 7 + 5 * static_cast<size_t>(loci_);
    rows_->population.assign(in_.line());
}

// The population blocks up to the end of the file. The reader stores the waiting lines
// before it fills its buffer again. What was read when a failure stops the reading
// stays: the lines still waiting are stored first (a fault in one of them comes first),
// then the table is shown.
void GenotypeFileReading::readPopulationBlocks() {
    in_.beforeRefill = [this] { batch_->store(); };
    try {
        while (!in_.atEnd()) readPopulationBlock();
    } catch (...) {
        try {
            batch_->store();
        } catch (...) {
            show();
            throw;
        }
        show();
        throw;
    }
}

// One population: its row in the population table, its sample lines up to the population
// line that ends the block, which names the next one unless it is empty.
void GenotypeFileReading::readPopulationBlock() {
    SampleRows& rows = *rows_;
    if (P_ >= std::numeric_limits<int>::max() - 2) TooManyLines();
    ++P_;
    rows.budget.Add(ExtraMemoryBudget::NameCopyCost(rows.population), in_.consumed(), in_.lineNumber());
    populations_.setCell(0, P_, rows.population);
    table_->population(rows.population);

    while (readSampleLine()) {
    }
    batch_->store();

    const std::string_view name = in_.line();
    if (!name.empty()) rows.population.assign(name);

    populations_.setRowCount(P_ + 1);
    populations_.setCell(2, P_, IntToStr(rows.lastRow));
    // "Erste Zeile" of the next block, written only when one follows: a cell below the
    // last population row would otherwise linger in the table.
    if (!in_.atEnd()) populations_.setCell(1, P_ + 1, IntToStr(rows.lastRow + 1));
}

// The next sample line, read and kept for the batch; false at a population line.
bool GenotypeFileReading::readSampleLine() {
    if (!IsSampleLine(in_.peek(7))) return false;
    const std::int64_t lineNumber = in_.lineNumber();
    const std::string_view line = in_.line(keep_);
    std::int32_t sample = 0;
    try {
        sample = StrToInt(TrimBlanks(line.substr(0, 7)));
    } catch (Error& e) {
        e.setPlace(LinePlace(lineNumber));
        batch_->store();  // a fault in an earlier line comes first
        throw;
    }
    batch_->add(line, in_.inBuffer(), lineNumber, sample, in_.consumed());
    if (batch_->full()) batch_->store();
    return true;
}

void GenotypeFileReading::show() {
    table_->setRows(rows_->rowCount);
    samples_.setSource(table_);
}

void GenotypeFileReading::finish() {
    --rows_->rowCount;  // the spare row
    show();
    ws_.viewState.lociFrameVisible = true;
    ws_.CheckListBox1.add("Alle");
    ws_.viewState.panel3Visible = true;
    ws_.viewState.upperPage = pages::General;
    ws_.viewState.statusPath = statusPath_;
    ws_.viewState.incomplete = false;
    ActivarCal(ws_);
}

ReadResult ReadCheckingMemory(Workspace& ws, LineReader& in, const std::string& statusPath) {
    try {
        return GenotypeFileReading(ws, in, statusPath).read();
    } catch (const std::bad_alloc&) {
        throw Error("Zu wenig Arbeitsspeicher");
    }
}

// Opens the file at path and reads it.
ReadResult ReadFile(Workspace& ws, const std::string& path, size_t blockSize);

}  // namespace

ReadResult ReadGenotypeFile(Workspace& ws, const std::string& path) {
    return ReadGenotypeFile(ws, path, kBlockSize);
}

ReadResult ReadGenotypeFile(Workspace& ws, const std::string& path, size_t blockSize) {
    try {
        return ReadFile(ws, path, blockSize);
    } catch (Error& e) {
        // A failure to open or read the file names it; a reading error names its line.
        e.setPlace("Datei: " + path);
        throw;
    }
}

namespace {

ReadResult ReadFile(Workspace& ws, const std::string& path, size_t blockSize) {
    if (path.empty() || path.find('\0') != std::string::npos) throw Error(kInvalidFileName);
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) OpenError(errno);
    FileCloser file(fd);

    struct stat st {};
    if (::fstat(fd, &st) != 0) IoError(errno);
    if (S_ISDIR(st.st_mode)) OpenError(EISDIR);

    std::error_code ec;
    const std::filesystem::path absolutePath = std::filesystem::absolute(path, ec);
    const std::string statusPath = ec ? path : absolutePath.string();

    const bool regular = S_ISREG(st.st_mode);
    LineReader in(fd, regular, regular ? static_cast<std::uint64_t>(st.st_size) : 0, blockSize);
    return ReadCheckingMemory(ws, in, statusPath);
}

}  // namespace

ReadResult ReadGenotypeText(Workspace& ws, std::string_view bytes, const std::string& statusPath) {
    LineReader in(bytes);
    return ReadCheckingMemory(ws, in, statusPath);
}

void OpenCancelled(Workspace& ws) { ActivarCal(ws); }

}  // namespace dv
