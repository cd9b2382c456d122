#pragma once
// The main window: the menus, the two notebooks with the nine grids, the locus
// checklist, the decimal places and the status bar. It owns the workspace; every
// handler runs the core operation of the same name, then refreshes the views that the
// operation touched and mirrors the workspace's view state (menus, panels, front pages,
// status text). A failure that ends an operation is shown by the general error report,
// after the views show what the operation had changed up to then.
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "analyses/resampling.h"
#include "analyses/total_differentiation.h"
#include "gui/extended_window.h"
#include "gui/import_dialog.h"
#include "gui/plot_window.h"
#include "plots/plot_request.h"
#include "gui/tform2.h"
#include "export/result_registry.h"
#include "genotype_data/memory_budget.h"
#include "genotype_data/workspace.h"
#include "import/import.h"

class QAction;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QListView;
class QMenu;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QVBoxLayout;
class CheckListModel;
class TextTableModel;
class TextTableView;

class QTimer;
struct ExtendedJob;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    dv::Workspace& workspace() { return ws_; }
    // The export dialog of the last launch that found a result (null before that).
    TForm2* exportDialog() const { return Form2_; }
    // StringGrid1 .. StringGrid9: the sample and the population table, then the grids of
    // the list of results.
    TextTableView* grid(int n) const { return grids_.at(static_cast<size_t>(n - 1)); }
    // The items of the menu "Grafik" (the entries of the plots' list, in its order) and the
    // plot window each has opened (null while closed).
    enum PlotItem { Heatmap, UpgmaTree, NjTree, Differentiation, Allele, Heterozygosity, PlotItemCount };
    QAction* plotItem(PlotItem i) const { return plotItems_.at(static_cast<size_t>(i)); }
    PlotWindow* plotWindow(PlotItem i) const { return plotWindows_.at(static_cast<size_t>(i)); }
    // Where the result of a plot comes from (file, loci), as its window shows it.
    const PlotSource& plotSource(PlotItem i) const { return plotSources_.at(static_cast<size_t>(i)); }

    // Saves result grid n (3..9) as a file: its tidy table (TSV or CSV by the file's
    // ending) or, for the distance grid, a matrix form chosen in the dialog.
    void saveResult(int n);
    // The result grid the user works with: the one with the keyboard focus, else the front
    // page's grid of the lower notebook, else of the upper one, where it holds a result
    // (the Ha grid for "Heterozygotie"); 0 when none does.
    int frontResultGrid() const;
    // The context menu of result grid n: "Kopieren" and "Ergebnis speichern...".
    QMenu* resultGridMenu(int n);

signals:
    // An operation has run: its results may be new.
    void resultsChanged();

public:
    // How a message is shown: a plain box with OK, or the general error report.
    enum class MessageKind { Notice, Error };

    // The files opened last, newest first (at most kRecentCount), as remembered
    // between runs.
    static constexpr int kRecentCount = 8;
    QStringList recentFiles() const;

    // The window "Weitere Ergebnisse" (null until the menu "Erweitert" first shows a result).
    ExtendedResultsWindow* extendedWindow() const { return ResultsWindow_; }
    // A computation of the menu "Erweitert" is running.
    bool extendedRunning() const { return job_ != nullptr; }

    // What the dialogs of the menu "Erweitert" ask for.
    enum class ExtendedAnalysis { OverallDifferentiation, Bootstrap, Permutations };
    struct Parameter {
        int replicates = 1000;
        std::uint32_t seed = 1;
        dv::DjWeights weights = dv::DjWeights::Equal;
        dv::TreeMethod tree = dv::TreeMethod::Upgma;
    };

