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
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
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
#include "number_format/number_format.h"
#include "gui/operation_qt.h"
#include "gui/text_table_model.h"

namespace {

const QString kTitel = QStringLiteral("Dornaveltis");

// Column widths of the sample table at start: Zeile, Population, Probe, first locus.
constexpr int kProbenSpalten[] = {32, 59, 47, 64};

// The splitters of the window: a thin aqua bar.
class AquaHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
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
    QSplitterHandle* createHandle() override { return new AquaHandle(orientation(), this); }
};

// A captioned frame holding one widget that fills it.
QGroupBox* Rahmen(const QString& caption, const QString& name, QWidget* content) {
    auto* box = new QGroupBox(caption);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);
    layout->addWidget(content);
    return box;
}

QWidget* Seite(const char* caption, QWidget* content) {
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
    dv::Workspace ws;
    dv::Progress progress;
    std::vector<std::pair<QString, dv::TextTable>> tables;
    std::vector<std::pair<QString, QString>> texts;
    std::optional<QString> fehler;
    std::atomic<bool> finished{false};
    bool cancelled = false;
};

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Form1");
    setWindowTitle(kTitel);
    setAccessibleName(kTitel);
    // The window's font is 10 pixels high, whatever the desktop's size: the grids' columns
    // of 64 pixels are measured for it (a genotype heading such as "Gtyp_1111" fits).
    QFont schrift = font();
    schrift.setPixelSize(10);
    setFont(schrift);
    move(190, 113);
    resize(692, 544);
    setAcceptDrops(true);  // a genotype file dropped onto the window is opened

    mirroring_ = true;  // building the notebooks turns their pages; the view state decides
    buildMenus();
    buildWorkArea();
    mirroring_ = false;
    restoreSettings();

    Partir();
    mirrorView();
}

TForm1::~TForm1() {
    // A computation still running goes on with its own copy of the data; asked to stop, its
    // thread ends soon and nobody takes its results.
    if (job_) job_->progress.cancel = true;
    delete Ergebnisse_.data();
    // The export dialog, the grids and the checklist read the workspace's tables, also
    // while the window hides them on its way out; they go first, while the tables exist.
    delete Form2_.data();
    delete OpenDialog1_;
    delete takeCentralWidget();
    for (TextTableModel*& m : models_) {
        delete m;
        m = nullptr;
    }
    delete checkListModel_;
    // The plot windows read the workspace: none outlives it.
    for (const QPointer<PlotWindow>& w : plotWindows_) delete w.data();
}

// ---------------------------------------------------------------------------
// Building the window

void TForm1::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    bar->setAccessibleName("MainMenu1");

    auto item = [this](QMenu* menu, const QString& caption, const char* name, void (TForm1::*handler)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto submenu = [](QMenu* parentMenu, const QString& caption, const char* name) {
        QMenu* m = parentMenu->addMenu(caption);
        m->setObjectName(name);
        m->setAccessibleName(caption);
        m->menuAction()->setObjectName(name);
        return m;
    };

    // Menus of the bar: the caption with the accelerator's letter marked by "&" (Alt and
    // the letter opens the menu; the caption reads as before), and the accessible name
    // without it. Accelerators: Alt+D Datei, Alt+A Analyse, Alt+E Erweitert, Alt+G Grafik.
    auto barMenu = [bar](const QString& caption, const QString& accelerated, const char* name) {
        QMenu* m = bar->addMenu(accelerated);
        m->setObjectName(name);
        m->setAccessibleName(caption);
        return m;
    };

    // Datei: "Oeffnen" and "Exportieren" first and in this order; then the further file
    // operations; "Zuletzt geöffnet" and "Beenden" last.
    QMenu* datei = barMenu(QStringLiteral("Datei"), QStringLiteral("&Datei"), "Datei1");
    item(datei, QStringLiteral("Oeffnen"), "Genotypen1", &TForm1::Genotypen1Click)->setShortcut(QKeySequence::Open);
    item(datei, QStringLiteral("Exportieren"), "Exportieren1", &TForm1::Exportieren1Click)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    datei->addSeparator();
    item(datei, QStringLiteral("Importieren..."), "Importieren1", &TForm1::Importieren1Click);
    SpeichernUnter1_ = item(datei, QStringLiteral("Speichern unter..."), "SpeichernUnter1", &TForm1::SpeichernUnter1Click);
    SpeichernUnter1_->setEnabled(false);
    item(datei, QStringLiteral("Ergebnis speichern..."), "ErgebnisSpeichern1", &TForm1::ErgebnisSpeichern1Click);
    zuletzt_ = datei->addMenu(QStringLiteral("Zuletzt ge\u00f6ffnet"));
    zuletzt_->setObjectName("Zuletzt1");
    zuletzt_->setAccessibleName(zuletzt_->title());
    zuletzt_->menuAction()->setObjectName("Zuletzt1");
    datei->addSeparator();
    QAction* beenden = datei->addAction(QStringLiteral("Beenden"));
    beenden->setObjectName("Beenden1");
    beenden->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    beenden->setMenuRole(QAction::QuitRole);
    connect(beenden, &QAction::triggered, this, &QWidget::close);

    QMenu* analyse = barMenu(QStringLiteral("Analyse"), QStringLiteral("&Analyse"), "Analyse1");
    // The items of "Analyse" in the order of the list of results, each in its submenu.
    for (const dv::AnalysisEntry& e : dv::AnalysisEntries()) {
        const std::string_view name = e.submenuName;
        QMenu*& sub = name == "GenStruktur1" ? GenStruktur1_ : name == "GenVariationintra1" ? GenVariationintra1_ : GenVariationinter1_;
        if (!sub) sub = submenu(analyse, DecodeText(e.submenu), e.submenuName);
        QAction* a = sub->addAction(DecodeText(e.caption));
        a->setObjectName(e.itemName);
        connect(a, &QAction::triggered, this, [this, &e] { runAnalysis(e); });
    }

    Erweitert1_ = bar->addMenu(QStringLiteral("&Erweitert"));
    Erweitert1_->setObjectName("Erweitert1");
    Erweitert1_->setAccessibleName(QStringLiteral("Erweitert"));
    Erweitert1_->menuAction()->setObjectName("Erweitert1");
    // The items of "Erweitert", by their entries; each runs its own dialog and computation.
    const std::array<void (TForm1::*)(), 6> erweitert = {
        &TForm1::Gesamtdifferenzierung1Click, &TForm1::BaumUpgma1Click,      &TForm1::BaumNj1Click,
        &TForm1::Bootstrap1Click,             &TForm1::Permutationstest1Click, &TForm1::GametischeHeterozygotie1Click};
    for (size_t i = 0; i < dv::ExtendedItems().size() && i < erweitert.size(); ++i)
        item(Erweitert1_, DecodeText(dv::ExtendedItems()[i].caption), dv::ExtendedItems()[i].itemName, erweitert[i]);

    // The plots of the results; each item is enabled while its result exists.
    QMenu* grafik = bar->addMenu(QStringLiteral("&Grafik"));
    grafik->setObjectName("Grafik1");
    grafik->setAccessibleName(QStringLiteral("Grafik"));
    const std::array<std::pair<const char*, const char*>, GrafikItemCount> grafikItems = {{
        {"Abstands-Heatmap", "GrafikHeatmap"},
        {"Baum (UPGMA)", "GrafikBaumUpgma"},
        {"Baum (NJ)", "GrafikBaumNj"},
        {"Differenzierungsdiagramm", "GrafikDifferenzierung"},
        {"Allelhäufigkeiten", "GrafikAllele"},
        {"Heterozygotie-Diagramm", "GrafikHeterozygotie"},
    }};
    for (int i = 0; i < GrafikItemCount; ++i) {
        QAction* a = grafik->addAction(QString::fromUtf8(grafikItems[static_cast<size_t>(i)].first));
        a->setObjectName(grafikItems[static_cast<size_t>(i)].second);
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, [this, i] { zeigeGrafik(static_cast<GrafikItem>(i)); });
        grafikItems_[static_cast<size_t>(i)] = a;
    }

    // F1: help; F10: into the menu bar, on its first menu.
    auto* hilfe = new QShortcut(QKeySequence::HelpContents, this);
    hilfe->setObjectName("HilfeTaste");
    connect(hilfe, &QShortcut::activated, this, &TForm1::showHelp);
    auto* menuTaste = new QShortcut(QKeySequence(Qt::Key_F10), this);
    menuTaste->setObjectName("MenueTaste");
    connect(menuTaste, &QShortcut::activated, this, [bar] {
        if (!bar->actions().isEmpty()) bar->setActiveAction(bar->actions().first());
    });
    buildRecentMenu();
}

