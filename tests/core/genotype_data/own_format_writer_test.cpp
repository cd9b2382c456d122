// The writer of the own genotype file: exact bytes of a small file, and the round trip
// data -> own file -> reader -> the same populations, samples, loci and genotype texts,
// with names that need each repair.
#include "genotype_data/own_format_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "genotype_data/errors.h"
#include "genotype_data/reader.h"
#include "genotype_data/workspace.h"

namespace dv {
namespace {

OwnFileContent TwoPopulations(bool lociMajor) {
    OwnFileContent c;
    c.title = "Linien";
    c.loci = {"STM0030", "SNP_2"};
    c.genotypes.resize(3, 2, lociMajor);
    const char* codes[3][2] = {{"1122", "2222"}, {"xxxx", "1111"}, {"1234", "1112"}};
    for (size_t s = 0; s < 3; ++s)
        for (size_t l = 0; l < 2; ++l) std::copy_n(codes[s][l], 4, c.genotypes.at(s, l));
    c.populations = {{"Nord", {2, 0}}, {"Sued", {1}}};
    return c;
}

TEST(OwnFormatWriter, WritesFixedColumnsWithCrLfInEitherMatrixLayout) {
    const std::string expected =
        "Dornaveltis\r\nLinien\r\n2\r\nSTM0030\r\nSNP_2\r\nNord\r\n"
        "      11234 1112 \r\n      21122 2222 \r\nSued\r\n      3xxxx 1111 \r\n";
    for (bool lociMajor : {false, true}) {
        std::vector<std::string> warnings;
        EXPECT_EQ(WriteOwnFormat(TwoPopulations(lociMajor), warnings), expected);
        EXPECT_TRUE(warnings.empty());
    }
}

// Names as the file must hold them after the repairs, and the warning each repair gives.
TEST(OwnFormatWriter, RepairsNamesAndWarnsOncePerKind) {
    struct Case {
        std::string name;        // population name, UTF-8
        std::string written;     // the line the file holds, Windows-1252
        std::string warningHas;  // empty: no warning
    };
    const Case cases[] = {
        {"Gr\xc3\xbcn \xe2\x82\xac", "Gr\xfcn \x80", ""},  // all of it in Windows-1252
        {"A\r\nB\tC", "A  B C", "blanks"},
        {"\xe2\x9c\x93 \xf0\x9f\x8c\xb1x", "? ?x", "'?'"},  // one '?' per code point
        {"\xc2\x81", "?", "'?'"},                       // undefined in Windows-1252
        {"\xff", "?", "'?'"},                           // not UTF-8
        {"", "Pop_", "Pop_"},
        {"   ", "Pop_   ", "Pop_"},
        {"12 Hof", "Pop_12 Hof", "Pop_"},
        {"      9", "Pop_      9", "Pop_"},
        {"       9", "       9", ""},  // the digit lies past column 7
        {"0815", "0815", ""},
        {"\t3", "Pop_ 3", "Pop_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnFileContent content;
        content.title = "T";
        content.loci = {"L"};
        content.genotypes.resize(1, 1, false);
        std::copy_n("1122", 4, content.genotypes.at(0, 0));
        content.populations = {{c.name, {0}}};
        std::vector<std::string> warnings;
        const std::string bytes = WriteOwnFormat(content, warnings);
        EXPECT_EQ(bytes, "Dornaveltis\r\nT\r\n1\r\nL\r\n" + c.written + "\r\n      11122 \r\n");
        if (c.warningHas.empty()) {
            EXPECT_TRUE(warnings.empty());
        } else {
            std::string all;
            for (const auto& w : warnings) all += w + "\n";
            EXPECT_NE(all.find(c.warningHas), std::string::npos) << all;
        }

        // The reader gives the written name back as the population.
        Workspace ws;
        ASSERT_EQ(ReadGenotypeText(ws, bytes, "x"), ReadResult::Read);
        EXPECT_EQ(ws.StringGrid2.cell(0, 1), c.written);
        EXPECT_EQ(ws.StringGrid1.cell(3, 1), "1122");
    }
}

TEST(OwnFormatWriter, RefusesMoreSamplesThanTheNumberFieldHolds) {
    OwnFileContent c;
    c.title = "T";
    c.genotypes.resize(1, 0, false);  // no loci: the rows cost nothing but their numbers
    c.populations = {{"A", std::vector<size_t>(kMaxWrittenSamples, 0)}, {"B", {0}}};
    std::vector<std::string> warnings;
    try {
        WriteOwnFormat(c, warnings);
        ADD_FAILURE() << "written";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("10000000"), std::string::npos) << e.what();
    }
}

TEST(OwnFormatWriter, RoundTripThroughTheReader) {
    OwnFileContent c;
    c.title = "Titel\rmit Zeilenende";
    c.loci = {"Locus\n1", "\xe6\x97\xa5", "", "L4"};
    const size_t S = 7;
    c.genotypes.resize(S, 4, true);
    const char* pool[] = {"1111", "1122", "xxxx", "9876", "2222", "1234"};
    for (size_t s = 0; s < S; ++s)
        for (size_t l = 0; l < 4; ++l) std::copy_n(pool[(s * 3 + l) % 6], 4, c.genotypes.at(s, l));
    c.populations = {{"1a", {6, 5}}, {"Mitte", {0, 1, 2}}, {"S\xc3\xbc" "d", {3, 4}}};

    std::vector<std::string> warnings;
    const std::string bytes = WriteOwnFormat(c, warnings);
    EXPECT_EQ(warnings.size(), 3u);  // blanks, '?', Pop_
    Workspace ws;
    ASSERT_EQ(ReadGenotypeText(ws, bytes, "x"), ReadResult::Read);

    ASSERT_EQ(ws.LociAnzahl, 4);
    const std::vector<std::string> loci = {"Locus 1", "?", "", "L4"};
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(ws.LociNamen[k], loci[k - 1]);

    const std::vector<std::string> pops = {"Pop_1a", "Mitte", "S\xfc" "d"};
    ASSERT_EQ(ws.StringGrid2.rowCount(), 4);
    int row = 1;
    for (size_t p = 0; p < 3; ++p) {
        EXPECT_EQ(ws.StringGrid2.cell(0, static_cast<int>(p) + 1), pops[p]);
        for (size_t s : c.populations[p].samples) {
            EXPECT_EQ(ws.StringGrid1.cell(1, row), pops[p]);
            EXPECT_EQ(ws.StringGrid1.cell(2, row), std::to_string(row));
            for (size_t l = 0; l < 4; ++l)
                EXPECT_EQ(ws.StringGrid1.cell(static_cast<int>(l) + 3, row), std::string(c.genotypes.at(s, l), 4));
            ++row;
        }
    }
    EXPECT_EQ(ws.StringGrid1.rowCount(), row);
}

}  // namespace
}  // namespace dv
