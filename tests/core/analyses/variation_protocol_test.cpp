// Diversity, heterozygosity, distance and differentiation on real genotype data: they
// bring the allelic structure up to date only when it is not current, and a genotype
// that the structure cannot read ends each of them without touching its results.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analyses/differentiation.h"
#include "analyses/distance.h"
#include "analyses/diversity.h"
#include "analyses/heterozygosity.h"
#include "genotype_data/errors.h"
#include "variation_test_support.h"

namespace dv {
namespace {

using test::MakeWorkspace;
using test::RowTexts;

// Two populations, two loci. At locus A population N has 2211, a missing genotype and
// 1133 (alleles 2, 1, 3 at 0.25, 0.5, 0.25); S has 1111 and 1122.
Workspace TestData() {
    return MakeWorkspace({"A", "B"}, {{"N", {{"2211", "1212"}, {"  xxxx", "1111"}, {"1133", "2222"}}},
                                      {"S", {{"1111", "3333"}, {"1122", "3333"}}}});
}

struct Command {
    const char* name;
    std::function<void(Workspace&)> run;
    TextTable Workspace::*grid;
    const char* pages;
    int columnA;       // grid column of locus A
    const char* value;  // the cell of row 1 at locus A on the data above
};

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"Diversitaet", Diversitt1Click, &Workspace::StringGrid7, pages::Diversity, 2, "2.66667"},
        {"Heterozygotie", Heterozygotie1Click, &Workspace::StringGrid6, pages::Heterozygosity, 2, "0.92969"},
        // U = (2, 1, 3): |0.25 - 0.25| + |0.5 - 0.75| + |0.25 - 0| = 0.5, halved; with two
        // populations Dj is the same.
        {"Abstand", GenAbstanddo1Click, &Workspace::StringGrid8, pages::GeneticDistance, 4, "0.25000"},
        {"Differenzierung", GenDifferenzierungDj1Click, &Workspace::StringGrid9, pages::GeneticDifferentiation, 1,
         "0.25000"},
    };
    return commands;
}

std::vector<std::vector<std::string>> Contents(const TextTable& t) {
    std::vector<std::vector<std::string>> z;
    for (int r = 0; r < t.rowCount(); ++r) z.push_back(RowTexts(t, r));
    return z;
}

bool SameMatrix(const Matrix& a, const Matrix& b) {
    if (a.rows() != b.rows() || a.cols() != b.cols()) return false;
    for (int r = 0; r < a.rows(); ++r)
        for (int c = 0; c < a.cols(); ++c)
            if (a.at(r, c) != b.at(r, c)) return false;
    return true;
}

// The result tables of all four commands, for "unchanged" checks.
struct ResultTables {
    Matrix div, ha, he, dj, d;
    std::vector<double> means;
    explicit ResultTables(const Workspace& ws)
        : div(ws.DiversitaetWerte), ha(ws.HaWerte), he(ws.HeWerte), dj(ws.DifferenzierungDj),
          d(ws.AbstandDo.d), means(ws.AbstandDo.means) {}
    bool operator==(const ResultTables& o) const {
        return SameMatrix(div, o.div) && SameMatrix(ha, o.ha) && SameMatrix(he, o.he) && SameMatrix(dj, o.dj) && SameMatrix(d, o.d) &&
               means == o.means;
    }
};

TEST(CalculationState, StructureIsComputedFirstWhenNotCurrent) {
    for (const Command& b : Commands()) {
        Workspace ws = TestData();
        ASSERT_EQ(ws.RechenStand, 0);
        b.run(ws);
        EXPECT_EQ(ws.RechenStand, kStructureCurrent) << b.name;
        EXPECT_EQ(ws.viewState.upperPage, pages::AlleleStructure) << b.name;
        EXPECT_NE(ws.StringGrid4.cell(1, 1), "") << b.name;
        EXPECT_EQ(ws.viewState.lowerPage, b.pages) << b.name;
        EXPECT_EQ((ws.*b.grid).cell(b.columnA, 1), b.value) << b.name;
    }
}

