// Tidy tables: the writer's form (header, NA, number forms, escapes, the "##" line) and
// every result table against its grid, cell by cell: a value cell of the grid is exactly
// one row of the table, with the grid's labels and, at the grid's decimals, its text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <utility>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analyses/differentiation.h"
#include "analyses/distance.h"
#include "analyses/diversity.h"
#include "analyses/heterozygosity.h"
#include "analyses/structure.h"
#include "export/tidy_tables.h"
#include "number_format/number_format.h"
#include "test_support.h"

namespace dv {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Splits a TSV table (LF line ends, no escapes in the test's names) into its lines' fields.
Rows ParseTsv(const std::string& text) {
    Rows rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        rows.emplace_back();
        std::string field;
        std::istringstream f(line);
        while (std::getline(f, field, '\t')) rows.back().push_back(field);
        // getline gives no last field when the line ends in a tab: "a\t" would yield one field,
        // not two. Adding the empty one keeps the field count equal to the column count.
        if (!line.empty() && line.back() == '\t') rows.back().emplace_back();
    }
    return rows;
}

// Returns the table without its "##" line, so the header is row 0 after parsing. Decimals of 5
// match the text in the grids; -1 asks for the shortest form that reads back to the same number.
std::string Tidy(const Workspace& ws, int k, int decimals, TidyFormat format = TidyFormat::Tsv) {
    std::string out;
    TidyWriter w(out, format, decimals);
    WriteTidyResult(w, ws, k, false);
    return out;
}

// Three populations, three loci; Sued has no genotype at L2 and Ost none at L3, so Ha, He,
// diversity, do and Dj have no-data cells. "1122" and "1122.0" are two genotype texts of
// one value: the genotypic grid gives them one column, showing the later text's count.
Workspace Analysed() {
    Workspace ws = test::MakeWorkspace(
        {"L1", "L2", "L3"},
        {{"Nord West", {{"1122.0", "1122", "1234"}, {"1122", "1212", "1234"}, {"1122", "1212", "2222"}}},
         {"Sued", {{"1122", "xxxx", "1111"}, {"2233", "xxxx", "1234"}}},
         {"Ost", {{"2222", "1111", "xxxx"}, {"1234", "3344", "xxxx"}}}});
    // All six analyses run here, so the seven result grids and the value matrices are filled
    // before a test changes the selection.
    allelischeStruktur1Click(ws);
    genotypischeStruktur1Click(ws);
    Diversitt1Click(ws);
    Heterozygotie1Click(ws);
    GenAbstanddo1Click(ws);
    GenDifferenzierungDj1Click(ws);
    return ws;
}

// The rows of a table keyed by their label fields (the first `labels` fields).
std::map<std::vector<std::string>, std::vector<std::string>> ByLabels(const Rows& rows, size_t labels) {
    // Starts at 1 to skip the header. Each row needs at least `labels` fields, or the iterators
    // would run past its end. The map sorts by key and so loses the order of the rows, which is
    // why the tests check the order on the parsed rows themselves.
    std::map<std::vector<std::string>, std::vector<std::string>> m;
    for (size_t r = 1; r < rows.size(); ++r) {
        std::vector<std::string> key(rows[r].begin(), rows[r].begin() + labels);
        std::vector<std::string> rest(rows[r].begin() + labels, rows[r].end());
        EXPECT_TRUE(m.emplace(key, rest).second) << "two rows for one cell: " << key[0];
    }
    return m;
}

// A grid value as the table writes it at the grid's decimals: the no-data marker is NA.
std::string AsTidy(std::string_view cell) { return cell == "-1.00000" ? "NA" : std::string(cell); }

TEST(TidyTables, PopulationGridsAreTheirTablesCellByCell) {
    Workspace ws = Analysed();
    // A selection changed after the run (loci 3, 2, 1) does not rename the run's loci.
    std::swap(ws.AuswahlLoci[1].c, ws.AuswahlLoci[3].c);
    struct Case {
        int k;
        const TextTable* grid;
        int firstLocusColumn;  // after the names and the mean column where there is one
        const char* column;
    };
    const Case cases[] = {{3, &ws.StringGrid7, 2, "diversity"},
                          {4, &ws.StringGrid5, 2, "ha"},
                          {5, &ws.StringGrid6, 2, "he"},
                          {7, &ws.StringGrid9, 1, "dj"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const Rows rows = ParseTsv(Tidy(ws, c.k, 5));
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0], (std::vector<std::string>{"population", "locus", c.column}));
        const auto table = ByLabels(rows, 2);
        // Counting the cells closes the comparison: the loop shows that each grid cell has a row,
        // and the equal sizes show that the table has no row beyond them.
        size_t cells = 0, missing = 0;
        for (int r = 1; r < c.grid->rowCount(); ++r)
            for (int col = c.firstLocusColumn; col < c.grid->colCount(); ++col) {
                ++cells;
                // cell takes the column first. The locus name comes from the grid's heading, which
                // the run wrote, so a table that took its names from the swapped selection would
                // fail to match.
                const std::vector<std::string> key = {std::string(c.grid->cell(0, r)), std::string(c.grid->cell(col, 0))};
                const auto it = table.find(key);
                ASSERT_NE(it, table.end()) << key[0] << " " << key[1];
                EXPECT_EQ(it->second.at(0), AsTidy(c.grid->cell(col, r))) << key[0] << " " << key[1];
                missing += it->second.at(0) == "NA";
            }
        EXPECT_EQ(table.size(), cells);
        // Makes sure that the NA branch of AsTidy was really compared; without a missing cell the
        // test would pass and say nothing about it.
        EXPECT_GT(missing, 0u) << "the fixture has cells without data";
        // Row order: populations in grid order, loci within each.
        EXPECT_EQ(rows[1][0], "Nord West");
        EXPECT_EQ(rows[1][1], "L1");
        EXPECT_EQ(rows[2][1], "L2");
        EXPECT_EQ(rows.back()[0], "Ost");
    }
}

