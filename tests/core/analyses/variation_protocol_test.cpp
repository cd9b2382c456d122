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
using test::Zeile;

// Two populations, two loci. At locus A population N has 2211, a missing genotype and
// 1133 (alleles 2, 1, 3 at 0.25, 0.5, 0.25); S has 1111 and 1122.
Workspace Daten() {
    return MakeWorkspace({"A", "B"}, {{"N", {{"2211", "1212"}, {"  xxxx", "1111"}, {"1133", "2222"}}},
                                      {"S", {{"1111", "3333"}, {"1122", "3333"}}}});
}

struct Befehl {
    const char* name;
    std::function<void(Workspace&)> ausfuehren;
    TextTable Workspace::*grid;
    const char* seite;
    int spalteA;       // grid column of locus A
    const char* wert;  // the cell of row 1 at locus A on the data above
};

const std::vector<Befehl>& Befehle() {
    static const std::vector<Befehl> befehle = {
        {"Diversitaet", Diversitt1Click, &Workspace::StringGrid7, seite::Diversitaet, 2, "2.66667"},
        {"Heterozygotie", Heterozygotie1Click, &Workspace::StringGrid6, seite::Heterozygotie, 2, "0.92969"},
        // U = (2, 1, 3): |0.25 - 0.25| + |0.5 - 0.75| + |0.25 - 0| = 0.5, halved; with two
        // populations Dj is the same.
        {"Abstand", GenAbstanddo1Click, &Workspace::StringGrid8, seite::GenetischerAbstand, 4, "0.25000"},
        {"Differenzierung", GenDifferenzierungDj1Click, &Workspace::StringGrid9, seite::GenetischeDifferenzierung, 1,
         "0.25000"},
    };
    return befehle;
}

std::vector<std::vector<std::string>> Inhalt(const TextTable& t) {
    std::vector<std::vector<std::string>> z;
    for (int r = 0; r < t.rowCount(); ++r) z.push_back(Zeile(t, r));
    return z;
}

bool Gleich(const Matrix& a, const Matrix& b) {
    if (a.rows() != b.rows() || a.cols() != b.cols()) return false;
    for (int r = 0; r < a.rows(); ++r)
        for (int c = 0; c < a.cols(); ++c)
            if (a.at(r, c) != b.at(r, c)) return false;
    return true;
}

// The result tables of all four commands, for "unchanged" checks.
struct Ergebnisse {
    Matrix div, ha, he, dj, d;
    std::vector<double> mittel;
    explicit Ergebnisse(const Workspace& ws)
        : div(ws.DiversitaetWerte), ha(ws.HaWerte), he(ws.HeWerte), dj(ws.DifferenzierungDj),
          d(ws.AbstandDo.d), mittel(ws.AbstandDo.mittel) {}
    bool operator==(const Ergebnisse& o) const {
        return Gleich(div, o.div) && Gleich(ha, o.ha) && Gleich(he, o.he) && Gleich(dj, o.dj) && Gleich(d, o.d) &&
               mittel == o.mittel;
    }
};

TEST(Rechenstand, StructureIsComputedFirstWhenNotCurrent) {
    for (const Befehl& b : Befehle()) {
        Workspace ws = Daten();
        ASSERT_EQ(ws.RechenStand, 0);
        b.ausfuehren(ws);
        EXPECT_EQ(ws.RechenStand, kStrukturAktuell) << b.name;
        EXPECT_EQ(ws.ansicht.upperPage, seite::AllelischeStruktur) << b.name;
        EXPECT_NE(ws.StringGrid4.cell(1, 1), "") << b.name;
        EXPECT_EQ(ws.ansicht.lowerPage, b.seite) << b.name;
        EXPECT_EQ((ws.*b.grid).cell(b.spalteA, 1), b.wert) << b.name;
    }
}

TEST(Rechenstand, CurrentStructureIsUsedAsItIsAndStaleOneRecomputed) {
    for (const Befehl& b : Befehle()) {
        Workspace ws = Daten();
        b.ausfuehren(ws);
        // Population N at locus A now reads as a single allele 5; the grid of the
        // structure is emptied so that a recomputation would show.
        ws.AllelStruktur.allocate(1, 1, 2);
        ws.AllelStruktur.belegt(1, 1, 0) = {1, 0, 0};
        ws.AllelStruktur.belegt(1, 1, 1) = {5, 8, 1.0};
        ws.StringGrid4.clear();
        ws.ansicht.upperPage = seite::Allgemein;
        b.ausfuehren(ws);
        EXPECT_NE((ws.*b.grid).cell(b.spalteA, 1), b.wert) << b.name << ": the changed structure is used";
        EXPECT_EQ(ws.StringGrid4.cell(1, 1), "") << b.name;
        EXPECT_EQ(ws.ansicht.upperPage, seite::Allgemein) << b.name;

        ActivarCal(ws);  // as a click on the locus checklist does
        b.ausfuehren(ws);
        EXPECT_EQ((ws.*b.grid).cell(b.spalteA, 1), b.wert) << b.name << ": recomputed from the genotypes";
        EXPECT_EQ(ws.ansicht.upperPage, seite::AllelischeStruktur) << b.name;
        EXPECT_EQ(ws.RechenStand, kStrukturAktuell) << b.name;
    }
}

