#include "genotype_data/memory_budget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <utility>

#include "genotype_data/errors.h"
#include "genotype_data/workspace.h"

namespace dv {
namespace {

std::atomic<std::uint64_t> gLimit{0};

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// a * b, held at the largest value instead of wrapping.
std::uint64_t Times(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > kMax / a) return kMax;
    return a * b;
}
std::uint64_t Plus(std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; }

std::uint64_t PageSize() {
    const long s = ::sysconf(_SC_PAGESIZE);
    return s > 0 ? static_cast<std::uint64_t>(s) : 4096;
}

std::uint64_t PhysicalMemory() {
    const long pageCount = ::sysconf(_SC_PHYS_PAGES);
    return pageCount > 0 ? Times(static_cast<std::uint64_t>(pageCount), PageSize()) : kMax;
}

// The folder the system's memory figures are read below ("" for the machine's own).
std::mutex gSystemRootMutex;
std::string gSystemRoot;

std::string SystemPath(std::string_view path) {
    const std::lock_guard<std::mutex> lock(gSystemRootMutex);
    return gSystemRoot + std::string(path);
}

// The text of a small file of the system (at most 64 kB); nothing when it cannot be read.
std::optional<std::string> SmallFileText(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return std::nullopt;
    std::string text(1 << 16, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    return text;
}

// The whole number at the start of text (after blanks); nothing for "max" or no digits.
std::optional<std::uint64_t> LeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::uint64_t v = 0;
    const size_t first = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = Plus(Times(v, 10), static_cast<std::uint64_t>(text[i] - '0'));
    if (i == first) return std::nullopt;
    return v;
}

// The number after "key" at the start of a line of text ("MemAvailable:", "inactive_file ").
std::optional<std::uint64_t> NumberAfterKey(std::string_view text, std::string_view key) {
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        if (line.substr(0, key.size()) == key) return LeadingNumber(line.substr(key.size()));
        at = end + 1;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> NumberInFile(const std::string& path) {
    const std::optional<std::string> text = SmallFileText(path);
    return text ? LeadingNumber(*text) : std::nullopt;
}

// A memory control group the process is in and what it allows: its limit, and the room
// left under it (the limit less the group's use, the file pages it could drop not counted
// as used).
struct GroupMemory {
    std::uint64_t limit = kMax;
    std::uint64_t room = kMax;
};

// The limits of the process's memory control groups, of version 2 ("0::/path") and of
// version 1 ("N:memory:/path"), and of every group above them: the tightest. A group the
// process does not see (inside a container) is skipped; the container's own group is the
// root of what it sees.
GroupMemory ControlGroupMemory() {
    GroupMemory tightest;
    const std::optional<std::string> groups = SmallFileText(SystemPath("/proc/self/cgroup"));
    if (!groups) return tightest;
    std::string_view rest = *groups;
    while (!rest.empty()) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        const size_t c1 = line.find(':'), c2 = c1 == std::string_view::npos ? c1 : line.find(':', c1 + 1);
        if (c2 == std::string_view::npos) continue;
        const std::string_view controllers = line.substr(c1 + 1, c2 - c1 - 1);
        const bool v2 = line.substr(0, c1) == "0" && controllers.empty();
        bool memory = false;
        for (size_t a = 0; a <= controllers.size();) {
            const size_t b = std::min(controllers.find(',', a), controllers.size());
            memory |= controllers.substr(a, b - a) == "memory";
            a = b + 1;
        }
        if (!v2 && !memory) continue;
        const std::string mount = v2 ? "/sys/fs/cgroup" : "/sys/fs/cgroup/memory";
        std::string group(line.substr(c2 + 1));
        for (;;) {
            const std::string dir = SystemPath(mount + (group == "/" ? "" : group));
            const auto limit = NumberInFile(dir + (v2 ? "/memory.max" : "/memory.limit_in_bytes"));
            const auto usage = NumberInFile(dir + (v2 ? "/memory.current" : "/memory.usage_in_bytes"));
            if (limit && usage) {
                const std::optional<std::string> stat = SmallFileText(dir + "/memory.stat");
                const std::uint64_t dropable =
                    stat ? NumberAfterKey(*stat, v2 ? "inactive_file " : "total_inactive_file ").value_or(0) : 0;
                const std::uint64_t used = *usage - std::min(*usage, dropable);
                tightest.limit = std::min(tightest.limit, *limit);
                tightest.room = std::min(tightest.room, *limit > used ? *limit - used : 0);
            }
            if (group == "/" || group.empty()) break;
            const size_t slash = group.rfind('/');
            group = slash == 0 || slash == std::string::npos ? "/" : group.substr(0, slash);
        }
    }
    return tightest;
}

// What the system says is available now for new memory (MemAvailable, given in kB):
// the memory free and what it can reclaim at once; nothing where it does not say.
std::optional<std::uint64_t> SystemAvailableMemory() {
    const std::optional<std::string> text = SmallFileText(SystemPath("/proc/meminfo"));
    if (!text) return std::nullopt;
    const auto kilobytes = NumberAfterKey(*text, "MemAvailable:");
    return kilobytes ? std::optional<std::uint64_t>(Times(*kilobytes, 1024)) : std::nullopt;
}

// The limit set by the program or in the environment; nothing when neither is set.
std::optional<std::uint64_t> SetLimit() {
    if (const std::uint64_t g = gLimit.load()) return g;
    if (const char* env = std::getenv("DORNAVELTIS_MAX_MEMORY"); env && *env) {
        const auto g = ParseMemorySize(env);
        if (!g)
            throw Error("DORNAVELTIS_MAX_MEMORY: '" + PrintableText(env) +
                         "' ist keine g\xfcltige Speichergr\xf6\xdf" "e");
        return *g;
    }
    return std::nullopt;
}

// The table of rows and a column count: its number cells and its grid cells, 8 bytes
// each, with the rows and columns of headings.
std::uint64_t TableBytes(std::uint64_t rows, std::uint64_t numberColumns, std::uint64_t gridColumns) {
    return Times(Times(rows, 8), Plus(numberColumns, gridColumns));
}

// The allelic (or genotypic) structure: per population and locus a run, its header entry,
// the index of its grid rows and room reserved ahead, about 100 bytes as measured on
// files of a million small populations; the entries of the alleles come on top.
std::uint64_t StructureBytes(std::uint64_t P, std::uint64_t L) { return Times(Times(P + 1, L + 1), 100); }

const Quantity kLoci{0, "Locus", "Loci"};

Quantity Counted(Quantity a, std::uint64_t n) {
    a.n = n;
    return a;
}

std::string QuantityText(const Quantity& a) {
    return ThousandsText(a.n) + " " + (a.n == 1 ? a.singular : a.plural);
}

// "Ergebnis zu groß: <rows> × <columns>", the start of every refusal of a size.
std::string TooLargeText(const Quantity& rows, const Quantity& columns) {
    return "Ergebnis zu gro\xdf: " + QuantityText(rows) + " \xd7 " + QuantityText(columns);
}

std::mutex gOutputRoomMutex;
OutputRoom gOutputRoom;

// The fewest bytes a grid's row of text takes: a text cell (a name, a pair's number) at
// least one character, a number cell at least the digits of the number format, each cell
// followed by its separator or the line end.
std::uint64_t RowTextBytes(const Workspace& ws, std::uint64_t textColumns, std::uint64_t numberColumns) {
    const size_t point = ws.FormatMuster.find('.');
    const std::uint64_t places = point == std::string::npos ? 0 : ws.FormatMuster.size() - point - 1;
    const std::uint64_t number = places > 0 ? places + 2 : 1;  // "0.12345", "1"
    return Plus(Times(textColumns, 2), Times(numberColumns, number + 1));
}

}  // namespace

