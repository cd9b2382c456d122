// The codes of the common genotype cells, found a cell at a time and six at a time: the
// same codes, and the same answer whether every cell was found, for cells of every form
// at every place of a line.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "genotype_data/four_digit_cells.h"

namespace dv {
namespace {

// The code a cell gets, worked out byte by byte.
std::uint16_t ExpectedCode(const char* f, const std::vector<std::uint32_t>& direct, std::uint32_t xxxx) {
    if (static_cast<unsigned char>(f[4]) > 32) return kCellNotFound;
    std::uint32_t code = 0;
    bool allDigits = true;
    int index = 0;
    for (int i = 0; i < 4; ++i) {
        allDigits &= f[i] >= '0' && f[i] <= '9';
        index = index * 10 + (f[i] - '0');
    }
    if (allDigits)
        code = direct[static_cast<size_t>(index)];
    else if (std::string(f, 4) == "xxxx")
        code = xxxx;
    return code != 0 && code < kCellNotFound ? static_cast<std::uint16_t>(code) : kCellNotFound;
}

TEST(FourDigitCells, EveryFormAtEveryPlaceGetsTheCodeOfItsBytes) {
    std::mt19937 rng(29);
    // Codes of the four-digit texts: most known, some not yet (0), some beyond 16 bits.
    std::vector<std::uint32_t> direct(10000);
    for (auto& c : direct) {
        const auto kind = rng() % 10;
        c = kind == 0 ? 0 : kind == 1 ? 0xFFFF + rng() % 3 : 1 + rng() % 5000;
    }
    const std::vector<std::string> forms = {"1234", "0000", "9999", "xxxx", "xxxX", "12a4", "/123",
                                             ":999", "123",  " 12", "\xB5" "123", "12 4", "0909"};
    const std::string separators = " \t\r\x01 \x20!7\x7F\xA0";
    int wholeLines = 0;
    for (int run = 0; run < 4000; ++run) {
        const int full = static_cast<int>(rng() % 20);
        const bool plain = run % 3 == 0;  // only digits and "xxxx" with blanks: all found as a rule
        std::string line;
        for (int k = 0; k < full; ++k) {
            if (plain) {
                line += rng() % 8 == 0 ? std::string("xxxx") : std::to_string(1000 + rng() % 9000);
                line += rng() % 2 ? ' ' : '\t';
            } else {
                std::string z = rng() % 3 == 0 ? std::to_string(1000 + rng() % 9000) : forms[rng() % forms.size()];
                z.resize(4, ' ');
                line += z + separators[rng() % separators.size()];
            }
        }
        line += static_cast<char>(rng() % 256);  // the byte after the last cell may be read
        const std::uint32_t xxxx = run % 5 == 0 ? 0 : 1 + rng() % 70000;
        std::vector<std::uint16_t> oneByOne(static_cast<size_t>(full) + 1, 1), sixAtATime(oneByOne);
        const bool a = FindFullCellsOneByOne(line.data(), full, direct.data(), xxxx, oneByOne.data());
        const bool b = FindFullCells(line.data(), full, direct.data(), xxxx, sixAtATime.data());
        bool allFound = true;
        for (int k = 0; k < full; ++k) {
            const std::uint16_t expected = ExpectedCode(line.data() + 5 * k, direct, xxxx);
            ASSERT_EQ(oneByOne[k], expected) << "run " << run << ", cell " << k << " '" << line.substr(5 * k, 5) << "'";
            ASSERT_EQ(sixAtATime[k], expected) << "run " << run << ", cell " << k << " '" << line.substr(5 * k, 5) << "'";
            allFound &= expected != kCellNotFound;
        }
        EXPECT_EQ(a, allFound) << run;
        EXPECT_EQ(b, allFound) << run;
        EXPECT_EQ(oneByOne[full], 1) << "nothing written past the cells";
        EXPECT_EQ(sixAtATime[full], 1) << "nothing written past the cells";
        wholeLines += allFound && full > 6;
    }
    EXPECT_GT(wholeLines, 30);  // lines found whole, six cells at a time and more
}

}  // namespace
}  // namespace dv
