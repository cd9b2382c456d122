#include "genotype_data/memory_budget.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>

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

std::uint64_t ResidentMemory() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long total = 0, resident = 0;
    const int n = std::fscanf(f, "%llu %llu", &total, &resident);
    std::fclose(f);
    return n == 2 ? Times(resident, PageSize()) : 0;
}

std::uint64_t MemoryLimit() {
    if (const std::uint64_t g = gLimit.load()) return g;
    if (const char* env = std::getenv("DORNAVELTIS_MAX_MEMORY"); env && *env) {
        const auto g = ParseMemorySize(env);
        if (!g)
            throw Error("DORNAVELTIS_MAX_MEMORY: '" + PrintableText(env) +
                         "' ist keine g\xfcltige Speichergr\xf6\xdf" "e");
        return *g;
    }
    return PhysicalMemory();
}

std::uint64_t AvailableMemory() {
    const std::uint64_t limit = MemoryLimit();
    const std::uint64_t held = ResidentMemory();
    return limit > held ? limit - held : 0;
}

void CheckResultSize(Quantity rows, Quantity columns, std::uint64_t bytes) {
    const std::string what = "Ergebnis zu gro\xdf: " + QuantityText(rows) + " \xd7 " + QuantityText(columns);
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
}

}  // namespace

void CheckStructureSize(const Workspace& ws) {
    const Extent e = ExtentOf(ws);
    CheckResultSize(e.pops, Counted(kLoci, e.L), StructureBytes(e.P, e.L));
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
    CheckResultSize({Q, "Populationspaar", "Populationspaare"}, Counted(kLoci, L), bytes);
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
