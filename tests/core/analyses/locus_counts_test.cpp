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
// about one genotype in `missingOneIn` is "xxxx", and, when `varied`, some genotypes have a
// leading blank or a fifth character.
struct Form {
    int P, S, L, A, missingOneIn;
    bool varied;
};

std::string GenotypeFile(const Form& f, std::uint32_t seed) {
    std::uint32_t x = seed;
    auto nextRandom = [&](std::uint32_t n) {
        x = x * 1664525u + 1013904223u;
        return (x >> 8) % n;
    };
    std::string d = "Dornaveltis\r\nForm\r\n" + std::to_string(f.L) + "\r\n";
    for (int l = 1; l <= f.L; ++l) d += "L" + std::to_string(l) + "\r\n";
    int sample = 0;
    for (int p = 1; p <= f.P; ++p) {
        d += "Pop" + std::to_string(p) + "\r\n";
        for (int s = 0; s < f.S; ++s) {
            std::string line = std::to_string(++sample);
            line.resize(7, ' ');
            for (int l = 0; l < f.L; ++l) {
                std::string g;
                if (f.missingOneIn > 0 && nextRandom(f.missingOneIn) == 0) {
                    g = "xxxx";
                } else {
                    // Skewed allele frequencies that differ between populations and loci.
                    for (int i = 0; i < 4; ++i) g += static_cast<char>('1' + (nextRandom(f.A) * (p + l)) % f.A);
                }
                const std::uint32_t kind = f.varied && g != "xxxx" ? nextRandom(13) : 2;
                g = kind == 0 ? " " + g : kind == 1 ? g + "7" : g + " ";
                line += g;
            }
            d += line + "\r\n";
        }
    }
    return d;
}

using GridTexts = std::vector<std::vector<std::string>>;

struct RunResults {
    std::vector<GridTexts> gridTexts;
    std::vector<std::vector<double>> numbers;
    bool operator==(const RunResults&) const = default;
};

std::vector<double> Values(const Matrix& m) {
    std::vector<double> v;
    for (int r = 0; r < m.rows(); ++r)
        for (int c = 0; c < m.cols(); ++c) v.push_back(m.at(r, c));
    return v;
}

std::vector<double> Values(const StructureTable& t) {
    std::vector<double> v;
    for (int p = 0; p <= t.P(); ++p)
        for (int l = 0; l <= t.L(); ++l)
            for (int a = 0; a < t.entryCount(p, l); ++a)
                for (double x : t.entry(p, l, a)) v.push_back(x);
    return v;
}

// Reads the file, ticks every locus, optionally writes one genotype cell over with its
// own text (the analyses then count the table's texts), runs every analysis on the given
// number of cores and returns all grids and result tables. With `release`, the
// genotype codes are let go of before the heterozygosity, as the tool does when what is
// left reads the structure alone (Ha counted with it); the sample table is then left out
// of the grids returned.
RunResults RunAllAnalyses(const std::string& file, int cores, bool edited, bool release = false) {
    Workspace ws;
    EXPECT_EQ(ReadGenotypeText(ws, file, "form.txt"), ReadResult::Read);
    ws.CheckListBox1.checked.back() = 1;
    CheckListBox1Click(ws);
    if (edited) {
        const std::string text(ws.StringGrid1.cell(3, 1));
        ws.StringGrid1.setCell(3, 1, text);
    }
    SetThreadCount(cores);
    allelischeStruktur1Click(ws);
    genotypischeStruktur1Click(ws);
    Diversitt1Click(ws);
    if (release) {
        EXPECT_EQ(HaCountedWithStructure(ws), !edited);
        EXPECT_EQ(ReleaseGenotypeCodes(ws), !edited);
    }
    Heterozygotie1Click(ws);
    GenAbstanddo1Click(ws);
    GenDifferenzierungDj1Click(ws);
    SetThreadCount(0);

    RunResults e;
    for (TextTable* t : ws.grids()) {
        if (release && t == &ws.StringGrid1) continue;
        GridTexts g(static_cast<size_t>(t->rowCount()));
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->colCount(); ++c) g[r].emplace_back(t->cell(c, r));
        e.gridTexts.push_back(std::move(g));
    }
    e.numbers = {Values(ws.AllelStruktur), Values(ws.GenotypStruktur), Values(ws.DiversitaetWerte), Values(ws.HaWerte),
                Values(ws.HeWerte), Values(ws.AbstandDo.d), ws.AbstandDo.means, Values(ws.DifferenzierungDj)};
    return e;
}

