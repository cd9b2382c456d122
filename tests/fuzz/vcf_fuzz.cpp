// The VCF import on files built from the input: a header of 1 to 4 samples, then 1 to 8
// sites of 1 to 12 alleles, each sample's GT of 1 to 10 alleles with '/' or '|' between
// them, every allele an index within the site's, one beyond them or missing ('.'), GT
// first, second or not at all among the FORMAT keys, or lacking in a cell. Each file is
// imported as plain text, as text compressed with bgzip and as the BCF that htslib
// writes from it. Each time the import gives exactly the converted file and the warnings
// that the genotypes call for (a GT of four alleles, none missing, at a site of at most
// nine alleles: its indices plus 1; any other GT: xxxx, counted in a warning unless it is
// a single '.'; a site of more than nine alleles: left out, named in a warning), or fails
// with the one message they call for (an allele beyond the site's; no GT of four alleles
// at all); and the reader takes the converted file. With DV_FUZZ_SHOW_VCF set, the VCF
// built from each input is printed (to see what a crash file stands for).
#include <fuzzer/FuzzedDataProvider.h>
#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <htslib/hts_log.h>
#include <htslib/vcf.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "genotype_data/errors.h"
#include "genotype_data/reader.h"
#include "genotype_data/workspace.h"
#include "import/import.h"
#include "scratch_folder.h"

