// The menu "Erweitert" and the window "Weitere Ergebnisse": where the menu sits and when it
// is enabled, results computed beside the window on a copy of the data, the progress with
// "Abbrechen", and refusals in the error report.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QListView>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "analyses/distance.h"
#include "analyses/distance_matrix.h"
#include "analyses/trees.h"
#include "gui/check_list_model.h"
#include "gui/text_table_model.h"
#include "gui/tform1.h"

namespace {

class Form : public TForm1 {
public:
    std::optional<QString> file;
    std::optional<Parameter> parameter;
    std::vector<QString> error;

    void load(const QString& path) {
        file = path;
        Genotypen1Click();
        QAbstractItemModel* m = findChild<QListView*>("CheckListBox1")->model();
        m->setData(m->index(m->rowCount() - 1, 0), Qt::Checked, Qt::CheckStateRole);  // "Alle"
    }
    // Lets the window's events run until the computation has delivered its pages.
    void waitForResults() {
        for (int i = 0; i < 6000 && extendedRunning(); ++i) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(extendedRunning());
    }
    QStringList pages() const {
        QStringList out;
        if (!extendedWindow()) return out;
        QTabWidget* nb = extendedWindow()->notebook();
        for (int i = 0; i < nb->count(); ++i) out << nb->tabText(i);
        return out;
    }
    QString pageText(int i) const {
        auto* edit = extendedWindow()->notebook()->widget(i)->findChild<QPlainTextEdit*>();
        return edit ? edit->toPlainText() : QString();
    }
    const TextTableModel* pageTable(int i) const {
        auto* view = extendedWindow()->notebook()->widget(i)->findChild<TextTableView*>();
        return view ? view->textModel() : nullptr;
    }

protected:
    std::optional<QString> chooseFile() override { return file; }
    std::optional<Parameter> askParameters(ExtendedAnalysis) override { return parameter; }
    void showMessage(MessageKind kind, const QString& text) override {
        if (kind == MessageKind::Error) error.push_back(text);
    }
    void beep() override {}
};

const QString kTwoStands = QStringLiteral(DV_TEST_DATA "/main_window_drei_loci.txt");
const QString kFiveLines = QStringLiteral(DV_EXAMPLES "/kartoffel_linien.txt");

TEST(ExtendedMenu, SitsAfterAnalyseAndFollowsTheAnalyseGroups) {
    Form f;
    QStringList titles;
    for (QAction* a : f.menuBar()->actions()) titles << a->text();
    EXPECT_EQ(titles, QStringList({"&Datei", "&Analyse", "&Erweitert", "&Grafik"}));
    QMenu* menu = f.findChild<QMenu*>("Erweitert1");
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* a : menu->actions()) items << a->text();
    // Its own items first; results added beside the menu "Analyse" follow them.
    ASSERT_GE(items.size(), 6);
    EXPECT_EQ(items.mid(0, 6), QStringList({"Gesamtdifferenzierung", "Baum (UPGMA)", "Baum (NJ)", "Bootstrap...",
                                            "Permutationstest...", "Gametische Heterozygotie"}));
    EXPECT_FALSE(menu->menuAction()->isEnabled());
    f.load(kTwoStands);
    EXPECT_TRUE(menu->menuAction()->isEnabled());
    EXPECT_EQ(menu->menuAction()->isEnabled(), f.findChild<QMenu*>("GenVariationinter1")->menuAction()->isEnabled());
}

TEST(ExtendedMenu, TreesAndTablesArriveAsPagesAndTheMainGridsStayAsTheyWere) {
    Form f;
    f.load(kFiveLines);
    f.UpgmaTree1Click();
    f.waitForResults();
    f.NjTree1Click();
    f.waitForResults();
    EXPECT_EQ(f.pages(), QStringList({"Baum (UPGMA)", "Baum (NJ)"}));
    EXPECT_EQ(f.extendedWindow()->windowTitle(), "Weitere Ergebnisse");
    // The same trees as the core builds from the distance analysis of the same data.
    dv::Workspace ws = f.workspace();
    dv::GenAbstanddo1Click(ws);
    const dv::DistanceMatrix m = dv::MeanDistanceMatrix(ws);
    EXPECT_EQ(f.pageText(0), DecodeText(dv::Newick(dv::Upgma(m))));
    EXPECT_EQ(f.pageText(1), DecodeText(dv::Newick(dv::NeighborJoining(m))));
    // The distance grid of the main window was not filled by the trees.
    EXPECT_EQ(f.workspace().StringGrid8.cell(3, 1), "");

    f.GameticHeterozygosity1Click();
    f.waitForResults();
    ASSERT_EQ(f.pages().size(), 4);
    EXPECT_EQ(f.pages().mid(2), QStringList({"gametic-heterozygosity", "gametic-summary"}));
    const TextTableModel* summary = f.pageTable(3);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->rowCount(), 5);  // one row per population under the heading
    EXPECT_EQ(summary->headerData(1, Qt::Horizontal).toString(), "mean_hg_observed");
    EXPECT_TRUE(f.error.empty());
}

