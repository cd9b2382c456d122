// dornaveltis-gen: writes a genotype data file of the requested size to standard output,
// for trying the program and the benchmarks on large data.
//
//   dornaveltis-gen P S L A [--missing FRACTION] [--seed N] > file.txt
//
// P populations of S samples each, L loci, alleles drawn from the digits 1..A (A <= 9),
// a share FRACTION of missing genotypes "xxxx" (default 0.02), CR LF line ends.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "bench_support.h"

namespace {

int Gebrauch() {
    std::fputs("usage: dornaveltis-gen P S L A [--missing FRACTION] [--seed N] > file.txt\n"
               "  P populations, S samples per population, L loci, A alleles (1..9)\n",
               stderr);
    return 2;
}

bool Zahl(const char* s, long long& v) {
    char* ende = nullptr;
    v = std::strtoll(s, &ende, 10);
    return *s && ende && *ende == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    dv::bench::GenOptionen o;
    long long zahlen[4];
    int n = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--missing" || a == "--seed") && i + 1 < argc) {
            const char* wert = argv[++i];
            char* ende = nullptr;
            if (a == "--missing") {
                o.fehlend = std::strtod(wert, &ende);
            } else {
                o.seed = std::strtoull(wert, &ende, 10);
            }
            if (!*wert || *ende) return Gebrauch();
        } else if (a == "-h" || a == "--help") {
            Gebrauch();
            return 0;
        } else if (n < 4 && Zahl(argv[i], zahlen[n])) {
            ++n;
        } else {
            return Gebrauch();
        }
    }
    if (n != 4) return Gebrauch();
    for (long long z : zahlen)
        if (z < 0 || z > 100000000) return Gebrauch();
    o.P = static_cast<int>(zahlen[0]);
    o.S = static_cast<int>(zahlen[1]);
    o.L = static_cast<int>(zahlen[2]);
    o.A = static_cast<int>(zahlen[3]);
    try {
        dv::bench::ErzeugeGenotypen(stdout, o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dornaveltis-gen: %s\n", e.what());
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
