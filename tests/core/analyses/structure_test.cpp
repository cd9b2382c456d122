// Allelic and genotypic structure: the counts and frequencies per population and locus,
// their grids, and what a conversion error leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "analyses/structure.h"
#include "analyses/structure_table.h"
#include "genotype_data/errors.h"
#include "genotype_data/genotype_code.h"
#include "genotype_data/workspace.h"
#include "number_format/number_format.h"
#include "test_support.h"

namespace dv {
namespace {

using test::MakeWorkspace;
using test::Population;
using Rows = std::vector<std::vector<std::string>>;

// Reads the grid through its public cell access and copies the texts, so a result taken before a
// rerun can still be compared after the grid has changed. Row 0 and column 0, the headings, are
// included.
Rows Cells(const TextTable& t) {
    Rows rows(t.rowCount());
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < t.colCount(); ++c) rows[r].emplace_back(t.cell(c, r));
    return rows;
}

// The same display through a grid that computes its cells when they are read, as a
// grid too large to hold its texts does.
Rows OnDemand(Workspace& ws, const StructureTable& t, const char* rel, const char* abs) {
    // The grid starts with another size and a leftover text. Since callers compare the whole grid,
    // a remaining "alt" or a wrong count of rows or columns would show up.
    TextTable grid(3, 2);
    grid.setCell(1, 1, "alt");
    // The closing 0 is what makes even these small grids use a source; the next line checks that,
    // because otherwise the comparison would only repeat the one for grids that hold their texts.
    ShowStructure(ws, t, grid, rel, abs, pages::General, 0);
    EXPECT_TRUE(grid.hasSource());
    return Cells(grid);
}
// The prefixes have to equal those the click handlers show: three blanks before an allele's count
// heading, four before a genotype's. Otherwise the rows could not match those of StringGrid4 and
// StringGrid3.
Rows AlleleOnDemand(Workspace& ws) { return OnDemand(ws, ws.AllelStruktur, "Allel_", "   "); }
Rows GenotypeOnDemand(Workspace& ws) { return OnDemand(ws, ws.GenotypStruktur, "Gtyp_", "    "); }

// Includes entry 0, which carries the number of distinct labels in its first field and zeros in
// the others. The entries from 1 on are label value, copies and frequency, so the result has one
// element more than t.n(p, l).
std::vector<Entry> Entries(const StructureTable& t, int p, int l) {
    std::vector<Entry> e;
    for (int a = 0; a < t.entryCount(p, l); ++a) e.push_back(t.entry(p, l, a));
    return e;
}

// One population, one locus: the entries of (1, 1) of the structure `run` computes into `table`.
std::vector<Entry> EntriesOfOnePopulation(const std::vector<std::string>& codes, void (*run)(Workspace&),
                                            StructureTable Workspace::*table) {
    // Each code becomes a sample of its own with a single locus. `run` and `table` must belong
    // together, since a table that `run` does not fill would be read without any error.
    Population pop{"P", {}};
    for (const auto& c : codes) pop.samples.push_back({c});
    Workspace ws = MakeWorkspace({"L"}, {pop});
    run(ws);
    // Populations and loci count from 1; index 0 exists in the table but holds no data.
    return Entries(ws.*table, 1, 1);
}
std::vector<Entry> AlleleEntries(const std::vector<std::string>& codes) {
    return EntriesOfOnePopulation(codes, allelischeStruktur1Click, &Workspace::AllelStruktur);
}
std::vector<Entry> GenotypeEntries(const std::vector<std::string>& codes) {
    return EntriesOfOnePopulation(codes, genotypischeStruktur1Click, &Workspace::GenotypStruktur);
}

// Declared ahead because the test of large populations uses it before its definition further down.
std::vector<Entry> NaiveStructure(const std::vector<std::string>& cells, bool alleles);

// A population's codes at one locus and the entries they give.
struct OnePopulationCase {
    // Printed when the case fails, as the cases share one loop.
    const char* what;
    std::vector<std::string> codes;
    // Entry 0 is part of the expectation, so a locus with nothing but missing codes is written as
    // the single entry {0, 0, 0}.
    std::vector<Entry> entries;
};

// The heading row of a structure grid: `first`, then the column heads.
std::vector<std::string> HeadingRow(const std::string& first, const std::vector<std::string>& head) {
    // The same heads stand in row 0 and again in the row of each population; just the first cell
    // differs.
    std::vector<std::string> r{first};
    r.insert(r.end(), head.begin(), head.end());
    return r;
}

// The run fails with exactly this message.
void ExpectFailure(Workspace& ws, void (*run)(Workspace&), const std::string& code, const std::string& message) {
    // Returning normally is a failure too, hence the ADD_FAILURE after the call. An exception of
    // another type is not caught here and fails the test through the framework. `code` serves only
    // to label the output.
    try {
        run(ws);
        ADD_FAILURE() << "no error for '" << code << "'";
    } catch (const Error& e) {
        // Made a std::string so that the characters are compared and not two pointers.
        EXPECT_EQ(std::string(e.what()), message) << code;
    }
}

// The escape is the single byte of the u umlaut in Latin-1, not UTF-8. It ends before the "l"
// because that is no hexadecimal digit; a following letter from a to f would be taken into the
// escape.
std::string NotAFloatMessage(const std::string& s) { return "'" + s + "' ist kein g\xfcltiger Gleitkommawert"; }

// ---------------------------------------------------------------------------------------
// Computation

TEST(AllelStruktur, WorkedExampleAndUnusedIndexZero) {
    // At L1 the missing sample drops out, leaving 2211 and 1133 with 8 copies: label 2 twice (2 /
    // 8 = 0.25), label 1 four times (0.5), label 3 twice. At L2 three samples give 12 copies of
    // one label.
    Workspace ws = MakeWorkspace({"L1", "L2"}, {{"A", {{"2211", "1111"}, {"xxxx", "1111"}, {"1133", "1111"}}}});
    allelischeStruktur1Click(ws);
    const StructureTable& t = ws.AllelStruktur;
    ASSERT_EQ(t.P(), 1);
    ASSERT_EQ(t.L(), 2);
    EXPECT_EQ(Entries(t, 1, 1), (std::vector<Entry>{{3, 0, 0}, {2, 2, 0.25}, {1, 4, 0.5}, {3, 2, 0.25}}));
    EXPECT_EQ(Entries(t, 1, 2), (std::vector<Entry>{{1, 0, 0}, {1, 12, 1.0}}));
    // Index 0 of populations, and below of loci, must stay zero even after a run with data.
    for (int l = 0; l <= 2; ++l) EXPECT_EQ(Entries(t, 0, l), (std::vector<Entry>{{0, 0, 0}}));
    EXPECT_EQ(Entries(t, 1, 0), (std::vector<Entry>{{0, 0, 0}}));
    EXPECT_EQ(t.n(1, 1), 3);
    // The allelic run marks the structure as current; the genotypic run leaves this field as it
    // finds it.
    EXPECT_EQ(ws.RechenStand, kStructureCurrent);
    EXPECT_EQ(ws.viewState.upperPage, pages::AlleleStructure);
}

// The divisor is four copies for each genotype that is not missing, whatever the length of its
// code. For 12345 and 1111 it is 8, and label 1 has 1 + 4 = 5 copies, so 0.625. For 9907 and 0770
// the labels 0 and 7 have 1 + 2 = 3 copies each, so 0.375.
TEST(AllelStruktur, CasesOfOnePopulation) {
    const OnePopulationCase cases[] = {
        {"all missing", {"xxxx", "  xxxx"}, {{0, 0, 0}}},
        {"leading blanks and control characters", {"   1234", "\t\x01xxxx"},
         {{4, 0, 0}, {1, 1, 0.25}, {2, 1, 0.25}, {3, 1, 0.25}, {4, 1, 0.25}}},
        {"homozygote counts four", {"1111"}, {{1, 0, 0}, {1, 4, 1.0}}},
        {"fifth character ignored, one genotype", {"12345", "1111"},
         {{4, 0, 0}, {1, 5, 0.625}, {2, 1, 0.125}, {3, 1, 0.125}, {4, 1, 0.125}}},
        {"order of first appearance, not sorted", {"9907", "0770"},
         {{3, 0, 0}, {9, 2, 0.25}, {0, 3, 0.375}, {7, 3, 0.375}}},
        {"copies of one label together, numbered at its first copy", {"7787", "8778", "8788"},
         {{2, 0, 0}, {7, 6, 0.5}, {8, 6, 0.5}}},
    };
    for (const OnePopulationCase& c : cases) EXPECT_EQ(AlleleEntries(c.codes), c.entries) << c.what;
}

// Copies are summed in lanes of 16 bits over runs of genotypes; populations large enough
// to overflow such a lane keep every copy: a genotype met 70,000 times (210,000 copies of
// one label) and two of 10,001 each that share a label (70,007 copies).
TEST(AllelStruktur, LargePopulationsKeepEveryCopy) {
    // The first four cells fix the order of the labels as 3, 4, 1, 2, which the indices checked
    // below rely on.
    std::vector<std::string> cells = {"3334", "xxxx", "1112", "3333"};
    for (int i = 1; i < 70000; ++i) cells.push_back("1112");
    // The 19,999 turns start and end with an odd number, giving 10,000 times 3333 and 9,999 times
    // 3334. With the cells before and after the loop both come to 10,001, so label 3 has 4 *
    // 10,001 + 3 * 10,001 = 70,007 copies.
    for (int i = 1; i < 20000; ++i) cells.push_back(i % 2 ? "3333" : "3334");
    cells.push_back("3334");
    for (int i = 1; i < 500; ++i) cells.push_back("xxxx");
    // The plain computation supplies the expectation, and the fixed numbers below make sure that
    // the data really exceed 65,535, the largest value of a 16-bit lane.
    const std::vector<Entry> expected = NaiveStructure(cells, true);
    ASSERT_EQ(expected.size(), 5u);
    EXPECT_EQ(expected[3][1], 210000);  // '1', after '3' and '4'
    EXPECT_EQ(expected[1][1], 70007);   // '3'
    EXPECT_EQ(AlleleEntries(cells), expected);
}

// The empty population stands between two others, so entries carried over from the population
// before it would be noticed. No samples at all and nothing but missing codes give the same single
// zero entry.
TEST(AllelStruktur, PopulationWithoutSamplesAfterOneWithData) {
    Workspace ws = MakeWorkspace({"L1", "L2"}, {{"A", {{"1234", "5555"}}}, {"leer", {}}, {"C", {{"xxxx", "6666"}}}});
    allelischeStruktur1Click(ws);
    const StructureTable& t = ws.AllelStruktur;
    EXPECT_EQ(t.n(1, 1), 4);
    for (int l = 1; l <= 2; ++l) EXPECT_EQ(Entries(t, 2, l), (std::vector<Entry>{{0, 0, 0}})) << l;
    EXPECT_EQ(Entries(t, 3, 1), (std::vector<Entry>{{0, 0, 0}}));
    EXPECT_EQ(Entries(t, 3, 2), (std::vector<Entry>{{1, 0, 0}, {6, 4, 1.0}}));
}

// An entry's position belongs to one population and locus: label 1 is entry 1 in A but entry 3 in
// B. Code that compares populations has to match labels by value, not by index.
TEST(AllelStruktur, SameAlleleAtDifferentPositionsInPopulations) {
    Workspace ws = MakeWorkspace({"L"}, {{"A", {{"1223"}}}, {"B", {{"3321"}}}});
    allelischeStruktur1Click(ws);
    EXPECT_EQ(ws.AllelStruktur.entry(1, 1, 1)[0], 1);
    EXPECT_EQ(ws.AllelStruktur.entry(2, 1, 1)[0], 3);
    EXPECT_EQ(ws.AllelStruktur.entry(2, 1, 3)[0], 1);
}

TEST(GenotypStruktur, WorkedExampleLeavesRechenStandAlone) {
    Workspace ws = MakeWorkspace({"L"}, {{"A", {{"1122"}, {"2211"}, {"1122"}, {"xxxx"}}}});
    // A value the run could not produce by chance; it must still be there afterwards.
    ws.RechenStand = 4711;
    genotypischeStruktur1Click(ws);
    // The divisor is the number of genotypes present, here three, and not four times that as for
    // alleles.
    EXPECT_EQ(Entries(ws.GenotypStruktur, 1, 1),
              (std::vector<Entry>{{2, 0, 0}, {1122, 2, 2.0 / 3.0}, {2211, 1, 1.0 / 3.0}}));
    EXPECT_EQ(Entries(ws.GenotypStruktur, 0, 1), (std::vector<Entry>{{0, 0, 0}}));
    EXPECT_EQ(Entries(ws.GenotypStruktur, 1, 0), (std::vector<Entry>{{0, 0, 0}}));
    EXPECT_EQ(ws.RechenStand, 4711);
    EXPECT_EQ(ws.viewState.upperPage, pages::GenotypeStructure);
}

// Genotypes are matched as text after the leading blanks are removed and turned into numbers only
// for the entry. So 1212, 2211 and 1122 stay apart although they hold the same alleles, and 0112
// is stored as 112. All characters count, unlike in the allelic run, which stops after four.
TEST(GenotypStruktur, CasesOfOnePopulation) {
    const OnePopulationCase cases[] = {
        {"all missing", {"xxxx", " xxxx"}, {{0, 0, 0}}},
        {"leading blanks ignored", {"  1122", "1122", "\t1122"}, {{1, 0, 0}, {1122, 3, 1.0}}},
        {"copies in another order are another genotype", {"1212", "2211", "1122", "1212"},
         {{3, 0, 0}, {1212, 2, 0.5}, {2211, 1, 0.25}, {1122, 1, 0.25}}},
        {"leading zero: text kept for matching, lost in the value", {"0112", "0112", "1120"},
         {{2, 0, 0}, {112, 2, 2.0 / 3.0}, {1120, 1, 1.0 / 3.0}}},
        {"five characters are one genotype", {"11223", "1122"}, {{2, 0, 0}, {11223, 1, 0.5}, {1122, 1, 0.5}}},
    };
    for (const OnePopulationCase& c : cases) EXPECT_EQ(GenotypeEntries(c.codes), c.entries) << c.what;
}

// A straightforward reading of the computation: labels searched one by one in a list,
// one collecting and one counting pass.
std::vector<Entry> NaiveStructure(const std::vector<std::string>& cells, bool alleles) {
    std::vector<std::string> labels;
    // Entry 0 is reserved from the start, so label i of the list belongs to entry i + 1.
    std::vector<Entry> e{{0, 0, 0}};
    // Both passes go through this one walk and therefore see the same labels in the same order.
    // That is why the search in the counting pass finds every label.
    auto each = [&](auto f) {
        for (const auto& cell : cells) {
            // The view points into the cell, which outlives it because the loop takes the cells by
            // reference.
            std::string_view code = TrimLeadingBlanks(cell);
            if (code == "xxxx") continue;
            if (alleles)
                for (int i = 0; i < 4; ++i) f(std::string(AlleleCopy(code, i)));
            else
                f(std::string(code));
        }
    };
    each([&](const std::string& s) {
        if (std::find(labels.begin(), labels.end(), s) == labels.end()) {
            labels.push_back(s);
            // The search compares texts, so 0112 and 112 would become two entries that both have
            // the value 112.
            e.push_back({StrToFloat(s), 0, 0});
        }
    });
    // Filled in after the collecting pass, when the number of labels is known.
    e[0][0] = static_cast<double>(labels.size());
    int G = 0;
    for (const auto& cell : cells)
        if (TrimLeadingBlanks(cell) != "xxxx") ++G;
    each([&](const std::string& s) {
        e[1 + (std::find(labels.begin(), labels.end(), s) - labels.begin())][1] += 1;
    });
    // Without any genotype there are no entries past 0, so the loop does not run and nothing is
    // divided by zero. One genotype 1111 gives 4 / (4 * 1) = 1.
    for (size_t a = 1; a < e.size(); ++a) e[a][2] = e[a][1] / (alleles ? 4.0 * G : G);
    return e;
}

// The grid built the plain way: union by linear search, "   -" first, then the entries.
Rows NaiveGrid(const Workspace& ws, const StructureTable& t, const std::string& rel, const std::string& abs) {
    // With U distinct values the grid has 2 * U + 1 columns, the frequencies in 1 to U and the
    // counts in U + 1 to 2 * U. Each population takes one heading row and L locus rows. Two
    // populations, two loci and three alleles give 7 by 7.
    const int P = ws.populationCount(), L = ws.AuswahlAnzahl;
    std::vector<std::int64_t> u;
    for (int l = 1; l <= L; ++l)
        for (int p = 1; p <= P; ++p)
            for (int a = 1; a <= t.n(p, l); ++a) {
                // Columns stand for rounded values, not for texts or entries, so two genotypes
                // that differ only in a leading zero share a column.
                std::int64_t v = Round(t.entry(p, l, a)[0]);
                if (std::find(u.begin(), u.end(), v) == u.end()) u.push_back(v);
            }
    // Headings are in numeric order over all populations and loci, with negative values first,
    // while the entries themselves keep the order of first appearance.
    std::sort(u.begin(), u.end());
    const int U = static_cast<int>(u.size());
    Rows g(1 + P * (1 + L), std::vector<std::string>(2 * U + 1));
    auto head = [&](int row) {
        for (int b = 0; b < U; ++b) {
            g[row][1 + b] = rel + IntToStr(u[b]);
            g[row][1 + U + b] = abs + IntToStr(u[b]);
        }
    };
    g[0][0] = "Pop./Loci";
    head(0);
    for (int p = 1; p <= P; ++p) {
        // For two loci the heading rows of the populations are 1 and 4, and the rows after each
        // one hold its loci.
        const int h = 1 + (p - 1) * (1 + L);
        g[h][0] = std::string(ws.StringGrid2.cell(0, p));
        head(h);
        for (int l = 1; l <= L; ++l) {
            auto& row = g[h + l];
            row[0] = std::string(ws.locusName(l));
            // Each locus row starts as absent throughout; the entries found then overwrite their
            // two cells.
            for (int b = 1; b <= 2 * U; ++b) row[b] = "   -";
            for (int a = 1; a <= t.n(p, l); ++a) {
                const Entry& e = t.entry(p, l, a);
                // The search cannot miss, because u was collected from these same entries with the
                // same rounding.
                const int b = 1 + static_cast<int>(std::find(u.begin(), u.end(), Round(e[0])) - u.begin());
                // When two entries of a locus round to one value, the later one's frequency and
                // count stay in the cells; they are not added up.
                row[b] = FormatFloat(ws.FormatMuster, e[2]);
                row[U + b] = FormatFloat("0", e[1]);
            }
        }
    }
    return g;
}

// Populations of varied sizes (one empty, one large enough for many distinct genotypes),
// loci with few and many alleles, missing and blank-led codes.
std::vector<Population> GeneratedPopulations(int loci, bool oddGenotypes) {
    // A fixed seed and plain remainders, rather than the library's distributions, give the same
    // data with every standard library.
    std::mt19937 rng(20240611);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int sizes[] = {5, 0, 60, 1, 17};
    std::vector<Population> pops;
    for (int p = 0; p < 5; ++p) {
        Population pop{"Pop " + std::to_string(p + 1), {}};
        for (int s = 0; s < sizes[p]; ++s) {
            std::vector<std::string> sample;
            for (int k = 0; k < loci; ++k) {
                // The last of five loci has ten alleles, the digits 0 to 9. A sixth would reach
                // past '9' to characters that are not digits, and the conversion would fail.
                const int alleles = 2 + k * 2;  // locus k has 2, 4, 6 ... alleles
                std::string code;
                const int r = pick(20);
                if (r == 0) {
                    code = "xxxx";
                } else if (oddGenotypes && r == 1) {
                    // Fit for the genotypic run only: taken allele by allele, the minus sign and
                    // the "e" are not numbers, and 112 is too short for four alleles. 0112 and 112
                    // are the two texts with one value, and 4e5 is read as 400000.
                    const char* odd[] = {"-112", "999999", "112", "0112", "4e5", "12345678"};
                    code = odd[pick(6)];
                } else {
                    for (int i = 0; i < 4; ++i) code += static_cast<char>('0' + pick(alleles));
                    if (r == 2) code = "  " + code;
                    // A fifth digit leaves the allele counts unchanged but makes another genotype.
                    if (r == 3) code += static_cast<char>('0' + pick(10));
                }
                sample.push_back(code);
            }
            pop.samples.push_back(sample);
        }
        pops.push_back(pop);
    }
    return pops;
}

std::vector<std::string> LocusCells(const Workspace& ws, int p, int l) {
    std::vector<std::string> cells;
    // Columns 1 and 2 of the population table give the first and last row of a population in the
    // data grid, both inclusive. When the last lies before the first, the loop yields no cells.
    const int r1 = StrToInt(ws.StringGrid2.cell(1, p)), r2 = StrToInt(ws.StringGrid2.cell(2, p));
    for (int r = r1; r <= r2; ++r) cells.emplace_back(ws.StringGrid1.cell(ws.AuswahlLoci[l].c, r));
    return cells;
}

TEST(Structure, AgreesWithAStraightforwardComputationOnGeneratedData) {
    const std::vector<std::string> loci = {"a", "b", "c", "d", "e"};
    {
        // The selection leaves out the second locus, so l = 4 means locus "e", the one with ten
        // alleles. Mixing up the position in the selection with the number of the locus would give
        // other entries.
        Workspace ws = MakeWorkspace(loci, GeneratedPopulations(5, false), {1, 3, 4, 5});
        allelischeStruktur1Click(ws);
        genotypischeStruktur1Click(ws);
        for (int p = 1; p <= 5; ++p)
            for (int l = 1; l <= 4; ++l) {
                const auto cells = LocusCells(ws, p, l);
                EXPECT_EQ(Entries(ws.AllelStruktur, p, l), NaiveStructure(cells, true)) << p << "," << l;
                EXPECT_EQ(Entries(ws.GenotypStruktur, p, l), NaiveStructure(cells, false)) << p << "," << l;
            }
        // Guards the data rather than the computation: with few distinct genotypes the comparison
        // would say little about how labels are found.
        EXPECT_GT(ws.GenotypStruktur.n(3, 4), 40);  // the large population meets many genotypes
        const Rows alleleRows = NaiveGrid(ws, ws.AllelStruktur, "Allel_", "   ");
        const Rows genotypeRows = NaiveGrid(ws, ws.GenotypStruktur, "Gtyp_", "    ");
        EXPECT_EQ(Cells(ws.StringGrid4), alleleRows);
        EXPECT_EQ(Cells(ws.StringGrid3), genotypeRows);
        EXPECT_EQ(AlleleOnDemand(ws), alleleRows);
        EXPECT_EQ(GenotypeOnDemand(ws), genotypeRows);
    }
    {
        // Genotype values far from four digits, negative, and two texts of one value.
        Workspace ws = MakeWorkspace(loci, GeneratedPopulations(5, true));
        // Set before the run, since a grid takes its number format when it is built.
        ws.FormatMuster = "0.00";
        genotypischeStruktur1Click(ws);
        for (int p = 1; p <= 5; ++p)
            for (int l = 1; l <= 5; ++l)
                EXPECT_EQ(Entries(ws.GenotypStruktur, p, l), NaiveStructure(LocusCells(ws, p, l), false));
        const Rows grid = Cells(ws.StringGrid3);
        EXPECT_EQ(grid, NaiveGrid(ws, ws.GenotypStruktur, "Gtyp_", "    "));
        EXPECT_EQ(GenotypeOnDemand(ws), grid);
        // These two make sure that the unusual codes were really drawn and reached the headings.
        EXPECT_NE(std::find(grid[0].begin(), grid[0].end(), "Gtyp_-112"), grid[0].end());
        EXPECT_NE(std::find(grid[0].begin(), grid[0].end(), "Gtyp_999999"), grid[0].end());
    }
    {
        // Populations of 1 to 90 samples: thousands of distinct frequencies, so that
        // texts formatted once and reused must still belong to their own values.
        std::mt19937 rng(7);
        // Population p has p samples, so the divisors of the frequencies vary from one population
        // to the next.
        std::vector<Population> pops;
        for (int p = 1; p <= 90; ++p) {
            Population pop{"P", {}};
            pop.name += std::to_string(p);
            for (int s = 0; s < p; ++s) {
                std::vector<std::string> sample;
                for (int k = 0; k < 2; ++k) {
                    std::string code;
                    for (int i = 0; i < 4; ++i) code += static_cast<char>('0' + rng() % (k == 0 ? 3 : 5));
                    sample.push_back(rng() % 9 == 0 ? "xxxx" : code);
                }
                pop.samples.push_back(sample);
            }
            pops.push_back(pop);
        }
        Workspace ws = MakeWorkspace({"a", "b"}, pops);
        // Twelve places keep close frequencies apart. With two, 90 / 360 and 91 / 360 would both
        // read 0.25, and a text reused for the wrong value would go unnoticed.
        ws.FormatMuster = "0.000000000000";
        allelischeStruktur1Click(ws);
        genotypischeStruktur1Click(ws);
        const Rows alleleRows = NaiveGrid(ws, ws.AllelStruktur, "Allel_", "   ");
        EXPECT_EQ(Cells(ws.StringGrid4), alleleRows);
        EXPECT_EQ(AlleleOnDemand(ws), alleleRows);
        EXPECT_EQ(Cells(ws.StringGrid3), NaiveGrid(ws, ws.GenotypStruktur, "Gtyp_", "    "));
    }
}

// ---------------------------------------------------------------------------------------
// Grids

Workspace SmallCase() {
    return MakeWorkspace({"L1", "L2"}, {{"Pop A", {{"3312", "xxxx"}, {"1122", "xxxx"}}}, {"Pop B", {{"2222", "1111"}}}});
}

TEST(StructureDisplay, AlleleGridCellForCell) {
    Workspace ws = SmallCase();
    allelischeStruktur1Click(ws);
    const std::vector<std::string> head = {"Allel_1", "Allel_2", "Allel_3", "   1", "   2", "   3"};
    auto heading = [&](const std::string& first) { return HeadingRow(first, head); };
    const std::string d = "   -";
    const Rows expected = {
        heading("Pop./Loci"),
        heading("Pop A"),
        {"L1", "0.37500", "0.37500", "0.25000", "3", "3", "2"},
        {"L2", d, d, d, d, d, d},
        heading("Pop B"),
        {"L1", d, "1.00000", d, d, "4", d},
        {"L2", "1.00000", d, d, "4", d, d},
    };
    EXPECT_EQ(Cells(ws.StringGrid4), expected);
    EXPECT_EQ(ws.StringGrid4.colCount(), 7);
    EXPECT_EQ(ws.StringGrid4.rowCount(), 7);
    // A grid of this size holds its texts, so the comparison above and the one below take
    // different paths.
    EXPECT_FALSE(ws.StringGrid4.hasSource());
    EXPECT_EQ(AlleleOnDemand(ws), expected);
}

TEST(StructureDisplay, GenotypeGridCellForCell) {
    Workspace ws = SmallCase();
    // Set to another page first, so that the check further down shows that the run itself switched
    // it.
    ws.viewState.upperPage = pages::General;
    genotypischeStruktur1Click(ws);
    const std::vector<std::string> head = {"Gtyp_1111", "Gtyp_1122", "Gtyp_2222", "Gtyp_3312",
                                           "    1111",  "    1122",  "    2222",  "    3312"};
    auto heading = [&](const std::string& first) { return HeadingRow(first, head); };
    const std::string d = "   -";
    const Rows expected = {
        heading("Pop./Loci"),
        heading("Pop A"),
        {"L1", d, "0.50000", d, "0.50000", d, "1", d, "1"},
        {"L2", d, d, d, d, d, d, d, d},
        heading("Pop B"),
        {"L1", d, d, "1.00000", d, d, d, "1", d},
        {"L2", "1.00000", d, d, d, "1", d, d, d},
    };
    EXPECT_EQ(Cells(ws.StringGrid3), expected);
    EXPECT_EQ(ws.viewState.upperPage, pages::GenotypeStructure);
    EXPECT_EQ(GenotypeOnDemand(ws), expected);
    EXPECT_EQ(ws.StringGrid4.cell(1, 0), "");  // the allelic grid is not touched
}

// Without any label there are no value columns, and the width 2 * 0 + 1 leaves column 0. The rows
// do not depend on the data: 1 + 2 * (1 + 2) = 7.
TEST(StructureDisplay, NothingPresentLeavesColumnZeroAlone) {
    Workspace ws = MakeWorkspace({"L1", "L2"}, {{"A", {{"xxxx", "xxxx"}}}, {"B", {}}});
    allelischeStruktur1Click(ws);
    genotypischeStruktur1Click(ws);
    const Rows expected = {{"Pop./Loci"}, {"A"}, {"L1"}, {"L2"}, {"B"}, {"L1"}, {"L2"}};
    EXPECT_EQ(Cells(ws.StringGrid4), expected);
    EXPECT_EQ(Cells(ws.StringGrid3), expected);
    EXPECT_EQ(AlleleOnDemand(ws), expected);
}

// Labels 3 and 4 occur only at loci that are not selected, so they get no column either.
TEST(StructureDisplay, SelectedLociNameTheRowsAndSupplyTheData) {
    Workspace ws = MakeWorkspace({"A", "B", "C", "D"}, {{"P", {{"3333", "1111", "4444", "2222"}}}}, {2, 4});
    allelischeStruktur1Click(ws);
    const Rows expected = {
        {"Pop./Loci", "Allel_1", "Allel_2", "   1", "   2"},
        {"P", "Allel_1", "Allel_2", "   1", "   2"},
        {"B", "1.00000", "   -", "4", "   -"},
        {"D", "   -", "1.00000", "   -", "4"},
    };
    EXPECT_EQ(Cells(ws.StringGrid4), expected);
}

TEST(StructureDisplay, GenotypeWithLeadingZeroIsHeadedWithoutIt) {
    Workspace ws = MakeWorkspace({"L"}, {{"P", {{"0112"}, {"0112"}, {"1120"}, {"1120"}}}});
    ws.FormatMuster = "0.0";
    genotypischeStruktur1Click(ws);
    const Rows expected = {
        {"Pop./Loci", "Gtyp_112", "Gtyp_1120", "    112", "    1120"},
        {"P", "Gtyp_112", "Gtyp_1120", "    112", "    1120"},
        {"L", "0.5", "0.5", "2", "2"},
    };
    EXPECT_EQ(Cells(ws.StringGrid3), expected);
}

TEST(StructureDisplay, NewDecimalPlacesShowOnlyAtTheNextRun) {
    Workspace ws = SmallCase();
    allelischeStruktur1Click(ws);
    genotypischeStruktur1Click(ws);
    int places = 2;
    SpinEdit1Change(ws, places);
    // Changing the places does not touch grids already shown; both still have five.
    EXPECT_EQ(ws.StringGrid4.cell(1, 2), "0.37500");
    EXPECT_EQ(ws.StringGrid3.cell(2, 2), "0.50000");
    allelischeStruktur1Click(ws);
    EXPECT_EQ(ws.StringGrid4.cell(1, 2), "0.38");
    EXPECT_EQ(ws.StringGrid4.cell(3, 2), "0.25");
    EXPECT_EQ(ws.StringGrid4.cell(4, 2), "3");
    // Counts have a format of their own and show no decimals, whatever the setting. The genotypic
    // grid below keeps its old places because only the allelic run was repeated.
    EXPECT_EQ(ws.StringGrid3.cell(2, 2), "0.50000");
    places = 0;
    SpinEdit1Change(ws, places);
    genotypischeStruktur1Click(ws);
    EXPECT_EQ(ws.StringGrid3.cell(2, 2), "1");  // 0.5 rounds away from zero
    EXPECT_EQ(ws.StringGrid3.cell(3, 5), "1");
}

TEST(StructureDisplay, SmallerSecondRunLeavesNoOldCell) {
    Workspace big = MakeWorkspace({"L1", "L2", "L3"},
                                  {{"A", {{"1234", "5678", "9012"}}}, {"B", {{"1111", "2222", "3333"}}}});
    allelischeStruktur1Click(big);
    genotypischeStruktur1Click(big);
    // Ten alleles give 2 * 10 + 1 = 21 columns, and two populations with three loci give 1 + 2 * 4
    // = 9 rows.
    ASSERT_EQ(big.StringGrid4.colCount(), 21);
    ASSERT_EQ(big.StringGrid4.rowCount(), 9);

    // Same data, only the first locus selected now.
    big.AuswahlAnzahl = 1;
    // The selection counts from 1 like the loci, so one selected locus needs two elements. Element
    // 1 remains from the first run and still means L1.
    big.AuswahlLoci.resize(2);
    big.AuswahlLoci[0] = {1, 0};
    allelischeStruktur1Click(big);
    genotypischeStruktur1Click(big);
    const Rows alleleRows = {
        {"Pop./Loci", "Allel_1", "Allel_2", "Allel_3", "Allel_4", "   1", "   2", "   3", "   4"},
        {"A", "Allel_1", "Allel_2", "Allel_3", "Allel_4", "   1", "   2", "   3", "   4"},
        {"L1", "0.25000", "0.25000", "0.25000", "0.25000", "1", "1", "1", "1"},
        {"B", "Allel_1", "Allel_2", "Allel_3", "Allel_4", "   1", "   2", "   3", "   4"},
        {"L1", "1.00000", "   -", "   -", "   -", "4", "   -", "   -", "   -"},
    };
    EXPECT_EQ(Cells(big.StringGrid4), alleleRows);
    EXPECT_EQ(big.StringGrid3.colCount(), 5);
    EXPECT_EQ(big.StringGrid3.rowCount(), 5);
    // Growing the grid again shows empty cells, not the first run's texts.
    for (TextTable* g : {&big.StringGrid4, &big.StringGrid3}) {
        const int cols = g->colCount(), rows = g->rowCount();
        // Enlarging brings cells into view that the first run may have filled. Both grids are
        // taken to the size of the larger first one.
        g->setColCount(21);
        g->setRowCount(9);
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 21; ++c) {
                // Cells of the second run are legitimately filled; the loop is about those outside
                // its size.
                if (r < rows && c < cols) continue;
                EXPECT_EQ(g->cell(c, r), "") << c << "," << r;
            }
    }
}

