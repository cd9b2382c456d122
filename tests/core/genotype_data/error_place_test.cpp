// Where a failure happened, on the second line of its message: the line of the file for
// a reading error, the population, sample and locus for a genotype that is no number;
// and the state a reading that stops part-way leaves behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analyses/heterozygosity.h"
#include "analyses/structure.h"
#include "genotype_data/errors.h"
#include "genotype_data/locus_selection.h"
#include "genotype_data/reader.h"
#include "genotype_data/workspace.h"

namespace dv {
namespace {

std::string FileText(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& z : lines) s += z + "\r\n";
    return s;
}

// The full message of the failure that the step ends with ("" when it ends well).
std::string MessageOfStep(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        return MessageOf(e);
    }
    return {};
}

void TickAllLoci(Workspace& ws) {
    ws.CheckListBox1.checked.back() = 1;  // "Alle"
    CheckListBox1Click(ws);
}

TEST(ErrorPlace, ReadingErrorsNameTheirLine) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string message;
    };
    const Case cases[] = {
        {"count of loci no number", {"Dornaveltis", "T", "3x", "A"}, "Ung\xfcltige numerische Eingabe\nZeile 3"},
        {"count after empty lines", {"Dornaveltis", "T", "", "", "zwei"}, "Ung\xfcltige numerische Eingabe\nZeile 5"},
        {"negative count", {"Dornaveltis", "T", "-2"}, "'-2' ist keine g\xfcltige Anzahl der Loci\nZeile 3"},
        {"sample number with a letter",
         {"Dornaveltis", "T", "1", "A", "Nord", "1      1111", "2      1122", "7a     1111"},
         "'7a' ist kein g\xfcltiger Integerwert\nZeile 8"},
        {"population name starting with a digit",
         {"Dornaveltis", "T", "1", "A", "Nord", "1      1111", "3Sued", "4      1111"},
         "'3Sued' ist kein g\xfcltiger Integerwert\nZeile 7"},
    };
    for (const Case& f : cases) {
        SCOPED_TRACE(f.name);
        Workspace ws;
        EXPECT_EQ(MessageOfStep([&] { ReadGenotypeText(ws, FileText(f.lines), "/daten/probe.txt"); }), f.message);
    }
}

TEST(ErrorPlace, AGenotypeThatIsNoNumberNamesPopulationSampleAndLocus) {
    const std::string text = FileText({"Dornaveltis", "T", "2", "Locus-A", "Locus-B", "Nord", "1      1122 1234",
                                    "Sued", "12     2233 12a4", "13     2233 1234"});
    struct Case {
        const char* name;
        std::function<void(Workspace&)> analysis;
        std::string message;
    };
    const Case cases[] = {
        {"allelic structure", allelischeStruktur1Click,
         "'a' ist kein g\xfcltiger Gleitkommawert\nPopulation Sued, Probe 12, Locus Locus-B"},
        {"genotypic structure", genotypischeStruktur1Click,
         "'12a4' ist kein g\xfcltiger Gleitkommawert\nPopulation Sued, Probe 12, Locus Locus-B"},
    };
    for (const Case& f : cases) {
        SCOPED_TRACE(f.name);
        Workspace ws;
        ASSERT_EQ(ReadGenotypeText(ws, text, "p"), ReadResult::Read);
        TickAllLoci(ws);
        EXPECT_EQ(MessageOfStep([&] { f.analysis(ws); }), f.message);
    }
}

TEST(ErrorPlace, APartReadFileKeepsTheAnalysesOutOfReachUntilAFileReadsWhole) {
    const std::string good = FileText({"Dornaveltis", "T", "2", "A", "B", "Nord", "1      1111 1122"});
    const std::string partial = FileText({"Dornaveltis", "T", "2", "A", "B", "Nord", "1      1111 1122", "2x     1111 1111"});
    Workspace ws;
    ASSERT_EQ(ReadGenotypeText(ws, good, "/gut.txt"), ReadResult::Read);
    TickAllLoci(ws);
    EXPECT_TRUE(ws.viewState.analysisMenusEnabled);
    EXPECT_FALSE(ws.viewState.incomplete);

    EXPECT_THROW(ReadGenotypeText(ws, partial, "/halb.txt"), Error);
    EXPECT_TRUE(ws.viewState.incomplete);
    EXPECT_EQ(ws.viewState.statusPath, "/halb.txt");  // the file read last, even in part
    EXPECT_FALSE(ws.viewState.analysisMenusEnabled);
    // The loci read before the stop stay ticked-able; ticking them enables nothing.
    ASSERT_EQ(ws.CheckListBox1.count(), 2);
    ws.CheckListBox1.checked[0] = 1;
    CheckListBox1Click(ws);
    EXPECT_EQ(ws.AuswahlAnzahl, 1);
    EXPECT_FALSE(ws.viewState.analysisMenusEnabled);

    ASSERT_EQ(ReadGenotypeText(ws, good, "/gut.txt"), ReadResult::Read);
    EXPECT_FALSE(ws.viewState.incomplete);
    TickAllLoci(ws);
    EXPECT_TRUE(ws.viewState.analysisMenusEnabled);
}

}  // namespace
}  // namespace dv
