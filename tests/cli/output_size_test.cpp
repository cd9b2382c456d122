// The grid layout's text checked against the room where it goes, before the analysis that
// would make it is run: a file may not outgrow the file size limit nor its disk, while a
// device or a pipe takes the text row by row as it is written.
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "genotype_data/memory_budget.h"

namespace {

// 20,000 populations of one sample each, a file of 420 kB: 199,990,000 pairs.
std::string ManySmallPopulations() {
    std::string text = "Dornaveltis\r\nT\r\n1\r\nA\r\n";
    for (int i = 0; i < 20000; ++i) text += "P" + std::to_string(100000 + i).substr(1) + "\r\n1      1111\r\n";
    return text;
}

// The refusal of the distance where a file may still grow by room.
std::string DistanceRefused(const std::string& room) {
    return "distance: Ergebnis zu gro\xc3\x9f: 199.990.000 Populationspaare \xc3\x97 1 Locus (mindestens 4,4 GB Text) "
           "\xc3\xbc" "bersteigen die erlaubte Dateigr\xc3\xb6\xc3\x9f" "e (" + room + ")\n";
}

// Under a file size limit of 512 KiB (and memory enough for the results, whatever the
// machine has) the distance's grid is refused with its size before it is computed, in a
// folder of files and on standard output alike; the diversity's grid before it is written.
TEST_F(Cli, GridTextPastTheFileSizeLimitIsRefusedBeforeTheAnalysis) {
    const std::string file = File("viele.txt", ManySmallPopulations());
    ASSERT_EQ(fs::file_size(file), 420022u);
    const std::vector<std::string> args = {"analyse", file, "--only", "diversity,distance", "--format", "tsv",
                                           "--max-memory", "64G"};
    const fs::path out = dir_ / "out";
    std::vector<std::string> toFolder = args;
    toFolder.insert(toFolder.end(), {"--output-dir", out.string()});
    const RunResult folder = Run(toFolder, "ulimit -f 1024");
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, DistanceRefused("524,3 kB"));  // each grid a file of its own
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"diversity.tsv"});
    EXPECT_EQ(ReadAll(out / "diversity.tsv").rfind("Population\tMittelwert\tA\nP00000\t", 0), 0u);

    const RunResult standardOutput = Run(args, "ulimit -f 1024");
    EXPECT_EQ(standardOutput.status, 1);
    // The one file holds the diversity's grid already: the room is what is left.
    ASSERT_EQ(standardOutput.out.rfind("## diversity 3 20001\n", 0), 0u);
    EXPECT_EQ(standardOutput.err, DistanceRefused(dv::SizeText(524288 - standardOutput.out.size())));
    EXPECT_EQ(standardOutput.out.find("## distance"), std::string::npos);
}

// A device takes the text as it comes: no file size limit bounds it.
TEST_F(Cli, GridTextToADeviceIsNotBounded) {
    const std::string file =
        File("drei.txt", "Dornaveltis\r\nT\r\n2\r\nA\r\nB\r\nNord\r\n1      1122 1234\r\nSued\r\n2      1212 1234\r\n"
                         "Ost\r\n3      3333 1234\r\n");
    const RunResult r = Run({"analyse", file, "--format", "tsv"}, "ulimit -f 1; exec >/dev/null");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

}  // namespace
