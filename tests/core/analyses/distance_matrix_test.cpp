// The matrix of mean do: symmetric, in file order, with the pairs' loci counts and the
// no-data marker where a pair shares no locus with data.
#include <gtest/gtest.h>

#include "analyses/distance.h"
#include "analyses/distance_matrix.h"
#include "number_format/number_format.h"
#include "test_support.h"

namespace dv {
namespace {

TEST(DistanceMatrix, MeansOfTheGridLaidOutSquare) {
    // C has data only at the second locus, D at neither: (A, D), (B, D), (C, D) have no mean.
    Workspace ws = test::MakeWorkspace({"L1", "L2"}, {{"A", {{"1111", "1122"}, {"1111", "1122"}}},
                                                      {"B", {{"2222", "1122"}}},
                                                      {"C", {{"xxxx", "2222"}}},
                                                      {"D", {{"xxxx", "xxxx"}}}});
    GenAbstanddo1Click(ws);
    const DistanceMatrix m = MeanDistanceMatrix(ws);
    ASSERT_EQ(m.size(), 4);
    EXPECT_EQ(m.names, (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(m.at(0, 1), 0.5);  // (1 + 0) / 2
    EXPECT_EQ(m.at(1, 0), 0.5);
    EXPECT_EQ(m.lociOf(0, 1), 2);
    EXPECT_EQ(m.at(0, 2), 0.5);  // only L2: 1122 against 2222
    EXPECT_EQ(m.lociOf(2, 0), 1);
    EXPECT_EQ(m.at(1, 1), 0.0);
    EXPECT_TRUE(m.has(2, 2));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(m.has(i, 3));
        EXPECT_FALSE(m.has(3, i));
        EXPECT_EQ(m.lociOf(i, 3), 0);
    }
    // Every mean is the grid's "Mittelwert" of its pair.
    int q = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) EXPECT_EQ(ws.StringGrid8.cell(3, ++q), FormatFloat(ws.FormatMuster, m.at(i, j)));
}

TEST(MachineNumber, ShortestRoundTripOrFixedDecimals) {
    struct Case {
        double x;
        int decimals;
        const char* text;
    };
    const Case cases[] = {{1.0, -1, "1"},        {0.1, -1, "0.1"},       {1.0 / 3, -1, "0.3333333333333333"},
                           {1e-4, -1, "1e-04"},   {0.0, -1, "0"},         {0.125, 2, "0.13"},
                           {1.0 / 3, 3, "0.333"}, {-0.0001, 2, "0.00"}};
    for (const Case& f : cases) {
        std::string out = "x";
        AppendMachineNumber(out, f.x, f.decimals);
        EXPECT_EQ(out, std::string("x") + f.text) << f.x << " " << f.decimals;
    }
}

}  // namespace
}  // namespace dv