// The runs cover every locus once, whatever the number of loci and cores; a failure is
// raised after all runs, the one of the lowest loci first.
TEST(LocusCounts, RunsOverLociCoverEachOnceAndRaiseTheFirstFailure) {
    for (int cores : {1, 2, 3}) {
        SetThreadCount(cores);
        for (int L : {1, 2, 5, 16, 17, 1000}) {
            std::vector<int> visits(static_cast<size_t>(L) + 2, 0);
            ParallelOverLoci(L, [&](int l0, int l1) {
                ASSERT_LT(l0, l1);
                for (int l = l0; l < l1; ++l) ++visits[l];  // each locus by one run only
            });
            EXPECT_EQ(visits[0], 0);
            EXPECT_EQ(visits[static_cast<size_t>(L) + 1], 0);
            EXPECT_TRUE(std::all_of(visits.begin() + 1, visits.end() - 1, [](int m) { return m == 1; }))
                << cores << " cores, " << L << " loci";
            if (L < 5) continue;
            std::vector<unsigned char> ran(static_cast<size_t>(L) + 1, 0);
            try {
                ParallelOverLoci(L, [&](int l0, int l1) {
                    for (int l = l0; l < l1; ++l) ran[l] = 1;
                    if (l0 <= L / 2 && L / 2 < l1) throw Error("mitte " + std::to_string(l0));
                    if (l1 == L + 1 && l0 > L / 2) throw Error("ende");
                });
                ADD_FAILURE() << "no failure raised";
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()).rfind("mitte ", 0), 0u) << e.what();
            }
            EXPECT_TRUE(std::all_of(ran.begin() + 1, ran.end(), [](unsigned char g) { return g == 1; }));
        }
    }
    SetThreadCount(0);
}

TEST(LocusCounts, SameResultsOnOneCoreAsOnSeveralAndFromEditedTables) {
    const std::vector<Form> forms = {
        {1, 12, 70, 2, 0, false},   // one population: no pairs, every Dj without data
        {3, 9, 65, 4, 6, true},     // loci that do not split evenly, odd texts
        {13, 3, 5, 8, 3, true},     // more populations than loci
        {4, 30, 1, 3, 10, false},   // a single locus: nothing to share out
        {6, 5, 130, 6, 4, true},    // many loci, many genotypes
    };
    for (size_t i = 0; i < forms.size(); ++i) {
        const std::string file = GenotypeFile(forms[i], 17 + static_cast<std::uint32_t>(i));
        const RunResults one = RunAllAnalyses(file, 1, false);
        ASSERT_EQ(one.gridTexts[2].size(), static_cast<size_t>(forms[i].P * (forms[i].L + 1) + 1)) << i;
        EXPECT_TRUE(RunAllAnalyses(file, 2, false) == one) << "two cores, form " << i;
        EXPECT_TRUE(RunAllAnalyses(file, 3, false) == one) << "three cores, form " << i;
        EXPECT_TRUE(RunAllAnalyses(file, 2, true) == one) << "edited table, form " << i;
    }
}

