/*
 * Builds the main window of a genotype analysis program and ties its menus, grids, dialogs and
 * plot windows to one workspace, `ws_`. Menu handlers hand a piece of core work to `perform()`,
 * which catches its failure, refreshes the named grids, lets `mirrorView()` copy the workspace's
 * view state onto the widgets and emits `resultsChanged` before an error is shown. The grids and
 * the checklist hold pointers into `ws_`, so the destructor takes them down while `ws_` still
 * exists. Long computations go through `runExtended()` instead: a detached thread works on a copy
 * of the workspace, and a timer polls it until `finishExtended()` collects the pages. Grids are
 * numbered from 1 and stored at index n - 1, while results have numbers of their own, which
 * `dv::ResultGrid` entries translate.
 */
#include "gui/tform1.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <climits>
#include <clocale>
#include <thread>
#include <string>
#include <vector>

#include "analyses/differentiation.h"
#include "analyses/distance.h"
#include "analyses/diversity.h"
#include "export/extended_results.h"
#include "export/result_registry.h"
#include "analyses/heterozygosity.h"
#include "analyses/structure.h"
#include "export/export_file.h"
#include "export/export_grid.h"
#include "export/result_files.h"
#include "gui/tform2.h"
#include "genotype_data/errors.h"
#include "genotype_data/locus_selection.h"
#include "genotype_data/reader.h"
#include "gui/check_list_model.h"
#include "gui/help_window.h"
#include "gui/place_on_screen.h"
#include "gui/start_folder.h"
#include "number_format/number_format.h"
#include "gui/operation_qt.h"
#include "gui/text_table_model.h"

namespace {

// Stands in the title bar, before the name of an open data file, and heads the message boxes.
const QString kTitle = QStringLiteral("Dornaveltis");

// Column widths of the sample table at start: Zeile, Population, Probe, first locus.
constexpr int kSampleColumnWidths[] = {32, 59, 47, 64};

// The splitters of the window: a thin aqua bar.
class AquaHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    // The base class is not called, so the fill replaces the style's own drawing of the handle.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 255, 255));
    }
};

class AquaSplitter : public QSplitter {
public:
    AquaSplitter(Qt::Orientation o, int width, QWidget* parent) : QSplitter(o, parent) {
        setHandleWidth(width);
        setChildrenCollapsible(false);
    }

protected:
    // `QSplitter` calls this when it needs a handle for a widget put into it; the handle takes the
    // splitter as its parent and is deleted with it.
    QSplitterHandle* createHandle() override { return new AquaHandle(orientation(), this); }
};

// A captioned frame holding one widget that fills it.
QGroupBox* Frame(const QString& caption, const QString& name, QWidget* content) {
    // The box has no parent yet. The layout makes `content` a child of the box, and whoever places
    // the box takes over both, so deleting the outermost widget deletes the whole nest.
    auto* box = new QGroupBox(caption);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);
    layout->addWidget(content);
    return box;
}

// A notebook page around one widget. The caption arrives as Windows-1252 bytes and is decoded for
// the accessible name alone; the visible tab text is given by the caller of `addTab()`, which has
// to decode the same caption, since pages are later found by that text.
QWidget* Page(const char* caption, QWidget* content) {
    auto* page = new QWidget;
    page->setAccessibleName(DecodeText(caption));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(content);
    return page;
}

}  // namespace

// A computation of the menu "Erweitert": its own copy of the data, its progress, and the
// pages it gives (or the message of its failure).
struct ExtendedJob {
    // The worker computes on this copy, so the user may open another file or change the ticks
    // meanwhile without disturbing the run.
    dv::Workspace ws;
    // Shared by both threads while the work runs: the window reads `done` for its progress display
    // and sets `cancel`, and the computation is given a pointer to it through its request.
    dv::Progress progress;
    // Captions and contents of the table pages. The worker fills this, `texts`, `error` and
    // `cancelled`; the window's thread leaves them alone until `finished` reads true.
    std::vector<std::pair<QString, dv::TextTable>> tables;
    std::vector<std::pair<QString, QString>> texts;
    std::optional<QString> error;
    // Set as the last act of the worker. The atomic store makes the plain fields written before it
    // visible to the thread that reads true here, so nothing may be written to the job after it.
    std::atomic<bool> finished{false};
    bool cancelled = false;
};

// The order of the steps matters. The grid vectors get their size before `makeGrid()` writes into
// them, the splitters exist before `restoreSettings()` touches them, and `Partir()` resets the
// workspace before `mirrorView()` shows its state. A grid number in the list of results needs a
// `makeGrid()` call of its own: `Partir()` refreshes the model of every slot without a test for
// null.
TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Form1");
    setWindowTitle(kTitle);
    setAccessibleName(kTitle);
    // The window's font is 10 pixels high, whatever the desktop's size: the grids' columns
    // of 64 pixels are measured for it (a genotype heading such as "Gtyp_1111" fits).
    QFont windowFont = font();
    windowFont.setPixelSize(10);
    setFont(windowFont);
    move(190, 113);
    resize(692, 544);
    setAcceptDrops(true);  // a genotype file dropped onto the window is opened

    // StringGrid1 and 2, then every grid of the list of results by its number.
    size_t gridCount = 2;
    // The highest grid number decides the size, not the number of entries. With a highest number
    // of 9 the vectors get 9 slots, and grid 9 sits at index 8.
    for (const dv::ResultGrid& r : dv::ResultGrids()) gridCount = std::max(gridCount, static_cast<size_t>(r.gridNumber));
    grids_.assign(gridCount, nullptr);
    models_.assign(gridCount, nullptr);

    mirroring_ = true;  // building the notebooks turns their pages; the view state decides
    buildMenus();
    buildWorkArea();
    mirroring_ = false;
    restoreSettings();

    Partir();
    mirrorView();
}

// The child widgets that Qt would delete by itself go in the base class destructor, which runs
// after the members, `ws_` among them, are destroyed. Whatever reads `ws_` is therefore deleted by
// hand in this body, views before the models they show.
TForm1::~TForm1() {
    // A computation still running goes on with its own copy of the data; asked to stop, its
    // thread ends soon and nobody takes its results.
    if (job_) job_->progress.cancel = true;
    delete ResultsWindow_.data();
    // The export dialog, the grids and the checklist read the workspace's tables, also
    // while the window hides them on its way out; they go first, while the tables exist.
    delete Form2_.data();
    delete OpenDialog1_;
    // Takes the notebooks with their grids, the checklist view and the splitters along. The models
    // are children of the window, not of the central widget, so they are still there for the loop
    // that follows.
    delete takeCentralWidget();
    for (TextTableModel*& m : models_) {
        delete m;
        m = nullptr;
    }
    delete checkListModel_;
    SetOpenDataFile(QString());
    // The plot windows read the workspace: none outlives it.
    for (const QPointer<PlotWindow>& w : plotWindows_) delete w.data();
}

// ---------------------------------------------------------------------------
// Building the window

namespace {

// A menu of the bar: the caption with the accelerator's letter marked by "&" (Alt and the
// letter opens the menu; the caption reads as before), and the accessible name without it.
QMenu* BarMenu(QMenuBar* bar, const QString& caption, const QString& accelerated, const char* name) {
    QMenu* m = bar->addMenu(accelerated);
    m->setObjectName(name);
    m->setAccessibleName(caption);
    return m;
}

QMenu* Submenu(QMenu* parentMenu, const QString& caption, const char* name) {
    QMenu* m = parentMenu->addMenu(caption);
    m->setObjectName(name);
    m->setAccessibleName(caption);
    m->menuAction()->setObjectName(name);
    return m;
}

}  // namespace

// Adds an item that calls a handler of this window. The action is returned so that the caller can
// add a shortcut or keep it for enabling later; the menu owns it.
QAction* TForm1::addItem(QMenu* menu, const QString& caption, const char* name, void (TForm1::*handler)()) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, handler);
    return a;
}

// `buildFileMenu()` creates `recent_`, so `buildRecentMenu()` has to come after it. The calls also
// fix the order of the menus in the bar, the first of which F10 opens.
void TForm1::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    bar->setAccessibleName("MainMenu1");
    // Accelerators: Alt+D Datei, Alt+A Analyse, Alt+E Erweitert, Alt+G Grafik.
    buildFileMenu(BarMenu(bar, QStringLiteral("Datei"), QStringLiteral("&Datei"), "Datei1"));
    buildAnalysisMenu(BarMenu(bar, QStringLiteral("Analyse"), QStringLiteral("&Analyse"), "Analyse1"));
    buildExtendedMenu();
    buildPlotMenu();
    buildShortcuts();
    buildRecentMenu();
}

void TForm1::buildFileMenu(QMenu* file) {
    // "Oeffnen" and "Exportieren" first and in this order; then the further file
    // operations; "Zuletzt geöffnet" and "Beenden" last.
    addItem(file, QStringLiteral("Oeffnen"), "Genotypen1", &TForm1::Genotypen1Click)->setShortcut(QKeySequence::Open);
    addItem(file, QStringLiteral("Exportieren"), "Exportieren1", &TForm1::Exportieren1Click)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    file->addSeparator();
    addItem(file, QStringLiteral("Importieren..."), "Importieren1", &TForm1::Import1Click);
    // Kept in a member because it is enabled only while `importedBytes_` holds a converted import:
    // `Import1Click()` turns it on, `openFile()` off again.
    SaveAs1_ = addItem(file, QStringLiteral("Speichern unter..."), "SpeichernUnter1", &TForm1::SaveAs1Click);
    SaveAs1_->setEnabled(false);
    addItem(file, QStringLiteral("Ergebnis speichern..."), "ErgebnisSpeichern1", &TForm1::SaveResult1Click);
    recent_ = file->addMenu(QStringLiteral("Zuletzt ge\u00f6ffnet"));
    recent_->setObjectName("Zuletzt1");
    recent_->setAccessibleName(recent_->title());
    recent_->menuAction()->setObjectName("Zuletzt1");
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("Beenden"));
    quit->setObjectName("Beenden1");
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    // Goes through `close()`, so that `closeEvent()` stores the settings and closes the other
    // windows just as it does for the window's close button.
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

