// The number texts of the variation grids are exactly those of the general number
// format, for every value and number of decimal places; a large result grid that computes
// its texts when read shows the same texts as one that holds them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analyses/differentiation.h"
#include "analyses/distance.h"
#include "analyses/diversity.h"
#include "analyses/result_grid.h"
#include "analyses/structure.h"
#include "genotype_data/short_text.h"
#include "number_format/number_format.h"
#include "variation_test_support.h"

namespace dv {
namespace {

std::vector<double> Values() {
    std::vector<double> w = {0.0,  -0.0,     1.0,      -1.0,     0.125,   -0.125,  2.5,     -2.5,
                             0.5,  0.05,     0.005,    0.0005,   1 / 0.375, 2.0 / 3, 1.0 / 3, 0.9296875,
                             0.984375, 99.5, 9.96,     2.675,    1e-7,    0.1,     0.7,     1e15,
                             1e16, 123456789012.0, 0.99999999999999999, 1e-95, 9.9e95,
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    // Frequencies and their differences as the analyses produce them: k / n and halves.
    for (int n = 1; n <= 120; ++n)
        for (int k = 0; k <= n; ++k) {
            w.push_back(static_cast<double>(k) / n);
            w.push_back(static_cast<double>(k) / n / 2);
            w.push_back(1.0 - static_cast<double>(k) / n);
        }
    // Halfway points of every shown place and their neighbours.
    for (int d = 0; d <= 9; ++d)
        for (int j = 0; j < 300; ++j) {
            const double x = (j + 0.5) / std::pow(10.0, d);
            w.push_back(x);
            w.push_back(std::nextafter(x, 0.0));
            w.push_back(std::nextafter(x, 1e9));
            w.push_back(-x);
        }
    // Just off those points, where a product in floating point could round the other way.
    for (int d = 0; d <= 9; ++d)
        for (int j = 0; j < 300; j += 7)
            for (double r : {1e-15, 1e-12, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6}) {
                const double x = (j + 0.5) / std::pow(10.0, d);
                w.push_back(x * (1 + r));
                w.push_back(x * (1 - r));
            }
    std::mt19937_64 rng(20240611);
    // Distances and frequencies: uniform between 0 and 1.
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 20000; ++i) w.push_back(unit(rng));
    std::uniform_real_distribution<double> exponent(-14.0, 17.0);
    for (int i = 0; i < 20000; ++i) {
        const double x = std::pow(10.0, exponent(rng));
        w.push_back(i % 3 == 0 ? -x : x);
    }
    return w;
}

TEST(NumberText, SameTextsAsTheNumberFormat) {
    const std::vector<double> values = Values();
    for (int d : {0, 1, 2, 3, 5, 8, 12, 16, 17, 18, 22}) {
        const std::string pattern = FormatPatternFor(d);
        NumberText numberText(pattern);
        int failures = 0, again = 0;
        for (double x : values) {
            const std::string expected = FormatFloat(d, x);
            const std::string actual(numberText(x));
            if (actual != expected && ++failures <= 10)
                ADD_FAILURE() << "d=" << d << " x=" << std::hexfloat << x << ": " << actual << " instead of " << expected;
            // Asked again, the remembered text is the same.
            if (std::string(numberText(x)) != expected) ++again;
        }
        EXPECT_EQ(failures, 0) << "d=" << d;
        EXPECT_EQ(again, 0) << "d=" << d;
    }
}

// Made for a grid of millions of values, the remembered values' tables grow on the way
// when most values are new. Words and texts stay those of the number format before and
// after each growth, also for a value remembered as a word and then asked as a text.
TEST(NumberText, TablesThatGrowKeepTheTexts) {
    const std::vector<double> values = Values();
    for (int d : {3, 5, 9}) {
        const std::string pattern = FormatPatternFor(d);
        NumberText numberText(pattern, std::int64_t{1} << 22);
        int failures = 0;
        std::vector<CellSource::Reader::Word> w(1000);
        for (int trial = 0; trial < 2; ++trial)
            for (size_t a = 0; a + w.size() <= values.size(); a += w.size()) {
                numberText.words(values.data() + a, static_cast<int>(w.size()), w.data());
                for (size_t i = 0; i < w.size(); ++i) {
                    const double x = values[a + i];
                    const std::string expected = FormatFloat(d, x);
                    std::string word(8, '\0');
                    std::memcpy(word.data(), &w[i].bytes, 8);
                    const bool good = w[i].length == expected.size() && w[i].fits == (expected.size() <= 8) &&
                                     (!w[i].fits || word.substr(0, expected.size()) == expected) &&
                                     std::string(numberText(x)) == expected;
                    if (!good && ++failures <= 10) ADD_FAILURE() << "d=" << d << " x=" << std::hexfloat << x << ": " << expected;
                }
            }
        EXPECT_EQ(failures, 0) << "d=" << d;
    }
}

// Every cell within the counts, row by row, and the counts themselves.
std::vector<std::string> CellTexts(const TextTable& t) {
    std::vector<std::string> out{std::to_string(t.colCount()) + "x" + std::to_string(t.rowCount())};
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < t.colCount(); ++c) out.emplace_back(t.cell(c, r));
    return out;
}

TEST(ResultGrid, GridsComputedWhenReadShowTheTextsOfGridsThatHoldThem) {
    std::mt19937 rng(11);
    Workspace ws = test::RandomStructure(rng, 9, 30, true);
    Diversitt1Click(ws);
    GenAbstanddo1Click(ws);
    GenDifferenzierungDj1Click(ws);
    using ShowFn = std::function<void(TextTable&, std::int64_t)>;
    const std::vector<std::pair<const char*, ShowFn>> grids = {
        {"diversity", [&](TextTable& g, std::int64_t to) { ShowPopulationTable(ws, g, ws.DiversitaetWerte, true, to); }},
        {"Dj", [&](TextTable& g, std::int64_t to) { ShowPopulationTable(ws, g, ws.DifferenzierungDj, false, to); }},
        {"do", [&](TextTable& g, std::int64_t to) { ShowPairTable(ws, g, ws.AbstandDo.d, ws.AbstandDo.means, to); }},
    };
    // Texts of up to eight bytes and longer ones.
    for (const char* pattern : {"0.000", "0.000000000"})
        for (const auto& [name, show] : grids) {
            ws.FormatMuster = pattern;
            SCOPED_TRACE(std::string(name) + " " + pattern);
            TextTable held, computed;
            show(held, INT64_MAX);
            show(computed, 0);
            ASSERT_FALSE(held.hasSource());
            ASSERT_TRUE(computed.hasSource());
            const std::vector<std::string> expected = CellTexts(held);
            EXPECT_EQ(CellTexts(computed), expected);
            // Readers of their own (the command-line tool's threads) give the same texts.
            const auto reader = computed.unchangedSource()->reader();
            ASSERT_NE(reader, nullptr);
            for (int r = 0, i = 1; r < computed.rowCount(); ++r)
                for (int c = 0; c < computed.colCount(); ++c, ++i) ASSERT_EQ(reader->text(c, r), expected[i]) << c << "," << r;
            // ... and so do their words, read a run of columns at a time (from the first
            // column on, and from a later one).
            for (int r = 0; r < computed.rowCount(); ++r)
                for (int c0 : {0, 1, 3}) {
                    const int n = computed.colCount() - c0;
                    std::vector<CellSource::Reader::Word> w(static_cast<size_t>(n));
                    reader->words(r, c0, n, w.data());
                    for (int i = 0; i < n; ++i) {
                        const std::string& t = expected[1 + static_cast<size_t>(r) * computed.colCount() + c0 + i];
                        ASSERT_EQ(w[i].length, t.size()) << c0 + i << "," << r;
                        ASSERT_EQ(w[i].fits, t.size() <= 8);
                        if (!w[i].fits) continue;
                        std::string bytes(8, '\0');
                        std::memcpy(bytes.data(), &w[i].bytes, 8);
                        EXPECT_EQ(bytes, t + std::string(8 - t.size(), 'a')) << c0 + i << "," << r;
                    }
                }
            // Shown again small, the grid holds its texts once more.
            show(computed, INT64_MAX);
            EXPECT_FALSE(computed.hasSource());
            EXPECT_EQ(CellTexts(computed), expected);
        }
}

// The words of a number source are the texts of the number format, byte for byte, for
// values of every kind: signs, zero, values that round up to one more digit, ties near
// the last place, too long for a word, read as words first and as texts after.
TEST(ResultGrid, NumberWordsAreTheTextsOfTheNumberFormat) {
    std::mt19937_64 rng(41);
    std::vector<double> values = {0.0,      -0.0,     0.5,       -0.5,      1.0,      9.99995,   -9.99995,
                                 0.000004, -0.000004, 0.000005, -0.000005, 99.5,     999999.5,  12345678.0,
                                 1e-300,   -1e-310,  1e7,       -1e7,      99999999, 0.123456789, 3.0000049999};
    std::uniform_real_distribution<double> one(-1.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        const double x = one(rng) * std::pow(10.0, static_cast<double>(rng() % 14) - 6.0);
        values.push_back(x);
        values.push_back(std::round(x * 1e5) / 1e5 + (rng() % 2 ? 5e-6 : -5e-6));  // near a tie at 5 places
    }
    for (const int d : {0, 1, 3, 5, 7, 9}) {
        NumberText words(FormatPatternFor(d)), texts(FormatPatternFor(d));
        for (int trial = 0; trial < 2; ++trial)  // the second time from the remembered words
            for (const double x : values) {
                const std::string expected = FormatFloat(d, x);
                CellSource::Reader::Word w;
                words.word(x, w);
                ASSERT_EQ(w.length, expected.size()) << d << " " << x;
                ASSERT_EQ(w.fits, expected.size() <= 8) << d << " " << x;
                if (w.fits) ASSERT_EQ(w.bytes, ShortWord(expected.data(), expected.size())) << d << " " << x;
                ASSERT_EQ(words(x), expected) << d << " " << x << " as a text after its word";
                ASSERT_EQ(texts(x), expected) << d << " " << x;
            }
    }
}

// A workspace that asks for texts computed when read (the command-line tool's) gets
// sources for small grids too, with the texts that grids holding them show.
TEST(ResultGrid, AWorkspaceCanAskForEveryGridComputedWhenRead) {
    std::mt19937 rng(8);
    const Workspace base = test::RandomStructure(rng, 5, 9, true);
    std::vector<std::vector<std::string>> held;
    for (const bool whenRead : {false, true}) {
        Workspace ws = base;
        ws.textsWhenRead = whenRead;
        Diversitt1Click(ws);
        GenAbstanddo1Click(ws);
        ZeigenFreqAS(ws);
        const std::vector<TextTable*> grids = {&ws.StringGrid7, &ws.StringGrid8, &ws.StringGrid4};
        for (size_t i = 0; i < grids.size(); ++i) {
            EXPECT_EQ(grids[i]->hasSource(), whenRead) << i;
            if (!whenRead)
                held.push_back(CellTexts(*grids[i]));
            else
                EXPECT_EQ(CellTexts(*grids[i]), held[i]) << i;
        }
    }
}

TEST(ResultGrid, AGridComputedWhenReadKeepsShowingItsRun) {
    std::mt19937 rng(5);
    Workspace ws = test::RandomStructure(rng, 4, 6, false);
    Diversitt1Click(ws);
    TextTable g;
    ShowPopulationTable(ws, g, ws.DiversitaetWerte, true, 0);
    const std::vector<std::string> before = CellTexts(g);
    // The table computed afresh with other numbers (same size, so its storage could be
    // reused) and other names: the grid still shows the run that built it.
    ws.DiversitaetWerte.reset(5, 7);
    for (int p = 0; p < 5; ++p)
        for (int l = 0; l < 7; ++l) ws.DiversitaetWerte.at(p, l) = 0.125 * (p + l);
    ws.StringGrid2.setCell(0, 1, "anders");
    EXPECT_EQ(CellTexts(g), before);
    EXPECT_NE(ws.DiversitaetWerte.at(1, 1), 0.0);
}

}  // namespace
}  // namespace dv