void SetMemoryLimit(std::uint64_t bytes) { gLimit.store(bytes); }

std::optional<std::uint64_t> ParseMemorySize(std::string_view t) {
    size_t i = 0;
    std::uint64_t v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        const std::uint64_t z = static_cast<std::uint64_t>(t[i] - '0');
        if (v > (kMax - z) / 10) return std::nullopt;
        v = v * 10 + z;
    }
    if (i == 0) return std::nullopt;
    std::string_view rest = t.substr(i);
    int exponent = 0;
    if (!rest.empty()) {
        static constexpr std::string_view kPrefixes = "KMGT";
        const size_t s = kPrefixes.find(static_cast<char>(rest[0] & ~0x20));
        if (s == std::string_view::npos) return std::nullopt;
        exponent = static_cast<int>(s) + 1;
        rest.remove_prefix(1);
        if (rest != "" && rest != "B" && rest != "b" && rest != "iB") return std::nullopt;
    }
    for (int k = 0; k < exponent; ++k) {
        if (v > kMax / 1024) return std::nullopt;
        v *= 1024;
    }
    if (v == 0) return std::nullopt;
    return v;
}

namespace {

// The process's address space and its resident set (bytes), from /proc/self/statm.
struct ProcessMemory {
    std::uint64_t addressSpace = 0, resident = 0;
};

ProcessMemory ProcessMemoryNow() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return {};
    unsigned long long total = 0, resident = 0;
    const int n = std::fscanf(f, "%llu %llu", &total, &resident);
    std::fclose(f);
    if (n != 2) return {};
    return {Times(total, PageSize()), Times(resident, PageSize())};
}

