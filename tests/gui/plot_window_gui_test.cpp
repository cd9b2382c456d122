// The menu "Grafik" and the plot windows: items enabled as their results appear, a window
// that follows the current result, its switches, and saving what it shows.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "gui/plot_window.h"
#include "gui/text_table_model.h"
#include "gui/tform1.h"
#include "plots/plots.h"

namespace {

const QString kPotato = QStringLiteral(DV_EXAMPLES "/kartoffel_linien.txt");

class Form : public TForm1 {
public:
    std::optional<QString> file;
    QStringList messages;
    void open(const QString& path) {
        file = path;
        Genotypen1Click();
    }
    bool enabled(PlotItem i) const { return plotItem(i)->isEnabled(); }

protected:
    std::optional<QString> chooseFile() override { return file; }
    void showMessage(MessageKind, const QString& text) override { messages << text; }
};

// The example read and every locus ticked through "Alle".
std::unique_ptr<Form> Ready() {
    auto f = std::make_unique<Form>();
    f->open(kPotato);
    dv::Workspace& ws = f->workspace();
    ws.CheckListBox1.checked.back() = 1;
    f->CheckListBox1Click();
    EXPECT_GT(ws.AuswahlAnzahl, 0);
    return f;
}

TEST(PlotWindows, ItemsFollowTheirResults) {
    auto f = Ready();
    for (int i = 0; i < TForm1::PlotItemCount; ++i) EXPECT_FALSE(f->enabled(static_cast<TForm1::PlotItem>(i))) << i;
    struct Step {
        void (TForm1::*run)();
        std::vector<TForm1::PlotItem> enabled;
    };
    const Step steps[] = {
        {&TForm1::GenAbstanddo1Click, {TForm1::Heatmap, TForm1::UpgmaTree, TForm1::NjTree, TForm1::Allele}},
        {&TForm1::GenDifferenzierungDj1Click, {TForm1::Differentiation}},
        {&TForm1::Heterozygotie1Click, {TForm1::Heterozygosity}},
    };
    for (const Step& s : steps) {
        (f.get()->*s.run)();
        for (TForm1::PlotItem i : s.enabled) EXPECT_TRUE(f->enabled(i)) << i;
    }
    EXPECT_TRUE(f->messages.isEmpty()) << f->messages.join('\n').toStdString();
}

TEST(PlotWindows, WindowRedrawsWhenTheAnalysisRunsAgain) {
    auto f = Ready();
    f->GenAbstanddo1Click();
    f->plotItem(TForm1::Heatmap)->trigger();
    PlotWindow* w = f->plotWindow(TForm1::Heatmap);
    ASSERT_NE(w, nullptr);
    auto* heatmap = dynamic_cast<const dv::plots::HeatmapPlot*>(w->view()->plot());
    ASSERT_NE(heatmap, nullptr);
    EXPECT_EQ(heatmap->data().names.size(), 5);
    EXPECT_TRUE(heatmap->data().title.contains(QLatin1String("12 Loci")));
    // The item again brings the same window to the front.
    f->plotItem(TForm1::Heatmap)->trigger();
    EXPECT_EQ(f->plotWindow(TForm1::Heatmap), w);

    // Fewer loci, the analysis again: the window shows the new result.
    dv::Workspace& ws = f->workspace();
    ws.CheckListBox1.checked.back() = 0;
    f->CheckListBox1Click();
    ws.CheckListBox1.checked[0] = ws.CheckListBox1.checked[1] = 1;
    f->CheckListBox1Click();
    f->GenAbstanddo1Click();
    heatmap = dynamic_cast<const dv::plots::HeatmapPlot*>(w->view()->plot());
    ASSERT_NE(heatmap, nullptr);
    EXPECT_TRUE(heatmap->data().title.contains(QLatin1String("2 Loci"))) << heatmap->data().title.toStdString();

    // The switch to the order of the tree.
    QAction* order = w->findChild<QAction*>(QStringLiteral("BaumReihenfolge"));
    ASSERT_NE(order, nullptr);
    order->setChecked(true);
    heatmap = dynamic_cast<const dv::plots::HeatmapPlot*>(w->view()->plot());
    ASSERT_NE(heatmap, nullptr);
    EXPECT_TRUE(heatmap->data().title.contains(QLatin1String("UPGMA")));
}

TEST(PlotWindows, NjTreeRadialOrRootedAndAlleleLocusChoice) {
    auto f = Ready();
    f->GenAbstanddo1Click();
    f->plotItem(TForm1::NjTree)->trigger();
    PlotWindow* w = f->plotWindow(TForm1::NjTree);
    ASSERT_NE(w, nullptr);
    auto tree = [&] { return dynamic_cast<const dv::plots::TreePlot*>(w->view()->plot()); };
    ASSERT_NE(tree(), nullptr);
    EXPECT_TRUE(tree()->drawnTree().rooted);  // midpoint-rooted by default
    w->findChild<QAction*>(QStringLiteral("Radial"))->setChecked(true);
    ASSERT_NE(tree(), nullptr);
    EXPECT_FALSE(tree()->drawnTree().rooted);

    f->plotItem(TForm1::Allele)->trigger();
    PlotWindow* a = f->plotWindow(TForm1::Allele);
    auto* locus = a->findChild<QComboBox*>(QStringLiteral("Locus"));
    ASSERT_NE(locus, nullptr);
    ASSERT_EQ(locus->count(), 12);
    locus->setCurrentIndex(2);
    EXPECT_EQ(locus->currentText(), QStringLiteral("STM1049"));
    EXPECT_EQ(a->request().locus, 3);
    EXPECT_NE(a->view()->plot(), nullptr);
}

TEST(PlotWindows, SavesWhatItShows) {
    auto f = Ready();
    f->GenDifferenzierungDj1Click();
    f->plotItem(TForm1::Differentiation)->trigger();
    PlotWindow* w = f->plotWindow(TForm1::Differentiation);
    ASSERT_NE(w, nullptr);
    // The switch to weights by size draws from a copy of the data; the grids stay.
    const QString before = f->grid(4)->textModel()->data(f->grid(4)->textModel()->index(0, 0)).toString();
    w->findChild<QAction*>(QStringLiteral("GewichteNachGroesse"))->setChecked(true);
    w->waitForComputation();
    ASSERT_NE(w->view()->plot(), nullptr);
    QTemporaryDir dir;
    const QString svg = dir.filePath(QStringLiteral("d.svg"));
    ASSERT_EQ(w->save(svg, {800, 500}, 96), QString());
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("Gewichte nach Größe")));
    EXPECT_EQ(f->grid(4)->textModel()->data(f->grid(4)->textModel()->index(0, 0)).toString(), before);
    const QString png = dir.filePath(QStringLiteral("d.png"));
    EXPECT_EQ(w->save(png, {400, 300}, 96), QString());
    EXPECT_EQ(QImage(png).size(), QSize(400, 300));
    EXPECT_TRUE(w->save(dir.filePath(QStringLiteral("nicht/da.pdf")), {400, 300}, 96).contains(QLatin1String("nicht/da.pdf")));
}

