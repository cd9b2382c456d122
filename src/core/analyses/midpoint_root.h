#pragma once
// Rooting an unrooted tree at the midpoint of its longest path between two leaves, so that
// it can be drawn as a dendrogram.
#include "analyses/tree.h"

namespace dv {

// A new root node splits the edge that holds the midpoint of the longest leaf-to-leaf path
// (of the first such pair of leaves in node order); its two branches share that edge's
// length. Every other edge keeps its length and its support, whichever way it now points.
// Negative branch lengths count as zero. The result is rooted; the old root becomes an
// inner node. A tree of fewer than two leaves comes back unchanged (marked rooted).
Tree MidpointRooted(const Tree& t);

}  // namespace dv