void TForm1::buildRecentMenu() {
    // The entry that opened a file may be the one being triggered: it goes later.
    for (QAction* alt : zuletzt_->actions()) {
        zuletzt_->removeAction(alt);
        alt->deleteLater();
    }
    const QStringList dateien = recentFiles();
    for (int i = 0; i < dateien.size(); ++i) {
        // "&1 name" opens by its digit; the full path is in the tooltip and the status tip.
        const QString& pfad = dateien.at(i);
        QAction* a = zuletzt_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(pfad).fileName()));
        a->setObjectName(QStringLiteral("Zuletzt1Datei%1").arg(i + 1));
        a->setToolTip(pfad);
        a->setStatusTip(pfad);
        a->setData(pfad);
        connect(a, &QAction::triggered, this, [this, pfad] { openFile(pfad); });
    }
    zuletzt_->menuAction()->setEnabled(!dateien.isEmpty());
}

QStringList TForm1::recentFiles() const {
    QStringList dateien = QSettings().value(QStringLiteral("zuletzt/dateien")).toStringList();
    while (dateien.size() > kZuletztAnzahl) dateien.removeLast();
    return dateien;
}

void TForm1::rememberFile(const QString& path) {
    const QString pfad = QFileInfo(path).absoluteFilePath();
    QStringList dateien = recentFiles();
    dateien.removeAll(pfad);
    dateien.prepend(pfad);
    while (dateien.size() > kZuletztAnzahl) dateien.removeLast();
    QSettings().setValue(QStringLiteral("zuletzt/dateien"), dateien);
    buildRecentMenu();
}

void TForm1::restoreSettings() {
    QSettings einstellungen;
    const QByteArray geometrie = einstellungen.value(QStringLiteral("fenster/geometrie")).toByteArray();
    if (geometrie.isEmpty() || !restoreGeometry(geometrie)) {
        // First start: three quarters of the screen's free area, in the middle of it; the
        // notebooks share the height as 300 to 185, as in the window's first layout.
        if (const QScreen* schirm = screen()) {
            const QRect frei = schirm->availableGeometry();
            const QSize groesse(std::max(692, frei.width() * 3 / 4), std::max(544, frei.height() * 3 / 4));
            resize(groesse.boundedTo(frei.size()));
            move(frei.center() - rect().center());
        }
    }
    for (auto [splitter, schluessel] : {std::pair{Splitter1_, "fenster/splitter1"}, std::pair{Splitter2_, "fenster/splitter2"},
                                        std::pair{Splitter3_, "fenster/splitter3"}}) {
        const QByteArray zustand = einstellungen.value(QString::fromLatin1(schluessel)).toByteArray();
        if (!zustand.isEmpty()) splitter->restoreState(zustand);
    }
    letzterOrdner_ = einstellungen.value(QStringLiteral("dateien/ordner")).toString();
}

void TForm1::saveSettings() const {
    QSettings einstellungen;
    einstellungen.setValue(QStringLiteral("fenster/geometrie"), saveGeometry());
    einstellungen.setValue(QStringLiteral("fenster/splitter1"), Splitter1_->saveState());
    einstellungen.setValue(QStringLiteral("fenster/splitter2"), Splitter2_->saveState());
    einstellungen.setValue(QStringLiteral("fenster/splitter3"), Splitter3_->saveState());
    if (!letzterOrdner_.isEmpty()) einstellungen.setValue(QStringLiteral("dateien/ordner"), letzterOrdner_);
}