TEST(Rechenstand, ConversionErrorEndsEachCommandWithItsResultsUnchanged) {
    for (const Befehl& b : Befehle()) {
        Workspace ws = Daten();
        b.ausfuehren(ws);
        // A genotype of capital letters is no missing genotype and no number.
        ws.StringGrid1.setCell(3, 5, "XXXX");  // S at locus A: 1111, XXXX
        ActivarCal(ws);
        ws.ansicht.upperPage = seite::Allgemein;
        ws.ansicht.lowerPage = seite::GenotypischeStruktur;
        const Ergebnisse vorher(ws);
        const auto gridVorher = Inhalt(ws.*b.grid);
        const auto strukturVorher = Inhalt(ws.StringGrid4);
        const auto haVorher = Inhalt(ws.StringGrid5);
        try {
            b.ausfuehren(ws);
            ADD_FAILURE() << b.name << ": no error";
        } catch (const Fehler& e) {
            EXPECT_STREQ(e.what(), "'X' ist kein g\xfcltiger Gleitkommawert") << b.name;
        }
        EXPECT_EQ(Inhalt(ws.*b.grid), gridVorher) << b.name;
        EXPECT_EQ(Inhalt(ws.StringGrid4), strukturVorher) << b.name;
        EXPECT_EQ(ws.RechenStand, 0) << b.name;
        EXPECT_EQ(ws.ansicht.upperPage, seite::Allgemein) << b.name;
        EXPECT_EQ(ws.ansicht.lowerPage, seite::GenotypischeStruktur) << b.name;
        if (std::string(b.name) == "Heterozygotie") {
            // Ha ran before He: its table and grid show the new genotype (homozygous),
            // He's stay as they were.
            EXPECT_NE(Inhalt(ws.StringGrid5), haVorher);
            EXPECT_EQ(ws.StringGrid5.cell(2, 2), "0.00000");
            EXPECT_TRUE(Gleich(ws.HeWerte, vorher.he));
        } else {
            EXPECT_TRUE(Ergebnisse(ws) == vorher) << b.name;
        }
    }
}

TEST(Rechenstand, TwoHeterozygosityRunsComputeTheStructureOnce) {
    Workspace ws = Daten();
    Heterozygotie1Click(ws);
    EXPECT_EQ(ws.RechenStand, kStrukturAktuell);
    ws.StringGrid4.clear();
    ws.ansicht.upperPage = seite::Allgemein;
    Heterozygotie1Click(ws);
    EXPECT_EQ(ws.StringGrid4.cell(1, 1), "");
    EXPECT_EQ(ws.ansicht.upperPage, seite::Allgemein);
    // N: 2 of 2 heterozygous at A (the missing one left out), 1 of 3 at B; S: 1 of 2 at A,
    // none at B.
    EXPECT_EQ(Zeile(ws.StringGrid5, 1), (std::vector<std::string>{"N", "0.66667", "1.00000", "0.33333"}));
    EXPECT_EQ(Zeile(ws.StringGrid5, 2), (std::vector<std::string>{"S", "0.25000", "0.50000", "0.00000"}));
    // He of N at A from 0.25, 0.5, 0.25; of S at B from allele 3 alone.
    EXPECT_EQ(ws.HeWerte.at(1, 1), 0.9296875);
    EXPECT_EQ(ws.HeWerte.at(2, 2), 0.0);
}

TEST(Rechenstand, EqualWeightOfEveryPopulationInTheComplement) {
    // Population 1 (allele 1) against a pool of one sample of 2222 and a hundred of 1111:
    // each of the two counts once, so the pool holds alleles 1 and 2 at 0.5 each and
    // D1 = (0.5 + 0.5) / 2, whatever the sizes.
    std::vector<std::vector<std::string>> hundert(100, std::vector<std::string>{"1111"});
    Workspace ws = MakeWorkspace({"A"}, {{"P1", {{"1111"}}}, {"P2", {{"2222"}}}, {"P3", hundert}});
    GenDifferenzierungDj1Click(ws);
    EXPECT_EQ(ws.DifferenzierungDj.at(1, 1), 0.5);
    EXPECT_EQ(ws.StringGrid9.cell(1, 1), "0.50000");
}

}  // namespace
}  // namespace dv