TEST(CalculationState, CurrentStructureIsUsedAsItIsAndStaleOneRecomputed) {
    for (const Command& b : Commands()) {
        Workspace ws = TestData();
        b.run(ws);
        // Population N at locus A now reads as a single allele 5; the grid of the
        // structure is emptied so that a recomputation would show.
        ws.AllelStruktur.allocate(1, 1, 2);
        ws.AllelStruktur.allocated(1, 1, 0) = {1, 0, 0};
        ws.AllelStruktur.allocated(1, 1, 1) = {5, 8, 1.0};
        ws.StringGrid4.clear();
        ws.viewState.upperPage = pages::General;
        b.run(ws);
        EXPECT_NE((ws.*b.grid).cell(b.columnA, 1), b.value) << b.name << ": the changed structure is used";
        EXPECT_EQ(ws.StringGrid4.cell(1, 1), "") << b.name;
        EXPECT_EQ(ws.viewState.upperPage, pages::General) << b.name;

        ActivarCal(ws);  // as a click on the locus checklist does
        b.run(ws);
        EXPECT_EQ((ws.*b.grid).cell(b.columnA, 1), b.value) << b.name << ": recomputed from the genotypes";
        EXPECT_EQ(ws.viewState.upperPage, pages::AlleleStructure) << b.name;
        EXPECT_EQ(ws.RechenStand, kStructureCurrent) << b.name;
    }
}

TEST(CalculationState, ConversionErrorEndsEachCommandWithItsResultsUnchanged) {
    for (const Command& b : Commands()) {
        Workspace ws = TestData();
        b.run(ws);
        // A genotype of capital letters is no missing genotype and no number.
        ws.StringGrid1.setCell(3, 5, "XXXX");  // S at locus A: 1111, XXXX
        ActivarCal(ws);
        ws.viewState.upperPage = pages::General;
        ws.viewState.lowerPage = pages::GenotypeStructure;
        const ResultTables before(ws);
        const auto gridBefore = Contents(ws.*b.grid);
        const auto structureBefore = Contents(ws.StringGrid4);
        const auto haBefore = Contents(ws.StringGrid5);
        try {
            b.run(ws);
            ADD_FAILURE() << b.name << ": no error";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "'X' ist kein g\xfcltiger Gleitkommawert") << b.name;
        }
        EXPECT_EQ(Contents(ws.*b.grid), gridBefore) << b.name;
        EXPECT_EQ(Contents(ws.StringGrid4), structureBefore) << b.name;
        EXPECT_EQ(ws.RechenStand, 0) << b.name;
        EXPECT_EQ(ws.viewState.upperPage, pages::General) << b.name;
        EXPECT_EQ(ws.viewState.lowerPage, pages::GenotypeStructure) << b.name;
        if (std::string(b.name) == "Heterozygotie") {
            // Ha ran before He: its table and grid show the new genotype (homozygous),
            // He's stay as they were.
            EXPECT_NE(Contents(ws.StringGrid5), haBefore);
            EXPECT_EQ(ws.StringGrid5.cell(2, 2), "0.00000");
            EXPECT_TRUE(SameMatrix(ws.HeWerte, before.he));
        } else {
            EXPECT_TRUE(ResultTables(ws) == before) << b.name;
        }
    }
}

TEST(CalculationState, TwoHeterozygosityRunsComputeTheStructureOnce) {
    Workspace ws = TestData();
    Heterozygotie1Click(ws);
    EXPECT_EQ(ws.RechenStand, kStructureCurrent);
    ws.StringGrid4.clear();
    ws.viewState.upperPage = pages::General;
    Heterozygotie1Click(ws);
    EXPECT_EQ(ws.StringGrid4.cell(1, 1), "");
    EXPECT_EQ(ws.viewState.upperPage, pages::General);
    // N: 2 of 2 heterozygous at A (the missing one left out), 1 of 3 at B; S: 1 of 2 at A,
    // none at B.
    EXPECT_EQ(RowTexts(ws.StringGrid5, 1), (std::vector<std::string>{"N", "0.66667", "1.00000", "0.33333"}));
    EXPECT_EQ(RowTexts(ws.StringGrid5, 2), (std::vector<std::string>{"S", "0.25000", "0.50000", "0.00000"}));
    // He of N at A from 0.25, 0.5, 0.25; of S at B from allele 3 alone.
    EXPECT_EQ(ws.HeWerte.at(1, 1), 0.9296875);
    EXPECT_EQ(ws.HeWerte.at(2, 2), 0.0);
}

TEST(CalculationState, EqualWeightOfEveryPopulationInTheComplement) {
    // Population 1 (allele 1) against a pool of one sample of 2222 and a hundred of 1111:
    // each of the two counts once, so the pool holds alleles 1 and 2 at 0.5 each and
    // D1 = (0.5 + 0.5) / 2, whatever the sizes.
    std::vector<std::vector<std::string>> hundred(100, std::vector<std::string>{"1111"});
    Workspace ws = MakeWorkspace({"A"}, {{"P1", {{"1111"}}}, {"P2", {{"2222"}}}, {"P3", hundred}});
    GenDifferenzierungDj1Click(ws);
    EXPECT_EQ(ws.DifferenzierungDj.at(1, 1), 0.5);
    EXPECT_EQ(ws.StringGrid9.cell(1, 1), "0.50000");
}

}  // namespace
}  // namespace dv