TEST(StructureDisplay, RerunRewritesMovedCells) {
    Workspace ws = SmallCase();
    allelischeStruktur1Click(ws);
    const Rows before = Cells(ws.StringGrid4);
    // The moves change which cell shows which text. The next run must put each text back in its
    // regular place, not follow the moved order.
    ws.StringGrid4.moveColumn(1, 5);
    ws.StringGrid4.moveRow(2, 6);
    allelischeStruktur1Click(ws);
    EXPECT_EQ(Cells(ws.StringGrid4), before);
}

TEST(StructureDisplay, GridComputedOnReadShowsItsOwnRun) {
    Workspace ws = SmallCase();
    allelischeStruktur1Click(ws);
    const Rows shown = Cells(ws.StringGrid4);
    // Replaces the held texts by a source for the same run, which must look no different.
    ShowStructure(ws, ws.AllelStruktur, ws.StringGrid4, "Allel_", "   ", pages::AlleleStructure, 0);
    ASSERT_TRUE(ws.StringGrid4.hasSource());
    EXPECT_EQ(Cells(ws.StringGrid4), shown);

    // Neither new decimals, nor another selection, nor a failed computation change it.
    int places = 1;
    SpinEdit1Change(ws, places);
    // From here on only L2 is selected, and the cell changed next is its code in Pop B, so the run
    // really meets the bad label.
    ws.AuswahlAnzahl = 1;
    ws.AuswahlLoci = {{1, 0}, {1, 4}};
    ws.StringGrid1.setCell(4, 3, "1X11");
    EXPECT_THROW(allelischeStruktur1Click(ws), Error);
    // The cells are computed only now, after all the changes, so the source must not depend on the
    // workspace's present format, selection or table.
    EXPECT_EQ(Cells(ws.StringGrid4), shown);

    // The next run holds its texts again, and nothing of the larger grid before shows.
    ws.StringGrid1.setCell(4, 3, "1111");
    allelischeStruktur1Click(ws);
    EXPECT_FALSE(ws.StringGrid4.hasSource());
    // This run uses what was changed above: one decimal place and L2 alone. Pop A has no data
    // there, so a single allele remains, with three columns and five rows.
    const Rows expected = {
        {"Pop./Loci", "Allel_1", "   1"},
        {"Pop A", "Allel_1", "   1"},
        {"L2", "   -", "   -"},
        {"Pop B", "Allel_1", "   1"},
        {"L2", "1.0", "4"},
    };
    EXPECT_EQ(Cells(ws.StringGrid4), expected);
    // Back to the 7 by 7 of the first run; whatever lies outside the new 3 by 5 must be empty.
    ws.StringGrid4.setColCount(7);
    ws.StringGrid4.setRowCount(7);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            if (r < 5 && c < 3) continue;
            EXPECT_EQ(ws.StringGrid4.cell(c, r), "") << c << "," << r;
        }
}

