/*
 * Turns the raw result of an importer into content sorted by population. Each sample is first
 * given the index of a population, taken from the map, from the source data or from the file's own
 * name; only then are the sample numbers gathered under those populations, and the empty ones
 * dropped. The loci and genotypes are moved out of the raw data, while its warning list may grow,
 * so a caller must collect the warnings afterwards.
 */
#include "import/assemble.h"

#include <algorithm>
#include <unordered_map>

#include "import/text_input.h"

namespace dv::import {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Up to five names of a list, and how many there are in all, for %N.
void FirstFive(Message& m, const std::vector<std::string>& names) {
    // With seven names, five are kept and the total is 7, so a text can still tell the full count.
    m.names.assign(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(names.size(), 5)));
    m.total = names.size();
}

}  // namespace

std::vector<MapEntry> ReadPopulationMap(const std::string& path) {
    bool compressed = false;
    const std::string text = ReadWholeFile(path, compressed);
    std::vector<MapEntry> map;
    // Line number of each sample's first entry, so that a repeat can name the earlier line.
    std::unordered_map<std::string, std::size_t> lineOf;
    Lines lines(text);
    std::string_view line;
    std::vector<std::string_view> f;
    bool first = true;
    while (lines.next(line)) {
        const std::size_t n = lines.number();
        CheckUtf8(line, path, n);
        // The blank test must come first: front() on an empty text is undefined.
        if (IsBlank(line) || TrimSpaces(line).front() == '#') continue;
        // The separator is chosen per line, and a tab wins: "a,b<TAB>P" gives sample "a,b" in
        // population "P". Fields after the second are ignored.
        SplitAt(line, line.find('\t') != std::string_view::npos ? '\t' : ',', f);
        if (f.size() < 2) throw ImportError(At(path, n, MessageId::MapLineNeedsTwoFields));
        const std::string_view sample = TrimSpaces(f[0]), population = TrimSpaces(f[1]);
        // Only the first line with content can be the header; a later "sample, population" pair
        // counts as data.
        if (first) {
            first = false;
            if (EqualsNoCase(sample, "sample") && EqualsNoCase(population, "population")) continue;
        }
        if (sample.empty()) throw ImportError(At(path, n, MessageId::MapSampleEmpty));
        if (population.empty()) throw ImportError(At(path, n, MessageId::MapPopulationEmpty));
        auto [it, inserted] = lineOf.emplace(std::string(sample), n);
        if (!inserted)
            throw ImportError(
                At(path, n, MessageId::MapSampleTwice, {std::string(sample), std::to_string(it->second)}));
        map.push_back({std::string(sample), std::string(population)});
    }
    return map;
}

OwnFileContent Assemble(RawData& raw, const std::string& sourcePath, const std::string& popmapPath) {
    OwnFileContent c;
    c.title = FileName(sourcePath);
    c.loci = std::move(raw.loci);
    c.genotypes = std::move(raw.genotypes);
    const std::size_t S = raw.samples.size();

    // Population of each sample as an index into c.populations.
    std::vector<std::size_t> of(S, 0);
    std::unordered_map<std::string, std::size_t> index;
    // Gives a population's index, adding it at first sight, so populations keep the order in which
    // they first appear: names B, A, B yield 0, 1, 0.
    auto place = [&](const std::string& name) {
        auto [it, inserted] = index.emplace(name, c.populations.size());
        if (inserted) c.populations.push_back({name, {}});
        return it->second;
    };

    if (!popmapPath.empty()) {
        const std::vector<MapEntry> map = ReadPopulationMap(popmapPath);
        std::unordered_map<std::string, std::size_t> inMap;
        for (std::size_t i = 0; i < map.size(); ++i) {
            inMap.emplace(map[i].sample, place(map[i].population));
        }
        std::unordered_map<std::string_view, bool> inData;
        std::vector<std::string> lacking;
        // The whole list is walked before failing, so the message can give the full count of
        // samples without a population.
        for (std::size_t s = 0; s < S; ++s) {
            inData.emplace(raw.samples[s], true);
            const auto it = inMap.find(raw.samples[s]);
            if (it == inMap.end())
                lacking.push_back(raw.samples[s]);
            else
                of[s] = it->second;
        }
        if (!lacking.empty()) {
            Message m = In(popmapPath, MessageId::MapLacksSamples, {std::to_string(lacking.size()), FileName(sourcePath)});
            FirstFive(m, lacking);
            throw ImportError(std::move(m));
        }
        // Map entries without a matching sample only cause a warning; the import goes on.
        std::vector<std::string> extra;
        for (const MapEntry& e : map)
            if (!inData.count(e.sample)) extra.push_back(e.sample);
        if (!extra.empty()) {
            Message m = In(popmapPath, MessageId::MapSamplesNotInData, {std::to_string(extra.size())});
            FirstFive(m, extra);
            raw.warnings.push_back(std::move(m));
        }
    } else if (!raw.populations.empty()) {
        for (std::size_t s = 0; s < S; ++s) of[s] = place(raw.populations[s]);
    } else {
        place(FileStem(sourcePath));
    }

    for (std::size_t s = 0; s < S; ++s) c.populations[of[s]].samples.push_back(s);
    // Erase only after the samples are distributed, since removing an entry shifts the indices
    // held in "of". A population can be empty when the map names it only for samples absent from
    // the data.
    std::erase_if(c.populations, [](const OwnFileContent::Population& p) { return p.samples.empty(); });
    return c;
}

}  // namespace dv::import
