// The genotype file reader: text layer, line 3, kinds of lines, blocks, failures and
// the partial state they leave, open failures, hostile input.
#include "genotype_data/reader.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "genotype_data/errors.h"
#include "genotype_data/genotype_code.h"
#include "genotype_data/memory_budget.h"
#include "genotype_data/workspace.h"

namespace dv {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Table = std::vector<std::vector<std::string>>;

// Every cell of a table within its counts, row by row.
Table CellTexts(const TextTable& t) {
    Table z(t.rowCount());
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < t.colCount(); ++c) z[r].emplace_back(t.cell(c, r));
    return z;
}

// Lines joined by CR LF, each ended by one.
std::string FileText(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& z : lines) s += z + "\r\n";
    return s;
}

std::string DataFile(const char* name) { return std::string(DV_TEST_DATA) + "/" + name; }

std::string Contents(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A fresh directory for files a test writes, removed at its end.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "dv_reader_XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string Write(const std::string& name, const std::string& contents) const {
        const std::string p = (path_ / name).string();
        std::ofstream(p, std::ios::binary) << contents;
        return p;
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string MessageOf(Workspace& ws, const std::string& text) {
    try {
        ReadGenotypeText(ws, text, "p");
    } catch (const Error& f) {
        return f.what();
    }
    return "(kein Fehler)";
}

const Table kExampleSamples = {
    {"Zeile", "Population", "Probe", "Locus-A", "Locus-B"},
    {"1", "Nord", "1", "1122", "1234"},
    {"2", "Nord", "2", "1111", "xxxx"},
    {"3", "Sued", "3", "2233", "1234"},
};
const Table kExamplePops = {
    {"Population", "Erste Zeile", "letzte Zeile"},
    {"Nord", "1", "2"},
    {"Sued", "3", "3"},
};

// --- Text layer: line ends, byte 26, files on disk -------------------------------

struct FileCase {
    const char* file;
    bool valid;
};

TEST(Reader, FixtureFilesWithEveryKindOfLineEndGiveTheSameTables) {
    const FileCase cases[] = {
        {"two_populations.txt", true},     {"cr_only.txt", true},
        {"no_final_line_end.txt", true},   {"ctrl_z.txt", true},  // nothing after byte 26
        {"lf_only.txt", false},            // LF alone ends no line: the file is one line
        {"bom_before_magic.txt", false},   {"magic_trailing_blank.txt", false},
    };
    for (const auto& f : cases) {
        SCOPED_TRACE(f.file);
        Workspace ws;
        const ReadResult e = ReadGenotypeFile(ws, DataFile(f.file));
        if (!f.valid) {
            EXPECT_EQ(e, ReadResult::Invalid);
            continue;
        }
        ASSERT_EQ(e, ReadResult::Read);
        EXPECT_EQ(CellTexts(ws.StringGrid1), kExampleSamples);
        EXPECT_EQ(CellTexts(ws.StringGrid2), kExamplePops);
        EXPECT_EQ(ws.LociAnzahl, 2);
        EXPECT_EQ(ws.LociNamen, (std::vector<std::string>{"", "Locus-A", "Locus-B"}));
        EXPECT_EQ(ws.CheckListBox1.items, (std::vector<std::string>{"Locus-A", "Locus-B", "Alle"}));
        EXPECT_EQ(ws.CheckListBox1.checked, (std::vector<char>{0, 0, 0}));
        EXPECT_EQ(ws.viewState.statusPath, fs::absolute(DataFile(f.file)).string());
    }
}

struct TextCase {
    const char* name;
    std::string text;
    Table sampleTable;
    Table pops;
};

TEST(Reader, TextLayer) {
    const TextCase cases[] = {
        {"line feed inside a line is an ordinary character",
         "Dornaveltis\r\nT\r\n1\r\nL\nA\r\nNord\nWest\r\n1      1111\r\n",
         {{"Zeile", "Population", "Probe", "L\nA"}, {"1", "Nord\nWest", "1", "1111"}},
         {{"Population", "Erste Zeile", "letzte Zeile"}, {"Nord\nWest", "1", "1"}}},
        {"CR LF LF: the second LF starts the next line",
         "Dornaveltis\r\nT\r\n1\r\nL\r\n\nNord\r\n1      1111\r\n",
         {{"Zeile", "Population", "Probe", "L"}, {"1", "\nNord", "1", "1111"}},
         {{"Population", "Erste Zeile", "letzte Zeile"}, {"\nNord", "1", "1"}}},
        {"CR CR is an empty line",
         "Dornaveltis\r\nT\r\n1\r\nL\r\rNord\r1      1111\r",
         {{"Zeile", "Population", "Probe", "L"}, {"1", "Nord", "1", "1111"}},
         {{"Population", "Erste Zeile", "letzte Zeile"}, {"", "1", "0"}, {"Nord", "1", "1"}}},
        {"byte 26 in the middle of a line ends the file",
         "Dornaveltis\r\nT\r\n1\r\nL\r\nNord\r\n1      11\x1a" "11\r\n2      2222\r\n",
         {{"Zeile", "Population", "Probe", "L"}, {"1", "Nord", "1", "11"}},
         {{"Population", "Erste Zeile", "letzte Zeile"}, {"Nord", "1", "1"}}},
        {"NUL bytes are ordinary characters",
         "Dornaveltis\r\nT\r\n1\r\nL\0X\r\nN\0rd\r\n1      1\0" "11\r\n"s,
         {{"Zeile", "Population", "Probe", "L\0X"s}, {"1", "N\0rd"s, "1", "1\0" "11"s}},
         {{"Population", "Erste Zeile", "letzte Zeile"}, {"N\0rd"s, "1", "1"}}},
    };
    for (const auto& f : cases) {
        SCOPED_TRACE(f.name);
        Workspace ws;
        ASSERT_EQ(ReadGenotypeText(ws, f.text, "p"), ReadResult::Read);
        EXPECT_EQ(CellTexts(ws.StringGrid1), f.sampleTable);
        EXPECT_EQ(CellTexts(ws.StringGrid2), f.pops);
    }
}

ReadResult ReadThroughPipe(Workspace& ws, const std::string& bytes, bool endless = false);

// The file is read in blocks (from a regular file as from a pipe, whose reads may end
// anywhere); a line end split between two blocks (CR at the end of one, LF at the start
// of the next), lines longer than a block and byte 26 in a later block must read exactly
// as the same bytes in memory do.
TEST(Reader, FileReadInBlocksMatchesTheSameBytesInMemory) {
    const int n = 20;
    std::string s = "Dornaveltis\r\nBloecke\r\n" + std::to_string(n) + "\r\n";
    for (int k = 1; k <= n; ++k) s += "Loc" + std::to_string(k) + "\r\n";
    s += "Pop0\r\n";
    std::mt19937 rng(7);
    const size_t boundary = size_t{1} << 20;  // CR as the last byte of the first block
    bool boundaryPlaced = false;
    int sample = 0;
    while (s.size() < 3 * boundary) {
        if (!boundaryPlaced && s.size() + 200 > boundary - 1) {
            // A population line whose CR lands on the last byte of the first block,
            // followed by a sample line whose fields would shift if the LF were kept.
            s += "P" + std::string(boundary - 1 - s.size() - 1, 'q') + "\r\n";
            EXPECT_EQ(s[boundary - 1], '\r');
            EXPECT_EQ(s[boundary], '\n');
            boundaryPlaced = true;
        }
        if (rng() % 50 == 0) {
            s += "Pop" + std::to_string(sample) + "\r\n";
            continue;
        }
        std::string z = std::to_string(++sample);
        z.resize(7, ' ');
        const int fields = static_cast<int>(rng() % (n + 3));
        for (int k = 0; k < fields; ++k) {
            std::string g;
            for (int a = 0; a < 4; ++a) g += static_cast<char>('1' + rng() % 9);
            z += (rng() % 10 == 0 ? std::string("xxxx") : g) + " ";
        }
        s += z + "\r\n";
    }
    // A population name longer than two blocks, then byte 26 with more lines after it.
    s += std::string(2 * boundary + 17, 'N') + "\r\n1      1111\r\n\x1a" "Pop\r\n1      2222\r\n";

    TempDir dir;
    const std::string path = dir.Write("bloecke.txt", s);
    Workspace fromFile, fromText;
    ASSERT_EQ(ReadGenotypeFile(fromFile, path), ReadResult::Read);
    ASSERT_EQ(ReadGenotypeText(fromText, s, "p"), ReadResult::Read);
    EXPECT_EQ(CellTexts(fromFile.StringGrid1), CellTexts(fromText.StringGrid1));
    EXPECT_EQ(CellTexts(fromFile.StringGrid2), CellTexts(fromText.StringGrid2));
    EXPECT_GT(fromText.StringGrid1.rowCount(), 10000);
    // The sample right after the split line end keeps its fields in place.
    const TextTable& pops = fromFile.StringGrid2;
    bool found = false;
    for (int p = 1; p < pops.rowCount(); ++p) {
        if (pops.cell(0, p).substr(0, 2) != "Pq") continue;
        const int first = StrToInt(pops.cell(1, p));
        const std::string_view g = fromFile.StringGrid1.cell(3, first);
        EXPECT_TRUE(g.empty() || g.size() == 4) << g;
        found = true;
    }
    EXPECT_TRUE(found);
    // The last population is the long name with its one sample; nothing after byte 26.
    const int last = pops.rowCount() - 1;
    EXPECT_EQ(pops.cell(0, last), std::string(2 * boundary + 17, 'N'));
    EXPECT_EQ(fromFile.StringGrid1.cell(3, StrToInt(pops.cell(2, last))), "1111");

    // Read in small blocks, the file is read a block ahead on a second thread; lines
    // longer than a block join the block after them.
    for (const size_t block : {size_t{4093}, size_t{65536}}) {
        Workspace inBlocks;
        ASSERT_EQ(ReadGenotypeFile(inBlocks, path, block), ReadResult::Read) << block;
        EXPECT_EQ(CellTexts(inBlocks.StringGrid1), CellTexts(fromText.StringGrid1)) << block;
        EXPECT_EQ(CellTexts(inBlocks.StringGrid2), CellTexts(fromText.StringGrid2)) << block;
    }

    // The same bytes through a pipe, as they come.
    Workspace fromPipe;
    ASSERT_EQ(ReadThroughPipe(fromPipe, s), ReadResult::Read);
    EXPECT_EQ(CellTexts(fromPipe.StringGrid1), CellTexts(fromText.StringGrid1));
    EXPECT_EQ(CellTexts(fromPipe.StringGrid2), CellTexts(fromText.StringGrid2));
}

// Reads bytes that another thread writes into a named pipe.
void ExpectReadFromPipe(Workspace& ws, const std::string& contents) {
    TempDir dir;
    const std::string fifo = (dir.path() / "rohr").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << contents; });
    ReadResult e = ReadResult::Invalid;
    EXPECT_NO_THROW(e = ReadGenotypeFile(ws, fifo));
    writer.join();
    EXPECT_EQ(e, ReadResult::Read);
}