// Every plot window open, each drawn from its result.
void OpenEveryPlot(Form& f) {
    f.GenAbstanddo1Click();
    f.GenDifferenzierungDj1Click();
    f.Heterozygotie1Click();
    for (int i = 0; i < TForm1::PlotItemCount; ++i) f.plotItem(static_cast<TForm1::PlotItem>(i))->trigger();
}

QString SourceLine(const PlotWindow* w) { return w->findChild<QLabel*>(QStringLiteral("Herkunft"))->text(); }

TEST(PlotWindows, OpeningAnotherFileClearsEveryPlotWindowUntilItsResultIsComputed) {
    QTemporaryDir dir;
    const QString second = dir.filePath(QStringLiteral("zweite_datei.txt"));
    ASSERT_TRUE(QFile::copy(kPotato, second));
    auto f = Ready();
    OpenEveryPlot(*f);
    for (int i = 0; i < TForm1::PlotItemCount; ++i) {
        const PlotWindow* w = f->plotWindow(static_cast<TForm1::PlotItem>(i));
        ASSERT_NE(w, nullptr) << i;
        ASSERT_NE(w->view()->plot(), nullptr) << i;
        // File and loci of what it shows, in its caption line and its title.
        EXPECT_TRUE(SourceLine(w).startsWith(QStringLiteral("Datei: kartoffel_linien.txt \u00b7 12 von 12 Loci: STM")))
            << i << SourceLine(w).toStdString();
        EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("kartoffel_linien.txt"))) << i;
    }

    // A file that is no genotype file changes nothing: the plots stay.
    const QString invalid = dir.filePath(QStringLiteral("keine.txt"));
    {
        QFile bad(invalid);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("keine Genotypen\n");
    }
    f->open(invalid);
    for (int i = 0; i < TForm1::PlotItemCount; ++i)
        EXPECT_NE(f->plotWindow(static_cast<TForm1::PlotItem>(i))->view()->plot(), nullptr) << i;

    // Another file: no window shows the numbers of the first any longer.
    f->messages.clear();
    f->open(second);
    for (int i = 0; i < TForm1::PlotItemCount; ++i) {
        const PlotWindow* w = f->plotWindow(static_cast<TForm1::PlotItem>(i));
        EXPECT_EQ(w->view()->plot(), nullptr) << i;
        EXPECT_TRUE(w->view()->message().contains(QStringLiteral("noch nicht berechnet"))) << i;
        EXPECT_TRUE(SourceLine(w).startsWith(QStringLiteral("Datei: zweite_datei.txt \u00b7 für diese Daten noch nicht berechnet")))
            << i << SourceLine(w).toStdString();
        EXPECT_FALSE(w->windowTitle().contains(QStringLiteral("kartoffel"))) << i;
    }

    // Its distances computed over two loci: the heatmap and the trees follow, named by
    // the second file; the others stay cleared.
    dv::Workspace& ws = f->workspace();
    ws.CheckListBox1.checked[0] = ws.CheckListBox1.checked[1] = 1;
    f->CheckListBox1Click();
    f->GenAbstanddo1Click();
    struct Expect {
        TForm1::PlotItem item;
        bool drawn;
    };
    const Expect expected[] = {{TForm1::Heatmap, true},          {TForm1::UpgmaTree, true}, {TForm1::NjTree, true},
                               {TForm1::Differentiation, false}, {TForm1::Allele, true},    {TForm1::Heterozygosity, false}};
    for (const Expect& e : expected) {
        const PlotWindow* w = f->plotWindow(e.item);
        EXPECT_EQ(w->view()->plot() != nullptr, e.drawn) << e.item;
        if (e.drawn)
            EXPECT_EQ(SourceLine(w).toStdString(), "Datei: zweite_datei.txt \u00b7 2 von 12 Loci: STM0019, STM0030") << e.item;
    }
    EXPECT_TRUE(f->messages.isEmpty()) << f->messages.join('\n').toStdString();
}