void TForm1::buildAnalysisMenu(QMenu* analyse) {
    // The items of "Analyse" in the order of the list of results, each in its submenu
    // (made where its first item goes).
    for (const dv::AnalysisEntry& e : dv::AnalysisEntries()) {
        if (!e.submenu) continue;  // an item of "Erweitert"
        // Entries are grouped by `submenuName`, compared with the object name that `Submenu()`
        // gives the menu. The first entry of a name creates the submenu and later ones find it, so
        // two entries with the same name share one menu even if others stand between them.
        auto sub = std::find_if(analysisMenus_.begin(), analysisMenus_.end(),
                                [&](QMenu* m) { return m->objectName() == QLatin1String(e.submenuName); });
        QMenu* menu = sub != analysisMenus_.end() ? *sub
                                                  : analysisMenus_.emplace_back(
                                                        Submenu(analyse, DecodeText(e.submenu), e.submenuName));
        QAction* a = menu->addAction(DecodeText(e.caption));
        a->setObjectName(e.itemName);
        // The lambda keeps a reference to the entry, not a copy. The list of entries has to stay
        // in place as long as the menu exists, and `noteResult()` relies on the same identity when
        // it compares addresses.
        connect(a, &QAction::triggered, this, [this, &e] { runAnalysis(e); });
    }
}

void TForm1::buildExtendedMenu() {
    Extended1_ = menuBar()->addMenu(QStringLiteral("&Erweitert"));
    Extended1_->setObjectName("Erweitert1");
    Extended1_->setAccessibleName(QStringLiteral("Erweitert"));
    Extended1_->menuAction()->setObjectName("Erweitert1");
    // The items of "Erweitert", by their entries; each runs its own dialog and computation.
    const std::array<void (TForm1::*)(), 6> extendedHandlers = {
        &TForm1::OverallDifferentiation1Click, &TForm1::UpgmaTree1Click,      &TForm1::NjTree1Click,
        &TForm1::Bootstrap1Click,             &TForm1::PermutationTest1Click, &TForm1::GameticHeterozygosity1Click};
    for (size_t i = 0; i < dv::ExtendedItems().size() && i < extendedHandlers.size(); ++i)
        addItem(Extended1_, DecodeText(dv::ExtendedItems()[i].caption), dv::ExtendedItems()[i].itemName,
                extendedHandlers[i]);
    // Then the results added beside the menu "Analyse", in the order of the list.
    for (const dv::AnalysisEntry& e : dv::AnalysisEntries()) {
        if (e.submenu) continue;
        QAction* a = Extended1_->addAction(DecodeText(e.caption));
        a->setObjectName(e.itemName);
        connect(a, &QAction::triggered, this, [this, &e] { runAnalysis(e); });
    }
}

void TForm1::buildPlotMenu() {
    // The plots of the results, in the order of the plots' list; each item is enabled
    // while its result exists.
    QMenu* plotMenu = menuBar()->addMenu(QStringLiteral("&Grafik"));
    plotMenu->setObjectName("Grafik1");
    plotMenu->setAccessibleName(QStringLiteral("Grafik"));
    // One index serves four arrays: entry i of `kPlotEntries` belongs to `plotItems_[i]`,
    // `plotSources_[i]` and `plotWindows_[i]`, and the same number is cast to `PlotItem`.
    // Reordering the entries means reordering the enumeration with them.
    for (int i = 0; i < PlotItemCount; ++i) {
        const dv::plots::PlotEntry& e = dv::plots::kPlotEntries[i];
        QAction* a = plotMenu->addAction(QString::fromUtf8(e.caption));
        a->setObjectName(e.itemName);
        // Starts disabled; `mirrorView()` sets the state anew after each operation from what the
        // workspace holds.
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, [this, i] { showPlot(static_cast<PlotItem>(i)); });
        plotItems_[static_cast<size_t>(i)] = a;
    }
}

void TForm1::buildShortcuts() {
    // F1: help; F10: into the menu bar, on its first menu.
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    help->setObjectName("HilfeTaste");
    connect(help, &QShortcut::activated, this, &TForm1::showHelp);
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    menuKey->setObjectName("MenueTaste");
    QMenuBar* bar = menuBar();
    connect(menuKey, &QShortcut::activated, this, [bar] {
        if (!bar->actions().isEmpty()) bar->setActiveAction(bar->actions().first());
    });
}

// Rebuilds the submenu from the stored list, at start and whenever `rememberFile()` has changed
// it. The old actions leave the menu at once but are destroyed later: a click on one runs
// `openFile()`, then `rememberFile()`, then this method, all inside the signal of that same
// action.
void TForm1::buildRecentMenu() {
    // The entry that opened a file may be the one being triggered: it goes later.
    for (QAction* oldAction : recent_->actions()) {
        recent_->removeAction(oldAction);
        oldAction->deleteLater();
    }
    const QStringList recentList = recentFiles();
    for (int i = 0; i < recentList.size(); ++i) {
        // "&1 name" opens by its digit; the full path is in the tooltip and the status tip.
        const QString& filePath = recentList.at(i);
        // The digit is filled in first and the file name second, so a percent sign in a file name
        // cannot be taken for a place marker of a later `arg()`.
        QAction* a = recent_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(filePath).fileName()));
        a->setObjectName(QStringLiteral("Zuletzt1Datei%1").arg(i + 1));
        a->setToolTip(filePath);
        a->setStatusTip(filePath);
        a->setData(filePath);
        // The path is captured by value, since `recentList` is gone when the method returns.
        connect(a, &QAction::triggered, this, [this, filePath] { openFile(filePath); });
    }
    recent_->menuAction()->setEnabled(!recentList.isEmpty());
}

// Reads the list from the settings at every call and cuts it to `kRecentCount`, so a longer stored
// list does no harm. With nothing stored it is empty, and the submenu is disabled.
QStringList TForm1::recentFiles() const {
    QStringList recentList = QSettings().value(QStringLiteral("zuletzt/dateien")).toStringList();
    while (recentList.size() > kRecentCount) recentList.removeLast();
    return recentList;
}

// Moves a path to the front. Removing it before prepending keeps it from appearing twice: opening
// B with A, B, C stored gives B, A, C. The path is made absolute first, so that a relative and an
// absolute spelling of one file count as the same entry.
void TForm1::rememberFile(const QString& path) {
    const QString filePath = QFileInfo(path).absoluteFilePath();
    QStringList recentList = recentFiles();
    recentList.removeAll(filePath);
    recentList.prepend(filePath);
    while (recentList.size() > kRecentCount) recentList.removeLast();
    QSettings().setValue(QStringLiteral("zuletzt/dateien"), recentList);
    buildRecentMenu();
}

// Needs the three splitters, so it runs after `buildWorkArea()`. A splitter without a stored state
// keeps the sizes it was built with.
void TForm1::restoreSettings() {
    QSettings settings;
    const QByteArray savedGeometry = settings.value(QStringLiteral("fenster/geometrie")).toByteArray();
    if (savedGeometry.isEmpty() || !restoreGeometry(savedGeometry)) {
        // First start: three quarters of the screen's free area, in the middle of it; the
        // notebooks share the height as 300 to 185, as in the window's first layout.
        if (const QScreen* shownScreen = screen()) {
            const QRect available = shownScreen->availableGeometry();
            // On a free area of 1920 by 1040 this gives 1440 by 780. On 800 by 600 three quarters
            // would be 600 by 450, so the lower limits apply and the window gets 692 by 544.
            // `boundedTo()` comes last, so on a still smaller screen the free area wins over those
            // limits.
            const QSize startSize(std::max(692, available.width() * 3 / 4), std::max(544, available.height() * 3 / 4));
            resize(startSize.boundedTo(available.size()));
            move(available.center() - rect().center());
        }
    }
    for (auto [splitter, key] : {std::pair{Splitter1_, "fenster/splitter1"}, std::pair{Splitter2_, "fenster/splitter2"},
                                        std::pair{Splitter3_, "fenster/splitter3"}}) {
        const QByteArray savedState = settings.value(QString::fromLatin1(key)).toByteArray();
        if (!savedState.isEmpty()) splitter->restoreState(savedState);
    }
}

// Writes the keys that `restoreSettings()` reads; a key changed in one place has to be changed in
// the other.
void TForm1::saveSettings() const {
    QSettings settings;
    settings.setValue(QStringLiteral("fenster/geometrie"), saveGeometry());
    settings.setValue(QStringLiteral("fenster/splitter1"), Splitter1_->saveState());
    settings.setValue(QStringLiteral("fenster/splitter2"), Splitter2_->saveState());
    settings.setValue(QStringLiteral("fenster/splitter3"), Splitter3_->saveState());
}

// Keeps at most one window per plot item. The `QPointer` turns null when the window is deleted,
// and the next call then creates a new one; otherwise the existing window is brought to the front.
// `window` is a reference to the slot in `plotWindows_`, so the assignment below stores it there.
void TForm1::showPlot(PlotItem item) {
    QPointer<PlotWindow>& window = plotWindows_[static_cast<size_t>(item)];
    if (!window) {
        const dv::plots::PlotEntry& e = dv::plots::kPlotEntries[static_cast<size_t>(item)];
        dv::plots::PlotRequest r;
        r.kind = e.kind;
        r.neighborJoining = e.neighborJoining;
        // A window of its own (no parent widget), closed with the main window.
        window = new PlotWindow(ws_, plotSources_[static_cast<size_t>(item)], r);
        connect(this, &TForm1::resultsChanged, window, &PlotWindow::refresh);
        placePlotWindow(window);
    }
    ShowInFront(window);  // whole on the screen, in front
}