void TForm1::zeigeGrafik(GrafikItem item) {
    QPointer<PlotWindow>& window = plotWindows_[static_cast<size_t>(item)];
    if (!window) {
        dv::plots::PlotRequest r;
        switch (item) {
        case Heatmap: r.kind = dv::plots::PlotKind::Heatmap; break;
        case BaumUpgma: r.kind = dv::plots::PlotKind::Tree; break;
        case BaumNj:
            r.kind = dv::plots::PlotKind::Tree;
            r.neighborJoining = true;
            break;
        case Differenzierung: r.kind = dv::plots::PlotKind::Differentiation; break;
        case Allele: r.kind = dv::plots::PlotKind::Alleles; break;
        case Heterozygotie:
        case GrafikItemCount: r.kind = dv::plots::PlotKind::Heterozygosity; break;
        }
        // A window of its own (no parent widget), closed with the main window.
        window = new PlotWindow(ws_, r);
        connect(this, &TForm1::resultsChanged, window, &PlotWindow::refresh);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

namespace {
// The result (numbered as in the export dialog) that grid n shows; 0 for the sample
// and the population table.
int ErgebnisNummer(int n) {
    const dv::ResultGrid* r = dv::ResultGridShownBy(n);
    return r ? r->number : 0;
}
}  // namespace

TextTableView* TForm1::makeGrid(int n, dv::TextTable& table, int shadedColumns) {
    const QString name = QStringLiteral("StringGrid%1").arg(n);
    auto* model = new TextTableModel(&table, true, shadedColumns, this);
    auto* view = new TextTableView;
    view->setObjectName(name);
    view->setAccessibleName(name);
    view->setTextModel(model);
    models_[static_cast<size_t>(n - 1)] = model;
    grids_[static_cast<size_t>(n - 1)] = view;
    if (ErgebnisNummer(n) > 0) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, n, view](const QPoint& pos) {
            QMenu* menu = resultGridMenu(n);
            menu->exec(view->viewport()->mapToGlobal(pos));
            menu->deleteLater();
        });
    }
    return view;
}

QWidget* TForm1::buildPageAllgemein() {
    auto* page = new QWidget;
    page->setAccessibleName(DecodeText(dv::seite::Allgemein));
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);

    // Left: the locus checklist in its frame (shown once a file has been read).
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
    GroupBox5_ = Rahmen(QStringLiteral(" Name der Loci  "), "GroupBox5", CheckListBox1_);
    GroupBox5_->setVisible(false);
    leftLayout->addWidget(GroupBox5_);

    // A tick toggled by mouse or space bar re-evaluates the selection; so does a click on
    // an entry that toggles nothing (but a click on a tick box only once).
    connect(CheckListBox1_, &QAbstractItemView::pressed, this, [this] { tickSinceMousePress_ = false; });
    connect(checkListModel_, &CheckListModel::tickToggled, this, [this] {
        tickSinceMousePress_ = true;
        CheckListBox1Click();
    });
    connect(CheckListBox1_, &QAbstractItemView::clicked, this, [this] {
        if (!tickSinceMousePress_) CheckListBox1Click();
        tickSinceMousePress_ = false;
    });

    // Right: the options at the bottom.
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
    SpinEdit1_->setValue(5);
    SpinEdit1_->setFixedWidth(48);
    if (auto* edit = SpinEdit1_->findChild<QLineEdit*>()) edit->setReadOnly(true);  // arrows only
    connect(SpinEdit1_, &QSpinBox::valueChanged, this, &TForm1::SpinEdit1Change);

    auto* dezimale = new QGroupBox(QStringLiteral("Anzahl_Dezimale"));
    dezimale->setObjectName("GroupBoxDezimale");
    dezimale->setAccessibleName(dezimale->title());
    dezimale->setFixedWidth(175);
    auto* dezLayout = new QHBoxLayout(dezimale);
    dezLayout->setContentsMargins(6, 2, 6, 4);
    dezLayout->addWidget(Label1_, 1);
    dezLayout->addWidget(SpinEdit1_);

    auto* optionen = new QGroupBox(QStringLiteral("  Optionen  "));
    optionen->setObjectName("GroupBoxOptionen");
    optionen->setAccessibleName(optionen->title());
    optionen->setFixedHeight(101);
    auto* optLayout = new QVBoxLayout(optionen);
    optLayout->setContentsMargins(8, 4, 8, 8);
    optLayout->addWidget(dezimale, 0, Qt::AlignLeft | Qt::AlignVCenter);
    rightLayout->addWidget(optionen);

    row->addWidget(left);
    row->addWidget(right);
    row->addStretch(1);
    return page;
}

QWidget* TForm1::buildPageGrunlegendeDaten() {
    auto* split = new AquaSplitter(Qt::Horizontal, 2, nullptr);
    split->setObjectName("Splitter2");
    Splitter2_ = split;
    TextTableView* g1 = makeGrid(1, ws_.StringGrid1, 2);
    // "Zeile" (the heading column), "Population" and "Probe" stay while the genotypes scroll.
    g1->setFrozenColumns(2);
    TextTableView* g2 = makeGrid(2, ws_.StringGrid2);
    split->addWidget(Rahmen(QStringLiteral("Genotypen der Proben "), "GroupBoxGenotypen", g1));
    split->addWidget(Rahmen(QStringLiteral("Populationen"), "GroupBoxPopulationen", g2));
    // Both sides grow with the window, in the proportions of the first layout.
    split->setStretchFactor(0, 281);
    split->setStretchFactor(1, 380);
    split->setSizes({281, 380});
    return Seite(dv::seite::GrunlegendeDaten, split);
}