// A bootstrap of many replicates on the small example, so that it runs for a while.
constexpr int kManyReplicates = 100000;

// The window of a tree from the distances over every locus.
PlotWindow* TreeWindow(Form& f, TForm1::PlotItem item) {
    f.GenAbstanddo1Click();
    f.plotItem(item)->trigger();
    return f.plotWindow(item);
}

TEST(PlotWindows, BootstrapRunsBesideTheWindowAndIsKeptForRedraws) {
    auto f = Ready();
    PlotWindow* w = TreeWindow(*f, TForm1::NjTree);
    ASSERT_NE(w, nullptr);
    std::vector<std::string> order;
    w->setBootstrap(kManyReplicates, 7);
    ASSERT_TRUE(w->computing());
    EXPECT_EQ(w->view()->plot(), nullptr);
    EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("Abbrechen"))->isVisibleTo(w));
    // An event posted now is handled while the tree is still being computed, and a second
    // action of the window is taken then: the radial drawing, which needs no new bootstrap.
    QTimer::singleShot(0, w, [&] {
        order.push_back(w->computing() ? "event while computing" : "event after the tree");
        w->findChild<QAction*>(QStringLiteral("Radial"))->setChecked(true);
        order.push_back(w->computing() ? "switch while computing" : "switch after the tree");
    });
    while (w->computing()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    order.push_back("tree");
    const std::vector<std::string> expectedOrder = {"event while computing", "switch while computing", "tree"};
    EXPECT_EQ(order, expectedOrder);
    auto tree = [&] { return dynamic_cast<const dv::plots::TreePlot*>(w->view()->plot()); };
    ASSERT_NE(tree(), nullptr);
    EXPECT_FALSE(tree()->drawnTree().rooted);  // the switch taken during the computation
    const std::vector<dv::TreeNode>& nodes = tree()->drawnTree().nodes;
    EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(), [](const dv::TreeNode& n) { return n.support >= 0; }));
    const dv::plots::Plot* drawn = w->view()->plot();

    // Ticking loci or drawing again with the same parameters resamples nothing.
    dv::Workspace& ws = f->workspace();
    ws.CheckListBox1.checked[3] = 0;
    f->CheckListBox1Click();
    w->refresh();
    EXPECT_FALSE(w->computing());
    EXPECT_EQ(w->view()->plot(), drawn);
    w->findChild<QAction*>(QStringLiteral("Radial"))->setChecked(false);
    EXPECT_FALSE(w->computing());
    ASSERT_NE(tree(), nullptr);
    EXPECT_TRUE(tree()->drawnTree().rooted);

    // A computation for data that change meanwhile is dropped: its tree never shows.
    w->setBootstrap(kManyReplicates, 8);
    ASSERT_TRUE(w->computing());
    f->open(kPotato);
    EXPECT_FALSE(w->computing());
    w->waitForComputation();
    QApplication::processEvents();
    EXPECT_EQ(w->view()->plot(), nullptr);
    EXPECT_TRUE(w->view()->message().contains(QStringLiteral("noch nicht berechnet")));
}

