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

std::vector<double> Werte() {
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
    std::uniform_real_distribution<double> einheit(0.0, 1.0);
    for (int i = 0; i < 20000; ++i) w.push_back(einheit(rng));
    std::uniform_real_distribution<double> exponent(-14.0, 17.0);
    for (int i = 0; i < 20000; ++i) {
        const double x = std::pow(10.0, exponent(rng));
        w.push_back(i % 3 == 0 ? -x : x);
    }
    return w;
}

TEST(ZahlenText, SameTextsAsTheNumberFormat) {
    const std::vector<double> werte = Werte();
    for (int d : {0, 1, 2, 3, 5, 8, 12, 16, 17, 18, 22}) {
        const std::string muster = FormatMusterFuer(d);
        ZahlenText zahl(muster);
        int fehler = 0, wieder = 0;
        for (double x : werte) {
            const std::string soll = FormatFloat(d, x);
            const std::string ist(zahl(x));
            if (ist != soll && ++fehler <= 10)
                ADD_FAILURE() << "d=" << d << " x=" << std::hexfloat << x << ": " << ist << " instead of " << soll;
            // Asked again, the remembered text is the same.
            if (std::string(zahl(x)) != soll) ++wieder;
        }
        EXPECT_EQ(fehler, 0) << "d=" << d;
        EXPECT_EQ(wieder, 0) << "d=" << d;
    }
}

// Made for a grid of millions of values, the remembered values' tables grow on the way
// when most values are new. Words and texts stay those of the number format before and
// after each growth, also for a value remembered as a word and then asked as a text.
TEST(ZahlenText, TablesThatGrowKeepTheTexts) {
    const std::vector<double> werte = Werte();
    for (int d : {3, 5, 9}) {
        const std::string muster = FormatMusterFuer(d);
        ZahlenText zahl(muster, std::int64_t{1} << 22);
        int fehler = 0;
        std::vector<ZellQuelle::Leser::Wort> w(1000);
        for (int runde = 0; runde < 2; ++runde)
            for (size_t a = 0; a + w.size() <= werte.size(); a += w.size()) {
                zahl.woerter(werte.data() + a, static_cast<int>(w.size()), w.data());
                for (size_t i = 0; i < w.size(); ++i) {
                    const double x = werte[a + i];
                    const std::string soll = FormatFloat(d, x);
                    std::string wort(8, '\0');
                    std::memcpy(wort.data(), &w[i].bytes, 8);
                    const bool gut = w[i].laenge == soll.size() && w[i].passt == (soll.size() <= 8) &&
                                     (!w[i].passt || wort.substr(0, soll.size()) == soll) &&
                                     std::string(zahl(x)) == soll;
                    if (!gut && ++fehler <= 10) ADD_FAILURE() << "d=" << d << " x=" << std::hexfloat << x << ": " << soll;
                }
            }
        EXPECT_EQ(fehler, 0) << "d=" << d;
    }
}

// Every cell within the counts, row by row, and the counts themselves.
std::vector<std::string> Zellen(const TextTable& t) {
    std::vector<std::string> out{std::to_string(t.colCount()) + "x" + std::to_string(t.rowCount())};
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < t.colCount(); ++c) out.emplace_back(t.cell(c, r));
    return out;
}

TEST(ResultGrid, GridsComputedWhenReadShowTheTextsOfGridsThatHoldThem) {
    std::mt19937 rng(11);
    Workspace ws = test::ZufallsStruktur(rng, 9, 30, true);
    Diversitt1Click(ws);
    GenAbstanddo1Click(ws);
    GenDifferenzierungDj1Click(ws);
    using Zeigen = std::function<void(TextTable&, std::int64_t)>;
    const std::vector<std::pair<const char*, Zeigen>> grids = {
        {"diversity", [&](TextTable& g, std::int64_t bis) { ZeigePopulationsTabelle(ws, g, ws.DiversitaetWerte, true, bis); }},
        {"Dj", [&](TextTable& g, std::int64_t bis) { ZeigePopulationsTabelle(ws, g, ws.DifferenzierungDj, false, bis); }},
        {"do", [&](TextTable& g, std::int64_t bis) { ZeigePaarTabelle(ws, g, ws.AbstandDo.d, ws.AbstandDo.mittel, bis); }},
    };
    // Texts of up to eight bytes and longer ones.
    for (const char* muster : {"0.000", "0.000000000"})
        for (const auto& [name, zeigen] : grids) {
            ws.FormatMuster = muster;
            SCOPED_TRACE(std::string(name) + " " + muster);
            TextTable gehalten, berechnet;
            zeigen(gehalten, INT64_MAX);
            zeigen(berechnet, 0);
            ASSERT_FALSE(gehalten.hatQuelle());
            ASSERT_TRUE(berechnet.hatQuelle());
            const std::vector<std::string> soll = Zellen(gehalten);
            EXPECT_EQ(Zellen(berechnet), soll);
            // Readers of their own (the command-line tool's threads) give the same texts.
            const auto leser = berechnet.unveraenderteQuelle()->leser();
            ASSERT_NE(leser, nullptr);
            for (int r = 0, i = 1; r < berechnet.rowCount(); ++r)
                for (int c = 0; c < berechnet.colCount(); ++c, ++i) ASSERT_EQ(leser->text(c, r), soll[i]) << c << "," << r;
            // ... and so do their words, read a run of columns at a time (from the first
            // column on, and from a later one).
            for (int r = 0; r < berechnet.rowCount(); ++r)
                for (int c0 : {0, 1, 3}) {
                    const int n = berechnet.colCount() - c0;
                    std::vector<ZellQuelle::Leser::Wort> w(static_cast<size_t>(n));
                    leser->woerter(r, c0, n, w.data());
                    for (int i = 0; i < n; ++i) {
                        const std::string& t = soll[1 + static_cast<size_t>(r) * berechnet.colCount() + c0 + i];
                        ASSERT_EQ(w[i].laenge, t.size()) << c0 + i << "," << r;
                        ASSERT_EQ(w[i].passt, t.size() <= 8);
                        if (!w[i].passt) continue;
                        std::string bytes(8, '\0');
                        std::memcpy(bytes.data(), &w[i].bytes, 8);
                        EXPECT_EQ(bytes, t + std::string(8 - t.size(), 'a')) << c0 + i << "," << r;
                    }
                }
            // Shown again small, the grid holds its texts once more.
            zeigen(berechnet, INT64_MAX);
            EXPECT_FALSE(berechnet.hatQuelle());
            EXPECT_EQ(Zellen(berechnet), soll);
        }
}