namespace {

using dv::import::MessageId;

constexpr int kMaxSamples = 4;
constexpr int kMaxSites = 8;
constexpr int kMaxAllelesMade = 12;  // more than the nine that can be coded
constexpr int kMaxPloidy = 10;
const char* const kAlleles[kMaxAllelesMade] = {"A", "C", "G", "T", "AC", "AG", "AT", "CA", "CG", "CT", "GA", "GC"};

// Where GT stands among a site's FORMAT keys.
enum class GtKey { Only, First, Second, None };
const char* const kFormatKeys[] = {"GT", "GT:DP", "DP:GT", "DP"};

struct Genotype {
    bool present = true;      // false: the cell lacks its GT (only where GT comes second)
    std::vector<int> alleles;  // -1 missing
    std::vector<char> separators;
};

struct Site {
    std::string name;  // its ID, or CHROM_POS for '.'
    std::string id;
    int pos = 0;
    int alleles = 1;
    GtKey gt = GtKey::Only;
    std::vector<Genotype> genotypes;
};

struct Made {
    int samples = 1;
    std::vector<Site> sites;
};

Made Build(FuzzedDataProvider& in) {
    Made m;
    m.samples = in.ConsumeIntegralInRange(1, kMaxSamples);
    const int sites = in.ConsumeIntegralInRange(1, kMaxSites);
    for (int k = 0; k < sites; ++k) {
        Site s;
        s.pos = 1 + 10 * k;
        const std::uint8_t idByte = in.ConsumeIntegral<std::uint8_t>();
        s.id = idByte & 1 ? "m" + std::to_string(k) : ".";
        s.name = s.id == "." ? "chr1_" + std::to_string(s.pos) : s.id;
        s.alleles = in.ConsumeIntegralInRange(1, kMaxAllelesMade);
        s.gt = static_cast<GtKey>((idByte >> 1) % 4);
        for (int j = 0; j < m.samples; ++j) {
            Genotype g;
            const std::uint8_t how = in.ConsumeIntegral<std::uint8_t>();
            g.present = !(s.gt == GtKey::Second && how == 0xFF);
            const int ploidy = 1 + how % kMaxPloidy;
            for (int a = 0; a < ploidy; ++a) {
                // Mostly an index within the site's alleles, now and then one beyond.
                const std::uint8_t b = in.ConsumeIntegral<std::uint8_t>();
                if ((b & 7) == 0)
                    g.alleles.push_back(-1);
                else if (b >= 0xFE)
                    g.alleles.push_back(s.alleles + (b & 1));
                else
                    g.alleles.push_back((b >> 3) % s.alleles);
                if (a > 0) g.separators.push_back(b & 0x80 ? '|' : '/');
            }
            s.genotypes.push_back(std::move(g));
        }
        m.sites.push_back(std::move(s));
    }
    return m;
}

std::string VcfText(const Made& m) {
    std::string t =
        "##fileformat=VCFv4.2\n##contig=<ID=chr1>\n"
        "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
        "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Read depth\">\n"
        "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
    for (int j = 0; j < m.samples; ++j) t += "\tS" + std::to_string(j + 1);
    t += '\n';
    for (const Site& s : m.sites) {
        t += "chr1\t" + std::to_string(s.pos) + '\t' + s.id + '\t' + kAlleles[0] + '\t';
        if (s.alleles == 1) t += '.';
        for (int a = 1; a < s.alleles; ++a) (t += a > 1 ? "," : "") += kAlleles[a];
        t += "\t.\t.\t.\t";
        t += kFormatKeys[static_cast<int>(s.gt)];
        for (const Genotype& g : s.genotypes) {
            t += '\t';
            std::string gt;
            for (std::size_t a = 0; a < g.alleles.size(); ++a) {
                if (a > 0) gt += g.separators[a - 1];
                gt += g.alleles[a] < 0 ? std::string(".") : std::to_string(g.alleles[a]);
            }
            switch (s.gt) {
                case GtKey::Only: t += gt; break;
                case GtKey::First: t += gt + ":7"; break;
                case GtKey::Second: t += g.present ? "7:" + gt : "7"; break;
                case GtKey::None: t += "7"; break;
            }
        }
        t += '\n';
    }
    return t;
}

// What the import of the file named fileName must give: the converted file and the
// warnings' beginnings, or the kind of its failure.
struct Expected {
    std::optional<MessageId> failure;
    std::string own;
    std::vector<std::string> warnings;
};

Expected Expect(const Made& m, const std::string& fileName) {
    Expected e;
    bool anyTetraploid = false;
    std::size_t otherPloidy = 0, tooMany = 0;
    std::vector<const Site*> kept;
    std::vector<std::string> codes(static_cast<std::size_t>(m.samples));  // per sample, the codes of the loci kept
    for (const Site& s : m.sites) {
        const bool keep = s.alleles <= 9;
        for (int j = 0; j < m.samples; ++j) {
            const Genotype& g = s.genotypes[static_cast<std::size_t>(j)];
            std::string code = "xxxx";
            if (s.gt != GtKey::None && g.present) {
                bool missing = false;
                for (int a : g.alleles) {
                    if (a >= s.alleles) {
                        e.failure = MessageId::AlleleIndex;
                        return e;
                    }
                    missing = missing || a < 0;
                }
                if (g.alleles.size() == 4) {
                    anyTetraploid = true;
                    if (!missing)
                        for (int i = 0; i < 4; ++i) code[static_cast<std::size_t>(i)] = static_cast<char>('1' + g.alleles[static_cast<std::size_t>(i)]);
                } else if (!(g.alleles.size() == 1 && missing) && keep) {
                    ++otherPloidy;
                }
            }
            if (keep) codes[static_cast<std::size_t>(j)] += code + " ";
        }
        if (keep)
            kept.push_back(&s);
        else
            ++tooMany;
    }
    if (!anyTetraploid) {
        e.failure = MessageId::NoTetraploid;
        return e;
    }
    e.own = "Dornaveltis\r\n" + fileName + "\r\n" + std::to_string(kept.size()) + "\r\n";
    for (const Site* s : kept) e.own += s->name + "\r\n";
    e.own += fileName.substr(0, fileName.find('.')) + "\r\n";
    for (int j = 0; j < m.samples; ++j) {
        std::string number = std::to_string(j + 1);
        e.own += std::string(7 - number.size(), ' ') + number + codes[static_cast<std::size_t>(j)] + "\r\n";
    }
    if (otherPloidy) e.warnings.push_back(std::to_string(otherPloidy) + " genotype(s) with another number of alleles than four");
    if (tooMany) e.warnings.push_back(std::to_string(tooMany) + " site(s) with more than nine alleles");
    return e;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) std::abort();
}

