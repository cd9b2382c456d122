#pragma once
// The locus selection: every click on the locus checklist re-evaluates its ticks.
namespace dv {

struct Workspace;

// Runs after a click has toggled a tick of ws.CheckListBox1: applies "Alle", sets
// ListeAnzahl, AuswahlAnzahl and AuswahlLoci, enables or disables the analysis menus
// and sets RechenStand to 0.
void CheckListBox1Click(Workspace& ws);

// Rebuilds AuswahlAnzahl and AuswahlLoci from the ticks.
void LociPos(Workspace& ws);

}  // namespace dv