TEST(Reader, ReadsFromAPipe) {
    Workspace ws;
    ExpectReadFromPipe(ws, Contents(DataFile("two_populations.txt")));
    EXPECT_EQ(CellTexts(ws.StringGrid1), kExampleSamples);
}

// --- Line 3 ------------------------------------------------------------------------

struct CountCase {
    const char* name;
    std::string fromLine2;  // the file from line 2 on
    int n;            // expected LociAnzahl, or -1 when the reading stops
    const char* message;
};

TEST(Reader, LocusCountOnLine3) {
    const std::string twoLoci = "A\r\nB\r\nNord\r\n1      1111 2222\r\n";
    const CountCase cases[] = {
        {"plain", "T\r\n2\r\n" + twoLoci, 2, ""},
        {"blank lines and blanks before it", "T\r\n\r\n\r\n \t 2\r\n" + twoLoci, 2, ""},
        {"a word after a blank", "T\r\n2 Loci\r\n" + twoLoci, 2, ""},
        {"a plus sign", "T\r\n+2\r\n" + twoLoci, 2, ""},
        {"leading zeros", "T\r\n0002\r\n" + twoLoci, 2, ""},
        {"ends at a line feed", "T\r\n2\nLoci\r\n" + twoLoci, 2, ""},
        {"file ends after line 1", "", 0, ""},
        {"file ends after line 2", "T\r\n", 0, ""},
        {"only blank lines after line 2", "T\r\n\r\n   \r\n", 0, ""},
        {"a word glued to the number", "T\r\n3abc\r\n" + twoLoci, -1, "Ung\xfcltige numerische Eingabe"},
        {"no number at all", "T\r\nLoci\r\n" + twoLoci, -1, "Ung\xfcltige numerische Eingabe"},
        {"a sign alone", "T\r\n-\r\n" + twoLoci, -1, "Ung\xfcltige numerische Eingabe"},
        {"hexadecimal", "T\r\n0x2\r\n" + twoLoci, -1, "Ung\xfcltige numerische Eingabe"},
        {"beyond 32 bits", "T\r\n2147483648\r\n" + twoLoci, -1, "Ung\xfcltige numerische Eingabe"},
        {"33 digits: 32 are taken", "T\r\n" + std::string(33, '1') + "\r\n" + twoLoci, -1,
         "Ung\xfcltige numerische Eingabe"},
        {"negative", "T\r\n-3\r\n" + twoLoci, -1, "'-3' ist keine g\xfcltige Anzahl der Loci"},
        {"largest 32-bit count in a small file", "T\r\n2147483647\r\n" + twoLoci, -1,
         "'2147483647' ist keine g\xfcltige Anzahl der Loci"},
    };
    for (const auto& f : cases) {
        SCOPED_TRACE(f.name);
        Workspace ws;
        ws.LociAnzahl = 77;
        const std::string text = "Dornaveltis\r\n" + f.fromLine2;
        if (f.n < 0) {
            EXPECT_EQ(MessageOf(ws, text), f.message);
            EXPECT_EQ(ws.LociAnzahl, 77);  // nothing taken from the bad count
            EXPECT_TRUE(ws.CheckListBox1.items.empty());
            EXPECT_EQ(ws.StringGrid1.colCount(), 4);
            continue;
        }
        ASSERT_EQ(ReadGenotypeText(ws, text, "p"), ReadResult::Read);
        EXPECT_EQ(ws.LociAnzahl, f.n);
        EXPECT_EQ(ws.StringGrid1.colCount(), f.n + 3);
        EXPECT_EQ(ws.CheckListBox1.count(), f.n + 1);
        if (f.n == 2) {
            EXPECT_EQ(ws.StringGrid1.cell(3, 0), "A");
            EXPECT_EQ(ws.StringGrid1.cell(4, 1), "2222");
        }
    }
}