void TForm1::placePlotWindow(PlotWindow* window) const {
    // Counts the windows that exist, shown or not. The new one is already in its slot and is left
    // out. With two others the offset is 60 + 2 * 28 = 116 pixels to the right of and below the
    // main window's corner.
    int open = 0;
    for (const QPointer<PlotWindow>& w : plotWindows_)
        if (w && w != window) ++open;
    // Each further window a little lower and to the right of the one before.
    window->move(geometry().topLeft() + QPoint(60, 60) + open * QPoint(28, 28));
}

// Describes the data and loci that a result computed at this moment rests on. The version comes
// from a counter that only grows, so two descriptions made at different times never share a
// number, even if their contents are equal.
PlotSource TForm1::sourceNow() {
    PlotSource s;
    s.current = true;
    s.version = ++plotSourceCount_;
    s.file = QFileInfo(QFile::decodeName(QByteArray::fromStdString(ws_.viewState.statusPath))).fileName();
    s.loci = ws_.AuswahlAnzahl;
    s.lociInFile = ws_.LociAnzahl;
    // Loci are numbered from 1, and at most four names are kept; with two loci selected the loop
    // stops after the second.
    for (int l = 1; l <= std::min(ws_.AuswahlAnzahl, 4); ++l) s.firstLoci << DecodeText(ws_.locusName(l));
    s.selectionCount = ws_.AuswahlAnzahl;
    s.selection = ws_.AuswahlLoci;
    return s;
}

// Brings the plots' sources up to date after an analysis. It runs after `perform()`, so the plot
// windows have by then been refreshed once with the old sources; the call at the end refreshes
// them again with the new ones.
void TForm1::noteResult(const dv::AnalysisEntry& e, bool computed) {
    for (int i = 0; i < PlotItemCount; ++i) {
        const dv::plots::PlotKind kind = dv::plots::kPlotEntries[i].kind;
        PlotSource& s = plotSources_[static_cast<size_t>(i)];
        // Compares addresses, so `e` has to be the entry in the list itself; a copy would match no
        // plot.
        if (&dv::plots::AnalysisFor(kind) == &e) {
            if (computed) {
                s = sourceNow();
            } else {
                // A failed run may have left the result half changed, so the old source no longer
                // vouches for it. The new version number marks the change.
                s.current = false;
                // placeholder
                s.version = ++plotSourceCount_;
            }
        } else if (kind == dv::plots::PlotKind::Alleles && ws_.RechenStand == dv::kStructureCurrent &&
                   (!s.current || !s.over(ws_.AuswahlAnzahl, ws_.AuswahlLoci))) {
            // The allelic structure, computed first by another analysis.
            s = sourceNow();
        }
    }
    refreshPlots();
}

// Marks the sources as outdated without telling the windows. The callers run `perform()` next,
// whose `resultsChanged` signal makes the plot windows refresh.
void TForm1::forgetResults() {
    for (PlotSource& s : plotSources_) {
        s.current = false;
        s.version = ++plotSourceCount_;
    }
}

void TForm1::refreshPlots() {
    for (const QPointer<PlotWindow>& w : plotWindows_)
        if (w) w->refresh();
}

namespace {
// The result (numbered as in the export dialog) that grid n shows; 0 for the sample
// and the population table.
int ResultNumber(int n) {
    // Grids and results are numbered separately. This goes from a grid to its result;
    // `dv::ResultGridOf(k).gridNumber` goes the other way. Mixing the two up would address the
    // wrong table without an error.
    const dv::ResultGrid* r = dv::ResultGridShownBy(n);
    return r ? r->number : 0;
}
}  // namespace

// Creates model and view for grid `n` (from 1) over a table of the workspace, with table column 0
// as vertical header. The model keeps a pointer to `table`, which therefore has to outlive it. The
// view has no parent until the caller puts it into a frame.
TextTableView* TForm1::makeGrid(int n, dv::TextTable& table, int shadedColumns) {
    const QString name = QStringLiteral("StringGrid%1").arg(n);
    auto* model = new TextTableModel(&table, true, shadedColumns, this);
    auto* view = new TextTableView;
    view->setObjectName(name);
    view->setAccessibleName(name);
    view->setTextModel(model);
    models_[static_cast<size_t>(n - 1)] = model;
    grids_[static_cast<size_t>(n - 1)] = view;
    // Grids without a result get no menu, since both of its items, copying and saving, are offered
    // for results.
    if (ResultNumber(n) > 0) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, n, view](const QPoint& pos) {
            // `exec()` returns when the menu closes. The menu is then destroyed from the event
            // loop rather than on the spot, so that an action still being handled does not lose
            // its menu.
            QMenu* menu = resultGridMenu(n);
            menu->exec(view->viewport()->mapToGlobal(pos));
            menu->deleteLater();
        });
    }
    return view;
}

QWidget* TForm1::buildPageGeneral() {
    auto* page = new QWidget;
    page->setAccessibleName(DecodeText(dv::pages::General));
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);
    row->addWidget(buildLociPanel());
    row->addWidget(buildOptionsPanel());
    row->addStretch(1);
    return page;
}

QWidget* TForm1::buildLociPanel() {
    // The locus checklist in its frame (shown once a file has been read).
    auto* left = new QWidget;
    left->setObjectName("PanelLoci");
    left->setFixedWidth(161);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    checkListModel_ = new CheckListModel(&ws_.CheckListBox1, this);
    CheckListBox1_ = new QListView;
    CheckListBox1_->setObjectName("CheckListBox1");
    CheckListBox1_->setAccessibleName("CheckListBox1");
    CheckListBox1_->setToolTip(QStringLiteral("w\u00e4hlen Sie die Loci zur Analyse aus"));
    CheckListBox1_->setUniformItemSizes(true);
    CheckListBox1_->setSelectionMode(QAbstractItemView::SingleSelection);
    CheckListBox1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CheckListBox1_->setModel(checkListModel_);
    auto* lociBox = new QWidget;
    auto* lociLayout = new QVBoxLayout(lociBox);
    lociLayout->setContentsMargins(0, 0, 0, 0);
    lociLayout->setSpacing(2);
    lociLayout->addWidget(buildLociFilter());
    lociLayout->addWidget(CheckListBox1_, 1);
    GroupBox5_ = Frame(QStringLiteral(" Name der Loci  "), "GroupBox5", lociBox);
    GroupBox5_->setVisible(false);
    leftLayout->addWidget(GroupBox5_);

    // A tick toggled by mouse or space bar re-evaluates the selection; so does a click on
    // an entry that toggles nothing (but a click on a tick box only once).
    connect(CheckListBox1_, &QAbstractItemView::pressed, this, [this] { tickSinceMousePress_ = false; });
    // A click on a tick box arrives as pressed, tickToggled, clicked: the flag goes false, then
    // true, and the last step is skipped, so the selection is evaluated once. A click beside the
    // box lacks the middle step, and `clicked` does the evaluation. The space bar sends the toggle
    // alone; the flag it leaves behind is cleared by the next press.
    connect(checkListModel_, &CheckListModel::tickToggled, this, [this] {
        tickSinceMousePress_ = true;
        CheckListBox1Click();
    });
    connect(CheckListBox1_, &QAbstractItemView::clicked, this, [this] {
        if (!tickSinceMousePress_) CheckListBox1Click();
        tickSinceMousePress_ = false;
    });
    return left;
}

QWidget* TForm1::buildLociFilter() {
    // Typing shows only the loci whose name contains the text; the ticks and the selection
    // stay as they are. "Alle", the last of the list, is reached here at once.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    lociFilter_ = new QLineEdit;
    lociFilter_->setObjectName("LociFilter");
    lociFilter_->setAccessibleName(QStringLiteral("Loci suchen"));
    lociFilter_->setPlaceholderText(QStringLiteral("Loci suchen \u2026"));
    lociFilter_->setToolTip(QStringLiteral("zeigt nur die Loci, deren Name den Text enth\u00e4lt (Strg+F)"));
    lociFilter_->setClearButtonEnabled(true);
    // Filters the view of the list and leaves `ws_.CheckListBox1` as it is. `perform()` blocks
    // this signal when it clears the field for a newly read list and sets the empty filter itself.
    connect(lociFilter_, &QLineEdit::textChanged, this, [this](const QString& text) {
        checkListModel_->setFilter(text);
        CheckListBox1_->scrollToTop();
    });
    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setObjectName("SuchenTaste");
    connect(find, &QShortcut::activated, this, [this] {
        // While the locus frame is hidden there is nothing to search, and the shortcut does
        // nothing. Otherwise the page is turned first, because a field on a hidden page cannot
        // take the focus.
        if (!ws_.viewState.lociFrameVisible) return;
        setFrontPage(TabbedNotebook1_, dv::pages::General);
        lociFilter_->setFocus(Qt::ShortcutFocusReason);
        lociFilter_->selectAll();
    });
    allButton_ = new QToolButton;
    allButton_->setObjectName("AlleSchalter");
    allButton_->setText(QStringLiteral("Alle"));
    allButton_->setAccessibleName(QStringLiteral("Alle"));
    allButton_->setToolTip(QStringLiteral("\u201eAlle\u201c ankreuzen oder abw\u00e4hlen (der letzte Eintrag der Liste)"));
    allButton_->setCheckable(true);
    allButton_->setEnabled(false);
    // As a click on the tick box of "Alle" does.
    connect(allButton_, &QToolButton::clicked, this, [this](bool ticked) {
        const int all = checkListModel_->allEntry();
        if (all < 0) return;
        // Writes the tick straight into the workspace, past the model; `CheckListBox1Click()` then
        // evaluates it and calls `ticksChanged()`, so that the list repaints.
        ws_.CheckListBox1.checked[static_cast<size_t>(all)] = ticked ? 1 : 0;
        CheckListBox1Click();
    });
    layout->addWidget(lociFilter_, 1);
    layout->addWidget(allButton_);
    return row;
}