// The words of a number source are the texts of the number format, byte for byte, for
// values of every kind: signs, zero, values that round up to one more digit, ties near
// the last place, too long for a word, read as words first and as texts after.
TEST(ResultGrid, NumberWordsAreTheTextsOfTheNumberFormat) {
    std::mt19937_64 rng(41);
    std::vector<double> werte = {0.0,      -0.0,     0.5,       -0.5,      1.0,      9.99995,   -9.99995,
                                 0.000004, -0.000004, 0.000005, -0.000005, 99.5,     999999.5,  12345678.0,
                                 1e-300,   -1e-310,  1e7,       -1e7,      99999999, 0.123456789, 3.0000049999};
    std::uniform_real_distribution<double> eins(-1.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        const double x = eins(rng) * std::pow(10.0, static_cast<double>(rng() % 14) - 6.0);
        werte.push_back(x);
        werte.push_back(std::round(x * 1e5) / 1e5 + (rng() % 2 ? 5e-6 : -5e-6));  // near a tie at 5 places
    }
    for (const int d : {0, 1, 3, 5, 7, 9}) {
        ZahlenText woerter(FormatMusterFuer(d)), texte(FormatMusterFuer(d));
        for (int runde = 0; runde < 2; ++runde)  // the second time from the remembered words
            for (const double x : werte) {
                const std::string soll = FormatFloat(d, x);
                ZellQuelle::Leser::Wort w;
                woerter.wort(x, w);
                ASSERT_EQ(w.laenge, soll.size()) << d << " " << x;
                ASSERT_EQ(w.passt, soll.size() <= 8) << d << " " << x;
                if (w.passt) ASSERT_EQ(w.bytes, KurzesWort(soll.data(), soll.size())) << d << " " << x;
                ASSERT_EQ(woerter(x), soll) << d << " " << x << " as a text after its word";
                ASSERT_EQ(texte(x), soll) << d << " " << x;
            }
    }
}

// A workspace that asks for texts computed when read (the command-line tool's) gets
// sources for small grids too, with the texts that grids holding them show.
TEST(ResultGrid, AWorkspaceCanAskForEveryGridComputedWhenRead) {
    std::mt19937 rng(8);
    const Workspace basis = test::ZufallsStruktur(rng, 5, 9, true);
    std::vector<std::vector<std::string>> gehalten;
    for (const bool beimLesen : {false, true}) {
        Workspace ws = basis;
        ws.texteBeimLesen = beimLesen;
        Diversitt1Click(ws);
        GenAbstanddo1Click(ws);
        ZeigenFreqAS(ws);
        const std::vector<TextTable*> grids = {&ws.StringGrid7, &ws.StringGrid8, &ws.StringGrid4};
        for (size_t i = 0; i < grids.size(); ++i) {
            EXPECT_EQ(grids[i]->hatQuelle(), beimLesen) << i;
            if (!beimLesen)
                gehalten.push_back(Zellen(*grids[i]));
            else
                EXPECT_EQ(Zellen(*grids[i]), gehalten[i]) << i;
        }
    }
}

TEST(ResultGrid, AGridComputedWhenReadKeepsShowingItsRun) {
    std::mt19937 rng(5);
    Workspace ws = test::ZufallsStruktur(rng, 4, 6, false);
    Diversitt1Click(ws);
    TextTable g;
    ZeigePopulationsTabelle(ws, g, ws.DiversitaetWerte, true, 0);
    const std::vector<std::string> vorher = Zellen(g);
    // The table computed afresh with other numbers (same size, so its storage could be
    // reused) and other names: the grid still shows the run that built it.
    ws.DiversitaetWerte.reset(5, 7);
    for (int p = 0; p < 5; ++p)
        for (int l = 0; l < 7; ++l) ws.DiversitaetWerte.at(p, l) = 0.125 * (p + l);
    ws.StringGrid2.setCell(0, 1, "anders");
    EXPECT_EQ(Zellen(g), vorher);
    EXPECT_NE(ws.DiversitaetWerte.at(1, 1), 0.0);
}

}  // namespace
}  // namespace dv
