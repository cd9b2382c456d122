#pragma once
// What every importer produces before the own file is written, and the one step that
// turns it into the content of the own file: the populations from the file itself, from
// a population map, or one population named after the file.
#include <string>
#include <vector>

#include "genotype_data/own_format_writer.h"
#include "import/import.h"

namespace dv::import {

struct RawData {
    std::vector<std::string> samples;      // sample names in file order (matrix rows)
    std::vector<std::string> populations;  // per sample its population; empty when the file has none
    std::vector<std::string> loci;
    GenotypeMatrix genotypes;
    std::vector<LegendEntry> legend;
    std::vector<Message> warnings;
};

// A population map: pairs in file order, the header and comments skipped. Throws
// ImportError naming the map and the line.
struct MapEntry {
    std::string sample, population;
};
std::vector<MapEntry> ReadPopulationMap(const std::string& path);

// The content of the own file: title = the source file's name without folder.
// Populations: from the map when one is given, else those of the file, else one named
// after the file (FileStem). Warnings of the map go to raw.warnings.
OwnFileContent Assemble(RawData& raw, const std::string& sourcePath, const std::string& popmapPath);

}  // namespace dv::import
