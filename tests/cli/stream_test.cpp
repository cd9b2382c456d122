// "analyse --layout long --stream" against the same run on the whole file: generated files
// of several shapes, read in blocks of 1, 3 and 7 loci, give the same rows of every tidy
// table (in another order: block by block) and the same summaries, byte for byte; what the
// stream cannot read is refused, and a bad file fails as it fails without --stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"

namespace {

struct Shape {
    const char* what;
    int populations, maxSamples, loci, alleles;
    double missing;
    unsigned seed;
    bool crOnly;    // CR line ends instead of CR LF
    bool oddLines;  // a duplicate locus name, characters after the last field, padded sample
                    // numbers, missing genotypes with a leading blank, an empty line between
                    // two populations (a further population of the same name without samples)
    std::vector<std::string> args;  // format and selection
    int selected = 0;               // loci the selection of args holds; 0: all
};

// A genotype file of the shape: each population draws its alleles from 1..alleles with
// weights of its own; population 2 onwards may have no samples.
std::string Generate(const Shape& s) {
    std::mt19937 rng(s.seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const std::string eol = s.crOnly ? "\r" : "\r\n";
    std::string t = "Dornaveltis" + eol + "Erzeugt" + eol + std::to_string(s.loci) + eol;
    for (int l = 1; l <= s.loci; ++l) {
        t += 'L';
        t += std::to_string(s.oddLines && l == s.loci - 1 ? 2 : l);  // one locus named as the second
        t += eol;
    }
    int number = 0;
    for (int p = 1; p <= s.populations; ++p) {
        t += "Pop " + std::to_string(p) + eol;
        std::vector<double> weight(static_cast<size_t>(s.alleles));
        for (double& w : weight) w = 0.05 + u(rng);
        std::discrete_distribution<int> allele(weight.begin(), weight.end());
        const int samples = p == 1 ? 1 + static_cast<int>(rng() % s.maxSamples)
                                   : static_cast<int>(rng() % (s.maxSamples + 1));
        for (int i = 0; i < samples; ++i) {
            std::string numberText(s.oddLines && i % 2 == 1 ? 2 : 0, ' ');
            numberText += std::to_string(++number);
            numberText.resize(7, ' ');
            t += numberText;
            for (int l = 0; l < s.loci; ++l) {
                if (u(rng) < s.missing) {
                    t += s.oddLines && l % 3 == 0 ? " xxxx" : "xxxx ";
                    continue;
                }
                for (int c = 0; c < 4; ++c) t += static_cast<char>('1' + allele(rng));
                t += ' ';
            }
            if (s.oddLines && i % 3 == 2)
                t += "9zz";  // beyond the last field: ignored
            else if (s.oddLines && i % 3 == 1)
                t.pop_back();  // the line ends with the last genotype's fourth character
            t += eol;
        }
        if (s.oddLines && p == 2) t += eol;
    }
    return t;
}

// A tidy table: its header row and its rows, sorted (lines split at LF; CSV keeps its CR).
struct Table {
    std::string header;
    std::vector<std::string> rows;
    bool operator==(const Table&) const = default;
};

void PrintTo(const Table& t, std::ostream* os) {
    *os << t.header << " and " << t.rows.size() << " rows";
    for (const std::string& row : t.rows) *os << "\n  " << row;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

Table FromFile(const std::string& text) {
    std::vector<std::string> lines = Lines(text);
    Table t;
    if (lines.empty()) return t;
    t.header = lines.front();
    t.rows.assign(lines.begin() + 1, lines.end());
    std::sort(t.rows.begin(), t.rows.end());
    return t;
}

// The tables on standard output: sections "## NAME C R" of R lines each (the header row
// first), the sections of one name joined. Fails the test on a section that does not
// hold its R lines or repeats a different header row.
std::map<std::string, Table> FromSections(const std::string& text, int& sections) {
    std::map<std::string, Table> tables;
    const std::vector<std::string> lines = Lines(text);
    sections = 0;
    for (size_t i = 0; i < lines.size();) {
        std::string head = lines[i];
        if (!head.empty() && head.back() == '\r') head.pop_back();
        const size_t a = head.find(' ', 3), b = head.rfind(' ');
        EXPECT_EQ(head.substr(0, 3), "## ") << head;
        if (head.substr(0, 3) != "## " || a == std::string::npos) return tables;
        const std::string name = head.substr(3, a - 3);
        const size_t R = std::stoul(head.substr(b + 1));
        EXPECT_LE(i + 1 + R, lines.size()) << head;
        if (i + 1 + R > lines.size() || R == 0) return tables;
        Table& t = tables[name];
        if (t.header.empty()) t.header = lines[i + 1];
        EXPECT_EQ(t.header, lines[i + 1]) << head;
        t.rows.insert(t.rows.end(), lines.begin() + static_cast<long>(i) + 2, lines.begin() + static_cast<long>(i + 1 + R));
        i += 1 + R;
        ++sections;
    }
    for (auto& [name, t] : tables) std::sort(t.rows.begin(), t.rows.end());
    return tables;
}

std::map<std::string, std::string> FilesIn(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = ReadAll(e.path());
    return files;
}

bool IsSummary(const std::string& name) { return name.rfind("population-summary", 0) == 0 || name.rfind("pair-summary", 0) == 0; }

TEST_F(Cli, StreamGivesTheRowsAndSummariesOfTheWholeRun) {
    const Shape shapes[] = {
        {"two alleles, all analyses, tsv", 3, 6, 10, 2, 0.05, 1, false, false, {}},
        {"nine alleles, many missing, odd lines, csv with decimals", 5, 4, 23, 9, 0.3, 2, true, true,
         {"--format", "csv", "--decimals", "3"}},
        {"a subset of the loci by numbers, ranges and a name", 4, 8, 17, 4, 0.5, 3, false, true,
         {"--loci", "2-6,9,L12,15-17", "--only", "diversity,heterozygosity,distance"},
         10},
        {"one population: no pairs", 1, 5, 8, 3, 0.1, 4, false, false, {"--only", "distance,heterozygosity"}},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.what);
        const std::string file = File(std::string("g") + std::to_string(s.seed) + ".txt", Generate(s));
        std::vector<std::string> whole = {"analyse", file, "--layout", "long"};
        whole.insert(whole.end(), s.args.begin(), s.args.end());

        std::vector<std::string> args = whole;
        const fs::path wholeDir = dir_ / ("whole" + std::to_string(s.seed));
        args.insert(args.end(), {"--output-dir", wholeDir.string()});
        const RunResult w = Run(args);
        ASSERT_EQ(w.status, 0) << w.err;
        const std::map<std::string, std::string> expected = FilesIn(wholeDir);
        ASSERT_GE(expected.size(), 3u);

        for (const char* block : {"1", "3", "7"}) {
            SCOPED_TRACE(std::string("blocks of ") + block);
            const fs::path out = dir_ / ("stream" + std::to_string(s.seed) + "_" + block);
            args = whole;
            args.insert(args.end(), {"--stream", "--stream-block", block, "--output-dir", out.string()});
            const RunResult r = Run(args);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            const std::map<std::string, std::string> got = FilesIn(out);
            ASSERT_EQ(got.size(), expected.size());
            for (const auto& [name, text] : expected) {
                SCOPED_TRACE(name);
                ASSERT_TRUE(got.count(name));
                if (IsSummary(name))
                    EXPECT_EQ(got.at(name), text);
                else
                    EXPECT_EQ(FromFile(got.at(name)), FromFile(text));
            }

            // Standard output: a section per block and table, the summaries once.
            args = whole;
            args.insert(args.end(), {"--stream", "--stream-block", block});
            const RunResult o = Run(args);
            ASSERT_EQ(o.status, 0) << o.err;
            int sections = 0;
            const std::map<std::string, Table> tables = FromSections(o.out, sections);
            ASSERT_EQ(tables.size(), expected.size());
            int perBlock = 0;
            for (const auto& [name, text] : expected) {
                SCOPED_TRACE(name);
                const std::string table = name.substr(0, name.rfind('.'));
                ASSERT_TRUE(tables.count(table));
                EXPECT_EQ(tables.at(table), FromFile(text));
                perBlock += !IsSummary(name);
            }
            const int loci = s.selected > 0 ? s.selected : s.loci;
            const int size = std::stoi(block);
            EXPECT_EQ(sections, perBlock * ((loci + size - 1) / size) + static_cast<int>(expected.size()) - perBlock);
        }
    }
}

TEST_F(Cli, StreamRefusesWhatItCannotRead) {
    const std::string file = File("a.txt", Generate({"", 2, 3, 4, 2, 0.0, 5, false, false, {}}));
    const std::string vcf = File("b.vcf", "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\n"
                                          "1\t10\tm1\tA\tC\t.\t.\t.\tGT\t0/0/1/1\n");
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {"the grid layout", {"analyse", file, "--stream"}, "--stream writes the long layout"},
        {"aligned text", {"analyse", file, "--layout", "long", "--stream", "--format", "text"}, "tsv or csv, not text"},
        {"an importer", {"analyse", file, "--layout", "long", "--stream", "--from", "vcf"}, "own format only"},
        {"a population map", {"analyse", file, "--layout", "long", "--stream", "--popmap", file}, "own format only"},
        {"a foreign file", {"analyse", vcf, "--layout", "long", "--stream"}, "is vcf: convert it first"},
        {"a pipe", {"analyse", fifo.string(), "--layout", "long", "--stream"}, "needs a regular file"},
        {"a folder", {"analyse", dir_.string(), "--layout", "long", "--stream"}, "needs a regular file"},
        {"a block size without the stream", {"analyse", file, "--layout", "long", "--stream-block", "3"},
         "--stream-block goes with --stream"},
        {"a block of no loci", {"analyse", file, "--layout", "long", "--stream", "--stream-block", "0"}, "--stream-block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = Run(c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(Cli, StreamFailsOnABadFileAsTheWholeRunFails) {
    const std::string good = "Dornaveltis\r\nT\r\n2\r\nA\r\nB\r\nNord\r\n1      1122 1234\r\n2      1111 2222\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> extra;
        int status;
    };
    const Case cases[] = {
        {"no magic word", "Dornaveltis \r\nT\r\n1\r\nA\r\n", {}, 1},
        {"a count that is no number", "Dornaveltis\r\nT\r\n\r\n2x\r\nA\r\nB\r\n", {}, 1},
        {"a count beyond the file", "Dornaveltis\r\nT\r\n99999\r\nA\r\n", {}, 1},
        {"a sample number that is no integer", good + "Sued\r\n3x     1122 1111\r\n", {}, 1},
        {"a genotype that is no number", good + "Sued\r\n3      1122 1a11\r\n", {"--only", "allelic"}, 1},
        {"a locus the file does not have", good, {"--loci", "C"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = File("bad.txt", c.bytes);
        std::vector<std::string> args = {"analyse", file, "--layout", "long"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const RunResult whole = Run(args);
        const fs::path out = dir_ / "out";
        fs::remove_all(out);
        args.insert(args.end(), {"--stream", "--stream-block", "1", "--output-dir", out.string()});
        const RunResult stream = Run(args);
        EXPECT_EQ(whole.status, c.status) << whole.err;
        EXPECT_EQ(stream.status, c.status);
        EXPECT_EQ(stream.err, whole.err);
        // Nothing half-written is left behind.
        if (fs::exists(out)) {
            EXPECT_TRUE(FilesIn(out).empty());
        }
    }
    EXPECT_EQ(Run({"analyse", (dir_ / "none.txt").string(), "--layout", "long", "--stream"}).err,
              Run({"analyse", (dir_ / "none.txt").string(), "--layout", "long"}).err);
}

// The files of --output-dir are written whole and together: when one of them cannot be
// written (here past the file size limit, the loci's tables being large and the summaries
// small), none is left, neither a table finished before nor one after, and a file of the
// same name already there stays as it was.
TEST_F(Cli, StreamWriteFailureLeavesNoFileOfTheFolder) {
    const Shape shape = {"many loci", 5, 8, 200, 4, 0.1, 5, false, false, {}};
    const std::string file = File("many.txt", Generate(shape));
    for (const char* block : {"1", "50"}) {
        SCOPED_TRACE(std::string("blocks of ") + block);
        const fs::path out = dir_ / ("out" + std::string(block));
        fs::create_directory(out);
        WriteAll(out / "pair-summary.tsv", "alt");
        const RunResult r = Run({"analyse", file, "--layout", "long", "--stream", "--stream-block", block,
                                 "--output-dir", out.string()},
                                "ulimit -f 16");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("allele-frequencies.tsv: "), std::string::npos) << r.err;
        EXPECT_EQ(FilesIn(out), (std::map<std::string, std::string>{{"pair-summary.tsv", "alt"}}));

        // Without the limit the same run writes every table.
        ASSERT_EQ(Run({"analyse", file, "--layout", "long", "--stream", "--stream-block", block, "--output-dir",
                       out.string()})
                      .status,
                  0);
        EXPECT_GT(FilesIn(out).size(), 3u);
        EXPECT_NE(FilesIn(out).at("pair-summary.tsv"), "alt");
    }
}

}  // namespace
