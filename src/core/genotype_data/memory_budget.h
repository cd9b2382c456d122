#pragma once
// How much memory a result may take. Before an analysis or the export grid allocates
// anything, its size is computed in 64-bit arithmetic and compared with the budget: the
// limit (set by the program, else the environment variable DORNAVELTIS_MAX_MEMORY, else
// the machine's physical memory) less what the process holds already. A result past the
// budget, or one with more rows than a table can count, is refused with a message that
// names its size, before any table or grid is touched.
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

// The limit in force (bytes), the memory the process holds now (its resident set), and
// what is left of the limit after that.
std::uint64_t MemoryLimit();
std::uint64_t ResidentMemory();
std::uint64_t AvailableMemory();

// A count with its noun in singular and plural ("1 Locus", "2 Loci").
struct Quantity {
    std::uint64_t n;
    const char* singular;
    const char* plural;
};

// Throws Error "Ergebnis zu groß: <zeilen> × <spalten> (<size>) übersteigen ..." when
// bytes exceed the budget or the rows do not fit a table.
void CheckResultSize(Quantity rows, Quantity columns, std::uint64_t bytes);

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
// CheckResultSize does. The allelic structure is counted in by all but the first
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
