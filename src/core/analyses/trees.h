#pragma once
// Trees of populations from the matrix of mean do: UPGMA (rooted, ultrametric) and
// neighbour joining (unrooted), their Newick text and the splits their edges make.
#include <cstdint>
#include <string>
#include <vector>

#include "analyses/distance_matrix.h"
#include "analyses/tree.h"

namespace dv {

// Both refuse (Error, German message) a matrix with a pair without a mean, naming the first
// such pair in the order of the distance grid, and too few populations: UPGMA needs two,
// neighbour joining three. Leaves are nodes 0 .. n-1 (node i = population i), the inner
// nodes follow in the order of the joins, the root last.
//
// At every join the pair at the smallest value is taken; among equal values the pair whose
// first member ranks first, then whose second member does, a cluster ranking by the
// smallest population index it holds.
Tree Upgma(const DistanceMatrix& m);
// Saitou and Nei: the branch lengths as computed, negative ones included; the last three
// clusters hang from one root node.
Tree NeighborJoining(const DistanceMatrix& m);

// Newick text ending in ';': labels quoted with ' where needed, lengths as %.6g, support
// as the label of an inner node; the root has neither.
std::string Newick(const Tree& t);

// The leaf set below a node as bits over the populations, taken on the side that does not
// hold population 0, so that the two sides of one edge give the same split.
using Split = std::vector<std::uint64_t>;
// splits[node] for every node but the root (empty there).
std::vector<Split> TreeSplits(const Tree& t);

}  // namespace dv
