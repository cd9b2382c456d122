// The command-line tool run as a user runs it: its standard output, standard error and
// exit status for small genotype files written by the tests byte for byte (CR LF line
// ends, Windows-1252 letters). Every expected output is worked out by hand from the
// rules of the reader, the analyses and the export file.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analyses/differentiation.h"
#include "analyses/distance.h"
#include "analyses/diversity.h"
#include "analyses/heterozygosity.h"
#include "analyses/structure.h"
#include "genotype_data/locus_selection.h"
#include "genotype_data/reader.h"
#include "cli/cli_fixture.h"
#include "cli/table_output.h"
#include "genotype_data/workspace.h"

namespace {

// Arguments added to a command and what it then writes.
struct ArgsCase {
    std::vector<std::string> args;
    std::string expected;
};

// The arguments as one text, each after a blank: the trace of a case.
std::string Joined(const std::vector<std::string>& args) {
    std::string joined;
    for (const auto& a : args) joined += " " + a;
    return joined;
}

// Two loci; the third line carries a word after the count; a sample number padded on
// both sides; an empty line between the populations (a further block named "Nord"
// without samples); a short sample line (empty cell) and one with leading blanks in its
// fields and extra characters after the last field.
const std::string kReaderRules =
    "Dornaveltis\r\n"
    "Titel\r\n"
    "2 Loci\r\n"
    "L1\r\n"
    "L 2 \r\n"
    "Nord\r\n"
    "1      1122 1234\r\n"
    "  12   1111 xxxx\r\n"
    "\r\n"
    "Sued\r\n"
    "3      2233\r\n"
    "4      " " 1234" " 1111" "xyz\r\n";

// A population name with a Windows-1252 "ä", a backslash, a lone LF and a tab; one with a
// comma and quotes; a locus name with the euro sign (0x80) and the undefined byte 0x81.
const std::string kSpecialBytes =
    "Dornaveltis\r\n"
    "T\r\n"
    "1\r\n"
    "L\x80\x81\r\n"
    "Gr\xe4n\\A\nB\tC\r\n"
    "1      1234\r\n"
    "Ost, \"Alt\"\r\n"
    "2      1111\r\n";

// Three loci A, B, C; Nord and Sued with two samples each.
//   Nord: A 1122 1111, B 1111 1122, C 1234 xxxx
//   Sued: A 2222 1122, B 1111 1111, C 1234 1234
const std::string kTwoPopulations =
    "Dornaveltis\r\n"
    "Analyse\r\n"
    "3\r\n"
    "A\r\n"
    "B\r\n"
    "C\r\n"
    "Nord\r\n"
    "1      1122 1111 1234\r\n"
    "2      1111 1122 xxxx\r\n"
    "Sued\r\n"
    "3      2222 1111 1234\r\n"
    "4      1122 1111 1234\r\n";

TEST_F(Cli, TablesTsvFollowsTheReaderCellByCell) {
    const RunResult r = Run({"tables", File("a.txt", kReaderRules), "--format", "tsv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "## samples 5 5\n"
              "Zeile\tPopulation\tProbe\tL1\tL 2 \n"
              "1\tNord\t1\t1122\t1234\n"
              "2\tNord\t12\t1111\txxxx\n"
              "3\tSued\t3\t2233\t\n"
              "4\tSued\t4\t 1234\t 1111\n"
              "## populations 3 4\n"
              "Population\tErste Zeile\tletzte Zeile\n"
              "Nord\t1\t2\n"
              "Nord\t3\t2\n"
              "Sued\t3\t4\n");
}

TEST_F(Cli, TablesEscapeQuoteAndConvertToUtf8InEveryFormat) {
    const std::string file = File("b.txt", kSpecialBytes);
    // "Grän\A<LF>B<TAB>C" and "L€<U+0081>" in UTF-8.
    struct Case {
        const char* format;
        std::string expected;
    };
    const Case cases[] = {
        {"tsv",
         "## samples 4 3\n"
         "Zeile\tPopulation\tProbe\tL\xe2\x82\xac\xc2\x81\n"
         "1\tGr\xc3\xa4n\\\\A\\nB\\tC\t1\t1234\n"
         "2\tOst, \"Alt\"\t2\t1111\n"
         "## populations 3 3\n"
         "Population\tErste Zeile\tletzte Zeile\n"
         "Gr\xc3\xa4n\\\\A\\nB\\tC\t1\t1\n"
         "Ost, \"Alt\"\t2\t2\n"},
        {"csv",
         "## samples 4 3\r\n"
         "Zeile,Population,Probe,L\xe2\x82\xac\xc2\x81\r\n"
         "1,\"Gr\xc3\xa4n\\A\nB\tC\",1,1234\r\n"
         "2,\"Ost, \"\"Alt\"\"\",2,1111\r\n"
         "## populations 3 3\r\n"
         "Population,Erste Zeile,letzte Zeile\r\n"
         "\"Gr\xc3\xa4n\\A\nB\tC\",1,1\r\n"
         "\"Ost, \"\"Alt\"\"\",2,2\r\n"},
        // Columns as wide as their widest cell in characters (not UTF-8 bytes), plus two.
        {"text",
         "samples (4 columns, 3 rows)\n"
         "Zeile  Population    Probe  L\xe2\x82\xac\xc2\x81\n"
         "1      Gr\xc3\xa4n\\A\\nB\\tC  1      1234\n"
         "2      Ost, \"Alt\"    2      1111\n"
         "\n"
         "populations (3 columns, 3 rows)\n"
         "Population    Erste Zeile  letzte Zeile\n"
         "Gr\xc3\xa4n\\A\\nB\\tC  1            1\n"
         "Ost, \"Alt\"    2            2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const RunResult r = Run({"tables", file, "--format", c.format});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.expected);
    }
}

// A name of the file cannot act on the terminal: in the text format every control byte
// but tab, CR and LF shows as \xNN (an escape sequence, BEL, DEL), and the columns are as
// wide as the escaped names. TSV keeps the bytes, as the data they are.
TEST_F(Cli, TextOutputShowsControlBytesOfNamesAsHex) {
    const std::string file = File("esc.txt", "Dornaveltis\r\nT\r\n1\r\nA\x1b]0;x\x07\r\nP\x1b[31mop\r\n1      1122\r\n"
                                             "2      1111\r\nQ\x7f\r\n3      1234\r\n");
    const ArgsCase cases[] = {
        {{"tables", file},
         "samples (4 columns, 4 rows)\n"
         "Zeile  Population   Probe  A\\x1B]0;x\\x07\n"
         "1      P\\x1B[31mop  1      1122\n"
         "2      P\\x1B[31mop  2      1111\n"
         "3      Q\\x7F        3      1234\n"
         "\n"
         "populations (3 columns, 3 rows)\n"
         "Population   Erste Zeile  letzte Zeile\n"
         "P\\x1B[31mop  1            2\n"
         "Q\\x7F        3            3\n"},
        // 1/d of P: alleles 1 and 2 at 6/8 and 2/8, 1 / (0.5625 + 0.0625) = 1.6; Q: four alleles.
        {{"analyse", file, "--only", "diversity", "--format", "text"},
         "diversity (3 columns, 3 rows)\n"
         "Population   Mittelwert  A\\x1B]0;x\\x07\n"
         "P\\x1B[31mop  1.60000     1.60000\n"
         "Q\\x7F        4.00000     4.00000\n"},
        {{"analyse", file, "--only", "diversity", "--format", "tsv"},
         "## diversity 3 3\n"
         "Population\tMittelwert\tA\x1b]0;x\x07\n"
         "P\x1b[31mop\t1.60000\t1.60000\n"
         "Q\x7f\t4.00000\t4.00000\n"},
    };
    for (const ArgsCase& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const RunResult r = Run(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.expected);
    }
}

TEST_F(Cli, FailuresGoToStderrWithTheirExitStatus) {
    const std::string good = File("good.txt", kTwoPopulations);
    const std::string missing = (dir_ / "fehlt.txt").string();
    const std::string badMagic = File("magic.txt", "Dornaveltis \r\nT\r\n1\r\nA\r\nP\r\n1      1111\r\n");
    const std::string badCount = File("count.txt", "Dornaveltis\r\nT\r\nx\r\n");
    const std::string noLoci = File("null.txt", "Dornaveltis\r\nT\r\n0\r\nP\r\n1\r\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string inStderr;
    };
    const Case cases[] = {
        {{"tables", missing}, 1, "Datei nicht gefunden\nDatei: " + missing},
        {{"tables", badMagic}, 1, "Datei nicht g\xc3\xbcltig\nDatei: " + badMagic},
        {{"analyse", badMagic}, 1, "Datei nicht g\xc3\xbcltig"},
        {{"tables", badCount}, 1, "Ung\xc3\xbcltige numerische Eingabe\nZeile 3"},
        {{"export", good, "--ha", "all", "--output", (dir_ / "fehlt" / "x.txt").string()}, 1,
         "cannot write " + (dir_ / "fehlt" / "x.txt").string() + ": No such file or directory\n"},
        {{"analyse", noLoci}, 1, "no locus selected"},
        {{"export", noLoci, "--ha", "all", "--output", (dir_ / "x.txt").string()}, 1, "no locus selected"},
        {{}, 2, "Usage"},
        {{"tables"}, 2, "FILE"},
        {{"tables", good, "--bogus"}, 2, "--bogus"},
        {{"tables", good, "--format", "xml"}, 2, "xml"},
        {{"analyse", good, "--decimals", "-1"}, 2, "--decimals"},
        {{"analyse", good, "--decimals=-1"}, 2, "--decimals"},
        {{"analyse", good, "--only", "allelic,foo"}, 2, "'foo'"},
        {{"analyse", good, "--loci", "4"}, 2, "1..3"},
        {{"analyse", good, "--loci", "3-2"}, 2, "3-2"},
        {{"analyse", good, "--loci", "A,Z"}, 2, "'Z'"},
        {{"analyse", good, "--loci", "A,,B"}, 2, "empty"},
        {{"export", good, "--result", "distance", "--columns", "0,7", "--output", "-"}, 2, "beyond the grid"},
        {{"export", good, "--result", "distance", "--output", "-"}, 2, "--columns"},
        {{"export", good, "--result", "distance", "--columns", "0", "--ha", "0", "--output", "-"}, 2, "--result"},
        {{"export", good, "--output", "-"}, 2, "--diversity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const RunResult r = Run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.inStderr), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(dir_ / "x.txt"));
}

// The tool's own failures of its folders and writes are in its language, English, with
// the system's reason, whichever way the file is written; the reader's and the analyses'
// messages stay the German ones the window shows.
TEST_F(Cli, FailuresOfFoldersAndWritesNameTheTargetAndTheReason) {
    const std::string file = File("g.txt", kTwoPopulations);
    const std::string plain = File("plain", "");
    std::string text = "Dornaveltis\r\nT\r\n1\r\nA\r\n";
    for (int i = 0; i < 200; ++i) text += "P" + std::to_string(i) + "\r\n1      1111\r\n";
    const std::string many = File("many.txt", text);
    const fs::path full = dir_ / "full";
    fs::create_directory(full);
    fs::create_symlink("/dev/full", full / "diversity.txt");
    fs::create_symlink("/dev/full", full / "converted.txt");
    struct Case {
        std::vector<std::string> args;
        std::string limits;
        std::string err;
    };
    const Case cases[] = {
        {{"analyse", file, "--output-dir", plain + "/x"}, "",
         "cannot create the folder " + plain + "/x: Not a directory\n"},
        {{"analyse", file, "--only", "diversity,heterozygosity", "--output-dir", full.string()}, "",
         "cannot write " + (full / "diversity.txt").string() + ": No space left on device\n"},
        {{"analyse", file, "--only", "diversity"}, "exec >/dev/full",
         "cannot write to standard output: No space left on device\n"},
        {{"export", file, "--ha", "all", "--output", "-"}, "exec >/dev/full",
         "cannot write to standard output: No space left on device\n"},
        {{"convert", File("d.tsv", "marker\tS1\tS2\nm1\t0\t4\n"), "--output", (full / "converted.txt").string()}, "",
         "cannot write " + (full / "converted.txt").string() + ": No space left on device\n"},
        {{"distance", file, "--output", (dir_ / "none" / "d.tsv").string()}, "",
         "cannot write " + (dir_ / "none" / "d.tsv").string() + ": No such file or directory\n"},
        // Past the file size limit (64 KiB; the 19,900 pairs take more), also when the failure came
        // before the last block; the stream's files are all written before any is kept, and the
        // one named is the one whose write failed.
        {{"analyse", many, "--only", "distance", "--layout", "long", "--output-dir", (dir_ / "long").string()},
         "ulimit -f 64",
         "cannot write " + (dir_ / "long" / "distance.tsv").string() + ": File too large\ncannot write " +
             (dir_ / "long" / "pair-summary.tsv").string() + ": File too large\n"},
        {{"analyse", many, "--only", "distance", "--layout", "long", "--stream", "--output-dir", (dir_ / "stream").string()},
         "ulimit -f 64", "cannot write " + (dir_ / "stream" / "distance.tsv").string() + ": File too large\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const RunResult r = Run(c.args, c.limits);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(Cli, HelpAndVersionSucceed) {
    const RunResult help = Run({"tables", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("## NAME C R"), std::string::npos);
    const RunResult version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find_first_of("0123456789"), std::string::npos);
}

// The tool sets its heap up itself (one heap for all threads, grown ahead with large
// pages): it runs the same, with its input named or on its standard input, whatever the
// C library's tunables ask of the heap.
TEST_F(Cli, RunsTheSameWhateverTheCLibraryTunablesHold) {
    const std::string file = DV_EXAMPLES "/kartoffel_linien.txt";
    const RunResult plain = Run({"analyse", file, "--format", "tsv"}, "unset GLIBC_TUNABLES");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_NE(plain.out.find("## distance"), std::string::npos);
    for (const char* before : {"glibc.malloc.check=0", "glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=1",
                               "glibc.malloc.arena_max=8:glibc.malloc.trim_threshold=0", ""}) {
        const RunResult r = Run({"analyse", file, "--format", "tsv"}, std::string("export GLIBC_TUNABLES=") + before);
        EXPECT_EQ(r.status, 0) << before << ": " << r.err;
        EXPECT_TRUE(r.out == plain.out) << before;
    }
    const RunResult stdinRun = Run({"analyse", "/dev/stdin", "--format", "tsv"}, "exec < \"" + file + "\"");
    EXPECT_EQ(stdinRun.status, 0) << stdinRun.err;
    EXPECT_TRUE(stdinRun.out == plain.out);
}

TEST_F(Cli, AnalyseTsvShowsTheGridsOfTheMainWindow) {
    const std::string file = File("c.txt", kTwoPopulations);
    const ArgsCase cases[] = {
        // Ha: Nord A 1/2, B 1/2, C 1/1 (xxxx skipped), mean 2/3; Sued A 1/2, B 0, C 1.
        // He = 1 - sum f^4: frequencies 0.75/0.25 give 0.6796875, four alleles at 0.25
        // give 0.984375, one allele 0; Nord mean 0.78125, Sued mean 0.5546875.
        {{"--only", "heterozygosity", "--decimals", "2"},
         "## ha 5 3\n"
         "Population\tMittelwert\tA\tB\tC\n"
         "Nord\t0.67\t0.50\t0.50\t1.00\n"
         "Sued\t0.50\t0.50\t0.00\t1.00\n"
         "## he 5 3\n"
         "Population\tMittelwert\tA\tB\tC\n"
         "Nord\t0.78\t0.68\t0.68\t0.98\n"
         "Sued\t0.55\t0.68\t0.00\t0.98\n"},
        // do: A |0.75-0.25| + |0.25-0.75| = 1 -> 0.5; B 0.25 + 0.25 -> 0.25; C equal -> 0;
        // mean 0.25. With two populations Dj equals do. Menu order whatever the list order.
        {{"--only", "differentiation,distance", "--decimals", "2"},
         "## distance 7 2\n"
         "Paar\tPopulation_i\tPopulation_j\tMittelwert\tA\tB\tC\n"
         "1\tNord\tSued\t0.25\t0.50\t0.25\t0.00\n"
         "## differentiation 4 3\n"
         "Population\tA\tB\tC\n"
         "Nord\t0.50\t0.25\t0.00\n"
         "Sued\t0.50\t0.25\t0.00\n"},
        // Loci 2 and 3 with the default five places: Ha Nord B 0.5, C 1, mean 0.75;
        // He Nord B 0.6796875, C 0.984375, mean 0.83203125; Sued B 0, C 0.984375.
        {{"--only", "heterozygosity", "--loci", "2-3"},
         "## ha 4 3\n"
         "Population\tMittelwert\tB\tC\n"
         "Nord\t0.75000\t0.50000\t1.00000\n"
         "Sued\t0.50000\t0.00000\t1.00000\n"
         "## he 4 3\n"
         "Population\tMittelwert\tB\tC\n"
         "Nord\t0.83203\t0.67969\t0.98438\n"
         "Sued\t0.49219\t0.00000\t0.98438\n"},
        // Loci by name: diversity 1/sum f^2 is 1.6 at A and 4 at C in both populations;
        // the harmonic mean is 2 / (0.625 + 0.25) = 2.2857...
        {{"--only", "diversity", "--loci", "C,A", "--decimals", "2"},
         "## diversity 4 3\n"
         "Population\tMittelwert\tA\tC\n"
         "Nord\t2.29\t1.60\t4.00\n"
         "Sued\t2.29\t1.60\t4.00\n"},
        // Allelic structure of locus B: alleles 1 and 2, relative frequencies left, counts
        // right, "   -" where an allele does not occur.
        {{"--only", "allelic", "--loci", "2", "--decimals", "2"},
         "## allelic-structure 5 5\n"
         "Pop./Loci\tAllel_1\tAllel_2\t   1\t   2\n"
         "Nord\tAllel_1\tAllel_2\t   1\t   2\n"
         "B\t0.75\t0.25\t6\t2\n"
         "Sued\tAllel_1\tAllel_2\t   1\t   2\n"
         "B\t1.00\t   -\t8\t   -\n"},
    };
    for (const ArgsCase& c : cases) {
        std::vector<std::string> args = {"analyse", file, "--format", "tsv"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(Joined(c.args));
        const RunResult r = Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.expected);
    }
}

// Splits TSV output into its blocks, checking the "## NAME C R" contract on the way:
// exactly R lines after each heading, each with C cells. Returns the block names.
std::vector<std::string> TsvBlocks(const std::string& out) {
    std::vector<std::string> names;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream head(line);
        std::string marker, name;
        int C = -1, R = -1;
        head >> marker >> name >> C >> R;
        EXPECT_EQ(marker, "##") << line;
        if (marker != "##") return names;
        names.push_back(name);
        for (int r = 0; r < R; ++r) {
            EXPECT_TRUE(std::getline(in, line)) << name << " ends after " << r << " rows";
            EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), C - 1) << name << " row " << r;
        }
    }
    return names;
}

TEST_F(Cli, ExampleFilesGiveWellFormedBlocks) {
    int files = 0;
    for (const auto& e : fs::directory_iterator(DV_EXAMPLES)) {
        if (e.path().extension() != ".txt") continue;
        ++files;
        SCOPED_TRACE(e.path().string());
        const RunResult tables = Run({"tables", e.path().string(), "--format", "tsv"});
        EXPECT_EQ(tables.status, 0) << tables.err;
        EXPECT_EQ(TsvBlocks(tables.out), (std::vector<std::string>{"samples", "populations"}));
        const RunResult all = Run({"analyse", e.path().string(), "--format", "tsv"});
        EXPECT_EQ(all.status, 0) << all.err;
        EXPECT_EQ(all.err, "");
        EXPECT_EQ(TsvBlocks(all.out), (std::vector<std::string>{"allelic-structure", "genotypic-structure",
                                                                "diversity", "ha", "he", "distance",
                                                                "differentiation"}));
    }
    EXPECT_GT(files, 0) << "no example file in " << DV_EXAMPLES;
}

// The imported examples, each with its population map: read without a warning into the
// populations of the map, and every analysis runs.
TEST_F(Cli, ExampleImportsAnalyseWithTheirMaps) {
    const std::pair<std::string, int> examples[] = {{"kartoffel_sorten.vcf", 3}, {"kartoffel_snp_dosis.tsv", 4}};
    for (const auto& [name, populations] : examples) {
        SCOPED_TRACE(name);
        const std::string file = std::string(DV_EXAMPLES) + "/" + name;
        const std::string map = file.substr(0, file.rfind('.')) + "_populationen.tsv";
        const RunResult tables = Run({"tables", file, "--popmap", map, "--format", "tsv"});
        EXPECT_EQ(tables.status, 0) << tables.err;
        EXPECT_EQ(tables.err, "");
        EXPECT_NE(tables.out.find("## populations 3 " + std::to_string(populations + 1) + "\n"), std::string::npos)
            << tables.out;
        const RunResult all = Run({"analyse", file, "--popmap", map, "--format", "tsv"});
        EXPECT_EQ(all.status, 0) << all.err;
        EXPECT_EQ(TsvBlocks(all.out).size(), 7u);
    }
}

TEST_F(Cli, AFailingAnalysisLeavesTheOthersRunning) {
    // The genotype "ab12" is no number: every analysis that needs the allele values stops
    // with the conversion error; Ha counts genotype texts only and is shown.
    const std::string file = File("d.txt",
                                  "Dornaveltis\r\nFehler\r\n1\r\nA\r\nNord\r\n"
                                  "1      1122\r\n"
                                  "2      ab12\r\n");
    const RunResult r = Run({"analyse", file, "--format", "tsv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "## ha 3 2\n"
              "Population\tMittelwert\tA\n"
              "Nord\t1.00000\t1.00000\n");
    EXPECT_NE(r.err.find("genotypic: 'ab12' ist kein g\xc3\xbcltiger Gleitkommawert\nPopulation Nord, Probe 2, Locus A\n"),
              std::string::npos)
        << r.err;
    for (const char* name : {"allelic", "diversity", "heterozygosity", "distance", "differentiation"})
        EXPECT_NE(r.err.find(std::string(name) + ": 'a' ist kein g\xc3\xbcltiger Gleitkommawert"), std::string::npos)
            << name << "\n"
            << r.err;
}

TEST_F(Cli, AnEmptyRowStaysARowInEveryFormat) {
    // The first population line is empty, so the population has no name; every genotype
    // is missing, so the allelic structure has no allele and column 0 alone: the heading,
    // the (empty) population name and the locus name.
    const std::string file = File("leer.txt", "Dornaveltis\r\nT\r\n1\r\nA\r\n\r\n1      xxxx\r\n");
    struct Case {
        const char* format;
        std::string expected;
    };
    const Case cases[] = {
        {"tsv", "## allelic-structure 1 3\nPop./Loci\n\nA\n"},
        {"csv", "## allelic-structure 1 3\r\nPop./Loci\r\n\"\"\r\nA\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const RunResult r = Run({"analyse", file, "--only", "allelic", "--format", c.format});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.expected);
    }
}

TEST_F(Cli, OutputDirHoldsOneFilePerGridAsked) {
    const std::string file = File("c.txt", kTwoPopulations);
    const fs::path out = dir_ / "ergebnis" / "lauf1";
    const RunResult r = Run({"analyse", file, "--only", "distance,heterozygosity", "--decimals", "2", "--format",
                             "csv", "--output-dir", out.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The allelic structure computed on the way is not asked for and gets no file.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"distance.csv", "ha.csv", "he.csv"}));
    EXPECT_EQ(ReadAll(out / "distance.csv"),
              "Paar,Population_i,Population_j,Mittelwert,A,B,C\r\n"
              "1,Nord,Sued,0.25,0.50,0.25,0.00\r\n");
    EXPECT_EQ(ReadAll(out / "ha.csv"),
              "Population,Mittelwert,A,B,C\r\n"
              "Nord,0.67,0.50,0.50,1.00\r\n"
              "Sued,0.50,0.50,0.00,1.00\r\n");
}

TEST_F(Cli, ExportWritesTheFixedFieldsOfTheExportDialog) {
    const std::string file = File("c.txt", kTwoPopulations);
    const ArgsCase cases[] = {
        // Fields of 12 bytes, texts cut to 10: "Population_i" -> "Population".
        {{"--result", "distance", "--columns", "0-3"},
         "Paar        Population  Population  Mittelwert  \r\n"
         "1           Nord        Sued        0.25        \r\n"},
        // Locus B only: columns 0, 2 and 4 of the allelic-structure grid; "   -" stays.
        {{"--result", "allelic", "--columns", "4,0,2", "--loci", "B"},
         "Pop./Loci   Allel_2        2        \r\n"
         "Nord        Allel_2        2        \r\n"
         "B           0.25        2           \r\n"
         "Sued        Allel_2        2        \r\n"
         "B              -           -        \r\n"},
        // Second page: diversity columns 0 and 1, Ha column 3 (locus B, "B_Ha"), He column
        // 1 ("Mittelwert_He" cut to "Mittelwert").
        {{"--diversity", "0-1", "--ha", "3", "--he", "1"},
         "Population  Mittelwert  B_Ha        Mittelwert  \r\n"
         "Nord        2.00        0.50        0.78        \r\n"
         "Sued        1.60        0.00        0.55        \r\n"},
        // Fewer than three columns are written too.
        {{"--result", "differentiation", "--columns", "2"},
         "B           \r\n"
         "0.25        \r\n"
         "0.25        \r\n"},
    };
    for (const ArgsCase& c : cases) {
        const fs::path target = dir_ / "export.txt";
        fs::remove(target);
        std::vector<std::string> args = {"export", file, "--decimals", "2", "--output", target.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(Joined(c.args));
        const RunResult r = Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadAll(target), c.expected);
    }
    // "-" writes the same bytes to standard output.
    const RunResult r = Run({"export", file, "--decimals", "2", "--output", "-", "--result", "distance", "--columns",
                             "0-3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, cases[0].expected);
}

// Nord and Sued at A; at B only Nord has data, so B has no Dj, no δ, and Sued no gametic
// heterozygosity there.
const std::string kOneSharedLocus =
    "Dornaveltis\r\n"
    "T\r\n"
    "2\r\n"
    "A\r\n"
    "B\r\n"
    "Nord\r\n"
    "1      1122 1111\r\n"
    "2      1111 xxxx\r\n"
    "Sued\r\n"
    "3      2222 xxxx\r\n"
    "4      1122 xxxx\r\n";

TEST_F(Cli, StatsWritesTheTidyTables) {
    // At A: Nord 0.75/0.25, Sued 0.25/0.75, so do = Dj = δ = 0.5 under either weights.
    // Gametic: 1122 has 4 of 6 pairs unlike, (1 − 2/6) / 2 at A; expected 1 − (0.75² + 0.25²).
    const std::string expected =
        "## differentiation 3 5\n"
        "population\tlocus\tdj\n"
        "Nord\tA\t0.5\n"
        "Nord\tB\tNA\n"
        "Sued\tA\t0.5\n"
        "Sued\tB\tNA\n"
        "## delta 2 3\n"
        "locus\tdelta\n"
        "A\t0.5\n"
        "B\tNA\n"
        "## differentiation-summary 2 3\n"
        "population\tmean_dj\n"
        "Nord\t0.5\n"
        "Sued\t0.5\n"
        "## delta-summary 1 2\n"
        "delta\n"
        "0.5\n"
        "## pair-summary 4 2\n"
        "population_i\tpopulation_j\tmean_do\tloci\n"
        "Nord\tSued\t0.5\t1\n"
        "## gametic-heterozygosity 4 5\n"
        "population\tlocus\thg_observed\thg_expected\n"
        "Nord\tA\t0.33333333333333337\t0.375\n"
        "Nord\tB\t0\t0\n"
        "Sued\tA\t0.33333333333333337\t0.375\n"
        "Sued\tB\tNA\tNA\n"
        "## gametic-summary 3 3\n"
        "population\tmean_hg_observed\tmean_hg_expected\n"
        "Nord\t0.16666666666666669\t0.1875\n"
        "Sued\t0.33333333333333337\t0.375\n";
    const std::string file = File("a.txt", kOneSharedLocus);
    for (const char* weights : {"equal", "size"}) {
        const RunResult r = Run({"stats", file, "--weights", weights});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, expected) << weights;
    }
    // --output-dir: one file per table, without the "##" line.
    const RunResult r = Run({"stats", file, "--format", "csv", "--output-dir", (dir_ / "out").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadAll(dir_ / "out" / "delta-summary.csv"), "delta\r\n0.5\r\n");
}

TEST_F(Cli, StatsResamplingColumnsAndSeed) {
    const std::string file = std::string(DV_EXAMPLES) + "/kartoffel_linien.txt";
    auto run = [&](const char* seed) {
        const RunResult r = Run({"stats", file, "--bootstrap", "30", "--permutations", "19", "--seed", seed});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    };
    const std::string one = run("7");
    EXPECT_EQ(run("7"), one);
    EXPECT_NE(run("8"), one);
    for (const char* heading : {"\npopulation\tmean_dj\tci_low\tci_high\treplicates\tp_value\n",
                                "\ndelta\tci_low\tci_high\treplicates\tp_value\n",
                                "\npopulation_i\tpopulation_j\tmean_do\tloci\tci_low\tci_high\treplicates\n"})
        EXPECT_NE(one.find(heading), std::string::npos) << heading;
    // Every mean Dj lies in its interval, every p-value in [1/20, 1].
    std::istringstream in(one.substr(one.find("## differentiation-summary")));
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    for (int p = 0; p < 5 && std::getline(in, line); ++p) {
        std::vector<std::string> f;
        std::istringstream cells(line);
        for (std::string c; std::getline(cells, c, '\t');) f.push_back(c);
        ASSERT_EQ(f.size(), 6u) << line;
        const double mean = std::stod(f[1]), low = std::stod(f[2]), high = std::stod(f[3]), pv = std::stod(f[5]);
        EXPECT_LE(low, mean) << line;
        EXPECT_LE(mean, high) << line;
        EXPECT_EQ(f[4], "30");
        EXPECT_GE(pv, 1.0 / 20);
        EXPECT_LE(pv, 1.0);
    }
}

// The Newick text as a reader of the field reads it: the names, the rooting and the support.
TEST_F(Cli, TreeIsReadByANewickReader) {
    if (std::system("/usr/bin/python3 -c 'import dendropy' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-dendropy is not installed";
    const std::string file = std::string(DV_EXAMPLES) + "/kartoffel_linien.txt";
    const std::string script = (dir_ / "read.py").string();
    WriteAll(script,
             "import sys, dendropy\n"
             "t = dendropy.Tree.get(path=sys.argv[1], schema='newick', preserve_underscores=True)\n"
             "leaves = sorted(n.taxon.label for n in t.leaf_node_iter())\n"
             "inner = [n for n in t.preorder_internal_node_iter() if n is not t.seed_node]\n"
             "print('|'.join(leaves))\n"
             "print(len(t.seed_node.child_nodes()), len(inner))\n"
             "print(all(n.label is not None and 0 <= int(n.label) <= 100 for n in inner))\n"
             "print(all(n.edge.length is not None for n in t.preorder_node_iter() if n is not t.seed_node))\n");
    struct Case {
        const char* method;
        const char* shape;  // children of the root, inner nodes below it
    };
    for (const Case c : {Case{"upgma", "2 3"}, Case{"nj", "3 2"}}) {
        const fs::path tree = dir_ / (std::string(c.method) + ".nwk");
        const RunResult r = Run({"tree", file, "--method", c.method, "--bootstrap", "20", "--output", tree.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        const fs::path got = dir_ / "read.out";
        const std::string cmd = "/usr/bin/python3 " + script + " " + tree.string() + " > " + got.string();
        ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadAll(tree);
        EXPECT_EQ(ReadAll(got),
                  "Feldstation L\xc3\xbc" "neburg|Hochmoor Wildsammlung|Sortengarten Alt-Bornim|Zuchtlinie Emsland A|"
                  "Zuchtlinie Emsland B\n" + std::string(c.shape) + "\nTrue\nTrue\n")
            << ReadAll(tree);
    }
}

TEST_F(Cli, TreeRefusesAPairWithoutAMean) {
    // Ost has no genotype at all: (Nord, Ost) is the first pair without a mean.
    const std::string file = File("a.txt", std::string(kTwoPopulations) + "Ost\r\n5      xxxx xxxx xxxx\r\n");
    for (const char* method : {"upgma", "nj"}) {
        const fs::path out = dir_ / "t.nwk";
        const RunResult r = Run({"tree", file, "--method", method, "--output", out.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Nord / Ost"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
    const RunResult two = Run({"tree", File("b.txt", kTwoPopulations), "--method", "nj"});
    EXPECT_EQ(two.status, 1);
    EXPECT_EQ(Run({"tree", File("c.txt", kTwoPopulations), "--method", "upgma"}).out, "(Nord:0.125,Sued:0.125);\n");
}

// An imported file is analysed exactly as its converted file: the same output bytes for
// every command, whether the import is named by --from or recognised.
TEST_F(Cli, ImportAnalysesAsItsConvertedFile) {
    const std::string dosage = std::string(DV_TEST_DATA) + "/import/dosage_markers.tsv";
    const std::string map = std::string(DV_TEST_DATA) + "/import/dosage_markers.popmap";
    const std::string own = (dir_ / "converted.txt").string();
    const RunResult c = Run({"convert", dosage, "--popmap", map, "--output", own});
    ASSERT_EQ(c.status, 0) << c.err;
    const std::vector<std::vector<std::string>> commands = {
        {"analyse", "--format", "tsv"},
        {"tables", "--format", "csv"},
        {"export", "--result", "distance", "--columns", "all", "--output", "-"},
    };
    for (const auto& cmd : commands) {
        SCOPED_TRACE(cmd[0]);
        std::vector<std::string> onOwn = {cmd[0], own}, onImport = {cmd[0], dosage, "--popmap", map};
        onOwn.insert(onOwn.end(), cmd.begin() + 1, cmd.end());
        onImport.insert(onImport.end(), cmd.begin() + 1, cmd.end());
        const RunResult a = Run(onOwn);
        const RunResult b = Run(onImport);
        EXPECT_EQ(a.status, 0) << a.err;
        EXPECT_EQ(b.status, 0) << b.err;
        EXPECT_FALSE(a.out.empty());
        EXPECT_EQ(b.out, a.out);
        onImport.insert(onImport.begin() + 2, {"--from", "dosage"});
        EXPECT_EQ(Run(onImport).out, a.out);
    }
}

TEST_F(Cli, ImportWarningsKeepTheExitStatusAndFailuresKeepTheOutput) {
    const std::string vcf = std::string(DV_TEST_DATA) + "/import/tetraploid.vcf";
    const std::string diploid = std::string(DV_TEST_DATA) + "/import/diploid.vcf";
    const std::string out = File("out.txt", "old content");
    const std::string legend = (dir_ / "legend.tsv").string();

    const RunResult w = Run({"tables", vcf});
    EXPECT_EQ(w.status, 0);
    EXPECT_NE(w.err.find("warning: "), std::string::npos);
    EXPECT_NE(w.err.find("more than nine alleles"), std::string::npos);

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string inStderr;
    };
    const Case cases[] = {
        {{"convert", diploid, "--output", out}, 1, "no tetraploid genotypes"},
        {{"convert", vcf, "--samples-in-rows", "--output", out}, 2, "--samples-in-rows"},
        {{"analyse", vcf, "--from", "plink"}, 2, "--from"},
        {{"convert", File("x.txt", "no format here\n"), "--output", out}, 1, "--from"},
        {{"convert", vcf, "--popmap", (dir_ / "none.map").string(), "--output", out}, 1, "none.map"},
        // A file named as the own format is read as such before it is copied.
        {{"convert", vcf, "--from", "own", "--output", out}, 1, "tetraploid.vcf: Datei nicht g\xc3\xbcltig\n"},
        {{"convert", File("bad.txt", "Dornaveltis\r\nT\r\n1\r\nA\r\nNord\r\n2x     1111\r\n"), "--output", out},
         1,
         "bad.txt: '2x' ist kein g\xc3\xbcltiger Integerwert\nZeile 6\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        const RunResult r = Run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.inStderr), std::string::npos) << r.err;
        EXPECT_EQ(ReadAll(out), "old content");
    }

    const RunResult ok = Run({"convert", vcf, "--legend", legend, "--output", out});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_TRUE(ReadAll(out).starts_with("Dornaveltis\r\ntetraploid.vcf\r\n4\r\nsnp1\r\n"));
    EXPECT_TRUE(ReadAll(legend).starts_with("locus\tcode\tallele\nsnp1\t1\tA\nsnp1\t2\tG\nchr01_5300\t1\tC\n"));

    // A valid file of the own format is copied as it is.
    const RunResult copied = Run({"convert", File("own.txt", kTwoPopulations), "--from", "own", "--output", out});
    EXPECT_EQ(copied.status, 0) << copied.err;
    EXPECT_EQ(ReadAll(out), kTwoPopulations);
}

// A message quotes a short excerpt of what the file holds: a field of 100 MB without a
// line end gives a line of message, and a NUL or an escape sequence in a quoted name or
// GT shows as \xNN without cutting the message short.
TEST_F(Cli, ImportMessagesQuoteAShortPrintableExcerpt) {
    const std::string header = "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\t";
    struct Case {
        const char* name;
        std::string text;
        std::string message;  // after "FILE, "
    };
    const Case cases[] = {
        {"a field of 100 MB without a line end", header + "S1\n" + std::string(100'000'000, 'A'),
         "line 3, site 1 (" + std::string(60, 'A') + "...): the line has 1 fields\n"},
        {"a NUL in a sample name", header + std::string("S\0" "1\tS\0" "1\n", 8),
         "line 2: sample 'S\\x001' appears twice in the header\n"},
        {"a NUL and an escape sequence in a GT", header + "S1\n1\t5\t.\tA\tC\t.\t.\t.\tGT\t0/1/\x1b[2J" + std::string(1, '\0') + "/1\n",
         "line 3, site 1 (1:5): sample 'S1': GT '0/1/\\x1B[2J\\x00/1' cannot be read\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = File("m.vcf", c.text);
        const RunResult r = Run({"analyse", file});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, file + ", " + c.message);
    }
}

// ---- Tidy tables (--layout long) and distance matrices ----

TEST_F(Cli, LongLayoutWritesTidyTablesWithTheirSummaries) {
    const std::string two = File("c.txt", kTwoPopulations);
    // do by hand: A ½(|.75-.25| + |.25-.75|) = .5, B ½(.25 + .25) = .25, C 0; mean .25 over 3 loci.
    // Ha: Nord A .5 (1122 of 1122, 1111), B .5, C 1 (one genotype); Sued A .5, B 0, C 1.
    const std::string error = File("d.txt", "Dornaveltis\r\nFehler\r\n1\r\nA\r\nNord\r\n1      1122\r\n2      ab12\r\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string expected;
    };
    const Case cases[] = {
        {"tsv by default, the shortest number forms",
         {"analyse", two, "--layout", "long", "--only", "distance"},
         0,
         "## distance 4 4\n"
         "population_i\tpopulation_j\tlocus\tdo\n"
         "Nord\tSued\tA\t0.5\n"
         "Nord\tSued\tB\t0.25\n"
         "Nord\tSued\tC\t0\n"
         "## pair-summary 4 2\n"
         "population_i\tpopulation_j\tmean_do\tloci\n"
         "Nord\tSued\t0.25\t3\n"},
        {"csv with decimals; only the mean columns of the analyses run",
         {"analyse", two, "--layout", "long", "--only", "diversity", "--format", "csv", "--decimals", "2"},
         0,
         "## diversity 3 7\r\n"
         "population,locus,diversity\r\n"
         "Nord,A,1.60\r\n"
         "Nord,B,1.60\r\n"
         "Nord,C,4.00\r\n"
         "Sued,A,1.60\r\n"
         "Sued,B,1.00\r\n"
         "Sued,C,4.00\r\n"
         "## population-summary 3 3\r\n"
         "population,samples,mean_diversity\r\n"
         "Nord,2,2.00\r\n"
         "Sued,2,1.60\r\n"},
        {"a failing analysis: the tables filled before the failure, its mean column alone",
         {"analyse", error, "--layout", "long", "--only", "heterozygosity"},
         1,
         "## ha 3 2\n"
         "population\tlocus\tha\n"
         "Nord\tA\t1\n"
         "## population-summary 3 2\n"
         "population\tsamples\tmean_ha\n"
         "Nord\t2\t1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.expected);
    }
}

TEST_F(Cli, LongLayoutOutputDirAndItsFormats) {
    const std::string file = File("c.txt", kTwoPopulations);
    const fs::path out = dir_ / "tidy";
    const RunResult r =
        Run({"analyse", file, "--layout", "long", "--only", "heterozygosity,distance", "--output-dir", out.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"ha.tsv", "he.tsv", "distance.tsv", "population-summary.tsv",
                                            "pair-summary.tsv"}));
    EXPECT_EQ(ReadAll(out / "ha.tsv"),
              "population\tlocus\tha\n"
              "Nord\tA\t0.5\nNord\tB\t0.5\nNord\tC\t1\n"
              "Sued\tA\t0.5\nSued\tB\t0\nSued\tC\t1\n");
    EXPECT_EQ(ReadAll(out / "population-summary.tsv").substr(0, 39), "population\tsamples\tmean_ha\tmean_he\nNord");

    // The long layout writes tables, not aligned text; the grid layout keeps its default.
    const RunResult text = Run({"analyse", file, "--layout", "long", "--format", "text"});
    EXPECT_EQ(text.status, 2);
    EXPECT_NE(text.err.find("--layout long writes tsv or csv"), std::string::npos) << text.err;
    EXPECT_EQ(Run({"analyse", file, "--layout", "wide"}).status, 2);
    EXPECT_EQ(Run({"analyse", file, "--only", "distance"}).out.substr(0, 27), "distance (7 columns, 2 rows");
}

// Three populations, loci L1-L3 (data/three_populations.txt). do by hand, per locus:
//   Nord West - Sued  .5, -, .75   mean .625
//   Nord West - Ost   1, .5, -     mean .75
//   Sued - Ost        .5, -, -     mean .5
// With loci 2 and 3 only, Sued and Ost share no locus with data.
const std::string kThree = DV_TEST_DATA "/three_populations.txt";

TEST_F(Cli, DistanceMatrixInEachFormat) {
    struct Case {
        const char* matrix;
        std::vector<std::string> extra;
        std::string expected;
    };
    const Case cases[] = {
        {"tsv", {}, "\tNord West\tSued\tOst\nNord West\t0\t0.625\t0.75\nSued\t0.625\t0\t0.5\nOst\t0.75\t0.5\t0\n"},
        {"tsv", {"--loci", "2,3"}, "\tNord West\tSued\tOst\nNord West\t0\t0.75\t0.5\nSued\t0.75\t0\tNA\nOst\t0.5\tNA\t0\n"},
        {"phylip", {}, "3\nNord_West 0.000000 0.625000 0.750000\nSued 0.625000 0.000000 0.500000\nOst 0.750000 0.500000 0.000000\n"},
        {"phylip-strict", {"--decimals", "3"},
         "3\nNord West  0.000 0.625 0.750\nSued       0.625 0.000 0.500\nOst        0.750 0.500 0.000\n"},
        {"mega", {},
         "#mega\n!Title Mean genetic distance do;\n!Format DataType=Distance DataFormat=LowerLeft NTaxa=3;\n"
         "#Nord_West\n#Sued\n#Ost\n0.625000\n0.750000 0.500000\n"},
        {"mega", {"--loci", "2,3"},
         "#mega\n!Title Mean genetic distance do;\n!Format DataType=Distance DataFormat=LowerLeft NTaxa=3;\n"
         "#Nord_West\n#Sued\n#Ost\n0.750000\n0.500000 ?\n"},
        {"nexus", {},
         "#NEXUS\n\nBEGIN TAXA;\n\tDIMENSIONS NTAX=3;\n\tTAXLABELS Nord_West Sued Ost;\nEND;\n\n"
         "BEGIN DISTANCES;\n\tFORMAT TRIANGLE=BOTH DIAGONAL LABELS=LEFT MISSING=?;\n\tMATRIX\n"
         "\tNord_West 0.000000 0.625000 0.750000\n\tSued 0.625000 0.000000 0.500000\n"
         "\tOst 0.750000 0.500000 0.000000\n\t;\nEND;\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.matrix);
        std::vector<std::string> args = {"distance", kThree, "--matrix", c.matrix};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const RunResult r = Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.expected);
        EXPECT_EQ(r.err, "");
        // --output writes the same bytes.
        const fs::path file = dir_ / "m.out";
        args.insert(args.end(), {"--output", file.string()});
        EXPECT_EQ(Run(args).status, 0);
        EXPECT_EQ(ReadAll(file), c.expected);
    }
}

TEST_F(Cli, DistancePhylipRefusesAMissingMeanAndWarnsOfRenamings) {
    for (const char* matrix : {"phylip", "phylip-strict"}) {
        const fs::path file = dir_ / "m.phy";
        const RunResult r = Run({"distance", kThree, "--loci", "2,3", "--matrix", matrix, "--output", file.string()});
        EXPECT_EQ(r.status, 1) << matrix;
        EXPECT_NE(r.err.find("the pair Sued - Ost (populations 2 and 3) has no mean do"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(file)) << matrix;
    }
    const std::string longNames = File("lang.txt",
                                  "Dornaveltis\r\nT\r\n1\r\nA\r\nPopulation Nord\r\n1      1122\r\n"
                                  "Population Sued\r\n2      1111\r\n");
    const RunResult r = Run({"distance", longNames, "--matrix", "phylip-strict"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2\nPopulation 0.000000 0.500000\nPopulati~2 0.500000 0.000000\n");
    EXPECT_EQ(r.err, "dornaveltis-cli distance: warning: names made unique: 'Population' -> 'Populati~2'\n");
}

// Readers of the field, where they are installed (.ci/run installs them).
TEST_F(Cli, StrictPhylipIsReadByNeighbor) {
    const char* neighbor = "/usr/lib/phylip/bin/neighbor";
    if (!fs::exists(neighbor)) GTEST_SKIP() << "phylip is not installed";
    const fs::path work = dir_ / "nj";
    fs::create_directories(work);
    ASSERT_EQ(Run({"distance", kThree, "--matrix", "phylip-strict", "--output", (work / "infile").string()}).status, 0);
    const std::string cmd = "cd '" + work.string() + "' && printf 'Y\\n' | " + neighbor + " > log 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadAll(work / "log");
    // Three taxa: each branch is (d(a,b) + d(a,c) - d(b,c)) / 2: Nord West .4375, Sued .1875, Ost .3125.
    EXPECT_EQ(ReadAll(work / "outtree"), "(Sued:0.18750,Ost:0.31250,Nord_West:0.43750);\n");
}

TEST_F(Cli, RelaxedPhylipAndNexusAreReadByPhangorn) {
    // Debian's r-cran-phangorn installs here.
    if (!fs::exists("/usr/lib/R/site-library/phangorn") || std::system("command -v Rscript >/dev/null") != 0)
        GTEST_SKIP() << "R with phangorn (r-cran-phangorn) is not installed";
    const fs::path phy = dir_ / "m.phy", nex = dir_ / "m.nex", script = dir_ / "read.R", result = dir_ / "read.out";
    ASSERT_EQ(Run({"distance", kThree, "--matrix", "phylip", "--output", phy.string()}).status, 0);
    ASSERT_EQ(Run({"distance", kThree, "--matrix", "nexus", "--output", nex.string()}).status, 0);
    // One R session reads both: the names, then the upper triangle column by column.
    WriteAll(script, "suppressMessages(library(phangorn))\n"
                     "show <- function(d) { m <- as.matrix(d); cat(rownames(m), sprintf('%.3f', m[upper.tri(m)]), '\\n') }\n"
                     "show(readDist('" + phy.string() + "'))\n"
                     "show(read.nexus.dist('" + nex.string() + "'))\n");
    const std::string cmd = "Rscript '" + script.string() + "' > '" + result.string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadAll(result);
    EXPECT_EQ(ReadAll(result), "Nord_West Sued Ost 0.625 0.750 0.500 \nNord_West Sued Ost 0.625 0.750 0.500 \n");
}

// A grid of millions of cells is written in runs of rows built side by side: the rows
// come out complete and in order, cell for cell as the grid holds them.
// Every grid of the file in menu order, whether it is written on two threads (the
// distance grid), on one or while the next analysis is computed (the others).
TEST_F(Cli, LargeGridRowsInOrder) {
    constexpr int P = 80, L = 820;  // 3160 pairs x 824 columns
    std::string d = "Dornaveltis\r\nGross\r\n" + std::to_string(L) + "\r\n";
    for (int l = 1; l <= L; ++l) d += "L" + std::to_string(l) + "\r\n";
    for (int p = 1; p <= P; ++p) {
        d += "P" + std::to_string(p) + "\r\n";
        std::string sampleLine = std::to_string(p);
        sampleLine.resize(7, ' ');
        for (int l = 1; l <= L; ++l) {
            for (int i = 0; i < 4; ++i) sampleLine += static_cast<char>('1' + (p * 7 + l * 3 + i * p) % 5);
            sampleLine += ' ';
        }
        d += sampleLine + "\r\n";
    }
    const std::string file = File("gross.txt", d);

    dv::Workspace ws;
    ASSERT_EQ(dv::ReadGenotypeText(ws, d, file), dv::ReadResult::Read);
    ws.CheckListBox1.checked.back() = 1;
    dv::CheckListBox1Click(ws);
    dv::allelischeStruktur1Click(ws);
    dv::genotypischeStruktur1Click(ws);
    dv::Diversitt1Click(ws);
    dv::Heterozygotie1Click(ws);
    dv::GenAbstanddo1Click(ws);
    dv::GenDifferenzierungDj1Click(ws);
    ASSERT_GT(static_cast<long>(ws.StringGrid8.colCount()) * ws.StringGrid8.rowCount(), 2L << 20);
    ASSERT_LT(static_cast<long>(ws.StringGrid7.colCount()) * ws.StringGrid7.rowCount(), 1L << 19);
    // The last grid (differentiation) is written on two threads, in two halves, the others
    // of its size on one.
    ASSERT_TRUE(dv::cli::WrittenOnTwoThreads(ws.StringGrid9, true));
    ASSERT_FALSE(dv::cli::WrittenOnTwoThreads(ws.StringGrid9, false));
    std::string expected;
    const std::pair<const char*, const dv::TextTable*> blocks[] = {
        {"allelic-structure", &ws.StringGrid4}, {"genotypic-structure", &ws.StringGrid3},
        {"diversity", &ws.StringGrid7},         {"ha", &ws.StringGrid5},
        {"he", &ws.StringGrid6},                {"distance", &ws.StringGrid8},
        {"differentiation", &ws.StringGrid9}};
    for (const auto& [name, g] : blocks) {
        expected += "## " + std::string(name) + " " + std::to_string(g->colCount()) + " " +
                    std::to_string(g->rowCount()) + "\n";
        for (int r = 0; r < g->rowCount(); ++r)
            for (int c = 0; c < g->colCount(); ++c) {
                expected += g->cell(c, r);
                expected += c + 1 < g->colCount() ? '\t' : '\n';
            }
    }

    const RunResult r = Run({"analyse", file, "--format", "tsv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == expected) << "output of " << r.out.size() << " bytes differs from " << expected.size();
}

// 131,073 populations of one locus, each opened by an empty line: the distance would
// need 8,590,000,128 pairs. It stops with the size message; the other analyses run.
TEST_F(Cli, ResultsPastTheMemoryAreRefusedWithTheirSize) {
    std::string text = "Dornaveltis\r\nT\r\n1\r\nL1\r\n";
    for (int i = 0; i < 131074; ++i) text += "\r\n";
    const std::string many = File("viele.txt", text);
    const RunResult r = Run({"analyse", many, "--only", "diversity,distance", "--format", "tsv"});
    EXPECT_EQ(r.status, 1);
    const std::string message = "distance: Ergebnis zu gro\xc3\x9f: 8.590.000.128 Populationspaare \xc3\x97 1 Locus (";
    EXPECT_EQ(r.err.rfind(message, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(" \xc3\xbc" "bersteigen den verf\xc3\xbcgbaren Arbeitsspeicher ("), std::string::npos) << r.err;
    EXPECT_EQ(r.out.rfind("## diversity 3 131074\n", 0), 0u);
    EXPECT_EQ(r.out.find("## distance"), std::string::npos);

    // A limit of the option or of the environment: every analysis is checked against it.
    const std::string small = File("klein.txt", kTwoPopulations);
    struct Case {
        std::vector<std::string> args;
        const char* env;
        int status;
        std::string inStderr;
    };
    const Case cases[] = {
        {{"analyse", small, "--only", "diversity", "--max-memory", "1K"}, nullptr, 1,
         "diversity: Ergebnis zu gro\xc3\x9f: 2 Populationen \xc3\x97 3 Loci ("},
        {{"analyse", small, "--only", "distance"}, "1K", 1, "distance: Ergebnis zu gro\xc3\x9f: 1 Populationspaar \xc3\x97 3 Loci ("},
        {{"analyse", small, "--only", "distance", "--max-memory", "64G"}, "1K", 0, ""},
        {{"analyse", small, "--only", "distance"}, "zwei", 1, "'zwei' ist keine g\xc3\xbcltige Speichergr\xc3\xb6\xc3\x9f" "e"},
        {{"analyse", small, "--max-memory", "1.5G"}, nullptr, 2, "--max-memory"},
        {{"tables", small, "--max-memory", "0"}, nullptr, 2, "--max-memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        if (c.env) setenv("DORNAVELTIS_MAX_MEMORY", c.env, 1);
        const RunResult rc = Run(c.args);
        unsetenv("DORNAVELTIS_MAX_MEMORY");
        EXPECT_EQ(rc.status, c.status) << rc.err;
        EXPECT_NE(rc.err.find(c.inStderr), std::string::npos) << rc.err;
    }
}

// Memory that runs out inside an analysis (the address space limited below what the
// size check assumes) gives the German message with the analysis it stopped.
TEST_F(Cli, OutOfMemoryNamesTheAnalysis) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
    std::string text = "Dornaveltis\r\nT\r\n2\r\nA\r\nB\r\n";
    for (int i = 0; i < 6000; ++i) text += "P\r\n1      1111 1234\r\n";
    const std::string file = File("p.txt", text);
    const RunResult r =
        Run({"analyse", file, "--only", "distance", "--max-memory", "1T", "--format", "tsv"}, "ulimit -v 400000");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "distance: Zu wenig Arbeitsspeicher (Gen_Abstand_do)\n");
}

// A NUL or a line end of the file shows as \xNN inside the message, which is not cut short.
TEST_F(Cli, ControlBytesOfTheFileShowAsHexInMessages) {
    const std::string file =
        File("nul.txt", "Dornaveltis\r\nT\r\n1\r\nA\r\nP\r\n1      1" + std::string(1, '\0') + "12\r\n");
    const RunResult r = Run({"analyse", file, "--only", "allelic,genotypic"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "allelic: '\\x00' ist kein g\xc3\xbcltiger Gleitkommawert\nPopulation P, Probe 1, Locus A\n"
              "genotypic: '1\\x0012' ist kein g\xc3\xbcltiger Gleitkommawert\nPopulation P, Probe 1, Locus A\n");
}

// Under a file size limit the export reports the failure instead of dying of the signal;
// the old file stays and no temporary file is left beside it. A grid file too.
TEST_F(Cli, ExportPastTheFileSizeLimitIsReported) {
    std::string text = "Dornaveltis\r\nT\r\n1\r\nA\r\n";
    for (int i = 0; i < 200; ++i) text += "P\r\n1      1111\r\n";
    const std::string file = File("g.txt", text);
    const fs::path out = dir_ / "out";
    fs::create_directory(out);
    WriteAll(out / "export.txt", "alt");
    const RunResult r = Run({"export", file, "--result", "distance", "--columns", "all", "--output",
                             (out / "export.txt").string()},
                            "ulimit -f 64");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("export.txt: "), std::string::npos) << r.err;
    EXPECT_EQ(ReadAll(out / "export.txt"), "alt");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"export.txt"});

    // A grid file of --output-dir is written whole or not at all. The limit (512 KiB) lets
    // the fewest bytes of the distance's text pass the check before the analysis (438 kB),
    // not the text the grid then takes (1.1 MB).
    const fs::path grids = dir_ / "grids";
    const RunResult g = Run({"analyse", file, "--only", "diversity,distance", "--output-dir", grids.string()},
                            "ulimit -f 1024");
    EXPECT_EQ(g.status, 1);
    EXPECT_NE(g.err.find("distance.txt: "), std::string::npos) << g.err;
    names.clear();
    for (const auto& e : fs::directory_iterator(grids)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"diversity.txt"});
}

}  // namespace