// ---------------------------------------------------------------------------------------
// Failures

TEST(StructureErrors, ConversionErrorsCarryTheLabel) {
    // The allelic message names the first character that is no number, the genotypic one the whole
    // code. Upper-case XXXX is not the missing marker, and blanks inside a code are kept. For "
    // 12" the labels 1 and 2 convert, and the third is the empty text of the message.
    struct Case {
        std::string code;
        std::string alleleMessage;
        std::string genotypeMessage;  // empty: the code is a number as a whole genotype
    };
    const Case cases[] = {
        {"12X4", NotAFloatMessage("X"), NotAFloatMessage("12X4")},
        {"", NotAFloatMessage(""), NotAFloatMessage("")},
        {"XXXX", NotAFloatMessage("X"), NotAFloatMessage("XXXX")},
        {"11 2", NotAFloatMessage(" "), NotAFloatMessage("11 2")},
        {"1-22", NotAFloatMessage("-"), NotAFloatMessage("1-22")},
        {"  12", NotAFloatMessage(""), ""},  // too short for four alleles, yet the genotype 12
    };
    for (const Case& c : cases) {
        // A valid sample comes first, so the error arises in a run that has already taken in data.
        Workspace ws = MakeWorkspace({"L"}, {{"P", {{"1234"}, {c.code}}}});
        ExpectFailure(ws, allelischeStruktur1Click, c.code, c.alleleMessage);
        if (c.genotypeMessage.empty()) {
            // Runs in the workspace where the allelic run has just failed, which must not get in
            // its way.
            genotypischeStruktur1Click(ws);
            EXPECT_EQ(Entries(ws.GenotypStruktur, 1, 1),
                      (std::vector<Entry>{{2, 0, 0}, {1234, 1, 0.5}, {12, 1, 0.5}}));
            continue;
        }
        ExpectFailure(ws, genotypischeStruktur1Click, c.code, c.genotypeMessage);
    }
}

