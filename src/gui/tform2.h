#pragma once
// The export dialog: seven check lists, one per result of the main window, offering the
// columns of its grid; the accept buttons gather the ticked columns into the export
// grid, and "Speichern " writes that grid to a text file of fixed-width fields.
//
// The lists, their ticking rules, the accepts and the writer are the core's
// (export_lists.h, export_grid.h, export_file.h); each handler here calls the core and
// shows what it changed. The dialog reads the main window's result grids only at its
// creation (the lists) and at each accept (the data cells).
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "export/export_grid.h"
#include "export/export_lists.h"
#include "genotype_data/text_table.h"

class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTabWidget;
class CheckListModel;
class TextTableModel;
class TextTableView;

namespace dv { struct Workspace; }

// The texts of an export grid that the file's fields cut (export_file.h), and which of
// them become equal when cut.
struct CutTexts {
    std::vector<std::string> cut;                 // distinct texts longer than a field, row by row
    std::vector<std::vector<std::string>> equal;  // groups of cut texts that become the same
};
CutTexts TextsCutByExport(const dv::TextTable& grid);
// The warning before a save that cuts texts, in German; empty when nothing is cut.
QString CutWarning(const CutTexts& cut);

class TForm2 : public QWidget {
    Q_OBJECT
public:
    // Creates the dialog (hidden, first page active) and fills the check lists from the
    // result grids of the workspace as they are now; the column of an absent result is
    // disabled for the life of the dialog.
    explicit TForm2(dv::Workspace& ws, QWidget* parent = nullptr);
    ~TForm2() override;

    const dv::ExportLists& exportLists() const { return exportLists_; }
    const dv::TextTable& exportedTable() const { return exportTable_; }
    const dv::ExportDialogState& display() const { return display_; }

    // The check list of result k (1..7) and the export grid, for tests and tools.
    QListView* checkListBox(int k) const { return lists_.at(static_cast<size_t>(k)); }
    TextTableView* exportGrid() const { return StringGrid1_; }

public slots:
    // A click in a check list (after it toggled a tick, if it did): "Alle" rule, then
    // on page 1 the other three lists of the page are cleared.
    void CheckListBox1Click();
    void CheckListBox2Click();
    void CheckListBox3Click();
    void CheckListBox4Click();
    void CheckListBox5Click();
    void CheckListBox6Click();
    void CheckListBox7Click();
    // "Auswahl      Akzeptieren": diversity, Ha and He columns into the export grid.
    void Button1Click();
    // "Speichern ": writes the export grid to the file chosen in the save dialog.
    void Button2Click();
    // "löschen" of the lists 1..7.
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    // "akzeptieren" of the allelic structure, genotypic structure, do and Dj.
    void Button10Click();
    void Button11Click();
    void Button12Click();
    void Button13Click();

protected:
    // The file chosen in the save dialog; nothing when it was cancelled. The dialog
    // offers the name chosen last.
    virtual std::optional<QString> chooseSaveFile();
    // The general error report: a message box with the failure's text.
    virtual void showError(const QString& text);
    // The warning that names will be cut, asked before a save: true to save all the same.
    virtual bool confirmCut(const QString& warning);

private:
    QWidget* buildColumn(int k, int outerWidth, int innerHeight);
    // The check list of column k, and the strip of its buttons below it.
    QListView* buildCheckList(int k);
    QWidget* buildButtonStrip(int k);
    QWidget* buildPage1();
    QWidget* buildPage2();
    QWidget* buildPage3();

    void CheckListBoxClick(int k);
    void Clear(int k);
    void Accept(const std::function<void()>& accept);
    // "akzeptieren" of result k of the first page.
    void AcceptResult(int k);
    // Runs a core operation under the busy cursor; a failure goes to the error report.
    bool perform(const std::function<void()>& operation, const char* what = "Exportieren");
    // Shows the ticks and the accept results held by the core.
    void ticksChanged();
    void mirror();

    dv::Workspace& ws_;
    dv::ExportLists exportLists_;
    dv::TextTable exportTable_ = dv::NewExportGrid();
    dv::ExportDialogState display_;

    QTabWidget* TabbedNotebook1_ = nullptr;
    std::array<QListView*, dv::kResultCount + 1> lists_{};             // CheckListBox1..7 at index 1..7
    std::array<CheckListModel*, dv::kResultCount + 1> listModels_{};
    std::array<QGroupBox*, dv::kResultCount + 1> outerBoxes_{};        // the column of result k
    std::array<bool, dv::kResultCount + 1> tickSinceMousePress_{};     // a click on a tick box already ran the rules
    std::array<QPushButton*, 14> buttons_{};        // Button1..13 at index 1..13
    QLabel* Label1_ = nullptr;
    QLineEdit* Edit1_ = nullptr;
    TextTableView* StringGrid1_ = nullptr;          // the export grid
    TextTableModel* gridModel_ = nullptr;
    QFileDialog* SaveDialog1_ = nullptr;
    QString lastFile_;                              // the name chosen at the last save
};