// Letting go of the reader's codes once the structure is computed leaves every later
// result as it was (their memory only serves the later tables), and counting genotypes
// afterwards fails instead of counting an empty matrix: for Ha not counted with the
// structure, or for the structure itself. An edited table keeps its texts.
TEST(LocusCounts, CodesLetGoOfLeaveTheDistanceAndDifferentiationAsTheyWere) {
    const std::vector<Form> forms = {{3, 9, 65, 4, 6, true}, {13, 3, 5, 8, 3, true}, {6, 5, 130, 6, 4, true}};
    for (size_t i = 0; i < forms.size(); ++i) {
        const std::string file = GenotypeFile(forms[i], 41 + static_cast<std::uint32_t>(i));
        RunResults whole = RunAllAnalyses(file, 2, false);
        whole.gridTexts.erase(whole.gridTexts.begin());  // the sample table
        EXPECT_TRUE(RunAllAnalyses(file, 2, false, true) == whole) << "form " << i;
        EXPECT_TRUE(RunAllAnalyses(file, 2, true, true) == whole) << "edited table, form " << i;
    }

    Workspace ws;
    ASSERT_EQ(ReadGenotypeText(ws, GenotypeFile(forms[0], 5), "form.txt"), ReadResult::Read);
    ws.CheckListBox1.checked.back() = 1;
    CheckListBox1Click(ws);
    Diversitt1Click(ws);
    ASSERT_TRUE(ReleaseGenotypeCodes(ws));
    EXPECT_EQ(ws.StringGrid1.cell(3, 1), "");
    ws.HaPrecountedOrigin = CountOrigin{};  // Ha is to be counted
    EXPECT_FALSE(HaCountedWithStructure(ws));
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
    struct Case {
        Form f;
        size_t codesMin, codesMax;  // the file's distinct texts lie in this range
    };
    for (const Case& testCase : {Case{{4, 9, 12, 2, 4, false}, 1, 64}, Case{{3, 11, 9, 2, 0, false}, 1, 64},
                             Case{{5, 8, 10, 6, 5, true}, 65, 2048}, Case{{6, 40, 40, 9, 5, true}, 2049, 1u << 20}}) {
        const Form& f = testCase.f;
        Workspace ws;
        ASSERT_EQ(ReadGenotypeText(ws, GenotypeFile(f, 3), "f.txt"), ReadResult::Read);
        ws.CheckListBox1.checked.back() = 1;
        CheckListBox1Click(ws);
        const GenotypeCounter counter(ws);
        ASSERT_EQ(counter.L(), f.L);
        ASSERT_GE(counter.codes().count(), testCase.codesMin);
        ASSERT_LE(counter.codes().count(), testCase.codesMax);
        using GenotypeList = std::vector<std::pair<std::string, std::int64_t>>;
        std::vector<std::vector<GenotypeList>> actual(static_cast<size_t>(f.P) + 1, std::vector<GenotypeList>(static_cast<size_t>(f.L) + 1));
        counter.forEachLocus([&](int l, const LocusGenotypes& g) {
            for (int p = 1; p <= f.P; ++p)
                for (const auto* e = g.begin(p); e != g.end(p); ++e)
                    actual[p][l].emplace_back(counter.codes().text(e->code), e->count);
        });
        for (int p = 1; p <= f.P; ++p)
            for (int l = 1; l <= f.L; ++l) {
                GenotypeList expected;
                const int r1 = std::stoi(std::string(ws.StringGrid2.cell(1, p)));
                const int r2 = std::stoi(std::string(ws.StringGrid2.cell(2, p)));
                for (int r = r1; r <= r2; ++r) {
                    std::string text(ws.StringGrid1.cell(ws.locusColumn(l), r));
                    text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
                    auto it = std::find_if(expected.begin(), expected.end(), [&](const auto& x) { return x.first == text; });
                    if (it == expected.end())
                        expected.emplace_back(text, 1);
                    else
                        ++it->second;
                }
                EXPECT_EQ(actual[p][l], expected) << "population " << p << ", locus " << l << ", " << f.A << " alleles";
            }
    }
}

// The first text that is no number, in the order population by population, locus by
// locus, row by row, fails the allelic structure, and the table holds exactly the cells
// before it, however the loci were shared out.
TEST(LocusCounts, FirstConversionErrorAndWhatItLeavesOnEveryCore) {
    std::string file = GenotypeFile({4, 3, 40, 3, 0, false}, 5);
    // Population 3 at locus 30 (row 8) and population 2 at locus 35 (row 6): the latter
    // comes first. Population 4 at locus 2 has one too.
    auto put = [&](int line, int locus, const std::string& text) {
        size_t pos = 0;
        for (int z = 0; z < 3 + 40 + line + (line - 1) / 3; ++z) pos = file.find("\r\n", pos) + 2;
        file.replace(pos + 7 + 5 * static_cast<size_t>(locus - 1), 4, text);
    };
    put(8, 30, "12A1");
    put(6, 35, "1B11");
    put(11, 2, "C111");
    for (const int cores : {1, 2, 3}) {
        for (const bool edited : {false, true}) {
            Workspace ws;
            ASSERT_EQ(ReadGenotypeText(ws, file, "f.txt"), ReadResult::Read);
            ASSERT_EQ(ws.StringGrid1.cell(3 + 34, 6), "1B11");
            ws.CheckListBox1.checked.back() = 1;
            CheckListBox1Click(ws);
            if (edited) ws.StringGrid1.setCell(3, 1, std::string(ws.StringGrid1.cell(3, 1)));
            SetThreadCount(cores);
            try {
                allelischeStruktur1Click(ws);
                ADD_FAILURE() << "no failure on " << cores << " cores";
            } catch (const Error& e) {
                EXPECT_STREQ(e.what(), "'B' ist kein g\xfcltiger Gleitkommawert");
            }
            SetThreadCount(0);
            const StructureTable& t = ws.AllelStruktur;
            for (int p = 1; p <= 4; ++p)
                for (int l = 1; l <= 40; ++l) {
                    const bool filled = p < 2 || (p == 2 && l < 35);
                    EXPECT_EQ(t.entryCount(p, l) > 1, filled) << p << "," << l << " on " << cores;
                }
            EXPECT_NE(ws.RechenStand, kStructureCurrent);
            // Ha, counted along with the structure that failed, for every cell: the failing
            // ones and those after them too.
            Workspace fresh;
            ASSERT_EQ(ReadGenotypeText(fresh, file, "f.txt"), ReadResult::Read);
            fresh.CheckListBox1.checked.back() = 1;
            CheckListBox1Click(fresh);
            HeterozygotieHa(fresh);
            HeterozygotieHa(ws);
            EXPECT_EQ(Values(ws.HaWerte), Values(fresh.HaWerte)) << cores << (edited ? ", edited" : "");
        }
    }
}

