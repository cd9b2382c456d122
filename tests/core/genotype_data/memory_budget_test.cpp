// The size check of the results: sizes as users write them, sizes as messages show them,
// and every analysis and the export grid refused before anything is changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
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

// 131,073 populations of one locus (each empty line opens one): 8,590,000,128 pairs, more
// than a 32-bit count holds. The distance is refused with its size before anything is
// changed; the grids of the analyses run before stay.
TEST(MemoryBudget, PairsBeyondThirtyTwoBitsAreRefusedAndTheGridsStay) {
    std::string text = "Dornaveltis\r\nT\r\n1\r\nL1\r\n";
    for (int i = 0; i < 131074; ++i) text += "\r\n";
    Workspace ws;
    ASSERT_EQ(ReadGenotypeText(ws, text, "p"), ReadResult::Read);
    ASSERT_EQ(ws.populationCount(), 131073);
    ws.CheckListBox1.checked.back() = 1;  // "Alle"
    CheckListBox1Click(ws);
    Diversitt1Click(ws);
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

TEST(Messages, FileTextShowsControlBytesAsHex) {
    EXPECT_EQ(PrintableText(std::string("a\0b\r\n\x1b\x7f\xe4\\ z", 11)), "a\\x00b\\x0D\\x0A\\x1B\\x7F\xe4\\ z");
    // A NUL in a genotype field no longer cuts the message short.
    Workspace ws = test::MakeWorkspace({"A"}, {{"Nord", {{std::string("1\0" "12", 4)}}}});
    EXPECT_EQ(MessageOf([&] { allelischeStruktur1Click(ws); }), "'\\x00' ist kein g\xfcltiger Gleitkommawert");
    EXPECT_EQ(MessageOf([&] { genotypischeStruktur1Click(ws); }), "'1\\x0012' ist kein g\xfcltiger Gleitkommawert");
}

}  // namespace
}  // namespace dv
