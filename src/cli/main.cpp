// dornaveltis-cli: the analyses of tetraploid genotype data without the desktop program,
// for scripts, pipelines and large files. It reads a genotype data file as the menu
// "Oeffnen" does, ticks loci as clicks on the locus list do, runs the menu handlers of
// the analyses and prints the grids the main window would show, or writes the export
// file the export dialog would write.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <string>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/table_output.h"
#include "cli/tool_main.h"
#include "export/result_registry.h"

namespace {

using dv::cli::Format;

// Words accepted after --format and the values they stand for. The same map feeds the IsMember
// check while parsing and the lookup in run(), so a word that passes the check is also found
// there; a new format is added here and in the help texts, which spell the words out by hand.
const std::map<std::string, Format> kFormats = {{"text", Format::Text}, {"tsv", Format::Tsv}, {"csv", Format::Csv}};

// Used by the commands that declare --format through AddFormatOption; stats has its own text
// because it accepts fewer words.
const char* const kFormatHelp =
    "Output format: text (aligned columns), tsv or csv. All output is UTF-8.";

const char* const kFormatsFooter = R"TXT(
Formats:
  text  Aligned columns for people, a title line "NAME (C columns, R rows)" per grid
        and a blank line between grids; a tab, CR or LF in a cell shows as \t, \r, \n.
  tsv   Per grid a line "## NAME C R" (C columns, R rows), then exactly R lines of C
        tab-separated cells, the heading row first. Inside a cell a backslash, tab, CR
        or LF is written as \\, \t, \r or \n. LF line ends.
  csv   Per grid a record "## NAME C R", then exactly R records of C fields
        (RFC 4180: fields with a comma, quote, CR or LF are quoted and their quotes
        doubled; CRLF line ends). A record of one empty field is written as "".
  The counts in the "##" line tell a reader where each grid ends.

Exit status: 0 done; 1 the file or an analysis failed (message on stderr);
2 bad arguments.)TXT";

// Appended directly to kFormatsFooter: the two line breaks at its start end that text's last line
// and leave one blank line. In the "##" line R counts the header row, so an allele-frequencies
// table of 12 values is announced as "## allele-frequencies 5 13".
const char* const kLongFooter = R"TXT(

Long layout (--layout long): tidy tables, one row per value of a grid and a header row;
NA where the grid shows the no-data marker -1. Numbers are written in the shortest form
that reads back to the same double, or with --decimals N rounded as the grids round.
On standard output each table follows a line "## NAME C R" (R lines after it, the header
row included); with --output-dir each goes to DIR/NAME.tsv or .csv.
  allele-frequencies    population, locus, allele, count, frequency
  genotype-frequencies  population, locus, genotype, count, frequency
  diversity, ha, he     population, locus, diversity | ha | he
  distance              population_i, population_j, locus, do
  differentiation       population, locus, dj
  population-summary    population, samples, mean_diversity, mean_ha, mean_he
                        (the means of the analyses run)
  pair-summary          population_i, population_j, mean_do, loci

Streaming (--layout long --stream): for files larger than memory. FILE, a regular file
of the own format, is read in blocks of loci (--stream-block N loci each; by default
as many as take about 100 MB of memory) and each block's rows are written before
the next block is read, so memory holds one block whatever the number of loci. The
tables hold the same rows as without --stream, block by block instead of population by
population; the summaries come last and hold the same numbers. On standard output each
block's part of a table is a section of its own with its "## NAME C R" line and header
row, so a table may come in several sections; with --output-dir each table is one file.
The first failure ends the run (exit status 1) and leaves no file of --output-dir.)TXT";

// Words accepted after --matrix, used for the check and for the lookup in DistanceCommand::run().
// The option's help and kMatrixFooter list the formats by hand, so a new entry here needs a line
// in both.
const std::map<std::string, dv::MatrixFormat> kMatrixFormats = {
    {"tsv", dv::MatrixFormat::Tsv},
    {"phylip", dv::MatrixFormat::Phylip},
    {"phylip-strict", dv::MatrixFormat::PhylipStrict},
    {"mega", dv::MatrixFormat::Mega},
    {"nexus", dv::MatrixFormat::Nexus}};

