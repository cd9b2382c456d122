#pragma once
// What the ways of running "analyse" share: running an analysis of the list of results, the
// reports on stderr and the output folder; and "analyse --layout long --stream", which
// reads the file in blocks of loci.
#include <array>
#include <exception>
#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/table_output.h"
#include "export/result_registry.h"
#include "genotype_data/workspace.h"

namespace dv::cli {

// One line on stderr: "<what>: <message>", the message turned from Windows-1252 into
// UTF-8 (the context is the user's own text, a path or an option, and stays as given).
void Report(std::string_view context, std::string_view cp1252Message);
// Writes the text as it is, NUL bytes and all (every message goes out by its length,
// never as a C string).
void WriteToStderr(std::string_view text);
// The tool's own failures of its folders and writes, in its language with the system's
// reason: "cannot write DIR/x.tsv: No space left on device". The messages of the
// reader and the analyses stay the German ones the window shows.
void ReportCannotWrite(std::string_view target, int err);
// Reports a failed file operation (a dv::Error with its system error number, or a
// std::system_error) as ReportCannotWrite does; false, reporting nothing, for any other
// failure.
bool ReportFailedWrite(std::string_view path, const std::exception& e);

// Runs one analysis of the list of results (its menu handler); a failure is reported under
// the analysis's name.
bool RunAnalysis(Workspace& ws, const AnalysisEntry& a);
bool RunAnalysis(Workspace& ws, MenuAnalysis id);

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
