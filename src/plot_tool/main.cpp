// dornaveltis-plot: the plots of the desktop program written as SVG, PDF or PNG files from
// the command line, with no display. It reads the genotype data and selects loci as
// dornaveltis-cli does, runs the analysis a plot needs and draws it with the routine the
// plot window uses.
#include <CLI/CLI.hpp>
#include <QGuiApplication>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>
#include <exception>
#include <iostream>
#include <map>
#include <string>

#include "cli/commands.h"
#include "cli/tool_main.h"
#include "genotype_data/workspace.h"
#include "plots/plot_file.h"
#include "plots/plot_request.h"

namespace {

using dv::plots::PlotKind;

// One set of values shared by all subcommands. The initial values double as the defaults shown in
// the help, and an option that a plot's command does not register keeps its default, so Run can
// read every field whatever the kind.
struct Options {
    dv::cli::InputOptions input;
    std::string loci = "all";
    int decimals = 5;
    std::string locus;
    std::string method = "upgma";
    std::string layout = "rooted";
    std::string order = "file";
    std::string weights = "equal";
    int bootstrap = 0;
    std::uint32_t seed = 1;
    // Width and height of 0 mean not given. The options' range starts at 16, so the command line
    // cannot set 0 itself, and Run then derives the side from the plot's natural size.
    int width = 0, height = 0, dpi = 96;
    std::string legend;
    std::string output;
};

const char* const kLociHelp =
    "Loci to analyse: all, or comma-separated locus numbers counted from 1, ranges such as 2-5, and "
    "locus names (as dornaveltis-cli --loci).";

// The options are bound to the fields of o by reference and written when the command line is
// parsed, so o must outlive the CLI::App.
void AddCommonOptions(CLI::App* cmd, Options& o) {
    dv::cli::AddInputOptions(cmd, o.input);
    cmd->add_option("--loci", o.loci, kLociHelp)->capture_default_str();
    cmd->add_option("--decimals", o.decimals, "Decimal places of the numbers written in the picture (0 to 17)")
        ->check(CLI::Range(0, 17))
        ->capture_default_str();
    // Width and height show no captured default, since their 0 is a marker and not a size; the
    // help text names the real default instead.
    cmd->add_option("--width", o.width, "Width in pixels (default: the plot's own size)")->check(CLI::Range(16, 20000));
    cmd->add_option("--height", o.height, "Height in pixels (default: the plot's own size)")->check(CLI::Range(16, 20000));
    cmd->add_option("--dpi", o.dpi, "Resolution in dots per inch; the picture is laid out for width x height at "
                                    "96 dpi and scaled by dpi/96")
        ->check(CLI::Range(24, 2400))
        ->capture_default_str();
    cmd->add_option("--output", o.output, "File to write: .svg, .pdf or .png (replaced if it exists)")->required();
}

// Reads a legend file (a heading line, then locus, code and allele separated by tabs, with
// \\, \t, \r and \n escaped); false (reported) when it cannot be read or a line does not fit.
bool ReadLegend(const std::string& path, std::vector<dv::import::LegendEntry>& out) {
    // Binary mode leaves line ends as they are on every platform; a carriage return before the
    // newline is removed below.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "dornaveltis-plot: " << path << ": " << std::strerror(errno) << "\n";
        return false;
    }
    auto unescape = [](const std::string& t) {
        std::string u;
        for (size_t i = 0; i < t.size(); ++i) {
            // A backslash at the very end has nothing to escape and is kept as it stands.
            if (t[i] != '\\' || i + 1 == t.size()) {
                u += t[i];
                continue;
            }
            // Steps past the escaped character so the loop does not read it twice. A character
            // other than t, r or n stands for itself, which is how a doubled backslash becomes a
            // single one.
            const char c = t[++i];
            u += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
        }
        return u;
    };
    // Replaces what the caller passed in, so entries brought by an imported file do not mix with
    // those of the legend file. If the file could not be opened, out is left untouched.
    out.clear();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counts every line, the heading and blank ones included, so that the number in an error
        // message matches the line in a text editor.
        if (++number == 1) continue;  // the heading
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // Without a first tab the second is not searched for: npos + 1 wraps to 0 and would start
        // the search again at the line's beginning.
        const size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
        char* end = nullptr;
        // For "L1", tab, "12", tab, "A" the tabs are at a = 2 and b = 5; strtol starts at 3 and
        // must stop exactly at 5. A code such as "12x" stops short at the x and is reported below.
        const long code = b == std::string::npos ? 0 : std::strtol(line.c_str() + a + 1, &end, 10);
        if (b == std::string::npos || end != line.c_str() + b) {
            std::cerr << "dornaveltis-plot: " << path << ", line " << number << ": expected locus, code and allele\n";
            return false;
        }
        // Splitting comes before unescaping, so an escaped tab inside a name does not count as a
        // separator. Everything after the second tab is the allele.
        out.push_back({unescape(line.substr(0, a)), static_cast<int>(code), unescape(line.substr(b + 1))});
    }
    return true;
}