// Cutting to 10 characters is what makes names collide most easily: Population_North and
// Population_South both become "Population", so an ending has to tell them apart.
const char* const kMatrixFooter = R"TXT(
Matrix formats (UTF-8, LF line ends):
  tsv            header row (empty first cell, the names), one row per population;
                 NA for a pair without a mean
  phylip         the count, then a row per population: name, blank, distances
                 (relaxed PHYLIP; blanks and control characters in names become _)
  phylip-strict  names cut or padded to exactly 10 characters
  mega           MEGA distance file, lower-left triangle; ? for a missing mean
  nexus          TAXA and DISTANCES blocks (TRIANGLE=BOTH); ? for a missing mean
Names that collide (phylip after the replacement, phylip-strict after cutting) get
an ending ~2, ~3, ...; a warning on stderr lists every renaming. PHYLIP holds no
missing distance: a pair without any locus with data for both ends the command with
exit status 1, a message naming the pair and no output.

Exit status: 0 done; 1 the file or the analysis failed, or the matrix cannot be
written (message on stderr); 2 bad arguments.)TXT";

// The compiler joins the adjacent pieces into one string, so the space at the end of a piece is
// what separates the words across the break.
const char* const kLociHelp =
    "Loci to analyse: all (ticks \"Alle\"), or comma-separated locus numbers counted from 1, "
    "ranges such as 2-5, and locus names (an item of digits is always a number). Loci are "
    "analysed in file order whatever the order of the list.";

// The upper limit is written out here, while the check in AddDecimalsOption takes it from
// kMaxDecimals; a change of the constant has to be repeated in this text and in the help of the
// distance command's own --decimals.
const char* const kDecimalsHelp = "Decimal places of every number shown (0 to 100).";

// The upper end is 2^32 - 1, the largest std::uint32_t, which is the type the seed is parsed into;
// that is why AddSeedOption adds no range check of its own.
const char* const kSeedHelp = "Seed of the random numbers (0 to 4294967295)";

// The options several commands share, declared alike wherever they stand.
void AddLociOption(CLI::App* cmd, std::string& loci) {
    // The option keeps a reference to loci and writes to it during parsing, so the variable must
    // outlive the parse. The default shown in the help is read at this moment: a value assigned
    // after the declaration would not appear there.
    cmd->add_option("--loci", loci, kLociHelp)->capture_default_str();
}

void AddDecimalsOption(CLI::App* cmd, int& decimals) {
    // Range includes both ends, so 0 and 100 are accepted; anything outside ends the parse before
    // a file is opened.
    cmd->add_option("--decimals", decimals, kDecimalsHelp)
        ->check(CLI::Range(0, dv::cli::kMaxDecimals))
        ->capture_default_str();
}

void AddFormatOption(CLI::App* cmd, std::string& format) {
    // Binds the word typed, not the Format value: run() translates it through kFormats afterwards.
    // IsMember looks at the map's keys only.
    cmd->add_option("--format", format, kFormatHelp)->check(CLI::IsMember(kFormats))->capture_default_str();
}

void AddSeedOption(CLI::App* cmd, std::uint32_t& seed) {
    // The default is shown in the help, so a user can see which seed a run without --seed uses and
    // repeat that run.
    cmd->add_option("--seed", seed, kSeedHelp)->capture_default_str();
}

// Each command of the tool: declare() adds it and its options to the tool, run() turns
// what was parsed into the command's options and runs it (only after parsing, and only
// for the command given). Every command reads a genotype data file: FILE and the options
// of its reading come first.
template <class Options>
struct Command {
    // The declared options refer to the members of this object, so it must stay where it is from
    // declare() until run() is over. A copy made after declare() would not receive the parsed
    // values.
    Options options;
    // Null until add() has run. The app owns the subcommand; the pointer is kept to declare
    // further options, to ask which were given and to let main recognise the command used.
    CLI::App* command = nullptr;

