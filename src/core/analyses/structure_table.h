#pragma once
// The one display routine of the allelic and the genotypic structure grids.
#include <cstdint>
#include <string_view>

#include "genotype_data/genotype_code.h"

namespace dv {

struct Workspace;
class StructureTable;
class TextTable;

// A value of a structure table rounded to an integer, as the grids head it; values are
// whole numbers as a rule, and those need no rounding.
inline std::int64_t WholeValue(double x) {
    if (x > -9.0e18 && x < 9.0e18) {
        const auto i = static_cast<std::int64_t>(x);
        if (static_cast<double>(i) == x) return i;
    }
    return Round(x);
}

// Grids of up to this many cells hold their texts; larger ones (the allelic structure of
// a thousand loci has hundreds of thousands of cells, of twenty thousand loci millions,
// the genotypic structure of thousands of loci with many alleles hundreds of millions)
// get a source that writes each text when it is read, from a copy of the numbers and the
// number format of this run: such a grid is read a screenful at a time, if at all, and
// the analyses that only need the structure's numbers (diversity, He, do, Dj) do not
// wait for its texts.
inline constexpr std::int64_t kStructureCellsHeld = std::int64_t{1} << 16;

// Shows a structure table in its grid (holding its texts up to heldUpTo cells;
// -1: up to kStructureCellsHeld, or none when the workspace asks for texts
// computed when read): the values of all populations and selected loci
// in ascending order, relative frequencies (headed relPrefix + value) on the left, absolute
// counts (absPrefix + value) on the right, the heading row repeated above every
// population block, "   -" where a value does not occur. Brings the page to the front.
void ShowStructure(Workspace& ws, const StructureTable& tab, TextTable& grid, std::string_view relPrefix,
                   std::string_view absPrefix, const char* pages,
                   std::int64_t heldUpTo = -1);

}  // namespace dv
