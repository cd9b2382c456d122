// VCF and BCF (plain, gzip or BGZF), read with htslib: every site a locus, the GT of
// four alleles coded as the allele indices plus 1. htslib reads the file, its
// compression and its header; the records of a BCF are decoded by htslib, the lines of a
// text VCF are split here, where only CHROM, POS, ID, REF, ALT, FORMAT and each sample's GT
// are looked at (a full parse of every FORMAT field costs several times more).
#include <htslib/bgzf.h>
#include <htslib/hts_log.h>
#include <htslib/kstring.h>
#include <htslib/vcf.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_set>

#include "import/importers.h"
#include "import/text_input.h"

namespace dv::import {
namespace {

// A code is one character, made by adding the allele index to '1': index 0 (REF) gives '1' and
// index 8 gives '9'. A tenth allele would get the character after '9', so a higher limit needs
// another coding.
constexpr int kMaxAlleles = 9;  // REF and eight ALT: the codes 1 to 9

// unique_ptr calls its deleter only for a non-null pointer, so the closers need no test of their
// own. They also release the handles when an ImportError leaves a function half way.
struct HtsFileCloser {
    void operator()(htsFile* f) const { hts_close(f); }
};
struct HeaderCloser {
    void operator()(bcf_hdr_t* h) const { bcf_hdr_destroy(h); }
};
struct RecordCloser {
    void operator()(bcf1_t* r) const { bcf_destroy(r); }
};

// The place of a site in messages: its line (0 in a BCF), number and CHROM:POS; the file
// is added when a message is made.
MessagePlace SitePlace(std::size_t line, std::size_t number, std::string chromPos) {
    MessagePlace p;
    p.line = line;
    p.site = number;
    p.siteName = std::move(chromPos);
    return p;
}

Message AtSite(const std::string& path, const MessagePlace& place, MessageId id, std::vector<std::string> args = {}) {
    Message m;
    m.place = place;
    m.place.file = path;
    m.id = id;
    m.args = std::move(args);
    return m;
}

std::string Count(std::size_t n) { return std::to_string(n); }


// The sites as they come, whoever decoded them: the codes of every sample, the counts
// for the warnings and the refusal of a file without tetraploid genotypes.
class SiteCollector {
public:
    // raw.samples must be filled before this runs, since S_ and the four characters per sample in
    // codes_ are sized from it once. raw and path are held by reference and must outlive the
    // collector. The order for a site is begin(), genotype() for the samples that have one, end();
    // finish() follows the last site.
    SiteCollector(RawData& raw, const std::string& path)
        : raw_(raw), path_(path), S_(raw.samples.size()), codes_(4 * S_, 'x') {}

    // Starts a site: its name and its alleles (REF first).
    void begin(std::string name, std::vector<std::string> alleles, MessagePlace where) {
        ++site_;
        name_ = std::move(name);
        alleles_ = std::move(alleles);
        where_ = std::move(where);
        keep_ = alleles_.size() <= static_cast<std::size_t>(kMaxAlleles);
        std::fill(codes_.begin(), codes_.end(), 'x');
        try {
            CheckUtf8(name_, path_, 0);
        } catch (const ImportError&) {
            throw ImportError(AtSite(path_, where_, MessageId::SiteNameNotUtf8));
        }
    }
    // One sample's GT: n alleles, idx the indices of the first four (-1 missing); of more
    // than four, the fourth is the largest index from the fourth on, so that it is checked.
    void genotype(std::size_t sample, int n, const int* idx) {
        bool missing = false;
        for (int i = 0; i < std::min(n, 4); ++i) {
            const int a = idx[i];
            if (a < 0) {
                missing = true;
            } else if (a >= static_cast<int>(alleles_.size())) {
                refuseIndex(sample, std::to_string(a));
            }
        }
        if (n == 4) {
            anyTetraploid_ = true;
            if (!missing && keep_)
                for (int i = 0; i < 4; ++i) codes_[4 * sample + static_cast<std::size_t>(i)] = static_cast<char>('1' + idx[i]);
        } else if (!(n == 1 && missing) && keep_) {
            ++otherPloidy_;
        }
    }
    // Refuses a sample's allele index beyond the site's alleles, given as its digits.
    [[noreturn]] void refuseIndex(std::size_t sample, std::string index) const {
        throw ImportError(
            AtSite(path_, where_, MessageId::AlleleIndex, {raw_.samples[sample], std::move(index), Count(alleles_.size())}));
    }
    void end() {
        if (!keep_) {
            ++tooMany_;
            if (tooManyNames_.size() < 5) tooManyNames_.push_back(name_);
            return;
        }
        raw_.genotypes.codes += codes_;
        for (std::size_t i = 0; i < alleles_.size(); ++i) raw_.legend.push_back({name_, static_cast<int>(i) + 1, alleles_[i]});
        raw_.loci.push_back(std::move(name_));
    }
    std::size_t sites() const { return site_; }
    const std::string& sample(std::size_t s) const { return raw_.samples[s]; }