// Copies the tick of the "Alle" entry onto the button. `allEntry()` is negative when the list has
// no such entry; the test stands before the array access, so the index is not used in that case,
// and the button ends up disabled and not pressed.
void TForm1::mirrorAllButton() {
    const int all = checkListModel_->allEntry();
    allButton_->setEnabled(all >= 0);
    allButton_->setChecked(all >= 0 && ws_.CheckListBox1.checked[static_cast<size_t>(all)] != 0);
}

QWidget* TForm1::buildOptionsPanel() {
    // The options at the bottom.
    auto* right = new QWidget;
    right->setObjectName("PanelOptionen");
    right->setFixedWidth(336);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addStretch(1);

    Label1_ = new QLabel(QStringLiteral("0.00000"));
    Label1_->setObjectName("Label1");
    Label1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1_->setAccessibleDescription(QStringLiteral("Label1"));

    SpinEdit1_ = new QSpinBox;
    SpinEdit1_->setObjectName("SpinEdit1");
    SpinEdit1_->setAccessibleName(QStringLiteral("SpinEdit1"));
    SpinEdit1_->setAccessibleDescription(QStringLiteral("Anzahl_Dezimale"));
    // No limits of its own: stepping below 0 reaches -1, which the handler turns back to 0.
    SpinEdit1_->setRange(-1, 1000);
    // Set before the signal is connected, so the handler does not run while the window is being
    // built. The 5 agrees with the "0.00000" of the label and with the pattern set in `Partir()`.
    SpinEdit1_->setValue(5);
    SpinEdit1_->setFixedWidth(48);
    if (auto* edit = SpinEdit1_->findChild<QLineEdit*>()) edit->setReadOnly(true);  // arrows only
    connect(SpinEdit1_, &QSpinBox::valueChanged, this, &TForm1::SpinEdit1Change);

    auto* decimalsBox = new QGroupBox(QStringLiteral("Anzahl_Dezimale"));
    decimalsBox->setObjectName("GroupBoxDezimale");
    decimalsBox->setAccessibleName(decimalsBox->title());
    decimalsBox->setFixedWidth(175);
    auto* decimalsLayout = new QHBoxLayout(decimalsBox);
    decimalsLayout->setContentsMargins(6, 2, 6, 4);
    decimalsLayout->addWidget(Label1_, 1);
    decimalsLayout->addWidget(SpinEdit1_);

    auto* optionsBox = new QGroupBox(QStringLiteral("  Optionen  "));
    optionsBox->setObjectName("GroupBoxOptionen");
    optionsBox->setAccessibleName(optionsBox->title());
    optionsBox->setFixedHeight(101);
    auto* optLayout = new QVBoxLayout(optionsBox);
    optLayout->setContentsMargins(8, 4, 8, 8);
    optLayout->addWidget(decimalsBox, 0, Qt::AlignLeft | Qt::AlignVCenter);
    rightLayout->addWidget(optionsBox);
    return right;
}

QWidget* TForm1::buildPageBasicData() {
    auto* split = new AquaSplitter(Qt::Horizontal, 2, nullptr);
    split->setObjectName("Splitter2");
    Splitter2_ = split;
    // The 2 counts the fixed columns after the heading column, here "Population" and "Probe".
    // `setFrozenColumns(2)` below counts in the same way: model columns, without the heading.
    TextTableView* g1 = makeGrid(1, ws_.StringGrid1, 2);
    // "Zeile" (the heading column), "Population" and "Probe" stay while the genotypes scroll.
    g1->setFrozenColumns(2);
    TextTableView* g2 = makeGrid(2, ws_.StringGrid2);
    split->addWidget(Frame(QStringLiteral("Genotypen der Proben "), "GroupBoxGenotypen", g1));
    split->addWidget(Frame(QStringLiteral("Populationen"), "GroupBoxPopulationen", g2));
    // Both sides grow with the window, in the proportions of the first layout.
    split->setStretchFactor(0, 281);
    split->setStretchFactor(1, 380);
    split->setSizes({281, 380});
    return Page(dv::pages::BasicData, split);
}

void TForm1::buildWorkArea() {
    auto* client = new QWidget;
    client->setObjectName("Form1Client");
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(client);
    // The hint and `Panel3_` lie in the same layout, and `mirrorView()` shows one or the other,
    // depending on `panel3Visible`.
    buildStartHint(clientLayout);

    Panel3_ = new QWidget;
    Panel3_->setObjectName("Panel3");
    Panel3_->setAccessibleName("Panel3");
    Panel3_->setVisible(false);
    clientLayout->addWidget(Panel3_);
    auto* panelLayout = new QVBoxLayout(Panel3_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    TabbedNotebook1_ = buildUpperNotebook();
    TabbedNotebook2_ = buildLowerNotebook();
    // The user may turn pages at will; the view state follows, so that the window never
    // turns a page back on its own.
    connect(TabbedNotebook1_, &QTabWidget::currentChanged, this, [this](int i) {
        if (!mirroring_ && i >= 0) ws_.viewState.upperPage = EncodeText(TabbedNotebook1_->tabText(i));
    });
    connect(TabbedNotebook2_, &QTabWidget::currentChanged, this, [this](int i) {
        if (!mirroring_ && i >= 0) ws_.viewState.lowerPage = EncodeText(TabbedNotebook2_->tabText(i));
    });

    auto* split = new AquaSplitter(Qt::Vertical, 2, nullptr);
    split->setObjectName("Splitter1");
    split->addWidget(TabbedNotebook1_);
    split->addWidget(TabbedNotebook2_);
    // When the window grows, both notebooks grow, in the proportions of the first layout.
    split->setStretchFactor(0, 300);
    split->setStretchFactor(1, 185);
    split->setSizes({300, 185});
    Splitter1_ = split;
    panelLayout->addWidget(split, 1);

    buildStatusBar(panelLayout);

    // Initial column widths of the grids (the heading column is table column 0).
    for (int c = 0; c < 4; ++c) grid(1)->setTableColumnWidth(c, kSampleColumnWidths[c]);
    const int widths4[] = {63, 65, 67, 67, 72};
    for (int c = 0; c < 5; ++c) grid(4)->setTableColumnWidth(c, widths4[c]);
}


void TForm1::buildStartHint(QVBoxLayout* clientLayout) {
    // Until a file is open the work area is hidden; one line says what to do.
    startHint_ = new QLabel(QStringLiteral(
        "Datei > Oeffnen (Strg+O): eine Genotypdatei \u00f6ffnen \u2026 oder eine Datei auf das Fenster "
        "ziehen. F1: Hilfe"));
    startHint_->setObjectName("StartHinweis");
    startHint_->setAccessibleName(startHint_->text());
    startHint_->setAlignment(Qt::AlignCenter);
    startHint_->setWordWrap(true);
    {
        QFont f = startHint_->font();
        f.setPixelSize(14);
        startHint_->setFont(f);
    }
    clientLayout->addWidget(startHint_);

}

// The tab texts are the decoded captions from `dv::pages`. `setFrontPage()` finds a page by this
// text, and `gridOnPage()` compares it, encoded back, with the page of a result, so a tab with
// wording of its own would be found by neither.
QTabWidget* TForm1::buildUpperNotebook() {
    // Data and structure.
    auto* notebook = new QTabWidget;
    notebook->setObjectName("TabbedNotebook1");
    notebook->setAccessibleName("TabbedNotebook1");
    notebook->setDocumentMode(false);
    notebook->addTab(buildPageGeneral(), DecodeText(dv::pages::General));
    notebook->addTab(buildPageBasicData(), DecodeText(dv::pages::BasicData));
    TextTableView* g4 = makeGrid(4, ws_.StringGrid4);
    g4->setMovable(true);
    // The allelic structure grid has the background of the menus.
    QPalette pal = g4->palette();
    // Derived from the window colour of the current palette, 4 percent lighter, so it follows the
    // desktop's colours.
    pal.setColor(QPalette::Base, pal.color(QPalette::Window).lighter(104));
    g4->setPalette(pal);
    notebook->addTab(Page(dv::pages::AlleleStructure,
                          Frame(QStringLiteral("Relative und absolute Frequenz  je Allel "), "GroupBoxAllel", g4)),
                     DecodeText(dv::pages::AlleleStructure));
    TextTableView* g3 = makeGrid(3, ws_.StringGrid3);
    notebook->addTab(Page(dv::pages::GenotypeStructure,
                          Frame(QStringLiteral("Relative und absolute Frequenz  je Genotyp"), "GroupBoxGenotyp", g3)),
                     DecodeText(dv::pages::GenotypeStructure));
    return notebook;
}

QTabWidget* TForm1::buildLowerNotebook() {
    // Variation within and between populations.
    auto* notebook = new QTabWidget;
    notebook->setObjectName("TabbedNotebook2");
    notebook->setAccessibleName("TabbedNotebook2");
    TextTableView* g7 = makeGrid(7, ws_.StringGrid7);
    QGroupBox* inner = Frame(DecodeText(" Diversit\xe4t der Proben je Loci und Population "), "GroupBoxDiversitaet", g7);
    notebook->addTab(Page(dv::pages::Diversity, Frame(QStringLiteral("   "), "GroupBoxDiversitaetAussen", inner)),
                     DecodeText(dv::pages::Diversity));
    notebook->addTab(buildHeterozygosityPage(), DecodeText(dv::pages::Heterozygosity));
    notebook->addTab(
        Page(dv::pages::GeneticDistance,
             Frame(QStringLiteral(" Genetischer Abstand do "), "GroupBoxAbstand", makeGrid(8, ws_.StringGrid8))),
        DecodeText(dv::pages::GeneticDistance));
    notebook->addTab(Page(dv::pages::GeneticDifferentiation,
                          Frame(QStringLiteral(" Genetische Differenzierung Dj "), "GroupBoxDifferenzierung",
                                makeGrid(9, ws_.StringGrid9))),
                     DecodeText(dv::pages::GeneticDifferentiation));
    return notebook;
}

// The one page with two result grids, 5 and 6; `gridOnPage()` has to choose between them by the
// keyboard focus.
QWidget* TForm1::buildHeterozygosityPage() {
    // Ha and He side by side.
    auto* hetSplit = new AquaSplitter(Qt::Horizontal, 3, nullptr);
    hetSplit->setObjectName("Splitter3");
    Splitter3_ = hetSplit;
    hetSplit->addWidget(Frame(QStringLiteral(" Ha: Beobachtete  Heterozygotie "), "GroupBoxHa", makeGrid(5, ws_.StringGrid5)));
    hetSplit->addWidget(Frame(QStringLiteral(" He: Erwartete  Heterozygotie  "), "GroupBoxHe", makeGrid(6, ws_.StringGrid6)));
    hetSplit->setStretchFactor(0, 279);
    hetSplit->setStretchFactor(1, 380);
    hetSplit->setSizes({279, 380});
    return Page(dv::pages::Heterozygosity,
                Frame(QStringLiteral(" Heterozygotie je Loci und Population   "), "GroupBoxHeterozygotie", hetSplit));
}

void TForm1::buildStatusBar(QVBoxLayout* panelLayout) {
    StatusBar1_ = new QStatusBar;
    StatusBar1_->setObjectName("StatusBar1");
    StatusBar1_->setAccessibleName("StatusBar1");
    StatusBar1_->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        auto* panel = new QLabel;
        panel->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        panel->setAccessibleName(QStringLiteral("StatusBar1 Panel %1").arg(i));
        panel->setFixedWidth(i == 0 ? 300 : 50);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        StatusBar1_->addWidget(panel);
        statusPanels_[static_cast<size_t>(i)] = panel;
    }
    panelLayout->addWidget(StatusBar1_);

}