void TForm1::buildWorkArea() {
    auto* client = new QWidget;
    client->setObjectName("Form1Client");
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(client);

    // Until a file is open the work area is hidden; one line says what to do.
    startHinweis_ = new QLabel(QStringLiteral(
        "Datei > Oeffnen (Strg+O): eine Genotypdatei \u00f6ffnen \u2026 oder eine Datei auf das Fenster "
        "ziehen. F1: Hilfe"));
    startHinweis_->setObjectName("StartHinweis");
    startHinweis_->setAccessibleName(startHinweis_->text());
    startHinweis_->setAlignment(Qt::AlignCenter);
    startHinweis_->setWordWrap(true);
    {
        QFont f = startHinweis_->font();
        f.setPixelSize(14);
        startHinweis_->setFont(f);
    }
    clientLayout->addWidget(startHinweis_);

    Panel3_ = new QWidget;
    Panel3_->setObjectName("Panel3");
    Panel3_->setAccessibleName("Panel3");
    Panel3_->setVisible(false);
    clientLayout->addWidget(Panel3_);
    auto* panelLayout = new QVBoxLayout(Panel3_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    // Upper notebook: data and structure.
    TabbedNotebook1_ = new QTabWidget;
    TabbedNotebook1_->setObjectName("TabbedNotebook1");
    TabbedNotebook1_->setAccessibleName("TabbedNotebook1");
    TabbedNotebook1_->setDocumentMode(false);
    TabbedNotebook1_->addTab(buildPageAllgemein(), DecodeText(dv::seite::Allgemein));
    TabbedNotebook1_->addTab(buildPageGrunlegendeDaten(), DecodeText(dv::seite::GrunlegendeDaten));
    {
        TextTableView* g4 = makeGrid(4, ws_.StringGrid4);
        g4->setMovable(true);
        // The allelic structure grid has the background of the menus.
        QPalette pal = g4->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::Window).lighter(104));
        g4->setPalette(pal);
        TabbedNotebook1_->addTab(
            Seite(dv::seite::AllelischeStruktur,
                  Rahmen(QStringLiteral("Relative und absolute Frequenz  je Allel "), "GroupBoxAllel", g4)),
            DecodeText(dv::seite::AllelischeStruktur));
        TextTableView* g3 = makeGrid(3, ws_.StringGrid3);
        TabbedNotebook1_->addTab(
            Seite(dv::seite::GenotypischeStruktur,
                  Rahmen(QStringLiteral("Relative und absolute Frequenz  je Genotyp"), "GroupBoxGenotyp", g3)),
            DecodeText(dv::seite::GenotypischeStruktur));
    }

    // Lower notebook: variation within and between populations.
    TabbedNotebook2_ = new QTabWidget;
    TabbedNotebook2_->setObjectName("TabbedNotebook2");
    TabbedNotebook2_->setAccessibleName("TabbedNotebook2");
    {
        TextTableView* g7 = makeGrid(7, ws_.StringGrid7);
        QGroupBox* inner = Rahmen(DecodeText(" Diversit\xe4t der Proben je Loci und Population "), "GroupBoxDiversitaet", g7);
        TabbedNotebook2_->addTab(Seite(dv::seite::Diversitaet, Rahmen(QStringLiteral("   "), "GroupBoxDiversitaetAussen", inner)),
                                 DecodeText(dv::seite::Diversitaet));

        auto* hetSplit = new AquaSplitter(Qt::Horizontal, 3, nullptr);
        hetSplit->setObjectName("Splitter3");
        Splitter3_ = hetSplit;
        hetSplit->addWidget(Rahmen(QStringLiteral(" Ha: Beobachtete  Heterozygotie "), "GroupBoxHa", makeGrid(5, ws_.StringGrid5)));
        hetSplit->addWidget(Rahmen(QStringLiteral(" He: Erwartete  Heterozygotie  "), "GroupBoxHe", makeGrid(6, ws_.StringGrid6)));
        hetSplit->setStretchFactor(0, 279);
        hetSplit->setStretchFactor(1, 380);
        hetSplit->setSizes({279, 380});
        TabbedNotebook2_->addTab(
            Seite(dv::seite::Heterozygotie,
                  Rahmen(QStringLiteral(" Heterozygotie je Loci und Population   "), "GroupBoxHeterozygotie", hetSplit)),
            DecodeText(dv::seite::Heterozygotie));

        TabbedNotebook2_->addTab(
            Seite(dv::seite::GenetischerAbstand,
                  Rahmen(QStringLiteral(" Genetischer Abstand do "), "GroupBoxAbstand", makeGrid(8, ws_.StringGrid8))),
            DecodeText(dv::seite::GenetischerAbstand));
        TabbedNotebook2_->addTab(
            Seite(dv::seite::GenetischeDifferenzierung,
                  Rahmen(QStringLiteral(" Genetische Differenzierung Dj "), "GroupBoxDifferenzierung",
                         makeGrid(9, ws_.StringGrid9))),
            DecodeText(dv::seite::GenetischeDifferenzierung));
    }

    // The user may turn pages at will; the view state follows, so that the window never
    // turns a page back on its own.
    connect(TabbedNotebook1_, &QTabWidget::currentChanged, this, [this](int i) {
        if (!mirroring_ && i >= 0) ws_.ansicht.upperPage = EncodeText(TabbedNotebook1_->tabText(i));
    });
    connect(TabbedNotebook2_, &QTabWidget::currentChanged, this, [this](int i) {
        if (!mirroring_ && i >= 0) ws_.ansicht.lowerPage = EncodeText(TabbedNotebook2_->tabText(i));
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

    // Initial column widths of the grids (the heading column is table column 0).
    for (int c = 0; c < 4; ++c) grid(1)->setTableColumnWidth(c, kProbenSpalten[c]);
    const int widths4[] = {63, 65, 67, 67, 72};
    for (int c = 0; c < 5; ++c) grid(4)->setTableColumnWidth(c, widths4[c]);
}

// ---------------------------------------------------------------------------
// Running operations

bool TForm1::ausfuehren(const std::function<void()>& operation, const std::vector<int>& grids, bool liste,
                        const char* was) {
    std::optional<QString> fehler;
    {
        BusyCursor busy;
        fehler = FehlerBeim(operation, was);
        // What the operation changed, also before a failure, is shown.
        for (int n : grids) models_[static_cast<size_t>(n - 1)]->refresh();
        fitColumns(grids);
        if (liste) checkListModel_->refresh();
        mirrorView();
        emit resultsChanged();
    }
    if (fehler) showMessage(Meldung::Fehler, *fehler);
    return !fehler;
}

void TForm1::mirrorView() {
    const bool wasMirroring = mirroring_;
    mirroring_ = true;
    const dv::Ansicht& a = ws_.ansicht;
    for (QMenu* m : {GenStruktur1_, GenVariationintra1_, GenVariationinter1_, Erweitert1_})
        m->menuAction()->setEnabled(a.analyseMenusEnabled);
    using dv::plots::PlotKind;
    const std::array<PlotKind, GrafikItemCount> needs = {PlotKind::Heatmap, PlotKind::Tree, PlotKind::Tree,
                                                         PlotKind::Differentiation, PlotKind::Alleles,
                                                         PlotKind::Heterozygosity};
    for (int i = 0; i < GrafikItemCount; ++i)
        grafikItems_[static_cast<size_t>(i)]->setEnabled(dv::plots::HasResultFor(ws_, needs[static_cast<size_t>(i)]));
    Panel3_->setVisible(a.panel3Visible);
    startHinweis_->setVisible(!a.panel3Visible);
    GroupBox5_->setVisible(a.lociFrameVisible);
    setFrontPage(TabbedNotebook1_, a.upperPage);
    setFrontPage(TabbedNotebook2_, a.lowerPage);
    // The status text is a path of the file system, in its encoding.
    QString status = QFile::decodeName(QByteArray::fromStdString(a.statusPath));
    if (a.unvollstaendig) status += QStringLiteral(" (unvollst\u00e4ndig gelesen)");
    statusPanels_[0]->setText(status);
    statusPanels_[0]->setToolTip(status);
    mirroring_ = wasMirroring;
}

void TForm1::fitColumns(const std::vector<int>& grids) {
    // The population table and the grids of the lower notebook: their population and pair
    // names and their numbers. In the sample table the population names, never narrower
    // than the column was; its genotype columns and the structure grids keep their widths.
    for (int n : grids) {
        if (n == 1) grid(1)->fitColumnToContents(0, kProbenSpalten[1]);
        if (n == 2 || n >= 5) grid(n)->fitColumnsToContents();
    }
}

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
    ws_.FormatMuster = "0.00000";
    // The decimal point is "." for every number written or read, whatever the region.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
    dv::Saubern(ws_);
    for (TextTableModel* m : models_) m->refresh();
}

