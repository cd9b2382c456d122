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
#include "genotype_data/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "concurrency/background_worker.h"
#include "concurrency/processor_cores.h"
#include "genotype_data/errors.h"
#include "genotype_data/four_digit_cells.h"
#include "genotype_data/fresh_memory.h"
#include "genotype_data/genotype_code.h"
#include "genotype_data/genotype_matrix.h"
#include "genotype_data/memory_budget.h"
#include "genotype_data/workspace.h"

namespace dv {
namespace {

constexpr std::string_view kMagisch = "Dornaveltis";
constexpr char kDateiEnde = 26;              // Ctrl-Z ends a text file
constexpr size_t kBlockGroesse = 1 << 20;    // bytes read from the file at a time
constexpr size_t kAlles = static_cast<size_t>(-1);
constexpr std::uint64_t kVorausAbBloecken = 16;  // files of more blocks are read a block ahead
constexpr std::uint64_t kPruefAbstand = std::uint64_t{16} << 20;  // bytes read between looks at the memory

// Locus counts on line 3 may exceed the bytes left in the file by this much: each
// locus-name line needs at least its line end, except those that lie past the end of
// the file, which read as empty names.
constexpr std::uint64_t kLociZugabe = 1024;

// Bytes that the tables may hold beyond what the file itself brings in (gaps in the
// genotype columns, copies of long population names), see Speicherbudget below.
constexpr std::uint64_t kZusatzGrund = std::uint64_t{64} << 20;
constexpr std::uint64_t kZusatzJeByte = 8;

const char* const kNichtGefunden = "Datei nicht gefunden";
const char* const kZugriffVerweigert = "Dateizugriff verweigert";
const char* const kUngueltigerName = "Ung\xfcltiger Dateiname";
const char* const kUngueltigeZahl = "Ung\xfcltige numerische Eingabe";

[[noreturn]] void EAFehler(int err) { throw Fehler("E/A-Fehler " + IntToStr(err)); }

[[noreturn]] void OeffnenFehler(int err) {
    switch (err) {
        case ENOENT: throw Fehler(kNichtGefunden);
        case EACCES:
        case EPERM:
        case EISDIR: throw Fehler(kZugriffVerweigert);
        case ENAMETOOLONG:
        case EINVAL: throw Fehler(kUngueltigerName);
        default: EAFehler(err);
    }
}

// Closes the file on every way out of the reader.
class OffeneDatei {
public:
    explicit OffeneDatei(int fd) : fd_(fd) {}
    ~OffeneDatei() { ::close(fd_); }
    OffeneDatei(const OffeneDatei&) = delete;
    OffeneDatei& operator=(const OffeneDatei&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// One block of a regular file: up to n bytes at offset into ziel. r is what came (0 at
// the end of the file; -1 with err on a failure), vor26 the bytes before the first byte
// 26 among them (r when there is none).
struct Block {
    ssize_t r = 0;
    int err = 0;
    size_t vor26 = 0;
};

Block BlockLesen(int fd, char* ziel, size_t n, std::uint64_t offset) {
    Block b;
    do {
        b.r = ::pread(fd, ziel, n, static_cast<off_t>(offset));
    } while (b.r < 0 && errno == EINTR);
    if (b.r < 0) {
        b.err = errno;
        return b;
    }
    const void* z = std::memchr(ziel, kDateiEnde, static_cast<size_t>(b.r));
    b.vor26 = z ? static_cast<size_t>(static_cast<const char*>(z) - ziel) : static_cast<size_t>(b.r);
    return b;
}

// Reads the blocks of a regular file one ahead, on a thread of its own: while the lines
// of one block are taken apart and stored, the system copies the next one from the file
// (on a large file that copy is as much work as everything else the reading does).
class BlockVoraus {
public:
    explicit BlockVoraus(int fd) : fd_(fd), faden_([this] { Laufen(); }) {}
    ~BlockVoraus() {
        {
            std::lock_guard<std::mutex> sperre(m_);
            aus_ = true;
        }
        cv_.notify_all();
        faden_.join();
    }
    BlockVoraus(const BlockVoraus&) = delete;
    BlockVoraus& operator=(const BlockVoraus&) = delete;

    // Starts reading a block; ziel stays untouched by anyone else until Abholen.
    void Starten(char* ziel, size_t n, std::uint64_t offset) {
        {
            std::lock_guard<std::mutex> sperre(m_);
            auftrag_ = Auftrag{ziel, n, offset};
            offen_ = true;
        }
        cv_.notify_all();
    }
    // Waits for the block started last.
    Block Abholen() {
        std::unique_lock<std::mutex> sperre(m_);
        cv_.wait(sperre, [this] { return !offen_; });
        return block_;
    }

private:
    struct Auftrag {
        char* ziel = nullptr;
        size_t n = 0;
        std::uint64_t offset = 0;
    };
    void Laufen() {
        std::unique_lock<std::mutex> sperre(m_);
        for (;;) {
            cv_.wait(sperre, [this] { return offen_ || aus_; });
            if (!offen_) return;  // asked to stop, with no block open
            const Auftrag a = auftrag_;
            sperre.unlock();
            const Block b = BlockLesen(fd_, a.ziel, a.n, a.offset);
            sperre.lock();
            block_ = b;
            offen_ = false;
            cv_.notify_all();
        }
    }

    int fd_;
    std::mutex m_;
    std::condition_variable cv_;
    Auftrag auftrag_;
    Block block_;
    bool offen_ = false;  // a block is being read
    bool aus_ = false;
    std::thread faden_;  // last: started once everything it uses is there
};

// The text layer of a genotype file: lines ending at CR (an LF right after it skipped),
// the file ending at its physical end or at the first byte 26, a line read at the end
// giving the empty line. Reads an open file in large blocks, keeping only the current
// line and the block around it; or works straight on contents already in memory.
class ZeilenLeser {
public:
    // Contents in memory: nothing is copied.
    explicit ZeilenLeser(std::string_view text) {
        const void* z = std::memchr(text.data(), kDateiEnde, text.size());
        data_ = text.data();
        len_ = z ? static_cast<const char*>(z) - text.data() : text.size();
        ende_ = true;
    }
    // An open file; groesse is its size when it is a regular file, otherwise unknown.
    ZeilenLeser(int fd, bool groesseBekannt, std::uint64_t groesse, size_t block)
        : puffer_(block > 0 ? block : 1), fd_(fd), groesseBekannt_(groesseBekannt), groesse_(groesse) {
        // A regular file of many blocks is read a block ahead when a second core is there
        // to copy it (on a few blocks, handing them over costs more than it saves). Each of
        // the two buffers then has room for the unread end of the last block before the
        // new one (see NachladenVoraus).
        if (groesseBekannt_ && groesse_ / kVorausAbBloecken > puffer_.size() && ProcessorCores() >= 2) {
            block_ = puffer_.size();
            puffer_.resize(2 * block_);
            zweiter_.resize(2 * block_);
        }
        // The buffer is filled at once: backed in one call, its pages cost about half as
        // much as when the system faults them in one by one while it copies the file.
        if (groesseBekannt_)
            SeitenVorbelegen(puffer_.data(), static_cast<size_t>(std::min<std::uint64_t>(puffer_.size(), groesse_)));
        data_ = puffer_.data();
    }

    // True at the physical end of the file or before a byte 26.
    bool Eof() {
        LfNachCr();
        return pos_ == len_ && !Nachladen();
    }

    // Line 1 is exactly the magic word: then it is consumed. Looks at no more than the
    // word and one byte after it, so an endless or binary file is turned away at once.
    bool ErsteZeileIst(std::string_view wort) {
        if (Vorschau(wort.size() + 1) != wort) return false;
        ZeileUeberspringen();
        return true;
    }

    // The next line without its line end. At most `behalten` bytes of it are kept; the
    // rest of a longer line is skipped without being held in memory. The view stays
    // valid until the next call.
    std::string_view Zeile(size_t behalten = kAlles) {
        LfNachCr();
        size_t gesucht = 0;  // bytes after pos_ already searched for the line end
        for (;;) {
            const void* cr = std::memchr(data_ + pos_ + gesucht, '\r', len_ - pos_ - gesucht);
            if (cr) {
                const size_t ende = static_cast<const char*>(cr) - data_;
                std::string_view z(data_ + pos_, std::min(ende - pos_, behalten));
                pos_ = ende + 1;
                ZeilenEnde();
                imPuffer_ = true;
                return z;
            }
            if (len_ - pos_ > behalten) {
                rest_.assign(data_ + pos_, behalten);
                pos_ = len_;
                ZeileUeberspringen();
                imPuffer_ = false;
                return rest_;
            }
            gesucht = len_ - pos_;
            if (!Nachladen()) {  // the last line, without a line end
                std::string_view z(data_ + pos_, std::min(len_ - pos_, behalten));
                pos_ = len_;
                imPuffer_ = false;
                return z;
            }
        }
    }

    // Whether the last line Zeile gave lies in the buffer with at least one more byte of
    // the buffer after it (its line end or the rest of the line): it then stays there
    // until the buffer is next filled, which first calls vorDemNachladen.
    bool ImPuffer() const { return imPuffer_; }
    // Called before the buffer's bytes are moved or overwritten, for whoever holds lines
    // in it.
    std::function<void()> vorDemNachladen;

    // Skips the rest of the current line and its line end.
    void ZeileUeberspringen() {
        LfNachCr();
        for (;;) {
            const void* cr = std::memchr(data_ + pos_, '\r', len_ - pos_);
            if (cr) {
                pos_ = static_cast<const char*>(cr) - data_ + 1;
                ZeilenEnde();
                return;
            }
            pos_ = len_;
            if (!Nachladen()) return;
        }
    }

    // Up to k bytes from the start of the next line, not beyond its line end; nothing is
    // consumed.
    std::string_view Vorschau(size_t k) {
        LfNachCr();
        while (len_ - pos_ < k && !std::memchr(data_ + pos_, '\r', len_ - pos_) && Nachladen()) {
        }
        std::string_view z(data_ + pos_, std::min(k, len_ - pos_));
        const size_t cr = z.find('\r');
        return cr == std::string_view::npos ? z : z.substr(0, cr);
    }

    // The integer token of line 3: characters with codes up to 32 before it are skipped
    // (empty lines too), it ends at the next such character, at most 32 characters are
    // taken, and the rest of its line is skipped. Empty at the end of the file.
    std::string Ganzzahlwort() {
        LfNachCr();
        for (;;) {
            while (pos_ < len_ && static_cast<unsigned char>(data_[pos_]) <= 32) {
                if (data_[pos_] == '\r') ++zeile_;
                ++pos_;
            }
            if (pos_ < len_) break;
            if (!Nachladen()) return {};
        }
        wortZeile_ = zeile_;
        std::string wort;
        while (wort.size() < 32) {
            if (pos_ == len_ && !Nachladen()) break;
            const char c = data_[pos_];
            if (static_cast<unsigned char>(c) <= 32) break;
            wort += c;
            ++pos_;
        }
        ZeileUeberspringen();
        return wort;
    }

    // Whether at least k bytes follow the current position before the end of the file
    // (its physical end or the first byte 26). The answer depends on those bytes alone,
    // the same for a file, a pipe and a text in memory: a file is searched ahead for a
    // byte 26 without being kept, a pipe is read ahead into the buffer, as far as k
    // bytes and no further.
    bool MindestensNoch(std::uint64_t k) {
        LfNachCr();
        if (len_ - pos_ >= k) return true;
        if (ende_) return false;
        if (!groesseBekannt_) {
            while (len_ - pos_ < k && Nachladen()) {
            }
            return len_ - pos_ >= k;
        }
        // A regular file: the bytes after the buffer, up to k in all, searched for a 26.
        if (groesse_ - Gelesen() < k) return false;
        std::vector<char> block(kBlockGroesse);
        std::uint64_t offset = basis_ + len_;
        const std::uint64_t bis = Gelesen() + k;
        while (offset < bis) {
            const size_t n = static_cast<size_t>(std::min<std::uint64_t>(block.size(), bis - offset));
            ssize_t r;
            do {
                r = ::pread(fd_, block.data(), n, static_cast<off_t>(offset));
            } while (r < 0 && errno == EINTR);
            if (r < 0) EAFehler(errno);
            if (r == 0) return false;  // shorter than its size said
            if (std::memchr(block.data(), kDateiEnde, static_cast<size_t>(r))) return false;
            offset += static_cast<std::uint64_t>(r);
        }
        return true;
    }

    // Bytes left after the current position (and after the line feed of a line end); for
    // a file its size says so, a byte 26 further on not counted (an estimate for room).
    std::uint64_t Rest() {
        LfNachCr();
        if (ende_) return len_ - pos_;
        const std::uint64_t gelesen = Gelesen();
        return groesse_ > gelesen ? groesse_ - gelesen : 0;
    }
    // Bytes consumed so far.
    std::uint64_t Gelesen() const { return basis_ + pos_; }
    // Number of the line the next read starts in (line ends consumed + 1).
    std::int64_t ZeilenNummer() const { return zeile_; }
    // Number of the line that held the last integer token.
    std::int64_t WortZeile() const { return wortZeile_; }

private:
    void ZeilenEnde() {
        ++zeile_;
        lfOffen_ = true;
    }

    // A line feed directly after a carriage return belongs to the line end.
    void LfNachCr() {
        if (!lfOffen_) return;
        lfOffen_ = false;
        if (pos_ == len_ && !Nachladen()) return;
        if (data_[pos_] == '\n') ++pos_;
    }

    // Reads the next block of the file behind the unread bytes, which move to the front
    // of the buffer; the buffer grows only when one line fills it. False when nothing
    // more came (end of the file or a byte 26).
    bool Nachladen() {
        if (ende_) return false;
        if (vorDemNachladen && fd_ >= 0) vorDemNachladen();
        if (block_ > 0) return NachladenVoraus();
        if (pos_ > 0) {
            std::memmove(puffer_.data(), puffer_.data() + pos_, len_ - pos_);
            basis_ += pos_;
            len_ -= pos_;
            pos_ = 0;
        }
        SpeicherPruefen(puffer_.size());
        if (len_ == puffer_.size()) puffer_.resize(puffer_.size() * 2);
        data_ = puffer_.data();
        ssize_t r;
        do {
            r = ::read(fd_, puffer_.data() + len_, puffer_.size() - len_);
        } while (r < 0 && errno == EINTR);
        if (r < 0) EAFehler(errno);
        if (r == 0) {
            ende_ = true;
            return false;
        }
        const char* neu = puffer_.data() + len_;
        const void* z = std::memchr(neu, kDateiEnde, static_cast<size_t>(r));
        if (z) {
            const size_t dazu = static_cast<const char*>(z) - neu;
            len_ += dazu;
            ende_ = true;
            return dazu > 0;
        }
        len_ += static_cast<size_t>(r);
        return true;
    }

    // Nachladen for a file read a block ahead. The block lands in the second half of the
    // spare buffer; the unread end of the current one is copied just before it, and the
    // two buffers change places. An unread end longer than that room (a line longer than a
    // block) stays in the current buffer instead, and the block is copied behind it.
    bool NachladenVoraus() {
        SpeicherPruefen(puffer_.size());
        Block b;
        if (!voraus_) {  // the first block, read here; from now on one is read ahead
            naechster_ = basis_ + len_;
            b = BlockLesen(fd_, zweiter_.data() + block_, block_, naechster_);
            voraus_ = std::make_unique<BlockVoraus>(fd_);
        } else {
            b = voraus_->Abholen();
        }
        if (b.r < 0) EAFehler(b.err);
        const char* neu = zweiter_.data() + block_;
        const size_t rest = len_ - pos_;
        if (rest <= block_) {
            char* anfang = zweiter_.data() + block_ - rest;
            if (rest > 0) std::memcpy(anfang, data_ + pos_, rest);
            puffer_.swap(zweiter_);
            data_ = anfang;
        } else {
            std::memmove(puffer_.data(), data_ + pos_, rest);
            if (puffer_.size() < rest + b.vor26) puffer_.resize(std::max(2 * puffer_.size(), rest + b.vor26));
            std::memcpy(puffer_.data() + rest, neu, b.vor26);
            data_ = puffer_.data();
        }
        basis_ += pos_;
        pos_ = 0;
        len_ = rest + b.vor26;
        naechster_ += static_cast<std::uint64_t>(b.r);
        if (b.r == 0 || b.vor26 < static_cast<size_t>(b.r)) {
            ende_ = true;
            return b.vor26 > 0;
        }
        // The next block goes to the buffer just left, whose lines are all stored.
        voraus_->Starten(zweiter_.data() + block_, block_, naechster_);
        return true;
    }

    // Whatever the file brings, the process stays within the memory limit: an endless
    // pipe stops here instead of filling the machine.
    void SpeicherPruefen(size_t puffer) {
        if (basis_ + len_ >= naechstePruefung_) {
            naechstePruefung_ = basis_ + len_ + kPruefAbstand;
            if (VerfuegbarerSpeicher() < 2 * puffer) throw std::bad_alloc();
        }
    }

    const char* data_ = nullptr;  // the unread bytes are data_[pos_ .. len_)
    size_t pos_ = 0;
    size_t len_ = 0;
    // Not cleared when made or grown: only the bytes read into it are looked at, and a
    // large buffer is then first touched where the file's bytes land.
    std::vector<char, OhneNullen<char>> puffer_;
    // Reading a block ahead: the block size (0: not read ahead), the spare buffer, the file
    // offset of the block after the one being read and the thread that reads it, declared
    // after the buffers, so that it ends before them.
    size_t block_ = 0;
    std::vector<char, OhneNullen<char>> zweiter_;
    std::uint64_t naechster_ = 0;
    std::unique_ptr<BlockVoraus> voraus_;
    std::string rest_;
    int fd_ = -1;
    bool ende_ = false;  // nothing more will come from the file
    bool lfOffen_ = false;
    bool imPuffer_ = false;
    bool groesseBekannt_ = true;
    std::uint64_t groesse_ = 0;
    std::uint64_t basis_ = 0;  // file offset of data_[0]
    std::uint64_t naechstePruefung_ = kPruefAbstand;  // bytes read at the next look at the memory
    std::int64_t zeile_ = 1;
    std::int64_t wortZeile_ = 3;
};

// The number of loci from the token of line 3. Only a decimal integer is accepted. A
// negative count, or one larger than the file can hold, is refused before anything is
// allocated for it: a file that really holds n locus-name lines has at least n - 1 bytes
// left after line 3 (each name line ends with its CR), so a count above the bytes left
// (up to the end of the file or its first byte 26) plus a small allowance cannot be
// meant; and n + 3 must fit the 32-bit column count. The rule depends on the bytes of
// the file alone, never on the memory at hand nor on where they come from.
std::int32_t LociAnzahlAus(const std::string& wort, ZeilenLeser& in) {
    if (wort.empty()) return 0;  // the file ended before line 3
    size_t i = 0;
    bool negativ = false;
    if (wort[0] == '+' || wort[0] == '-') negativ = wort[i++] == '-';
    if (i == wort.size()) throw Fehler(kUngueltigeZahl);
    std::int64_t v = 0;
    for (; i < wort.size(); ++i) {
        if (wort[i] < '0' || wort[i] > '9') throw Fehler(kUngueltigeZahl);
        v = v * 10 + (wort[i] - '0');
        if (v > 2147483648LL) throw Fehler(kUngueltigeZahl);
    }
    if (negativ) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max()) throw Fehler(kUngueltigeZahl);
    if (v < 0 || v > std::numeric_limits<std::int32_t>::max() - 3 ||
        (static_cast<std::uint64_t>(v) > kLociZugabe && !in.MindestensNoch(static_cast<std::uint64_t>(v) - kLociZugabe)))
        throw Fehler("'" + DruckbarerText(wort) + "' ist keine g\xfcltige Anzahl der Loci");
    return static_cast<std::int32_t>(v);
}

// Keeps the memory of the tables proportional to the file. A well-formed file costs 8
// bytes per genotype cell that it brings, but two things could make a small file fill
// the tables far beyond that: a genotype column left empty for many rows and then
// written (a column stores its cells densely, so the gap is stored too), and a long
// population name copied into every sample row and every population row. These extras
// may reach 8 bytes per byte read plus 64 MiB; past that the reading stops with a
// message. Real data stay far below: a population typed at only half of the loci (its
// sample lines end early) before one typed at all of them costs under 2 bytes per byte,
// and a 60-character population name over samples of two loci under 5. The limit
// depends on the file alone, never on the memory at hand.
class Speicherbudget {
public:
    // Adds the extra bytes that line zeile of the file asks for.
    // gelesen: the bytes of the file read up to the end of that line.
    void Dazu(std::uint64_t bytes, std::uint64_t gelesen, std::int64_t zeile) {
        zusatz_ += bytes;
        if (zusatz_ > kZusatzGrund + kZusatzJeByte * gelesen)
            throw Fehler("Zu viele leere Genotypfelder oder zu lange Populationsnamen (Zeile " +
                         IntToStr(zeile) + ")");
    }
    // What one more copy of a name costs beyond its 8-byte cell.
    static std::uint64_t NamensKopie(const std::string& name) { return name.size() > 7 ? 32 + name.size() : 0; }

private:
    std::uint64_t zusatz_ = 0;
};

// The line of the file where reading stopped, as the second line of the message.
std::string ZeilenOrt(std::int64_t zeile) { return "Zeile " + std::to_string(zeile); }

// Sample lines are stored in batches of this many bytes or lines; from this many bytes on
// the codes of a batch are found ahead on two threads.
constexpr size_t kStapelBytes = size_t{8} << 20;
constexpr size_t kStapelZeilen = 4096;
constexpr size_t kStapelParallel = size_t{256} << 10;
// A room of codes up to this size is backed with memory before the first row.
constexpr size_t kRaumVorabBis = size_t{4} << 20;

[[noreturn]] void ZuVieleZeilen() { throw Fehler("Zu viele Zeilen in der Datei"); }

LeseErgebnis Lesen(Workspace& ws, ZeilenLeser& in, const std::string& statusPfad) {
    if (!in.ErsteZeileIst(kMagisch)) return LeseErgebnis::Ungueltig;

    TextTable& proben = ws.StringGrid1;
    TextTable& pops = ws.StringGrid2;

    // Clear every grid and start both tables with a heading row and one spare row.
    Saubern(ws);
    proben.setRowCount(2);
    pops.setRowCount(2);
    ws.ansicht.analyseMenusEnabled = false;
    // Until the last line is read the tables hold part of a file: the status bar names it
    // as read only in part,
    // and the analyses stay out of reach, as results of half a file would look like results.
    ws.ansicht.unvollstaendig = true;
    ws.ansicht.statusPath = statusPfad;
    // The allelic structure no longer matches the tables, even if the reading stops
    // half-way.
    ActivarCal(ws);

    proben.setCell(0, 0, "Zeile");
    proben.setCell(1, 0, "Population");
    proben.setCell(2, 0, "Probe");
    pops.setCell(0, 0, "Population");
    pops.setCell(1, 0, "Erste Zeile");
    pops.setCell(2, 0, "letzte Zeile");

    int P = 0;
    ws.LociNamen.clear();
    ws.CheckListBox1.clear();

    // Title line, then the number of loci.
    in.ZeileUeberspringen();
    const std::string wort = in.Ganzzahlwort();
    std::int32_t n = 0;
    try {
        n = LociAnzahlAus(wort, in);
    } catch (Fehler& e) {
        e.ortSetzen(ZeilenOrt(in.WortZeile()));
        throw;
    }
    ws.LociAnzahl = n;

    proben.setColCount(n + 3);
    ws.LociNamen.reserve(static_cast<size_t>(n) + 1);
    ws.LociNamen.emplace_back();
    ws.CheckListBox1.items.reserve(static_cast<size_t>(n) + 1);
    ws.CheckListBox1.checked.reserve(static_cast<size_t>(n) + 1);
    pops.setCell(1, 1, "1");

    // Locus names. laenge[k - 1] follows how many cells of locus k's column the table
    // stores (the heading, then the rows up to the last genotype written).
    std::vector<std::int32_t> laenge(static_cast<size_t>(n), 0);
    for (int k = 1; k <= n; ++k) {
        const std::string_view name = in.Zeile();
        proben.setCell(k + 2, 0, name);
        ws.LociNamen.emplace_back(name);
        ws.CheckListBox1.add(std::string(name));
        laenge[k - 1] = name.empty() ? 0 : 1;
    }

    // From here on the sample table shows its cells from a compact store: row 0 as written
    // above, every sample row as its number, its population, its sample number and one
    // code per genotype cell. Room for the codes: a file holds at most one cell per five
    // bytes left.
    std::vector<std::string> kopf(static_cast<size_t>(n) + 3);
    for (int c = 0; c < n + 3; ++c) kopf[c].assign(proben.cell(c, 0));
    auto tabelle = std::make_shared<ProbenTabelle>(std::move(kopf), n + 3);
    GenotypMatrix& matrix = tabelle->matrix();
    GenotypCodes& codes = matrix.codes();
    matrix.reserve(in.Rest() / 5 + 16);
    // The room of the codes backed in one call where it is small: its pages then cost
    // about half as much as faulting in one by one as the rows fill them. In a larger
    // file the two threads that find the codes back the room a batch ahead.
    if (matrix.raumZellen() * sizeof(std::uint16_t) <= kRaumVorabBis)
        SeitenVorbelegen(matrix.raum(), matrix.raumZellen() * sizeof(std::uint16_t));
    int zeilenZahl = 2;  // the table's row count: the heading row, the samples, a spare row
    auto zeigen = [&] {
        tabelle->setZeilen(zeilenZahl);
        proben.setQuelle(tabelle);
    };

    std::string N(in.Zeile());  // name of the current population
    int R = 0;                  // sample-table row of the last sample read
    const size_t behalten = 7 + 5 * static_cast<size_t>(n);
    Speicherbudget budget;
    std::uint32_t fehlendCode = 0;  // the code of "xxxx", once met

    // Sample lines read but not yet stored: for each its bytes (where the reader holds
    // them, or a copy in kopien), the bytes of the batch before it, its line number, its
    // sample number and the bytes of the file read up to its end (for the memory budget).
    // Lines stay where the reader holds them until it next fills its buffer, and the
    // batch is stored before that (vorDemNachladen).
    struct Wartend {
        const char* daten;
        size_t laenge, davor;
        std::int64_t zeilenNr;
        std::int32_t S;
        std::uint64_t gelesen;
    };
    size_t stapelBytes = 0;  // bytes of the waiting lines
    std::deque<std::string> kopien;  // lines the reader does not hold, with a closing zero
    std::vector<Wartend> wartend;
    // Per waiting line and cell: its code, found ahead. They are written into the room of
    // the matrix where the rows will stand, or, where the room is too small for the
    // batch, into voraus; waiting line i has its cells from vorausStart[i] on.
    std::vector<std::uint16_t> voraus;
    std::vector<size_t> vorausStart;
    std::vector<std::uint16_t> zeilenKopie;  // a line's codes found ahead, for the general way
    std::vector<unsigned char> alleGefunden;  // waiting line i: every cell found ahead
    constexpr std::uint16_t kOffen = GenotypMatrix::kGross;  // not found ahead
    static_assert(kOffen == kZelleOffen);

    // The cells of a sample line (the number field first) the file gives it.
    auto felderVon = [n](size_t len) {
        return len > 7 ? static_cast<int>(std::min<size_t>(static_cast<size_t>(n), (len - 7 + 4) / 5)) : 0;
    };

    // Finds the codes of waiting lines i0 .. i1 - 1 ahead, into basis + vorausStart[i],
    // looking at the codes known so far and changing nothing else: every cell of four
    // digits or "xxxx" with a byte of code up to 32 after it whose code is known and fits
    // 16 bits. Any other cell stays open.
    auto vorausFinden = [&](std::uint16_t* basis, size_t i0, size_t i1, std::uint32_t xxxx) {
        const std::uint32_t* direkt = codes.direkt();
        for (size_t i = i0; i < i1; ++i) {
            const Wartend& w = wartend[i];
            const char* d = w.daten;
            const int felder = felderVon(w.laenge);
            const int voll = w.laenge > 7 ? std::min(felder, static_cast<int>((w.laenge - 7) / 5)) : 0;
            std::uint16_t* ziel = basis + vorausStart[i];
            // The full cells (the byte after the last lies in the line or is its line end,
            // which the reader's buffer holds; a copied line has a closing zero).
            bool alle = VolleZellenFinden(d + 7, voll, direkt, xxxx, ziel);
            alle &= voll == felder;
            for (int k = voll + 1; k <= felder; ++k) ziel[k - 1] = kOffen;
            alleGefunden[i] = alle;
        }
    };

    // The second thread finds half of a batch's codes, then backs the room of the next
    // batch with memory while this thread stores the batch and reads the next lines. The
    // room goes in pieces to whichever thread has nothing else to do: this one takes
    // pieces while it would wait for the second one's half, and the next batch begins by
    // taking the pieces left, then waiting for the second thread (see speichern). What
    // the second thread reports through:
    std::exception_ptr fehler;
    std::atomic<bool> vorausFertig{false};  // the second thread has found its half
    StueckweiseVorbelegen naechsterRaum;
    BackgroundWorker gehilfe;
    // Stores the waiting lines in order. Their codes are found ahead on two threads when
    // there are many; then each line is stored on this thread, as it would have been on
    // its own: the memory budget, the open cells the general way (which adds new codes in
    // the order of the file), any failure where that line meets it.
    auto speichern = [&] {
        if (wartend.empty()) return;
        while (naechsterRaum.einStueck()) {
        }
        gehilfe.wait();  // returns at once when no task was started
        fehler = nullptr;
        vorausFertig.store(false, std::memory_order_relaxed);
        // A failure on the way leaves nothing of the batch to the second thread: its task
        // is waited for before the lines it looks at go.
        struct Zusammen {
            BackgroundWorker& g;
            StueckweiseVorbelegen& raum;
            bool gespeichert = false;
            ~Zusammen() {
                if (gespeichert) return;
                raum.abbrechen();
                g.wait();
            }
        } zusammen{gehilfe, naechsterRaum};
        vorausStart.resize(wartend.size() + 1);
        vorausStart[0] = 0;
        for (size_t i = 0; i < wartend.size(); ++i)
            vorausStart[i + 1] = vorausStart[i] + static_cast<size_t>(felderVon(wartend[i].laenge));
        const std::uint64_t basisZelle = matrix.zellenAnzahl();
        const bool imRaum = basisZelle + vorausStart.back() <= matrix.raumZellen();
        if (!imRaum) voraus.resize(vorausStart.back());
        std::uint16_t* const basis = imRaum ? matrix.raum() + basisZelle : voraus.data();
        alleGefunden.resize(wartend.size());
        const std::uint32_t xxxx = fehlendCode;
        if (wartend.size() >= 2 && stapelBytes >= kStapelParallel && ProcessorCores() >= 2) {
            // Split by bytes: half of the text each.
            size_t mitte = 0;
            while (mitte + 1 < wartend.size() && wartend[mitte].davor < stapelBytes / 2) ++mitte;
            // The room of the codes of a batch like it after this one, to be backed with
            // memory.
            const std::uint64_t zellen = vorausStart.back();
            const std::uint64_t ab = std::min(matrix.raumZellen(), basisZelle + zellen);
            const std::uint64_t bis = std::min(matrix.raumZellen(), ab + zellen);
            naechsterRaum.setzen(matrix.raum() + ab, static_cast<size_t>(bis - ab) * sizeof(std::uint16_t));
            gehilfe.add([&] {
                try {
                    vorausFinden(basis, mitte, wartend.size(), xxxx);
                } catch (...) {
                    fehler = std::current_exception();
                }
                vorausFertig.store(true, std::memory_order_release);
                vorausFertig.notify_one();
                while (naechsterRaum.einStueck()) {
                }
            });
            vorausFinden(basis, 0, mitte, xxxx);
            while (!vorausFertig.load(std::memory_order_acquire) && naechsterRaum.einStueck()) {
            }
            vorausFertig.wait(false, std::memory_order_acquire);
            if (fehler) std::rethrow_exception(fehler);
        } else {
            vorausFinden(basis, 0, wartend.size(), xxxx);
        }

        std::vector<Wartend> zeilen;
        zeilen.swap(wartend);  // a failure below leaves nothing waiting
        std::int32_t* bis = laenge.data();
        for (size_t i = 0; i < zeilen.size(); ++i) {
            const Wartend& w = zeilen[i];
            const int r = zeilenZahl - 1;
            if (r >= std::numeric_limits<int>::max() - 2) ZuVieleZeilen();
            budget.Dazu(Speicherbudget::NamensKopie(N), w.gelesen, w.zeilenNr);
            const char* d = w.daten;
            const size_t len = w.laenge;
            const int felder = felderVon(len);
            const std::uint16_t* gefunden = basis + vorausStart[i];
            // Every cell found ahead and no column with a gap above this row: the row is its
            // codes as found.
            int ohneLuecke = 1;  // every column, without stopping early: one pass in wide steps
            for (int j = 0; j < felder; ++j) ohneLuecke &= bis[j] == r;
            const bool ganz = alleGefunden[i] && ohneLuecke;
            if (ganz && felder > 0) {
                std::fill(bis, bis + felder, r + 1);
                if (imRaum)
                    matrix.zeileImRaum(basisZelle + vorausStart[i], felder);
                else
                    matrix.neueZeile(gefunden, felder);
            } else {
                // The row's cells start empty, and in the room they may lie over its codes.
                if (imRaum) {
                    zeilenKopie.assign(gefunden, gefunden + felder);
                    gefunden = zeilenKopie.data();
                }
                matrix.neueZeile(felder);
            }
            std::uint16_t* ziel = matrix.offeneZeile();
            int gefuellt = 0;
            // The general way for cell k: any text, a gap in its column above it (which
            // counts against the memory budget), a code not known yet or beyond 16 bits.
            auto allgemein = [&](int k) {
                const size_t anfang = 7 + 5 * static_cast<size_t>(k - 1);
                const char* f = d + anfang;
                const size_t rest = len - anfang;
                std::uint32_t c;
                if (rest >= 4 && VierZiffern(f) && (rest == 4 || static_cast<unsigned char>(f[4]) <= 32)) {
                    c = codes.vierZiffern(f);
                } else {
                    size_t m = std::min<size_t>(5, rest);
                    while (m > 0 && static_cast<unsigned char>(f[m - 1]) <= 32) --m;
                    if (m == 0) return;  // the cell stays empty
                    c = codes.code(std::string_view(f, m));
                    if (fehlendCode == 0 && m == 4 && std::memcmp(f, "xxxx", 4) == 0) fehlendCode = c;
                }
                std::int32_t& gespeichert = bis[k - 1];
                if (gespeichert != r) {
                    try {
                        budget.Dazu(8 * static_cast<std::uint64_t>(r - gespeichert), w.gelesen, w.zeilenNr);
                    } catch (...) {
                        matrix.verwerfen();  // leave no half-written row behind
                        throw;
                    }
                }
                gespeichert = r + 1;
                matrix.set(k - 1, c);
            };
            if (!ganz && ohneLuecke) {
                // No gap above the row: the cells found ahead go in at once, the others the
                // general way, in their order, each with its column where it was before.
                for (int j = 0; j < felder; ++j) {
                    const std::uint16_t code = gefunden[j];
                    ziel[j] = code == kOffen ? 0 : code;
                    gefuellt = code == kOffen ? gefuellt : j + 1;
                }
                std::fill(bis, bis + felder, r + 1);
                for (int k = 1; k <= felder; ++k)
                    if (gefunden[k - 1] == kOffen) {
                        bis[k - 1] = r;
                        allgemein(k);
                    }
            } else {
                for (int k = 1; k <= felder && !ganz; ++k) {
                    const std::uint16_t code = gefunden[k - 1];
                    if (code != kOffen && bis[k - 1] == r) {
                        bis[k - 1] = r + 1;
                        ziel[k - 1] = code;
                        gefuellt = k;
                        continue;
                    }
                    allgemein(k);
                }
            }
            matrix.benutzt(gefuellt);
            tabelle->zeileFertig(w.S);
            zeilenZahl = r + 2;
            R = r;
        }
        stapelBytes = 0;
        kopien.clear();
        zusammen.gespeichert = true;
    };
    // The reader stores the waiting lines before it fills its buffer again, and no longer
    // once this reading ends.
    struct Haken {
        ZeilenLeser& in;
        ~Haken() { in.vorDemNachladen = nullptr; }
    } haken{in};
    in.vorDemNachladen = speichern;

    try {
        while (!in.Eof()) {
            if (P >= std::numeric_limits<int>::max() - 2) ZuVieleZeilen();
            ++P;
            budget.Dazu(Speicherbudget::NamensKopie(N), in.Gelesen(), in.ZeilenNummer());
            pops.setCell(0, P, N);
            tabelle->population(N);

            // Sample lines up to the population line that ends the block: read and kept as
            // they come, stored in batches (see speichern above).
            for (;;) {
                const std::string_view kopfText = TrimLeadingBlanks(in.Vorschau(7));
                if (kopfText.empty() || kopfText[0] < '1' || kopfText[0] > '9') break;
                const std::int64_t zeilenNr = in.ZeilenNummer();
                const std::string_view zeile = in.Zeile(behalten);
                std::int32_t S = 0;
                try {
                    S = StrToInt(TrimBlanks(zeile.substr(0, 7)));
                } catch (Fehler& e) {
                    e.ortSetzen(ZeilenOrt(zeilenNr));
                    speichern();  // a fault in an earlier line comes first
                    throw;
                }
                const char* daten = zeile.data();
                if (!in.ImPuffer()) daten = kopien.emplace_back(zeile).data();
                wartend.push_back(Wartend{daten, zeile.size(), stapelBytes, zeilenNr, S, in.Gelesen()});
                stapelBytes += zeile.size();
                if (stapelBytes >= kStapelBytes || wartend.size() >= kStapelZeilen) speichern();
            }
            speichern();

            // The population line that ends the block names the next one, unless it is empty.
            const std::string_view name = in.Zeile();
            if (!name.empty()) N.assign(name);

            pops.setRowCount(P + 1);
            pops.setCell(2, P, IntToStr(R));
            // "Erste Zeile" of the next block, written only when one follows: a cell below
            // the last population row would otherwise linger in the table.
            if (!in.Eof()) pops.setCell(1, P + 1, IntToStr(R + 1));
        }
    } catch (...) {
        // What was read up to here stays: the lines still waiting are stored first (a
        // fault in one of them comes first), then the table is shown.
        try {
            speichern();
        } catch (...) {
            zeigen();
            throw;
        }
        zeigen();
        throw;
    }

    --zeilenZahl;  // the spare row
    zeigen();

    ws.ansicht.lociFrameVisible = true;
    ws.CheckListBox1.add("Alle");
    ws.ansicht.panel3Visible = true;
    ws.ansicht.upperPage = seite::Allgemein;
    ws.ansicht.statusPath = statusPfad;
    ws.ansicht.unvollstaendig = false;
    ActivarCal(ws);
    return LeseErgebnis::Gelesen;
}

LeseErgebnis LesenMitSpeicherpruefung(Workspace& ws, ZeilenLeser& in, const std::string& statusPfad) {
    try {
        return Lesen(ws, in, statusPfad);
    } catch (const std::bad_alloc&) {
        throw Fehler("Zu wenig Arbeitsspeicher");
    }
}

// Opens the file at path and reads it.
LeseErgebnis DateiLesen(Workspace& ws, const std::string& path, size_t blockGroesse);

}  // namespace

LeseErgebnis LeseGenotypDatei(Workspace& ws, const std::string& path) {
    return LeseGenotypDatei(ws, path, kBlockGroesse);
}

LeseErgebnis LeseGenotypDatei(Workspace& ws, const std::string& path, size_t blockGroesse) {
    try {
        return DateiLesen(ws, path, blockGroesse);
    } catch (Fehler& e) {
        // A failure to open or read the file names it; a reading error names its line.
        e.ortSetzen("Datei: " + path);
        throw;
    }
}

namespace {

LeseErgebnis DateiLesen(Workspace& ws, const std::string& path, size_t blockGroesse) {
    if (path.empty() || path.find('\0') != std::string::npos) throw Fehler(kUngueltigerName);
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) OeffnenFehler(errno);
    OffeneDatei datei(fd);

    struct stat st {};
    if (::fstat(fd, &st) != 0) EAFehler(errno);
    if (S_ISDIR(st.st_mode)) OeffnenFehler(EISDIR);

    std::error_code ec;
    const std::filesystem::path absolut = std::filesystem::absolute(path, ec);
    const std::string statusPfad = ec ? path : absolut.string();

    const bool regulaer = S_ISREG(st.st_mode);
    ZeilenLeser in(fd, regulaer, regulaer ? static_cast<std::uint64_t>(st.st_size) : 0, blockGroesse);
    return LesenMitSpeicherpruefung(ws, in, statusPfad);
}

}  // namespace

LeseErgebnis LeseGenotypText(Workspace& ws, std::string_view bytes, const std::string& statusPath) {
    ZeilenLeser in(bytes);
    return LesenMitSpeicherpruefung(ws, in, statusPath);
}

void OeffnenAbgebrochen(Workspace& ws) { ActivarCal(ws); }

}  // namespace dv
