#pragma once
// How much memory a result may take. Before an analysis or the export grid allocates
// anything, its size is computed in 64-bit arithmetic and compared with the budget: the
// limit set by the program (else the environment variable DORNAVELTIS_MAX_MEMORY) less
// what the process holds already; with neither, the memory the system has available now
// (MemAvailable of /proc/meminfo, and at most the room left under the limits of the
// process's memory control groups). A result past the budget, or one with more rows than
// a table can count, is refused with a message that names its size, before any table or
// grid is touched. Where the program writes the grids' text out, the fewest bytes that
// text takes is compared with the room there (OutputRoom) the same way.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dv {

struct Workspace;

// The limit set by the program (the command-line option --max-memory); 0 removes it, so
// the environment or the physical memory applies again.
void SetMemoryLimit(std::uint64_t bytes);

// A memory size as written by a user: a whole number of bytes, optionally followed by
// K, M, G or T (binary multiples, "KB"/"KiB" alike). Nothing for any other text, for 0
// and for a size past 2^64.
std::optional<std::uint64_t> ParseMemorySize(std::string_view text);

// The limit in force (bytes): the one set, else the physical memory or a control
// group's limit, the smaller; the memory the process holds now (its resident set); and
// what a result may take now: what is left of a set limit after what the process holds,
// else what the system has available (which does not count what the process holds).
std::uint64_t MemoryLimit();
std::uint64_t ResidentMemory();
std::uint64_t AvailableMemory();

// The folder below which the system's figures are read ("/proc/meminfo",
// "/proc/self/cgroup", "/sys/fs/cgroup/..."), for tests that give their own; "" for the
// machine's.
void SetSystemMemoryRoot(std::string root);

// A count with its noun in singular and plural ("1 Locus", "2 Loci").
struct Quantity {
    std::uint64_t n;
    const char* singular;
    const char* plural;
};

// Throws Error "Ergebnis zu groÃŸ: <zeilen> Ã— <spalten> (<size>) Ã¼bersteigen ..." when
// bytes exceed the budget or the rows do not fit a table.
void CheckResultSize(Quantity rows, Quantity columns, std::uint64_t bytes);

// How much text fits where the grids are written: the free space of the disk, and the
// size a file may reach (the file size limit, less what the file holds where the text is
// added to it); kUnbounded where nothing bounds it (the window; a pipe or a terminal,
// which take the text row by row as it is written). filePerGrid: each grid is a file of
// its own, else every grid goes into the one file.
inline constexpr std::uint64_t kUnbounded = ~std::uint64_t{0};
struct OutputRoom {
    std::uint64_t disk = kUnbounded;
    std::uint64_t file = kUnbounded;
    bool filePerGrid = false;
};
// The room the size estimates check the grids' text against from now on (the CLI's grid
// layout sets it before each analysis); OutputRoom{} lifts it.
void SetOutputRoom(const OutputRoom& room);
// Throws Error "Ergebnis zu groß: <zeilen> × <spalten> (mindestens <size> Text)
// übersteigen den freien Speicherplatz der Ausgabe (<room>)" when grids of gridBytes each
// exceed the disk's room, "... übersteigen die erlaubte Dateigröße (<room>)" when a file
// would exceed the size a file may reach.
void CheckOutputSize(Quantity rows, Quantity columns, std::uint64_t gridBytes, std::uint64_t grids);

// The analyses of the menu "Analyse", by the item that starts them: the ids of their
// entries in the list of results (export/result_registry.h), which holds their names and
// size estimates.
enum class MenuAnalysis { AllelStruktur, GenotypStruktur, Diversity, Heterozygosity, Distance, Differentiation };
// The menu caption of an analysis (from its entry).
const char* AnalysisCaption(MenuAnalysis a);
// The size check of an analysis on the current data and selection, as its entry estimates
// it (the allelic structure included where the analysis has to compute it first).
void CheckAnalysisSize(const Workspace& ws, MenuAnalysis a);

// The size estimates the entries name, on the current data and selection; each throws as
// CheckResultSize does, and as CheckOutputSize does for the text of its grids. The allelic structure is counted in by all but the first
// where it is not current.
void CheckStructureSize(const Workspace& ws);       // a structure table
void CheckLocusTableSize(const Workspace& ws);      // one table per population and locus
void CheckTwoLocusTablesSize(const Workspace& ws);  // two of them (Ha and He)
void CheckPairTableSize(const Workspace& ws);       // the table per pair and locus (do)

// The message for memory that ran out during what: "Zu wenig Arbeitsspeicher (was)";
// just "Zu wenig Arbeitsspeicher" when what is empty.
std::string OutOfMemoryMessage(std::string_view what);

// A size in bytes as the messages show it: "68,7 GB", "512,0 MB", "900 Bytes".
std::string SizeText(std::uint64_t bytes);
// A whole number with dots between groups of three digits: "8.590.000.128".
std::string ThousandsText(std::uint64_t n);

}  // namespace dv
