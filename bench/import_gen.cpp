// dornaveltis-gen-import: writes an SNP dosage matrix or a tetraploid VCF with its
// population map, for trying the import and measuring it on large data.
//
//   dornaveltis-gen-import dosage MARKERS SAMPLES POPULATIONS DATA MAP [--seed N]
//   dornaveltis-gen-import vcf SITES SAMPLES POPULATIONS DATA MAP [--seed N]
//
// Samples are spread over the populations in turn (named after potato varieties), each
// population with allele frequencies of its own around those of the marker; 2 % of the
// genotypes are missing. The dosage matrix is tab-separated with Chrom and Position
// columns; the VCF has GT:DP, every tenth site three alleles, and IDs on every other site.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const kVarieties[] = {"Agria",   "Belana",  "Laura",       "Innovator", "Desiree", "Marabel",
                                  "Gala",    "Jelly",   "Solist",      "Annabelle", "Nicola",  "Bintje",
                                  "Cilena",  "Linda",   "Sieglinde",   "Granola",   "Fontane", "Lady_Rosetta",
                                  "Saturna", "Melody"};
constexpr int kVarietyCount = sizeof kVarieties / sizeof kVarieties[0];

int Usage() {
    std::fputs("usage: dornaveltis-gen-import dosage|vcf MARKERS SAMPLES POPULATIONS DATA MAP [--seed N]\n", stderr);
    return 2;
}

std::string Population(int p) {
    std::string name = kVarieties[p % kVarietyCount];
    if (p >= kVarietyCount) name += "_" + std::to_string(p / kVarietyCount + 1);
    return name;
}

// Sample s belongs to population s % P and is its (s / P + 1)-th sample.
std::string Sample(int s, int P) {
    char n[16];
    std::snprintf(n, sizeof n, "_%03d", s / P + 1);
    return Population(s % P) + n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7 && argc != 9) return Usage();
    const std::string kind = argv[1];
    const long markers = std::atol(argv[2]), samples = std::atol(argv[3]), pops = std::atol(argv[4]);
    unsigned long seed = 7;
    if (argc == 9) {
        if (std::string(argv[7]) != "--seed") return Usage();
        seed = std::strtoul(argv[8], nullptr, 10);
    }
    if ((kind != "dosage" && kind != "vcf") || markers < 1 || samples < 1 || pops < 1 || pops > samples) return Usage();
    const int P = static_cast<int>(pops), S = static_cast<int>(samples);

    std::FILE* map = std::fopen(argv[6], "wb");
    std::FILE* out = std::fopen(argv[5], "wb");
    if (!map || !out) {
        std::perror("dornaveltis-gen-import");
        return 1;
    }
    std::fputs("sample\tpopulation\n", map);
    for (int s = 0; s < S; ++s) std::fprintf(map, "%s\t%s\n", Sample(s, P).c_str(), Population(s % P).c_str());

    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> uni(0.0, 1.0);
    std::vector<double> freq(static_cast<size_t>(P));
    // Frequencies of one marker: a common value and a population's drift around it.
    auto drawFrequencies = [&] {
        const double base = 0.05 + 0.9 * uni(rng);
        for (double& f : freq) f = std::min(0.99, std::max(0.01, base + 0.2 * (uni(rng) - 0.5)));
    };
    auto copies = [&](double f) {
        int d = 0;
        for (int c = 0; c < 4; ++c) d += uni(rng) < f;
        return d;
    };

    std::string line;
    if (kind == "dosage") {
        line = "marker\tChrom\tPosition";
        for (int s = 0; s < S; ++s) line += "\t" + Sample(s, P);
        line += "\n";
        std::fputs(line.c_str(), out);
        long pos = 0;
        for (long m = 0; m < markers; ++m) {
            drawFrequencies();
            const int chrom = static_cast<int>(m * 12 / markers) + 1;
            pos = (m * 12 % markers < 12) ? 10000 : pos + 1000 + static_cast<long>(uni(rng) * 50000);
            char head[64];
            std::snprintf(head, sizeof head, "PotSNP%06ld\tchr%02d\t%ld", m + 1, chrom, pos);
            line = head;
            for (int s = 0; s < S; ++s) {
                line += '\t';
                if (uni(rng) < 0.02)
                    line += "NA";
                else
                    line += static_cast<char>('0' + copies(freq[static_cast<size_t>(s % P)]));
            }
            line += '\n';
            std::fputs(line.c_str(), out);
        }
    } else {
        std::fputs("##fileformat=VCFv4.2\n##source=dornaveltis-gen-import\n", out);
        for (int c = 1; c <= 12; ++c) std::fprintf(out, "##contig=<ID=chr%02d>\n", c);
        std::fputs("##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                   "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Read depth\">\n",
                   out);
        line = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
        for (int s = 0; s < S; ++s) line += "\t" + Sample(s, P);
        line += "\n";
        std::fputs(line.c_str(), out);
        const char bases[] = "ACGT";
        long pos = 0;
        int lastChrom = 0;
        for (long m = 0; m < markers; ++m) {
            drawFrequencies();
            const int chrom = static_cast<int>(m * 12 / markers) + 1;
            pos = chrom != lastChrom ? 5000 : pos + 200 + static_cast<long>(uni(rng) * 20000);
            lastChrom = chrom;
            const int ref = static_cast<int>(uni(rng) * 4);
            const bool three = m % 10 == 9;
            std::string old(1, bases[(ref + 1) % 4]);
            if (three) old += std::string(",") + bases[(ref + 2) % 4];
            char head[128];
            if (m % 2 == 0)
                std::snprintf(head, sizeof head, "chr%02d\t%ld\tst%07ld\t%c\t%s\t50\tPASS\t.\tGT:DP", chrom, pos, m + 1,
                              bases[ref], old.c_str());
            else
                std::snprintf(head, sizeof head, "chr%02d\t%ld\t.\t%c\t%s\t50\tPASS\t.\tGT:DP", chrom, pos, bases[ref],
                              old.c_str());
            line = head;
            for (int s = 0; s < S; ++s) {
                line += '\t';
                if (uni(rng) < 0.02) {
                    line += "./././.:0";
                    continue;
                }
                const double f = freq[static_cast<size_t>(s % P)];
                for (int c = 0; c < 4; ++c) {
                    if (c) line += '/';
                    const double u = uni(rng);
                    line += u < f ? (three && u < f / 3 ? '2' : '1') : '0';
                }
                line += ':' + std::to_string(8 + static_cast<int>(uni(rng) * 40));
            }
            line += '\n';
            std::fputs(line.c_str(), out);
        }
    }
    const bool ok = std::fclose(out) == 0 && std::fclose(map) == 0;
    return ok ? 0 : 1;
}
