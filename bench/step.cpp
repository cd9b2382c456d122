// One analysis on one file, timed on its own: the best of several runs in one process,
// each on a fresh workspace (the file read, "Alle" ticked and the allelic structure
// computed first, untimed). For comparing two builds of one step, without the noise that
// a whole run of the command-line tool carries.
//   dornaveltis-step FILE STEP [RUNS]
//   STEP: read, allelic, diversity, heterozygosity, distance, differentiation (RUNS: 10)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "analyses/differentiation.h"
#include "analyses/distance.h"
#include "analyses/diversity.h"
#include "analyses/heterozygosity.h"
#include "analyses/structure.h"
#include "genotype_data/locus_selection.h"
#include "genotype_data/reader.h"
#include "genotype_data/workspace.h"

int main(int argc, char** argv) {
    const std::map<std::string, std::function<void(dv::Workspace&)>> steps = {
        {"allelic", dv::allelischeStruktur1Click},   {"diversity", dv::Diversitt1Click},
        {"heterozygosity", dv::Heterozygotie1Click}, {"distance", dv::GenAbstanddo1Click},
        {"differentiation", dv::GenDifferenzierungDj1Click}, {"read", nullptr}};
    const auto step = argc >= 3 ? steps.find(argv[2]) : steps.end();
    const int runs = argc >= 4 ? std::atoi(argv[3]) : 10;
    if (argc < 3 || argc > 4 || step == steps.end() || runs < 1) {
        std::fprintf(stderr, "usage: %s FILE STEP [RUNS]\n  STEP: read, allelic, diversity, heterozygosity, "
                             "distance, differentiation\n", argv[0]);
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); };
    double best = 0;
    for (int i = 0; i < runs; ++i) {
        dv::Workspace ws;
        auto t0 = Clock::now();
        if (dv::ReadGenotypeFile(ws, argv[1]) != dv::ReadResult::Read) {
            std::fprintf(stderr, "%s: Datei nicht g\xfcltig\n", argv[1]);
            return 1;
        }
        double elapsed = ms(t0);
        if (step->second) {
            ws.CheckListBox1.checked.back() = 1;
            dv::CheckListBox1Click(ws);
            dv::allelischeStruktur1Click(ws);
            t0 = Clock::now();
            step->second(ws);
            elapsed = ms(t0);
        }
        best = i == 0 ? elapsed : std::min(best, elapsed);
    }
    std::printf("%s %s: best of %d %.2f ms\n", argv[1], argv[2], runs, best);
    return 0;
}
