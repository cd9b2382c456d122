#pragma once
// Observed (Ha) and expected (He) heterozygosity per population and selected locus.
namespace dv {

struct Workspace;

// HeterozygotieHa, ZeigenHa, HeterozygotieHe, ZeigenHe, then "Heterozygotie" in front.
void Heterozygotie1Click(Workspace& ws);
void HeterozygotieHa(Workspace& ws);
void ZeigenHa(Workspace& ws);
// Runs the allelic structure first when it is not current, then fills HeWerte.
void HeterozygotieHe(Workspace& ws);
void ZeigenHe(Workspace& ws);
// Whether HeterozygotieHa takes Ha as the allelic structure counted it, from the same
// cells, instead of counting the genotypes again.
bool HaCountedWithStructure(const Workspace& ws);

}  // namespace dv