// The grid numbers 1 to n, for operations that may change any table, such as reading a file.
std::vector<int> TForm1::allGrids() const {
    std::vector<int> all;
    for (size_t n = 1; n <= grids_.size(); ++n) all.push_back(static_cast<int>(n));
    return all;
}

// ---------------------------------------------------------------------------
// Running operations

bool TForm1::perform(const std::function<void()>& operation, const std::vector<int>& grids, bool listRefilled,
                        const char* operationName) {
    std::optional<QString> error;
    {
        // The inner block ends before the message is shown, so the busy cursor is gone while the
        // user reads it.
        BusyCursor busy;
        error = FailureOf(operation, operationName);
        // What the operation changed, also before a failure, is shown.
        for (int n : grids) models_[static_cast<size_t>(n - 1)]->refresh();
        // Comes after the refresh, because the widths are measured on the new texts.
        fitColumns(grids);
        if (listRefilled) {
            // A new list is shown whole.
            const QSignalBlocker quiet(lociFilter_);
            lociFilter_->clear();
            checkListModel_->setFilter(QString());
            checkListModel_->refresh();
            mirrorAllButton();
        }
        mirrorView();
        // Emitted after a failure too, since the plot and result windows may be showing tables
        // that the operation had already changed.
        emit resultsChanged();
    }
    if (error) showMessage(MessageKind::Error, *error);
    return !error;
}

// Copies `ws_.viewState` onto the widgets, one way. The earlier value of `mirroring_` is put back
// at the end instead of false, so a call made while it is already set does not clear it for the
// caller.
void TForm1::mirrorView() {
    const bool wasMirroring = mirroring_;
    mirroring_ = true;
    const dv::ViewState& a = ws_.viewState;
    for (QMenu* m : analysisMenus_) m->menuAction()->setEnabled(a.analysisMenusEnabled);
    Extended1_->menuAction()->setEnabled(a.analysisMenusEnabled);
    for (int i = 0; i < PlotItemCount; ++i)
        plotItems_[static_cast<size_t>(i)]->setEnabled(dv::plots::HasResultFor(ws_, dv::plots::kPlotEntries[i].kind));
    Panel3_->setVisible(a.panel3Visible);
    startHint_->setVisible(!a.panel3Visible);
    GroupBox5_->setVisible(a.lociFrameVisible);
    setFrontPage(TabbedNotebook1_, a.upperPage);
    setFrontPage(TabbedNotebook2_, a.lowerPage);
    // The status text is a path of the file system, in its encoding.
    QString status = QFile::decodeName(QByteArray::fromStdString(a.statusPath));
    // The title bar names the data file, the dialogs start in its folder.
    SetOpenDataFile(status);
    setWindowTitle(status.isEmpty() ? kTitle : kTitle + QStringLiteral(" \u2013 ") + QFileInfo(status).fileName());
    if (a.incomplete) status += QStringLiteral(" (unvollst\u00e4ndig gelesen)");
    statusPanels_[0]->setText(status);
    statusPanels_[0]->setToolTip(status);
    mirroring_ = wasMirroring;
}

void TForm1::fitColumns(const std::vector<int>& grids) {
    // The population table and the grids of the lower notebook: their population and pair
    // names and their numbers. In the sample table the population names, never narrower
    // than the column was; its genotype columns and the structure grids keep their widths.
    for (int n : grids) {
        const dv::ResultGrid* r = dv::ResultGridShownBy(n);
        // Model column 0 is table column 1, "Population", because the heading column is not
        // counted. Its lower limit is therefore `kSampleColumnWidths[1]`, 59 pixels.
        if (n == 1) grid(1)->fitColumnToContents(0, kSampleColumnWidths[1]);
        // Grid 2 shows no result, so the lookup gives null for it and it is named separately; the
        // test of `r` has to stand before the access to `structure`.
        if (n == 2 || (r && !r->structure)) grid(n)->fitColumnsToContents();
    }
}

// Turns to the page with this caption. A caption that no tab carries leaves the notebook on its
// present page.
void TForm1::setFrontPage(QTabWidget* notebook, const std::string& caption) {
    const QString text = DecodeText(caption);
    for (int i = 0; i < notebook->count(); ++i)
        if (notebook->tabText(i) == text) {
            notebook->setCurrentIndex(i);
            return;
        }
}

// ---------------------------------------------------------------------------
// Handlers

void TForm1::Partir() {
    // Has to agree with the spin box, which starts at 5, and with the first text of `Label1_`.
    ws_.FormatMuster = "0.00000";
    // The decimal point is "." for every number written or read, whatever the region.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
    // Resets the workspace behind the models' backs, so they are told to read their tables afresh.
    dv::Saubern(ws_);
    for (TextTableModel* m : models_) m->refresh();
}

void TForm1::Genotypen1Click() {
    const std::optional<QString> file = chooseFile();
    if (!file) {
        // A cancelled dialog still runs a core operation. It names no grids, but `perform()`
        // mirrors the view state that the operation may have changed.
        perform([this] { dv::OpenCancelled(ws_); }, {});
        return;
    }
    openFile(*file);
}

// Shared by the open dialog, the recent files, dropped files and imports of the own format. Three
// outcomes are kept apart: read, failed with an error that `perform()` has shown, and `Invalid`,
// which leaves the earlier data standing.
void TForm1::openFile(const QString& file) {
    const std::string path = QFile::encodeName(file).toStdString();
    // The start value counts if the reader fails with an exception: the tables may have changed by
    // then, so the code goes on as after a reading and does not restore the old plot sources.
    dv::ReadResult results = dv::ReadResult::Read;
    // The plots' results stay those of the data read before: no longer shown.
    const std::array<PlotSource, PlotItemCount> sourcesBefore = plotSources_;
    // Stands before `perform()`, whose signal refreshes the plot windows; they must not present
    // the new tables under the name of the old file.
    forgetResults();
    const bool readOk = perform([&] { results = dv::ReadGenotypeFile(ws_, path); }, allGrids(),
                                    true, "Oeffnen");
    if (results == dv::ReadResult::Invalid) {
        // Nothing was read: the plots show their results again.
        plotSources_ = sourcesBefore;
        refreshPlots();
        beep();
        showMessage(MessageKind::Notice, QStringLiteral("Datei nicht g\u00fcltig\nDatei: ") + file);
        return;
    }
    if (ResultsWindow_) ResultsWindow_->dataChanged();
    RememberFolderOf(file);
    // A file that failed to read does not enter the recent list, although its folder is
    // remembered.
    if (readOk) rememberFile(file);
    // The tables no longer come from an import.
    importedBytes_.clear();
    importedName_.clear();
    SaveAs1_->setEnabled(false);
}

void TForm1::showHelp() {
    // Looks for a help window among the direct children and creates one if there is none, so
    // repeated presses of F1 bring the same window forward.
    auto* help = findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!help) help = new HelpWindow(this);
    ShowInFront(help);
}