// The position among the selected loci of the locus of that name; 0 when none.
int SelectedLocus(const dv::Workspace& ws, const std::string& name) {
    // Positions count from 1, which leaves 0 free for "not found"; with duplicate names the first
    // one wins. The workspace must already hold the selection, so this runs after SelectLoci.
    for (int l = 1; l <= ws.AuswahlAnzahl; ++l)
        if (ws.locusName(l) == name) return l;
    return 0;
}

// The options of one plot's command beyond the common ones.
void AddOptionsOf(PlotKind kind, CLI::App* cmd, Options& o) {
    // There is no default branch: a kind without options of its own is listed with an empty case.
    switch (kind) {
    case PlotKind::Heatmap:
        cmd->add_option("--order", o.order, "Order of the populations: file, or tree (the leaves of the UPGMA tree)")
            ->check(CLI::IsMember({"file", "tree"}))
            ->capture_default_str();
        break;
    case PlotKind::Tree:
        cmd->add_option("--method", o.method, "upgma (rooted) or nj (neighbour joining, unrooted)")
            ->check(CLI::IsMember({"upgma", "nj"}))
            ->capture_default_str();
        cmd->add_option("--layout", o.layout, "An NJ tree rooted at its midpoint (rooted) or drawn unrooted (radial)")
            ->check(CLI::IsMember({"rooted", "radial"}))
            ->capture_default_str();
        cmd->add_option("--bootstrap", o.bootstrap,
                        "Replicates of a bootstrap over loci; the inner nodes show the percent of replicate "
                        "trees that hold their split (0: none)")
            ->check(CLI::Range(0, 1000000))
            ->capture_default_str();
        cmd->add_option("--seed", o.seed, "Seed of the bootstrap (the same seed gives the same support)")
            ->capture_default_str();
        break;
    case PlotKind::Differentiation:
        cmd->add_option("--weights", o.weights,
                        "equal: every population counts once; size: by its allele copies typed "
                        "(the complement in Dj, δ and the sector angles)")
            ->check(CLI::IsMember({"equal", "size"}))
            ->capture_default_str();
        break;
    case PlotKind::Alleles:
        cmd->add_option("--locus", o.locus, "Name of the locus (default: the first selected one)");
        cmd->add_option("--legend", o.legend,
                        "Allele legend as 'dornaveltis-cli convert --legend' writes it (TSV: locus, code, allele): "
                        "the alleles are named as in the original file. An imported FILE brings its own legend.");
        break;
    case PlotKind::Heterozygosity: break;
    }
}

