// The number format: pattern from the decimal places, rounding, sign, marker value.
#include <gtest/gtest.h>

#include "genotype_data/workspace.h"
#include "number_format/number_format.h"

namespace dv {
namespace {

// Checks how decimal places become a pattern such as "0.00", and how FormatFloat turns a double
// into text by such a pattern or by the number of places itself. The last test drives the same
// conversion through SpinEdit1Change, which returns the pattern and also leaves it in the
// workspace.
TEST(NumberFormat, PatternFromDecimalPlaces) {
    EXPECT_EQ(FormatPatternFor(0), "0");
    EXPECT_EQ(FormatPatternFor(1), "0.0");
    EXPECT_EQ(FormatPatternFor(2), "0.00");
    EXPECT_EQ(FormatPatternFor(5), "0.00000");
    EXPECT_EQ(DecimalPlaces("0.00000"), 5);
    EXPECT_EQ(DecimalPlaces("0"), 0);
}

struct Case {
    const char* pattern;
    double x;
    const char* text;
};

TEST(NumberFormat, FormatsAsTheTableSays) {
    // Ties round away from zero: 2.5 gives 3 and -2.5 gives -3. A negative value that rounds to
    // zero loses its sign, so -0.001 at two places is "0.00". Digits past the 18th significant one
    // are zeros, as the 20-place row for 0.1 shows.
    const Case cases[] = {
        {"0", 0.125, "0"},          {"0", 2, "2"},
        {"0.0", 0.125, "0.1"},      {"0.0", 2, "2.0"},
        {"0.00", 0.125, "0.13"},    {"0.00", 2, "2.00"},
        {"0.00000", 0.125, "0.12500"}, {"0.00000", 2, "2.00000"},
        {"0.00", -0.125, "-0.13"},  {"0", 2.5, "3"},
        {"0", -2.5, "-3"},          {"0.00", -0.001, "0.00"},
        {"0", -0.4, "0"},           {"0", -1.0, "-1"},
        {"0.00000", -1.0, "-1.00000"}, {"0.00000", 0.0, "0.00000"},
        {"0.00000", 1.0 / 0.375, "2.66667"}, {"0.00000", 2.0 / 3.0, "0.66667"},
        {"0.00", 0.005, "0.01"},    {"0.00", 0.0049, "0.00"},
        {"0", 99.5, "100"},         {"0.0", 9.96, "10.0"},
        {"0.00", 2.675, "2.67"},    // 2.675 is 2.67499999999999982... as a double
        {"0", 1122, "1122"},        {"0", 123456789012.0, "123456789012"},
        {"0.00000", 1e-7, "0.00000"}, {"0.000", 0.0005, "0.001"},
        {"0.00000000000000000000", 0.1, "0.10000000000000000600"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.pattern, c.x), c.text) << c.pattern << " " << c.x;
}

TEST(NumberFormat, ExponentOfOneNumberDoesNotLeakIntoTheNext) {
    // A three-digit exponent leaves longer text behind in the conversion buffer.
    EXPECT_EQ(FormatFloat(0, 1e300), "100000000000000005" + std::string(283, '0'));  // 18 digits
    // The order matters: these calls show leftovers only because a number with a three-digit
    // exponent was converted just before.
    EXPECT_EQ(FormatFloat(0, 0.5), "1");
    EXPECT_EQ(FormatFloat(2, 0.5), "0.50");
    EXPECT_EQ(FormatFloat(2, -1e-300), "0.00");
    EXPECT_EQ(FormatFloat(3, 1.5e-7), "0.000");
}

TEST(NumberFormat, SpinEditBelowZeroStaysAtZero) {
    Workspace ws;
    // Passed as a variable because the call writes the corrected value back into it.
    int v = -1;
    EXPECT_EQ(SpinEdit1Change(ws, v), "0");
    EXPECT_EQ(v, 0);
    EXPECT_EQ(ws.FormatMuster, "0");
    v = 3;
    EXPECT_EQ(SpinEdit1Change(ws, v), "0.000");
    EXPECT_EQ(ws.FormatMuster, "0.000");
}

}  // namespace
}  // namespace dv
