// The matrix forms of the mean do: names made fit for each form and unique, missing means,
// and the refusal of the forms that cannot hold one. The whole files of a three-population
// data file are checked byte for byte in tests/cli.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "export/distance_matrix_formats.h"
#include "genotype_data/workspace.h"

namespace dv {
namespace {

// A matrix of the given names (Windows-1252) whose pair (i, j) has the mean (i + j) / 10,
// or none for the pairs listed.
DistanceMatrix Matrix(const std::vector<std::string>& names, const std::vector<std::pair<int, int>>& without = {}) {
    DistanceMatrix m;
    m.names = names;
    const size_t n = names.size();
    m.mean.assign(n * n, 0.0);
    m.loci.assign(n * n, 1);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            if (i != j) m.mean[i * n + j] = static_cast<double>(i + j) / 10.0;
    for (auto [i, j] : without) m.mean[i * n + j] = m.mean[j * n + i] = kNoData;
    return m;
}

// The name at the start of each row of a relaxed PHYLIP file: up to the first blank.
std::vector<std::string> RowNames(const std::string& text) {
    std::vector<std::string> names;
    size_t pos = text.find('\n') + 1;
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        const std::string line = text.substr(pos, end - pos);
        names.push_back(line.substr(0, line.find(' ')));
        pos = end + 1;
    }
    return names;
}

TEST(DistanceMatrixFormats, NamesAreFitForTheFormAndUnique) {
    struct Case {
        const char* what;
        MatrixFormat format;
        std::vector<std::string> names;
        std::vector<std::string> written;
        std::vector<std::pair<std::string, std::string>> renamed;
    };
    const Case cases[] = {
        {"strict: cut and padded", MatrixFormat::PhylipStrict, {"Kartoffelsorte Nord", "Ost"},
         {"Kartoffels", "Ost       "}, {}},
        {"strict: cut names collide", MatrixFormat::PhylipStrict,
         {"Population 1", "Population 2", "Population 3", "Populati~2"},
         {"Population", "Populati~3", "Populati~4", "Populati~2"},
         {{"Population", "Populati~3"}, {"Population", "Populati~4"}}},
        {"strict: characters, not bytes", MatrixFormat::PhylipStrict, {"S\xfc\x64westlicher"},
         {"S\xc3\xbc\x64westlic"}, {}},
        {"relaxed: blanks and controls become _", MatrixFormat::Phylip, {"Nord West", "a\tb", ""},
         {"Nord_West", "a_b", "unnamed_3"}, {}},
        {"relaxed: names that meet after the replacement", MatrixFormat::Phylip, {"A B", "A_B", "A B"},
         {"A_B", "A_B~2", "A_B~3"}, {{"A_B", "A_B~2"}, {"A_B", "A_B~3"}}},
    };
    for (const Case& c : cases) {
        const MatrixText t = FormatDistanceMatrix(Matrix(c.names), c.format);
        if (c.format == MatrixFormat::PhylipStrict) {
            // Ten characters, then a blank and the distances.
            size_t pos = t.text.find('\n') + 1;
            EXPECT_EQ(t.text.substr(0, pos), std::to_string(c.names.size()) + "\n");
            for (const std::string& w : c.written) {
                EXPECT_EQ(t.text.substr(pos, w.size() + 1), w + " ") << c.what;
                pos = t.text.find('\n', pos) + 1;
            }
        } else {
            EXPECT_EQ(RowNames(t.text), c.written) << c.what;
        }
        EXPECT_EQ(t.renamed, c.renamed) << c.what;
    }
}

TEST(DistanceMatrixFormats, MissingMeans) {
    const DistanceMatrix m = Matrix({"A", "B", "C"}, {{1, 2}, {0, 2}});
    EXPECT_EQ(FormatDistanceMatrix(m, MatrixFormat::Tsv).text,
              "\tA\tB\tC\nA\t0\t0.1\tNA\nB\t0.1\t0\tNA\nC\tNA\tNA\t0\n");
    EXPECT_EQ(FormatDistanceMatrix(m, MatrixFormat::Mega, 2).text,
              "#mega\n!Title Mean genetic distance do;\n!Format DataType=Distance DataFormat=LowerLeft NTaxa=3;\n"
              "#A\n#B\n#C\n0.10\n? ?\n");
    const std::string nexus = FormatDistanceMatrix(m, MatrixFormat::Nexus, 1).text;
    EXPECT_NE(nexus.find("\tA 0.0 0.1 ?\n\tB 0.1 0.0 ?\n\tC ? ? 0.0\n"), std::string::npos) << nexus;
    // PHYLIP refuses, naming the first pair without a mean in the order of the distance grid.
    for (MatrixFormat f : {MatrixFormat::Phylip, MatrixFormat::PhylipStrict}) {
        try {
            FormatDistanceMatrix(m, f);
            ADD_FAILURE() << "a matrix with a missing mean was written";
        } catch (const MatrixRefused& e) {
            EXPECT_NE(std::string(e.what()).find("A - C (populations 1 and 3)"), std::string::npos) << e.what();
        }
    }
}

TEST(DistanceMatrixFormats, NexusQuotesNamesBeyondLettersDigitsAndUnderscoreDotDash) {
    const std::string t = FormatDistanceMatrix(Matrix({"P-1.a_b", "O'Hara", "x(y)", "G\xe4rten"}), MatrixFormat::Nexus).text;
    EXPECT_NE(t.find("\tTAXLABELS P-1.a_b 'O''Hara' 'x(y)' 'G\xc3\xa4rten';\n"), std::string::npos) << t;
    EXPECT_NE(t.find("\t'O''Hara' 0.100000 0.000000 "), std::string::npos) << t;
}

}  // namespace
}  // namespace dv
