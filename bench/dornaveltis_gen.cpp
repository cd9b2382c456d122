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

int Usage() {
    std::fputs("usage: dornaveltis-gen P S L A [--missing FRACTION] [--seed N] > file.txt\n"
               "  P populations, S samples per population, L loci, A alleles (1..9)\n",
               stderr);
    return 2;
}

bool Number(const char* s, long long& v) {
    char* end = nullptr;
    v = std::strtoll(s, &end, 10);
    return *s && end && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    dv::bench::GenOptions o;
    long long numbers[4];
    int n = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--missing" || a == "--seed") && i + 1 < argc) {
            const char* value = argv[++i];
            char* end = nullptr;
            if (a == "--missing") {
                o.missing = std::strtod(value, &end);
            } else {
                o.seed = std::strtoull(value, &end, 10);
            }
            if (!*value || *end) return Usage();
        } else if (a == "-h" || a == "--help") {
            Usage();
            return 0;
        } else if (n < 4 && Number(argv[i], numbers[n])) {
            ++n;
        } else {
            return Usage();
        }
    }
    if (n != 4) return Usage();
    for (long long z : numbers)
        if (z < 0 || z > 100000000) return Usage();
    o.P = static_cast<int>(numbers[0]);
    o.S = static_cast<int>(numbers[1]);
    o.L = static_cast<int>(numbers[2]);
    o.A = static_cast<int>(numbers[3]);
    try {
        dv::bench::WriteGenotypes(stdout, o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dornaveltis-gen: %s\n", e.what());
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
