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

struct GenOptionen {
    int P = 4;               // populations
    int S = 20;              // samples per population
    int L = 100;             // loci
    int A = 6;               // alleles: the digits 1..A (A <= 9)
    double fehlend = 0.02;   // share of missing genotypes
    std::uint64_t seed = 1;
};

// A small, fast random number generator (splitmix64); the same seed gives the same file.
class Zufall {
public:
    explicit Zufall(std::uint64_t seed) : s_(seed) {}
    std::uint64_t operator()() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double gleich() { return static_cast<double>((*this)() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t s_;
};

// Writes the file to out. Throws std::invalid_argument for sizes it cannot write.
inline void ErzeugeGenotypen(std::FILE* out, const GenOptionen& o) {
    if (o.P < 0 || o.S < 0 || o.L < 0) throw std::invalid_argument("negative Anzahl");
    if (o.A < 1 || o.A > 9) throw std::invalid_argument("Allele: 1 bis 9");
    if (o.fehlend < 0 || o.fehlend > 1) throw std::invalid_argument("Anteil fehlender Genotypen: 0 bis 1");
    if (static_cast<std::int64_t>(o.P) * o.S > 9999999) throw std::invalid_argument("Probennummer hat 7 Stellen");
    Zufall z(o.seed);
    std::string puffer;
    puffer.reserve(1 << 20);
    auto spuelen = [&](bool immer) {
        if (!immer && puffer.size() < (1 << 20) - 64) return;
        if (!puffer.empty() && std::fwrite(puffer.data(), 1, puffer.size(), out) != puffer.size())
            throw std::runtime_error("Schreibfehler");
        puffer.clear();
    };
    puffer += "Dornaveltis\r\n";
    puffer += "Erzeugt: " + std::to_string(o.P) + " Populationen x " + std::to_string(o.S) + " Proben x " +
              std::to_string(o.L) + " Loci, Allele 1-" + std::to_string(o.A) + "\r\n";
    puffer += std::to_string(o.L) + "\r\n";
    for (int l = 1; l <= o.L; ++l) {
        puffer += "Locus" + std::to_string(l) + "\r\n";
        spuelen(false);
    }
    // Cumulative allele frequencies of one population at every locus, as 32-bit thresholds.
    std::vector<std::uint32_t> schwelle(static_cast<size_t>(o.L) * o.A);
    const std::uint64_t fehlendSchwelle = static_cast<std::uint64_t>(o.fehlend * 4294967296.0);
    int nummer = 0;
    for (int p = 1; p <= o.P; ++p) {
        for (int l = 0; l < o.L; ++l) {
            double w[9], summe = 0;
            for (int a = 0; a < o.A; ++a) {
                const double u = z.gleich();
                w[a] = 0.02 + u * u * u;  // a few common alleles, several rare ones
                summe += w[a];
            }
            double kum = 0;
            for (int a = 0; a < o.A; ++a) {
                kum += w[a] / summe;
                schwelle[static_cast<size_t>(l) * o.A + a] =
                    a + 1 == o.A ? 0xFFFFFFFFu : static_cast<std::uint32_t>(std::min(kum, 1.0) * 4294967295.0);
            }
        }
        puffer += "Population " + std::to_string(p) + "\r\n";
        for (int s = 0; s < o.S; ++s) {
            std::string nr = std::to_string(++nummer);
            nr.resize(7, ' ');
            puffer += nr;
            for (int l = 0; l < o.L; ++l) {
                const std::uint64_t r = z();
                if ((r & 0xFFFFFFFFu) < fehlendSchwelle) {
                    puffer += "xxxx ";
                } else {
                    char g[4];
                    const std::uint32_t* t = &schwelle[static_cast<size_t>(l) * o.A];
                    const std::uint64_t b1 = z(), b2 = z();
                    const std::uint32_t u[4] = {static_cast<std::uint32_t>(b1), static_cast<std::uint32_t>(b1 >> 32),
                                                static_cast<std::uint32_t>(b2), static_cast<std::uint32_t>(b2 >> 32)};
                    for (int i = 0; i < 4; ++i) {
                        int a = 0;
                        while (u[i] > t[a]) ++a;
                        g[i] = static_cast<char>('1' + a);
                    }
                    std::sort(g, g + 4);
                    puffer.append(g, 4);
                    puffer += ' ';
                }
                spuelen(false);
            }
            puffer += "\r\n";
        }
    }
    spuelen(true);
}

// One temporary folder per benchmark run, removed at its end; each size is generated
// once and then reused by every benchmark that asks for it.
class DatenOrdner {
public:
    static DatenOrdner& instanz() {
        static DatenOrdner o;
        return o;
    }
    std::string datei(const GenOptionen& o) {
        const auto key = std::make_tuple(o.P, o.S, o.L, o.A);
        auto it = dateien_.find(key);
        if (it != dateien_.end()) return it->second;
        std::string name = "p";
        name.append(std::to_string(o.P)).append("_s").append(std::to_string(o.S));
        name.append("_l").append(std::to_string(o.L)).append("_a").append(std::to_string(o.A)).append(".txt");
        const std::string pfad = (ordner_ / name).string();
        std::FILE* f = std::fopen(pfad.c_str(), "wb");
        if (!f) throw std::runtime_error("cannot write " + pfad);
        ErzeugeGenotypen(f, o);
        std::fclose(f);
        return dateien_[key] = pfad;
    }
    ~DatenOrdner() {
        std::error_code ec;
        std::filesystem::remove_all(ordner_, ec);
    }

private:
    DatenOrdner() {
        std::string muster = (std::filesystem::temp_directory_path() / "dornaveltis_bench_XXXXXX").string();
        if (!mkdtemp(muster.data())) throw std::runtime_error("mkdtemp");
        ordner_ = muster;
    }
    std::filesystem::path ordner_;
    std::map<std::tuple<int, int, int, int>, std::string> dateien_;
};

// The path of a generated file of that size (generated on first use).
inline std::string GenotypDatei(int P, int S, int L, int A = 6) {
    GenOptionen o;
    o.P = P;
    o.S = S;
    o.L = L;
    o.A = A;
    return DatenOrdner::instanz().datei(o);
}

// Sizes "PxSxL" separated by commas from an environment variable, or the defaults.
inline std::vector<std::array<int, 3>> GroessenAusUmgebung(const char* variable,
                                                           std::vector<std::array<int, 3>> vorgabe) {
    const char* v = std::getenv(variable);
    if (!v || !*v) return vorgabe;
    std::vector<std::array<int, 3>> g;
    std::string s = v;
    size_t start = 0;
    while (start <= s.size()) {
        const size_t ende = std::min(s.find(',', start), s.size());
        std::array<int, 3> a{};
        if (std::sscanf(s.substr(start, ende - start).c_str(), "%dx%dx%d", &a[0], &a[1], &a[2]) == 3) g.push_back(a);
        start = ende + 1;
    }
    return g.empty() ? vorgabe : g;
}

// Peak resident memory of the process so far, in MB.
inline double SpitzenSpeicherMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // ru_maxrss is in KB on Linux
}

}  // namespace dv::bench
