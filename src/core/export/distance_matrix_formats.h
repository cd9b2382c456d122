#pragma once
// The matrix of mean do (analyses/distance_matrix.h) in the forms that tree and
// ordination tools read:
//
//   tsv            header row (empty first cell, the names), one row per population, its
//                  name first; numbers as in the tidy tables, the diagonal 0, NA for a
//                  pair without a mean
//   phylip         the count, then per population its name, a blank and its distances
//   phylip-strict  the same with every name cut or padded with blanks to 10 characters
//   mega           #mega, !Title, !Format ... LowerLeft, one #name line per population,
//                  then the rows 2..N with the distances to the earlier populations
//   nexus          #NEXUS with a TAXA and a DISTANCES block (TRIANGLE=BOTH DIAGONAL)
//
// All UTF-8 with LF line ends. In phylip, mega and nexus every character with a code up
// to 32 in a name becomes '_' and an empty name becomes unnamed_N (N the population's row,
// from 1). Names that collide in phylip (after that replacement) or in phylip-strict
// (after cutting) are made unique: the first keeps its name, each later one takes the
// next free ending ~2, ~3, ... (appended in phylip, over its last characters in
// phylip-strict). mega and nexus write a missing mean as '?'; the phylip forms cannot hold
// one and refuse the matrix.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "analyses/distance_matrix.h"

namespace dv {

enum class MatrixFormat { Tsv, Phylip, PhylipStrict, Mega, Nexus };

// Decimal places of the matrix forms when none are asked for.
inline constexpr int kMatrixDecimals = 6;

// A matrix the form cannot hold: the message names the first pair without a mean, in the
// order of the distance grid (UTF-8).
struct MatrixRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct MatrixText {
    std::string text;
    // Names that had to change to be unique: (name as it would have been, name written).
    std::vector<std::pair<std::string, std::string>> renamed;
};

// decimals < 0: tsv writes the shortest round-trip form, the other forms kMatrixDecimals.
MatrixText FormatDistanceMatrix(const DistanceMatrix& m, MatrixFormat format, int decimals = -1);

}  // namespace dv
