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
std::uint16_t Erwartet(const char* f, const std::vector<std::uint32_t>& direkt, std::uint32_t xxxx) {
    if (static_cast<unsigned char>(f[4]) > 32) return kZelleOffen;
    std::uint32_t code = 0;
    bool ziffern = true;
    int index = 0;
    for (int i = 0; i < 4; ++i) {
        ziffern &= f[i] >= '0' && f[i] <= '9';
        index = index * 10 + (f[i] - '0');
    }
    if (ziffern)
        code = direkt[static_cast<size_t>(index)];
    else if (std::string(f, 4) == "xxxx")
        code = xxxx;
    return code != 0 && code < kZelleOffen ? static_cast<std::uint16_t>(code) : kZelleOffen;
}

TEST(FourDigitCells, EveryFormAtEveryPlaceGetsTheCodeOfItsBytes) {
    std::mt19937 rng(29);
    // Codes of the four-digit texts: most known, some not yet (0), some beyond 16 bits.
    std::vector<std::uint32_t> direkt(10000);
    for (auto& c : direkt) {
        const auto art = rng() % 10;
        c = art == 0 ? 0 : art == 1 ? 0xFFFF + rng() % 3 : 1 + rng() % 5000;
    }
    const std::vector<std::string> formen = {"1234", "0000", "9999", "xxxx", "xxxX", "12a4", "/123",
                                             ":999", "123",  " 12", "\xB5" "123", "12 4", "0909"};
    const std::string trenner = " \t\r\x01 \x20!7\x7F\xA0";
    int alleGefunden = 0;
    for (int lauf = 0; lauf < 4000; ++lauf) {
        const int voll = static_cast<int>(rng() % 20);
        const bool schlicht = lauf % 3 == 0;  // only digits and "xxxx" with blanks: all found as a rule
        std::string zeile;
        for (int k = 0; k < voll; ++k) {
            if (schlicht) {
                zeile += rng() % 8 == 0 ? std::string("xxxx") : std::to_string(1000 + rng() % 9000);
                zeile += rng() % 2 ? ' ' : '\t';
            } else {
                std::string z = rng() % 3 == 0 ? std::to_string(1000 + rng() % 9000) : formen[rng() % formen.size()];
                z.resize(4, ' ');
                zeile += z + trenner[rng() % trenner.size()];
            }
        }
        zeile += static_cast<char>(rng() % 256);  // the byte after the last cell may be read
        const std::uint32_t xxxx = lauf % 5 == 0 ? 0 : 1 + rng() % 70000;
        std::vector<std::uint16_t> einzeln(static_cast<size_t>(voll) + 1, 1), zusammen(einzeln);
        const bool a = VolleZellenFindenEinzeln(zeile.data(), voll, direkt.data(), xxxx, einzeln.data());
        const bool b = VolleZellenFinden(zeile.data(), voll, direkt.data(), xxxx, zusammen.data());
        bool alle = true;
        for (int k = 0; k < voll; ++k) {
            const std::uint16_t soll = Erwartet(zeile.data() + 5 * k, direkt, xxxx);
            ASSERT_EQ(einzeln[k], soll) << "run " << lauf << ", cell " << k << " '" << zeile.substr(5 * k, 5) << "'";
            ASSERT_EQ(zusammen[k], soll) << "run " << lauf << ", cell " << k << " '" << zeile.substr(5 * k, 5) << "'";
            alle &= soll != kZelleOffen;
        }
        EXPECT_EQ(a, alle) << lauf;
        EXPECT_EQ(b, alle) << lauf;
        EXPECT_EQ(einzeln[voll], 1) << "nothing written past the cells";
        EXPECT_EQ(zusammen[voll], 1) << "nothing written past the cells";
        alleGefunden += alle && voll > 6;
    }
    EXPECT_GT(alleGefunden, 30);  // lines found whole, six cells at a time and more
}

}  // namespace
}  // namespace dv