// What the limit of the address space (ulimit -v) leaves the process; kMax without one.
std::uint64_t AddressSpaceRoom() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMax;
    const std::uint64_t used = ProcessMemoryNow().addressSpace;
    return limit.rlim_cur > used ? static_cast<std::uint64_t>(limit.rlim_cur) - used : 0;
}

}  // namespace

std::uint64_t ResidentMemory() { return ProcessMemoryNow().resident; }

std::uint64_t MemoryLimit() {
    if (const auto set = SetLimit()) return *set;
    return std::min(PhysicalMemory(), ControlGroupMemory().limit);
}

std::uint64_t AvailableMemory() {
    if (const auto set = SetLimit()) {
        const std::uint64_t held = ResidentMemory();
        return *set > held ? *set - held : 0;
    }
    // What the system has for new memory does not count what this process holds already.
    const std::uint64_t system = SystemAvailableMemory().value_or(PhysicalMemory() - std::min(PhysicalMemory(), ResidentMemory()));
    return std::min({system, ControlGroupMemory().room, AddressSpaceRoom()});
}

void SetSystemMemoryRoot(std::string root) {
    const std::lock_guard<std::mutex> lock(gSystemRootMutex);
    gSystemRoot = std::move(root);
}

void CheckResultSize(Quantity rows, Quantity columns, std::uint64_t bytes) {
    const std::string what = TooLargeText(rows, columns);
    const std::uint64_t available = AvailableMemory();
    if (bytes > available)
        throw Error(what + " (" + SizeText(bytes) + ") \xfc" "bersteigen den verf\xfcgbaren Arbeitsspeicher (" +
                     SizeText(available) + ")");
    // A table counts its rows (and columns) in 32 bits, headings and one spare row included.
    constexpr std::uint64_t kMaxRows = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) - 4;
    if (rows.n > kMaxRows || columns.n > kMaxRows)
        throw Error(what + " \xfc" "bersteigen die gr\xf6\xdfte Zeilenzahl einer Tabelle (" + ThousandsText(kMaxRows) +
                     ")");
}

void SetOutputRoom(const OutputRoom& room) {
    const std::lock_guard<std::mutex> lock(gOutputRoomMutex);
    gOutputRoom = room;
}

void CheckOutputSize(Quantity rows, Quantity columns, std::uint64_t gridBytes, std::uint64_t grids) {
    OutputRoom room;
    {
        const std::lock_guard<std::mutex> lock(gOutputRoomMutex);
        room = gOutputRoom;
    }
    const std::uint64_t total = Times(gridBytes, grids);
    const std::uint64_t inOneFile = room.filePerGrid ? gridBytes : total;
    const auto refuse = [&](std::uint64_t bytes, const char* where, std::uint64_t roomBytes) {
        throw Error(TooLargeText(rows, columns) + " (mindestens " + SizeText(bytes) + " Text) \xfc" "bersteigen " +
                     where + " (" + SizeText(roomBytes) + ")");
    };
    // Past both: the tighter of the two is named.
    const bool overDisk = total > room.disk, overFile = inOneFile > room.file;
    if (overFile && (!overDisk || room.file <= room.disk))
        refuse(inOneFile, "die erlaubte Dateigr\xf6\xdf" "e", room.file);
    if (overDisk) refuse(total, "den freien Speicherplatz der Ausgabe", room.disk);
}