TEST(TidyTables, StructureGridsAreTheirTablesCellByCell) {
    Workspace ws = Analysed();
    std::swap(ws.AuswahlLoci[1].c, ws.AuswahlLoci[3].c);  // a selection changed after the run
    struct Case {
        int k;
        const TextTable* grid;
        std::string prefix;
        const char* column;
    };
    const Case cases[] = {{1, &ws.StringGrid4, "Allel_", "allele"}, {2, &ws.StringGrid3, "Gtyp_", "genotype"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const Rows rows = ParseTsv(Tidy(ws, c.k, 5));
        EXPECT_EQ(rows.at(0), (std::vector<std::string>{"population", "locus", c.column, "count", "frequency"}));
        const auto table = ByLabels(rows, 3);
        const TextTable& g = *c.grid;
        // After the label column the grid has two halves of U columns: frequencies first, then
        // counts. With 9 columns U is 4, and the value whose frequency stands in column 1 has its
        // count in column 5.
        const int U = (g.colCount() - 1) / 2;
        size_t values = 0;
        std::string population;
        std::vector<std::vector<std::string>> order;  // the grid's order of value cells
        for (int r = 1; r < g.rowCount(); ++r) {
            // Two kinds of row share the grid. A heading row has the population in column 0 and
            // prefixed names after it; the rows below it have a locus in column 0. The population
            // must therefore be carried along until the next heading row.
            if (g.cell(1, r).substr(0, c.prefix.size()) == c.prefix) {  // heading row of a population
                population = g.cell(0, r);
                continue;
            }
            for (int b = 1; b <= U; ++b) {
                // This mark means that the value does not occur there, and such a cell gets no row
                // in the table. It differs from the no-data marker of the other grids, which keeps
                // its row and shows NA.
                if (g.cell(b, r) == "   -") continue;
                ++values;
                // The heading's prefix is cut off, so "Allel_12" in the grid is looked up as "12"
                // in the table.
                const std::vector<std::string> key = {population, std::string(g.cell(0, r)),
                                                      std::string(g.cell(b, 0).substr(c.prefix.size()))};
                order.push_back(key);
                const auto it = table.find(key);
                ASSERT_NE(it, table.end()) << key[0] << " " << key[1] << " " << key[2];
                EXPECT_EQ(it->second, (std::vector<std::string>{std::string(g.cell(U + b, r)), std::string(g.cell(b, r))}));
            }
        }
        EXPECT_EQ(table.size(), values);
        // With its "##" line (standard output) the rows are counted before they are written.
        std::string headed;
        TidyWriter w(headed, TidyFormat::Tsv, 5);
        WriteTidyResult(w, ws, c.k, true);
        // The number of lines includes the header, hence values + 1; the 5 before it is the number
        // of columns. After the "##" line the output must be the same as without it.
        EXPECT_EQ(headed, "## " + std::string(TidyTableName(c.k)) + " 5 " + std::to_string(values + 1) + "\n" +
                              Tidy(ws, c.k, 5));
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(std::vector<std::string>(rows.at(i + 1).begin(), rows.at(i + 1).begin() + 3), order[i]);
    }
    // The later of two texts of one genotype value is the one the grid and the table show.
    const auto genotypes = ByLabels(ParseTsv(Tidy(ws, 2, -1)), 3);
    // Nord West has "1122.0", "1122" and "1122" at L1. The later text is counted on its own, 2 of
    // 3 samples, so the row shows 2 and 0.6666666666666666, not 3 and 1.
    EXPECT_EQ(genotypes.at({"Nord West", "L1", "1122"}), (std::vector<std::string>{"2", "0.6666666666666666"}));
}

TEST(TidyTables, DistanceGridIsItsTableCellByCellAndTheSummariesItsMeans) {
    Workspace ws = Analysed();
    std::swap(ws.AuswahlLoci[1].c, ws.AuswahlLoci[3].c);  // as above
    const TextTable& g = ws.StringGrid8;
    const Rows rows = ParseTsv(Tidy(ws, 6, 5));
    EXPECT_EQ(rows.at(0), (std::vector<std::string>{"population_i", "population_j", "locus", "do"}));
    const auto table = ByLabels(rows, 3);
    size_t cells = 0;
    // Columns 1 and 2 hold the two populations, column 3 the mean and the loci start at column 4.
    // table.at throws for a missing key, so a cell without its row fails the test.
    for (int q = 1; q < g.rowCount(); ++q)
        for (int col = 4; col < g.colCount(); ++col, ++cells)
            EXPECT_EQ(table.at({std::string(g.cell(1, q)), std::string(g.cell(2, q)), std::string(g.cell(col, 0))}).at(0),
                      AsTidy(g.cell(col, q)));
    EXPECT_EQ(table.size(), cells);

    std::string out;
    TidyWriter w(out, TidyFormat::Tsv, 5);
    WritePairSummary(w, ws, false);
    const Rows pairs = ParseTsv(out);
    ASSERT_EQ(pairs.size(), static_cast<size_t>(g.rowCount()));
    EXPECT_EQ(pairs[0], (std::vector<std::string>{"population_i", "population_j", "mean_do", "loci"}));
    for (int q = 1; q < g.rowCount(); ++q) {
        int loci = 0;
        // Counts the loci at which this pair has a distance: a comparison gives 1 or 0, and cells
        // with the no-data marker add nothing.
        for (int col = 4; col < g.colCount(); ++col) loci += g.cell(col, q) != "-1.00000";
        EXPECT_EQ(pairs[q], (std::vector<std::string>{std::string(g.cell(1, q)), std::string(g.cell(2, q)),
                                                      AsTidy(g.cell(3, q)), std::to_string(loci)}));
    }

    // The writer appends to the same string for as long as it lives, so out must be emptied
    // between two tables or the second would follow the first.
    out.clear();
    WritePopulationSummary(w, ws, SummaryColumns{true, false, true}, false);
    const Rows pops = ParseTsv(out);
    EXPECT_EQ(pops.at(0), (std::vector<std::string>{"population", "samples", "mean_diversity", "mean_he"}));
    // The sample counts are the individuals of the fixture, including those without a genotype at
    // some locus: Sued still counts 2 although both lack L2.
    const char* samples[] = {"3", "2", "2"};
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(pops.at(p), (std::vector<std::string>{std::string(ws.StringGrid2.cell(0, p)), samples[p - 1],
                                                       AsTidy(ws.StringGrid7.cell(1, p)),
                                                       AsTidy(ws.StringGrid6.cell(1, p))}));
}

TEST(TidyTables, NumbersWithoutDecimalsReadBackToTheSameDouble) {
    const Workspace ws = Analysed();
    struct Case {
        int k;
        const Matrix* values;
    };
    for (const Case& c : {Case{3, &ws.DiversitaetWerte}, Case{5, &ws.HeWerte}, Case{7, &ws.DifferenzierungDj}}) {
        const Rows rows = ParseTsv(Tidy(ws, c.k, -1));
        size_t r = 1;
        // Row and column 0 of the matrices are skipped, as the data start at 1. r runs on across
        // both loops, which holds only while the table lists the populations in order with all
        // loci of each, including those without data.
        for (int p = 1; p < c.values->rows(); ++p)
            for (int l = 1; l < c.values->cols(); ++l, ++r) {
                const double v = c.values->at(p, l);
                const std::string& text = rows.at(r).at(2);
                if (v == kNoData) {
                    EXPECT_EQ(text, "NA");
                } else {
                    // The comparison is exact, without a tolerance: the shortest form must give
                    // back the same bits' value. The check against AppendMachineNumber then also
                    // fixes the spelling, since several texts can read back to one double.
                    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
                    std::string shortest;
                    AppendMachineNumber(shortest, v);
                    EXPECT_EQ(text, shortest);
                }
            }
    }
}

TEST(TidyWriter, FieldsNumbersAndHeadings) {
    struct Case {
        const char* what;
        TidyFormat format;
        int decimals;
        bool heading;
        std::int64_t announced;  // -1: counted by the writer
        std::string name;        // Windows-1252
        double value;
        const char* expected;
    };
    // 0.125 is exact in binary, so at two decimals it is a true tie, and 0.13 shows rounding away
    // from zero where rounding to even would give 0.12. The name literals are split because the d
    // after \xfc would count as a hex digit; byte 80 is the euro sign in Windows-1252.
    const Case cases[] = {
        {"shortest 0.1", TidyFormat::Tsv, -1, false, 1, "A", 0.1, "x\ty\tn\nA\t0.1\t6\n"},
        {"shortest 1/3", TidyFormat::Tsv, -1, false, 1, "A", 1.0 / 3.0, "x\ty\tn\nA\t0.3333333333333333\t6\n"},
        {"whole number", TidyFormat::Tsv, -1, false, 1, "A", 1.0, "x\ty\tn\nA\t1\t6\n"},
        {"small number", TidyFormat::Tsv, -1, false, 1, "A", 1e-4, "x\ty\tn\nA\t1e-04\t6\n"},
        {"no-data marker", TidyFormat::Tsv, -1, false, 1, "A", -1.0, "x\ty\tn\nA\tNA\t6\n"},
        {"no-data with decimals", TidyFormat::Tsv, 3, false, 1, "A", -1.0, "x\ty\tn\nA\tNA\t6\n"},
        {"decimals round half away", TidyFormat::Tsv, 2, false, 1, "A", 0.125, "x\ty\tn\nA\t0.13\t6\n"},
        {"decimals pad", TidyFormat::Tsv, 3, false, 1, "A", 0.5, "x\ty\tn\nA\t0.500\t6\n"},
        {"tsv escapes", TidyFormat::Tsv, -1, false, 1, "a\\b\tc", 0.5, "x\ty\tn\na\\\\b\\tc\t0.5\t6\n"},
        {"utf-8 name", TidyFormat::Tsv, -1, false, 1, "S\xfc" "d \x80", 0.5, "x\ty\tn\nS\xc3\xbc" "d \xe2\x82\xac\t0.5\t6\n"},
        {"heading counts the header", TidyFormat::Tsv, -1, true, 1, "A", 0.5, "## t 3 2\nx\ty\tn\nA\t0.5\t6\n"},
        {"heading of an uncounted table", TidyFormat::Tsv, -1, true, -1, "A", 0.5, "## t 3 2\nx\ty\tn\nA\t0.5\t6\n"},
        {"csv plain", TidyFormat::Csv, -1, true, 1, "A B", 0.5, "## t 3 2\r\nx,y,n\r\nA B,0.5,6\r\n"},
        {"csv quotes", TidyFormat::Csv, -1, false, 1, "a,\"b\"", 0.5, "x,y,n\r\n\"a,\"\"b\"\"\",0.5,6\r\n"},
    };
    for (const Case& c : cases) {
        std::string out;
        TidyWriter w(out, c.format, c.decimals);
        w.begin("t", {"x", "y", "n"}, c.announced, c.heading);
        // Each call adds one field in column order. Only endRow closes the line and only end
        // closes the table, and with an announced count of -1 the "##" line still has to show the
        // right number of lines.
        w.text(c.name).value(c.value).count(6);
        w.endRow();
        w.end();
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(TidyWriter, RefusesRowsThatDoNotFitTheTable) {
    std::string out;
    TidyWriter w(out, TidyFormat::Tsv);
    w.begin("t", {"x", "y"}, 2, true);
    w.text("a");
    EXPECT_THROW(w.endRow(), std::logic_error);  // one field of two
    // A new writer is used because the first one is left in the middle of a row. This one fills
    // its row correctly, so only the announced number of rows is wrong, and that can show no
    // earlier than in end.
    TidyWriter v(out, TidyFormat::Tsv);
    v.begin("t", {"x"}, 2, true);
    v.count(1);
    v.endRow();
    EXPECT_THROW(v.end(), std::logic_error);  // one row of two announced
}

TEST(TidyWriter, SpillsLargeTablesAsTheyGrow) {
    std::string out, written;
    int spills = 0;
    // The callback has to save the text and then empty out, in this order; the writer goes on
    // appending to the same string afterwards.
    TidyWriter w(out, TidyFormat::Tsv, -1, [&] {
        ++spills;
        written += out;
        out.clear();
    });
    w.begin("t", {"n"}, 300000, false);
    for (int i = 0; i < 300000; ++i) {
        w.count(i);
        w.endRow();
    }
    w.end();
    // What was written after the last spill is still in out and has to be added, or the end of the
    // table would be missing.
    written += out;
    // The whole table is 1,988,892 bytes: the header "n" and the numbers 0 to 299999, each with
    // its line end. A table of that size must call the spill at least once.
    EXPECT_GT(spills, 0);
    EXPECT_LT(out.size(), size_t{1} << 21);
    EXPECT_EQ(written.substr(0, 8), "n\n0\n1\n2\n");
    // The last line is six digits and a line end, seven bytes. Together with the check of the
    // first eight bytes this shows that both ends of the table came through the spills.
    EXPECT_EQ(written.substr(written.size() - 7), "299999\n");
}

}  // namespace
}  // namespace dv
