// The tool's list of analyses for --only is the list of results, in its order.
#include <gtest/gtest.h>

#include <string>

#include "cli/arguments.h"
#include "export/result_registry.h"

namespace dv {
namespace {

TEST(CliRegistryLists, OnlyTakesTheNamesOfTheEntriesInTheirOrder) {
    const cli::AnalysisFlags some = cli::ParseAnalyses("distance,allelic");
    ASSERT_EQ(some.size(), AnalysisEntries().size());
    for (size_t i = 0; i < some.size(); ++i) {
        const std::string name = AnalysisEntries()[i].cliName;
        EXPECT_EQ(some[i], name == "distance" || name == "allelic") << name;
    }
    // "all": the six analyses of the menu "Analyse", not a result added beside it.
    const cli::AnalysisFlags all = cli::ParseAnalyses("all");
    int inAll = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i], AnalysisEntries()[i].submenu != nullptr) << AnalysisEntries()[i].cliName;
        inAll += all[i];
    }
    EXPECT_EQ(inAll, 6);
    try {
        cli::ParseAnalyses("nonsense");
        FAIL() << "an unknown name was taken";
    } catch (const cli::UsageError& e) {
        std::string list;
        for (const AnalysisEntry& a : AnalysisEntries()) list += std::string(list.empty() ? "" : ", ") + a.cliName;
        EXPECT_NE(std::string(e.what()).find("(choose from " + list + ")"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace dv
