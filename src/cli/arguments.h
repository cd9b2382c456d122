#pragma once
// The list arguments of the tool: loci to tick, analyses to run, result columns to export.
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dv {
struct Workspace;
}

namespace dv::cli {

// A bad argument found after the command line was parsed (for instance a locus number
// that the file does not have); the tool prints it with a hint to --help and exits 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Ticks the loci of a list in the locus checklist and runs its click handler, as the
// user's clicks would. The list is "all" (ticks "Alle") or comma-separated items: a
// locus number counted from 1, a range of numbers "2-5", or a locus name. An item of
// digits (or digits-digits, blanks around it allowed) is always a number; any other item
// is a name, matched exactly, or else with blanks trimmed on both sides, and ticks every
// locus of that name.
// The loci are selected in file order whatever the order of the list.
void TickLoci(Workspace& ws, std::string_view list);

// Which analyses to run: one flag per entry of AnalysisEntries() (result_registry.h), in
// its order, the order of the menu "Analyse".
using AnalysisFlags = std::vector<bool>;

// Comma-separated analysis names of the entries (or "all") as flags.
AnalysisFlags ParseAnalyses(std::string_view list);

// Comma-separated column numbers counted from 0, ranges "2-5", or "all", of a grid of
// `count` columns; returned ascending without repeats. A number beyond the grid is a
// UsageError naming the option.
std::vector<int> ParseColumns(std::string_view list, int count, std::string_view option);

}  // namespace dv::cli
