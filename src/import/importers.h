#pragma once
// The readers of the foreign formats, each filling the raw data that Assemble turns into
// the own file. Each throws ImportError naming the file and the line (or site).
#include <string>
#include <string_view>

#include "import/assemble.h"

namespace dv::import {

// Dosage matrix: a header row, then one row per marker (or per sample with
// samplesInRows); dosage d -> (4 - d) times '1' then d times '2'; missing -> "xxxx".
RawData ReadDosage(std::string_view text, const std::string& file, bool samplesInRows);

// VCF or BCF through htslib: every site a locus, GT of four alleles -> allele index + 1.
RawData ReadVcf(const std::string& path);

// GenoDive and SPAGeDi: numbered alleles (fragment sizes), coded 1 to 9 per locus in
// ascending order of their values.
RawData ReadGenoDive(std::string_view text, const std::string& file);
RawData ReadSpagedi(std::string_view text, const std::string& file);
// The layouts, as recognition sees them: SPAGeDi's first line (after comments) six whole
// numbers; GenoDive's second line five.
bool LooksLikeSpagedi(std::string_view text);
bool LooksLikeGenoDive(std::string_view text);

}  // namespace dv::import