// A count may exceed the lines the file holds by a little (the missing names read as
// empty lines); beyond the bytes left after line 3 plus 1024 it is refused.
TEST(Reader, LocusCountBeyondTheFileIsRefused) {
    const std::string rest = "A\r\nB\r\n";  // 6 bytes after line 3
    {
        Workspace ws;
        ASSERT_EQ(ReadGenotypeText(ws, "Dornaveltis\r\nT\r\n1030\r\n" + rest, "p"), ReadResult::Read);
        EXPECT_EQ(ws.LociAnzahl, 1030);
        EXPECT_EQ(ws.StringGrid1.colCount(), 1033);
        EXPECT_EQ(ws.LociNamen[2], "B");
        EXPECT_EQ(ws.LociNamen[3], "");
        EXPECT_EQ(ws.StringGrid2.rowCount(), 2);  // no population: the file has ended
    }
    Workspace ws;
    EXPECT_EQ(MessageOf(ws, "Dornaveltis\r\nT\r\n1031\r\n" + rest), "'1031' ist keine g\xfcltige Anzahl der Loci");
    // A real file with many loci is never refused, however long its count.
    std::string manyLoci = "Dornaveltis\r\nT\r\n5000\r\n";
    for (int k = 0; k < 5000; ++k) manyLoci += "\r";
    EXPECT_EQ(ReadGenotypeText(ws, manyLoci, "p"), ReadResult::Read);
    EXPECT_EQ(ws.LociAnzahl, 5000);
}

// Reads the bytes through a pipe: a writer thread feeds them (all of them, or without
// end when endless is set) until the reader closes its end.
ReadResult ReadThroughPipe(Workspace& ws, const std::string& bytes, bool endless) {
    TempDir dir;
    const std::string fifo = (dir.path() / "rohr").string();
    if (mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
    ::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        const std::string padding(1 << 16, 'x');
        bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        while (ok && endless) ok = ::write(fd, padding.data(), padding.size()) > 0;
        ::close(fd);
    });
    struct JoinOnExit {
        std::thread& t;
        ~JoinOnExit() { t.join(); }
    } joiner{writer};
    return ReadGenotypeFile(ws, fifo);
}

// The locus count is checked against the bytes up to the first byte 26, and a file, a
// pipe and the same bytes in memory agree, whatever follows the byte 26.
TEST(Reader, LocusCountSeesTheBytesUpToCtrlZFromEverySource) {
    const std::string beforeZ = std::string((1 << 20) + 5000, 'n') + "\r\n";  // past the first block
    const std::string afterZ = "\x1a" + std::string(3 << 20, 'm');
    const std::uint64_t rest = beforeZ.size();
    struct Case {
        std::uint64_t n;
        bool reads;
    };
    const Case cases[] = {{rest + 1024, true}, {rest + 1025, false}, {rest + 1025 + (3 << 20) / 2, false}};
    TempDir dir;
    for (const Case& f : cases) {
        SCOPED_TRACE(f.n);
        const std::string text = "Dornaveltis\r\nT\r\n" + std::to_string(f.n) + "\r\n" + beforeZ + afterZ;
        const std::string path = dir.Write("z.txt", text);
        Workspace text1, file, pipe;
        const std::string messageText = MessageOf(text1, text);
        std::string messageFile = "(kein Fehler)", messagePipe = "(kein Fehler)";
        try {
            ReadGenotypeFile(file, path);
        } catch (const Error& e) {
            messageFile = e.what();
        }
        try {
            ReadThroughPipe(pipe, text);
        } catch (const Error& e) {
            messagePipe = e.what();
        }
        EXPECT_EQ(messageText,
                  f.reads ? "(kein Fehler)" : "'" + std::to_string(f.n) + "' ist keine g\xfcltige Anzahl der Loci");
        EXPECT_EQ(messageFile, messageText);
        EXPECT_EQ(messagePipe, messageText);
        EXPECT_EQ(file.LociAnzahl, text1.LociAnzahl);
        EXPECT_EQ(pipe.LociAnzahl, text1.LociAnzahl);
    }
}

