/*
 * Declares the input options on a command, parses the command line and runs the chosen command,
 * turning failures into a message on standard error and an exit code. Parsing fills the
 * InputOptions through the references bound beforehand, so the options are added before
 * ParseCommandLine. Exceptions from the parse end in ParseCommandLine, and standard exceptions
 * from the command's work in RunCommand.
 */
#include "cli/tool_main.h"

#include <exception>
#include <iostream>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/table_output.h"
#include "genotype_data/errors.h"
#include "genotype_data/memory_budget.h"

namespace dv::cli {

// The options and the --max-memory callback keep references to in, so it must outlive the parse
// and not move.
void AddInputOptions(CLI::App* cmd, InputOptions& in) {
    cmd->add_option("FILE", in.file,
                    "Genotype data file: the own format, a dosage matrix, VCF/BCF (plain, gzip or bgzip), "
                    "GenoDive or SPAGeDi; recognised from its content")
        ->required();
    cmd->add_option("--from", in.from, "Read FILE as this format instead of recognising it")
        ->check(CLI::IsMember({"own", "dosage", "vcf", "genodive", "spagedi"}));
    cmd->add_option("--popmap", in.popmap,
                    "Population map: one SAMPLE<TAB>POPULATION (or SAMPLE,POPULATION) pair per line; "
                    "without it a VCF or dosage file is one population named after the file");
    cmd->add_flag("--samples-in-rows", in.samplesInRows,
                  "Dosage matrix with one row per sample and one column per marker");
    cmd->add_option_function<std::string>(
           "--max-memory",
           [&in](const std::string& v) {
               const auto bytes = ParseMemorySize(v);
               // ValidationError is a ParseError, so a bad size is reported by ParseCommandLine
               // like any other usage mistake.
               if (!bytes) throw CLI::ValidationError("--max-memory", "'" + v + "' is not a memory size");
               in.maxMemory = *bytes;
           },
           "Memory the results may take, e.g. 512M or 4G (K, M, G, T: binary multiples); an analysis "
           "or export that would need more stops with a message. Default: DORNAVELTIS_MAX_MEMORY, "
           "else the memory the system has available.")
        ->type_name("SIZE");
}

// Returns nothing when the parse succeeded and the caller can go on, else the exit code to end
// with.
std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 signals these by exceptions too, with exit code 0; exit() prints their text.
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        // The message, the usage line of the command that was being parsed and a pointer
        // to its --help.
        const auto chosen = app.get_subcommands();
        // With no subcommand parsed yet, the message and usage are those of the tool itself.
        const CLI::App* where = chosen.empty() ? &app : chosen.front();
        const std::string name = chosen.empty() ? app.get_name() : app.get_name() + " " + where->get_name();
        std::cerr << name << ": " << e.what() << "\n"
                  << CLI::Formatter().make_usage(where, name) << "Run '" << name << " --help' for details.\n";
        return kExitUsage;
    }
    return std::nullopt;
}

// Returns the command's own result unless it throws. The bad_alloc handler must stand before the
// one for std::exception, its base class, or it would never be reached.
int RunCommand(const CLI::App& app, const CLI::App& command, const std::function<int()>& run) {
    try {
        return run();
    } catch (const UsageError& e) {
        std::cerr << app.get_name() << " " << command.get_name() << ": " << e.what() << "\n"
                  << "Run '" << app.get_name() << " " << command.get_name() << " --help' for usage.\n";
        return kExitUsage;
    } catch (const std::bad_alloc&) {
        std::cerr << app.get_name() << ": " << ToUtf8(OutOfMemoryMessage("")) << "\n";
        return kExitFailure;
    } catch (const std::exception& e) {
        std::cerr << app.get_name() << ": " << ToUtf8(e.what()) << "\n";
        return kExitFailure;
    }
}

}  // namespace dv::cli