namespace {

struct Extent {
    std::uint64_t P, L;
    Quantity pops;
    std::uint64_t structure;  // the allelic structure computed first, where it is not current
};

Extent ExtentOf(const Workspace& ws) {
    const std::uint64_t P = ws.populationCount() > 0 ? static_cast<std::uint64_t>(ws.populationCount()) : 0;
    const std::uint64_t L = ws.AuswahlAnzahl > 0 ? static_cast<std::uint64_t>(ws.AuswahlAnzahl) : 0;
    const bool structureMissing = ws.RechenStand != kStructureCurrent;
    return {P, L, {P, "Population", "Populationen"}, structureMissing ? StructureBytes(P, L) : 0};
}

void CheckLocusTables(const Workspace& ws, std::uint64_t tables) {
    const Extent e = ExtentOf(ws);
    CheckResultSize(e.pops, Counted(kLoci, e.L), Plus(e.structure, Times(tables, TableBytes(e.P + 1, e.L + 1, e.L + 2))));
    // Per grid a row of each population: its name and a number per locus (and the mean).
    CheckOutputSize(e.pops, Counted(kLoci, e.L), Times(e.P, RowTextBytes(ws, 1, e.L)), tables);
}

}  // namespace

void CheckStructureSize(const Workspace& ws) {
    const Extent e = ExtentOf(ws);
    CheckResultSize(e.pops, Counted(kLoci, e.L), StructureBytes(e.P, e.L));
    // A row of each population and locus: its name, and the frequency and the count of an
    // allele at least.
    CheckOutputSize(e.pops, Counted(kLoci, e.L), Times(Times(e.P, e.L + 1), RowTextBytes(ws, 3, 0)), 1);
}

void CheckLocusTableSize(const Workspace& ws) { CheckLocusTables(ws, 1); }

void CheckTwoLocusTablesSize(const Workspace& ws) { CheckLocusTables(ws, 2); }

void CheckPairTableSize(const Workspace& ws) {
    const Extent e = ExtentOf(ws);
    const std::uint64_t P = e.P, L = e.L;
    const std::uint64_t Q = P > 1 ? P * (P - 1) / 2 : 0;  // P < 2^31: no overflow
    // The pair table with its means and the grid, and which population has data at
    // which locus.
    const std::uint64_t bytes = Plus(Plus(e.structure, TableBytes(Q + 1, L + 2, L + 4)), Times(P + 1, L + 1));
    const Quantity pairs{Q, "Populationspaar", "Populationspaare"};
    CheckResultSize(pairs, Counted(kLoci, L), bytes);
    // A row of each pair: its number, the two names, the mean and a number per locus.
    CheckOutputSize(pairs, Counted(kLoci, L), Times(Q, RowTextBytes(ws, 3, L + 1)), 1);
}

std::string OutOfMemoryMessage(std::string_view what) {
    std::string s = "Zu wenig Arbeitsspeicher";
    if (!what.empty()) {
        s += " (";
        s += what;
        s += ')';
    }
    return s;
}

std::string ThousandsText(std::uint64_t n) {
    std::string digits = std::to_string(n);
    std::string s;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) s += '.';
        s += digits[i];
    }
    return s;
}

std::string SizeText(std::uint64_t bytes) {
    static const char* const kUnits[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1000) return std::to_string(bytes) + " Bytes";
    double v = static_cast<double>(bytes) / 1000;
    int e = 0;
    while (v >= 999.95 && e < 5) {
        v /= 1000;
        ++e;
    }
    // One decimal, written with a comma whatever the locale.
    const std::uint64_t tenths = static_cast<std::uint64_t>(v * 10 + 0.5);
    const std::string s = std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
    return s + " " + kUnits[e];
}

}  // namespace dv
