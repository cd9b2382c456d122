// The importers on small fixture files: the exact own file each gives, its legend and
// warnings, recognition of the format, the population map, and clear failures.
#include "import/import.h"

#include <gtest/gtest.h>
#include <htslib/bgzf.h>
#include <htslib/vcf.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "genotype_data/reader.h"
#include "genotype_data/workspace.h"

namespace dv::import {
namespace {

namespace fs = std::filesystem;

// Checks that files of other genotype formats become the program's own text format, byte for byte,
// and that bad files fail with a message that says where. The fixture Import writes small inputs
// into a temporary directory, plain or packed by zlib or htslib; larger ones come from the test
// data through Data. The table tests pass each path to DetectFormat or ImportFile and compare
// ownBytes, legend and warnings, or the text of the ImportError. The converted bytes are also
// given to the program's own reader, so the two sides cannot drift apart unnoticed.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Data(const std::string& name) { return std::string(DV_TEST_DATA) + "/import/" + name; }

// Lines joined by CR LF, each ended by one.
std::string Own(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

std::string AllWarnings(const Imported& im) {
    std::string s;
    for (const auto& w : im.warnings()) s += w + "\n";
    return s;
}

// Gives each test a new directory and the means to put files into it. File, Gzip, Bgzip and Bcf
// all return the full path, and the file is closed by then, so it can be imported at once.
class Import : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::path(::testing::TempDir()) / "dv_import_XXXXXX").string();
        // mkdtemp replaces the six X in the string itself, so it needs the writable buffer; dir_
        // may take the name only afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string File(const std::string& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        // The stream is a temporary and closes at the end of this statement, so the bytes are on
        // disk before the path is returned. Binary mode keeps CR LF, NUL and broken UTF-8 as
        // given.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    std::string Gzip(const std::string& name, const std::string& bytes) {
        const std::string p = (dir_ / name).string();
        gzFile g = gzopen(p.c_str(), "wb");
        gzwrite(g, bytes.data(), static_cast<unsigned>(bytes.size()));
        gzclose(g);
        return p;
    }
    // Writes the blocked gzip form used for sequence data: a row of small gzip members instead of
    // one long stream. The importer has to read past the end of the first member.
    std::string Bgzip(const std::string& name, const std::string& bytes) {
        const std::string p = (dir_ / name).string();
        BGZF* f = bgzf_open(p.c_str(), "w");
        EXPECT_EQ(bgzf_write(f, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        bgzf_close(f);
        return p;
    }
    // The VCF rewritten as BCF by htslib.
    std::string Bcf(const std::string& name, const std::string& vcfPath) {
        const std::string p = (dir_ / name).string();
        htsFile* in = hts_open(vcfPath.c_str(), "r");
        bcf_hdr_t* h = bcf_hdr_read(in);
        htsFile* out = hts_open(p.c_str(), "wb");
        // The header must be written before the first record, and the same header serves for
        // reading and writing, since the records refer to its entries by number.
        EXPECT_EQ(bcf_hdr_write(out, h), 0);
        bcf1_t* r = bcf_init();
        while (bcf_read(in, h, r) == 0) EXPECT_EQ(bcf_write(out, h, r), 0);
        bcf_destroy(r);
        bcf_hdr_destroy(h);
        // Closing writes out what is still buffered, so the path may be returned only after it.
        hts_close(out);
        hts_close(in);
        return p;
    }

    fs::path dir_;
};

// The layout of the own format: a fixed first line, the title, the number of loci, their names,
// then each population's name followed by its individuals. The individual's number stands directly
// before the first genotype, so "11111" is individual 1 with 1111 and "31112" individual 3 with
// 1112. The numbers run on across populations. Code 2 is the counted allele, so a dosage of 3
// becomes 1222; a missing genotype is xxxx.
const std::string kDosageOwn = Own({"Dornaveltis", "dosage_markers.tsv", "3", "solcap_1", "solcap_2", "solcap_3",
                                    "Agria", "      11111 2222 xxxx ", "      21122 xxxx 1122 ", "Laura",
                                    "      31112 1222 1122 ", "      4xxxx xxxx 1111 "});

// Each fixture with its options: the format recognised, the own file, the first legend
// entries and the warnings.
TEST_F(Import, FixturesGiveTheirOwnFiles) {
    struct Case {
        std::string file;
        ImportOptions options;
        SourceFormat format;
        std::string own;
        std::vector<std::string> legend;  // "locus code allele" of the first entries
        std::vector<std::string> warningsHave;
    };
    const Case cases[] = {
        {"dosage_markers.tsv", {{}, Data("dosage_markers.popmap"), false}, SourceFormat::Dosage, kDosageOwn,
         {"solcap_1 1 uncounted", "solcap_1 2 counted", "solcap_2 1 uncounted"}, {}},
        // Map order gives the population order (Laura first), the data order the samples.
        // The same map with CR line ends alone.
        {"dosage_markers.tsv", {{}, Data("dosage_markers_cr.popmap"), false}, SourceFormat::Dosage, kDosageOwn,
         {"solcap_1 1 uncounted"}, {}},
        // Blank lines, one of spaces and CR LF among them, are skipped.
        {"dosage_blank_lines.tsv", {}, SourceFormat::Dosage,
         Own({"Dornaveltis", "dosage_blank_lines.tsv", "3", "solcap_1", "solcap_2", "solcap_3", "dosage_blank_lines",
              "      11111 2222 xxxx ", "      21112 1222 1122 ", "      31122 xxxx 1122 ",
              "      4xxxx xxxx 1111 "}),
         {},
         {}},
        {"dosage_markers.tsv", {{}, Data("dosage_markers_comma.popmap"), false}, SourceFormat::Dosage,
         Own({"Dornaveltis", "dosage_markers.tsv", "3", "solcap_1", "solcap_2", "solcap_3", "Laura",
              "      11112 1222 1122 ", "      2xxxx xxxx 1111 ", "Agria", "      31111 2222 xxxx ",
              "      41122 xxxx 1122 "}),
         {},
         {"1 sample(s) of the population map are not in the data: 'K9'"}},
        {"dosage_markers.tsv", {}, SourceFormat::Dosage,
         Own({"Dornaveltis", "dosage_markers.tsv", "3", "solcap_1", "solcap_2", "solcap_3", "dosage_markers",
              "      11111 2222 xxxx ", "      21112 1222 1122 ", "      31122 xxxx 1122 ",
              "      4xxxx xxxx 1111 "}),
         {},
         {}},
        {"dosage_samples.csv", {{}, "", true}, SourceFormat::Dosage,
         Own({"Dornaveltis", "dosage_samples.csv", "2", "solcap, 1", "solcap_2", "dosage_samples",
              "      11111 2222 ", "      21112 xxxx ", "      31122 xxxx "}),
         {"solcap, 1 1 uncounted"},
         {}},
        // Phased and unphased in the order written, ./././. and . missing, a diploid GT
        // counted, the site of ten alleles left out, a site without GT all missing.
        {"tetraploid.vcf", {}, SourceFormat::Vcf,
         Own({"Dornaveltis", "tetraploid.vcf", "4", "snp1", "chr01_5300", "snp4", "snp5", "tetraploid",
              "      11122 1233 xxxx 2222 ", "      22111 xxxx xxxx xxxx ", "      3xxxx xxxx xxxx 1112 "}),
         {"snp1 1 A", "snp1 2 G", "chr01_5300 1 C", "chr01_5300 2 T", "chr01_5300 3 A", "snp4 1 G"},
         {"1 genotype(s) with another number of alleles than four", "1 site(s) with more than nine alleles",
          "'multi'"}},
        // Nine alleles coded 1-9 in ascending order, ten left out, leading zeros dropped.
        {"genodive.txt", {}, SourceFormat::GenoDive,
         Own({"Dornaveltis", "genodive.txt", "2", "STM0030", "STM5127", "Nord", "      11234 1234 ",
              "      25678 xxxx ", "Sued", "      39911 4444 ", "      4xxxx 1111 "}),
         {"STM0030 1 101", "STM0030 2 102"},
         {"locus 'STM1104' has 10 alleles", "2 genotype(s) partly missing or of another ploidy"}},
        {"spagedi.txt", {}, SourceFormat::Spagedi,
         Own({"Dornaveltis", "spagedi.txt", "2", "SSR1", "SSR2", "Feld_A", "      11223 xxxx ",
              "      23333 1234 ", "Feld_B", "      32111 xxxx ", "      4xxxx xxxx "}),
         {"SSR1 1 150", "SSR1 2 152", "SSR1 3 160", "SSR2 1 101"},
         {"2 genotype(s) partly missing or of another ploidy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.options.popmap);
        EXPECT_EQ(DetectFormat(Data(c.file)), c.format);
        const Imported im = ImportFile(Data(c.file), c.options);
        EXPECT_EQ(im.format, c.format);
        EXPECT_EQ(im.ownBytes, c.own);
        ASSERT_GE(im.legend.size(), c.legend.size());
        for (size_t i = 0; i < c.legend.size(); ++i) {
            const LegendEntry& e = im.legend[i];
            EXPECT_EQ(e.locus + " " + std::to_string(e.code) + " " + e.allele, c.legend[i]);
        }
        if (c.warningsHave.empty()) {
            EXPECT_TRUE(im.warnings().empty()) << AllWarnings(im);
        }
        for (const std::string& w : c.warningsHave) EXPECT_NE(AllWarnings(im).find(w), std::string::npos) << AllWarnings(im);

        // The reader takes the converted bytes.
        Workspace ws;
        EXPECT_EQ(ReadGenotypeText(ws, im.ownBytes, "x"), ReadResult::Read);
    }
}

// A GT of more than four alleles is read as missing and counted in the warning, its
// indices checked all the same; in a text VCF and in its BCF alike.
TEST_F(Import, GenotypesOfMoreThanFourAllelesAreMissing) {
    const std::string vcf = File("hexaploid.vcf",
                                 "##fileformat=VCFv4.2\n##FORMAT=<ID=GT,Number=1,Type=String,Description=\"G\">\n"
                                 "##contig=<ID=chr1>\n"
                                 "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tC\n"
                                 "chr1\t7\ts7\tA\tG\t.\t.\t.\tGT\t0/1/1/1/1/0\t0|1|1|1|1\t0/0/1/1\n");
    for (const std::string& path : {vcf, Bcf("hexaploid.bcf", vcf)}) {
        SCOPED_TRACE(path);
        const Imported im = ImportFile(path, {});
        EXPECT_EQ(im.ownBytes, Own({"Dornaveltis", fs::path(path).filename().string(), "1", "s7", "hexaploid",
                                    "      1xxxx ", "      2xxxx ", "      31122 "}));
        EXPECT_NE(AllWarnings(im).find("2 genotype(s) with another number of alleles than four"), std::string::npos)
            << AllWarnings(im);
    }
}

// A BCF site whose GT no sample fills (FORMAT DP:GT, cells of DP alone): htslib stores
// the GT without a type and ends the process when asked for its values. It reads as
// missing, as in the text VCF.
TEST_F(Import, ABcfSiteWhoseGtNoSampleFillsReadsAsInTheText) {
    const std::string vcf = Data("gt_lacking.vcf");
    const std::string expected = ImportFile(vcf, {}).ownBytes;
    ASSERT_NE(expected.find("xxxx"), std::string::npos);
    std::string got = ImportFile(Bcf("gt_lacking.bcf", vcf), {}).ownBytes;
    const size_t title = got.find("gt_lacking.bcf\r\n");
    ASSERT_NE(title, std::string::npos);
    got.replace(title, 14, "gt_lacking.vcf");
    EXPECT_EQ(got, expected);
}

TEST_F(Import, CompressedAndBinaryVcfGiveTheSameFileAsPlainText) {
    const std::string vcf = ReadAll(Data("tetraploid.vcf"));
    const std::string plain = ImportFile(Data("tetraploid.vcf"), {}).ownBytes;
    const std::string title = "tetraploid.vcf\r\n";
    // The title is the one line that holds the file's name; its place is kept because the loop
    // puts another name there for each path.
    const size_t at = plain.find(title);
    ASSERT_NE(at, std::string::npos);
    // The three bytes are the UTF-8 byte order mark. Together with the CR LF made in the next line
    // they give the same VCF as some Windows editors would save it.
    std::string crlf = "\xEF\xBB\xBF";
    for (char c : vcf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Linien.bgz.vcf is compressed although its name ends in .vcf, so the content and not the
    // ending has to decide how a file is read.
    const std::string paths[] = {Gzip("Linien.vcf.gz", vcf), Bgzip("Linien.bgz.vcf", vcf),
                                 Bcf("Linien.bcf", Data("tetraploid.vcf")), File("Linien.bom.vcf", crlf)};
    for (const std::string& p : paths) {
        SCOPED_TRACE(p);
        bool compressed = false;
        EXPECT_EQ(DetectFormat(p, &compressed), SourceFormat::Vcf);
        std::string expected = plain;
        const std::string name = fs::path(p).filename().string();
        // Title: the file's name; population: the name up to its first dot.
        expected.replace(at, title.size(), name + "\r\n");
        // Searched with its line end, so that only a line ending in the population's name matches
        // and not the title.
        const size_t pop = expected.find("tetraploid\r\n");
        ASSERT_NE(pop, std::string::npos);
        // 10 is the length of "tetraploid"; the CR LF behind it stays.
        expected.replace(pop, 10, "Linien");
        EXPECT_EQ(ImportFile(p, {}).ownBytes, expected);
    }
}

// Every failure names the file, and the line or site where there is one.
TEST_F(Import, BadInputFailsWithItsPlace) {
    const std::string vcfHead =
        "##fileformat=VCFv4.2\n##FORMAT=<ID=GT,Number=1,Type=String,Description=\"G\">\n"
        "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
    const std::string gz = Gzip("cut.vcf.gz", ReadAll(Data("tetraploid.vcf")) + std::string(20000, '#'));
    fs::resize_file(gz, fs::file_size(gz) - 40);
    struct Case {
        std::string path;
        ImportOptions options;
        std::string messageHas;
    };
    const Case cases[] = {
        {File("d5.tsv", "m\ta\tb\nx\t0\t5\n"), {}, "line 2: column 3: '5'"},
        {File("dm1.tsv", "m\ta\tb\nx\t0\t1\ny\t-1\t0\n"), {}, "line 3: column 2: '-1'"},
        {File("dfrac.csv", "m,a,b\nx,1.5,0\n"), {}, "line 2: column 2: '1.5'"},
        {File("dtext.csv", "m,a,b\nx,AB,0\n"), {}, "column 2: 'AB'"},
        {File("dshort.tsv", "m\ta\tb\nx\t0\n"), {}, "line 2: the row has 2 fields, the header 3"},
        {File("ddup.tsv", "m\ta\ta\nx\t0\t1\n"), {}, "line 1: sample 'a' appears twice"},
        {File("dnone.tsv", "m\ta\tb\n\n"), {}, "holds no markers"},
        {File("dutf.tsv", "m\ta\tb\nx\xff\t0\t1\n"), {}, "line 2: not valid UTF-8"},
        {File("drows.tsv", "id\tm1\nK1\t0\nK1\t1\n"), {{}, "", true}, "line 3: sample 'K1' appears twice"},
        {File("nohead.vcf", "##fileformat=VCFv4.2\nchr1\t1\t.\tA\tG\t.\t.\t.\tGT\t0/0/0/1\n"), {}, "header"},
        {File("nosamples.vcf", "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                               "chr1\t1\t.\tA\tG\t.\t.\t.\n"),
         {},
         "holds no samples"},
        {File("dupsample.vcf", vcfHead + "\tA\tB\tA\nchr1\t1\t.\tA\tG\t.\t.\t.\tGT\t0/0/0/1\t0/0/0/1\t0/0/0/1\n"),
         {},
         "line 3: sample 'A' appears twice"},
        {File("nosites.vcf", vcfHead + "\tA\n"), {}, "holds no sites"},
        {File("utf.vcf", vcfHead + "\tA\nchr1\t7\tx\xc3\tA\tG\t.\t.\t.\tGT\t0/0/0/1\n"), {}, "line 4: not valid UTF-8"},
        {File("gt.vcf", vcfHead + "\tA\nchr1\t7\t.\tA\tG\t.\t.\t.\tGT\t0/0/x/1\n"), {}, "line 4, site 1"},
        {File("index.vcf", vcfHead + "\tA\nchr1\t7\t.\tA\tG\t.\t.\t.\tGT\t0/0/2/1\n"), {}, "site 1 (chr1:7)"},
        {File("index6.vcf", vcfHead + "\tA\nchr1\t7\t.\tA\tG\t.\t.\t.\tGT\t0/0/0/1/0/3\n"), {},
         "sample 'A' has allele index 3, the site has 2 alleles"},
        {Data("diploid.vcf"), {}, "no tetraploid genotypes"},
        {gz, {}, "damaged or cut off"},
        {Data("dosage_markers.tsv"), {{}, File("one.map", "K1\n"), false}, "one.map, line 1"},
        {Data("dosage_markers.tsv"), {{}, File("twice.map", "K1\tA\nK2\tB\nK1\tC\n"), false},
         "twice.map, line 3: sample 'K1' is named twice"},
        {Data("dosage_markers.tsv"), {{}, File("empty.map", "K1\t \n"), false}, "empty.map, line 1"},
        {Data("dosage_markers.tsv"), {{}, File("lacks.map", "K2\tA\n"), false}, "lacks 3 sample(s)"},
        {File("gd.txt", "c\n2\t1\t1\t4\t2\nP\npop\tind\tL\n1\tA\t01020304\n"), {}, "gives 2 individuals"},
        {File("sp.txt", "2\t0\t0\t1\t2\t4\n0\nInd\tL\nA\t01/02\tx\n"), {}, "line 4: the line has 3 fields"},
        {Data("spagedi_no_end.txt"), {}, "the file ends without the line END after the individuals"},
        // The ploidy of the counts line against the alleles of a genotype.
        {File("gd5.txt", "c\n1\t1\t1\t4\t2\nP\npop\tind\tL\n1\tA\t0102030405\n"), {},
         "line 5: column 3: '0102030405' has 5 alleles, more than the ploidy 4 of line 2"},
        {File("gd2.txt", "c\n1\t1\t1\t2\t2\nP\npop\tind\tL\n1\tA\t01020304\n"), {},
         "line 5: column 3: '01020304' has 4 alleles, more than the ploidy 2 of line 2"},
        {File("sp5.txt", "// c\n1\t0\t0\t1\t2\t4\n0\nInd\tL\nA\t1/2/3/4/5\nEND\n"), {},
         "line 5: column 2: '1/2/3/4/5' has 5 alleles, more than the ploidy 4 of line 2"},
        {File("sp3.txt", "1\t0\t0\t1\t3\t4\n0\nInd\tL\nA\t101102103104105\nEND\n"), {},
         "line 4: column 2: '101102103104105' has 5 alleles, more than the ploidy 4 of line 1"},
        // The digits per allele out of their range.
        {File("gd20.txt", "c\n1\t1\t1\t4\t20\nP\npop\tind\tL\n1\tA\t1\n"), {},
         "line 2: 20 digits per allele: allowed are 1 to 9"},
        {File("gd0.txt", "c\n1\t1\t1\t4\t0\nP\npop\tind\tL\n1\tA\t1\n"), {},
         "line 2: 0 digits per allele: allowed are 1 to 9"},
        {File("sp20.txt", "1\t0\t0\t1\t20\t4\n0\nInd\tL\nA\t1\nEND\n"), {},
         "line 1: 20 digits per allele: allowed are 1 to 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            ImportFile(c.path, c.options);
            ADD_FAILURE() << "no failure";
        } catch (const ImportError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(c.messageHas), std::string::npos) << m;
            const std::string named = c.options.popmap.empty() ? c.path : c.options.popmap;
            EXPECT_EQ(m.rfind(named, 0), 0u) << m;
        }
    }
}

// An allele index of 2^31, 2^32 or more is beyond every site, however many digits it has:
// it must not wrap around to a small index or to a negative one read as missing.
TEST_F(Import, AlleleIndicesBeyondTheSiteAreRefusedHoweverLarge) {
    const std::string head =
        "##fileformat=VCFv4.2\n##FORMAT=<ID=GT,Number=1,Type=String,Description=\"G\">\n##contig=<ID=chr1>\n"
        "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\n";
    struct Case {
        const char* gt;
        const char* index;  // as the message gives it
    };
    const Case cases[] = {
        {"0/0/1/4294967296", "4294967296"},  // 2^32: was read as allele 0
        {"0/0/1/4294967297", "4294967297"},  // 2^32 + 1: was read as allele 1
        {"0/0/1/2147483648", "2147483648"},  // 2^31: was read as missing
        {"4294967296/0/0/1", "4294967296"},
        {"0|0|1|1|0|4294967296", "4294967296"},  // beyond the fourth allele
        {"0/0/1/004294967297", "4294967297"},
        {"0/0/1/99999999999999999999999999", "99999999999999999999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gt);
        const std::string path = File("wide_index.vcf", head + "chr1\t7\ts7\tA\tG\t.\t.\t.\tGT\t" + c.gt + "\t0/0/1/1\n");
        try {
            ImportFile(path, {});
            ADD_FAILURE() << "no failure";
        } catch (const ImportError& e) {
            EXPECT_EQ(std::string(e.what()), path + ", line 5, site 1 (chr1:7): sample 'A' has allele index " +
                                                 c.index + ", the site has 2 alleles");
        }
    }

    // In a BCF an index of 2^31 - 1 or more does not fit the signed field of GT: its
    // value is negative and is no missing allele.
    const std::string bcf = (dir_ / "wide_index.bcf").string();
    {
        bcf_hdr_t* h = bcf_hdr_init("w");
        ASSERT_EQ(bcf_hdr_append(h, "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"G\">"), 0);
        ASSERT_EQ(bcf_hdr_append(h, "##contig=<ID=chr1>"), 0);
        ASSERT_EQ(bcf_hdr_add_sample(h, "A"), 0);
        ASSERT_EQ(bcf_hdr_add_sample(h, "B"), 0);
        ASSERT_EQ(bcf_hdr_sync(h), 0);
        htsFile* out = hts_open(bcf.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(bcf_hdr_write(out, h), 0);
        bcf1_t* r = bcf_init();
        r->rid = bcf_hdr_name2id(h, "chr1");
        r->pos = 6;
        ASSERT_EQ(bcf_update_id(h, r, "s7"), 0);
        ASSERT_EQ(bcf_update_alleles_str(h, r, "A,G"), 0);
        int32_t gt[8] = {bcf_gt_unphased(0), bcf_gt_unphased(0), bcf_gt_unphased(1), -6,
                         bcf_gt_unphased(0), bcf_gt_unphased(0), bcf_gt_unphased(1), bcf_gt_unphased(1)};
        ASSERT_EQ(bcf_update_genotypes(h, r, gt, 8), 0);
        ASSERT_EQ(bcf_write(out, h, r), 0);
        bcf_destroy(r);
        bcf_hdr_destroy(h);
        ASSERT_EQ(hts_close(out), 0);
    }
    try {
        ImportFile(bcf, {});
        ADD_FAILURE() << "no failure";
    } catch (const ImportError& e) {
        // -6 is the 32 bits of 0xFFFFFFFA: index (0xFFFFFFFA >> 1) - 1.
        EXPECT_EQ(std::string(e.what()), bcf + ", site 1 (chr1:7): sample 'A' has allele index 2147483644, the site has 2 alleles");
    }
}

// A compressed file cut off, at the end of a block (its end-of-file block lost) or
// within one (also with an end-of-file block after the cut), is refused naming the file:
// VCF text, BCF and a dosage matrix alike; each reads whole before it is cut.
TEST_F(Import, CutCompressedFilesAreRefusedNamingTheFile) {
    // Genotypes from a fixed sequence, so that the blocks compress little and are many.
    std::uint32_t state = 12345;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return state >> 16;
    };
    std::string vcf =
        "##fileformat=VCFv4.2\n##FORMAT=<ID=GT,Number=1,Type=String,Description=\"G\">\n##contig=<ID=chr1>\n"
        "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tC\n";
    for (int site = 1; site <= 20000; ++site) {
        vcf += "chr1\t" + std::to_string(site) + "\t.\tA\tG\t.\t.\t.\tGT";
        for (int s = 0; s < 3; ++s) {
            vcf += '\t';
            for (int a = 0; a < 4; ++a) vcf += std::string(a ? "/" : "") + static_cast<char>('0' + next() % 2);
        }
        vcf += '\n';
    }
    std::string dosage = "marker\tA\tB\tC\n";
    for (int m = 1; m <= 50000; ++m) {
        dosage += "m" + std::to_string(m);
        for (int s = 0; s < 3; ++s) dosage += "\t" + std::to_string(next() % 5);
        dosage += '\n';
    }
    const std::string vcfPath = Bgzip("cut.vcf.bgz", vcf);
    const std::string wholes[] = {vcfPath, Bcf("cut.bcf", vcfPath), Bgzip("cut.tsv.bgz", dosage)};
    constexpr std::uintmax_t kEofBlock = 28;  // the empty block that ends a BGZF file
    for (const std::string& whole : wholes) {
        SCOPED_TRACE(whole);
        ASSERT_FALSE(ImportFile(whole, {}).ownBytes.empty());
        const std::uintmax_t size = fs::file_size(whole);
        ASSERT_GT(size, 3 * kEofBlock + 200);
        const std::string bytes = ReadAll(whole);
        const std::string eofBlock = bytes.substr(bytes.size() - kEofBlock);
        const std::string cuts[] = {bytes.substr(0, size - kEofBlock), bytes.substr(0, size - kEofBlock - 200),
                                    bytes.substr(0, size - kEofBlock - 200) + eofBlock};
        for (std::size_t k = 0; k < std::size(cuts); ++k) {
            const std::string cut = File(fs::path(whole).filename().string() + "." + std::to_string(k), cuts[k]);
            try {
                ImportFile(cut, {});
                ADD_FAILURE() << "no failure at " << cuts[k].size() << " of " << size << " bytes";
            } catch (const ImportError& e) {
                const std::string m = e.what();
                EXPECT_EQ(m.rfind(cut, 0), 0u) << m;
                EXPECT_NE(m.find("cut off"), std::string::npos) << m;
            }
        }
    }
}

// Blank lines are skipped; they do not count as rows when room for the codes is set
// aside, which a wide header times many blank lines would make far too much.
TEST_F(Import, BlankLinesOfAWideDosageMatrixNeedNoRoom) {
    constexpr std::size_t kSamples = 200000, kBlankLines = 2000000;
    std::string text = "marker";
    for (std::size_t s = 0; s < kSamples; ++s) text += ",s" + std::to_string(s);
    text += "\nm1";
    for (std::size_t s = 0; s < kSamples; ++s) text += s % 2 ? ",4" : ",0";
    text += "\n" + std::string(kBlankLines, '\n');
    const Imported im = ImportFile(File("wide.csv", text), {});
    const std::string head = Own({"Dornaveltis", "wide.csv", "1", "m1", "wide", "      11111 ", "      22222 "});
    EXPECT_EQ(im.ownBytes.substr(0, head.size()), head);
    EXPECT_EQ(std::count(im.ownBytes.begin(), im.ownBytes.end(), '\n'), static_cast<std::ptrdiff_t>(5 + kSamples));
}

// The ploidy of the counts line that no genotype reaches is named in a warning; a
// genotype of more alleles is refused (BadInputFailsWithItsPlace).
TEST_F(Import, DeclaredPloidyIsComparedWithTheGenotypes) {
    struct Case {
        std::string path;
        std::string warning;  // empty: no warning of the ploidy
    };
    const Case cases[] = {
        {File("gd6.txt", "c\n2\t1\t1\t6\t2\nP\npop\tind\tL\n1\tA\t01020304\n1\tB\t0102\n"),
         "gd6.txt, line 2: the ploidy is 6, but no genotype has more than 4 alleles"},
        {File("sp8.txt", "2\t0\t0\t1\t2\t8\n0\nInd\tL\nA\t1/2/3/4\nB\t0/0/0/0/0/0/0/0\nEND\n"),
         "sp8.txt, line 1: the ploidy is 8, but no genotype has more than 4 alleles"},
        {File("gd2of4.txt", "c\n1\t1\t1\t4\t2\nP\npop\tind\tL\n1\tA\t0102\n"),
         "gd2of4.txt, line 2: the ploidy is 4, but no genotype has more than 2 alleles"},
        {File("gd4.txt", "c\n2\t1\t1\t4\t2\nP\npop\tind\tL\n1\tA\t01020304\n1\tB\t0102\n"), ""},
        // Missing genotypes hold no ploidy, whatever their number of zeros.
        {File("sp4.txt", "2\t0\t0\t1\t2\t4\n0\nInd\tL\nA\t1/2/3/4\nB\t0/0/0/0/0/0\nEND\n"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Imported im = ImportFile(c.path, {});
        const std::string all = AllWarnings(im);
        if (c.warning.empty()) {
            EXPECT_EQ(all.find("ploidy is"), std::string::npos) << all;
        } else {
            EXPECT_NE(all.find(dir_.string() + "/" + c.warning), std::string::npos) << all;
        }
    }
}

TEST_F(Import, RecognitionAndOptionsThatDoNotFit) {
    struct Case {
        std::string path;
        SourceFormat format;
    };
    // The first two rows are used again by their index below, so new cases belong after them. The
    // binary case gives its length, 6, because the string would otherwise end at the NUL. Blank
    // lines before the header do not hinder recognition, and a missing file is Unknown and no
    // exception.
    const Case cases[] = {
        {File("own.txt", "Dornaveltis\r\nT\r\n0\r\n"), SourceFormat::Own},
        {Gzip("own.txt.gz", "Dornaveltis\r\nT\r\n0\r\n"), SourceFormat::Own},
        {File("bom.vcf", "\xEF\xBB\xBF##fileformat=VCFv4.3\n"), SourceFormat::Vcf},
        {File("one.txt", "just one field\n1 2\n"), SourceFormat::Unknown},
        {File("empty.txt", ""), SourceFormat::Unknown},
        {File("binary.bin", std::string("a,b\0\x01\x02", 6)), SourceFormat::Unknown},
        {File("comma.csv", "\n\nmarker,s1\n"), SourceFormat::Dosage},
        {(dir_ / "missing.txt").string(), SourceFormat::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DetectFormat(c.path), c.format);
    }
    // A compressed own file is given back decompressed; an uncompressed one is left to
    // the reader.
    EXPECT_EQ(ImportFile(cases[1].path, {}).ownBytes, "Dornaveltis\r\nT\r\n0\r\n");
    // Empty bytes are the sign that nothing was converted; a caller must then read the file itself
    // and not take this for an empty result.
    EXPECT_EQ(ImportFile(cases[0].path, {}).ownBytes, "");
    // --from overrides the recognition: a dosage file read as SPAGeDi fails as SPAGeDi.
    EXPECT_THROW(ImportFile(Data("dosage_markers.tsv"), {SourceFormat::Spagedi, "", false}), ImportError);
    // Options that do not suit the format are the caller's mistake and throw invalid_argument,
    // unlike ImportError for a faulty file. Samples in rows has no meaning for a VCF, nor a
    // population map for an own file, which brings its populations with it.
    EXPECT_THROW(ImportFile(Data("tetraploid.vcf"), {{}, "", true}), std::invalid_argument);
    EXPECT_THROW(ImportFile(cases[0].path, {{}, Data("dosage_markers.popmap"), false}), std::invalid_argument);
}

TEST(LegendTsv, EscapesTextsAndWritesOneLinePerCode) {
    // A tab inside a name would add a column, so it is written as backslash and t, and a backslash
    // is doubled so that the text can be read back without doubt. The entries keep the order
    // given, and lines end in LF.
    EXPECT_EQ(LegendTsv({{"a\tb", 1, "A"}, {"c", 2, "<DEL>\\"}}), "locus\tcode\tallele\na\\tb\t1\tA\nc\t2\t<DEL>\\\\\n");
}

}  // namespace
}  // namespace dv::import
