// "analyse --layout long --stream": a genotype file larger than memory, read in blocks of
// loci. The file's lines are noted once (LocusBlockFile); each block of selected loci is
// then read as a file of its own, analysed by the same menu handlers, and its rows of the
// tidy tables written before the next block is read. The summaries carry their sums over
// loci from block to block (SummarySums) and are written at the end.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/analyse_support.h"
#include "export/export_file.h"
#include "export/summary_sums.h"
#include "export/extended_results.h"
#include "export/tidy_tables.h"
#include "genotype_data/errors.h"
#include "genotype_data/locus_blocks.h"
#include "genotype_data/memory_budget.h"
#include "genotype_data/reader.h"
#include "import/import.h"

namespace dv::cli {

namespace {

// Memory a block may take by default, estimated per locus from the sample lines (its
// genotype text and codes), the populations and the pairs of the distance table (values
// and grid cells) and what every locus costs besides; about 30 MB of genotype text for
// 1,000 samples in 20 populations. Blocks of more loci than kMaxBlockLoci gain nothing:
// what a block costs beyond its loci is small by then.
constexpr std::int64_t kBlockBytes = std::int64_t{96} << 20;
constexpr std::int64_t kMaxBlockLoci = 50000;

std::int64_t LociPerBlock(const LocusBlockFile& file, bool pairs) {
    const std::int64_t P = file.populationLines() + 1;
    const std::int64_t perLocus = 10 * file.sampleLines() + 32 * (P + (pairs ? P * (P - 1) / 2 : 0)) + 512;
    return std::clamp<std::int64_t>(kBlockBytes / perLocus, 1, kMaxBlockLoci);
}

// Ends the run after its failure has been reported; unwinds the files being written,
// which are then removed.
struct Stopped {};

// A table the run writes: a result grid's tidy table (its result number) or a summary.
struct Table {
    const char* name;
    int result;  // 1..7, or 0 for a summary, or -1 for a table of a result without a grid
    size_t entry = 0;  // for -1: the entry, and the table's place in its tableNames
    size_t table = 0;
};

// Writes a tidy table into sink; with dropHeader its header row is left out, for the
// rows of a block after the first in a file of its own.
template <class Write>
void WriteRows(Sink& sink, TidyFormat format, int decimals, bool heading, bool dropHeader, Write write) {
    if (!dropHeader) {
        TidyWriter w(sink.buffer(), format, decimals, [&sink] { sink.maybeFlush(); });
        write(w, heading);
        return;
    }
    std::string rows;
    bool dropped = false;
    auto pass = [&] {
        if (!dropped) {
            rows.erase(0, rows.find('\n') + 1);  // the header row ends at the first line end
            dropped = true;
        }
        sink.buffer() += rows;
        rows.clear();
        sink.maybeFlush();
    };
    {
        TidyWriter w(rows, format, decimals, pass);
        write(w, false);
    }
    pass();
}

// Opens every file of the run (WholeFiles), calls body with their sinks, and replaces
// the targets only when every file is complete: a failure of any leaves none of them. A
// failure to write is reported with its file and ends the run.
template <class Body>
void WriteFiles(const std::vector<std::string>& paths, std::vector<Sink*>& sinks, Body& body) {
    WholeFiles files;
    std::vector<std::unique_ptr<Sink>> open;  // flushed and gone before the files close
    size_t i = 0;  // the file a failure is reported with; while body runs, the last
    auto target = [&] { return paths.empty() ? std::string() : paths[std::min(i, paths.size() - 1)]; };
    try {
        for (; i < paths.size(); ++i) {
            open.push_back(std::make_unique<Sink>(files.open(paths[i])));
            sinks[i] = open.back().get();
        }
        body();
        for (i = 0; i < paths.size(); ++i) {
            // The error number of the first failed write is reported.
            const int err = open[i]->finish() ? 0 : open[i]->error();
            open[i].reset();
            files.close(i, err);
        }
        for (i = 0; i < paths.size(); ++i) files.replace(i);
    } catch (const std::bad_alloc&) {
        Report(target(), OutOfMemoryMessage(""));
        throw Stopped{};
    } catch (const Error& e) {
        if (!ReportFailedWrite(target(), e)) Report(target(), e.what());
        throw Stopped{};
    } catch (const std::system_error& e) {
        ReportFailedWrite(target(), e);
        throw Stopped{};
    }
}

// Refuses what the stream cannot read: another format than the own, a file that is not a
// regular one (it is read once per block). A file that cannot be opened is left to the
// reader's message.
void CheckStreamInput(const InputOptions& in) {
    if ((!in.from.empty() && in.from != "own") || !in.popmap.empty() || in.samplesInRows)
        throw UsageError("--stream reads genotype files of the own format only (no --from, --popmap or "
                         "--samples-in-rows); convert other formats first with 'dornaveltis-cli convert'");
    struct stat st {};
    if (::stat(in.file.c_str(), &st) != 0) return;
    if (!S_ISREG(st.st_mode))
        throw UsageError("--stream needs a regular file, which it reads once per block of loci: '" + in.file +
                         "' is not one");
    bool compressed = false;
    const import::SourceFormat f = import::DetectFormat(in.file, &compressed);
    if ((f != import::SourceFormat::Own && f != import::SourceFormat::Unknown) || compressed)
        throw UsageError(std::string("--stream reads genotype files of the own format only; '") + in.file +
                         "' is " + (compressed ? "compressed " : "") + import::FormatName(f) +
                         ": convert it first with 'dornaveltis-cli convert'");
}

// Runs read, reporting what it throws under path; false when it threw or gave false.
template <class Read>
bool ReadReported(const std::string& path, Read read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        Report(path, "Zu wenig Arbeitsspeicher");
    } catch (const std::exception& e) {
        Report(path, MessageOf(e));
    }
    return false;
}

// Notes the lines of the file from its head and ticks the loci as in a whole read;
// columns receives the sample-table column of each selected locus. False (reported) when
// the file cannot be read or no locus is selected.
bool OpenHead(LocusBlockFile& file, const AnalyseOptions& o, std::vector<int>& columns) {
    const std::string& path = o.input.file;
    Workspace head;
    const bool opened = ReadReported(path, [&] {
        if (file.open(path, head) != ReadResult::Invalid) return true;
        Report(path, "Datei nicht g\xfcltig\nDatei: " + path);
        return false;
    });
    if (!opened || !SelectLoci(head, o.loci, o.decimals, path)) return false;
    for (int k = 1; k <= head.AuswahlAnzahl; ++k) columns.push_back(head.locusColumn(k));
    return true;
}

// The tables a run writes, in menu order and the summaries last, and what the summaries
// hold.
struct StreamPlan {
    std::vector<Table> tables;
    SummaryColumns means;
    bool pairs = false;
};

StreamPlan PlanTables(const AnalysisFlags& wanted) {
    StreamPlan plan;
    const auto entries = AnalysisEntries();
    auto isWanted = [&](MenuAnalysis id) {
        for (size_t a = 0; a < entries.size(); ++a)
            if (entries[a].id == id) return static_cast<bool>(wanted[a]);
        return false;
    };
    plan.means.diversity = isWanted(MenuAnalysis::Diversity);
    plan.means.ha = plan.means.he = isWanted(MenuAnalysis::Heterozygosity);
    plan.pairs = isWanted(MenuAnalysis::Distance);
    for (size_t a = 0; a < entries.size(); ++a) {
        if (!wanted[a]) continue;
        for (int k : entries[a].grids) plan.tables.push_back({ResultGridOf(k).tidyName, k});
        if (entries[a].tableNames.empty()) continue;
        if (!entries[a].tablesByLocus)
            throw UsageError(std::string("--stream: the analysis ") + entries[a].cliName +
                             " sums over all loci and cannot be run in blocks of loci; run it without --stream");
        for (size_t t = 0; t < entries[a].tableNames.size(); ++t)
            plan.tables.push_back({entries[a].tableNames[t], -1, a, t});
    }
    if (plan.means.any()) plan.tables.push_back({kPopulationSummary, 0});
    if (plan.pairs) plan.tables.push_back({kPairSummary, 0});
    return plan;
}

// The run over the blocks of loci: each block read as a file of its own, analysed and its
// rows written to the sinks of the tables (sinks[t] for plan.tables[t]), then the
// summaries over all blocks. A failure is reported and throws Stopped.
class BlockRun {
public:
    BlockRun(const AnalyseOptions& o, const LocusBlockFile& file, const AnalysisFlags& wanted, const StreamPlan& plan,
             const std::vector<int>& columns, Sink& out, std::vector<Sink*>& sinks)
        : o_(o), file_(file), wanted_(wanted), plan_(plan), columns_(columns), out_(out), sinks_(sinks),
          format_(o.format == Format::Csv ? TidyFormat::Csv : TidyFormat::Tsv),
          decimals_(o.decimalsGiven ? o.decimals : -1), toFiles_(!o.outputDir.empty()),
          blockLoci_(static_cast<size_t>(o.streamBlock > 0 ? o.streamBlock : LociPerBlock(file, plan.pairs))) {}