// Ha is counted along with the allelic structure and taken from there; a genotype or a
// population's rows changed after that structure must still show in Ha, exactly as a
// fresh count of the changed tables gives it.
TEST(LocusCounts, HaCountedWithTheStructureFollowsLaterEdits) {
    const std::string file = GenotypeFile({5, 6, 30, 3, 5, true}, 41);
    auto loaded = [&] {
        Workspace ws;
        EXPECT_EQ(ReadGenotypeText(ws, file, "ha.txt"), ReadResult::Read);
        ws.CheckListBox1.checked.back() = 1;
        CheckListBox1Click(ws);
        return ws;
    };
    using Change = void (*)(Workspace&);
    const std::vector<std::pair<const char*, Change>> changes = {
        {"nothing", [](Workspace&) {}},
        {"a heterozygous genotype made homozygous",
         [](Workspace& ws) { ws.StringGrid1.setCell(3 + 4, 2, "3333"); }},
        {"a genotype made missing", [](Workspace& ws) { ws.StringGrid1.setCell(3 + 7, 9, "xxxx"); }},
        {"population 2 one sample shorter", [](Workspace& ws) { ws.StringGrid2.setCell(2, 2, "11"); }},
    };
    for (const auto& [what, change] : changes) {
        Workspace fresh = loaded();
        change(fresh);
        HeterozygotieHa(fresh);

        Workspace ws = loaded();
        allelischeStruktur1Click(ws);
        change(ws);
        Heterozygotie1Click(ws);
        EXPECT_EQ(Values(ws.HaWerte), Values(fresh.HaWerte)) << what;
    }
    // The change does make a difference, so the comparison above could fail.
    Workspace a = loaded(), b = loaded();
    HeterozygotieHa(a);
    b.StringGrid1.setCell(3 + 4, 2, "3333");
    HeterozygotieHa(b);
    EXPECT_NE(Values(a.HaWerte), Values(b.HaWerte));
}

// Dj with equal weights takes a dense way of its own; with every weight 1.0 the plain
// formula forms the same sums in the same order, so both must agree bit for bit.
TEST(LocusCounts, DjDenseWayEqualsTheListWay) {
    const std::vector<Form> forms = {{9, 4, 40, 8, 4, true}, {30, 2, 15, 3, 2, false}, {2, 7, 20, 5, 0, true}};
    for (size_t i = 0; i < forms.size(); ++i) {
        Workspace ws;
        ASSERT_EQ(ReadGenotypeText(ws, GenotypeFile(forms[i], 90 + static_cast<std::uint32_t>(i)), "dj.txt"),
                  ReadResult::Read);
        ws.CheckListBox1.checked.back() = 1;
        CheckListBox1Click(ws);
        allelischeStruktur1Click(ws);
        const int P = forms[i].P;
        std::vector<double> one(static_cast<size_t>(P) + 1, 1.0), dense(one.size()), list(one.size());
        LocusAllele loc;
        DjAtLocus dj;
        int withValue = 0;
        for (int l = 1; l <= forms[i].L; ++l) {
            loc.load(ws.AllelStruktur, P, l);
            dj.compute(loc, P, nullptr, dense.data());
            dj.compute(loc, P, one.data(), list.data());
            for (int p = 1; p <= P; ++p) {
                EXPECT_EQ(std::bit_cast<std::uint64_t>(dense[p]), std::bit_cast<std::uint64_t>(list[p]))
                    << "form " << i << ", locus " << l << ", population " << p;
                withValue += dense[p] > 0;
            }
        }
        EXPECT_GT(withValue, forms[i].L) << "form " << i;
    }
}

}  // namespace
}  // namespace dv
