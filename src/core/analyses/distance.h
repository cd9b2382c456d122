#pragma once
// Genetic distance do between every pair of populations.
namespace dv {

struct Workspace;

// Runs the allelic structure first when it is not current, fills AbstandDo and calls Zeigendo.
void GenAbstanddo1Click(Workspace& ws);
// Fills StringGrid8; brings "Genetischer Abstand" to the front.
void Zeigendo(Workspace& ws);

}  // namespace dv