TEST(StructureErrors, FailedRunLeavesStateAndGridsAsTheyWere) {
    Workspace ws = SmallCase();
    allelischeStruktur1Click(ws);
    genotypischeStruktur1Click(ws);
    const Rows alleleGrid = Cells(ws.StringGrid4);
    const Rows genotypeGrid = Cells(ws.StringGrid3);

    // A bad code in the second population, after the first has been computed.
    ws.StringGrid1.setCell(3, 3, "22X2");
    // The successful run above left the field marked as current, so it is reset here; a failing
    // run that marked it would otherwise go unnoticed. The page is changed for the same reason.
    ws.RechenStand = 0;
    ws.viewState.upperPage = pages::Diversity;
    ExpectFailure(ws, allelischeStruktur1Click, "22X2", NotAFloatMessage("X"));
    EXPECT_EQ(ws.RechenStand, 0);
    EXPECT_EQ(Cells(ws.StringGrid4), alleleGrid);
    EXPECT_EQ(ws.viewState.upperPage, pages::Diversity);

    ws.RechenStand = 123;
    ExpectFailure(ws, genotypischeStruktur1Click, "22X2", NotAFloatMessage("22X2"));
    EXPECT_EQ(ws.RechenStand, 123);
    EXPECT_EQ(Cells(ws.StringGrid3), genotypeGrid);
    // The failure of either run must leave the other's grid alone too.
    EXPECT_EQ(Cells(ws.StringGrid4), alleleGrid);
    EXPECT_EQ(ws.viewState.upperPage, pages::Diversity);
}

TEST(StructureErrors, PopulationRowWithoutANumber) {
    for (const char* text : {"", "abc", "1.5"}) {
        Workspace ws = MakeWorkspace({"L"}, {{"A", {{"1111"}}}, {"B", {{"2222"}}}});
        // Replaces the last row number of the second population. 1.5 is a number but not a whole
        // one, so it is refused like a word.
        ws.StringGrid2.setCell(2, 2, text);
        const std::string message = std::string("'") + text + "' ist kein g\xfcltiger Integerwert";
        ExpectFailure(ws, allelischeStruktur1Click, text, message);
        // A failure while reading the population table must not mark the structure as current.
        EXPECT_EQ(ws.RechenStand, 0);
        ExpectFailure(ws, genotypischeStruktur1Click, text, message);
    }
    // The population table of a program that has read nothing: one row, no numbers.
    Workspace blank;
    // The error comes from the empty cell where a row number is expected, so running before any
    // data are read gives a message and not an empty result.
    ExpectFailure(blank, allelischeStruktur1Click, "", "'' ist kein g\xfcltiger Integerwert");
}

}  // namespace
}  // namespace dv
