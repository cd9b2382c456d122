#include "cli/tool_main.h"

#include <exception>
#include <iostream>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/table_output.h"

namespace dv::cli {

std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        // The message, the usage line of the command that was being parsed and a pointer
        // to its --help.
        const auto chosen = app.get_subcommands();
        const CLI::App* where = chosen.empty() ? &app : chosen.front();
        const std::string name = chosen.empty() ? app.get_name() : app.get_name() + " " + where->get_name();
        std::cerr << name << ": " << e.what() << "\n"
                  << CLI::Formatter().make_usage(where, name) << "Run '" << name << " --help' for details.\n";
        return kExitUsage;
    }
    return std::nullopt;
}

int RunCommand(const CLI::App& app, const CLI::App& command, const std::function<int()>& run) {
    try {
        return run();
    } catch (const UsageError& e) {
        std::cerr << app.get_name() << " " << command.get_name() << ": " << e.what() << "\n"
                  << "Run '" << app.get_name() << " " << command.get_name() << " --help' for usage.\n";
        return kExitUsage;
    } catch (const std::exception& e) {
        std::cerr << app.get_name() << ": " << ToUtf8(e.what()) << "\n";
        return kExitFailure;
    }
}

}  // namespace dv::cli
