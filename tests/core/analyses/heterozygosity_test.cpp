// Observed heterozygosity Ha from the genotype texts, expected heterozygosity He from the
// allele frequencies, their grids and the command that runs both.
#include <gtest/gtest.h>

#include "analyses/heterozygosity.h"
#include "variation_test_support.h"

namespace dv {
namespace {

using test::Allele;
using test::MakeWorkspace;
using test::WithStructure;
using test::Population;
using test::RowTexts;

// Checks the two heterozygosities, which draw on different input: HeterozygotieHa counts genotype
// texts, HeterozygotieHe works on the allele frequencies of the structure. Both fill a table with
// the mean in column 0 and the loci from column 1, and ZeigenHa and ZeigenHe then write these
// tables to StringGrid5 and StringGrid6, so the calculation has to run before the display.
// Heterozygotie1Click does all of this in one go and also turns the page.
TEST(Ha, ClassifiesEachGenotypeText) {
    // Ha of a population with the one genotype: 0 homozygous, 1 heterozygous, -1 missing.
    struct Case {
        const char* code;
        double ha;
    };
    // The results fit one rule: leading blanks and tabs are skipped, then the first four
    // characters decide. All equal gives 0, so the fifth character of 11112 does not matter; a
    // text that ends early counts as unequal, so 111 gives 1, while blanks alone give 0. Only
    // exactly four small x mean missing: XXXX and xxxxx are ordinary texts of equal characters.
    const Case cases[] = {
        {"1111", 0},    {"1112", 1},     {"1122", 1},   {"1212", 1},   {"2111", 1},
        {"  1234", 1},  {"  1111", 0},   {"\t1111", 0}, {"  xxxx", -1}, {"xxxx", -1},
        {"XXXX", 0},    {"xxxX", 1},     {"", 0},       {"   ", 0},     {"12", 1},
        {"1", 1},       {"11", 1},       {"111", 1},    {"12345", 1},  {"11112", 0},
        {"xxxxx", 0},   {"xxx", 1},
    };
    for (const Case& f : cases) {
        // With a single genotype the share can only be 0, 1 or the marker, and the mean equals it.
        Workspace ws = MakeWorkspace({"L1"}, {{"Pop", {{f.code}}}});
        HeterozygotieHa(ws);
        EXPECT_EQ(ws.HaWerte.at(1, 1), f.ha) << "'" << f.code << "'";
        EXPECT_EQ(ws.HaWerte.at(1, 0), f.ha) << "'" << f.code << "'";
    }
}

TEST(Ha, SharesOverGenotypesAndMeanOverLociWithData) {
    // Locus 1: 1111, 1112, xxxx, 2222 -> N = 3, H = 1. Locus 2 all missing. Locus 3: 1 of 4.
    Workspace ws = MakeWorkspace({"A", "B", "C"},
                                 {{"P1", {{"1111", "xxxx", "1212"},
                                          {"1112", "  xxxx", "1111"},
                                          {"xxxx", "xxxx", "1111"},
                                          {"2222", "xxxx", "2222"}}},
                                  {"leer", {}},
                                  {"P3", {{"1234", "1234", "xxxx"}}}});
    HeterozygotieHa(ws);
    EXPECT_EQ(ws.HaWerte.at(1, 1), 1.0 / 3.0);
    EXPECT_EQ(ws.HaWerte.at(1, 2), kNoData);
    EXPECT_EQ(ws.HaWerte.at(1, 3), 0.25);
    // Each locus weighs the same, however many genotypes it has: (1/3 + 1/4) / 2 = 0.29167,
    // whereas pooling the genotypes would give 2 / 7 = 0.28571. Locus 2 is left out of the divisor
    // as well.
    EXPECT_EQ(ws.HaWerte.at(1, 0), (1.0 / 3.0 + 0.25) / 2);
    // A population without samples: every locus and the mean hold the marker.
    for (int l = 0; l <= 3; ++l) EXPECT_EQ(ws.HaWerte.at(2, l), kNoData) << l;
    EXPECT_EQ(ws.HaWerte.at(3, 0), 1.0);
    EXPECT_EQ(ws.HaWerte.at(3, 3), kNoData);

    ZeigenHa(ws);
    const TextTable& g = ws.StringGrid5;
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.colCount(), 5);
    EXPECT_EQ(RowTexts(g, 0), (std::vector<std::string>{"Population", "Mittelwert", "A", "B", "C"}));
    EXPECT_EQ(RowTexts(g, 1), (std::vector<std::string>{"P1", "0.29167", "0.33333", "-1.00000", "0.25000"}));
    EXPECT_EQ(RowTexts(g, 2), (std::vector<std::string>{"leer", "-1.00000", "-1.00000", "-1.00000", "-1.00000"}));
    EXPECT_EQ(RowTexts(g, 3), (std::vector<std::string>{"P3", "1.00000", "1.00000", "1.00000", "-1.00000"}));
}

TEST(Ha, ReadsOnlyTheSelectedColumns) {
    // Loci 2 and 3 of three selected: values and headings come from those columns.
    Workspace ws = MakeWorkspace({"A", "B", "C"}, {{"P", {{"1234", "1111", "1122"}}}}, {2, 3});
    HeterozygotieHa(ws);
    ZeigenHa(ws);
    EXPECT_EQ(RowTexts(ws.StringGrid5, 0), (std::vector<std::string>{"Population", "Mittelwert", "B", "C"}));
    // The genotype 1234 at the unselected locus A would count as 1; the mean 0.5 comes from 0 at B
    // and 1 at C alone.
    EXPECT_EQ(RowTexts(ws.StringGrid5, 1), (std::vector<std::string>{"P", "0.50000", "0.00000", "1.00000"}));
    // Ha leaves the allelic structure alone.
    EXPECT_EQ(ws.RechenStand, 0);
    EXPECT_EQ(ws.viewState.upperPage, pages::General);
}

TEST(He, OneMinusTheFourthPowers) {
    struct Case {
        Allele alleles;
        double he;
    };
    // Two alleles at 0.5 give 1 - 2 * 0.0625 = 0.875; with squares instead of fourth powers it
    // would be 0.5.
    const Case cases[] = {
        {{{1, 1.0}}, 0.0},
        {{{1, 0.5}, {2, 0.5}}, 0.875},
        {{{1, 0.25}, {2, 0.25}, {3, 0.25}, {4, 0.25}}, 0.984375},
        {{{1, 0.25}, {2, 0.5}, {3, 0.25}}, 0.9296875},
    };
    for (const Case& f : cases) {
        Workspace ws = WithStructure({"L1"}, {"Pop"}, {{f.alleles}});
        HeterozygotieHe(ws);
        EXPECT_EQ(ws.HeWerte.at(1, 1), f.he);
        EXPECT_EQ(ws.HeWerte.at(1, 0), f.he);
    }
}

TEST(He, MarkerWithoutAllelesAndMeanOverTheOtherLoci) {
    Workspace ws = WithStructure({"A", "B", "C"}, {"P1", "P2"},
                               {{{{1, 1.0}}, {}, {{1, 0.5}, {2, 0.5}}}, {{}, {}, {}}});
    HeterozygotieHe(ws);
    ZeigenHe(ws);
    // Locus A has a true 0 and counts in the divisor, locus B has no alleles and does not: (0 +
    // 0.875) / 2.
    EXPECT_EQ(ws.HeWerte.at(1, 0), 0.875 / 2);
    EXPECT_EQ(RowTexts(ws.StringGrid6, 0), (std::vector<std::string>{"Population", "Mittelwert", "A", "B", "C"}));
    EXPECT_EQ(RowTexts(ws.StringGrid6, 1), (std::vector<std::string>{"P1", "0.43750", "0.00000", "-1.00000", "0.87500"}));
    EXPECT_EQ(RowTexts(ws.StringGrid6, 2), (std::vector<std::string>{"P2", "-1.00000", "-1.00000", "-1.00000", "-1.00000"}));
    EXPECT_EQ(ws.StringGrid6.rowCount(), 3);
    EXPECT_EQ(ws.StringGrid6.colCount(), 5);
}

TEST(Heterozygosity, CommandFillsBothGridsAndTurnsThePage) {
    Workspace ws = WithStructure({"A"}, {"P"}, {{{{1, 0.5}, {2, 0.5}}}});
    // A population without samples: Ha has no genotype to count (-1), He comes from the
    // structure written by hand.
    ws.viewState.lowerPage = pages::Diversity;
    ZeigenHa(ws);
    EXPECT_EQ(ws.viewState.lowerPage, pages::Diversity) << "ZeigenHa does not turn the page";
    Heterozygotie1Click(ws);
    EXPECT_EQ(ws.viewState.lowerPage, pages::Heterozygosity);
    // Both grids are filled in the same run although only one of the two inputs has data; the
    // marker for Ha does not keep He from being calculated.
    EXPECT_EQ(RowTexts(ws.StringGrid5, 1), (std::vector<std::string>{"P", "-1.00000", "-1.00000"}));
    EXPECT_EQ(RowTexts(ws.StringGrid6, 1), (std::vector<std::string>{"P", "0.87500", "0.87500"}));
}

}  // namespace
}  // namespace dv