void TForm1::Genotypen1Click() {
    const std::optional<QString> datei = chooseFile();
    if (!datei) {
        ausfuehren([this] { dv::OeffnenAbgebrochen(ws_); }, {});
        return;
    }
    openFile(*datei);
}

void TForm1::openFile(const QString& datei) {
    const std::string path = QFile::encodeName(datei).toStdString();
    dv::LeseErgebnis ergebnis = dv::LeseErgebnis::Gelesen;
    const bool gelesen = ausfuehren([&] { ergebnis = dv::LeseGenotypDatei(ws_, path); }, {1, 2, 3, 4, 5, 6, 7, 8, 9},
                                    true, "Oeffnen");
    if (ergebnis == dv::LeseErgebnis::Ungueltig) {
        beep();
        showMessage(Meldung::Hinweis, QStringLiteral("Datei nicht g\u00fcltig\nDatei: ") + datei);
        return;
    }
    letzterOrdner_ = QFileInfo(datei).absolutePath();
    if (gelesen) rememberFile(datei);
    // The tables no longer come from an import.
    importedBytes_.clear();
    importedName_.clear();
    SpeichernUnter1_->setEnabled(false);
}

void TForm1::showHelp() {
    auto* hilfe = findChild<HilfeFenster*>(QString(), Qt::FindDirectChildrenOnly);
    if (!hilfe) hilfe = new HilfeFenster(this);
    hilfe->show();
    hilfe->raise();
    hilfe->activateWindow();
}

void TForm1::Importieren1Click() {
    const std::optional<ImportRequest> wahl = chooseImport();
    if (!wahl) return;
    const std::string path = QFile::encodeName(wahl->file).toStdString();
    dv::import::ImportOptions options;
    options.from = wahl->from;
    options.popmap = QFile::encodeName(wahl->popmap).toStdString();
    options.samplesInRows = wahl->samplesInRows;

    // The conversion runs before anything of the open data changes.
    dv::import::Imported imported;
    std::optional<QString> fehler;
    {
        BusyCursor busy;
        try {
            imported = dv::import::ImportFile(path, options);
        } catch (const std::bad_alloc&) {
            fehler = QStringLiteral("Zu wenig Arbeitsspeicher");
        } catch (const std::exception& e) {
            fehler = QString::fromUtf8(e.what());
        }
    }
    if (fehler) {
        showMessage(Meldung::Fehler, *fehler);
        return;
    }
    if (imported.ownBytes.empty()) {
        if (imported.format != dv::import::SourceFormat::Own) {
            beep();
            showMessage(Meldung::Hinweis, QStringLiteral("Das Format der Datei ist nicht erkannt: ") + wahl->file);
            return;
        }
        // A file of the own format is opened as Oeffnen opens it.
        openFile(wahl->file);
        return;
    }

    const QString status = QFileInfo(wahl->file).absoluteFilePath();
    if (!ausfuehren([&] { dv::LeseGenotypText(ws_, imported.ownBytes, QFile::encodeName(status).toStdString()); },
                    {1, 2, 3, 4, 5, 6, 7, 8, 9}, true))
        return;
    importedBytes_ = std::move(imported.ownBytes);
    importedName_ = QFileInfo(wahl->file).fileName();
    SpeichernUnter1_->setEnabled(true);

    const int proben = std::max(0, ws_.StringGrid1.rowCount() - 1);
    const int populationen = std::max(0, ws_.StringGrid2.rowCount() - 1);
    QString text = QStringLiteral("%1 importiert (%2): %3 Loci, %4 Proben, %5 Populationen.")
                       .arg(importedName_, FormatCaption(imported.format))
                       .arg(ws_.LociAnzahl)
                       .arg(proben)
                       .arg(populationen);
    if (!imported.warnings.empty()) {
        text += QStringLiteral("\n\nWarnungen:");
        for (const std::string& w : imported.warnings) text += QStringLiteral("\n- ") + QString::fromUtf8(w);
    }
    showImportReport(text, QString::fromUtf8(dv::import::LegendTsv(imported.legend)));
}