    TidyFormat format() const { return format_; }

    void operator()() {
        std::vector<int> block;
        for (size_t k0 = 0; k0 < columns_.size(); k0 += blockLoci_) {
            block.assign(columns_.begin() + static_cast<std::ptrdiff_t>(k0),
                         columns_.begin() + static_cast<std::ptrdiff_t>(std::min(columns_.size(), k0 + blockLoci_)));
            Workspace ws;
            analyseBlock(ws, block);
            writeBlock(ws, k0 == 0);
            sums_.add(ws, plan_.means, plan_.pairs);
        }
        writeSummaries();
    }

private:
    // Reads the block's loci as a file of its own and runs the wanted analyses on them.
    void analyseBlock(Workspace& ws, const std::vector<int>& block) {
        const std::string& path = o_.input.file;
        const bool read = ReadReported(path, [&] {
            std::string text;
            file_.blockText(block, text);
            ReadGenotypeText(ws, text, path);
            return true;
        });
        if (!read || !SelectLoci(ws, "all", o_.decimals, path)) throw Stopped{};
        const auto entries = AnalysisEntries();
        for (size_t a = 0; a < entries.size(); ++a)
            if (wanted_[a] && !RunAnalysis(ws, entries[a])) throw Stopped{};
    }

    // The block's rows of every result table; in a file of its own, a table's header row
    // comes with the first block alone.
    void writeBlock(const Workspace& ws, bool first) {
        std::vector<std::vector<NamedTable>> computed(AnalysisEntries().size());
        for (size_t t = 0; t < plan_.tables.size(); ++t) {
            const Table& table = plan_.tables[t];
            if (table.result == 0) continue;
            WriteRows(*sinks_[t], format_, decimals_, !toFiles_, toFiles_ && !first, [&](TidyWriter& w, bool heading) {
                if (table.result > 0) return WriteTidyResult(w, ws, table.result, heading);
                auto& tables = computed[table.entry];
                if (tables.empty()) tables = AnalysisEntries()[table.entry].tables(ws);
                WriteTableTidy(w, tables.at(table.table), heading);
            });
            if (!toFiles_) out_.flush();
        }
    }