// Converts the chosen file to the own format in memory and then reads those bytes as a file would
// be read. Nothing in the workspace changes until the conversion has succeeded and the format is
// known.
void TForm1::Import1Click() {
    const std::optional<ImportRequest> choice = chooseImport();
    if (!choice) return;
    std::optional<dv::import::Imported> imported = convertImport(*choice);
    if (!imported) return;
    // No bytes means one of two things, told apart by `format`: the file already has the own
    // format and needs no conversion, or its format was not recognised.
    if (imported->ownBytes.empty()) {
        if (imported->format != dv::import::SourceFormat::Own) {
            beep();
            showMessage(MessageKind::Notice, QStringLiteral("Das Format der Datei ist nicht erkannt: ") + choice->file);
            return;
        }
        // A file of the own format is opened as Oeffnen opens it.
        openFile(choice->file);
        return;
    }

    const QString status = QFileInfo(choice->file).absoluteFilePath();
    forgetResults();
    const bool readOk =
        perform([&] { dv::ReadGenotypeText(ws_, imported->ownBytes, QFile::encodeName(status).toStdString()); },
                allGrids(), true);
    if (ResultsWindow_) ResultsWindow_->dataChanged();
    if (!readOk) return;
    RememberFolderOf(choice->file);
    importedBytes_ = std::move(imported->ownBytes);
    // Set before the report is built, because `importReport()` takes the file's name from here.
    importedName_ = QFileInfo(choice->file).fileName();
    SaveAs1_->setEnabled(true);
    showImportReport(importReport(*imported), LegendText(*imported));
}