    void finish() {
        if (site_ == 0) throw ImportError(In(path_, MessageId::NoSites));
        if (!anyTetraploid_) throw ImportError(In(path_, MessageId::NoTetraploid));
        raw_.genotypes.loci = raw_.loci.size();
        if (otherPloidy_)
            raw_.warnings.push_back(In(path_, MessageId::OtherPloidy, {Count(otherPloidy_)}));
        if (tooMany_) {
            Message m = In(path_, MessageId::SitesTooManyAlleles, {Count(tooMany_)});
            m.names = tooManyNames_;
            m.total = tooMany_;
            raw_.warnings.push_back(std::move(m));
        }
    }

private:
    RawData& raw_;
    const std::string& path_;
    std::size_t S_;
    std::string codes_;
    std::string name_;
    MessagePlace where_;
    std::vector<std::string> alleles_;
    // Set by begin() for the current site and read by genotype() and end().
    bool keep_ = true;
    bool anyTetraploid_ = false;
    std::size_t site_ = 0, otherPloidy_ = 0, tooMany_ = 0;
    std::vector<std::string> tooManyNames_;
};

// The records of a BCF, decoded by htslib.
void ReadBcfRecords(htsFile* fp, bcf_hdr_t* hdr, SiteCollector& sites, const std::string& path) {
    const int S = bcf_hdr_nsamples(hdr);
    std::unique_ptr<bcf1_t, RecordCloser> rec(bcf_init());
    int32_t* gt = nullptr;
    int ngtArr = 0;
    struct GtBuffer {
        int32_t*& p;
        ~GtBuffer() { free(p); }
    } gtBuffer{gt};
    for (;;) {
        const int r = bcf_read(fp, hdr, rec.get());
        if (r == -1) break;
        if (r < 0 && rec->errcode == 0)
            throw ImportError(In(path, MessageId::DamagedAfterSite, {Count(sites.sites())}));
        MessagePlace where = SitePlace(0, sites.sites() + 1,
                                       std::string(bcf_seqname_safe(hdr, rec.get())) + ":" + std::to_string(rec->pos + 1));
        if (r < 0 || rec->errcode)
            throw ImportError(AtSite(path, where, MessageId::SiteUnreadable, {std::to_string(rec->errcode)}));
        bcf_unpack(rec.get(), BCF_UN_STR);
        const std::string id = rec->d.id ? rec->d.id : ".";
        std::vector<std::string> alleles(rec->d.allele, rec->d.allele + rec->n_allele);
        sites.begin(id == "." ? std::string(bcf_seqname_safe(hdr, rec.get())) + "_" + std::to_string(rec->pos + 1) : id,
                    std::move(alleles), std::move(where));
        // A GT field that no sample fills is stored without a type; htslib's reading of it
        // ends the process, so it is taken as all missing here.
        bcf_unpack(rec.get(), BCF_UN_FMT);
        const bcf_fmt_t* gtField = bcf_get_fmt(hdr, rec.get(), "GT");
        const int ngt = gtField && gtField->type != BCF_BT_NULL ? bcf_get_genotypes(hdr, rec.get(), &gt, &ngtArr) : 0;
        if (ngt > 0) {
            const int per = ngt / S;
            for (int s = 0; s < S; ++s) {
                const int32_t* a = gt + static_cast<std::ptrdiff_t>(s) * per;
                int n = 0;
                int idx[4];
                for (; n < per && a[n] != bcf_int32_vector_end; ++n) {
                    // An index of 2^31 - 1 or more does not fit the field: its value is negative.
                    if (a[n] < 0 && a[n] != bcf_int32_missing)
                        sites.refuseIndex(static_cast<std::size_t>(s),
                                          std::to_string((static_cast<std::uint32_t>(a[n]) >> 1) - 1));
                    const int v = (a[n] == bcf_int32_missing || bcf_gt_is_missing(a[n])) ? -1 : bcf_gt_allele(a[n]);
                    if (n < 4) idx[n] = v;
                    else if (v >= rec->n_allele) idx[3] = v;  // still checked against the site
                }
                sites.genotype(static_cast<std::size_t>(s), n, idx);
            }
        }
        sites.end();
    }
}

// REF, then the ALT alleles split at ',' ("." : none).
void SplitAlleles(std::string_view ref, std::string_view old, std::vector<std::string>& alleles) {
    alleles.clear();
    alleles.emplace_back(ref);
    if (old == ".") return;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = old.find(',', start);
        alleles.emplace_back(old.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
}

// The place of GT among the FORMAT keys; -1: none.
int GtPosition(std::string_view keys) {
    int k = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = keys.find(':', start);
        if (keys.substr(start, colon == std::string_view::npos ? colon : colon - start) == "GT") return k;
        if (colon == std::string_view::npos) return -1;
        start = colon + 1;
        ++k;
    }
}

// The GT value: the gtAt-th value of the cell; false where a cell with fewer lacks it.
bool GtValue(std::string_view cell, int gtAt, std::string_view& g) {
    std::size_t a = 0;
    for (int k = 0; k < gtAt; ++k) {
        const std::size_t colon = cell.find(':', a);
        if (colon == std::string_view::npos) return false;
        a = colon + 1;
    }
    std::size_t b = cell.find(':', a);
    if (b == std::string_view::npos) b = cell.size();
    g = cell.substr(a, b - a);
    return true;
}

// An allele index above this is beyond every site, whatever number its digits make.
constexpr int kLargestIndex = 1000000000;

// The alleles of a GT value, split at '/' or '|': n of them, the indices of the first
// four in idx (-1 missing), the fourth raised to the largest after it so that every index
// is checked. The digits of the first index above kLargestIndex go to tooLarge, without
// leading zeros. False where the value cannot be read.
bool ParseGt(std::string_view g, int& n, int (&idx)[4], std::string_view& tooLarge) {
    n = 0;
    int over = -1;
    std::size_t i = 0;
    for (;;) {
        int v;
        if (i < g.size() && g[i] == '.') {
            v = -1;
            ++i;
        } else if (i < g.size() && g[i] >= '0' && g[i] <= '9') {
            const std::size_t start = i;
            long long x = 0;
            for (; i < g.size() && g[i] >= '0' && g[i] <= '9'; ++i)
                if (x <= kLargestIndex) x = x * 10 + (g[i] - '0');
            if (x > kLargestIndex) {
                if (tooLarge.empty()) {
                    const std::size_t first = g.find_first_not_of('0', start);
                    tooLarge = g.substr(first, i - first);
                }
                x = kLargestIndex;
            }
            v = static_cast<int>(x);
        } else {
            return false;
        }
        if (n < 4) idx[n] = v;
        else if (v > over) over = v;
        ++n;
        if (i == g.size()) break;
        if (g[i] != '/' && g[i] != '|') return false;
        ++i;
    }
    if (over >= 0 && n > 4) idx[3] = std::max(idx[3], over);
    return true;
}

// Every sample's GT of one line (f: its fields); without GT among the FORMAT keys every
// genotype is missing.
void ReadLineGenotypes(const std::vector<std::string_view>& f, SiteCollector& sites, const MessagePlace& where,
                       const std::string& path) {
    const int gtAt = GtPosition(f[8]);
    if (gtAt < 0) return;
    for (std::size_t s = 0; s + 9 < f.size(); ++s) {
        std::string_view g;
        if (!GtValue(f[9 + s], gtAt, g)) continue;
        int n = 0, idx[4] = {-1, -1, -1, -1};
        std::string_view tooLarge;
        if (!ParseGt(g, n, idx, tooLarge))
            throw ImportError(AtSite(path, where, MessageId::GtUnreadable, {sites.sample(s), std::string(g)}));
        if (!tooLarge.empty()) sites.refuseIndex(s, std::string(tooLarge));
        sites.genotype(s, n, idx);
    }
}

// One site line (f: its fields) of a text VCF with S samples in the header.
void ReadSiteLine(const std::vector<std::string_view>& f, std::size_t lineNo, std::size_t S, SiteCollector& sites,
                  std::vector<std::string>& alleles, const std::string& path) {
    const MessagePlace where = SitePlace(lineNo, sites.sites() + 1,
                                         std::string(f[0]) + ":" + std::string(f.size() > 1 ? f[1] : ""));
    if (f.size() < 8 || (S > 0 && f.size() < 9))
        throw ImportError(AtSite(path, where, MessageId::SiteLineFields, {Count(f.size())}));
    if (f.size() > 9 + S) throw ImportError(AtSite(path, where, MessageId::LineFields, {Count(f.size()), Count(9 + S)}));
    SplitAlleles(f[3], f[4], alleles);
    sites.begin(f[2] == "." ? std::string(f[0]) + "_" + std::string(f[1]) : std::string(f[2]), alleles, where);
    ReadLineGenotypes(f, sites, where, path);
    sites.end();
}

// The next line of a text VCF into line; false at the end of the data. A block that
// cannot be read ends the data with the error code set, and the part of a line read
// before it is given as a line: then, as on any damage, it throws naming the line.
bool NextLine(BGZF* in, kstring_t& line, std::size_t lineNo, const std::string& path) {
    const int r = bgzf_getline(in, '\n', &line);
    if (r < -1 || in->errcode) throw ImportError(At(path, lineNo + 1, MessageId::DataDamaged));
    return r != -1;
}

// The lines of a text VCF after the header, split here; lineNo counts the lines read.
void ReadVcfLines(BGZF* in, std::size_t& lineNo, SiteCollector& sites, std::size_t S, const std::string& path) {
    kstring_t line = KS_INITIALIZE;
    struct LineBuffer {
        kstring_t& k;
        ~LineBuffer() { ks_free(&k); }
    } lineBuffer{line};
    std::vector<std::string_view> f;
    std::vector<std::string> alleles;
    while (NextLine(in, line, lineNo, path)) {
        ++lineNo;
        std::string_view text(line.s, line.l);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        CheckUtf8(text, path, lineNo);
        if (IsBlank(text)) continue;
        SplitAt(text, '\t', f);
        ReadSiteLine(f, lineNo, S, sites, alleles, path);
    }
}

// The header of a text VCF, read line by line and parsed by htslib: the "##" lines and
// the "#CHROM" line (a byte-order mark before the first skipped). lineNo counts the lines.
bcf_hdr_t* ReadTextHeader(BGZF* in, std::size_t& lineNo, const std::string& path) {
    kstring_t line = KS_INITIALIZE;
    struct LineBuffer {
        kstring_t& k;
        ~LineBuffer() { ks_free(&k); }
    } lineBuffer{line};
    std::string header;
    for (;;) {
        if (!NextLine(in, line, lineNo, path)) throw ImportError(In(path, MessageId::NoVcfHeader));
        ++lineNo;
        std::string_view text(line.s, line.l);
        if (lineNo == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        CheckUtf8(text, path, lineNo);
        if (IsBlank(text)) continue;
        if (text.substr(0, 2) == "##") {
            header.append(text).append("\n");
            continue;
        }
        if (text.substr(0, 6) != "#CHROM") throw ImportError(At(path, lineNo, MessageId::NoHeaderBeforeSite));
        std::vector<std::string_view> f;
        SplitAt(text, '\t', f);
        std::unordered_set<std::string_view> seen;
        for (std::size_t i = 9; i < f.size(); ++i)
            if (!seen.insert(f[i]).second)
                throw ImportError(At(path, lineNo, MessageId::SampleTwiceInHeader, {std::string(f[i])}));
        if (f.size() <= 9) throw ImportError(At(path, lineNo, MessageId::VcfNoSamples));
        header.append(text).append("\n");
        break;
    }
    bcf_hdr_t* hdr = bcf_hdr_init("r");
    if (!hdr || bcf_hdr_parse(hdr, header.data()) != 0) {
        if (hdr) bcf_hdr_destroy(hdr);
        throw ImportError(At(path, lineNo, MessageId::VcfHeaderUnreadable));
    }
    return hdr;
}

}  // namespace

RawData ReadVcf(const std::string& path) {
    std::unique_ptr<htsFile, HtsFileCloser> fp(hts_open(path.c_str(), "r"));
    if (!fp) throw ImportError(In(path, MessageId::NotVcfOrBcf));
    const htsFormat* format = hts_get_format(fp.get());
    const bool isBcf = format->format == bcf;
    if (format->compression == gzip) CheckGzipComplete(path);

    // A text VCF (also one that htslib does not take for VCF, such as one starting with
    // a byte-order mark) is read line by line through htslib's BGZF layer.
    struct BgzfCloser {
        void operator()(BGZF* b) const { bgzf_close(b); }
    };
    std::unique_ptr<BGZF, BgzfCloser> text;
    std::unique_ptr<bcf_hdr_t, HeaderCloser> hdr;
    std::size_t lineNo = 0;
    if (isBcf) {
        CheckBgzfEnd(fp->fp.bgzf, path);
        hdr.reset(bcf_hdr_read(fp.get()));
        if (!hdr) throw ImportError(In(path, MessageId::BcfHeaderUnreadable));
    } else {
        fp.reset();
        text.reset(bgzf_open(path.c_str(), "r"));
        if (!text) throw ImportError(In(path, MessageId::CannotOpen));
        CheckBgzfEnd(text.get(), path);
        hdr.reset(ReadTextHeader(text.get(), lineNo, path));
    }
    const int S = bcf_hdr_nsamples(hdr.get());
    if (S <= 0) throw ImportError(In(path, MessageId::VcfNoSamples));

    RawData raw;
    for (int s = 0; s < S; ++s) raw.samples.emplace_back(hdr->samples[s]);
    {
        std::unordered_set<std::string_view> seen;
        for (const std::string& s : raw.samples)
            if (!seen.insert(s).second) throw ImportError(In(path, MessageId::SampleTwiceInHeader, {s}));
    }
    raw.genotypes.samples = static_cast<std::size_t>(S);
    raw.genotypes.lociMajor = true;

    SiteCollector sites(raw, path);
    if (isBcf)
        ReadBcfRecords(fp.get(), hdr.get(), sites, path);
    else
        ReadVcfLines(text.get(), lineNo, sites, static_cast<std::size_t>(S), path);
    sites.finish();
    return raw;
}

}  // namespace dv::import