TEST(ExtendedMenu, BootstrapGivesIntervalsAndTheSupportedTree) {
    Form f;
    f.load(kFiveLines);
    f.parameter = TForm1::Parameter{30, 5, dv::DjWeights::Equal, dv::TreeMethod::NeighborJoining};
    f.Bootstrap1Click();
    f.waitForResults();
    EXPECT_EQ(f.pages(), QStringList({"differentiation-summary (Bootstrap)", "delta-summary (Bootstrap)",
                                      "pair-summary (Bootstrap)", "Baum (NJ, Bootstrap)"}));
    EXPECT_EQ(f.pageTable(1)->headerData(3, Qt::Horizontal).toString(), "replicates");
    EXPECT_EQ(f.pageTable(1)->data(f.pageTable(1)->index(0, 3)).toString(), "30");
    // Support labels after the inner nodes' closing brackets.
    EXPECT_TRUE(f.pageText(3).contains(QRegularExpression("\\)[0-9]+:"))) << f.pageText(3).toStdString();
    // A cancelled dialog runs nothing.
    f.parameter.reset();
    f.PermutationTest1Click();
    EXPECT_FALSE(f.extendedRunning());
}

TEST(ExtendedMenu, CancelStopsTheComputationAndAddsNoPage) {
    Form f;
    f.load(kFiveLines);
    f.parameter = TForm1::Parameter{1000000, 1, dv::DjWeights::Equal, dv::TreeMethod::Upgma};
    f.PermutationTest1Click();
    ASSERT_TRUE(f.extendedRunning());
    auto* bar = f.extendedWindow()->findChild<QProgressBar*>("FortschrittBalken");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), 1000000);
    EXPECT_TRUE(bar->isVisibleTo(f.extendedWindow()));
    f.extendedWindow()->findChild<QPushButton*>("Abbrechen")->click();
    f.waitForResults();
    EXPECT_TRUE(f.pages().isEmpty());
    EXPECT_FALSE(bar->isVisibleTo(f.extendedWindow()));
    EXPECT_TRUE(f.error.empty());
}

TEST(ExtendedMenu, RefusedTreeGoesToTheErrorReport) {
    Form f;
    f.load(kTwoStands);  // two populations: neighbour joining needs three
    f.NjTree1Click();
    f.waitForResults();
    ASSERT_EQ(f.error.size(), 1u);
    EXPECT_TRUE(f.error[0].contains("3 Populationen")) << f.error[0].toStdString();
    EXPECT_TRUE(f.pages().isEmpty());
}

TEST(ExtendedWindow, CopyAndSaveTextsOfATable) {
    dv::TextTable t;
    t.setColCount(2);
    t.setRowCount(3);
    t.setCell(0, 0, "population");
    t.setCell(1, 0, "dj");
    t.setCell(0, 1, "Ost, \"Alt\"");
    t.setCell(1, 1, "0.5");
    t.setCell(0, 2, "Gr\xe4n\tA\\B");
    t.setCell(1, 2, "NA");
    EXPECT_EQ(ExtendedResultsWindow::Delimited(t, false),
              QStringLiteral("population\tdj\nOst, \"Alt\"\t0.5\nGr\u00e4n\\tA\\\\B\tNA\n"));
    EXPECT_EQ(ExtendedResultsWindow::Delimited(t, true),
              QStringLiteral("population,dj\r\n\"Ost, \"\"Alt\"\"\",0.5\r\nGr\u00e4n\tA\\B,NA\r\n"));
}

}  // namespace