// Runs the conversion alone, without touching `ws_`. Returns nothing after a failure, which has
// then been shown already, so the caller just stops.
std::optional<dv::import::Imported> TForm1::convertImport(const ImportRequest& choice) {
    dv::import::ImportOptions options;
    options.from = choice.from;
    options.popmap = QFile::encodeName(choice.popmap).toStdString();
    options.samplesInRows = choice.samplesInRows;
    std::optional<QString> error;
    {
        BusyCursor busy;
        try {
            return dv::import::ImportFile(QFile::encodeName(choice.file).toStdString(), options);
        } catch (const dv::import::ImportError& e) {
            error = ImportMessageText(e.message());
        } catch (const dv::import::OptionError& e) {
            error = ImportMessageText(e.message());
        } catch (const std::bad_alloc&) {
            error = QStringLiteral("Zu wenig Arbeitsspeicher");
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    // Reached only from one of the handlers, each of which has filled `error`; success returned
    // from inside the block.
    showMessage(MessageKind::Error, *error);
    return std::nullopt;
}

QString TForm1::importReport(const dv::import::Imported& imported) const {
    // Row 0 of the tables is the heading, so 61 rows are 60 samples. The `max` keeps an empty
    // table at 0 instead of -1.
    const int samples = std::max(0, ws_.StringGrid1.rowCount() - 1);
    const int populations = std::max(0, ws_.StringGrid2.rowCount() - 1);
    QString text = QStringLiteral("%1 importiert (%2): %3 Loci, %4 Proben, %5 Populationen.")
                       .arg(importedName_, FormatCaption(imported.format))
                       .arg(ws_.LociAnzahl)
                       .arg(samples)
                       .arg(populations);
    if (!imported.warningMessages.empty()) {
        text += QStringLiteral("\n\nWarnungen:");
        for (const dv::import::Message& w : imported.warningMessages) text += QStringLiteral("\n- ") + ImportMessageText(w);
    }
    return text;
}

void TForm1::SaveAs1Click() {
    if (importedBytes_.empty()) return;
    // Cuts at the first dot, so "daten.roh.vcf" suggests "daten.txt".
    const QString stem = importedName_.section(QLatin1Char('.'), 0, 0);
    const std::optional<QString> target = chooseSaveFile(stem + QStringLiteral(".txt"));
    if (!target) return;
    const std::string path = QFile::encodeName(*target).toStdString();
    // Writes the bytes kept by `Import1Click()`, not the workspace, so the file holds just what
    // the conversion produced. Failures to write are shown by `perform()`.
    perform([&] { dv::WriteFileReplacing(path, importedBytes_); }, {});
}

void TForm1::Exportieren1Click() {
    decltype(dv::CheckResultsPresent(ws_)) present{};
    // Runs inside `perform()` so that a failure of the check itself is shown as a message. After
    // one, `present` holds nothing of use and the handler stops.
    if (!perform([&] { present = dv::CheckResultsPresent(ws_); }, {})) return;
    int count = 0;
    // `present` is indexed by the number of the result, not of the grid, and a value of 1 means
    // that the result exists.
    for (const dv::ResultGrid& r : dv::ResultGrids())
        if (present[static_cast<size_t>(r.number)] == 1) ++count;
    if (count == 0) {
        // An earlier dialog stays exactly as it is.
        showMessage(MessageKind::Notice, QStringLiteral("es gibt nichts zu exportieren..!"));
        return;
    }
    perform(
        [this] {
            delete Form2_.data();  // nothing of an earlier dialog survives
            Form2_ = new TForm2(ws_, this);
            ShowInFront(Form2_);
        },
        {});
}

// ---------------------------------------------------------------------------
// Results saved as files

namespace {

const QString kTableFilter = QStringLiteral("Tabelle, eine Zeile je Wert (*.tsv *.csv)");
// The matrix forms of the distance grid, with the file each writes.
struct MatrixFilter {
    const char* filter;
    dv::ResultFile kind;
};
// The filter texts double as keys: `saveResult()` recognises the chosen form by comparing the
// whole text. They have to differ from one another and from `kTableFilter`. The ending would not
// do, since two forms share ".phy".
constexpr std::array<MatrixFilter, 5> kMatrixFilter = {{
    {"Matrix TSV (*.tsv)", dv::ResultFile::MatrixTsv},
    {"Matrix PHYLIP (*.phy)", dv::ResultFile::Phylip},
    {"Matrix PHYLIP strikt, Namen mit 10 Zeichen (*.phy)", dv::ResultFile::PhylipStrict},
    {"Matrix MEGA (*.meg)", dv::ResultFile::Mega},
    {"Matrix NEXUS (*.nex)", dv::ResultFile::Nexus},
}};

}  // namespace

// Looks for a result grid on the page with this caption. The focused one wins at once; otherwise
// the first in the order of the list is returned, and 0 if the page has no result grid, as with
// the basic data.
int TForm1::gridOnPage(const std::string& page) const {
    // The page's first grid, or another of the page that has the keyboard focus.
    int first = 0;
    for (const dv::ResultGrid& r : dv::ResultGrids()) {
        if (page != r.page) continue;
        if (grid(r.gridNumber)->hasFocus()) return r.gridNumber;
        if (first == 0) first = r.gridNumber;
    }
    return first;
}

// Chooses the grid that "Ergebnis speichern..." means: the focused one, then the front page of the
// lower notebook, then that of the upper one. Grids without a result are passed over at each step,
// so an empty lower page does not hide a result above. Returns 0 when nothing is found.
int TForm1::frontResultGrid() const {
    const auto present = dv::CheckResultsPresent(ws_);
    auto withResult = [&](int n) { return n > 0 && present[static_cast<size_t>(ResultNumber(n))] == 1 ? n : 0; };
    for (const dv::ResultGrid& r : dv::ResultGrids())
        if (grid(r.gridNumber)->hasFocus() && withResult(r.gridNumber)) return r.gridNumber;
    auto page = [](QTabWidget* nb) { return EncodeText(nb->tabText(nb->currentIndex())); };
    if (const int lower = withResult(gridOnPage(page(TabbedNotebook2_)))) return lower;
    return withResult(gridOnPage(page(TabbedNotebook1_)));
}

// Builds a new menu at each call; the caller deletes it after use.
QMenu* TForm1::resultGridMenu(int n) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ErgebnisMenu%1").arg(n));
    QAction* copy = menu->addAction(QStringLiteral("Kopieren"));
    copy->setObjectName("Kopieren1");
    copy->setShortcut(QKeySequence::Copy);
    connect(copy, &QAction::triggered, grid(n), &TextTableView::copySelection);
    QAction* save = menu->addAction(QStringLiteral("Ergebnis speichern..."));
    save->setObjectName("ErgebnisSpeichern2");
    connect(save, &QAction::triggered, this, [this, n] { saveResult(n); });
    return menu;
}

void TForm1::SaveResult1Click() {
    const int n = frontResultGrid();
    if (n == 0) {
        showMessage(MessageKind::Notice, QStringLiteral("es gibt kein Ergebnis zu speichern..!"));
        return;
    }
    saveResult(n);
}

void TForm1::saveResult(int n) {
    const int k = ResultNumber(n);
    // Tested here as well, because the context menu can be opened on a grid whose result has not
    // been computed yet. The test of `k` stands first, as 0 is no result number.
    if (k == 0 || dv::CheckResultsPresent(ws_)[static_cast<size_t>(k)] != 1) {
        showMessage(MessageKind::Notice, QStringLiteral("es gibt kein Ergebnis zu speichern..!"));
        return;
    }
    QStringList filters = {kTableFilter};
    // The matrix forms are offered for the genetic distance alone; other results have the one
    // table filter.
    if (k == dv::results::AbstandDo)
        for (const MatrixFilter& m : kMatrixFilter) filters << QString::fromLatin1(m.filter);
    QString filter = filters.front();
    // `filter` goes in as the preselected entry and comes back as the one the user left chosen.
    const std::optional<QString> file = chooseResultFile(filters, filter);
    if (!file) return;
    const std::string filePath = QFile::encodeName(*file).toStdString();
    // The path decides first, which covers the table filter with its two endings. The loop then
    // overrides it if a matrix filter was chosen: "abstand.phy" under the strict filter becomes
    // `PhylipStrict`, whatever the ending suggests.
    dv::ResultFile kind = dv::TidyFileFor(filePath);
    for (const MatrixFilter& m : kMatrixFilter)
        if (filter == QString::fromLatin1(m.filter)) kind = m.kind;
    try {
        const auto renamed = dv::SaveResultFile(ws_, k, kind, filePath);
        // Names changed to keep them distinct in the file are reported after the file has been
        // written, with the old and the new form.
        if (!renamed.empty()) {
            QString text = QStringLiteral("Namen, die in der Datei gleich wären, wurden geändert:");
            for (const auto& [oldName, newName] : renamed)
                text += QStringLiteral("\n'%1' → '%2'").arg(QString::fromStdString(oldName), QString::fromStdString(newName));
            showMessage(MessageKind::Notice, text);
        }
    } catch (const dv::MatrixRefused& e) {
        showMessage(MessageKind::Error, QString::fromStdString(e.what()));
    } catch (const std::exception& e) {
        showMessage(MessageKind::Error, *file + QStringLiteral(": ") + DecodeText(e.what()));
    }
}

std::optional<QString> TForm1::chooseResultFile(const QStringList& filters, QString& filter) {
    QFileDialog dialog(this, QStringLiteral("Ergebnis speichern"));
    dialog.setObjectName("SaveResultDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDirectory(StartFolder());
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filter);
    dialog.setDefaultSuffix(QStringLiteral("tsv"));
    // The ending follows the chosen form unless the user typed one.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        // Takes the first ending out of the filter text. In "Matrix PHYLIP (*.phy)" the "*."
        // starts at 15, so `a` is 17; the next blank or bracket is at 20, and three characters
        // from 17 give "phy". For the table filter the blank ends the search and gives "tsv".
        const int a = f.indexOf(QStringLiteral("*.")) + 2;
        dialog.setDefaultSuffix(f.mid(a, f.indexOf(QRegularExpression(QStringLiteral("[ )]")), a) - a));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    filter = dialog.selectedNameFilter();
    return dialog.selectedFiles().front();
}

// Evaluates the ticks in the core. It passes `listRefilled` as false, because the entries stay the
// same and the user's search text should survive a click.
void TForm1::CheckListBox1Click() {
    perform([this] { dv::CheckListBox1Click(ws_); }, {});
    checkListModel_->ticksChanged();  // "Alle" ticks every entry
    mirrorAllButton();
}

// The core may correct `value`. Stepping down from 0 gives -1, the core returns 0, and
// `setValue(0)` runs this handler once more; now both values agree and it ends. The comparison is
// what stops the repetition.
void TForm1::SpinEdit1Change() {
    int value = SpinEdit1_->value();
    std::string pattern;
    perform([&] { pattern = dv::SpinEdit1Change(ws_, value); }, {});
    Label1_->setText(DecodeText(ws_.FormatMuster));
    // A value below 0 goes back to 0; that change runs this handler again.
    if (value != SpinEdit1_->value()) SpinEdit1_->setValue(value);
}

// Runs one entry of the list of results, whichever menu it came from. `e` has to be the list's own
// entry, because `noteResult()` compares its address.
void TForm1::runAnalysis(const dv::AnalysisEntry& e) {
    std::vector<int> grids;
    // The entry names results; `perform()` wants grid numbers, so each is translated.
    for (int k : e.grids) grids.push_back(dv::ResultGridOf(k).gridNumber);
    // The allelic structure (and its grid) is computed first when it is not current.
    if (e.structureFirst && ws_.RechenStand != dv::kStructureCurrent)
        grids.push_back(dv::ResultGridOf(dv::results::AllelStruktur).gridNumber);
    // A result without a grid of its own: its tables become pages of "Weitere Ergebnisse".
    std::vector<dv::NamedTable> tables;
    const bool ran = perform(
        [this, &e, &tables] {
            e.run(ws_);
            // Built inside the operation, so that a failure here is reported like one of the
            // analysis itself.
            if (e.tables) tables = e.tables(ws_);
        },
        grids, false, e.caption);
    // Called after a failure too, so that the plots of this result are marked as outdated.
    noteResult(e, ran);
    if (!ran || tables.empty()) return;
    ExtendedResultsWindow* w = ensureExtendedWindow();
    for (dv::NamedTable& t : tables) w->addTablePage(QString::fromStdString(t.name), std::move(t.table));
}

void TForm1::allelischeStruktur1Click() { runAnalysis(dv::AnalysisOf(dv::MenuAnalysis::AllelStruktur)); }

void TForm1::genotypischeStruktur1Click() { runAnalysis(dv::AnalysisOf(dv::MenuAnalysis::GenotypStruktur)); }

void TForm1::Diversitt1Click() { runAnalysis(dv::AnalysisOf(dv::MenuAnalysis::Diversity)); }

void TForm1::Heterozygotie1Click() { runAnalysis(dv::AnalysisOf(dv::MenuAnalysis::Heterozygosity)); }

void TForm1::GenAbstanddo1Click() { runAnalysis(dv::AnalysisOf(dv::MenuAnalysis::Distance)); }

void TForm1::GenDifferenzierungDj1Click() { runAnalysis(dv::AnalysisOf(dv::MenuAnalysis::Differentiation)); }

// ---------------------------------------------------------------------------
// Erweitert

namespace {

// The pages of a result, those named in `only` (all when empty), captions with a suffix.
void TakeTables(ExtendedJob& job, dv::StatsResult& r, const QString& suffix, const std::vector<const char*>& only) {
    job.cancelled = r.cancelled;
    for (dv::NamedTable& t : r.tables) {
        if (!only.empty() && std::find_if(only.begin(), only.end(), [&](const char* n) { return t.name == n; }) == only.end())
            continue;
        job.tables.emplace_back(QString::fromStdString(t.name) + suffix, std::move(t.table));
    }
}

QString MethodName(dv::TreeMethod m) { return m == dv::TreeMethod::NeighborJoining ? "NJ" : "UPGMA"; }

// The differentiation tables under the dialog's weights and seed, reporting to the job.
dv::StatsRequest DifferentiationRequest(const TForm1::Parameter& p, ExtendedJob& job) {
    dv::StatsRequest r;
    r.weights = p.weights;
    r.seed = p.seed;
    r.gametic = false;
    // A pointer into the job: the request must not be used after the job is gone. The worker's own
    // reference to the job takes care of that.
    r.progress = &job.progress;
    return r;
}

}  // namespace

// Creates the window at the first need, or again if it has been deleted, and brings it to the
// front either way. The connections are made at creation only, so a signal does not arrive twice.
ExtendedResultsWindow* TForm1::ensureExtendedWindow() {
    if (!ResultsWindow_) {
        ResultsWindow_ = new ExtendedResultsWindow(ws_, this);
        connect(this, &TForm1::resultsChanged, ResultsWindow_, &ExtendedResultsWindow::numbersChanged);
        connect(ResultsWindow_, &ExtendedResultsWindow::cancelRequested, this, [this] {
            // Looks at `job_` when the button is pressed, not when the connection is made, so it
            // reaches the computation running at that time. It just sets a flag; the worker ends
            // by itself.
            if (job_) job_->progress.cancel = true;
        });
    }
    ShowInFront(ResultsWindow_);
    return ResultsWindow_;
}

// Starts `work` on a thread of its own, one computation at a time. `work` may use the job it is
// given but not the window, its widgets or `ws_`, which belong to the main thread; values from a
// dialog are captured by copy. `total` is the number of repetitions to count up to, or 0 for work
// that has none.
void TForm1::runExtended(const QString& what, int total, std::function<void(ExtendedJob&)> work) {
    if (job_) {
        showMessage(MessageKind::Notice, QStringLiteral("Eine Berechnung l\u00e4uft noch."));
        return;
    }
    auto job = std::make_shared<ExtendedJob>();
    {
        BusyCursor busy;
        // Copied on the main thread before the worker starts, so the two threads do not read and
        // write the same tables.
        job->ws = ws_;  // the window goes on with its own data meanwhile
    }
    job_ = job;
    ensureExtendedWindow()->showProgress(what, total);
    // The timer is made once and used again by later runs. It asks ten times a second, so the
    // worker need not send signals to the window.
    if (!jobTimer_) {
        jobTimer_ = new QTimer(this);
        jobTimer_->setInterval(100);
        connect(jobTimer_, &QTimer::timeout, this, [this] {
            if (!job_) return;
            if (ResultsWindow_) ResultsWindow_->setProgress(job_->progress.done.load());
            if (job_->finished.load()) finishExtended();
        });
    }
    jobTimer_->start();
    // The thread holds its own shared pointer. If the main window goes first, the job lives on
    // until the worker is done and is then freed without anyone taking its results.
    std::thread([job, work = std::move(work)] {
        job->error = FailureOf([&] { work(*job); });
        job->finished = true;
    }).detach();
}

void TForm1::finishExtended() {
    // The job is taken out of `job_` and the timer stopped before a message can open: a message
    // box runs an event loop of its own, in which another tick would otherwise finish the same job
    // again.
    std::shared_ptr<ExtendedJob> job = std::move(job_);
    job_.reset();
    jobTimer_->stop();
    ExtendedResultsWindow* w = ensureExtendedWindow();
    w->hideProgress();
    // An error is shown even if the user has asked to stop. Without one, a stopped run adds no
    // pages, so partial tables do not reach the window.
    if (job->error) {
        showMessage(MessageKind::Error, *job->error);
        return;
    }
    if (job->cancelled || job->progress.cancel.load()) return;
    for (auto& [caption, table] : job->tables) w->addTablePage(caption, std::move(table));
    for (auto& [caption, text] : job->texts) w->addTextPage(caption, text);
}

// One dialog for three computations, each seeing the fields that concern it. Fields not shown
// still pass on their start values, such as a seed of 1. Returns nothing when cancelled.
std::optional<TForm1::Parameter> TForm1::askParameters(ExtendedAnalysis kind) {
    QDialog dialog(this);
    dialog.setWindowTitle(kind == ExtendedAnalysis::Bootstrap          ? QStringLiteral("Bootstrap")
                          : kind == ExtendedAnalysis::Permutations ? QStringLiteral("Permutationstest")
                                                                 : QStringLiteral("Gesamtdifferenzierung"));
    auto* form = new QFormLayout(&dialog);
    Parameter p;
    // The start value depends on the kind: 999 permutations, 1000 repetitions of the bootstrap.
    p.replicates = kind == ExtendedAnalysis::Permutations ? 999 : 1000;
    auto* replicates = new QSpinBox;
    replicates->setRange(1, 1000000);
    replicates->setValue(p.replicates);
    auto* seed = new QSpinBox;
    seed->setRange(0, INT_MAX);
    seed->setValue(1);
    auto* weights = new QComboBox;
    weights->addItems({QStringLiteral("gleich"), QStringLiteral("Gr\u00f6\u00dfe")});
    auto* tree = new QComboBox;
    tree->addItems({QStringLiteral("UPGMA"), QStringLiteral("NJ")});
    if (kind != ExtendedAnalysis::OverallDifferentiation) {
        form->addRow(kind == ExtendedAnalysis::Bootstrap ? QStringLiteral("Wiederholungen") : QStringLiteral("Permutationen"),
                     replicates);
        form->addRow(QStringLiteral("Startwert"), seed);
    }
    form->addRow(QStringLiteral("Gewichte"), weights);
    if (kind == ExtendedAnalysis::Bootstrap) form->addRow(QStringLiteral("Baum"), tree);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    p.replicates = replicates->value();
    p.seed = static_cast<std::uint32_t>(seed->value());
    // The position in the list decides, so the order of the entries added above must not change
    // without this line and the next: entry 1 is "Größe" here and "NJ" below.
    p.weights = weights->currentIndex() == 1 ? dv::DjWeights::Size : dv::DjWeights::Equal;
    p.tree = tree->currentIndex() == 1 ? dv::TreeMethod::NeighborJoining : dv::TreeMethod::Upgma;
    return p;
}

void TForm1::OverallDifferentiation1Click() {
    const std::optional<Parameter> p = askParameters(ExtendedAnalysis::OverallDifferentiation);
    if (!p) return;
    const QString what = ExtendedResultsWindow::WithParameters(QStringLiteral("Gesamtdifferenzierung"), p->weights);
    // The parameters are copied into the lambda, since it runs on another thread after this
    // handler has returned.
    runExtended(what, 0, [p = *p](ExtendedJob& job) {
        dv::StatsResult res = dv::ComputeStats(job.ws, DifferentiationRequest(p, job));
        TakeTables(job, res, QString(), {});
    });
}

void TForm1::UpgmaTree1Click() {
    runExtended(QStringLiteral("Baum (UPGMA)"), 0, [](ExtendedJob& job) {
        dv::TreeRequest r;
        r.method = dv::TreeMethod::Upgma;
        // The tree is delivered as Newick text and becomes a text page, not a table.
        job.texts.emplace_back(QStringLiteral("Baum (UPGMA)"), DecodeText(dv::ComputeTree(job.ws, r).newick));
    });
}

void TForm1::NjTree1Click() {
    runExtended(QStringLiteral("Baum (NJ)"), 0, [](ExtendedJob& job) {
        dv::TreeRequest r;
        r.method = dv::TreeMethod::NeighborJoining;
        job.texts.emplace_back(QStringLiteral("Baum (NJ)"), DecodeText(dv::ComputeTree(job.ws, r).newick));
    });
}

void TForm1::Bootstrap1Click() {
    const std::optional<Parameter> p = askParameters(ExtendedAnalysis::Bootstrap);
    if (!p) return;
    const QString what = ExtendedResultsWindow::WithParameters(QStringLiteral("Bootstrap"), p->weights, p->replicates,
                                                               QStringLiteral("Wiederholungen"), p->seed);
    // Tables and tree come from one call, so they rest on the same repetitions. The number of
    // replicates is also the total of the progress display.
    runExtended(what, p->replicates, [p = *p](ExtendedJob& job) {
        dv::StatsRequest r = DifferentiationRequest(p, job);
        r.bootstrap = p.replicates;
        r.tree = p.tree;
        dv::StatsResult res = dv::ComputeStats(job.ws, r);
        TakeTables(job, res, QStringLiteral(" (Bootstrap)"), dv::ExtendedItemNamed("Bootstrap1").tables);
        const QString caption = QStringLiteral("Baum (%1, Bootstrap)").arg(MethodName(p.tree));
        // If the core refuses to build the tree, its reason takes the place of the tree on the
        // page, so the page appears in both cases.
        QString text = !res.treeRefusal.empty() ? DecodeText(res.treeRefusal) : DecodeText(res.newick);
        // With 3 of 1000 repetitions lacking a tree, the page ends with "3 von 1000 Wiederholungen
        // ohne Baum" and the reason; with none, the line is left out.
        if (res.withoutTree > 0)
            text += QStringLiteral("\n\n%1 von %2 Wiederholungen ohne Baum (ein Paar ohne Locus mit Daten).")
                        .arg(res.withoutTree)
                        .arg(p.replicates);
        job.texts.emplace_back(caption, text);
    });
}

void TForm1::PermutationTest1Click() {
    const std::optional<Parameter> p = askParameters(ExtendedAnalysis::Permutations);
    if (!p) return;
    const QString what = ExtendedResultsWindow::WithParameters(
        QStringLiteral("Permutationstest"), p->weights, p->replicates, QStringLiteral("Permutationen"), p->seed);
    runExtended(what, p->replicates, [p = *p](ExtendedJob& job) {
        dv::StatsRequest r = DifferentiationRequest(p, job);
        r.permutations = p.replicates;
        dv::StatsResult res = dv::ComputeStats(job.ws, r);
        TakeTables(job, res, QStringLiteral(" (Permutationen)"), dv::ExtendedItemNamed("Permutationstest1").tables);
    });
}

void TForm1::GameticHeterozygosity1Click() {
    runExtended(QStringLiteral("Gametische Heterozygotie"), 0, [](ExtendedJob& job) {
        dv::StatsRequest r;
        // Switches the differentiation tables off, so this run has neither weights nor a seed to
        // ask for.
        r.differentiation = false;
        dv::StatsResult res = dv::ComputeStats(job.ws, r);
        TakeTables(job, res, QString(), {});
    });
}

// ---------------------------------------------------------------------------
// Dialogs and closing

std::optional<QString> TForm1::chooseFile() {
    // Built at first use and then kept, so the user finds the dialog as it was left. The folder is
    // set anew each time, because another way of opening a file may have changed it.
    if (!OpenDialog1_) {
        OpenDialog1_ = new QFileDialog(this);
        OpenDialog1_->setObjectName("OpenDialog1");
        OpenDialog1_->setAccessibleName(QStringLiteral("OpenDialog1"));
        OpenDialog1_->setWindowTitle(QStringLiteral("\u00d6ffnen"));
        OpenDialog1_->setAcceptMode(QFileDialog::AcceptOpen);
        // The name of a file that does not exist is accepted; reading it then fails.
        OpenDialog1_->setFileMode(QFileDialog::AnyFile);
        OpenDialog1_->setNameFilter(QStringLiteral("*.txt (*.txt)"));
        OpenDialog1_->setSizeGripEnabled(true);
    }
    OpenDialog1_->setDirectory(StartFolder());
    const int answer = OpenDialog1_->exec();
    // A name typed and confirmed with Return leaves the completion list of the name field
    // open when the dialog closes; the dialog is kept for the next time, so its list would
    // stay on the screen over the main window and swallow the next click.
    for (QCompleter* c : OpenDialog1_->findChildren<QCompleter*>())
        if (c->popup()) c->popup()->hide();
    if (answer != QDialog::Accepted) return std::nullopt;
    const QStringList files = OpenDialog1_->selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return files.first();
}

std::optional<ImportRequest> TForm1::chooseImport() {
    ImportDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.request();
}

std::optional<QString> TForm1::chooseSaveFile(const QString& suggested) {
    const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("Speichern unter"), StartPath(suggested),
                                                   QStringLiteral("*.txt (*.txt)"));
    // Qt returns an empty name when the user cancels.
    if (f.isEmpty()) return std::nullopt;
    RememberFolderOf(f);  // the converted file is a data file of the own format
    return f;
}