// A pipe that never ends is held no further than the memory limit allows: an endless
// locus name, and a locus count that asks for more bytes than the memory holds, stop the
// reading with the message instead of filling the machine.
TEST(Reader, EndlessPipeStopsAtTheMemoryLimit) {
    SetMemoryLimit(ResidentMemory() + (64ull << 20));
    for (const std::string head : {"Dornaveltis\r\nT\r\n2\r\n",
                                   "Dornaveltis\r\nT\r\n2000000000\r\n"}) {
        SCOPED_TRACE(head);
        Workspace ws;
        try {
            ReadThroughPipe(ws, head, true);
            ADD_FAILURE() << "an endless pipe was read to an end";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Zu wenig Arbeitsspeicher");
        }
    }
    SetMemoryLimit(0);
}

// --- Kinds of lines, sample lines, genotype fields ----------------------------------

struct LineCase {
    const char* name;
    std::string line;  // one line after the first population's name
    std::vector<std::string> sample;  // expected sample row (Zeile .. last locus); empty: a population line
    const char* message;             // when the reading stops
};

TEST(Reader, KindsOfLinesAndGenotypeFields) {
    const LineCase cases[] = {
        {"number padded on both sides", "  12   1122 xxxx 1234", {"1", "N", "12", "1122", "xxxx", "1234"}, ""},
        {"tab counts as a blank", "\t5\t    1111", {"1", "N", "5", "1111", "", ""}, ""},
        {"leading blanks of a field kept, trailing removed", "1        11 xx   1  1", {"1", "N", "1", "  11", "xx", "1  1"}, ""},
        {"short line: fields not reached are empty", "3      1111 22", {"1", "N", "3", "1111", "22", ""}, ""},
        {"number alone", "4", {"1", "N", "4", "", "", ""}, ""},
        {"characters after the last field ignored", "5      1111 2222 3333 4444 5555", {"1", "N", "5", "1111", "2222", "3333"}, ""},
        {"eight-digit number shifts the fields", "12345678 111 2222", {"1", "N", "1234567", "8 111", " 2222", ""}, ""},
        {"seven-digit number", "99999991111", {"1", "N", "9999999", "1111", "", ""}, ""},
        {"a field of blanks is empty", "6           3333", {"1", "N", "6", "", "3333", ""}, ""},
        {"first non-blank 0: a population line", "0      1111", {}, ""},
        {"a sign: a population line", "-1     1111", {}, ""},
        {"a letter: a population line", "Probe 1 1111", {}, ""},
        {"seven blanks: a population line", "       1111", {}, ""},
        {"digit after 7 positions: a population line", "        1111", {}, ""},
        {"name beginning with a digit", "3Nord", {}, "'3Nord' ist kein g\xfcltiger Integerwert"},
        {"blank inside the number", "1 2    1111", {}, "'1 2' ist kein g\xfcltiger Integerwert"},
        {"letter after the digits", "  7a   1111", {}, "'7a' ist kein g\xfcltiger Integerwert"},
    };
    for (const auto& f : cases) {
        SCOPED_TRACE(f.name);
        Workspace ws;
        const std::string text = FileText({"Dornaveltis", "T", "3", "A", "B", "C", "N", f.line});
        if (*f.message) {
            EXPECT_EQ(MessageOf(ws, text), f.message);
            continue;
        }
        ASSERT_EQ(ReadGenotypeText(ws, text, "p"), ReadResult::Read);
        const Table sampleTable = CellTexts(ws.StringGrid1);
        const Table pops = CellTexts(ws.StringGrid2);
        if (f.sample.empty()) {
            // The line ends the first block and, the file ending, opens none.
            EXPECT_EQ(sampleTable.size(), 1u);
            EXPECT_EQ(pops, (Table{{"Population", "Erste Zeile", "letzte Zeile"}, {"N", "1", "0"}}));
        } else {
            ASSERT_EQ(sampleTable.size(), 2u);
            EXPECT_EQ(sampleTable[1], f.sample);
            EXPECT_EQ(pops, (Table{{"Population", "Erste Zeile", "letzte Zeile"}, {"N", "1", "1"}}));
        }
    }
}

// A population line is a name whatever it looks like; only an empty one names nothing.
TEST(Reader, PopulationLinesNameTheNextBlock) {
    Workspace ws;
    ASSERT_EQ(ReadGenotypeText(ws, FileText({"Dornaveltis", "T", "1", "A", "N", "1      1111", "0 Null", "2      2222",
                                          "       ", "3      3333"}),
                              "p"),
              ReadResult::Read);
    EXPECT_EQ(CellTexts(ws.StringGrid2), (Table{{"Population", "Erste Zeile", "letzte Zeile"},
                                              {"N", "1", "1"},
                                              {"0 Null", "2", "2"},
                                              {"       ", "3", "3"}}));
    EXPECT_EQ(ws.StringGrid1.cell(1, 3), "       ");
}

// --- Blocks -------------------------------------------------------------------------

