// The genotype code helpers and the text-to-number conversions.
#include "genotype_data/genotype_code.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "genotype_data/errors.h"

namespace dv {
namespace {

using namespace std::string_literals;

TEST(GenotypeCode, BlanksAreEveryCodeUpTo32) {
    // The s suffix keeps the \0 inside the text; as a plain C string it would end there. The blank
    // after xxxx stays, since only the front is trimmed.
    EXPECT_EQ(TrimLeadingBlanks(" \t\r\n\0\x1f" "xxxx "s), "xxxx ");
    EXPECT_EQ(TrimBlanks("  12 \t"), "12");
    // Both bytes must compare as unsigned: as a signed char \xa0 is -96 and would pass for a code
    // up to 32. The literal is split because \x7f1 would be read as one escape.
    EXPECT_EQ(TrimBlanks("\x7f" "1\xa0"), "\x7f" "1\xa0");  // DEL and non-breaking space are not blanks
    EXPECT_EQ(TrimBlanks("    "), "");
    // The match is exact and trims nothing itself, so blanks have to be removed before asking.
    EXPECT_TRUE(IsMissing(TrimLeadingBlanks("  xxxx")));
    EXPECT_FALSE(IsMissing("XXXX"));
    EXPECT_FALSE(IsMissing("xxxx "));
    EXPECT_FALSE(IsMissing(""));
    EXPECT_EQ(AlleleCopy("1234", 2), "3");
    EXPECT_EQ(AlleleCopy("12", 3), "");
}

TEST(GenotypeCode, Heterozygous) {
    // One differing copy among the four is enough. "11" splits into "1", "1", "", "" and so counts
    // as heterozygous, while "" gives four equal empty copies.
    const std::pair<const char*, bool> cases[] = {
        {"1111", false}, {"1112", true}, {"2111", true}, {"1212", true}, {"1234", true},
        {"XXXX", false}, {"11111", false}, {"11112", false},  // only four copies are looked at
        {"11", true},    {"1", true},      {"", false},          // copies past the end are empty texts
    };
    for (const auto& [code, het] : cases) EXPECT_EQ(IsHeterozygous(code), het) << code;
}

TEST(GenotypeCode, StrToIntAcceptsAndRefuses) {
    // Blanks may lead but not trail: "42 " is among the refused texts, unlike " 1.5 " for
    // StrToFloat.
    const std::pair<const char*, std::int32_t> good[] = {
        {"0", 0},   {"42", 42}, {"  42", 42}, {"\t7", 7},         {"+7", 7},
        {"-7", -7}, {"007", 7}, {"-0", 0},    {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
    };
    for (const auto& [text, value] : good) EXPECT_EQ(StrToInt(text), value) << text;
    // One step beyond either end of the 32-bit range is refused, not wrapped.
    const char* bad[] = {"", " ", "+", "-", "42 ", "4 2", "2147483648", "-2147483649",
                              "99999999999999999999", "0x10", "$10", "1e3", "12a", "1.0", "--1", "+-1"};
    for (const char* text : bad) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const Error& f) {
            // The message quotes the text untrimmed, blanks included.
            EXPECT_EQ(f.what(), "'" + std::string(text) + "' ist kein g\xfcltiger Integerwert");
        }
    }
}

TEST(GenotypeCode, StrToFloatAcceptsAndRefuses) {
    // Too small a value becomes 0, whereas too large a one, 1e999, is refused.
    const std::pair<const char*, double> good[] = {
        {"0", 0},     {"1.5", 1.5},   {" 1.5 ", 1.5},     {"-0.25", -0.25}, {"+3", 3},
        {".5", 0.5},  {"5.", 5},      {"1e3", 1000},      {"1E-3", 0.001},  {"1.5e+2", 150},
        {"1e-999", 0}, {"0.123456789", 0.123456789},
    };
    for (const auto& [text, value] : good) EXPECT_DOUBLE_EQ(StrToFloat(text), value) << text;
    const char* bad[] = {"", " ", ".", "-", "e3", "1e", "1e+", "1.5.2", "1,5", "inf", "nan",
                              "1e999", "0x1p3", "1 5", "xxxx", "12a"};
    for (const char* text : bad) {
        try {
            StrToFloat(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const Error& f) {
            EXPECT_EQ(f.what(), "'" + std::string(text) + "' ist kein g\xfcltiger Gleitkommawert");
        }
    }
}

TEST(GenotypeCode, RoundingAndDecimalText) {
    EXPECT_EQ(Round(2.0), 2);
    EXPECT_EQ(Round(1.9999999), 2);
    // Halves go away from zero; rounding to even would give 2 and -2 here.
    EXPECT_EQ(Round(2.5), 3);
    EXPECT_EQ(Round(-2.5), -3);
    EXPECT_EQ(Round(-0.4), 0);
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(1001), "1001");
    EXPECT_EQ(IntToStr(-5), "-5");
    // The magnitude of INT64_MIN does not fit in a signed 64-bit integer, so simply negating it
    // would overflow.
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
}

}  // namespace
}  // namespace dv