    // Has to be the first call in declare(), since the option calls after it go through the
    // pointer set here. The input options are declared before the command's own, which puts them
    // first in its help.
    void add(CLI::App& app, const char* name, const std::string& description) {
        command = app.add_subcommand(name, description);
        dv::cli::AddInputOptions(command, options.input);
    }
};

struct TablesCommand : Command<dv::cli::TablesOptions> {
    // The default is a key of kFormats, as the lookup in run() requires even when --format is not
    // given.
    std::string format = "text";

    void declare(CLI::App& app) {
        add(app, "tables",
            "Read a genotype data file and print its sample table and population table "
            "(blocks \"samples\" and \"populations\").");
        AddFormatOption(command, format);
        command->footer(kFormatsFooter);
    }
    int run() {
        // at() cannot throw here: the word is either the default or one that IsMember has let
        // through, and both are keys of the map.
        options.format = kFormats.at(format);
        return dv::cli::RunTables(options);
    }
};

// The command with the most dependencies between options. Single values are checked while parsing;
// combinations are judged in run(), before RunAnalyse is called, so a wrong combination is
// reported without reading the file.
struct AnalyseCommand : Command<dv::cli::AnalyseOptions> {
    std::string format = "text";
    std::string layout = "grid";
    // Kept to ask whether --stream-block was typed. The app owns the option.
    CLI::Option* streamBlock = nullptr;

    void declare(CLI::App& app) {
        // The list of outputs is fetched when the command is declared, so the help follows the
        // registry and needs no edit here when an analysis is added.
        add(app, "analyse",
            "Read a genotype data file, select loci and run analyses in menu order, printing each result grid: " +
                dv::AnalysisOutputList() + ".");
        AddLociOption(command, options.loci);
        AddDecimalsOption(command, options.decimals);
        // Takes a comma-separated list, so an IsMember check on the whole text would refuse valid
        // input such as two names; the text goes on to RunAnalyse as typed.
        command->add_option("--only", options.only,
                            "Analyses to run, comma-separated: " + dv::AnalysisNameList() +
                                ", or all. They run in menu order whatever the order given.")
            ->capture_default_str();
        AddFormatOption(command, format);
        // No default is shown: the empty string stands for standard output.
        command->add_option("--output-dir", options.outputDir,
                            "Write each grid to DIR/NAME.tsv, .csv or .txt (no \"##\" or title line) "
                            "instead of standard output; DIR is created if missing.");
        command->add_option("--layout", layout,
                            "grid: the grids as the window shows them. long: tidy tables, one row per value "
                            "(tsv or csv, tsv by default).")
            ->check(CLI::IsMember({"grid", "long"}))
            ->capture_default_str();
        command->add_flag("--stream", options.stream,
                          "With --layout long: read FILE (own format, a regular file) in blocks of loci, so that "
                          "files larger than memory can be analysed");
        // The range starts at 1, so the 0 that means "default size" cannot be typed; it reaches
        // RunAnalyse only when the option is left out.
        streamBlock = command->add_option("--stream-block", options.streamBlock, "Loci per block of --stream")
                          ->check(CLI::Range(1, 1000000000));
        // One operand of the first + has to be a std::string, because two C string pointers cannot
        // be added.
        command->footer(std::string(kFormatsFooter) + kLongFooter +
                        "\n\nAn analysis that fails reports its message on stderr; the others still run and the "
                        "exit status is 1.");
    }
    int run() {
        options.format = kFormats.at(format);
        // The grid layout is the default, so --stream alone is refused as well; the user has to
        // ask for the long layout explicitly.
        if (options.stream && layout != "long")
            throw dv::cli::UsageError("--stream writes the long layout: add --layout long");
        // count() tells a typed value from the default. Without this check a block size given
        // without --stream would have no effect and the user would not learn of it.
        if (streamBlock->count() > 0 && !options.stream)
            throw dv::cli::UsageError("--stream-block goes with --stream");
        if (layout == "long") {
            options.layout = dv::cli::AnalyseOptions::Layout::Long;
            // The value cannot show whether it was typed: --decimals 5 and no option at all both
            // leave 5. Only the count separates "round to 5 places" from "shortest round-trip
            // form". In the grid layout the flag stays false, even with --decimals given.
            options.decimalsGiven = command->get_option("--decimals")->count() > 0;
            // The default word is "text", which the long layout does not write, so a default and a
            // typed "text" must be told apart: --layout long gives tsv, --layout long --format csv
            // stays csv, and --layout long --format text is a usage error. get_option finds the
            // option by its name, which must match the one in AddFormatOption.
            if (command->get_option("--format")->count() == 0)
                options.format = Format::Tsv;
            else if (options.format == Format::Text)
                throw dv::cli::UsageError("--layout long writes tsv or csv, not text");
        }
        return dv::cli::RunAnalyse(options);
    }
};

