// The size check of the results: sizes as users write them, sizes as messages show them,
// and every analysis and the export grid refused before anything is changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "analyses/differentiation.h"
#include "analyses/distance.h"
#include "analyses/diversity.h"
#include "analyses/heterozygosity.h"
#include "analyses/structure.h"
#include "export/export_grid.h"
#include "export/export_lists.h"
#include "genotype_data/errors.h"
#include "genotype_data/locus_selection.h"
#include "genotype_data/memory_budget.h"
#include "genotype_data/reader.h"
#include "genotype_data/workspace.h"
#include "test_support.h"

namespace dv {
namespace {

// Sets a limit for one test and lifts it again.
struct ScopedLimit {
    explicit ScopedLimit(std::uint64_t bytes) { SetMemoryLimit(bytes); }
    ~ScopedLimit() { SetMemoryLimit(0); }
};

// A system of the test's own: the files of /proc and /sys/fs/cgroup the budget reads,
// each path with its text, below a folder of its own; the machine's again at the end.
using SystemFiles = std::vector<std::pair<std::string, std::string>>;
struct FakeSystem {
    explicit FakeSystem(const SystemFiles& files) {
        std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "dv_system_XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) ADD_FAILURE() << "no folder for the fake system";
        root = tmpl;
        for (const auto& [path, text] : files) {
            const std::filesystem::path p = root / path.substr(1);
            std::filesystem::create_directories(p.parent_path());
            std::ofstream(p, std::ios::binary) << text;
        }
        SetSystemMemoryRoot(root.string());
    }
    ~FakeSystem() {
        SetSystemMemoryRoot("");
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

// A room for the grids' text for one test, lifted again at its end.
struct ScopedOutputRoom {
    explicit ScopedOutputRoom(const OutputRoom& room) { SetOutputRoom(room); }
    ~ScopedOutputRoom() { SetOutputRoom({}); }
};

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// /proc/meminfo of a machine of 64 GiB that has `available` kB available.
std::string MemInfo(const char* availableKb) {
    return std::string("MemTotal:       67108864 kB\nMemFree:         1048576 kB\nMemAvailable:   ") + availableKb +
           " kB\nBuffers:          10240 kB\n";
}

// The texts of every cell of a table within its counts.
std::vector<std::string> CellTexts(const TextTable& t) {
    std::vector<std::string> z{std::to_string(t.colCount()) + "x" + std::to_string(t.rowCount())};
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < t.colCount(); ++c) z.emplace_back(t.cell(c, r));
    return z;
}

std::vector<std::vector<std::string>> AllGrids(Workspace& ws) {
    std::vector<std::vector<std::string>> g;
    for (TextTable* t : ws.grids()) g.push_back(CellTexts(*t));
    return g;
}

std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

TEST(MemoryBudget, SizesAsUsersWriteThem) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> bytes;
    };
    const Case cases[] = {
        {"1000", 1000},
        {"512M", 512ull << 20},
        {"4g", 4ull << 30},
        {"2GiB", 2ull << 30},
        {"3KB", 3072},
        {"1T", 1ull << 40},
        {"16777215T", 16777215ull << 40},
        {"16777216T", std::nullopt},  // 2^64
        {"18446744073709551616", std::nullopt},
        {"0", std::nullopt},
        {"", std::nullopt},
        {"G", std::nullopt},
        {"-1G", std::nullopt},
        {"1.5G", std::nullopt},
        {"1 G", std::nullopt},
        {"1X", std::nullopt},
        {"1Gx", std::nullopt},
    };
    for (const Case& f : cases) EXPECT_EQ(ParseMemorySize(f.text), f.bytes) << f.text;
}

TEST(MemoryBudget, SizesAndCountsAsMessagesShowThem) {
    const std::pair<std::uint64_t, const char*> sizes[] = {
        {0, "0 Bytes"},           {999, "999 Bytes"},         {1000, "1,0 kB"},
        {68720001024, "68,7 GB"}, {999960000, "1,0 GB"},      {23400000000, "23,4 GB"},
        {std::numeric_limits<std::uint64_t>::max(), "18,4 EB"},
    };
    for (const auto& [b, text] : sizes) EXPECT_EQ(SizeText(b), text) << b;
    const std::pair<std::uint64_t, const char*> numbers[] = {
        {0, "0"}, {999, "999"}, {1000, "1.000"}, {8590000128, "8.590.000.128"}, {100000, "100.000"}};
    for (const auto& [n, text] : numbers) EXPECT_EQ(ThousandsText(n), text);
    EXPECT_EQ(OutOfMemoryMessage(""), "Zu wenig Arbeitsspeicher");
    EXPECT_EQ(OutOfMemoryMessage(AnalysisCaption(MenuAnalysis::Distance)), "Zu wenig Arbeitsspeicher (Gen_Abstand_do)");
}

TEST(MemoryBudget, LimitComesFromTheProgramTheEnvironmentOrTheMachine) {
    ::unsetenv("DORNAVELTIS_MAX_MEMORY");
    const std::uint64_t machine = MemoryLimit();
    EXPECT_GT(machine, ResidentMemory());
    ::setenv("DORNAVELTIS_MAX_MEMORY", "3G", 1);
    EXPECT_EQ(MemoryLimit(), 3ull << 30);
    {
        ScopedLimit g(5ull << 30);  // the option wins over the environment
        EXPECT_EQ(MemoryLimit(), 5ull << 30);
        // Less what the process holds (which moves a little between two looks).
        const std::uint64_t held = ResidentMemory();
        EXPECT_LT(AvailableMemory(), 5ull << 30);
        EXPECT_GT(AvailableMemory(), (5ull << 30) - 2 * held);
    }
    ::setenv("DORNAVELTIS_MAX_MEMORY", "viel", 1);
    EXPECT_EQ(MessageOf([] { MemoryLimit(); }),
              "DORNAVELTIS_MAX_MEMORY: 'viel' ist keine g\xfcltige Speichergr\xf6\xdf" "e");
    ::unsetenv("DORNAVELTIS_MAX_MEMORY");
    EXPECT_EQ(MemoryLimit(), machine);
}

// Reads the genotype text of that many populations, selects every locus and computes the
// diversity.
void ReadWithDiversity(Workspace& ws, const std::string& text, int populations) {
    ASSERT_EQ(ReadGenotypeText(ws, text, "p"), ReadResult::Read);
    ASSERT_EQ(ws.populationCount(), populations);
    ws.CheckListBox1.checked.back() = 1;  // "Alle"
    CheckListBox1Click(ws);
    Diversitt1Click(ws);
}

// 131,073 populations of one locus (each empty line opens one): 8,590,000,128 pairs, more
// than a 32-bit count holds. The distance is refused with its size before anything is
// changed; the grids of the analyses run before stay.
TEST(MemoryBudget, PairsBeyondThirtyTwoBitsAreRefusedAndTheGridsStay) {
    std::string text = "Dornaveltis\r\nT\r\n1\r\nL1\r\n";
    for (int i = 0; i < 131074; ++i) text += "\r\n";
    Workspace ws;
    ReadWithDiversity(ws, text, 131073);
    if (HasFatalFailure()) return;
    const auto before = AllGrids(ws);
    const int state = ws.RechenStand;

    const ScopedLimit g(64ull << 30);
    const std::string m = MessageOf([&] { GenAbstanddo1Click(ws); });
    const std::string start = "Ergebnis zu gro\xdf: 8.590.000.128 Populationspaare \xd7 1 Locus (";
    EXPECT_EQ(m.substr(0, start.size()), start) << m;
    EXPECT_NE(m.find(" GB) \xfc" "bersteigen den verf\xfcgbaren Arbeitsspeicher ("), std::string::npos) << m;
    EXPECT_EQ(AllGrids(ws), before);
    EXPECT_EQ(ws.RechenStand, state);
    EXPECT_EQ(ws.AbstandDo.d.rows(), 0);

    // With memory enough, the table's row count is the limit.
    SetMemoryLimit(std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(MessageOf([&] { GenAbstanddo1Click(ws); }),
              "Ergebnis zu gro\xdf: 8.590.000.128 Populationspaare \xd7 1 Locus \xfc"
              "bersteigen die gr\xf6\xdfte Zeilenzahl einer Tabelle (2.147.483.643)");
    EXPECT_EQ(AllGrids(ws), before);
}

// With no memory to spare every analysis and the export grid stop with the size message,
// and neither a grid nor a result nor the state of the allelic structure changes.
TEST(MemoryBudget, EveryAnalysisAndTheExportGridAreCheckedFirst) {
    Workspace ws = test::MakeWorkspace({"A", "B"}, {{"Nord", {{"1122", "1234"}, {"1111", "2222"}}},
                                                    {"Sued", {{"1212", "1234"}}},
                                                    {"Ost", {{"3333", "1234"}}}});
    allelischeStruktur1Click(ws);
    genotypischeStruktur1Click(ws);
    Diversitt1Click(ws);
    Heterozygotie1Click(ws);
    GenAbstanddo1Click(ws);
    GenDifferenzierungDj1Click(ws);
    ActivarCal(ws);  // the structure must be computed again: the check counts it in
    const auto before = AllGrids(ws);
    ExportLists lists;
    lists.Fill(ws, CheckResultsPresent(ws));
    lists.setTick(results::AbstandDo, 0, true);
    lists.setTick(results::Diversity, 1, true);
    TextTable grid = NewExportGrid();
    grid.setCell(0, 0, "alt");
    ExportDialogState display;
    display.edit1 = "alt";

    const ScopedLimit g(1);
    struct Case {
        const char* name;
        std::function<void()> f;
        const char* expectedSize;
    };
    const Case cases[] = {
        {"allelic", [&] { allelischeStruktur1Click(ws); }, "3 Populationen \xd7 2 Loci ("},
        {"genotypic", [&] { genotypischeStruktur1Click(ws); }, "3 Populationen \xd7 2 Loci ("},
        {"diversity", [&] { Diversitt1Click(ws); }, "3 Populationen \xd7 2 Loci ("},
        {"heterozygosity", [&] { Heterozygotie1Click(ws); }, "3 Populationen \xd7 2 Loci ("},
        {"distance", [&] { GenAbstanddo1Click(ws); }, "3 Populationspaare \xd7 2 Loci ("},
        {"differentiation", [&] { GenDifferenzierungDj1Click(ws); }, "3 Populationen \xd7 2 Loci ("},
        {"export page 1", [&] { AcceptPage1(ws, lists, results::AbstandDo, grid, display); },
         "4 Zeilen \xd7 1 Spalte ("},
        {"export page 2", [&] { AcceptPage2(ws, lists, grid, display); }, "4 Zeilen \xd7 1 Spalte ("},
    };
    for (const Case& f : cases) {
        SCOPED_TRACE(f.name);
        const std::string m = MessageOf(f.f);
        EXPECT_EQ(m.rfind(std::string("Ergebnis zu gro\xdf: ") + f.expectedSize, 0), 0u) << m;
        EXPECT_NE(m.find("verf\xfcgbaren Arbeitsspeicher (0 Bytes)"), std::string::npos) << m;
        EXPECT_EQ(AllGrids(ws), before);
        EXPECT_EQ(ws.RechenStand, 0);
        EXPECT_EQ(grid.cell(0, 0), "alt");
        EXPECT_EQ(display.edit1, "alt");
    }
}

// Without a limit set, a result may take what the system says is available now, and at
// most the room left under the limits of the process's memory control groups (of version 2
// or 1, the group itself or one above it), the pages it could drop not counted as used; a
// limit set wins over the system's figures.
TEST(MemoryBudget, AvailableMemoryIsWhatTheSystemHasNow) {
    ::unsetenv("DORNAVELTIS_MAX_MEMORY");
    const std::string v1 = "/sys/fs/cgroup/memory";
    struct Case {
        const char* name;
        SystemFiles files;
        std::uint64_t available;
        std::optional<std::uint64_t> limit;  // MemoryLimit() where a group bounds it
    };
    const Case cases[] = {
        {"MemAvailable, not the physical memory", {{"/proc/meminfo", MemInfo("8388608")}}, 8 * kGiB, std::nullopt},
        {"a group of version 2: limit less use, the inactive file pages dropped",
         {{"/proc/meminfo", MemInfo("8388608")},
          {"/proc/self/cgroup", "0::/user.slice/run\n"},
          {"/sys/fs/cgroup/user.slice/run/memory.max", "4294967296\n"},
          {"/sys/fs/cgroup/user.slice/run/memory.current", "3221225472\n"},
          {"/sys/fs/cgroup/user.slice/run/memory.stat", "anon 2147483648\nfile 1073741824\ninactive_file 1073741824\n"}},
         2 * kGiB, 4 * kGiB},
        {"a group of version 2 without a limit",
         {{"/proc/meminfo", MemInfo("8388608")},
          {"/proc/self/cgroup", "0::/run\n"},
          {"/sys/fs/cgroup/run/memory.max", "max\n"},
          {"/sys/fs/cgroup/run/memory.current", "3221225472\n"}},
         8 * kGiB, std::nullopt},
        {"the tighter group above a group of version 1",
         {{"/proc/meminfo", MemInfo("8388608")},
          {"/proc/self/cgroup", "9:pids:/a/b\n4:cpu,memory:/a/b\n0::/\n"},
          {v1 + "/a/b/memory.limit_in_bytes", "9223372036854771712\n"},
          {v1 + "/a/b/memory.usage_in_bytes", "104857600\n"},
          {v1 + "/a/memory.limit_in_bytes", "1073741824\n"},
          {v1 + "/a/memory.usage_in_bytes", "536870912\n"},
          {v1 + "/a/memory.stat", "cache 0\ntotal_inactive_file 0\n"}},
         kGiB / 2, kGiB},
        {"the group a container does not see: its own is the root it sees",
         {{"/proc/meminfo", MemInfo("8388608")},
          {"/proc/self/cgroup", "4:memory:/process_api/9062dc2e\n"},
          {v1 + "/memory.limit_in_bytes", "3221225472\n"},
          {v1 + "/memory.usage_in_bytes", "2147483648\n"},
          {v1 + "/memory.stat", "total_inactive_file 536870912\n"}},
         (3 * kGiB) - (3 * kGiB / 2), 3 * kGiB},
        {"a group fuller than its limit", {{"/proc/meminfo", MemInfo("8388608")},
          {"/proc/self/cgroup", "0::/\n"},
          {"/sys/fs/cgroup/memory.max", "1048576\n"},
          {"/sys/fs/cgroup/memory.current", "2097152\n"}},
         0, 1048576},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FakeSystem system(c.files);
        EXPECT_EQ(AvailableMemory(), c.available);
        if (c.limit) EXPECT_EQ(MemoryLimit(), *c.limit);
        // The limit of the option, or of the environment, wins over the figures.
        {
            const ScopedLimit g(16 * kGiB);
            EXPECT_EQ(MemoryLimit(), 16 * kGiB);
            EXPECT_GT(AvailableMemory(), 15 * kGiB);
        }
        ::setenv("DORNAVELTIS_MAX_MEMORY", "100G", 1);
        EXPECT_GT(AvailableMemory(), 99 * kGiB);
        ::unsetenv("DORNAVELTIS_MAX_MEMORY");
    }
    // A system that gives no MemAvailable: the physical memory less what the process holds.
    const FakeSystem none(SystemFiles{{"/proc/meminfo", "MemTotal: 1024 kB\n"}});
    EXPECT_GT(AvailableMemory(), 0u);
    EXPECT_LT(AvailableMemory(), MemoryLimit());
}

// 20,000 populations of one sample each (a file of 420 kB) make 199,990,000 pairs. The
// distance is refused before anything is computed when its 12,8 GB exceed what the system
// has available (8 GiB of a machine of 64), and, with memory enough, when the fewest bytes
// of its grid's text exceed the room where it is written; the grids shown before stay.
TEST(MemoryBudget, ManySmallPopulationsAreRefusedBeforeTheDistanceIsComputed) {
    std::string text = "Dornaveltis\r\nT\r\n1\r\nA\r\n";
    for (int i = 0; i < 20000; ++i) text += "P" + std::to_string(100000 + i).substr(1) + "\r\n1      1111\r\n";
    ASSERT_EQ(text.size(), 420022u);
    Workspace ws;
    ReadWithDiversity(ws, text, 20000);
    if (HasFatalFailure()) return;
    const auto before = AllGrids(ws);
    const int state = ws.RechenStand;
    const std::string start = "Ergebnis zu gro\xdf: 199.990.000 Populationspaare \xd7 1 Locus (";

    {
        const FakeSystem system(SystemFiles{{"/proc/meminfo", MemInfo("8388608")}});
        EXPECT_EQ(MessageOf([&] { GenAbstanddo1Click(ws); }),
                  start + "12,8 GB) \xfc" "bersteigen den verf\xfcgbaren Arbeitsspeicher (8,6 GB)");
    }
    {
        // 199,990,000 rows of a number and two names (two bytes each at least) and two
        // numbers of five decimals ("0.00000" and a tab): 22 bytes.
        const FakeSystem system(SystemFiles{{"/proc/meminfo", MemInfo("67108864")}});
        const ScopedOutputRoom room({kGiB, kUnbounded, true});
        EXPECT_EQ(MessageOf([&] { GenAbstanddo1Click(ws); }),
                  start + "mindestens 4,4 GB Text) \xfc" "bersteigen den freien Speicherplatz der Ausgabe (1,1 GB)");
    }
    EXPECT_EQ(AllGrids(ws), before);
    EXPECT_EQ(ws.RechenStand, state);
    EXPECT_EQ(ws.AbstandDo.d.rows(), 0);
}

// The bytes of the rows below a grid's heading row: each cell's text and its separator or
// line end, one byte each.
std::uint64_t BodyTextBytes(const TextTable& grid) {
    std::uint64_t bytes = 0;
    for (int r = 1; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.colCount(); ++c) bytes += grid.cell(c, r).size() + 1;
    return bytes;
}

// The text of every analysis's grids is estimated from the shape of the result, worked by
// hand below (3 populations, 2 loci, 5 decimals), never above what the grids then hold: a
// room of the estimate lets the analysis run, one byte less refuses it, on the disk (all
// its grids) and in one file (each grid in a file of its own, or all in one).
TEST(MemoryBudget, GridTextIsEstimatedFromTheShapeAndCheckedAgainstTheRoom) {
    struct Case {
        const char* name;
        void (*run)(Workspace&);
        std::uint64_t grids, gridBytes;
        std::vector<TextTable Workspace::*> written;
    };
    // A number cell takes "0.00000" and its separator, 8 bytes; a name or a count 2.
    const Case cases[] = {
        // 3 × 3 rows (each population's heading row and a row per locus) of a name, a
        // frequency and a count.
        {"allelic", allelischeStruktur1Click, 1, 9 * 6, {&Workspace::StringGrid4}},
        {"genotypic", genotypischeStruktur1Click, 1, 9 * 6, {&Workspace::StringGrid3}},
        // 3 rows of a name and two loci.
        {"diversity", Diversitt1Click, 1, 3 * (2 + 2 * 8), {&Workspace::StringGrid7}},
        {"heterozygosity", Heterozygotie1Click, 2, 3 * (2 + 2 * 8), {&Workspace::StringGrid5, &Workspace::StringGrid6}},
        // 3 pairs of a number, two names, the mean and two loci.
        {"distance", GenAbstanddo1Click, 1, 3 * (3 * 2 + 3 * 8), {&Workspace::StringGrid8}},
        {"differentiation", GenDifferenzierungDj1Click, 1, 3 * (2 + 2 * 8), {&Workspace::StringGrid9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws = test::MakeWorkspace({"A", "B"}, {{"Nord", {{"1122", "1234"}, {"1111", "2222"}}},
                                                        {"Sued", {{"1212", "1234"}}},
                                                        {"Ost", {{"3333", "1234"}}}});
        const std::uint64_t all = c.grids * c.gridBytes;
        const struct {
            OutputRoom room;
            bool refused;
            const char* where;
        } rooms[] = {
            {{all - 1, kUnbounded, true}, true, "den freien Speicherplatz der Ausgabe"},
            {{kUnbounded, c.gridBytes - 1, true}, true, "die erlaubte Dateigr\xf6\xdf" "e"},
            {{kUnbounded, all - 1, false}, true, "die erlaubte Dateigr\xf6\xdf" "e"},
            {{all, c.gridBytes, true}, false, ""},
            {{all, all, false}, false, ""},
        };
        for (const auto& r : rooms) {
            const ScopedOutputRoom room(r.room);
            const std::string m = MessageOf([&] { c.run(ws); });
            if (r.refused) {
                EXPECT_EQ(m.rfind("Ergebnis zu gro\xdf: ", 0), 0u) << m;
                EXPECT_NE(m.find(std::string(" (mindestens ") +
                                 SizeText(r.room.filePerGrid && r.room.disk == kUnbounded ? c.gridBytes : all) +
                                 " Text) \xfc" "bersteigen " + r.where + " ("),
                          std::string::npos)
                    << m;
                EXPECT_EQ(ws.RechenStand, 0);
            } else {
                EXPECT_EQ(m, "");
            }
        }
        // The estimate is a floor of the text the grids hold.
        for (TextTable Workspace::*grid : c.written) EXPECT_GE(BodyTextBytes(ws.*grid), c.gridBytes);
    }
}

TEST(Messages, FileTextShowsControlBytesAsHex) {
    EXPECT_EQ(PrintableText(std::string("a\0b\r\n\x1b\x7f\xe4\\ z", 11)), "a\\x00b\\x0D\\x0A\\x1B\\x7F\xe4\\ z");
    // A NUL in a genotype field no longer cuts the message short.
    Workspace ws = test::MakeWorkspace({"A"}, {{"Nord", {{std::string("1\0" "12", 4)}}}});
    EXPECT_EQ(MessageOf([&] { allelischeStruktur1Click(ws); }), "'\\x00' ist kein g\xfcltiger Gleitkommawert");
    EXPECT_EQ(MessageOf([&] { genotypischeStruktur1Click(ws); }), "'1\\x0012' ist kein g\xfcltiger Gleitkommawert");
}

}  // namespace
}  // namespace dv