void TForm1::SpeichernUnter1Click() {
    if (importedBytes_.empty()) return;
    const QString stem = importedName_.section(QLatin1Char('.'), 0, 0);
    const std::optional<QString> ziel = chooseSaveFile(stem + QStringLiteral(".txt"));
    if (!ziel) return;
    const std::string path = QFile::encodeName(*ziel).toStdString();
    ausfuehren([&] { dv::WriteFileReplacing(path, importedBytes_); }, {});
}

void TForm1::Exportieren1Click() {
    std::array<int, 8> vorhanden{};
    if (!ausfuehren([&] { vorhanden = dv::ErgebnisVorhandenPruefen(ws_); }, {})) return;
    int anzahl = 0;
    for (const dv::ResultGrid& r : dv::ResultGrids())
        if (vorhanden[static_cast<size_t>(r.number)] == 1) ++anzahl;
    if (anzahl == 0) {
        // An earlier dialog stays exactly as it is.
        showMessage(Meldung::Hinweis, QStringLiteral("es gibt nichts zu exportieren..!"));
        return;
    }
    ausfuehren(
        [this] {
            delete Form2_.data();  // nothing of an earlier dialog survives
            Form2_ = new TForm2(ws_, this);
            Form2_->show();
            Form2_->raise();
            Form2_->activateWindow();
        },
        {});
}

// ---------------------------------------------------------------------------
// Results saved as files

namespace {

const QString kTabelle = QStringLiteral("Tabelle, eine Zeile je Wert (*.tsv *.csv)");
// The matrix forms of the distance grid, with the file each writes.
struct MatrixFilter {
    const char* filter;
    dv::ResultFile kind;
};
constexpr std::array<MatrixFilter, 5> kMatrixFilter = {{
    {"Matrix TSV (*.tsv)", dv::ResultFile::MatrixTsv},
    {"Matrix PHYLIP (*.phy)", dv::ResultFile::Phylip},
    {"Matrix PHYLIP strikt, Namen mit 10 Zeichen (*.phy)", dv::ResultFile::PhylipStrict},
    {"Matrix MEGA (*.meg)", dv::ResultFile::Mega},
    {"Matrix NEXUS (*.nex)", dv::ResultFile::Nexus},
}};

}  // namespace

int TForm1::frontResultGrid() const {
    const auto vorhanden = dv::ErgebnisVorhandenPruefen(ws_);
    auto mitErgebnis = [&](int n) { return n > 0 && vorhanden[static_cast<size_t>(ErgebnisNummer(n))] == 1 ? n : 0; };
    for (int n = 3; n <= 9; ++n)
        if (grid(n)->hasFocus() && mitErgebnis(n)) return n;
    auto seite = [](QTabWidget* nb) { return EncodeText(nb->tabText(nb->currentIndex())); };
    const std::string unten = seite(TabbedNotebook2_), oben = seite(TabbedNotebook1_);
    const int nUnten = unten == dv::seite::Diversitaet           ? 7
                       : unten == dv::seite::Heterozygotie       ? (grid(6)->hasFocus() ? 6 : 5)
                       : unten == dv::seite::GenetischerAbstand  ? 8
                       : unten == dv::seite::GenetischeDifferenzierung ? 9
                                                                 : 0;
    if (mitErgebnis(nUnten)) return nUnten;
    const int nOben = oben == dv::seite::AllelischeStruktur ? 4 : oben == dv::seite::GenotypischeStruktur ? 3 : 0;
    return mitErgebnis(nOben);
}

QMenu* TForm1::resultGridMenu(int n) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ErgebnisMenu%1").arg(n));
    QAction* kopieren = menu->addAction(QStringLiteral("Kopieren"));
    kopieren->setObjectName("Kopieren1");
    kopieren->setShortcut(QKeySequence::Copy);
    connect(kopieren, &QAction::triggered, grid(n), &TextTableView::copySelection);
    QAction* speichern = menu->addAction(QStringLiteral("Ergebnis speichern..."));
    speichern->setObjectName("ErgebnisSpeichern2");
    connect(speichern, &QAction::triggered, this, [this, n] { saveResult(n); });
    return menu;
}

void TForm1::ErgebnisSpeichern1Click() {
    const int n = frontResultGrid();
    if (n == 0) {
        showMessage(Meldung::Hinweis, QStringLiteral("es gibt kein Ergebnis zu speichern..!"));
        return;
    }
    saveResult(n);
}

void TForm1::saveResult(int n) {
    const int k = ErgebnisNummer(n);
    if (k == 0 || dv::ErgebnisVorhandenPruefen(ws_)[static_cast<size_t>(k)] != 1) {
        showMessage(Meldung::Hinweis, QStringLiteral("es gibt kein Ergebnis zu speichern..!"));
        return;
    }
    QStringList filters = {kTabelle};
    if (k == dv::ergebnis::AbstandDo)
        for (const MatrixFilter& m : kMatrixFilter) filters << QString::fromLatin1(m.filter);
    QString filter = filters.front();
    const std::optional<QString> datei = chooseResultFile(filters, filter);
    if (!datei) return;
    const std::string pfad = QFile::encodeName(*datei).toStdString();
    dv::ResultFile kind = dv::TidyFileFor(pfad);
    for (const MatrixFilter& m : kMatrixFilter)
        if (filter == QString::fromLatin1(m.filter)) kind = m.kind;
    try {
        const auto umbenannt = dv::SaveResultFile(ws_, k, kind, pfad);
        if (!umbenannt.empty()) {
            QString text = QStringLiteral("Namen, die in der Datei gleich wären, wurden geändert:");
            for (const auto& [von, zu] : umbenannt)
                text += QStringLiteral("\n'%1' → '%2'").arg(QString::fromStdString(von), QString::fromStdString(zu));
            showMessage(Meldung::Hinweis, text);
        }
    } catch (const dv::MatrixRefused& e) {
        showMessage(Meldung::Fehler, QString::fromStdString(e.what()));
    } catch (const std::exception& e) {
        showMessage(Meldung::Fehler, *datei + QStringLiteral(": ") + DecodeText(e.what()));
    }
}

