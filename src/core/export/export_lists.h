#pragma once
// The seven check lists of the export dialog and their ticking rules, kept free of any
// GUI so that the dialog (TForm2) and the command-line tool share them.
//
// Results are numbered k = 1..7 in the order of ErgebnisVorhanden, the order of their
// entries in the list of results (result_registry.h), which holds their grids, captions
// and pages:
//   1 allelic structure (StringGrid4)     page 1, CheckListBox1
//   2 genotypic structure (StringGrid3)   page 1, CheckListBox2
//   3 diversity (StringGrid7)             page 2, CheckListBox3
//   4 observed heterozygosity Ha (StringGrid5)  page 2, CheckListBox4
//   5 expected heterozygosity He (StringGrid6)  page 2, CheckListBox5
//   6 genetic distance do (StringGrid8)   page 1, CheckListBox6
//   7 genetic differentiation Dj (StringGrid9)  page 1, CheckListBox7
// List k holds one item per column of its result grid (item i = heading of column i,
// as read when the lists were filled) and a last item "Alle".
#include <array>
#include <string>

#include "genotype_data/workspace.h"

namespace dv {

namespace results {
inline constexpr int AllelStruktur = 1;
inline constexpr int GenotypStruktur = 2;
inline constexpr int Diversity = 3;
inline constexpr int Ha = 4;
inline constexpr int He = 5;
inline constexpr int AbstandDo = 6;
inline constexpr int DifferenzierungDj = 7;
}  // namespace results

inline constexpr int kResultCount = 7;

// The result grid of result k (1..7) in the workspace.
const TextTable& ResultGridTable(const Workspace& ws, int k);
// Caption of the column of result k in the dialog ("Allelische Struktur", ...,
// "Genetischer Abstand do " with its trailing blank, "Hetozygotie Ha", ...).
const char* ResultTitle(int k);
// True for the four results of the first page (1, 2, 6, 7).
bool OnPage1(int k);

class ExportLists {
public:
    // Empties the seven lists in the order 1..7, then fills list k for every present
    // result (present[k] == 1) with the headings of its grid's columns 0..C-1 (C its
    // column count now) and "Alle"; the list of an absent result stays empty and its
    // column of the dialog is inactive.
    void Fill(const Workspace& ws, const std::array<int, 8>& present);

    const CheckList& checkList(int k) const { return lists_[k]; }
    // For a view that writes the user's toggles straight into the list; the click rules
    // must then be run with Click(k).
    CheckList& checkList(int k) { return lists_[k]; }
    int count(int k) const { return lists_[k].count(); }
    // False when result k was absent when the lists were filled: its column takes no input.
    bool active(int k) const { return active_[k]; }
    bool tick(int k, int i) const;
    // Sets one tick as the user's toggle leaves it, without running the click rules.
    void setTick(int k, int i, bool on);

    // A click event of list k, seeing the ticks the click produced: first the "Alle"
    // rule (when the last item is ticked every item becomes ticked), then, for a list of
    // page 1, the other three lists of page 1 are cleared (1 clears 2, 6, 7; 2 clears
    // 1, 6, 7; 6 clears 1, 2, 7; 7 clears 1, 2, 6). Lists of page 2 clear nothing.
    void Click(int k);
    // "löschen": unticks every item of list k, "Alle" included.
    void Clear(int k);
    // What a mouse click on the tick box of item i does: toggles the tick, then Click(k).
    void ClickOnItem(int k, int i);

private:
    std::array<CheckList, 8> lists_{};  // index 1..7; 0 unused
    std::array<bool, 8> active_{};
};

}  // namespace dv