public slots:
    // Creation of the window: number format, decimal point ".", empty grids.
    void Partir();
    // Datei > Oeffnen: choose a genotype file and read it.
    void Genotypen1Click();
    // Reads the genotype file at path, as "Oeffnen" does after its dialog (a file named
    // at start, dropped onto the window or chosen from "Zuletzt geöffnet").
    void openFile(const QString& path);
    // F1: the help window with the file format and the meaning of each result.
    void showHelp();
    // Datei > Exportieren: launch the export dialog when a result is present.
    void Exportieren1Click();
    // Datei > Importieren...: convert a foreign file in memory and read it as Oeffnen
    // reads a file; a failure leaves the data open before as they were.
    void Import1Click();
    // Datei > Speichern unter...: write the converted file of the last import.
    void SaveAs1Click();
    // Datei > Ergebnis speichern...: saves the result grid in front (see frontResultGrid).
    void SaveResult1Click();
    // A click (or a toggled tick) on the locus checklist.
    void CheckListBox1Click();
    // The decimal places changed.
    void SpinEdit1Change();
    // Analyse > ...
    void allelischeStruktur1Click();
    void genotypischeStruktur1Click();
    void Diversitt1Click();
    void Heterozygotie1Click();
    void GenAbstanddo1Click();
    void GenDifferenzierungDj1Click();
    // Erweitert > ...: each runs on a copy of the data beside the window and shows its
    // results in "Weitere Ergebnisse".
    void OverallDifferentiation1Click();
    void UpgmaTree1Click();
    void NjTree1Click();
    void Bootstrap1Click();
    void PermutationTest1Click();
    void GameticHeterozygosity1Click();
    // Grafik > ...: opens (or brings to the front) the window of that plot.
    void showPlot(PlotItem item);