std::optional<QString> TForm1::chooseResultFile(const QStringList& filters, QString& filter) {
    QFileDialog dialog(this, QStringLiteral("Ergebnis speichern"));
    dialog.setObjectName("SaveResultDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filter);
    dialog.setDefaultSuffix(QStringLiteral("tsv"));
    // The ending follows the chosen form unless the user typed one.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        const int a = f.indexOf(QStringLiteral("*.")) + 2;
        dialog.setDefaultSuffix(f.mid(a, f.indexOf(QRegularExpression(QStringLiteral("[ )]")), a) - a));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    filter = dialog.selectedNameFilter();
    return dialog.selectedFiles().front();
}

void TForm1::CheckListBox1Click() {
    ausfuehren([this] { dv::CheckListBox1Click(ws_); }, {});
    checkListModel_->ticksChanged();  // "Alle" ticks every entry
}

void TForm1::SpinEdit1Change() {
    int value = SpinEdit1_->value();
    std::string muster;
    ausfuehren([&] { muster = dv::SpinEdit1Change(ws_, value); }, {});
    Label1_->setText(DecodeText(ws_.FormatMuster));
    // A value below 0 goes back to 0; that change runs this handler again.
    if (value != SpinEdit1_->value()) SpinEdit1_->setValue(value);
}

void TForm1::runAnalysis(const dv::AnalysisEntry& e) {
    std::vector<int> grids;
    for (int k : e.grids) grids.push_back(dv::ResultGridOf(k).gridNumber);
    // The allelic structure (and its grid) is computed first when it is not current.
    if (e.structureFirst && ws_.RechenStand != dv::kStrukturAktuell)
        grids.push_back(dv::ResultGridOf(dv::ergebnis::AllelStruktur).gridNumber);
    ausfuehren([this, &e] { e.run(ws_); }, grids, false, e.caption);
}

void TForm1::allelischeStruktur1Click() { runAnalysis(dv::AnalysisOf(dv::Analyse::AllelStruktur)); }

void TForm1::genotypischeStruktur1Click() { runAnalysis(dv::AnalysisOf(dv::Analyse::GenotypStruktur)); }

void TForm1::Diversitt1Click() { runAnalysis(dv::AnalysisOf(dv::Analyse::Diversitaet)); }

void TForm1::Heterozygotie1Click() { runAnalysis(dv::AnalysisOf(dv::Analyse::Heterozygotie)); }

void TForm1::GenAbstanddo1Click() { runAnalysis(dv::AnalysisOf(dv::Analyse::Abstand)); }

void TForm1::GenDifferenzierungDj1Click() { runAnalysis(dv::AnalysisOf(dv::Analyse::Differenzierung)); }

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
    r.progress = &job.progress;
    return r;
}

}  // namespace

ExtendedResultsWindow* TForm1::ensureExtendedWindow() {
    if (!Ergebnisse_) {
        Ergebnisse_ = new ExtendedResultsWindow(this);
        connect(Ergebnisse_, &ExtendedResultsWindow::cancelRequested, this, [this] {
            if (job_) job_->progress.cancel = true;
        });
    }
    Ergebnisse_->show();
    Ergebnisse_->raise();
    return Ergebnisse_;
}

void TForm1::runExtended(const QString& what, int total, std::function<void(ExtendedJob&)> work) {
    if (job_) {
        showMessage(Meldung::Hinweis, QStringLiteral("Eine Berechnung l\u00e4uft noch."));
        return;
    }
    auto job = std::make_shared<ExtendedJob>();
    {
        BusyCursor busy;
        job->ws = ws_;  // the window goes on with its own data meanwhile
    }
    job_ = job;
    ensureExtendedWindow()->showProgress(what, total);
    if (!jobTimer_) {
        jobTimer_ = new QTimer(this);
        jobTimer_->setInterval(100);
        connect(jobTimer_, &QTimer::timeout, this, [this] {
            if (!job_) return;
            if (Ergebnisse_) Ergebnisse_->setProgress(job_->progress.done.load());
            if (job_->finished.load()) finishExtended();
        });
    }
    jobTimer_->start();
    std::thread([job, work = std::move(work)] {
        job->fehler = FehlerBeim([&] { work(*job); });
        job->finished = true;
    }).detach();
}

void TForm1::finishExtended() {
    std::shared_ptr<ExtendedJob> job = std::move(job_);
    job_.reset();
    jobTimer_->stop();
    ExtendedResultsWindow* w = ensureExtendedWindow();
    w->hideProgress();
    if (job->fehler) {
        showMessage(Meldung::Fehler, *job->fehler);
        return;
    }
    if (job->cancelled || job->progress.cancel.load()) return;
    for (auto& [caption, table] : job->tables) w->addTablePage(caption, std::move(table));
    for (auto& [caption, text] : job->texts) w->addTextPage(caption, text);
}