// Carries out one command: check the output name, read, select loci, analyse, build, save. The
// order matters, since each step works on the state the earlier ones left in the workspace.
int Run(PlotKind kind, const Options& o) {
    // Checked before any data is read, so a wrong suffix ends at once as a usage error rather than
    // after a long analysis.
    if (!dv::plots::KindOfPath(QString::fromStdString(o.output))) {
        std::cerr << "dornaveltis-plot: --output must end in .svg, .pdf or .png: " << o.output << "\n";
        return dv::cli::kExitUsage;
    }
    dv::Workspace ws;
    std::vector<dv::import::LegendEntry> entries;
    if (!dv::cli::ReadInput(ws, o.input, &entries)) return dv::cli::kExitFailure;
    // A legend given by option takes precedence, as ReadLegend clears the entries from the input
    // first.
    if (!o.legend.empty() && !ReadLegend(o.legend, entries)) return dv::cli::kExitFailure;
    dv::plots::AlleleLegend legend;
    // If the same locus and code occur twice, the later entry wins.
    for (const auto& e : entries) legend[e.locus][e.code] = e.allele;
    if (!dv::cli::SelectLoci(ws, o.loci, o.decimals, o.input.file)) return dv::cli::kExitFailure;
    dv::plots::PlotRequest r;
    r.kind = kind;
    r.treeOrder = o.order == "tree";
    r.neighborJoining = o.method == "nj";
    r.radial = o.layout == "radial";
    r.bootstrap = o.bootstrap;
    r.seed = o.seed;
    r.sizeWeights = o.weights == "size";
    // The request only points at the legend, which therefore has to stay alive while the plot is
    // built; it is a local of this function and lasts until the end.
    r.legend = &legend;
    if (kind == PlotKind::Alleles && !o.locus.empty()) {
        // The name as the file holds it (Windows-1252), the argument being UTF-8.
        const QByteArray cp = QString::fromStdString(o.locus).toLatin1();
        r.locus = SelectedLocus(ws, std::string(cp.constData(), static_cast<size_t>(cp.size())));
        // Second attempt with the argument's bytes unchanged, for names that are held in the same
        // encoding as the argument.
        if (r.locus == 0) r.locus = SelectedLocus(ws, o.locus);
        if (r.locus == 0) {
            std::cerr << "dornaveltis-plot: --locus " << o.locus << " is not among the selected loci\n";
            return dv::cli::kExitUsage;
        }
    }
    // Has to come before BuildPlot, which takes the results from the workspace.
    dv::plots::AnalysisFor(kind).run(ws);
    const std::unique_ptr<dv::plots::Plot> plot = dv::plots::BuildPlot(ws, r);
    const QSizeF natural = plot->naturalSize();
    const double scale = o.dpi / 96.0;
    // Each side is settled by itself. A given side is taken as is, a missing one is the natural
    // size scaled and rounded up: a natural width of 801 at 144 dpi gives 801 * 1.5 = 1201.5, so
    // 1202 pixels.
    const QSize pixels(o.width > 0 ? o.width : static_cast<int>(std::ceil(natural.width() * scale)),
                       o.height > 0 ? o.height : static_cast<int>(std::ceil(natural.height() * scale)));
    // SavePlot reports by its return value: an empty string is success, otherwise it is the
    // message to print.
    const QString failure = dv::plots::SavePlot(*plot, QString::fromStdString(o.output), pixels, o.dpi);
    if (!failure.isEmpty()) {
        std::cerr << "dornaveltis-plot: " << failure.toStdString() << "\n";
        return dv::cli::kExitFailure;
    }
    return dv::cli::kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    // No display needed: the pictures are drawn offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen while this object is constructed, so the environment variable
    // must be set before it. The fonts and painting used later need the object to exist.
    QGuiApplication qt(argc, argv);

    CLI::App app{"dornaveltis-plot: the plots of the desktop program as SVG, PDF or PNG files.", "dornaveltis-plot"};
    app.set_version_flag("--version", DV_VERSION, "Print the version and exit");
    // Exactly one subcommand is demanded, which is why front() below has an element to return and
    // why all commands can share one Options.
    app.require_subcommand(1);
    app.footer("Run 'dornaveltis-plot COMMAND --help' for the options of a command.\n"
               "Exit status: 0 done; 1 the file or an analysis failed (message on stderr); 2 bad arguments.");

    // Leads from the parsed subcommand back to the plot it stands for.
    std::map<CLI::App*, PlotKind> kinds;
    Options o;
    // One command per plot, in the order of the plots' list.
    for (const dv::plots::PlotEntry& e : dv::plots::kPlotEntries) {
        // An entry without a command name is not offered on the command line.
        if (!e.command) continue;
        CLI::App* cmd = app.add_subcommand(e.command, e.help);
        AddCommonOptions(cmd, o);
        AddOptionsOf(e.kind, cmd, o);
        kinds[cmd] = e.kind;
    }

    // A value here means the run is already over, and it is the exit status to return.
    if (const std::optional<int> done = dv::cli::ParseCommandLine(app, argc, argv)) return *done;
    CLI::App* used = app.get_subcommands().front();
    return dv::cli::RunCommand(app, *used, [&] { return Run(kinds.at(used), o); });
}
