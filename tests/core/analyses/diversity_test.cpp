// Diversity per population and locus, its harmonic mean, the no-data markers and the grid.
#include <gtest/gtest.h>

#include "analyses/diversity.h"
#include "number_format/number_format.h"
#include "variation_test_support.h"

namespace dv {
namespace {

using test::Allele;
using test::WithStructure;
using test::ColumnTexts;
using test::RowTexts;

// Checks Diversitt1Click, which turns the allele frequencies of each population and locus into 1 /
// (sum of squared frequencies) and a harmonic mean per population. The numbers land in
// DiversitaetWerte, where column 0 is the mean and loci start at column 1; StringGrid7 shows them
// as text one column further right, behind the population name. The later tests run the command
// repeatedly on one workspace to show that table, grid and number format are taken up anew by each
// run.
TEST(Diversity, ReciprocalOfTheSquaredFrequencies) {
    struct Case {
        Allele alleles;
        double value;
        const char* text;
    };
    // The frequencies are binary fractions, so their squares add up exactly and the results can be
    // compared without tolerance. Last case: 0.0625 + 0.25 + 0.0625 = 0.375.
    const Case cases[] = {
        {{{1, 1.0}}, 1.0, "1.00000"},
        {{{1, 0.5}, {2, 0.5}}, 2.0, "2.00000"},
        {{{1, 0.25}, {2, 0.25}, {3, 0.25}, {4, 0.25}}, 4.0, "4.00000"},
        {{{1, 0.25}, {2, 0.5}, {3, 0.25}}, 1 / 0.375, "2.66667"},
    };
    for (const Case& f : cases) {
        Workspace ws = WithStructure({"L1"}, {"Pop"}, {{f.alleles}});
        Diversitt1Click(ws);
        EXPECT_EQ(ws.DiversitaetWerte.at(1, 1), f.value) << f.text;
        EXPECT_EQ(ws.DiversitaetWerte.at(1, 0), f.value) << "one locus: the mean is its value";
        EXPECT_EQ(ws.StringGrid7.cell(2, 1), f.text);
    }
}

TEST(Diversity, MeanIsHarmonicOverLociWithData) {
    // Diversity 1 and 2 give 2 / (1 + 0.5), not 1.5; a locus without alleles is left out
    // and shows the marker.
    Workspace ws = WithStructure({"A", "B", "C"}, {"P1", "P2"},
                               {{{{1, 1.0}}, {}, {{1, 0.5}, {2, 0.5}}},
                                {{}, {}, {}}});
    Diversitt1Click(ws);
    // The reciprocals 1 and 0.5 add up to 1.5 over two loci. Locus B must stay out of both sum and
    // count; its marker taken as a value would add a reciprocal of -1.
    EXPECT_EQ(ws.DiversitaetWerte.at(1, 0), (1 / 1.5) * 2);
    EXPECT_EQ(ws.DiversitaetWerte.at(1, 2), kNoData);
    EXPECT_EQ(RowTexts(ws.StringGrid7, 1), (std::vector<std::string>{"P1", "1.33333", "1.00000", "-1.00000", "2.00000"}));
    // No locus with data at all: every cell, the mean too, is the marker.
    EXPECT_EQ(ws.DiversitaetWerte.at(2, 0), kNoData);
    EXPECT_EQ(RowTexts(ws.StringGrid7, 2), (std::vector<std::string>{"P2", "-1.00000", "-1.00000", "-1.00000", "-1.00000"}));
}

TEST(Diversity, GridLayoutHeadingsCountsAndPage) {
    // Loci 2 and 3 of three selected: their names head the columns. The grid was larger
    // before; nothing of the old content survives outside the new counts.
    Workspace ws = WithStructure({"A", "B", "C"}, {"Nord", "S\xfc" "d"},
                               {{{{1, 1.0}}, {{2, 1.0}}, {{3, 1.0}}}, {{{1, 1.0}}, {{2, 1.0}}, {{3, 1.0}}}});
    ws.AuswahlAnzahl = 2;
    ws.AuswahlLoci = {{2, 0}, {1, 4}, {2, 5}};
    // The structure is indexed by position in the selection, so its locus 1 is now B and its locus
    // 2 is C.
    ws.AllelStruktur.reset(2, 2);
    for (int p = 1; p <= 2; ++p)
        for (int l = 1; l <= 2; ++l) {
            ws.AllelStruktur.allocate(p, l, 3);
            // Entry 0 holds the number of alleles; the alleles follow from entry 1, each with its
            // value first and its frequency last.
            ws.AllelStruktur.allocated(p, l, 0) = {2, 0, 0};
            ws.AllelStruktur.allocated(p, l, 1) = {1, 0, 0.5};
            ws.AllelStruktur.allocated(p, l, 2) = {2, 0, 0.5};
        }
    ws.StringGrid7.setColCount(9);
    ws.StringGrid7.setRowCount(7);
    ws.StringGrid7.setCell(8, 6, "alt");
    // Start on another page, so that the check below shows the command turning it.
    ws.viewState.lowerPage = pages::Heterozygosity;

    Diversitt1Click(ws);
    const TextTable& g = ws.StringGrid7;
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.colCount(), 4);
    EXPECT_EQ(RowTexts(g, 0), (std::vector<std::string>{"Population", "Mittelwert", "B", "C"}));
    EXPECT_EQ(ColumnTexts(g, 0), (std::vector<std::string>{"Population", "Nord", "S\xfc" "d"}));
    EXPECT_EQ(RowTexts(g, 2, 1), (std::vector<std::string>{"2.00000", "2.00000", "2.00000"}));
    EXPECT_EQ(ws.viewState.lowerPage, pages::Diversity);
    // Growing the grid again would bring the old text back into view if shrinking had only hidden
    // it.
    ws.StringGrid7.setColCount(9);
    ws.StringGrid7.setRowCount(7);
    EXPECT_EQ(ws.StringGrid7.cell(8, 6), "");
}

TEST(Diversity, NewNumberFormatShowsOnlyAtTheNextRun) {
    Workspace ws = WithStructure({"L1"}, {"Pop"}, {{{{1, 0.25}, {2, 0.5}, {3, 0.25}}}});
    Diversitt1Click(ws);
    EXPECT_EQ(ws.StringGrid7.cell(2, 1), "2.66667");
    int places = 2;
    SpinEdit1Change(ws, places);
    // The grid holds finished texts, so a new format leaves them as they are until the command
    // writes them again.
    EXPECT_EQ(ws.StringGrid7.cell(2, 1), "2.66667");
    Diversitt1Click(ws);
    EXPECT_EQ(ws.StringGrid7.cell(2, 1), "2.67");
    EXPECT_EQ(ws.StringGrid7.cell(1, 1), "2.67");
    places = 0;
    SpinEdit1Change(ws, places);
    Diversitt1Click(ws);
    EXPECT_EQ(ws.StringGrid7.cell(2, 1), "3");
}

TEST(Diversity, TableIsAllocatedAfreshEachRun) {
    Workspace ws = WithStructure({"A", "B"}, {"P1", "P2", "P3"},
                               {{{{1, 1.0}}, {{1, 1.0}}}, {{{1, 1.0}}, {{1, 1.0}}}, {{{1, 1.0}}, {{1, 1.0}}}});
    Diversitt1Click(ws);
    // One row and one column more than populations and loci, because index 0 is kept apart.
    EXPECT_EQ(ws.DiversitaetWerte.rows(), 4);
    EXPECT_EQ(ws.DiversitaetWerte.cols(), 3);
    // A smaller data set afterwards: table and grid shrink to it.
    Workspace small = WithStructure({"A"}, {"P1"}, {{{{1, 0.5}, {2, 0.5}}}});
    // Names, selection and structure are replaced together, since the command combines all three;
    // sizes that disagree would mix the two data sets.
    ws.StringGrid2 = small.StringGrid2;
    ws.AuswahlAnzahl = 1;
    ws.AuswahlLoci.resize(2);
    ws.AllelStruktur = small.AllelStruktur;
    Diversitt1Click(ws);
    EXPECT_EQ(ws.DiversitaetWerte.rows(), 2);
    EXPECT_EQ(ws.DiversitaetWerte.cols(), 2);
    EXPECT_EQ(ws.StringGrid7.rowCount(), 2);
    EXPECT_EQ(ws.StringGrid7.colCount(), 3);
    EXPECT_EQ(ws.StringGrid7.cell(2, 1), "2.00000");
}

}  // namespace
}  // namespace dv
