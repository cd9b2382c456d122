// The list of the plots: the menu "Grafik" and the plot tool's commands in one order, each
// plot drawn from the results whose entries feed it, computed by the analysis that fills them.
#include "plots/plot_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_lists.h"
#include "export/result_registry.h"

namespace dv::plots {
namespace {

TEST(PlotEntries, MenuItemsCommandsAndTheAnalysisEachNeedsInOneOrder) {
    struct Expected {
        const char* caption;
        const char* itemName;
        const char* command;  // "" for an item without a command of its own
        bool neighborJoining;
        MenuAnalysis analysis;
        std::vector<int> grids;  // the results whose entries feed the plot
    };
    const std::vector<Expected> expected = {
        {"Abstands-Heatmap", "GrafikHeatmap", "heatmap", false, MenuAnalysis::Distance, {results::AbstandDo}},
        {"Baum (UPGMA)", "GrafikBaumUpgma", "tree", false, MenuAnalysis::Distance, {results::AbstandDo}},
        {"Baum (NJ)", "GrafikBaumNj", "", true, MenuAnalysis::Distance, {results::AbstandDo}},
        {"Differenzierungsdiagramm", "GrafikDifferenzierung", "differentiation", false, MenuAnalysis::Differentiation,
         {results::DifferenzierungDj}},
        {"Allelh\xc3\xa4ufigkeiten", "GrafikAllele", "alleles", false, MenuAnalysis::AllelStruktur,
         {results::AllelStruktur}},
        {"Heterozygotie-Diagramm", "GrafikHeterozygotie", "heterozygosity", false, MenuAnalysis::Heterozygosity,
         {results::Ha, results::He}},
    };
    ASSERT_EQ(kPlotEntryCount, expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const PlotEntry& p = kPlotEntries[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.itemName);
        EXPECT_STREQ(p.caption, e.caption);
        EXPECT_STREQ(p.itemName, e.itemName);
        EXPECT_EQ(std::string(p.command ? p.command : ""), e.command);
        EXPECT_EQ(p.help == nullptr, p.command == nullptr);
        EXPECT_EQ(p.neighborJoining, e.neighborJoining);
        EXPECT_EQ(AnalysisFor(p.kind).id, e.analysis);
        std::vector<int> fed;
        for (const ResultGrid& r : ResultGrids())
            if (r.plots & p.feed) fed.push_back(r.number);
        EXPECT_EQ(fed, e.grids);
        // A command's entry is the one its kind is found by.
        if (p.command) {
            EXPECT_EQ(&PlotEntryOf(p.kind), &p);
        }
    }
}

}  // namespace
}  // namespace dv::plots
