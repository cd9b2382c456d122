// The per-locus counting on several cores: every grid and every result table the same
// bits on one core as on two or three, and the same whether the analyses count the codes
// the reader stored or the texts of a sample table that was edited afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "analyses/allele_index.h"
#include "analyses/differentiation.h"
#include "analyses/differentiation_locus.h"
#include "analyses/distance.h"
#include "analyses/diversity.h"
#include "analyses/heterozygosity.h"
#include "analyses/locus_counts.h"
#include "analyses/structure.h"
#include "genotype_data/errors.h"
#include "genotype_data/locus_selection.h"
#include "genotype_data/reader.h"
#include "genotype_data/workspace.h"

namespace dv {
namespace {

// A genotype file of P populations, S samples each and L loci with alleles 1..A;
// about one genotype in `fehlend` is "xxxx", and, when `bunt`, some genotypes have a
// leading blank or a fifth character.
struct Form {
    int P, S, L, A, fehlend;
    bool bunt;
};

std::string Datei(const Form& f, std::uint32_t saat) {
    std::uint32_t x = saat;
    auto zufall = [&](std::uint32_t n) {
        x = x * 1664525u + 1013904223u;
        return (x >> 8) % n;
    };
    std::string d = "Dornaveltis\r\nForm\r\n" + std::to_string(f.L) + "\r\n";
    for (int l = 1; l <= f.L; ++l) d += "L" + std::to_string(l) + "\r\n";
    int probe = 0;
    for (int p = 1; p <= f.P; ++p) {
        d += "Pop" + std::to_string(p) + "\r\n";
        for (int s = 0; s < f.S; ++s) {
            std::string zeile = std::to_string(++probe);
            zeile.resize(7, ' ');
            for (int l = 0; l < f.L; ++l) {
                std::string g;
                if (f.fehlend > 0 && zufall(f.fehlend) == 0) {
                    g = "xxxx";
                } else {
                    // Skewed allele frequencies that differ between populations and loci.
                    for (int i = 0; i < 4; ++i) g += static_cast<char>('1' + (zufall(f.A) * (p + l)) % f.A);
                }
                const std::uint32_t art = f.bunt && g != "xxxx" ? zufall(13) : 2;
                g = art == 0 ? " " + g : art == 1 ? g + "7" : g + " ";
                zeile += g;
            }
            d += zeile + "\r\n";
        }
    }
    return d;
}

using Gitter = std::vector<std::vector<std::string>>;

struct Ergebnis {
    std::vector<Gitter> gitter;
    std::vector<std::vector<double>> zahlen;
    bool operator==(const Ergebnis&) const = default;
};

std::vector<double> Werte(const Matrix& m) {
    std::vector<double> v;
    for (int r = 0; r < m.rows(); ++r)
        for (int c = 0; c < m.cols(); ++c) v.push_back(m.at(r, c));
    return v;
}

std::vector<double> Werte(const StrukturTabelle& t) {
    std::vector<double> v;
    for (int p = 0; p <= t.P(); ++p)
        for (int l = 0; l <= t.L(); ++l)
            for (int a = 0; a < t.entryCount(p, l); ++a)
                for (double x : t.entry(p, l, a)) v.push_back(x);
    return v;
}

// Reads the file, ticks every locus, optionally writes one genotype cell over with its
// own text (the analyses then count the table's texts), runs every analysis on the given
// number of cores and returns all grids and result tables. With `freigeben`, the
// genotype codes are let go of before the heterozygosity, as the tool does when what is
// left reads the structure alone (Ha counted with it); the sample table is then left out
// of the grids returned.
Ergebnis Analysen(const std::string& datei, int kerne, bool bearbeitet, bool freigeben = false) {
    Workspace ws;
    EXPECT_EQ(LeseGenotypText(ws, datei, "form.txt"), LeseErgebnis::Gelesen);
    ws.CheckListBox1.checked.back() = 1;
    CheckListBox1Click(ws);
    if (bearbeitet) {
        const std::string text(ws.StringGrid1.cell(3, 1));
        ws.StringGrid1.setCell(3, 1, text);
    }
    SetThreadCount(kerne);
    allelischeStruktur1Click(ws);
    genotypischeStruktur1Click(ws);
    Diversitt1Click(ws);
    if (freigeben) {
        EXPECT_EQ(HaMitStrukturGezaehlt(ws), !bearbeitet);
        EXPECT_EQ(GenotypCodesFreigeben(ws), !bearbeitet);
    }
    Heterozygotie1Click(ws);
    GenAbstanddo1Click(ws);
    GenDifferenzierungDj1Click(ws);
    SetThreadCount(0);

    Ergebnis e;
    for (TextTable* t : ws.grids()) {
        if (freigeben && t == &ws.StringGrid1) continue;
        Gitter g(static_cast<size_t>(t->rowCount()));
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->colCount(); ++c) g[r].emplace_back(t->cell(c, r));
        e.gitter.push_back(std::move(g));
    }
    e.zahlen = {Werte(ws.AllelStruktur), Werte(ws.GenotypStruktur), Werte(ws.DiversitaetWerte), Werte(ws.HaWerte),
                Werte(ws.HeWerte), Werte(ws.AbstandDo.d), ws.AbstandDo.mittel, Werte(ws.DifferenzierungDj)};
    return e;
}

// The runs cover every locus once, whatever the number of loci and cores; a failure is
// raised after all runs, the one of the lowest loci first.
TEST(LocusCounts, RunsOverLociCoverEachOnceAndRaiseTheFirstFailure) {
    for (int kerne : {1, 2, 3}) {
        SetThreadCount(kerne);
        for (int L : {1, 2, 5, 16, 17, 1000}) {
            std::vector<int> mal(static_cast<size_t>(L) + 2, 0);
            ParallelUeberLoci(L, [&](int l0, int l1) {
                ASSERT_LT(l0, l1);
                for (int l = l0; l < l1; ++l) ++mal[l];  // each locus by one run only
            });
            EXPECT_EQ(mal[0], 0);
            EXPECT_EQ(mal[static_cast<size_t>(L) + 1], 0);
            EXPECT_TRUE(std::all_of(mal.begin() + 1, mal.end() - 1, [](int m) { return m == 1; }))
                << kerne << " cores, " << L << " loci";
            if (L < 5) continue;
            std::vector<unsigned char> gelaufen(static_cast<size_t>(L) + 1, 0);
            try {
                ParallelUeberLoci(L, [&](int l0, int l1) {
                    for (int l = l0; l < l1; ++l) gelaufen[l] = 1;
                    if (l0 <= L / 2 && L / 2 < l1) throw Fehler("mitte " + std::to_string(l0));
                    if (l1 == L + 1 && l0 > L / 2) throw Fehler("ende");
                });
                ADD_FAILURE() << "no failure raised";
            } catch (const Fehler& e) {
                EXPECT_EQ(std::string(e.what()).rfind("mitte ", 0), 0u) << e.what();
            }
            EXPECT_TRUE(std::all_of(gelaufen.begin() + 1, gelaufen.end(), [](unsigned char g) { return g == 1; }));
        }
    }
    SetThreadCount(0);
}

TEST(LocusCounts, SameResultsOnOneCoreAsOnSeveralAndFromEditedTables) {
    const std::vector<Form> formen = {
        {1, 12, 70, 2, 0, false},   // one population: no pairs, every Dj without data
        {3, 9, 65, 4, 6, true},     // loci that do not split evenly, odd texts
        {13, 3, 5, 8, 3, true},     // more populations than loci
        {4, 30, 1, 3, 10, false},   // a single locus: nothing to share out
        {6, 5, 130, 6, 4, true},    // many loci, many genotypes
    };
    for (size_t i = 0; i < formen.size(); ++i) {
        const std::string datei = Datei(formen[i], 17 + static_cast<std::uint32_t>(i));
        const Ergebnis eins = Analysen(datei, 1, false);
        ASSERT_EQ(eins.gitter[2].size(), static_cast<size_t>(formen[i].P * (formen[i].L + 1) + 1)) << i;
        EXPECT_TRUE(Analysen(datei, 2, false) == eins) << "two cores, form " << i;
        EXPECT_TRUE(Analysen(datei, 3, false) == eins) << "three cores, form " << i;
        EXPECT_TRUE(Analysen(datei, 2, true) == eins) << "edited table, form " << i;
    }
}

// Letting go of the reader's codes once the structure is computed leaves every later
// result as it was (their memory only serves the later tables), and counting genotypes
// afterwards fails instead of counting an empty matrix: for Ha not counted with the
// structure, or for the structure itself. An edited table keeps its texts.
TEST(LocusCounts, CodesLetGoOfLeaveTheDistanceAndDifferentiationAsTheyWere) {
    const std::vector<Form> formen = {{3, 9, 65, 4, 6, true}, {13, 3, 5, 8, 3, true}, {6, 5, 130, 6, 4, true}};
    for (size_t i = 0; i < formen.size(); ++i) {
        const std::string datei = Datei(formen[i], 41 + static_cast<std::uint32_t>(i));
        Ergebnis ganz = Analysen(datei, 2, false);
        ganz.gitter.erase(ganz.gitter.begin());  // the sample table
        EXPECT_TRUE(Analysen(datei, 2, false, true) == ganz) << "form " << i;
        EXPECT_TRUE(Analysen(datei, 2, true, true) == ganz) << "edited table, form " << i;
    }

    Workspace ws;
    ASSERT_EQ(LeseGenotypText(ws, Datei(formen[0], 5), "form.txt"), LeseErgebnis::Gelesen);
    ws.CheckListBox1.checked.back() = 1;
    CheckListBox1Click(ws);
    Diversitt1Click(ws);
    ASSERT_TRUE(GenotypCodesFreigeben(ws));
    EXPECT_EQ(ws.StringGrid1.cell(3, 1), "");
    ws.HaVorratHerkunft = ZaehlHerkunft{};  // Ha is to be counted
    EXPECT_FALSE(HaMitStrukturGezaehlt(ws));
    EXPECT_THROW(Heterozygotie1Click(ws), std::logic_error);
    ws.RechenStand = 0;  // the structure is to be counted again
    EXPECT_THROW(GenAbstanddo1Click(ws), std::logic_error);
}

// The genotypes of every population and locus in order of first appearance down the
// population's rows, with their numbers, exactly as walking the table's texts gives them:
// with few distinct texts (each a bit of one word), with many and with thousands (more
// than the counting keeps in several tables), with missing ones and texts that differ
// only in a leading blank.
TEST(LocusCounts, GenotypesInOrderOfFirstAppearanceWithTheirNumbers) {
    struct Fall {
        Form f;
        size_t codesVon, codesBis;  // the file's distinct texts lie in this range
    };
    for (const Fall& fall : {Fall{{4, 9, 12, 2, 4, false}, 1, 64}, Fall{{3, 11, 9, 2, 0, false}, 1, 64},
                             Fall{{5, 8, 10, 6, 5, true}, 65, 2048}, Fall{{6, 40, 40, 9, 5, true}, 2049, 1u << 20}}) {
        const Form& f = fall.f;
        Workspace ws;
        ASSERT_EQ(LeseGenotypText(ws, Datei(f, 3), "f.txt"), LeseErgebnis::Gelesen);
        ws.CheckListBox1.checked.back() = 1;
        CheckListBox1Click(ws);
        const GenotypZaehlung zaehlung(ws);
        ASSERT_EQ(zaehlung.L(), f.L);
        ASSERT_GE(zaehlung.codes().anzahl(), fall.codesVon);
        ASSERT_LE(zaehlung.codes().anzahl(), fall.codesBis);
        using Liste = std::vector<std::pair<std::string, std::int64_t>>;
        std::vector<std::vector<Liste>> ist(static_cast<size_t>(f.P) + 1, std::vector<Liste>(static_cast<size_t>(f.L) + 1));
        zaehlung.fuerJedenLocus([&](int l, const LocusGenotypen& g) {
            for (int p = 1; p <= f.P; ++p)
                for (const auto* e = g.begin(p); e != g.end(p); ++e)
                    ist[p][l].emplace_back(zaehlung.codes().text(e->code), e->anzahl);
        });
        for (int p = 1; p <= f.P; ++p)
            for (int l = 1; l <= f.L; ++l) {
                Liste soll;
                const int r1 = std::stoi(std::string(ws.StringGrid2.cell(1, p)));
                const int r2 = std::stoi(std::string(ws.StringGrid2.cell(2, p)));
                for (int r = r1; r <= r2; ++r) {
                    std::string text(ws.StringGrid1.cell(ws.lokusSpalte(l), r));
                    text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
                    auto it = std::find_if(soll.begin(), soll.end(), [&](const auto& x) { return x.first == text; });
                    if (it == soll.end())
                        soll.emplace_back(text, 1);
                    else
                        ++it->second;
                }
                EXPECT_EQ(ist[p][l], soll) << "population " << p << ", locus " << l << ", " << f.A << " alleles";
            }
    }
}

// The first text that is no number, in the order population by population, locus by
// locus, row by row, fails the allelic structure, and the table holds exactly the cells
// before it, however the loci were shared out.
TEST(LocusCounts, FirstConversionErrorAndWhatItLeavesOnEveryCore) {
    std::string datei = Datei({4, 3, 40, 3, 0, false}, 5);
    // Population 3 at locus 30 (row 8) and population 2 at locus 35 (row 6): the latter
    // comes first. Population 4 at locus 2 has one too.
    auto setze = [&](int zeile, int locus, const std::string& text) {
        size_t pos = 0;
        for (int z = 0; z < 3 + 40 + zeile + (zeile - 1) / 3; ++z) pos = datei.find("\r\n", pos) + 2;
        datei.replace(pos + 7 + 5 * static_cast<size_t>(locus - 1), 4, text);
    };
    setze(8, 30, "12A1");
    setze(6, 35, "1B11");
    setze(11, 2, "C111");
    for (const int kerne : {1, 2, 3}) {
        for (const bool bearbeitet : {false, true}) {
            Workspace ws;
            ASSERT_EQ(LeseGenotypText(ws, datei, "f.txt"), LeseErgebnis::Gelesen);
            ASSERT_EQ(ws.StringGrid1.cell(3 + 34, 6), "1B11");
            ws.CheckListBox1.checked.back() = 1;
            CheckListBox1Click(ws);
            if (bearbeitet) ws.StringGrid1.setCell(3, 1, std::string(ws.StringGrid1.cell(3, 1)));
            SetThreadCount(kerne);
            try {
                allelischeStruktur1Click(ws);
                ADD_FAILURE() << "no failure on " << kerne << " cores";
            } catch (const Fehler& e) {
                EXPECT_STREQ(e.what(), "'B' ist kein g\xfcltiger Gleitkommawert");
            }
            SetThreadCount(0);
            const StrukturTabelle& t = ws.AllelStruktur;
            for (int p = 1; p <= 4; ++p)
                for (int l = 1; l <= 40; ++l) {
                    const bool gefuellt = p < 2 || (p == 2 && l < 35);
                    EXPECT_EQ(t.entryCount(p, l) > 1, gefuellt) << p << "," << l << " on " << kerne;
                }
            EXPECT_NE(ws.RechenStand, kStrukturAktuell);
            // Ha, counted along with the structure that failed, for every cell: the failing
            // ones and those after them too.
            Workspace frisch;
            ASSERT_EQ(LeseGenotypText(frisch, datei, "f.txt"), LeseErgebnis::Gelesen);
            frisch.CheckListBox1.checked.back() = 1;
            CheckListBox1Click(frisch);
            HeterozygotieHa(frisch);
            HeterozygotieHa(ws);
            EXPECT_EQ(Werte(ws.HaWerte), Werte(frisch.HaWerte)) << kerne << (bearbeitet ? ", edited" : "");
        }
    }
}

// Ha is counted along with the allelic structure and taken from there; a genotype or a
// population's rows changed after that structure must still show in Ha, exactly as a
// fresh count of the changed tables gives it.
TEST(LocusCounts, HaCountedWithTheStructureFollowsLaterEdits) {
    const std::string datei = Datei({5, 6, 30, 3, 5, true}, 41);
    auto gelesen = [&] {
        Workspace ws;
        EXPECT_EQ(LeseGenotypText(ws, datei, "ha.txt"), LeseErgebnis::Gelesen);
        ws.CheckListBox1.checked.back() = 1;
        CheckListBox1Click(ws);
        return ws;
    };
    using Aenderung = void (*)(Workspace&);
    const std::vector<std::pair<const char*, Aenderung>> aenderungen = {
        {"nothing", [](Workspace&) {}},
        {"a heterozygous genotype made homozygous",
         [](Workspace& ws) { ws.StringGrid1.setCell(3 + 4, 2, "3333"); }},
        {"a genotype made missing", [](Workspace& ws) { ws.StringGrid1.setCell(3 + 7, 9, "xxxx"); }},
        {"population 2 one sample shorter", [](Workspace& ws) { ws.StringGrid2.setCell(2, 2, "11"); }},
    };
    for (const auto& [was, aendern] : aenderungen) {
        Workspace frisch = gelesen();
        aendern(frisch);
        HeterozygotieHa(frisch);

        Workspace ws = gelesen();
        allelischeStruktur1Click(ws);
        aendern(ws);
        Heterozygotie1Click(ws);
        EXPECT_EQ(Werte(ws.HaWerte), Werte(frisch.HaWerte)) << was;
    }
    // The change does make a difference, so the comparison above could fail.
    Workspace a = gelesen(), b = gelesen();
    HeterozygotieHa(a);
    b.StringGrid1.setCell(3 + 4, 2, "3333");
    HeterozygotieHa(b);
    EXPECT_NE(Werte(a.HaWerte), Werte(b.HaWerte));
}

// Dj with equal weights takes a dense way of its own; with every weight 1.0 the plain
// formula forms the same sums in the same order, so both must agree bit for bit.
TEST(LocusCounts, DjDenseWayEqualsTheListWay) {
    const std::vector<Form> formen = {{9, 4, 40, 8, 4, true}, {30, 2, 15, 3, 2, false}, {2, 7, 20, 5, 0, true}};
    for (size_t i = 0; i < formen.size(); ++i) {
        Workspace ws;
        ASSERT_EQ(LeseGenotypText(ws, Datei(formen[i], 90 + static_cast<std::uint32_t>(i)), "dj.txt"),
                  LeseErgebnis::Gelesen);
        ws.CheckListBox1.checked.back() = 1;
        CheckListBox1Click(ws);
        allelischeStruktur1Click(ws);
        const int P = formen[i].P;
        std::vector<double> eins(static_cast<size_t>(P) + 1, 1.0), dicht(eins.size()), liste(eins.size());
        LocusAllele loc;
        DjAtLocus dj;
        int mitWert = 0;
        for (int l = 1; l <= formen[i].L; ++l) {
            loc.lade(ws.AllelStruktur, P, l);
            dj.compute(loc, P, nullptr, dicht.data());
            dj.compute(loc, P, eins.data(), liste.data());
            for (int p = 1; p <= P; ++p) {
                EXPECT_EQ(std::bit_cast<std::uint64_t>(dicht[p]), std::bit_cast<std::uint64_t>(liste[p]))
                    << "form " << i << ", locus " << l << ", population " << p;
                mitWert += dicht[p] > 0;
            }
        }
        EXPECT_GT(mitWert, formen[i].L) << "form " << i;
    }
}

}  // namespace
}  // namespace dv
