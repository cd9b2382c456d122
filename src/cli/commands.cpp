#include "cli/commands.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>

#include "analyses/differentiation.h"
#include "analyses/distance_matrix.h"
#include "export/extended_results.h"
#include "analyses/distance.h"
#include "analyses/diversity.h"
#include "analyses/heterozygosity.h"
#include "analyses/locus_counts.h"
#include "analyses/structure.h"
#include "cli/analyse_support.h"
#include "cli/arguments.h"
#include "cli/background_writer.h"
#include "cli/output_room.h"
#include "cli/process_start.h"
#include "export/export_file.h"
#include "export/export_grid.h"
#include "export/export_lists.h"
#include "export/tidy_tables.h"
#include "genotype_data/errors.h"
#include "genotype_data/memory_budget.h"
#include "genotype_data/reader.h"
#include "genotype_data/workspace.h"
#include "import/import.h"
#include "number_format/number_format.h"

namespace dv::cli {

void Report(std::string_view context, std::string_view cp1252Message) {
    std::string line(context);
    line += ": ";
    AppendUtf8(line, cp1252Message);
    line += '\n';
    WriteToStderr(line);
}

void WriteToStderr(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

void ReportCannotWrite(std::string_view target, int err) {
    WriteToStderr("cannot write " + std::string(target) + ": " + std::strerror(err ? err : EIO) + "\n");
}

bool ReportFailedWrite(std::string_view path, const std::exception& e) {
    int err = 0;
    if (const auto* f = dynamic_cast<const Error*>(&e)) err = f->systemError();
    if (const auto* f = dynamic_cast<const std::system_error*>(&e)) err = f->code().value();
    if (err == 0) return false;
    ReportCannotWrite(path, err);
    return true;
}

namespace {

// Converts the input when it is of a foreign format: ownBytes stays empty for a file of
// the own format (or of none recognised), which the reader then reads as it is. An
// import failure is reported and gives nothing.
std::optional<import::Imported> Convert(const InputOptions& in) {
    import::ImportOptions options;
    if (!in.from.empty()) {
        options.from = import::FormatFromName(in.from);
        if (!options.from) throw UsageError("--from: unknown format '" + in.from + "'");
    }
    options.popmap = in.popmap;
    options.samplesInRows = in.samplesInRows;
    try {
        import::Imported imported = import::ImportFile(in.file, options);
        for (const std::string& w : imported.warnings()) WriteToStderr("warning: " + w + "\n");
        return imported;
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    } catch (const import::ImportError& e) {
        WriteToStderr(import::English(e.message()) + "\n");
    } catch (const std::bad_alloc&) {
        Report(in.file, "not enough memory to import the file");
    }
    return std::nullopt;
}

// Reads a genotype file of the own format; false (reported with the reader's message)
// when it is not one.
bool ReadOwnFile(Workspace& ws, const std::string& path) {
    try {
        if (ReadGenotypeFile(ws, path) == ReadResult::Invalid) {
            Report(path, "Datei nicht g\xfcltig\nDatei: " + path);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        Report(path, MessageOf(e));
        return false;
    }
}

}  // namespace

bool ReadInput(Workspace& ws, const InputOptions& in, std::vector<import::LegendEntry>* legend) {
    const std::string& path = in.file;
    if (in.maxMemory) SetMemoryLimit(*in.maxMemory);
    // The whole file is read and worked on in this process (the streaming mode, whose
    // memory must stay flat, reads otherwise).
    PrepareHeap();
    // Every grid's texts are made when it is written, on the writer's threads.
    ws.textsWhenRead = true;
    const std::optional<import::Imported> imported = Convert(in);
    if (!imported) return false;
    if (legend) *legend = imported->legend;
    if (imported->ownBytes.empty()) return ReadOwnFile(ws, path);
    try {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
        ReadGenotypeText(ws, imported->ownBytes, ec ? path : absolute.string());
        return true;
    } catch (const std::exception& e) {
        Report(path, MessageOf(e));
        return false;
    }
}

bool SelectLoci(Workspace& ws, const std::string& loci, int decimals, const std::string& path) {
    int places = decimals;
    SpinEdit1Change(ws, places);
    TickLoci(ws, loci);
    if (!ws.viewState.analysisMenusEnabled) {
        Report(path, "no locus selected (the file has " + std::to_string(ws.LociAnzahl) +
                         " loci); the analyses need at least one");
        return false;
    }
    return true;
}

bool RunAnalysis(Workspace& ws, const AnalysisEntry& a) {
    try {
        a.run(ws);
        return true;
    } catch (const std::bad_alloc&) {
        Report(a.cliName, OutOfMemoryMessage(a.caption));
        return false;
    } catch (const std::exception& e) {
        Report(a.cliName, MessageOf(e));
        return false;
    }
}

bool RunAnalysis(Workspace& ws, MenuAnalysis id) { return RunAnalysis(ws, AnalysisOf(id)); }

namespace {

// Whether the wanted analyses from a on read the computed allelic structure alone
// (distance, differentiation, and the heterozygosity where Ha was counted with the
// structure), with the structure current: the genotype codes are not needed any more
// then, and their memory can serve the tables still to come.
bool OnlyStructureLeft(const Workspace& ws, const AnalysisFlags& wanted, size_t a) {
    if (ws.RechenStand != kStructureCurrent) return false;
    const auto entries = AnalysisEntries();
    for (size_t b = a; b < entries.size(); ++b) {
        const MenuAnalysis id = entries[b].id;
        if (!wanted[b] || id == MenuAnalysis::Distance || id == MenuAnalysis::Differentiation) continue;
        if (id != MenuAnalysis::Heterozygosity || !HaCountedWithStructure(ws)) return false;
    }
    return true;
}

// Runs the wanted analyses in menu order and calls show(block) for each grid that holds
// their result, show(table) for each table of a result without a grid. A handler that stopped part-way may have filled a grid already
// ("Heterozygotie" shows Ha before He fails); that grid is shown as the window shows it.
// A grid this run has not filled is still empty from the reading. False when an analysis
// failed. before(a) is called before analysis a is run. Once the analyses left read the
// computed structure alone, the genotype codes are let go of, so that their memory holds
// the tables still to come (nothing shows the sample table in these runs).
template <class Show, class Before = void (*)(const AnalysisEntry&)>
bool RunWanted(Workspace& ws, const AnalysisFlags& wanted, Show show, Before before = [](const AnalysisEntry&) {}) {
    bool allOk = true;
    const auto entries = AnalysisEntries();
    for (size_t a = 0; a < entries.size(); ++a) {
        if (!wanted[a]) continue;
        before(entries[a]);
        if (OnlyStructureLeft(ws, wanted, a)) ReleaseGenotypeCodes(ws);
        const bool ok = RunAnalysis(ws, entries[a]);
        allOk &= ok;
        for (int k : entries[a].grids) {
            const ResultGrid& r = ResultGridOf(k);
            if (ok || !(ws.*r.grid).cell(0, 0).empty()) show(r);
        }
        if (ok && entries[a].tables)
            for (const NamedTable& t : entries[a].tables(ws)) show(t);  // a result without a grid
    }
    return allOk;
}

// One callable of several, each taking its own kind of argument.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

// Writes a file through a sink filled by write(sink), whole or not at all: a failure
// leaves no cut-short file behind. False (reported) when the file cannot be written.
template <class Write>
bool WriteFile(const std::string& path, Write write) {
    try {
        WriteWholeFile(path, [&](std::FILE* f) {
            Sink sink(f);
            write(sink);
            // The error number of the first failed write is reported.
            return sink.finish() ? 0 : sink.error();
        });
        return true;
    } catch (const std::bad_alloc&) {
        Report(path, OutOfMemoryMessage(""));
    } catch (const std::exception& e) {
        if (!ReportFailedWrite(path, e)) Report(path, e.what());
    }
    return false;
}

}  // namespace

std::string PathIn(const std::string& dir, const char* name, const char* extension) {
    return (std::filesystem::path(dir) / (std::string(name) + "." + extension)).string();
}

namespace {

// Writes one grid to DIR/<name>.<ext>.
bool WriteGridFile(const TextTable& grid, Format format, const std::string& dir, const char* name,
                   bool last = false) {
    return WriteFile(PathIn(dir, name, Extension(format)), [&](Sink& sink) {
        sink.last = last;
        WriteGrid(sink, grid, format, name, false);
    });
}

// Writes a table of a result without a grid as the grids are written: to standard output
// or to DIR/<name>.<ext>.
bool WriteNamedTable(Sink& out, const NamedTable& t, Format format, const std::string& dir) {
    if (!dir.empty()) return WriteGridFile(t.table, format, dir, t.name.c_str());
    WriteGrid(out, t.table, format, t.name, true);
    return true;
}

// Writes one tidy table: to standard output after its "##" line, or to DIR/<name>.<ext>.
// write(w, heading) writes the table.
template <class WriteTable>
bool WriteTidy(Sink& out, const AnalyseOptions& o, const char* name, WriteTable writeTable) {
    const TidyFormat format = o.format == Format::Csv ? TidyFormat::Csv : TidyFormat::Tsv;
    const int decimals = o.decimalsGiven ? o.decimals : -1;
    auto write = [&](Sink& sink, bool heading) {
        TidyWriter w(sink.buffer(), format, decimals, [&sink] { sink.maybeFlush(); });
        writeTable(w, heading);
    };
    if (o.outputDir.empty()) {
        write(out, true);
        out.flush();
        return true;
    }
    return WriteFile(PathIn(o.outputDir, name, TidyExtension(format)), [&](Sink& sink) { write(sink, false); });
}

}  // namespace

bool MakeOutputDir(const std::string& dir) {
    if (dir.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        WriteToStderr("cannot create the folder " + dir + ": " + ec.message() + "\n");
        return false;
    }
    return true;
}

bool FinishStdout(Sink& out) {
    if (out.finish()) return true;
    ReportCannotWrite("to standard output", out.error());
    return false;
}

namespace {

// The long layout of "analyse": each analysis's tidy tables as it is run, then the
// summaries of the means computed.
int RunAnalyseLong(Workspace& ws, const AnalyseOptions& o, const AnalysisFlags& wanted) {
    bool failed = false;
    Sink out(stdout);
    SummaryColumns means;
    bool pairs = false;
    const bool ran = RunWanted(ws, wanted, Overloaded{[&](const ResultGrid& r) {
        const int k = r.number;
        failed |= !WriteTidy(out, o, r.tidyName,
                             [&](TidyWriter& w, bool heading) { r.writeTidy(w, ws, r, heading); });
        means.diversity |= k == results::Diversity;
        means.ha |= k == results::Ha;
        means.he |= k == results::He;
        pairs |= k == results::AbstandDo;
    }, [&](const NamedTable& t) {
        failed |= !WriteTidy(out, o, t.name.c_str(), [&](TidyWriter& w, bool heading) { WriteTableTidy(w, t, heading); });
    }});
    failed |= !ran;
    if (means.any())
        failed |= !WriteTidy(out, o, kPopulationSummary,
                             [&](TidyWriter& w, bool heading) { WritePopulationSummary(w, ws, means, heading); });
    if (pairs)
        failed |= !WriteTidy(out, o, kPairSummary,
                             [&](TidyWriter& w, bool heading) { WritePairSummary(w, ws, heading); });
    if (!FinishStdout(out)) failed = true;
    return failed ? kExitFailure : kExitOk;
}

// The grid of the last analysis wanted: written when nothing is computed any more.
const ResultGrid* LastGrid(const AnalysisFlags& wanted) {
    const ResultGrid* last = nullptr;
    for (size_t a = 0; a < wanted.size(); ++a)
        if (wanted[a] && !AnalysisEntries()[a].grids.empty()) last = &ResultGridOf(AnalysisEntries()[a].grids.back());
    return last;
}

// The grid layout of "analyse": each grid as its analysis is done, to standard output or
// to a file of its own.
// A grid written on one thread is written on a thread of its own while the analyses
// after it are computed on both cores. That is safe because every analysis fills
// grids of its own, and none is filled again once handed over: the one exception, an
// analysis that first computes the allelic structure again and so fills its grid
// again, waits for the writing. A grid large enough to be written on two threads is
// written in turn, as the analyses would only take the cores from it.
// The last grid is written when nothing is computed any more: it is written in turn
// on two threads from a smaller size on.
int RunAnalyseGrid(Workspace& ws, const AnalyseOptions& o, const AnalysisFlags& wanted) {
    Sink out(stdout);
    bool writeFailed = false;  // touched by one thread at a time, read once all is written
    BackgroundWriter writer;
    const ResultGrid* lastBlock = LastGrid(wanted);
    const bool ran = RunWanted(
        ws, wanted,
        Overloaded{[&](const ResultGrid& r) {
            const TextTable* grid = &(ws.*r.grid);
            const char* name = r.gridName;
            const bool last = &r == lastBlock;
            auto write = [&, grid, name, last] {
                if (o.outputDir.empty()) {
                    out.last = last;
                    WriteGrid(out, *grid, o.format, name, true);
                    out.last = false;
                } else {
                    writeFailed |= !WriteGridFile(*grid, o.format, o.outputDir, name, last);
                }
                out.flush();
            };
            if (WrittenOnTwoThreads(*grid, last)) {
                writer.wait();
                write();
            } else {
                writer.add(write);
            }
        }, [&](const NamedTable& t) {
            writer.wait();
            writeFailed |= !WriteNamedTable(out, t, o.format, o.outputDir);
            out.flush();
        }},
        [&](const AnalysisEntry&) {
            if (ws.RechenStand != kStructureCurrent) writer.wait();
            // The room for its grids' text, checked with the analysis's size.
            SetOutputRoom(GridOutputRoom(o.outputDir, [&] {
                writer.wait();
                out.flush();
                std::fflush(stdout);
            }));
        });
    writer.wait();
    bool failed = !ran || writeFailed;
    if (!FinishStdout(out)) failed = true;
    return failed ? kExitFailure : kExitOk;
}

}  // namespace

int RunTables(const TablesOptions& o) {
    Workspace ws;
    if (!ReadInput(ws, o.input)) return kExitFailure;
    Sink out(stdout);
    WriteGrid(out, ws.StringGrid1, o.format, "samples", true);
    WriteGrid(out, ws.StringGrid2, o.format, "populations", true);
    return FinishStdout(out) ? kExitOk : kExitFailure;
}

int RunAnalyse(const AnalyseOptions& o) {
    if (o.stream) return RunAnalyseStream(o);
    const auto wanted = ParseAnalyses(o.only);
    Workspace ws;
    if (!ReadInput(ws, o.input)) return kExitFailure;
    if (!SelectLoci(ws, o.loci, o.decimals, o.input.file)) return kExitFailure;
    if (!MakeOutputDir(o.outputDir)) return kExitFailure;
    if (o.layout == AnalyseOptions::Layout::Long) return RunAnalyseLong(ws, o, wanted);
    return RunAnalyseGrid(ws, o, wanted);
}

namespace {

// A result to export: its result number, the option naming its columns and the column list.
struct ExportChoice {
    int k;
    std::string option;
    std::string list;
};

// What an export takes: the page of the dialog, the results with their columns, and the
// analyses to run before.
struct ExportRequest {
    bool page1 = false;
    std::vector<ExportChoice> choices;
    std::vector<MenuAnalysis> run;
};

// The results of the first page as --result names them, with the analysis that fills each.
struct FirstPageResult {
    const char* name;
    int k;
    MenuAnalysis analysis;
};
const FirstPageResult kFirstPageResults[] = {
    {"allelic", results::AllelStruktur, MenuAnalysis::AllelStruktur},
    {"genotypic", results::GenotypStruktur, MenuAnalysis::GenotypStruktur},
    {"distance", results::AbstandDo, MenuAnalysis::Distance},
    {"differentiation", results::DifferenzierungDj, MenuAnalysis::Differentiation},
};

// The export the options ask for; options that do not make one export throw UsageError.
ExportRequest ExportRequestOf(const ExportOptions& o) {
    ExportRequest request;
    request.page1 = o.result.has_value() || o.columns.has_value();
    const bool page2 = o.diversity.has_value() || o.ha.has_value() || o.he.has_value();
    if (request.page1 && page2)
        throw UsageError("--result/--columns and --diversity/--ha/--he are two different exports; give one of them");
    if (!request.page1 && !page2)
        throw UsageError("give --result with --columns, or at least one of --diversity, --ha, --he");
    if (request.page1 && !(o.result && o.columns)) throw UsageError("--result and --columns go together");

    if (request.page1) {
        const std::string& r = *o.result;
        const auto* const end = std::end(kFirstPageResults);
        const auto* const found = std::find_if(std::begin(kFirstPageResults), end,
                                               [&](const FirstPageResult& f) { return r == f.name; });
        if (found == end)
            throw UsageError("--result: " + r + " is none of allelic, genotypic, distance, differentiation");
        request.choices.push_back({found->k, "--columns", *o.columns});
        request.run.push_back(found->analysis);
        return request;
    }
    if (o.diversity) {
        request.choices.push_back({results::Diversity, "--diversity", *o.diversity});
        request.run.push_back(MenuAnalysis::Diversity);
    }
    if (o.ha) request.choices.push_back({results::Ha, "--ha", *o.ha});
    if (o.he) request.choices.push_back({results::He, "--he", *o.he});
    if (o.ha || o.he) request.run.push_back(MenuAnalysis::Heterozygosity);
    return request;
}

// Fills the export dialog as a launch does and ticks the chosen columns as the user would
// tick them. False (reported) when the dialog offers none of a result's columns; a column
// beyond a grid throws UsageError.
bool TickExportColumns(Workspace& ws, ExportLists& exportLists, const ExportRequest& request,
                       const ExportOptions& o) {
    exportLists.Fill(ws, CheckResultsPresent(ws));
    for (const ExportChoice& w : request.choices) {
        if (!exportLists.active(w.k)) {
            Report(w.k == results::Diversity || w.k == results::Ha || w.k == results::He
                       ? w.option
                       : "--result " + *o.result,
                   "nothing to export: cell (1, 1) of the result grid is empty, so the export dialog "
                   "offers none of its columns");
            return false;
        }
    }
    for (const ExportChoice& w : request.choices) {
        for (int c : ParseColumns(w.list, exportLists.count(w.k) - 1, w.option)) exportLists.setTick(w.k, c, true);
        exportLists.Click(w.k);
    }
    return true;
}

// Accepts the ticked columns into the export grid as the page's button does. False
// (reported) when that fails.
bool AcceptExport(Workspace& ws, ExportLists& exportLists, const ExportRequest& request, TextTable& exportTable) {
    ExportDialogState display;
    try {
        if (request.page1)
            AcceptPage1(ws, exportLists, request.choices.front().k, exportTable, display);
        else
            AcceptPage2(ws, exportLists, exportTable, display);
    } catch (const std::bad_alloc&) {
        Report("export", OutOfMemoryMessage("Exportieren"));
        return false;
    } catch (const std::exception& e) {
        Report("export", e.what());
        return false;
    }
    return true;
}

// Writes the export file, to standard output for "-". False (reported) when it cannot
// be written.
bool WriteExportTo(const std::string& output, const TextTable& exportTable) {
    try {
        if (output == "-") {
            WriteExport(exportTable, std::cout);
            std::cout.flush();
            if (!std::cout) throw Error("writing failed", {}, errno ? errno : EIO);
        } else {
            WriteExportFile(exportTable, output);
        }
    } catch (const std::bad_alloc&) {
        Report(output == "-" ? "standard output" : output, OutOfMemoryMessage("Exportieren"));
        return false;
    } catch (const std::exception& e) {
        if (!ReportFailedWrite(output == "-" ? "to standard output" : output, e))
            Report(output == "-" ? "standard output" : output, MessageOf(e));
        return false;
    }
    return true;
}

}  // namespace

int RunExport(const ExportOptions& o) {
    const ExportRequest request = ExportRequestOf(o);
    Workspace ws;
    if (!ReadInput(ws, o.input)) return kExitFailure;
    if (!SelectLoci(ws, o.loci, o.decimals, o.input.file)) return kExitFailure;
    for (MenuAnalysis a : request.run)
        if (!RunAnalysis(ws, a)) return kExitFailure;

    ExportLists exportLists;
    if (!TickExportColumns(ws, exportLists, request, o)) return kExitFailure;
    TextTable exportTable = NewExportGrid();
    if (!AcceptExport(ws, exportLists, request, exportTable)) return kExitFailure;
    return WriteExportTo(o.output, exportTable) ? kExitOk : kExitFailure;
}

namespace {

// Writes bytes to the file at path, replacing it. False (reported) when it cannot be
// written; the old file then stays as it was.
bool ReplaceFile(const std::string& path, std::string_view bytes) {
    try {
        WriteFileReplacing(path, bytes);
    } catch (const std::exception& e) {
        if (!ReportFailedWrite(path, e)) Report(path, e.what());
        return false;
    }
    return true;
}

// Writes text to standard output for "-", else to the file output (replacing it); the
// exit status.
int WriteOutput(const std::string& output, std::string text) {
    if (output == "-") {
        Sink out(stdout);
        out.buffer() = std::move(text);
        return FinishStdout(out) ? kExitOk : kExitFailure;
    }
    return ReplaceFile(output, text) ? kExitOk : kExitFailure;
}

}  // namespace

int RunDistance(const DistanceOptions& o) {
    Workspace ws;
    if (!ReadInput(ws, o.input)) return kExitFailure;
    if (!SelectLoci(ws, o.loci, o.decimals.value_or(5), o.input.file)) return kExitFailure;
    if (!RunAnalysis(ws, MenuAnalysis::Distance)) return kExitFailure;

    MatrixText matrix;
    try {
        matrix = FormatDistanceMatrix(MeanDistanceMatrix(ws), o.matrix, o.decimals.value_or(-1));
    } catch (const MatrixRefused& e) {
        WriteToStderr("dornaveltis-cli distance: " + PrintableText(e.what()) + "\n");
        return kExitFailure;
    }
    if (!matrix.renamed.empty()) {
        std::string warning = "dornaveltis-cli distance: warning: names made unique:";
        for (const auto& [from, to] : matrix.renamed)
            warning += " '" + PrintableText(from) + "' -> '" + PrintableText(to) + "'";
        warning += '\n';
        WriteToStderr(warning);
    }
    return WriteOutput(o.output, std::move(matrix.text));
}

namespace {

// Shows how many replicates are done on stderr while a computation runs, when stderr is a
// terminal; a line of its own that the next output overwrites.
class ProgressLine {
public:
    ProgressLine(Progress& progress, int total, const char* what)
        : progress_(progress), total_(total), what_(what), on_(total > 0 && isatty(fileno(stderr))) {
        if (on_) watcher_ = std::thread([this] { watch(); });
    }
    ~ProgressLine() {
        if (!on_) return;
        stop_ = true;
        watcher_.join();
        std::fprintf(stderr, "\r%*s\r", 60, "");
    }

private:
    void watch() {
        while (!stop_) {
            std::fprintf(stderr, "\r%s: %d/%d", what_, progress_.done.load(), total_);
            std::fflush(stderr);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    Progress& progress_;
    int total_;
    const char* what_;
    bool on_;
    std::atomic<bool> stop_{false};
    std::thread watcher_;
};

}  // namespace

int RunStats(const StatsOptions& o) {
    StatsRequest request;
    request.weights = o.weights == "size" ? DjWeights::Size : DjWeights::Equal;
    request.bootstrap = o.bootstrap;
    request.permutations = o.permutations;
    request.seed = o.seed;
    Workspace ws;
    if (!ReadInput(ws, o.input)) return kExitFailure;
    if (!SelectLoci(ws, o.loci, 5, o.input.file)) return kExitFailure;
    if (!MakeOutputDir(o.outputDir)) return kExitFailure;
    Progress progress;
    request.progress = &progress;
    StatsResult result;
    try {
        ProgressLine line(progress, o.bootstrap + o.permutations, "replicates");
        result = ComputeStats(ws, request);
    } catch (const std::exception& e) {
        Report(o.input.file, e.what());
        return kExitFailure;
    }
    bool failed = false;
    Sink out(stdout);
    for (const NamedTable& t : result.tables) failed |= !WriteNamedTable(out, t, o.format, o.outputDir);
    if (!FinishStdout(out)) failed = true;
    return failed ? kExitFailure : kExitOk;
}

int RunTree(const TreeOptions& o) {
    TreeRequest request;
    request.method = o.method == "nj" ? TreeMethod::NeighborJoining : TreeMethod::Upgma;
    request.bootstrap = o.bootstrap;
    request.seed = o.seed;
    Workspace ws;
    if (!ReadInput(ws, o.input)) return kExitFailure;
    if (!SelectLoci(ws, o.loci, 5, o.input.file)) return kExitFailure;
    Progress progress;
    request.progress = &progress;
    TreeResult result;
    try {
        ProgressLine line(progress, o.bootstrap, "replicates");
        result = ComputeTree(ws, request);
    } catch (const std::exception& e) {
        Report(o.input.file, e.what());
        return kExitFailure;
    }
    if (result.withoutTree > 0)
        std::fprintf(stderr, "%d of %d replicates gave no tree (a pair without a locus with data); the support counts the others\n",
                     result.withoutTree, result.replicates);
    std::string text;
    AppendUtf8(text, result.newick);
    text += '\n';
    return WriteOutput(o.output, std::move(text));
}

int RunConvert(const ConvertOptions& o) {
    std::optional<import::Imported> imported = Convert(o.input);
    if (!imported) return kExitFailure;
    std::string bytes = std::move(imported->ownBytes);
    if (bytes.empty()) {
        if (imported->format != import::SourceFormat::Own) {
            Report(o.input.file, "the format is not recognised; name it with --from");
            return kExitFailure;
        }
        {  // already the own format: read as such first, so that only a valid file is copied
            Workspace check;
            if (!ReadOwnFile(check, o.input.file)) return kExitFailure;
        }
        try {  // and then written as it is
            std::FILE* f = std::fopen(o.input.file.c_str(), "rb");
            if (!f) throw Error(std::strerror(errno));
            char block[1 << 16];
            size_t n;
            while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
            const bool bad = std::ferror(f);
            std::fclose(f);
            if (bad) throw Error("reading failed");
        } catch (const std::exception& e) {
            Report(o.input.file, e.what());
            return kExitFailure;
        }
    }
    try {
        if (!o.legend.empty()) WriteFileReplacing(o.legend, import::LegendTsv(imported->legend));
    } catch (const std::exception& e) {
        if (!ReportFailedWrite(o.legend, e)) Report(o.legend, e.what());
        return kExitFailure;
    }
    return ReplaceFile(o.output, bytes) ? kExitOk : kExitFailure;
}

}  // namespace dv::cli