// Declares --decimals itself instead of through AddDecimalsOption, because here leaving it out has
// a meaning of its own that depends on the matrix format.
struct DistanceCommand : Command<dv::cli::DistanceOptions> {
    std::string matrix = "tsv";
    // Receives the typed number only; 0 is also a valid request, so this value alone does not say
    // whether the option was given.
    int decimals = 0;
    CLI::Option* decimalsOption = nullptr;

    void declare(CLI::App& app) {
        add(app, "distance",
            "Read a genotype data file, run the distance analysis on the selected loci and write the square "
            "matrix of the mean do of every pair (the \"Mittelwert\" column of the distance grid), populations "
            "in file order.");
        AddLociOption(command, options.loci);
        command->add_option("--matrix", matrix, "Matrix format: tsv, phylip, phylip-strict, mega or nexus")
            ->check(CLI::IsMember(kMatrixFormats))
            ->capture_default_str();
        // No capture_default_str here: it would show the 0 of the variable as the default, while
        // the real default differs between tsv and the other formats.
        decimalsOption = command
                             ->add_option("--decimals", decimals,
                                          "Decimal places of the distances (0 to 100); default: the shortest "
                                          "exact form for tsv, 6 for the other formats.")
                             ->check(CLI::Range(0, dv::cli::kMaxDecimals));
        command->add_option("--output", options.output, "File to write (replaced if it exists); - for stdout")
            ->capture_default_str();
        command->footer(kMatrixFooter);
    }
    int run() {
        options.matrix = kMatrixFormats.at(matrix);
        // Fills the optional only when the option was typed. --decimals 0 thus gives an optional
        // holding 0, which is not the same as an empty one: the first asks for whole numbers, the
        // second for the format's own default.
        if (decimalsOption->count() > 0) options.decimals = decimals;
        return dv::cli::RunDistance(options);
    }
};

struct ExportCommand : Command<dv::cli::ExportOptions> {

    void declare(CLI::App& app) {
        add(app, "export",
            "Write the export file of the export dialog (fixed fields of 12 bytes, CRLF, Windows-1252). "
            "First page: --result with --columns. Second page: any of --diversity, --ha, --he. "
            "Column lists are comma-separated column numbers of the result grid counted from 0, ranges such "
            "as 2-5, or all; columns are exported in grid order. Unlike the dialog, fewer than three columns "
            "are written too.");
        // Optionals are bound for the result and the column lists, so an option left out stays
        // empty and differs from one that was given. None of them is required or excludes another,
        // so parsing accepts any combination of the two pages.
        command
            ->add_option("--result", options.result, "First page: allelic, genotypic, distance or differentiation")
            ->check(CLI::IsMember({"allelic", "genotypic", "distance", "differentiation"}));
        command->add_option("--columns", options.columns, "First page: columns of the result grid");
        command->add_option("--diversity", options.diversity, "Second page: columns of the diversity grid");
        command->add_option("--ha", options.ha, "Second page: columns of the Ha grid (headings get \"_Ha\")");
        command->add_option("--he", options.he, "Second page: columns of the He grid (headings get \"_He\")");
        // No default, unlike the distance command: standard output has to be asked for with "-".
        command
            ->add_option("--output", options.output, "Export file to write (replaced if it exists); - for stdout")
            ->required();
        AddLociOption(command, options.loci);
        AddDecimalsOption(command, options.decimals);
        command->footer("Exit status: 0 done; 1 the file or an analysis failed (message on stderr); 2 bad "
                        "arguments, also a column beyond the grid.");
    }
    // Nothing to translate: every option is bound directly to a member of options.
    int run() { return dv::cli::RunExport(options); }
};