protected:
    // The parameters of an evaluation; nothing when the dialog was cancelled.
    virtual std::optional<Parameter> askParameters(ExtendedAnalysis kind);
    // The file chosen in the open dialog; nothing when the dialog was cancelled.
    virtual std::optional<QString> chooseFile();
    // Shows a message box with one OK button.
    virtual void showMessage(MessageKind kind, const QString& text);
    // The system's default beep.
    virtual void beep();
    // The import dialog; nothing when it was cancelled.
    virtual std::optional<ImportRequest> chooseImport();
    // The target of "Speichern unter..."; nothing when the dialog was cancelled.
    virtual std::optional<QString> chooseSaveFile(const QString& suggested);
    // The message after an import: what was read and every warning; the allele legend on
    // request (the box's details).
    virtual void showImportReport(const QString& text, const QString& legend);
    // The file to save a result to, from a save dialog with these name filters; filter is
    // set to the one chosen. Nothing when the dialog was cancelled.
    virtual std::optional<QString> chooseResultFile(const QStringList& filters, QString& filter);

    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The import of Import1Click in its steps: the conversion (nothing of the open data
    // changes; a failure is shown and gives nothing), and the report of what was read.
    std::optional<dv::import::Imported> convertImport(const ImportRequest& choice);
    QString importReport(const dv::import::Imported& imported) const;
    void buildMenus();
    QAction* addItem(QMenu* menu, const QString& caption, const char* name, void (TForm1::*handler)());
    void buildFileMenu(QMenu* file);
    void buildAnalysisMenu(QMenu* analyse);
    void buildExtendedMenu();
    void buildPlotMenu();
    // The plots' results: analysis e has run (computed: without a failure), its plots now
    // come from the data and loci open; another file is being read, no plot's result is
    // that of the data any longer. The plot windows follow.
    void noteResult(const dv::AnalysisEntry& e, bool computed);
    void forgetResults();
    PlotSource sourceNow();
    void refreshPlots();
    // A new plot window: inside the screen of the main window, a little below its top left.
    void placePlotWindow(PlotWindow* window) const;
    void buildShortcuts();
    void buildRecentMenu();
    void rememberFile(const QString& path);
    // Window size and place and the splitters: restored at start (three quarters of the
    // screen on the first start), saved on closing. The folder of the last data file is
    // remembered as the file is opened (start_folder.h).
    void restoreSettings();
    void saveSettings() const;
    // Label and number columns of the listed grids sized to their texts.
    void fitColumns(const std::vector<int>& grids);
    void buildWorkArea();
    void buildStartHint(QVBoxLayout* clientLayout);
    QTabWidget* buildUpperNotebook();
    QTabWidget* buildLowerNotebook();
    QWidget* buildHeterozygosityPage();
    void buildStatusBar(QVBoxLayout* panelLayout);
    QWidget* buildPageGeneral();
    QWidget* buildLociPanel();
    // The filter field and the button "Alle" above the checklist.
    QWidget* buildLociFilter();
    // The button "Alle" shows the tick of the entry "Alle".
    void mirrorAllButton();
    QWidget* buildOptionsPanel();
    QWidget* buildPageBasicData();
    TextTableView* makeGrid(int n, dv::TextTable& table, int shadedColumns = 0);

    // Runs one core operation under the busy cursor and the error report, then refreshes
    // the listed grids (1..9) and mirrors the view state.
    // Returns whether it ran to its end. listRefilled: the locus checklist was filled anew.
    bool perform(const std::function<void()>& operation, const std::vector<int>& grids, bool listRefilled = false,
                    const char* operationName = "");
    // An analysis of the list of results: its handler, its grids refreshed (StringGrid4 too
    // where it first computes the allelic structure), its caption naming it in messages.
    void runAnalysis(const dv::AnalysisEntry& e);
    void mirrorView();
    // Runs work on a copy of the workspace in a thread of its own, the progress (total
    // replicates, 0 for none) in "Weitere Ergebnisse"; the results become its pages.
    void runExtended(const QString& what, int total, std::function<void(ExtendedJob&)> work);
    void finishExtended();
    ExtendedResultsWindow* ensureExtendedWindow();
    void setFrontPage(QTabWidget* notebook, const std::string& caption);
    // The grid of the list of results on the page of that caption (0: none); of two, the
    // one with the keyboard focus, else the first.
    int gridOnPage(const std::string& page) const;
    // 1 .. the last grid: every grid, which a reading refills.
    std::vector<int> allGrids() const;

    dv::Workspace ws_;

    std::vector<QMenu*> analysisMenus_;  // the submenus of "Analyse": GenStruktur1, ...
    QMenu* Extended1_ = nullptr;
    QPointer<ExtendedResultsWindow> ResultsWindow_;
    std::shared_ptr<ExtendedJob> job_;
    QTimer* jobTimer_ = nullptr;
    QWidget* Panel3_ = nullptr;
    QTabWidget* TabbedNotebook1_ = nullptr;
    QTabWidget* TabbedNotebook2_ = nullptr;
    QGroupBox* GroupBox5_ = nullptr;
    QListView* CheckListBox1_ = nullptr;
    CheckListModel* checkListModel_ = nullptr;
    QLineEdit* lociFilter_ = nullptr;      // beside the checklist: shows the loci whose name holds its text
    QToolButton* allButton_ = nullptr;     // ticks or unticks "Alle", the last entry of the checklist
    QSpinBox* SpinEdit1_ = nullptr;
    QLabel* Label1_ = nullptr;
    QStatusBar* StatusBar1_ = nullptr;
    std::array<QLabel*, 2> statusPanels_{};
    std::vector<TextTableView*> grids_;  // StringGrid1 at index 0
    std::vector<TextTableModel*> models_;
    static_assert(PlotItemCount == static_cast<int>(dv::plots::kPlotEntryCount), "one item per plot entry");
    std::array<QAction*, PlotItemCount> plotItems_{};
    std::array<QPointer<PlotWindow>, PlotItemCount> plotWindows_{};
    std::array<PlotSource, PlotItemCount> plotSources_{};
    std::uint64_t plotSourceCount_ = 0;
    QFileDialog* OpenDialog1_ = nullptr;
    QMenu* recent_ = nullptr;       // Datei > Zuletzt geöffnet
    QLabel* startHint_ = nullptr;  // the line of help in the empty work area
    QSplitter* Splitter1_ = nullptr;
    QSplitter* Splitter2_ = nullptr;
    QSplitter* Splitter3_ = nullptr;
    QAction* SaveAs1_ = nullptr;
    // The last import: its converted file and its name, empty when the data were opened
    // from a file of the own format.
    std::string importedBytes_;
    QString importedName_;
    QPointer<TForm2> Form2_;

    bool mirroring_ = false;          // the window itself turns a notebook page
    bool tickSinceMousePress_ = false;  // a mouse click on a tick box already re-evaluated the list
};