std::optional<TForm1::Parameter> TForm1::askParameters(Auswertung kind) {
    QDialog dialog(this);
    dialog.setWindowTitle(kind == Auswertung::Bootstrap          ? QStringLiteral("Bootstrap")
                          : kind == Auswertung::Permutationstest ? QStringLiteral("Permutationstest")
                                                                 : QStringLiteral("Gesamtdifferenzierung"));
    auto* form = new QFormLayout(&dialog);
    Parameter p;
    p.replicates = kind == Auswertung::Permutationstest ? 999 : 1000;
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
    if (kind != Auswertung::Gesamtdifferenzierung) {
        form->addRow(kind == Auswertung::Bootstrap ? QStringLiteral("Wiederholungen") : QStringLiteral("Permutationen"),
                     replicates);
        form->addRow(QStringLiteral("Startwert"), seed);
    }
    form->addRow(QStringLiteral("Gewichte"), weights);
    if (kind == Auswertung::Bootstrap) form->addRow(QStringLiteral("Baum"), tree);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    p.replicates = replicates->value();
    p.seed = static_cast<std::uint32_t>(seed->value());
    p.weights = weights->currentIndex() == 1 ? dv::DjWeights::Size : dv::DjWeights::Equal;
    p.tree = tree->currentIndex() == 1 ? dv::TreeMethod::NeighborJoining : dv::TreeMethod::Upgma;
    return p;
}

void TForm1::Gesamtdifferenzierung1Click() {
    const std::optional<Parameter> p = askParameters(Auswertung::Gesamtdifferenzierung);
    if (!p) return;
    runExtended(QStringLiteral("Gesamtdifferenzierung"), 0, [p = *p](ExtendedJob& job) {
        dv::StatsResult res = dv::ComputeStats(job.ws, DifferentiationRequest(p, job));
        TakeTables(job, res, QString(), {});
    });
}

void TForm1::BaumUpgma1Click() {
    runExtended(QStringLiteral("Baum (UPGMA)"), 0, [](ExtendedJob& job) {
        dv::TreeRequest r;
        r.method = dv::TreeMethod::Upgma;
        job.texts.emplace_back(QStringLiteral("Baum (UPGMA)"), DecodeText(dv::ComputeTree(job.ws, r).newick));
    });
}

void TForm1::BaumNj1Click() {
    runExtended(QStringLiteral("Baum (NJ)"), 0, [](ExtendedJob& job) {
        dv::TreeRequest r;
        r.method = dv::TreeMethod::NeighborJoining;
        job.texts.emplace_back(QStringLiteral("Baum (NJ)"), DecodeText(dv::ComputeTree(job.ws, r).newick));
    });
}

void TForm1::Bootstrap1Click() {
    const std::optional<Parameter> p = askParameters(Auswertung::Bootstrap);
    if (!p) return;
    runExtended(QStringLiteral("Bootstrap"), p->replicates, [p = *p](ExtendedJob& job) {
        dv::StatsRequest r = DifferentiationRequest(p, job);
        r.bootstrap = p.replicates;
        r.tree = p.tree;
        dv::StatsResult res = dv::ComputeStats(job.ws, r);
        TakeTables(job, res, QStringLiteral(" (Bootstrap)"), dv::ExtendedItems()[3].tables);
        const QString caption = QStringLiteral("Baum (%1, Bootstrap)").arg(MethodName(p.tree));
        QString text = !res.treeRefusal.empty() ? DecodeText(res.treeRefusal) : DecodeText(res.newick);
        if (res.withoutTree > 0)
            text += QStringLiteral("\n\n%1 von %2 Wiederholungen ohne Baum (ein Paar ohne Locus mit Daten).")
                        .arg(res.withoutTree)
                        .arg(p.replicates);
        job.texts.emplace_back(caption, text);
    });
}

void TForm1::Permutationstest1Click() {
    const std::optional<Parameter> p = askParameters(Auswertung::Permutationstest);
    if (!p) return;
    runExtended(QStringLiteral("Permutationstest"), p->replicates, [p = *p](ExtendedJob& job) {
        dv::StatsRequest r = DifferentiationRequest(p, job);
        r.permutations = p.replicates;
        dv::StatsResult res = dv::ComputeStats(job.ws, r);
        TakeTables(job, res, QStringLiteral(" (Permutationen)"), dv::ExtendedItems()[4].tables);
    });
}

void TForm1::GametischeHeterozygotie1Click() {
    runExtended(QStringLiteral("Gametische Heterozygotie"), 0, [](ExtendedJob& job) {
        dv::StatsRequest r;
        r.differentiation = false;
        dv::StatsResult res = dv::ComputeStats(job.ws, r);
        TakeTables(job, res, QString(), {});
    });
}

// ---------------------------------------------------------------------------
// Dialogs and closing

std::optional<QString> TForm1::chooseFile() {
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
    if (!letzterOrdner_.isEmpty() && QDir(letzterOrdner_).exists()) OpenDialog1_->setDirectory(letzterOrdner_);
    const int antwort = OpenDialog1_->exec();
    // A name typed and confirmed with Return leaves the completion list of the name field
    // open when the dialog closes; the dialog is kept for the next time, so its list would
    // stay on the screen over the main window and swallow the next click.
    for (QCompleter* c : OpenDialog1_->findChildren<QCompleter*>())
        if (c->popup()) c->popup()->hide();
    if (antwort != QDialog::Accepted) return std::nullopt;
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
    const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("Speichern unter"), suggested,
                                                   QStringLiteral("*.txt (*.txt)"));
    if (f.isEmpty()) return std::nullopt;
    return f;
}

void TForm1::showImportReport(const QString& text, const QString& legend) {
    QMessageBox box(QMessageBox::Information, kTitel, text, QMessageBox::Ok, this);
    box.setAccessibleName(QStringLiteral("Import"));
    // The legend of the codes: which allele each code 1-9 of a locus stands for.
    box.setDetailedText(QStringLiteral("Allel-Legende\n") + legend);
    box.exec();
}

void TForm1::showMessage(Meldung kind, const QString& text) {
    QMessageBox box(kind == Meldung::Fehler ? QMessageBox::Critical : QMessageBox::NoIcon, kTitel, text,
                    QMessageBox::Ok, this);
    box.setAccessibleName(kTitel);
    box.exec();
}

void TForm1::beep() { QApplication::beep(); }

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program, also while the export dialog is open.
    if (Form2_) Form2_->close();
    saveSettings();
    if (Ergebnisse_) Ergebnisse_->close();
    for (const QPointer<PlotWindow>& w : plotWindows_)
        if (w) w->close();
    QMainWindow::closeEvent(event);
}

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
