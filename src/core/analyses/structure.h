#pragma once
// Allelic and genotypic structure: counts and frequencies per population and selected
// locus (AllelStruktur, GenotypStruktur) and their grids StringGrid4 and StringGrid3.
namespace dv {

struct Workspace;

// Computes AllelStruktur afresh, sets RechenStand to 11270 and calls ZeigenFreqAS.
// Throws Error("'%s' ist kein g\xfcltiger Gleitkommawert") on an allele that is no number.
void allelischeStruktur1Click(Workspace& ws);
// Fills StringGrid4 from AllelStruktur; brings "Allelische Struktur" to the front.
void ZeigenFreqAS(Workspace& ws);

// Computes GenotypStruktur afresh and calls ZeigenFreqGS.
void genotypischeStruktur1Click(Workspace& ws);
// Fills StringGrid3 from GenotypStruktur; brings "Genotypische Struktur" to the front.
void ZeigenFreqGS(Workspace& ws);

}  // namespace dv
