// The menu "Grafik" and the plot windows: items enabled as their results appear, a window
// that follows the current result, its switches, and saving what it shows.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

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

TEST(PlotWindows, SaveDialogKeepsThePaperSizeWhenTheResolutionChanges) {
    PlotSaveDialog d(QSize(600, 400));
    EXPECT_EQ(d.pixels(), QSize(600, 400));
    QSpinBox* dpi = nullptr;
    for (QSpinBox* s : d.findChildren<QSpinBox*>())
        if (s->accessibleName() == QStringLiteral("Auflösung")) dpi = s;
    ASSERT_NE(dpi, nullptr);
    dpi->setValue(300);
    EXPECT_EQ(d.pixels(), QSize(1875, 1250));
    EXPECT_EQ(d.dpi(), 300);
    // The format follows the file name's ending and the other way round.
    d.setFileName(QStringLiteral("/tmp/bild.svg"));
    auto* format = d.findChild<QComboBox*>();
    ASSERT_NE(format, nullptr);
    format->setCurrentIndex(2);
    EXPECT_EQ(d.fileName(), QStringLiteral("/tmp/bild.png"));
    d.setFileName(QStringLiteral("/tmp/bild.pdf"));
    EXPECT_EQ(format->currentData().toString(), QStringLiteral("pdf"));
}

}  // namespace
