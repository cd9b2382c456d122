// Microsatellite (SSR) files of GenoDive and SPAGeDi: alleles are fragment sizes, coded
// 1 to 9 per locus in ascending order of their values.
#include <algorithm>
#include <array>
#include <map>

#include "import/importers.h"
#include "import/text_input.h"

namespace dv::import {
namespace {

// One genotype as written: its alleles in the order written; complete is false when it
// is missing, partly missing, or of another ploidy than four.
struct SsrGenotype {
    // Stays at four zeros unless complete is set, so complete must be tested before the alleles
    // are used.
    std::array<long long, 4> alleles{};
    bool complete = false;
};

// The SSR data while the file is read: genotypes sample after sample.
struct SsrData {
    std::vector<std::string> samples, populations, loci;
    std::vector<SsrGenotype> genotypes;  // samples x loci
    std::size_t incomplete = 0;          // partly missing or of another ploidy
    long long ploidy = 0;                // as the counts line gives it; below 1: not compared
    std::size_t countsLine = 0;
    std::size_t mostAlleles = 0;  // of the genotypes not missing
};

[[noreturn]] void Fail(const std::string& file, std::size_t n, MessageId id, std::vector<std::string> args = {}) {
    throw ImportError(At(file, n, id, std::move(args)));
}

std::string Count(std::size_t n) { return std::to_string(n); }

// Adds one genotype from its alleles, the text t in the column of line n; a genotype
// whose alleles are all 0 is missing. A genotype of more alleles than the ploidy of the
// counts line is refused.
void AddGenotype(SsrData& d, const std::vector<long long>& a, const std::string& file, std::size_t n,
                 std::size_t column, std::string_view t) {
    SsrGenotype g;
    const bool allMissing = std::all_of(a.begin(), a.end(), [](long long v) { return v == 0; });
    if (!allMissing) {
        if (d.ploidy >= 1 && static_cast<long long>(a.size()) > d.ploidy)
            Fail(file, n, MessageId::MoreAllelesThanPloidy,
                 {Count(column), std::string(t), Count(a.size()), std::to_string(d.ploidy), Count(d.countsLine)});
        d.mostAlleles = std::max(d.mostAlleles, a.size());
        const bool anyMissing = std::any_of(a.begin(), a.end(), [](long long v) { return v == 0; });
        if (anyMissing || a.size() != 4) {
            ++d.incomplete;
        } else {
            std::copy(a.begin(), a.end(), g.alleles.begin());
            g.complete = true;
        }
    }
    d.genotypes.push_back(g);
}

// The counts line's ploidy and digits per allele, at line n.
void TakePloidyAndDigits(SsrData& d, long long ploidy, long long digits, const std::string& file, std::size_t n) {
    if (digits < 1 || digits > 9) Fail(file, n, MessageId::DigitsPerAllele, {std::to_string(digits)});
    d.ploidy = ploidy;
    d.countsLine = n;
}

// Alleles written at `digits` digits each without separator; leading zeros of the first
// allele may be dropped.
bool SplitDigits(std::string_view t, long long digits, std::vector<long long>& out) {
    out.clear();
    if (t.empty() || digits <= 0) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    const std::size_t d = static_cast<std::size_t>(digits);
    // Zeros are put in front until the length is a multiple of d. With 3 digits, "98100102104" has
    // 11 characters and gets (3 - 2) % 3 = 1 zero, giving 098, 100, 102 and 104; the outer % d
    // adds nothing when the length already fits.
    std::string padded((d - t.size() % d) % d, '0');
    padded += t;
    for (std::size_t i = 0; i < padded.size(); i += d) {
        long long v = 0;
        // The result needs no test: the characters were checked above to be digits, and the
        // readers allow at most 9 digits per allele, well within what ParseInt takes.
        ParseInt(std::string_view(padded).substr(i, d), v);
        out.push_back(v);
    }
    return true;
}

// Turns the SSR data into raw data: per locus the distinct alleles of its complete
// genotypes, ascending, get the codes 1 to 9; a locus with more is left out.
RawData Code(SsrData& d, const std::string& file) {
    RawData raw;
    if (d.ploidy >= 1 && d.mostAlleles > 0 && static_cast<long long>(d.mostAlleles) < d.ploidy)
        raw.warnings.push_back(
            At(file, d.countsLine, MessageId::PloidyNotReached, {std::to_string(d.ploidy), Count(d.mostAlleles)}));
    raw.samples = std::move(d.samples);
    raw.populations = std::move(d.populations);
    const std::size_t S = raw.samples.size(), L = d.loci.size();
    std::vector<std::size_t> kept;
    std::vector<std::map<long long, int>> codeOf;
    for (std::size_t l = 0; l < L; ++l) {
        std::map<long long, int> values;
        for (std::size_t s = 0; s < S; ++s) {
            const SsrGenotype& g = d.genotypes[s * L + l];
            if (g.complete)
                for (long long a : g.alleles) values.emplace(a, 0);
        }
        if (values.size() > 9) {
            raw.warnings.push_back(
                In(file, MessageId::LocusTooManyAlleles, {d.loci[l], std::to_string(values.size())}));
            continue;
        }
        int code = 0;
        for (auto& [value, c] : values) {
            c = ++code;
            raw.legend.push_back({d.loci[l], c, std::to_string(value)});
        }
        kept.push_back(l);
        codeOf.push_back(std::move(values));
        raw.loci.push_back(d.loci[l]);
    }
    raw.genotypes.resize(S, kept.size(), false);
    for (std::size_t s = 0; s < S; ++s)
        for (std::size_t k = 0; k < kept.size(); ++k) {
            const SsrGenotype& g = d.genotypes[s * L + kept[k]];
            if (!g.complete) continue;
            char* out = raw.genotypes.at(s, k);
            for (int i = 0; i < 4; ++i) out[i] = static_cast<char>('0' + codeOf[k].at(g.alleles[i]));
        }
    if (d.incomplete)
        raw.warnings.push_back(In(file, MessageId::IncompleteGenotypes, {std::to_string(d.incomplete)}));
    return raw;
}

// The next line that is neither blank nor (with slashComments) a "//" comment, UTF-8
// checked; false at the end.
bool NextDataLine(Lines& lines, std::string_view& line, const std::string& file, bool slashComments) {
    while (lines.next(line)) {
        // Comes before the skips, so comments and blank lines must be valid UTF-8 too.
        CheckUtf8(line, file, lines.number());
        if (IsBlank(line)) continue;
        if (slashComments && TrimWhite(line).substr(0, 2) == "//") continue;
        return true;
    }
    return false;
}

// Splits a data line at tabs, or at blanks when it holds no tab.
void SplitFields(std::string_view line, std::vector<std::string_view>& f) {
    // Splitting at tabs keeps an empty field in the middle, so the columns after it do not shift;
    // splitting at blanks cannot show such a gap.
    if (line.find('\t') != std::string_view::npos) {
        SplitAt(line, '\t', f);
        // Trimming comes first so that trailing fields holding only spaces are empty and get
        // dropped with those left by trailing tabs.
        for (auto& x : f) x = TrimSpaces(x);
        while (!f.empty() && f.back().empty()) f.pop_back();
    } else {
        SplitWhite(line, f);
    }
}

// A line of whole numbers, n of them at least.
bool Numbers(std::string_view line, std::size_t n, std::vector<long long>& v) {
    std::vector<std::string_view> f;
    SplitWhite(line, f);
    if (f.size() < n) return false;
    v.clear();
    for (std::size_t i = 0; i < n; ++i) {
        long long x;
        if (!ParseInt(f[i], x)) return false;
        v.push_back(x);
    }
    // True only for exactly n fields. With more than n, v holds the first n numbers but the result
    // is false, which keeps a seven-number line from passing as a SPAGeDi header.
    return f.size() == n;
}

}  // namespace

bool LooksLikeSpagedi(std::string_view text) {
    Lines lines(text);
    std::string_view line;
    std::vector<long long> v;
    while (lines.next(line)) {
        // Skips the same lines as NextDataLine with slashComments, but without the UTF-8 check, so
        // recognition does not throw. The first line left decides alone.
        if (IsBlank(line) || TrimWhite(line).substr(0, 2) == "//") continue;
        return Numbers(line, 6, v);
    }
    return false;
}

bool LooksLikeGenoDive(std::string_view text) {
    Lines lines(text);
    std::string_view line;
    std::vector<long long> v;
    // Counts physical lines: blank ones are not skipped, just as ReadGenoDive takes its first two
    // lines.
    return lines.next(line) && lines.next(line) && Numbers(line, 5, v);
}

RawData ReadGenoDive(std::string_view text, const std::string& file) {
    Lines lines(text);
    std::string_view line;
    std::vector<long long> head;
    std::vector<std::string_view> f;
    if (!lines.next(line)) throw ImportError(In(file, MessageId::FileEmpty));
    CheckUtf8(line, file, 1);
    if (!lines.next(line) || !Numbers(line, 5, head))
        Fail(file, 2, MessageId::GenoDiveCounts);
    CheckUtf8(line, file, 2);
    const long long individuals = head[0], nPops = head[1], nLoci = head[2], digits = head[4];
    if (individuals < 0 || nPops < 1 || nLoci < 1) Fail(file, 2, MessageId::GenoDiveNotPositive);
    SsrData d;
    TakePloidyAndDigits(d, head[3], digits, file, 2);

    std::vector<std::string> popNames;
    for (long long p = 0; p < nPops; ++p) {
        if (!NextDataLine(lines, line, file, false)) throw ImportError(In(file, MessageId::EndsInPopulationNames));
        popNames.emplace_back(TrimWhite(line));
    }
    if (!NextDataLine(lines, line, file, false)) throw ImportError(In(file, MessageId::EndsBeforeHeader));
    SplitAt(line, '\t', f);
    const std::size_t L = static_cast<std::size_t>(nLoci);
    std::size_t first;  // field of the first locus
    if (f.size() == L + 3)
        first = 3;  // with a clone column
    else if (f.size() == L + 2)
        first = 2;
    else
        Fail(file, lines.number(), MessageId::GenoDiveHeaderFields,
             {Count(f.size()), std::to_string(nLoci), Count(L + 2), Count(L + 3)});
    for (std::size_t l = 0; l < L; ++l) d.loci.emplace_back(TrimSpaces(f[first + l]));

    std::vector<long long> alleles;
    while (NextDataLine(lines, line, file, false)) {
        const std::size_t n = lines.number();
        SplitAt(line, '\t', f);
        if (f.size() != first + L)
            Fail(file, n, MessageId::LineFields, {Count(f.size()), Count(first + L)});
        long long pop;
        if (!ParseInt(TrimSpaces(f[0]), pop) || pop < 1 || pop > nPops)
            Fail(file, n, MessageId::NoPopulationNumber, {std::string(f[0]), std::to_string(nPops)});
        d.populations.push_back(popNames[static_cast<std::size_t>(pop - 1)]);
        d.samples.emplace_back(TrimSpaces(f[first - 1]));
        for (std::size_t l = 0; l < L; ++l) {
            const std::string_view t = TrimSpaces(f[first + l]);
            if (!SplitDigits(t, digits, alleles))
                Fail(file, n, MessageId::NoGenotype, {Count(first + l + 1), std::string(t)});
            AddGenotype(d, alleles, file, n, first + l + 1, t);
        }
    }
    if (static_cast<long long>(d.samples.size()) != individuals)
        throw ImportError(
            In(file, MessageId::IndividualsCount, {"2", std::to_string(individuals), Count(d.samples.size())}));
    return Code(d, file);
}

RawData ReadSpagedi(std::string_view text, const std::string& file) {
    Lines lines(text);
    std::string_view line;
    std::vector<long long> head;
    std::vector<std::string_view> f;
    if (!NextDataLine(lines, line, file, true)) throw ImportError(In(file, MessageId::FileEmpty));
    if (!Numbers(line, 6, head))
        Fail(file, lines.number(), MessageId::SpagediCounts);
    const long long individuals = head[0], categories = head[1], coords = head[2], nLoci = head[3], digits = head[4];
    if (individuals < 0 || categories < 0 || coords < 0 || nLoci < 1)
        Fail(file, lines.number(), MessageId::SpagediNotPositive);
    SsrData d;
    TakePloidyAndDigits(d, head[5], digits, file, lines.number());
    if (!NextDataLine(lines, line, file, true)) throw ImportError(In(file, MessageId::EndsBeforeDistanceClasses));
    if (!NextDataLine(lines, line, file, true)) throw ImportError(In(file, MessageId::EndsBeforeHeader));
    SplitFields(line, f);
    const std::size_t first = 1 + (categories > 0 ? 1 : 0) + static_cast<std::size_t>(coords);
    const std::size_t L = static_cast<std::size_t>(nLoci);
    if (f.size() != first + L)
        Fail(file, lines.number(), MessageId::SpagediHeaderFields, {Count(f.size()), Count(first + L)});
    for (std::size_t l = 0; l < L; ++l) d.loci.emplace_back(f[first + l]);

    std::vector<long long> alleles;
    std::vector<std::string_view> parts;
    bool ended = false;  // the line END after the individuals
    while (NextDataLine(lines, line, file, true)) {
        const std::size_t n = lines.number();
        if (TrimWhite(line) == "END") {
            ended = true;
            break;
        }
        SplitFields(line, f);
        if (f.size() != first + L)
            Fail(file, n, MessageId::LineFields, {Count(f.size()), Count(first + L)});
        d.samples.emplace_back(f[0]);
        if (categories > 0) d.populations.emplace_back(f[1]);
        for (std::size_t l = 0; l < L; ++l) {
            const std::string_view t = f[first + l];
            bool ok = true;
            if (t.find('/') != std::string_view::npos) {
                SplitAt(t, '/', parts);
                alleles.clear();
                for (std::string_view p : parts) {
                    long long v;
                    ok = ok && ParseInt(TrimSpaces(p), v) && v >= 0;
                    if (ok) alleles.push_back(v);
                }
            } else {
                ok = SplitDigits(t, digits, alleles);
            }
            if (!ok) Fail(file, n, MessageId::NoGenotype, {Count(first + l + 1), std::string(t)});
            AddGenotype(d, alleles, file, n, first + l + 1, t);
        }
    }
    if (!ended) throw ImportError(In(file, MessageId::SpagediNoEnd));
    if (static_cast<long long>(d.samples.size()) != individuals)
        throw ImportError(
            In(file, MessageId::IndividualsCount, {"1", std::to_string(individuals), Count(d.samples.size())}));
    return Code(d, file);
}

}  // namespace dv::import