// The text VCF compressed with bgzip.
void WriteBgzf(const std::string& path, const std::string& text) {
    BGZF* f = bgzf_open(path.c_str(), "w");
    if (!f || bgzf_write(f, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || bgzf_close(f) != 0)
        std::abort();
}

// The text VCF at source rewritten as BCF by htslib; false where htslib does not take it
// (then there is no BCF to compare).
bool WriteBcf(const std::string& source, const std::string& path) {
    htsFile* in = hts_open(source.c_str(), "r");
    if (!in) return false;
    bcf_hdr_t* h = bcf_hdr_read(in);
    htsFile* out = h ? hts_open(path.c_str(), "wb") : nullptr;
    bool ok = out && bcf_hdr_write(out, h) == 0;
    bcf1_t* r = bcf_init();
    int got = 0;
    while (ok && (got = bcf_read(in, h, r)) == 0) ok = r->errcode == 0 && bcf_write(out, h, r) == 0;
    ok = ok && got == -1;
    bcf_destroy(r);
    if (out && hts_close(out) != 0) ok = false;
    if (h) bcf_hdr_destroy(h);
    hts_close(in);
    return ok;
}

[[noreturn]] void Differs(const char* form, const std::string& what, const std::string& got, const std::string& wanted,
                          const std::string& vcf) {
    std::fprintf(stderr, "%s VCF: %s\n--- got\n%s\n--- expected\n%s\n--- VCF\n%s\n", form, what.c_str(), got.c_str(),
                 wanted.c_str(), vcf.c_str());
    std::abort();
}

void Check(const char* form, const std::string& path, const Expected& e, const std::string& vcf) {
    dv::import::Imported im;
    try {
        im = dv::import::ImportFile(path, {});
    } catch (const dv::import::ImportError& x) {
        if (!e.failure || x.message().id != *e.failure)
            Differs(form, "failure", x.what(), e.failure ? "another failure" : e.own, vcf);
        return;
    }
    if (e.failure) Differs(form, "success", im.ownBytes, "a failure", vcf);
    if (im.format != dv::import::SourceFormat::Vcf) Differs(form, "format", dv::import::FormatName(im.format), "vcf", vcf);
    if (im.ownBytes != e.own) Differs(form, "converted file", im.ownBytes, e.own, vcf);
    const std::vector<std::string> warnings = im.warnings();
    bool warningsDiffer = warnings.size() != e.warnings.size();
    for (std::size_t i = 0; !warningsDiffer && i < e.warnings.size(); ++i)
        warningsDiffer = warnings[i].find(e.warnings[i]) == std::string::npos;
    if (warningsDiffer) {
        std::string got, wanted;
        for (const std::string& w : warnings) got += w + "\n";
        for (const std::string& w : e.warnings) wanted += w + "...\n";
        Differs(form, "warnings", got, wanted, vcf);
    }
    dv::Workspace ws;
    try {
        if (dv::ReadGenotypeText(ws, im.ownBytes, path) != dv::ReadResult::Read)
            Differs(form, "reading of the converted file", "not read", "read", vcf);
    } catch (const dv::Error& x) {
        Differs(form, "reading of the converted file", x.what(), "read", vcf);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string source = (dv::fuzz::ScratchFolder() / "source.vcf").string();
    static const std::string target = (dv::fuzz::ScratchFolder() / "sites.vcf").string();
    static const bool quiet = [] {
        hts_set_log_level(HTS_LOG_OFF);  // htslib's remarks on the files it rewrites
        return true;
    }();
    (void)quiet;
    FuzzedDataProvider in(data, size);
    const Made made = Build(in);
    const std::string vcf = VcfText(made);
    const Expected expected = Expect(made, "sites.vcf");
    if (std::getenv("DV_FUZZ_SHOW_VCF")) std::fprintf(stderr, "%s", vcf.c_str());

    WriteFile(target, vcf);
    Check("text", target, expected, vcf);
    WriteBgzf(target, vcf);
    Check("bgzip", target, expected, vcf);
    WriteFile(source, vcf);
    if (WriteBcf(source, target)) Check("BCF", target, expected, vcf);
    return 0;
}
