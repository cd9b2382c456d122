#pragma once
// Shared by the benchmarks and by dornaveltis-gen: writes genotype data files of any
// size in the program's fixed-column format, keeps generated files in one temporary
// folder per run, reads sizes from the environment and reports peak memory.
//
// A generated file: P populations of S samples each, L loci, alleles drawn from the
// digits 1..A with frequencies that differ between populations and loci (so that the
// analyses meet varied data), a share of missing genotypes "xxxx", CR LF line ends.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace dv::bench {

struct GenOptions {
    int P = 4;               // populations
    int S = 20;              // samples per population
    int L = 100;             // loci
    int A = 6;               // alleles: the digits 1..A (A <= 9)
    double missing = 0.02;   // share of missing genotypes
    std::uint64_t seed = 1;
};

// A small, fast random number generator (splitmix64); the same seed gives the same file.
class SplitMix {
public:
    explicit SplitMix(std::uint64_t seed) : s_(seed) {}
    std::uint64_t operator()() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double uniform() { return static_cast<double>((*this)() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t s_;
};

// Writes the file to out. Throws std::invalid_argument for sizes it cannot write.
inline void WriteGenotypes(std::FILE* out, const GenOptions& o) {
    if (o.P < 0 || o.S < 0 || o.L < 0) throw std::invalid_argument("negative Anzahl");
    if (o.A < 1 || o.A > 9) throw std::invalid_argument("Allele: 1 bis 9");
    if (o.missing < 0 || o.missing > 1) throw std::invalid_argument("Anteil fehlender Genotypen: 0 bis 1");
    if (static_cast<std::int64_t>(o.P) * o.S > 9999999) throw std::invalid_argument("Probennummer hat 7 Stellen");
    SplitMix z(o.seed);
    std::string buffer;
    buffer.reserve(1 << 20);
    auto flush = [&](bool always) {
        if (!always && buffer.size() < (1 << 20) - 64) return;
        if (!buffer.empty() && std::fwrite(buffer.data(), 1, buffer.size(), out) != buffer.size())
            throw std::runtime_error("Schreibfehler");
        buffer.clear();
    };
    buffer += "Dornaveltis\r\n";
    buffer += "Erzeugt: " + std::to_string(o.P) + " Populationen x " + std::to_string(o.S) + " Proben x " +
              std::to_string(o.L) + " Loci, Allele 1-" + std::to_string(o.A) + "\r\n";
    buffer += std::to_string(o.L) + "\r\n";
    for (int l = 1; l <= o.L; ++l) {
        buffer += "Locus" + std::to_string(l) + "\r\n";
        flush(false);
    }
    // Cumulative allele frequencies of one population at every locus, as 32-bit thresholds.
    std::vector<std::uint32_t> thresholds(static_cast<size_t>(o.L) * o.A);
    const std::uint64_t missingThreshold = static_cast<std::uint64_t>(o.missing * 4294967296.0);
    int sampleNumber = 0;
    for (int p = 1; p <= o.P; ++p) {
        for (int l = 0; l < o.L; ++l) {
            double w[9], sum = 0;
            for (int a = 0; a < o.A; ++a) {
                const double u = z.uniform();
                w[a] = 0.02 + u * u * u;  // a few common alleles, several rare ones
                sum += w[a];
            }
            double cumulative = 0;
            for (int a = 0; a < o.A; ++a) {
                cumulative += w[a] / sum;
                thresholds[static_cast<size_t>(l) * o.A + a] =
                    a + 1 == o.A ? 0xFFFFFFFFu : static_cast<std::uint32_t>(std::min(cumulative, 1.0) * 4294967295.0);
            }
        }
        buffer += "Population " + std::to_string(p) + "\r\n";
        for (int s = 0; s < o.S; ++s) {
            std::string numberText = std::to_string(++sampleNumber);
            numberText.resize(7, ' ');
            buffer += numberText;
            for (int l = 0; l < o.L; ++l) {
                const std::uint64_t r = z();
                if ((r & 0xFFFFFFFFu) < missingThreshold) {
                    buffer += "xxxx ";
                } else {
                    char g[4];
                    const std::uint32_t* t = &thresholds[static_cast<size_t>(l) * o.A];
                    const std::uint64_t b1 = z(), b2 = z();
                    const std::uint32_t u[4] = {static_cast<std::uint32_t>(b1), static_cast<std::uint32_t>(b1 >> 32),
                                                static_cast<std::uint32_t>(b2), static_cast<std::uint32_t>(b2 >> 32)};
                    for (int i = 0; i < 4; ++i) {
                        int a = 0;
                        while (u[i] > t[a]) ++a;
                        g[i] = static_cast<char>('1' + a);
                    }
                    std::sort(g, g + 4);
                    buffer.append(g, 4);
                    buffer += ' ';
                }
                flush(false);
            }
            buffer += "\r\n";
        }
    }
    flush(true);
}

// One temporary folder per benchmark run, removed at its end; each size is generated
// once and then reused by every benchmark that asks for it.
class DataFolder {
public:
    static DataFolder& instance() {
        static DataFolder o;
        return o;
    }
    std::string file(const GenOptions& o) {
        const auto key = std::make_tuple(o.P, o.S, o.L, o.A);
        auto it = files_.find(key);
        if (it != files_.end()) return it->second;
        std::string name = "p";
        name.append(std::to_string(o.P)).append("_s").append(std::to_string(o.S));
        name.append("_l").append(std::to_string(o.L)).append("_a").append(std::to_string(o.A)).append(".txt");
        const std::string path = (folder_ / name).string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) throw std::runtime_error("cannot write " + path);
        WriteGenotypes(f, o);
        std::fclose(f);
        return files_[key] = path;
    }
    ~DataFolder() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

private:
    DataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dornaveltis_bench_XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        folder_ = pattern;
    }
    std::filesystem::path folder_;
    std::map<std::tuple<int, int, int, int>, std::string> files_;
};

// The path of a generated file of that size (generated on first use).
inline std::string GenotypeFile(int P, int S, int L, int A = 6) {
    GenOptions o;
    o.P = P;
    o.S = S;
    o.L = L;
    o.A = A;
    return DataFolder::instance().file(o);
}

// Sizes "PxSxL" separated by commas from an environment variable, or the defaults.
inline std::vector<std::array<int, 3>> SizesFromEnvironment(const char* variable,
                                                           std::vector<std::array<int, 3>> defaults) {
    const char* v = std::getenv(variable);
    if (!v || !*v) return defaults;
    std::vector<std::array<int, 3>> g;
    std::string s = v;
    size_t start = 0;
    while (start <= s.size()) {
        const size_t end = std::min(s.find(',', start), s.size());
        std::array<int, 3> a{};
        if (std::sscanf(s.substr(start, end - start).c_str(), "%dx%dx%d", &a[0], &a[1], &a[2]) == 3) g.push_back(a);
        start = end + 1;
    }
    return g.empty() ? defaults : g;
}

// Peak resident memory of the process so far, in MB.
inline double PeakResidentMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // ru_maxrss is in KB on Linux
}

}  // namespace dv::bench