TEST(Reader, BlocksEmptyLinesAndClosingNames) {
    const std::string head = "Dornaveltis\r\nT\r\n1\r\nA\r\n";
    const Table h = {{"Population", "Erste Zeile", "letzte Zeile"}};
    auto withHeading = [&](Table rows) {
        Table t = h;
        t.insert(t.end(), rows.begin(), rows.end());
        return t;
    };
    const TextCase cases[] = {
        {"empty line between populations: a block without samples, same name",
         head + "Nord\r\n1      1111\r\n\r\nSued\r\n2      2222\r\n",
         {}, withHeading({{"Nord", "1", "1"}, {"Nord", "2", "1"}, {"Sued", "2", "2"}})},
        {"closing name after the last sample: no population", head + "Nord\r\n1      1111\r\nEnde\r\n",
         {}, withHeading({{"Nord", "1", "1"}})},
        {"closing name without line end", head + "Nord\r\n1      1111\r\nEnde",
         {}, withHeading({{"Nord", "1", "1"}})},
        {"one empty line after the last sample: no population", head + "Nord\r\n1      1111\r\n\r\n",
         {}, withHeading({{"Nord", "1", "1"}})},
        {"closing name then an empty line: one more population without samples",
         head + "Nord\r\n1      1111\r\nEnde\r\n\r\n",
         {}, withHeading({{"Nord", "1", "1"}, {"Ende", "2", "1"}})},
        {"closing name then one more name", head + "Nord\r\n1      1111\r\nEnde\r\nNoch\r\n",
         {}, withHeading({{"Nord", "1", "1"}, {"Ende", "2", "1"}})},
        {"file ends right after the first population's name", head + "Nord\r\n", {}, withHeading({{"", "1", ""}})},
        {"file ends right after the locus names", head, {}, withHeading({{"", "1", ""}})},
        {"first population without samples", head + "Leer\r\nNord\r\n1      1111\r\n",
         {}, withHeading({{"Leer", "1", "0"}, {"Nord", "1", "1"}})},
        {"two empty lines: two empty blocks", head + "Nord\r\n1      1111\r\n\r\n\r\nSued\r\n2      2222\r\n",
         {}, withHeading({{"Nord", "1", "1"}, {"Nord", "2", "1"}, {"Nord", "2", "1"}, {"Sued", "2", "2"}})},
    };
    for (const auto& f : cases) {
        SCOPED_TRACE(f.name);
        Workspace ws;
        ASSERT_EQ(ReadGenotypeText(ws, f.text, "p"), ReadResult::Read);
        EXPECT_EQ(CellTexts(ws.StringGrid2), f.pops);
        // Sample rows are numbered 1, 2, ... across all blocks, each bearing its block's name.
        const TextTable& s = ws.StringGrid1;
        for (int r = 1; r < s.rowCount(); ++r) EXPECT_EQ(s.cell(0, r), IntToStr(r));
    }
}

TEST(Reader, FixtureWithEmptyLinesAndClosingName) {
    Workspace ws;
    ASSERT_EQ(ReadGenotypeFile(ws, DataFile("empty_line_between_populations.txt")), ReadResult::Read);
    EXPECT_EQ(CellTexts(ws.StringGrid1), (Table{{"Zeile", "Population", "Probe", "L1"},
                                              {"1", "Nord", "1", "1111"},
                                              {"2", "Sued", "2", "2222"}}));
    EXPECT_EQ(CellTexts(ws.StringGrid2), (Table{{"Population", "Erste Zeile", "letzte Zeile"},
                                              {"Nord", "1", "1"},
                                              {"Nord", "2", "1"},
                                              {"Sued", "2", "2"},
                                              {"Schluss", "3", "2"}}));
}