TEST(PlotWindows, CancelStopsTheBootstrap) {
    auto f = Ready();
    PlotWindow* w = TreeWindow(*f, TForm1::UpgmaTree);
    ASSERT_NE(w, nullptr);
    w->setBootstrap(kManyReplicates, 1);
    ASSERT_TRUE(w->computing());
    auto* cancel = w->findChild<QPushButton*>(QStringLiteral("Abbrechen"));
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_FALSE(w->computing());
    EXPECT_FALSE(cancel->isVisibleTo(w));
    w->waitForComputation();
    QApplication::processEvents();
    EXPECT_EQ(w->view()->plot(), nullptr);
    EXPECT_EQ(w->view()->message(), QStringLiteral("Die Berechnung wurde abgebrochen."));
    // Asked for again, it runs again, here without bootstrap at once.
    w->setBootstrap(0, 1);
    EXPECT_FALSE(w->computing());
    EXPECT_NE(w->view()->plot(), nullptr);
}

TEST(PlotWindows, SaveDialogKeepsThePaperSizeWhenTheResolutionChanges) {
    PlotSaveDialog d(QSize(600, 400));
    EXPECT_EQ(d.pixels(), QSize(600, 400));
    QSpinBox* dpi = nullptr;
    // The box is found by its accessible name; the other spin boxes of the dialog are passed over.
    for (QSpinBox* s : d.findChildren<QSpinBox*>())
        if (s->accessibleName() == QStringLiteral("Auflösung")) dpi = s;
    ASSERT_NE(dpi, nullptr);
    dpi->setValue(300);
    // The paper size stays and the pixels grow with the resolution: 600 / 96 = 6.25 inches wide,
    // times 300 gives 1875; 400 * 300 / 96 gives 1250.
    EXPECT_EQ(d.pixels(), QSize(1875, 1250));
    EXPECT_EQ(d.dpi(), 300);
    // The format follows the file name's ending and the other way round.
    d.setFileName(QStringLiteral("/tmp/bild.svg"));
    auto* format = d.findChild<QComboBox*>();
    ASSERT_NE(format, nullptr);
    // Entry 2 is PNG: choosing it must exchange the ending .svg and leave the rest of the path
    // alone.
    format->setCurrentIndex(2);
    EXPECT_EQ(d.fileName(), QStringLiteral("/tmp/bild.png"));
    d.setFileName(QStringLiteral("/tmp/bild.pdf"));
    EXPECT_EQ(format->currentData().toString(), QStringLiteral("pdf"));
}

}  // namespace