struct ConvertCommand : Command<dv::cli::ConvertOptions> {

    void declare(CLI::App& app) {
        add(app, "convert",
            "Convert a dosage matrix, VCF/BCF, GenoDive or SPAGeDi file into the own genotype file "
            "(Windows-1252, CR LF), the file that every command reads the import as. Warnings go to stderr.");
        // Required and without a default, so a conversion never starts without a named target.
        command->add_option("--output", options.output, "Genotype file to write (replaced if it exists)")
            ->required();
        // Left out, the name stays empty, which means that no legend is written.
        command->add_option(
            "--legend", options.legend,
            "Also write the allele legend as TSV (locus, code, allele): what each code 1-9 stands for");
        // By the first rule a dosage of 1 becomes 1 1 1 2 and a dosage of 4 becomes 2 2 2 2; by
        // the second a GT of 0/0/1/2 becomes 1 1 2 3. The added 1 keeps the reference allele,
        // index 0, within the codes that start at 1.
        command->footer("Dosage d gives (4-d) times 1 and d times 2; a VCF GT gives its allele indices plus 1; "
                        "SSR alleles are coded 1 to 9 per locus in ascending order of their sizes.\n"
                        "Exit status: 0 done; 1 the file could not be converted or written; 2 bad arguments.");
    }
    int run() { return dv::cli::RunConvert(options); }
};

struct StatsCommand : Command<dv::cli::StatsOptions> {
    // Differs from the "text" of the other commands, since the tidy tables are written as tsv or
    // csv only.
    std::string format = "tsv";

    void declare(CLI::App& app) {
        add(app, "stats",
            "Read a genotype data file, select loci and write tidy tables: differentiation (Dj by population "
            "and locus), delta (total differentiation by locus), differentiation-summary, delta-summary, "
            "pair-summary (mean do of every pair), gametic-heterozygosity and gametic-summary. NA marks a "
            "value with nothing to compute from.");
        AddLociOption(command, options.loci);
        command->add_option("--weights", options.weights,
                            "How the other populations make up the complement of a population in Dj, and how "
                            "the populations count in delta: equal (each once) or size (by allele copies typed)")
            ->check(CLI::IsMember({"equal", "size"}))
            ->capture_default_str();
        // Without the option the count stays 0, which means no bootstrap and no interval columns;
        // typing 0 has the same effect.
        command->add_option("--bootstrap", options.bootstrap,
                            "Replicates of a bootstrap over loci: the summaries gain ci_low, ci_high (2.5 %, "
                            "97.5 %) and replicates")
            ->check(CLI::Range(0, 1000000));
        // Works like --bootstrap: 0 or no option leaves the p_value column out. The two are
        // independent and can be given together.
        command->add_option("--permutations", options.permutations,
                            "Permutations of the individuals among the populations: differentiation-summary "
                            "and delta-summary gain p_value")
            ->check(CLI::Range(0, 1000000));
        AddSeedOption(command, options.seed);
        // AddFormatOption would accept "text" through kFormats, so the option is declared here
        // with its own two words.
        command->add_option("--format", format, "Output format: tsv or csv")
            ->check(CLI::IsMember({"tsv", "csv"}))
            ->capture_default_str();
        command->add_option("--output-dir", options.outputDir,
                            "Write each table to DIR/NAME.tsv or .csv (no \"##\" line) instead of standard "
                            "output; DIR is created if missing.");
        command->footer(std::string(kFormatsFooter));
    }
    int run() {
        // Everything except "csv" becomes tsv; the check leaves "tsv" as the only other word. A
        // third format would need a case of its own here, or it would silently be written as tsv.
        options.format = format == "csv" ? Format::Csv : Format::Tsv;
        return dv::cli::RunStats(options);
    }
};