// "Erste Zeile" of a block that never comes must not show up when the population
// table later grows (a grid may be enlarged by whoever displays it).
TEST(Reader, NoCellBelowTheLastPopulation) {
    Workspace ws;
    ASSERT_EQ(ReadGenotypeFile(ws, DataFile("two_populations.txt")), ReadResult::Read);
    ws.StringGrid2.setRowCount(10);
    for (int r = 3; r < 10; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(ws.StringGrid2.cell(c, r), "") << c << "," << r;
}

TEST(Reader, FileWithoutLoci) {
    Workspace ws;
    ASSERT_EQ(ReadGenotypeText(ws, FileText({"Dornaveltis", "T", "0", "Nord", "1", "2      xyz"}), "p"), ReadResult::Read);
    EXPECT_EQ(CellTexts(ws.StringGrid1), (Table{{"Zeile", "Population", "Probe"}, {"1", "Nord", "1"}, {"2", "Nord", "2"}}));
    EXPECT_EQ(ws.CheckListBox1.items, (std::vector<std::string>{"Alle"}));
    EXPECT_EQ(ws.LociNamen, (std::vector<std::string>{""}));
}

// --- View state, second file, failures ----------------------------------------------

TEST(Reader, SuccessfulReadSetsTheViewState) {
    Workspace ws;
    ws.RechenStand = kStructureCurrent;
    ws.viewState.analysisMenusEnabled = true;
    ws.viewState.upperPage = pages::AlleleStructure;
    ws.StringGrid5.setCell(1, 1, "0.50000");
    ws.AuswahlAnzahl = 3;
    ASSERT_EQ(ReadGenotypeText(ws, Contents(DataFile("two_populations.txt")), "/daten/nord.txt"), ReadResult::Read);
    EXPECT_EQ(ws.RechenStand, 0);
    EXPECT_FALSE(ws.viewState.analysisMenusEnabled);
    EXPECT_TRUE(ws.viewState.panel3Visible);
    EXPECT_TRUE(ws.viewState.lociFrameVisible);
    EXPECT_EQ(ws.viewState.upperPage, pages::General);
    EXPECT_EQ(ws.viewState.statusPath, "/daten/nord.txt");
    EXPECT_EQ(ws.StringGrid5.cell(1, 1), "");
    EXPECT_EQ(ws.StringGrid5.rowCount(), 2);
    EXPECT_EQ(ws.AuswahlAnzahl, 3);  // the selection waits for the next click

    OpenCancelled(ws);
    ws.RechenStand = 5;
    OpenCancelled(ws);
    EXPECT_EQ(ws.RechenStand, 0);
}

TEST(Reader, StatusPathIsAbsoluteAsGiven) {
    TempDir dir;
    const std::string path = dir.Write("a.txt", Contents(DataFile("two_populations.txt")));
    const std::string relativePath = fs::relative(path).string();
    const std::string detour = (dir.path() / "." / "a.txt").string();
    Workspace ws;
    ASSERT_EQ(ReadGenotypeFile(ws, relativePath), ReadResult::Read);
    EXPECT_EQ(ws.viewState.statusPath, fs::absolute(relativePath).string());
    ASSERT_EQ(ReadGenotypeFile(ws, detour), ReadResult::Read);
    EXPECT_EQ(ws.viewState.statusPath, detour);  // not made canonical
}

TEST(Reader, SecondFileLeavesNoTraceOfTheFirst) {
    Workspace ws;
    std::string first = FileText({"Dornaveltis", "T", "4", "A", "B", "C", "D", "Nord"});
    for (int i = 1; i <= 30; ++i) first += IntToStr(i) + "      1111 2222 3333 Langer Text\r\n";
    first += FileText({"Sued", "31     1111", "West", "32     4444"});
    ASSERT_EQ(ReadGenotypeText(ws, first, "p"), ReadResult::Read);
    for (TextTable* g : ws.grids()) g->setCell(2, 1, "Ergebnis");
    ws.StringGrid4.setColCount(8);
    ws.StringGrid4.setRowCount(9);
    ws.StringGrid4.setCell(7, 8, "0.12345");

    ASSERT_EQ(ReadGenotypeFile(ws, DataFile("two_populations.txt")), ReadResult::Read);
    EXPECT_EQ(CellTexts(ws.StringGrid1), kExampleSamples);
    EXPECT_EQ(CellTexts(ws.StringGrid2), kExamplePops);
    EXPECT_EQ(ws.CheckListBox1.count(), 3);
    EXPECT_EQ(ws.LociNamen.size(), 3u);
    for (int g = 2; g < 9; ++g) {
        const TextTable& t = *ws.grids()[g];
        for (int r = 0; r < t.rowCount(); ++r)
            for (int c = 0; c < t.colCount(); ++c) EXPECT_EQ(t.cell(c, r), "") << "StringGrid" << g + 1;
    }
    // Growing the tables brings nothing of the first file back.
    ws.StringGrid1.setColCount(7);
    ws.StringGrid1.setRowCount(40);
    ws.StringGrid2.setRowCount(5);
    for (int r = 4; r < 40; ++r)
        for (int c = 0; c < 7; ++c) EXPECT_EQ(ws.StringGrid1.cell(c, r), "");
    for (int c = 5; c < 7; ++c) EXPECT_EQ(ws.StringGrid1.cell(c, 1), "");
    EXPECT_EQ(ws.StringGrid2.cell(0, 3), "");
}

TEST(Reader, FailureInTheMiddleKeepsWhatWasWritten) {
    Workspace ws;
    ws.RechenStand = kStructureCurrent;
    EXPECT_THROW(
        {
            try {
                ReadGenotypeFile(ws, DataFile("sample_number_not_integer.txt"));
            } catch (const Error& f) {
                EXPECT_STREQ(f.what(), "'4 5' ist kein g\xfcltiger Integerwert");
                throw;
            }
        },
        Error);
    // Samples 1-3 and the spare row; Nord complete, Sued not yet counted.
    EXPECT_EQ(CellTexts(ws.StringGrid1), (Table{{"Zeile", "Population", "Probe", "L1", "L2"},
                                              {"1", "Nord", "1", "1111", "1112"},
                                              {"2", "Nord", "2", "1111", "1122"},
                                              {"3", "Sued", "3", "2222", "2222"},
                                              {"", "", "", "", ""}}));
    EXPECT_EQ(CellTexts(ws.StringGrid2), (Table{{"Population", "Erste Zeile", "letzte Zeile"}, {"Nord", "1", "2"}}));
    EXPECT_EQ(ws.CheckListBox1.items, (std::vector<std::string>{"L1", "L2"}));  // no "Alle"
    EXPECT_FALSE(ws.viewState.analysisMenusEnabled);
    EXPECT_FALSE(ws.viewState.panel3Visible);  // first file: the work area stays hidden
    EXPECT_FALSE(ws.viewState.lociFrameVisible);
    // The status bar names the file as read in part.
    EXPECT_EQ(ws.viewState.statusPath, DataFile("sample_number_not_integer.txt"));
    EXPECT_TRUE(ws.viewState.incomplete);
    EXPECT_EQ(ws.RechenStand, 0);

    // After a good file, a failing one disables the menus but leaves the work area as it
    // was; the status bar names the new file as read in part.
    Workspace ws2;
    ASSERT_EQ(ReadGenotypeText(ws2, Contents(DataFile("two_populations.txt")), "/erste.txt"), ReadResult::Read);
    ws2.viewState.analysisMenusEnabled = true;
    EXPECT_THROW(ReadGenotypeText(ws2, FileText({"Dornaveltis", "T", "x"}), "/zweite.txt"), Error);
    EXPECT_FALSE(ws2.viewState.analysisMenusEnabled);
    EXPECT_TRUE(ws2.viewState.panel3Visible);
    EXPECT_EQ(ws2.viewState.statusPath, "/zweite.txt");
    EXPECT_TRUE(ws2.viewState.incomplete);
    EXPECT_EQ(ws2.CheckListBox1.count(), 0);
    EXPECT_EQ(ws2.StringGrid1.cell(3, 1), "");
    EXPECT_EQ(ws2.StringGrid1.rowCount(), 2);
}

// Rejected files and files that cannot be opened change nothing at all.
TEST(Reader, InvalidOrUnopenableFilesChangeNothing) {
    Workspace ws;
    ASSERT_EQ(ReadGenotypeText(ws, Contents(DataFile("two_populations.txt")), "/erste.txt"), ReadResult::Read);
    ws.viewState.analysisMenusEnabled = true;
    ws.RechenStand = kStructureCurrent;
    const Table sampleTable = CellTexts(ws.StringGrid1);

    const std::string invalid[] = {
        "",
        "dornaveltis\r\nT\r\n0\r\n",
        "Dornaveltis \r\nT\r\n0\r\n",
        " Dornaveltis\r\nT\r\n0\r\n",
        "Dornaveltis\t\r\n",
        "\xef\xbb\xbf" "Dornaveltis\r\n",
        "Dornaveltis\nT\n0\n",
        "Dornavelti",
        "Dornaveltis\0\r\n"s,
        std::string(100000, '\0'),
    };
    for (const auto& text : invalid) {
        EXPECT_EQ(ReadGenotypeText(ws, text, "/neu.txt"), ReadResult::Invalid);
    }
    TempDir dir;
    struct Case {
        std::string path;
        const char* message;
    };
    const Case cases[] = {
        {(dir.path() / "fehlt.txt").string(), "Datei nicht gefunden"},
        {dir.path().string(), "Dateizugriff verweigert"},
        {"", "Ung\xfcltiger Dateiname"},
        {std::string(5000, 'a') + ".txt", "Ung\xfcltiger Dateiname"},
        {"a\0b.txt"s, "Ung\xfcltiger Dateiname"},
        {DataFile("two_populations.txt") + "/unter.txt", "E/A-Fehler 20"},  // not a directory
    };
    for (const auto& f : cases) {
        SCOPED_TRACE(f.message);
        try {
            ReadGenotypeFile(ws, f.path);
            ADD_FAILURE() << "no failure";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), f.message);
            EXPECT_EQ(e.place(), "Datei: " + f.path);  // the second line names the file
        }
    }
    EXPECT_EQ(ReadGenotypeFile(ws, DataFile("lf_only.txt")), ReadResult::Invalid);
    EXPECT_EQ(CellTexts(ws.StringGrid1), sampleTable);
    EXPECT_EQ(ws.CheckListBox1.count(), 3);
    EXPECT_TRUE(ws.viewState.analysisMenusEnabled);
    EXPECT_EQ(ws.RechenStand, kStructureCurrent);
    EXPECT_EQ(ws.viewState.statusPath, "/erste.txt");
}

