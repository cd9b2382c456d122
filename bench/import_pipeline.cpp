// The import of one file in a fresh process, step by step, with the time and the peak
// memory of each step:
//   dornaveltis-import-pipeline FILE [--popmap MAP] [--from F] [--samples-in-rows]
//       convert the file in memory, then read the converted bytes (as the CLI does)
//   dornaveltis-import-pipeline --own FILE
//       read a file of the own format twice (the measure the import is held to)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "genotype_data/reader.h"
#include "genotype_data/workspace.h"
#include "import/import.h"

namespace {

double PeakMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Processor time of this process so far (user + system), in seconds: on a busy machine a
// fairer measure than the wall clock.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double Step(const char* name, const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = CpuSeconds();
    f();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double c = CpuSeconds() - c0;
    std::printf("%-24s %8.3f s   cpu %8.3f s   peak %7.1f MB\n", name, s, c, PeakMB());
    return c;
}

int Usage() {
    std::fputs("usage: dornaveltis-import-pipeline FILE [--popmap MAP] [--from F] [--samples-in-rows]\n"
               "       dornaveltis-import-pipeline --own FILE\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    try {
        if (std::strcmp(argv[1], "--own") == 0) {
            if (argc != 3) return Usage();
            double total = 0;
            {
                dv::Workspace ws;
                total += Step("read own file", [&] { dv::ReadGenotypeFile(ws, argv[2]); });
            }
            dv::Workspace ws;
            total += Step("read own file again", [&] { dv::ReadGenotypeFile(ws, argv[2]); });
            std::printf("%-24s cpu %8.3f s\n", "total (twice)", total);
            return 0;
        }
        dv::import::ImportOptions o;
        for (int i = 2; i < argc; ++i) {
            const std::string a = argv[i];
            if (a == "--popmap" && i + 1 < argc) {
                o.popmap = argv[++i];
            } else if (a == "--from" && i + 1 < argc) {
                o.from = dv::import::FormatFromName(argv[++i]);
                if (!o.from) return Usage();
            } else if (a == "--samples-in-rows") {
                o.samplesInRows = true;
            } else {
                return Usage();
            }
        }
        dv::import::Imported im;
        double total = Step("convert in memory", [&] { im = dv::import::ImportFile(argv[1], o); });
        dv::Workspace ws;
        total += Step("read converted bytes", [&] { dv::ReadGenotypeText(ws, im.ownBytes, argv[1]); });
        std::printf("%-24s cpu %8.3f s   (%zu bytes converted, %d loci, %d samples)\n", "total", total,
                    im.ownBytes.size(), ws.LociAnzahl, ws.StringGrid1.rowCount() - 1);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
