#pragma once
// Diversity per population and selected locus, with the harmonic mean over loci.
namespace dv {

struct Workspace;

// Runs the allelic structure first when it is not current, fills DiversitaetWerte and
// calls ZeigenDiv.
void Diversitt1Click(Workspace& ws);
// Fills StringGrid7; brings "Diversität" to the front.
void ZeigenDiv(Workspace& ws);

}  // namespace dv