// --- Hostile input ------------------------------------------------------------------

// Every prefix of a valid file, and random bytes after a valid head, read or stop with
// one of the reader's messages; nothing crashes or hangs.
TEST(Reader, TruncatedAndRandomFilesReadOrStopCleanly) {
    const std::string whole = Contents(DataFile("empty_line_between_populations.txt")) +
                             FileText({"1 2 3", "7      1234 5678", "-", "   9", "Z"});
    for (size_t l = 0; l <= whole.size(); ++l) {
        Workspace ws;
        try {
            ReadGenotypeText(ws, whole.substr(0, l), "p");
        } catch (const Error&) {
        }
        EXPECT_LE(ws.StringGrid1.rowCount(), 6);
    }
    std::mt19937 rng(11);
    const char alphabet[] = "0123456789 \t\r\n\x1axX-+abc\xe4\0";
    for (int i = 0; i < 3000; ++i) {
        std::string s = "Dornaveltis\r\n";
        const int len = static_cast<int>(rng() % 300);
        for (int j = 0; j < len; ++j)
            s += (i % 2) ? static_cast<char>(rng() % 256) : alphabet[rng() % (sizeof alphabet - 1)];
        Workspace ws;
        try {
            ReadGenotypeText(ws, s, "p");
        } catch (const Error& f) {
            const std::string m = f.what();
            EXPECT_TRUE(m.find("kein g\xfcltiger Integerwert") != std::string::npos ||
                        m == "Ung\xfcltige numerische Eingabe" ||
                        m.find("ist keine g\xfcltige Anzahl der Loci") != std::string::npos)
                << m;
        }
    }
}

// Lines many read blocks long: a 50 MB title or sample line is skipped without being
// held; locus and population names (8 MB here) are kept whole.
TEST(Reader, HugeLinesAreReadWhole) {
    const std::string huge(50u << 20, 'G');
    const std::string longText(8u << 20, 'G');
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"title", "Dornaveltis\r\n" + huge + "\r\n1\r\nA\r\nN\r\n1      1111\r\n"},
        {"locus name", "Dornaveltis\r\nT\r\n1\r\n" + longText + "\r\nN\r\n1      1111\r\n"},
        {"sample line", "Dornaveltis\r\nT\r\n1\r\nA\r\nN\r\n1      1111 " + huge + "\r\n"},
        {"population name", "Dornaveltis\r\nT\r\n1\r\nA\r\n" + longText + "\r\n1      1111\r\n"},
    };
    TempDir dir;
    for (const auto& f : cases) {
        SCOPED_TRACE(f.name);
        const std::string path = dir.Write("gross.txt", f.text);
        Workspace ws;
        ASSERT_EQ(ReadGenotypeFile(ws, path), ReadResult::Read);
        EXPECT_EQ(ws.StringGrid1.rowCount(), 2);
        EXPECT_EQ(ws.StringGrid1.cell(3, 1), "1111");
        EXPECT_EQ(ws.StringGrid1.cell(3, 0).size() + ws.StringGrid2.cell(0, 1).size() >= longText.size(),
                  std::string(f.name) == "locus name" || std::string(f.name) == "population name");
    }
}

// A small file must not make the tables huge: a genotype column left empty for many
// rows and then written, or a long population name copied into many rows, stops the
// reading with a message once the extra memory passes a bound set by the file's size.
TEST(Reader, SparseOrRepetitiveFilesCannotBlowUpTheTables) {
    // 40,000 loci, 1,000 samples without genotypes, then one sample with all of them:
    // 40 million stored cells (320 MB) for a file of 250 kB.
    const int n = 40000;
    std::string s = "Dornaveltis\r\nT\r\n" + IntToStr(n) + "\r\n" + std::string(n, '\r') + "N\r\n";
    for (int i = 1; i <= 1000; ++i) s += "1\r\n";
    std::string full = "2      ";
    for (int k = 0; k < n; ++k) full += "1111 ";
    s += full + "\r\n";
    Workspace ws;
    EXPECT_EQ(MessageOf(ws, s), "Zu viele leere Genotypfelder oder zu lange Populationsnamen (Zeile " +
                                  IntToStr(n + 1005) + ")");
    EXPECT_EQ(ws.StringGrid1.rowCount(), 1002);  // the refused sample left its row empty
    for (int c = 0; c < 10; ++c) EXPECT_EQ(ws.StringGrid1.cell(c, 1001), "");

    // The same when the genotypes were met before, many lines earlier (their codes are
    // then known while the full line is read): a first full sample, 4,100 without
    // genotypes, and the full one again.
    std::string u = "Dornaveltis\r\nT\r\n" + IntToStr(n) + "\r\n" + std::string(n, '\r') + "N\r\n" + full + "\r\n";
    for (int i = 1; i <= 4100; ++i) u += "1\r\n";
    u += full + "\r\n";
    EXPECT_EQ(MessageOf(ws, u), "Zu viele leere Genotypfelder oder zu lange Populationsnamen (Zeile " +
                                  IntToStr(n + 4106) + ")");

    // A 2 MB population name followed by 100 samples would be copied 100 times.
    std::string t = "Dornaveltis\r\nT\r\n1\r\nA\r\n" + std::string(2u << 20, 'P') + "\r\n";
    for (int i = 1; i <= 100; ++i) t += "1      1111\r\n";
    EXPECT_NE(MessageOf(ws, t).find("Zu viele leere Genotypfelder"), std::string::npos);
    // The same name with 2 samples reads.
    EXPECT_EQ(ReadGenotypeText(ws, t.substr(0, t.size() - 98 * 13), "p"), ReadResult::Read);
    EXPECT_EQ(ws.StringGrid1.rowCount(), 3);
}

