#pragma once
// The three commands of the tool. Each returns the exit status: 0 done, 1 a failure of
// the data or of an operation (its message is on stderr), and throws UsageError for an
// argument that turns out bad only once the file is read (exit status 2).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/table_output.h"
#include "export/distance_matrix_formats.h"
#include "import/import.h"

namespace dv {
struct Workspace;
}

namespace dv::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Highest number of decimal places the tool accepts (every place adds a byte to every
// number shown; 18 significant digits are all a number has).
inline constexpr int kMaxDecimals = 100;

// Where the genotype data come from: every command that reads a genotype file takes
// these options and reads through ReadInput.
struct InputOptions {
    std::string file;
    std::string from;            // own, dosage, vcf, genodive, spagedi; empty: recognised from the content
    std::string popmap;          // population map, empty for none
    bool samplesInRows = false;  // dosage matrix with one row per sample
    std::optional<std::uint64_t> maxMemory;  // --max-memory: the limit of the results' memory
};

struct TablesOptions {
    InputOptions input;
    Format format = Format::Text;
};
// Reads the genotype data as the menu "Oeffnen" does; a file of another format is first
// converted in memory into the own format. Warnings go to stderr; a failure is reported
// on stderr and gives false; options that do not fit the format throw UsageError.
// legend: when given, receives the allele legend of a converted file (empty for the own format).
bool ReadInput(Workspace& ws, const InputOptions& in, std::vector<import::LegendEntry>* legend = nullptr);
// Sets the decimal places as the spin edit does and ticks the loci as clicks on the
// locus checklist do. False (reported) when no locus ends up selected.
bool SelectLoci(Workspace& ws, const std::string& loci, int decimals, const std::string& path);

// Reads the file and prints the sample table and the population table.
int RunTables(const TablesOptions& o);

struct AnalyseOptions {
    InputOptions input;
    std::string loci = "all";
    int decimals = 5;
    std::string only = "all";
    Format format = Format::Text;
    std::string outputDir;  // empty: everything to standard output
    // Layout::Long writes tidy tables (TSV or CSV) from the result tables instead of the
    // grids; their numbers are in the shortest round-trip form unless decimalsGiven.
    enum class Layout { Grid, Long } layout = Layout::Grid;
    bool decimalsGiven = false;
    // --stream: the long layout from a file read in blocks of loci (analyse_support.h);
    // streamBlock loci per block, 0 for the default size.
    bool stream = false;
    int streamBlock = 0;
};
// Reads the file, selects the loci, runs the chosen analyses in menu order and prints
// the grid(s) of each, or in the long layout their tidy tables and the summaries.
int RunAnalyse(const AnalyseOptions& o);

struct DistanceOptions {
    InputOptions input;
    std::string loci = "all";
    std::optional<int> decimals;  // default: tidy number form for tsv, 6 places otherwise
    MatrixFormat matrix = MatrixFormat::Tsv;
    std::string output = "-";  // "-" for standard output
};
// Runs the distance analysis and writes the matrix of the mean do of every pair.
int RunDistance(const DistanceOptions& o);

struct ExportOptions {
    InputOptions input;
    std::string loci = "all";
    int decimals = 5;
    std::string output;  // "-" for standard output
    // First page of the export dialog: one result and its columns.
    std::optional<std::string> result;
    std::optional<std::string> columns;
    // Second page: columns of the diversity, Ha and He grids.
    std::optional<std::string> diversity;
    std::optional<std::string> ha;
    std::optional<std::string> he;
};
// Runs the analyses the export needs, ticks the columns in the export lists, accepts
// them into the export grid and writes the export file.
int RunExport(const ExportOptions& o);

struct ConvertOptions {
    InputOptions input;
    std::string output;
    std::string legend;  // TSV of the allele legend, empty for none
};
// Converts a file into the own genotype file (and writes its allele legend).
int RunConvert(const ConvertOptions& o);

struct StatsOptions {
    InputOptions input;
    std::string loci = "all";
    std::string weights = "equal";
    int bootstrap = 0;
    int permutations = 0;
    std::uint32_t seed = 1;
    Format format = Format::Tsv;
    std::string outputDir;  // empty: everything to standard output
};
// Reads the file, selects the loci and writes the tables of Dj, δ, the pairs' mean do and
// gametic heterozygosity, with bootstrap intervals and permutation p-values when asked.
int RunStats(const StatsOptions& o);

struct TreeOptions {
    InputOptions input;
    std::string loci = "all";
    std::string method = "upgma";
    int bootstrap = 0;
    std::uint32_t seed = 1;
    std::string output = "-";
};
// Reads the file, selects the loci and writes the Newick tree of the mean do.
int RunTree(const TreeOptions& o);

}  // namespace dv::cli