void TForm1::showImportReport(const QString& text, const QString& legend) {
    QMessageBox box(QMessageBox::Information, kTitle, text, QMessageBox::Ok, this);
    box.setAccessibleName(QStringLiteral("Import"));
    // The legend of the codes: which allele each code 1-9 of a locus stands for.
    box.setDetailedText(QStringLiteral("Allel-Legende\n") + legend);
    box.exec();
}

void TForm1::showMessage(MessageKind kind, const QString& text) {
    QMessageBox box(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::Information, kTitle, text,
                    QMessageBox::Ok, this);
    box.setAccessibleName(kTitle);
    box.exec();
}

void TForm1::beep() { QApplication::beep(); }

// The settings are stored while the window still has its geometry and its splitters. The plot
// windows have no parent, so one left open would keep the program running after this window has
// closed.
void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program, also while the export dialog is open.
    if (Form2_) Form2_->close();
    saveSettings();
    if (ResultsWindow_) ResultsWindow_->close();
    for (const QPointer<PlotWindow>& w : plotWindows_)
        if (w) w->close();
    QMainWindow::closeEvent(event);
}

// Accepts exactly one local file; two files or a link from a browser are refused while still being
// dragged. `dropEvent()` tests the same again before it takes the first entry.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.first().isLocalFile()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    openFile(urls.first().toLocalFile());
}