TEST(Reader, ExampleFilesRead) {
    int files = 0;
    for (const auto& e : fs::directory_iterator(DV_EXAMPLES)) {
        if (e.path().extension() != ".txt") continue;
        SCOPED_TRACE(e.path().string());
        ++files;
        Workspace ws;
        ASSERT_EQ(ReadGenotypeFile(ws, e.path().string()), ReadResult::Read);
        EXPECT_GE(ws.populationCount(), 1);
        // Every population holds samples, and every genotype is four alleles or missing.
        for (int p = 1; p <= ws.populationCount(); ++p)
            EXPECT_LE(StrToInt(ws.StringGrid2.cell(1, p)), StrToInt(ws.StringGrid2.cell(2, p)));
        for (int r = 1; r < ws.StringGrid1.rowCount(); ++r)
            for (int c = 3; c < ws.StringGrid1.colCount(); ++c) {
                const std::string_view g = ws.StringGrid1.cell(c, r);
                EXPECT_TRUE(g == "xxxx" || (g.size() == 4 && g.find_first_not_of("0123456789") == g.npos)) << g;
            }
    }
    EXPECT_GE(files, 1);

    Workspace ws;
    ASSERT_EQ(ReadGenotypeFile(ws, std::string(DV_EXAMPLES) + "/kartoffel_linien.txt"), ReadResult::Read);
    EXPECT_EQ(ws.LociAnzahl, 12);
    EXPECT_EQ(ws.populationCount(), 5);
    EXPECT_EQ(ws.StringGrid1.rowCount(), 57);
    EXPECT_EQ(ws.StringGrid2.cell(0, 3), "Feldstation L\xfcneburg");  // Windows-1252
    EXPECT_EQ(ws.StringGrid2.cell(2, 5), "56");
}

}  // namespace
}  // namespace dv

namespace dv {
namespace {

// Sample lines are stored in batches whose common cells are coded ahead on two threads.
// Over several batches, with cells of every kind, short lines that leave gaps in their
// columns and texts met for the first time late in the file, every cell must still be the
// field of its line: up to five bytes from its place, trailing blanks and control bytes
// dropped.
TEST(Reader, CellsOfManyBatchesAreTheFieldsOfTheirLines) {
    const int L = 40;
    std::mt19937 rng(7);
    auto randomBelow = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const std::vector<std::string> rare = {" 123", "xxxx", "12345", "ab", "1 2", "    ", "0000 ", "9\t9"};
    std::string file = "Dornaveltis\r\nBatches\r\n" + std::to_string(L) + "\r\n";
    for (int l = 1; l <= L; ++l) file += "L" + std::to_string(l) + "\r\n";
    std::vector<std::string> lines;  // the sample lines, in table order
    for (int p = 1; p <= 3; ++p) {
        file += "Pop" + std::to_string(p) + "\r\n";
        for (int s = 0; s < 1800; ++s) {
            std::string z = std::to_string(lines.size() + 1);
            z.resize(7, ' ');
            for (int l = 0; l < L; ++l) {
                std::string g;
                const int kind = randomBelow(100);
                if (kind < 3) {
                    g = rare[static_cast<size_t>(randomBelow(static_cast<int>(rare.size())))];
                } else if (kind < 5 && lines.size() > 4000) {
                    g = "77" + std::to_string(10 + randomBelow(90));  // first met in a later batch
                } else {
                    for (int i = 0; i < 4; ++i) g += static_cast<char>('1' + randomBelow(3));
                }
                g.resize(5, ' ');
                z += g;
            }
            if (randomBelow(50) == 0) z.resize(7 + static_cast<size_t>(randomBelow(5 * L)));  // a short line
            if (randomBelow(50) == 0) z += "Rest";                                      // text after the last field
            file += z + "\r\n";
            lines.push_back(z);
        }
    }
    Workspace ws;
    ASSERT_EQ(ReadGenotypeText(ws, file, "batches.txt"), ReadResult::Read);
    ASSERT_EQ(ws.StringGrid1.rowCount(), static_cast<int>(lines.size()) + 1);
    int differing = 0;
    for (size_t r = 0; r < lines.size(); ++r) {
        const std::string& z = lines[r];
        for (int k = 1; k <= L; ++k) {
            const size_t start = 7 + 5 * static_cast<size_t>(k - 1);
            std::string field = start < z.size() ? z.substr(start, 5) : "";
            while (!field.empty() && static_cast<unsigned char>(field.back()) <= 32) field.pop_back();
            if (ws.StringGrid1.cell(k + 2, static_cast<int>(r) + 1) != field && ++differing <= 5)
                ADD_FAILURE() << "row " << r + 1 << ", locus " << k << ": '"
                              << ws.StringGrid1.cell(k + 2, static_cast<int>(r) + 1) << "' instead of '" << field << "'";
        }
    }
    EXPECT_EQ(differing, 0);

    // From a pipe the room of the codes grows as the rows come, so some batches find
    // their codes in a room of their own and others where the rows will stand: the same
    // table either way.
    Workspace fromPipe;
    ExpectReadFromPipe(fromPipe, file);
    EXPECT_EQ(CellTexts(fromPipe.StringGrid1), CellTexts(ws.StringGrid1));
}

}  // namespace
}  // namespace dv
