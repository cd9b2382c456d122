#pragma once
// Genetic differentiation Dj of every population against the pool of the others.
namespace dv {

struct Workspace;

// Runs the allelic structure first when it is not current, fills DifferenzierungDj and
// calls ZeigenDj.
void GenDifferenzierungDj1Click(Workspace& ws);
// Fills StringGrid9; brings "Genetische Differenzierung" to the front.
void ZeigenDj(Workspace& ws);

}  // namespace dv
