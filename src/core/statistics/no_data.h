#pragma once
// The marker of a value that has no data behind it: a population without a genotype at a
// locus, a pair or a complement without one. Every statistic here is 0 or more, so a
// value below 0 is the marker.
namespace dv {

inline constexpr double kNoData = -1.0;

}  // namespace dv