struct TreeCommand : Command<dv::cli::TreeOptions> {

    void declare(CLI::App& app) {
        add(app, "tree",
            "Read a genotype data file, select loci and write the tree of the populations from the "
            "matrix of mean do as Newick: upgma (rooted) or nj (neighbour joining, unrooted).");
        AddLociOption(command, options.loci);
        // Has to be typed although TreeOptions starts with a value; parsing fails without it.
        command->add_option("--method", options.method, "upgma or nj")
            ->check(CLI::IsMember({"upgma", "nj"}))
            ->required();
        // With 0, the default, no replicate trees are asked for.
        command->add_option("--bootstrap", options.bootstrap,
                            "Replicates of a bootstrap over loci: the inner nodes carry the percent of replicate "
                            "trees that hold their split")
            ->check(CLI::Range(0, 1000000));
        AddSeedOption(command, options.seed);
        command->add_option("--output", options.output, "Newick file to write (replaced if it exists); - for stdout")
            ->capture_default_str();
        command->footer("Exit status: 0 done; 1 the file failed or the tree was refused (a pair without a mean "
                        "do, too few populations), no file written; 2 bad arguments.");
    }
    int run() { return dv::cli::RunTree(options); }
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "dornaveltis-cli: population genetics of tetraploid genotype data (four allele copies "
        "per locus) from the command line.",
        "dornaveltis-cli"};
    // DV_VERSION is a macro that must expand to a string, defined outside this source.
    app.set_version_flag("--version", DV_VERSION, "Print the version and exit");
    // Exactly one command must be given. The lookup of the used command after parsing relies on
    // this: with none, front() would read from an empty list.
    app.require_subcommand(1);
    app.footer("Run 'dornaveltis-cli COMMAND --help' for the options of a command.\n"
               "Exit status: 0 done; 1 the file or an analysis failed (message on stderr); 2 bad arguments.");

    // In the order of the tool's help.
    TablesCommand tables;
    // The command objects live until the end of main because the app's options write into them
    // during parsing and the lambda below reads them afterwards.
    AnalyseCommand analyse;
    DistanceCommand distance;
    ExportCommand exportFile;
    ConvertCommand convert;
    StatsCommand stats;
    TreeCommand tree;
    // Every command has to be declared before parsing, and the order of these calls is the order
    // in the help.
    tables.declare(app);
    analyse.declare(app);
    distance.declare(app);
    exportFile.declare(app);
    convert.declare(app);
    stats.declare(app);
    tree.declare(app);

    // The test asks whether there is a status, not whether it is nonzero: an optional holding 0
    // also ends the program here, without running a command.
    if (const std::optional<int> done = dv::cli::ParseCommandLine(app, argc, argv)) return *done;

    // Called without a filter, get_subcommands() returns the commands found on the command line,
    // so it is meaningful only after parsing.
    const CLI::App* used = app.get_subcommands().front();
    // The command runs inside RunCommand, not directly, so that the usage errors thrown by run()
    // pass through one place for all commands.
    return dv::cli::RunCommand(app, *used, [&] {
        // Each command is recognised by the pointer that add() stored, so no name is compared a
        // second time.
        if (used == tables.command) return tables.run();
        if (used == analyse.command) return analyse.run();
        if (used == distance.command) return distance.run();
        if (used == convert.command) return convert.run();
        if (used == stats.command) return stats.run();
        if (used == tree.command) return tree.run();
        // Export is what remains when no other pointer matches. A new command needs its own line
        // above as well as a declare() call; with the call alone it would parse correctly and then
        // run the export.
        return exportFile.run();
    });
}