    void writeSummaries() {
        for (size_t t = 0; t < plan_.tables.size(); ++t) {
            if (plan_.tables[t].result != 0) continue;
            WriteRows(*sinks_[t], format_, decimals_, !toFiles_, false, [&](TidyWriter& w, bool heading) {
                if (plan_.tables[t].name == kPopulationSummary)
                    sums_.writePopulationSummary(w, plan_.means, heading);
                else
                    sums_.writePairSummary(w, heading);
            });
        }
    }

    const AnalyseOptions& o_;
    const LocusBlockFile& file_;
    const AnalysisFlags& wanted_;
    const StreamPlan& plan_;
    const std::vector<int>& columns_;
    Sink& out_;
    std::vector<Sink*>& sinks_;
    const TidyFormat format_;
    const int decimals_;
    const bool toFiles_;
    const size_t blockLoci_;
    SummarySums sums_;
};

}  // namespace

int RunAnalyseStream(const AnalyseOptions& o) {
    if (o.layout != AnalyseOptions::Layout::Long) throw UsageError("--stream writes the long layout: add --layout long");
    CheckStreamInput(o.input);
    const auto wanted = ParseAnalyses(o.only);
    if (o.input.maxMemory) SetMemoryLimit(*o.input.maxMemory);

    LocusBlockFile file;
    std::vector<int> columns;
    if (!OpenHead(file, o, columns)) return kExitFailure;
    if (!MakeOutputDir(o.outputDir)) return kExitFailure;

    const StreamPlan plan = PlanTables(wanted);
    Sink out(stdout);
    std::vector<Sink*> sinks(plan.tables.size(), &out);
    BlockRun run(o, file, wanted, plan, columns, out, sinks);
    try {
        if (!o.outputDir.empty()) {
            std::vector<std::string> paths;
            for (const Table& t : plan.tables) paths.push_back(PathIn(o.outputDir, t.name, TidyExtension(run.format())));
            WriteFiles(paths, sinks, run);
        } else {
            run();
        }
    } catch (const Stopped&) {
        FinishStdout(out);
        return kExitFailure;
    }
    return FinishStdout(out) ? kExitOk : kExitFailure;
}

}  // namespace dv::cli
