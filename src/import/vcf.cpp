// VCF and BCF (plain, gzip or BGZF), read with htslib: every site a locus, the GT of
// four alleles coded as the allele indices plus 1.
#include <htslib/hts_log.h>
#include <htslib/vcf.h>

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "import/importers.h"
#include "import/text_input.h"

namespace dv::import {
namespace {

constexpr int kMaxAlleles = 9;  // REF and eight ALT: the codes 1 to 9

struct HtsFileCloser {
    void operator()(htsFile* f) const { hts_close(f); }
};
struct HeaderCloser {
    void operator()(bcf_hdr_t* h) const { bcf_hdr_destroy(h); }
};
struct RecordCloser {
    void operator()(bcf1_t* r) const { bcf_destroy(r); }
};

// Why the header could not be read: a sample named twice, when the text shows one.
std::string HeaderFailure(const std::string& path) {
    bool compressed = false;
    std::string text;
    try {
        text = ReadWholeFile(path, compressed, 64 << 20);
    } catch (const ImportError&) {
        return path + ": the VCF header cannot be read";
    }
    Lines lines(text);
    std::string_view line;
    std::vector<std::string_view> f;
    while (lines.next(line)) {
        if (line.substr(0, 6) != "#CHROM") continue;
        SplitAt(line, '\t', f);
        std::unordered_set<std::string_view> seen;
        for (std::size_t i = 9; i < f.size(); ++i)
            if (!seen.insert(f[i]).second)
                return At(path, lines.number(), "sample '" + std::string(f[i]) + "' appears twice in the header");
        return At(path, lines.number(), "the VCF header cannot be read");
    }
    return path + ": no VCF header (the ## lines and the #CHROM line)";
}

std::string SiteName(const bcf_hdr_t* hdr, const bcf1_t* rec, std::size_t number) {
    return "site " + std::to_string(number) + " (" + bcf_seqname_safe(hdr, rec) + ":" + std::to_string(rec->pos + 1) + ")";
}

}  // namespace

RawData ReadVcf(const std::string& path) {
    hts_set_log_level(HTS_LOG_OFF);  // failures are reported by our own messages
    std::unique_ptr<htsFile, HtsFileCloser> fp(hts_open(path.c_str(), "r"));
    if (!fp) throw ImportError(path + ": cannot be opened as VCF or BCF");
    const htsFormat* format = hts_get_format(fp.get());
    if (format->format != vcf && format->format != bcf) throw ImportError(path + ": neither VCF nor BCF");
    if (format->compression == gzip) CheckGzipComplete(path);
    std::unique_ptr<bcf_hdr_t, HeaderCloser> hdr(bcf_hdr_read(fp.get()));
    if (!hdr) throw ImportError(HeaderFailure(path));
    const int S = bcf_hdr_nsamples(hdr.get());
    if (S <= 0) throw ImportError(path + ": the VCF file holds no samples");

    RawData raw;
    for (int s = 0; s < S; ++s) {
        raw.samples.emplace_back(hdr->samples[s]);
        CheckUtf8(raw.samples.back(), path, 0);
    }
    {
        std::unordered_set<std::string_view> seen;
        for (const std::string& s : raw.samples)
            if (!seen.insert(s).second) throw ImportError(path + ": sample '" + s + "' appears twice in the header");
    }
    raw.genotypes.samples = static_cast<std::size_t>(S);
    raw.genotypes.lociMajor = true;

    std::unique_ptr<bcf1_t, RecordCloser> rec(bcf_init());
    int32_t* gt = nullptr;
    int ngtArr = 0;
    struct GtBuffer {
        int32_t*& p;
        ~GtBuffer() { free(p); }
    } gtBuffer{gt};

    bool anyTetraploid = false;
    std::size_t otherPloidy = 0;
    std::size_t tooManyAlleles = 0;
    std::vector<std::string> tooManyNames;
    std::size_t site = 0;
    std::string codes;
    for (;;) {
        const int r = bcf_read(fp.get(), hdr.get(), rec.get());
        if (r == -1) break;
        if (r < 0 && rec->errcode == 0)
            throw ImportError(path + ": the data after site " + std::to_string(site) + " are damaged or cut off");
        ++site;
        if (r < 0 || rec->errcode)
            throw ImportError(path + ", " + SiteName(hdr.get(), rec.get(), site) +
                              ": the site cannot be read (htslib error code " + std::to_string(rec->errcode) + ")");
        bcf_unpack(rec.get(), BCF_UN_STR);
        const std::string where = SiteName(hdr.get(), rec.get(), site);
        const int nAllele = rec->n_allele;
        const std::string id = rec->d.id ? rec->d.id : ".";
        std::string name = id == "." ? std::string(bcf_seqname_safe(hdr.get(), rec.get())) + "_" + std::to_string(rec->pos + 1) : id;
        try {
            CheckUtf8(name, path, 0);
        } catch (const ImportError&) {
            throw ImportError(path + ", " + where + ": the name is not valid UTF-8");
        }
        const bool keep = nAllele <= kMaxAlleles;

        const int ngt = bcf_get_genotypes(hdr.get(), rec.get(), &gt, &ngtArr);
        codes.assign(4 * static_cast<std::size_t>(S), 'x');
        if (ngt > 0) {
            const int per = ngt / S;
            for (int s = 0; s < S; ++s) {
                const int32_t* a = gt + static_cast<std::ptrdiff_t>(s) * per;
                int n = 0;
                bool missing = false;
                char code[4];
                for (; n < per && a[n] != bcf_int32_vector_end; ++n) {
                    if (a[n] == bcf_int32_missing || bcf_gt_is_missing(a[n])) {
                        missing = true;
                        continue;
                    }
                    const int idx = bcf_gt_allele(a[n]);
                    if (idx < 0 || idx >= nAllele)
                        throw ImportError(path + ", " + where + ": sample '" + raw.samples[s] + "' has allele index " +
                                          std::to_string(idx) + ", the site has " + std::to_string(nAllele) + " alleles");
                    if (n < 4) code[n] = static_cast<char>('1' + idx);
                }
                if (n == 4) {
                    anyTetraploid = true;
                    if (!missing && keep) std::copy_n(code, 4, codes.data() + 4 * s);
                } else if (!(n == 1 && missing) && keep) {
                    ++otherPloidy;
                }
            }
        }
        if (!keep) {
            ++tooManyAlleles;
            if (tooManyNames.size() < 5) tooManyNames.push_back(name);
            continue;
        }
        raw.loci.push_back(name);
        raw.genotypes.codes += codes;
        for (int i = 0; i < nAllele; ++i) raw.legend.push_back({name, i + 1, rec->d.allele[i]});
    }
    if (site == 0) throw ImportError(path + ": the VCF file holds no sites");
    if (!anyTetraploid)
        throw ImportError(path + ": the file holds no tetraploid genotypes (no GT has four alleles); "
                                 "is it a diploid file?");
    raw.genotypes.loci = raw.loci.size();
    if (otherPloidy)
        raw.warnings.push_back(path + ": " + std::to_string(otherPloidy) +
                               " genotype(s) with another number of alleles than four were read as missing (xxxx)");
    if (tooManyAlleles) {
        std::string names;
        for (std::size_t i = 0; i < tooManyNames.size(); ++i) names += (i ? ", '" : "'") + tooManyNames[i] + "'";
        raw.warnings.push_back(path + ": " + std::to_string(tooManyAlleles) +
                               " site(s) with more than nine alleles cannot be coded and were left out: " + names +
                               (tooManyAlleles > 5 ? ", ..." : ""));
    }
    return raw;
}

}  // namespace dv::import
