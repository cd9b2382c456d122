#pragma once
// The frame every command-line tool of the program shares around its commands: parsing
// with the report of a bad argument, and the exit status of a command's failure.
#include <CLI/CLI.hpp>

#include <functional>
#include <optional>

namespace dv::cli {

struct InputOptions;

// The genotype data a command reads: FILE and how to read it (--from, --popmap,
// --samples-in-rows), for ReadInput.
void AddInputOptions(CLI::App* cmd, InputOptions& in);

// Parses the command line. Returns the exit status when the tool is done already: 0 after
// --help or --version, 2 after a bad argument (reported on stderr with the usage line of the
// command being parsed and a pointer to its --help); nothing when a command is to run.
std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv);

// Runs the command and gives its exit status; a UsageError is reported with a pointer to
// the command's --help (2), any other exception with its message in UTF-8 (1).
int RunCommand(const CLI::App& app, const CLI::App& command, const std::function<int()>& run);

}  // namespace dv::cli
