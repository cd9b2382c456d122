#pragma once
// What the ways of running "analyse" share: the analyses by their menu handlers and the
// result grids each fills, the reports on stderr and the output folder; and "analyse
// --layout long --stream", which reads the file in blocks of loci.
#include <array>
#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/table_output.h"
#include "genotype_data/workspace.h"

namespace dv::cli {

// One line on stderr: "<what>: <message>", the message turned from Windows-1252 into
// UTF-8 (the context is the user's own text, a path or an option, and stays as given).
void Report(std::string_view context, std::string_view cp1252Message);

// A grid the tool prints, with its block name and its result number (export_lists.h),
// which names its tidy table.
struct Block {
    const char* name;
    TextTable Workspace::*grid;
    int result;
};

struct AnalysisDef {
    void (*run)(Workspace&);
    std::array<Block, 2> blocks;
    int blockCount;
};

// The menu handlers, in menu order (indexed by Analysis), and the grids each fills.
const std::array<AnalysisDef, kAnalysisCount>& Analyses();

// Runs one menu handler; a failure is reported under the analysis's name.
bool RunAnalysis(Workspace& ws, Analysis a);

// DIR/NAME.EXT
std::string PathIn(const std::string& dir, const char* name, const char* extension);
// Creates the folder of --output-dir (nothing to do without one). False (reported) when it
// cannot be made.
bool MakeOutputDir(const std::string& dir);
// Flushes standard output; false (reported) when writing failed.
bool FinishStdout(Sink& out);

// "analyse --layout long --stream": the tidy tables of a file of the own format read in
// blocks of loci, each block's rows written as the block is done, the summaries over all
// blocks at the end. Memory holds one block, whatever the number of loci.
int RunAnalyseStream(const AnalyseOptions& o);

}  // namespace dv::cli
