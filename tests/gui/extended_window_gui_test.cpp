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
#include <QLabel>
#include <QListView>
#include <QSpinBox>
#include <QTabBar>
#include <QClipboard>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "analyses/distance.h"
#include "analyses/distance_matrix.h"
#include "analyses/trees.h"
#include "gui/check_list_model.h"
#include "gui/import_dialog.h"
#include "number_format/number_format.h"
#include "gui/text_table_model.h"
#include "gui/tform1.h"

namespace {

// The main window with its questions answered from fields and its reports collected or dropped, so
// that no dialog waits for a user. A test sets the answer first and then calls the click handler.
class Form : public TForm1 {
public:
    // Answer to the choice of a file; loadTicking sets it.
    std::optional<QString> file;
    // Given to whichever analysis asks, and kept until it is changed. Without a value it stands
    // for a cancelled parameter dialog.
    std::optional<Parameter> parameter;
    std::optional<ImportRequest> import;
    // Holds the messages of kind Error alone, so an empty vector says that no error was reported,
    // not that no message came.
    std::vector<QString> error;

    void load(const QString& path) {
        loadTicking(path, {});
    }
    // Reads the file and ticks the entries of the locus list given (none: "Alle").
    void loadTicking(const QString& path, const std::vector<int>& entries) {
        // Set before the handler is called, because Genotypen1Click asks chooseFile for it. The
        // locus list is looked at afterwards, when it shows the loci of the new file.
        file = path;
        Genotypen1Click();
        QAbstractItemModel* m = findChild<QListView*>("CheckListBox1")->model();
        // "Alle" is the last entry, so its row follows from the number of loci: with three loci it
        // is row 3.
        if (entries.empty()) m->setData(m->index(m->rowCount() - 1, 0), Qt::Checked, Qt::CheckStateRole);  // "Alle"
        for (int e : entries) m->setData(m->index(e, 0), Qt::Checked, Qt::CheckStateRole);
    }
    // Lets the window's events run until the computation has delivered its pages.
    void waitForResults() {
        // The results reach the window through events of this thread, so sleeping alone would wait
        // in vain. The count is the time limit: 6000 rounds with 5 ms of sleep are about 30
        // seconds, after which the test fails instead of hanging.
        for (int i = 0; i < 6000 && extendedRunning(); ++i) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A failed ASSERT leaves this method but not the test that called it, which goes on with
        // its next line.
        ASSERT_FALSE(extendedRunning());
    }
    // Runs an item of "Erweitert" to its end.
    void run(void (TForm1::*item)()) {
        (this->*item)();
        // The handler merely starts the computation; without this wait the pages would be looked
        // at before they exist.
        waitForResults();
    }
    QStringList pages() const {
        QStringList out;
        // There may be no window yet, for instance after a refused first analysis; that counts as
        // no pages. pageText and pageTable have no such check and need a window and a page i in
        // it.
        if (!extendedWindow()) return out;
        QTabWidget* nb = extendedWindow()->notebook();
        for (int i = 0; i < nb->count(); ++i) out << nb->tabText(i);
        return out;
    }
    QString pageText(int i) const {
        // Trees are shown as text and results in rows as tables. A page without a text field gives
        // an empty string here.
        auto* edit = extendedWindow()->notebook()->widget(i)->findChild<QPlainTextEdit*>();
        return edit ? edit->toPlainText() : QString();
    }
    // Null for a page without a table, such as a tree; the test that walks over all pages uses
    // this to skip them.
    const TextTableModel* pageTable(int i) const {
        auto* view = extendedWindow()->notebook()->widget(i)->findChild<TextTableView*>();
        return view ? view->textModel() : nullptr;
    }

protected:
    std::optional<QString> chooseFile() override { return file; }
    std::optional<Parameter> askParameters(ExtendedAnalysis) override { return parameter; }
    std::optional<ImportRequest> chooseImport() override { return import; }
    void showImportReport(const QString&, const QString&) override {}
    void showMessage(MessageKind kind, const QString& text) override {
        // Notices and questions of other kinds pass without a trace.
        if (kind == MessageKind::Error) error.push_back(text);
    }
    void beep() override {}
};

// Two populations and three loci. The macro is a string literal that the compiler joins to the
// file name, which QStringLiteral needs, as it takes literals and no variables.
const QString kTwoStands = QStringLiteral(DV_TEST_DATA "/main_window_drei_loci.txt");
// Five populations and twelve loci; the expected row counts and the "alle 12" in the labels come
// from this file.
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
    // Compares the first six items and leaves those behind them open, so a result added at the end
    // of the menu does not break the test.
    EXPECT_EQ(items.mid(0, 6), QStringList({"Gesamtdifferenzierung", "Baum (UPGMA)", "Baum (NJ)", "Bootstrap...",
                                            "Permutationstest...", "Gametische Heterozygotie"}));
    EXPECT_FALSE(menu->menuAction()->isEnabled());
    f.load(kTwoStands);
    EXPECT_TRUE(menu->menuAction()->isEnabled());
    // The state is compared with that of a group under "Analyse", since both are to follow the
    // same data.
    EXPECT_EQ(menu->menuAction()->isEnabled(), f.findChild<QMenu*>("GenVariationinter1")->menuAction()->isEnabled());
}

// The trees need distances, but computing them must not fill the grid of the main window. The
// expected trees are built here straight from the core.
TEST(ExtendedMenu, TreesAndTablesArriveAsPagesAndTheMainGridsStayAsTheyWere) {
    Form f;
    f.load(kFiveLines);
    f.run(&TForm1::UpgmaTree1Click);
    f.run(&TForm1::NjTree1Click);
    EXPECT_EQ(f.pages(), QStringList({"Baum (UPGMA)", "Baum (NJ)"}));
    EXPECT_EQ(f.extendedWindow()->windowTitle(), "Weitere Ergebnisse");
    // The same trees as the core builds from the distance analysis of the same data.
    dv::Workspace ws = f.workspace();
    // Works on ws, the test's own copy of the workspace. Run on the data of the form it would fill
    // StringGrid8 there and spoil the check below that this grid is still empty.
    dv::GenAbstanddo1Click(ws);
    const dv::DistanceMatrix m = dv::MeanDistanceMatrix(ws);
    EXPECT_EQ(f.pageText(0), DecodeText(dv::Newick(dv::Upgma(m))));
    EXPECT_EQ(f.pageText(1), DecodeText(dv::Newick(dv::NeighborJoining(m))));
    // The distance grid of the main window was not filled by the trees.
    EXPECT_EQ(f.workspace().StringGrid8.cell(3, 1), "");

    f.run(&TForm1::GameticHeterozygosity1Click);
    // Two trees from before and two tables from this one run; pages add up.
    ASSERT_EQ(f.pages().size(), 4);
    // The tables under their German captions; the tool's names stay those of the table.
    EXPECT_EQ(f.pages().mid(2),
              QStringList({"Gametische Heterozygotie je Locus", "Mittlere gametische Heterozygotie"}));
    const TextTableModel* summary = f.pageTable(3);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->rowCount(), 5);  // one row per population under the heading
    EXPECT_EQ(summary->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Hg beobachtet (Mittel \u00fcber die Loci)"));
    // The view shows the German heading while row 0 of the table behind it keeps the tool's name,
    // which is what copying and saving use.
    EXPECT_EQ(summary->table()->cell(1, 0), "mean_hg_observed");
    EXPECT_TRUE(f.error.empty());
}

TEST(ExtendedMenu, BootstrapGivesIntervalsAndTheSupportedTree) {
    Form f;
    f.load(kFiveLines);
    // 30 repetitions, then the seed 5, then the weights and the tree method. Few repetitions keep
    // the test short, and the fixed seed makes it repeatable.
    f.parameter = TForm1::Parameter{30, 5, dv::DjWeights::Equal, dv::TreeMethod::NeighborJoining};
    f.run(&TForm1::Bootstrap1Click);
    EXPECT_EQ(f.pages(), QStringList({"Mittlere Differenzierung Dj (Bootstrap)",
                                      "Mittlere Gesamtdifferenzierung Delta (Bootstrap)",
                                      "Mittlerer Abstand do je Paar (Bootstrap)", "Baum (NJ, Bootstrap)"}));
    EXPECT_EQ(f.pageTable(1)->headerData(3, Qt::Horizontal).toString(), "Wiederholungen");
    EXPECT_EQ(f.pageTable(1)->table()->cell(3, 0), "replicates");
    // The model takes row before column and does not count the heading: index(0, 3) is the cell
    // below the "replicates" read from cell(3, 0) in the line above.
    EXPECT_EQ(f.pageTable(1)->data(f.pageTable(1)->index(0, 3)).toString(), "30");
    // Support labels after the inner nodes' closing brackets.
    EXPECT_TRUE(f.pageText(3).contains(QRegularExpression("\\)[0-9]+:"))) << f.pageText(3).toStdString();
    // A cancelled dialog runs nothing.
    f.parameter.reset();
    // Called directly and not through run: with the parameters cancelled nothing may start, so
    // there is nothing to wait for.
    f.PermutationTest1Click();
    EXPECT_FALSE(f.extendedRunning());
}

TEST(ExtendedMenu, CancelStopsTheComputationAndAddsNoPage) {
    Form f;
    f.load(kFiveLines);
    // A million permutations, so that the computation is still running when "Abbrechen" is
    // clicked.
    f.parameter = TForm1::Parameter{1000000, 1, dv::DjWeights::Equal, dv::TreeMethod::Upgma};
    f.PermutationTest1Click();
    ASSERT_TRUE(f.extendedRunning());
    auto* bar = f.extendedWindow()->findChild<QProgressBar*>("FortschrittBalken");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), 1000000);
    // isVisibleTo asks whether the bar would show if the window did, so the answer does not depend
    // on the window being on the screen.
    EXPECT_TRUE(bar->isVisibleTo(f.extendedWindow()));
    // The click asks the computation to stop; the wait after it is needed because it ends on its
    // own a little later.
    f.extendedWindow()->findChild<QPushButton*>("Abbrechen")->click();
    f.waitForResults();
    EXPECT_TRUE(f.pages().isEmpty());
    EXPECT_FALSE(bar->isVisibleTo(f.extendedWindow()));
    // Stopping is the user's wish and not an error, so no report may appear.
    EXPECT_TRUE(f.error.empty());
}

TEST(ExtendedMenu, RefusedTreeGoesToTheErrorReport) {
    Form f;
    f.load(kTwoStands);  // two populations: neighbour joining needs three
    // The refusal comes out of the computation, so it is there only after the wait that run does.
    f.run(&TForm1::NjTree1Click);
    ASSERT_EQ(f.error.size(), 1u);
    EXPECT_TRUE(f.error[0].contains("3 Populationen")) << f.error[0].toStdString();
    EXPECT_TRUE(f.pages().isEmpty());
}

// One table in both forms. For the clipboard: tabs between the cells, "\n" at the line end, a tab
// or backslash inside a cell written as \\t or \\\\, quotes left alone. For the file: commas and
// "\r\n", a cell with a comma or quote put in quotes and its quotes doubled, tabs and backslashes
// left alone.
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

// A table of the kind "stats" writes: heading row of the tool's names, then the rows.
dv::TextTable PairTable(const std::vector<std::vector<std::string>>& rows) {
    // The width is taken from the first row, so there must be at least one row and none should be
    // longer than the first.
    dv::TextTable t;
    t.setColCount(static_cast<int>(rows[0].size()));
    t.setRowCount(static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) t.setCell(static_cast<int>(c), static_cast<int>(r), rows[r][c]);
    return t;
}

// Takes the row before the column and counts rows from the first one under the heading.
QString Shown(const TextTableModel* m, int row, int col) { return m->data(m->index(row, col)).toString(); }

// Three things are kept apart: the text shown, rounded to the decimals of the grids, the tooltip
// with the full number, and the copy, which is the table unchanged.
TEST(ExtendedWindow, TablesShowGermanHeadingsAndTheDecimalsOfTheGridsWhileTheCopyKeepsEveryDigit) {
    dv::Workspace ws;
    // The window reads the number format from this workspace, which the loop below changes in
    // place; ws is therefore declared first and outlives the window.
    ExtendedResultsWindow w(ws);
    // The part of the title before the bracket is translated for the tab and "(Bootstrap)" is
    // kept. The second row has "NA" for its numbers, to show that a missing value is not
    // formatted.
    w.addTablePage("pair-summary (Bootstrap)",
                   PairTable({{"population_i", "population_j", "mean_do", "loci", "ci_low", "ci_high", "replicates"},
                              {"Nord", "S\xfc" "d", "0.29727123456789012", "12", "0.2", "0.39999999999999997", "30"},
                              {"Nord", "Ost", "NA", "0", "NA", "NA", "0"}}));
    ASSERT_EQ(w.notebook()->count(), 1);
    EXPECT_EQ(w.notebook()->tabText(0), "Mittlerer Abstand do je Paar (Bootstrap)");
    auto* view = w.notebook()->widget(0)->findChild<TextTableView*>();
    ASSERT_NE(view, nullptr);
    const TextTableModel* m = view->textModel();
    QStringList headings;
    for (int c = 0; c < m->columnCount(); ++c) headings << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headings, QStringList({"Population i", "Population j", QStringLiteral("do (Mittel \u00fcber die Loci)"),
                                     "Loci mit Daten", "untere Grenze (2,5 %)", "obere Grenze (97,5 %)",
                                     "Wiederholungen"}));
    // The tooltip of a German heading leads back to the column name that a saved file has.
    EXPECT_EQ(m->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(), "In der gespeicherten Datei: mean_do");
    // Values rounded by hand: 0.29727123... and 0.39999999...; names, counts and NA as they are.
    struct Case {
        int decimals;
        QStringList row1, row2;
    };
    // Rounding touches mean_do, ci_low and ci_high. At two decimals 0.29727... becomes 0.30 and
    // 0.39999999999999997 becomes 0.40; at none they are all 0. The counts 12 and 30 get no
    // decimals in any case.
    const std::vector<Case> cases = {
        {5, {"Nord", QStringLiteral("S\u00fcd"), "0.29727", "12", "0.20000", "0.40000", "30"},
         {"Nord", "Ost", "NA", "0", "NA", "NA", "0"}},
        {2, {"Nord", QStringLiteral("S\u00fcd"), "0.30", "12", "0.20", "0.40", "30"}, {"Nord", "Ost", "NA", "0", "NA", "NA", "0"}},
        {0, {"Nord", QStringLiteral("S\u00fcd"), "0", "12", "0", "0", "30"}, {"Nord", "Ost", "NA", "0", "NA", "NA", "0"}},
    };
    for (const Case& c : cases) {
        ws.FormatMuster = dv::FormatPatternFor(c.decimals);
        // Setting the pattern changes nothing on the screen by itself; this call tells the open
        // pages to show their numbers anew.
        w.numbersChanged();
        QStringList row1, row2;
        for (int col = 0; col < m->columnCount(); ++col) {
            row1 << Shown(m, 0, col);
            row2 << Shown(m, 1, col);
        }
        EXPECT_EQ(row1, c.row1) << c.decimals;
        EXPECT_EQ(row2, c.row2) << c.decimals;
    }
    // The last case has left the cell showing "0", and the tooltip still gives each digit, so
    // rounding does not reach the stored value.
    EXPECT_EQ(m->data(m->index(0, 2), Qt::ToolTipRole).toString(), "0.29727123456789012");
    // What is copied (and saved) is the table as the tool writes it.
    for (QPushButton* b : w.notebook()->widget(0)->findChildren<QPushButton*>())
        if (b->text() == "Kopieren") b->click();
    // Also taken while no decimals are shown: the copy has the tool's own column names and the
    // unrounded numbers.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("population_i\tpopulation_j\tmean_do\tloci\tci_low\tci_high\treplicates\n"
                             "Nord\tS\u00fcd\t0.29727123456789012\t12\t0.2\t0.39999999999999997\t30\n"
                             "Nord\tOst\tNA\t0\tNA\tNA\t0\n"));
}

// Changes the decimals in the main window while a page is open. The model fetched before the loop
// is read after each change, so the page must be refreshed and not replaced.
TEST(ExtendedWindow, TheMainWindowsDecimalsReachThePagesShown) {
    Form f;
    f.load(kFiveLines);
    f.run(&TForm1::GameticHeterozygosity1Click);
    const TextTableModel* summary = f.pageTable(1);
    ASSERT_NE(summary, nullptr);
    // The unrounded number from the table behind the page: column 1 of the first population, under
    // the heading in row 0.
    const double full = std::stod(std::string(summary->table()->cell(1, 1)));
    for (int decimals : {2, 7, 0}) {
        f.findChild<QSpinBox*>("SpinEdit1")->setValue(decimals);
        EXPECT_EQ(Shown(summary, 0, 1), QString::fromStdString(dv::FormatFloat(decimals, full))) << decimals;
        // Counts the digits after the point without the help of FormatFloat. With no decimals
        // there is no point, so the section is empty and its size 0.
        EXPECT_EQ(Shown(summary, 0, 1).section('.', 1).size(), decimals) << decimals;
    }
}

TEST(ExtendedWindow, EveryPageNamesItsFileItsLociAndItsParameters) {
    Form f;
    f.load(kFiveLines);
    f.parameter = TForm1::Parameter{30, 5, dv::DjWeights::Size, dv::TreeMethod::Upgma};
    // Started without waiting, so that the progress row can be looked up first.
    f.Bootstrap1Click();
    // While it runs the progress row names the computation with its parameters.
    auto* progress = f.extendedWindow()->findChild<QWidget*>("Fortschritt");
    ASSERT_NE(progress, nullptr);
    f.waitForResults();
    const QString bootstrap = QStringLiteral(
        "Datei: kartoffel_linien.txt \u00b7 Loci: alle 12 \u00b7 Bootstrap (Gewichte Gr\u00f6\u00dfe, 30 "
        "Wiederholungen, Startwert 5)");
    ASSERT_EQ(f.pages().size(), 4);
    // One bootstrap run gives four pages, and each must carry the same label.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f.extendedWindow()->pageOrigin(i), bootstrap) << i;

    Form g;
    // Entries 0 and 2 are Locus-A and Locus-C. A part of the loci is counted and named in the
    // label, where a full selection just reads "alle 12".
    g.loadTicking(kTwoStands, {0, 2});
    g.run(&TForm1::GameticHeterozygosity1Click);
    g.parameter = TForm1::Parameter{9, 3, dv::DjWeights::Equal, dv::TreeMethod::Upgma};
    g.run(&TForm1::PermutationTest1Click);
    g.run(&TForm1::OverallDifferentiation1Click);
    const QString file = QStringLiteral("Datei: main_window_drei_loci.txt \u00b7 Loci: 2 von 3 (Locus-A, Locus-C) \u00b7 ");
    // In the order of the runs: two pages for the gametic heterozygosity, two for the permutation
    // test, then the overall differentiation. The first takes no parameters, so its label has no
    // brackets.
    const QStringList expected = {"Gametische Heterozygotie", "Gametische Heterozygotie",
                                  "Permutationstest (Gewichte gleich, 9 Permutationen, Startwert 3)",
                                  "Permutationstest (Gewichte gleich, 9 Permutationen, Startwert 3)",
                                  "Gesamtdifferenzierung (Gewichte gleich)"};
    // The last analysis may add more than one page; the first of them is enough here, hence "at
    // least".
    ASSERT_GE(g.pages().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(g.extendedWindow()->pageOrigin(i), file + expected[i]) << i;
    // The page's label is shown above its table.
    auto* label = g.extendedWindow()->notebook()->widget(0)->findChild<QLabel*>("Herkunft");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), file + expected[0]);
    EXPECT_TRUE(g.error.empty());
}

TEST(ExtendedWindow, PagesCloseOneByOneOrAllAndTheSameResultAgainTakesTheOldPagesPlace) {
    Form f;
    f.load(kFiveLines);
    f.run(&TForm1::UpgmaTree1Click);
    f.run(&TForm1::NjTree1Click);
    f.UpgmaTree1Click();  // the same tree of the same data: no second page
    f.waitForResults();
    EXPECT_EQ(f.pages(), QStringList({"Baum (UPGMA)", "Baum (NJ)"}));
    // The page of the repeated tree is brought to the front, although the NJ tree was computed
    // after it.
    EXPECT_EQ(f.extendedWindow()->notebook()->currentIndex(), 0);
    // Another locus selection is another result: a page of its own.
    QAbstractItemModel* m = f.findChild<QListView*>("CheckListBox1")->model();
    m->setData(m->index(m->rowCount() - 1, 0), Qt::Unchecked, Qt::CheckStateRole);
    // Entry 0 is unticked after "Alle". The other eleven loci keep their ticks, as the label with
    // "11 von 12" shows.
    m->setData(m->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    f.run(&TForm1::UpgmaTree1Click);
    // The caption is the same as that of the first page, so what makes a result the same one is
    // its origin as well as its title.
    ASSERT_EQ(f.pages(), QStringList({"Baum (UPGMA)", "Baum (NJ)", "Baum (UPGMA)"}));
    EXPECT_TRUE(f.extendedWindow()->pageOrigin(2).contains("Loci: 11 von 12")) << f.extendedWindow()->pageOrigin(2).toStdString();

    QTabWidget* nb = f.extendedWindow()->notebook();
    EXPECT_TRUE(nb->tabsClosable());
    EXPECT_NE(nb->tabBar()->tabButton(0, QTabBar::RightSide), nullptr);
    // Sends the signal that a click on the close button of tab 1 would send; the NJ tree goes and
    // the two UPGMA pages move together.
    emit nb->tabCloseRequested(1);
    EXPECT_EQ(f.pages(), QStringList({"Baum (UPGMA)", "Baum (UPGMA)"}));
    auto* all = f.extendedWindow()->findChild<QPushButton*>("AlleSchliessen");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->text(), QStringLiteral("Alle schlie\u00dfen"));
    all->click();
    EXPECT_TRUE(f.pages().isEmpty());
}

// Pages belong to the data they were computed from. When other data comes in they are closed and a
// notice says so, which goes again with the next results. This holds for opening, for importing
// and for a computation not yet finished.
TEST(ExtendedWindow, OpeningOrImportingAnotherFileClosesThePagesOfTheDataBefore) {
    Form f;
    f.load(kFiveLines);
    f.run(&TForm1::GameticHeterozygosity1Click);
    ASSERT_EQ(f.pages().size(), 2);
    EXPECT_TRUE(f.extendedWindow()->notice().isEmpty());

    f.load(kTwoStands);
    EXPECT_TRUE(f.pages().isEmpty());
    EXPECT_EQ(f.extendedWindow()->notice(),
              QStringLiteral("Die Ergebnisse (kartoffel_linien.txt) sind geschlossen: jetzt ist die Datei "
                             "main_window_drei_loci.txt ge\u00f6ffnet."));
    // The results of the file now open, labelled with it; the note goes.
    f.run(&TForm1::GameticHeterozygosity1Click);
    ASSERT_EQ(f.pages().size(), 2);
    EXPECT_TRUE(f.extendedWindow()->pageOrigin(0).startsWith("Datei: main_window_drei_loci.txt"));
    EXPECT_EQ(f.pageTable(1)->rowCount(), 2);  // the two populations of this file
    EXPECT_TRUE(f.extendedWindow()->notice().isEmpty());

    // An import replaces the data as well.
    f.import = ImportRequest{QStringLiteral(DV_TEST_DATA "/import/tetraploid.vcf"), std::nullopt,
                             QStringLiteral(DV_TEST_DATA "/import/tetraploid.popmap"), false};
    // Checked without a wait: the pages are closed within the import itself.
    f.Import1Click();
    EXPECT_TRUE(f.pages().isEmpty());
    EXPECT_TRUE(f.extendedWindow()->notice().contains("tetraploid.vcf")) << f.extendedWindow()->notice().toStdString();

    // A computation still running on the data before is stopped and delivers nothing.
    f.load(kFiveLines);
    // Long enough to be still running when the other file is opened below.
    f.parameter = TForm1::Parameter{1000000, 1, dv::DjWeights::Equal, dv::TreeMethod::Upgma};
    f.PermutationTest1Click();
    ASSERT_TRUE(f.extendedRunning());
    f.load(kTwoStands);
    // The stopped computation still has to end; waiting for it shows that it does not deliver a
    // late page into the window of the new file.
    f.waitForResults();
    EXPECT_TRUE(f.pages().isEmpty());
    // The notice names the file left behind even though the stopped computation had not yet given
    // a page.
    EXPECT_TRUE(f.extendedWindow()->notice().contains("kartoffel_linien.txt")) << f.extendedWindow()->notice().toStdString();
    EXPECT_TRUE(f.error.empty());
}

// Gathers the texts of the window and searches them for English words and for the tool's own
// names. A new table or button of these analyses is covered without a change here.
TEST(ExtendedWindow, EveryTextShownIsGerman) {
    // The captions, headings and labels of every table "Erweitert" shows.
    Form f;
    f.load(kFiveLines);
    // Five repetitions are enough, since the texts are checked and not the numbers.
    f.parameter = TForm1::Parameter{5, 1, dv::DjWeights::Equal, dv::TreeMethod::Upgma};
    f.run(&TForm1::OverallDifferentiation1Click);
    f.run(&TForm1::Bootstrap1Click);
    f.run(&TForm1::PermutationTest1Click);
    f.run(&TForm1::GameticHeterozygosity1Click);
    QStringList texts = f.pages();
    for (int i = 0; i < f.pages().size(); ++i) {
        // The file's name is the user's, not a text of the window.
        texts << f.extendedWindow()->pageOrigin(i).remove("kartoffel_linien.txt");
        // Tree pages have no table and add just their caption and label.
        if (const TextTableModel* m = f.pageTable(i))
            for (int c = 0; c < m->columnCount(); ++c) texts << m->headerData(c, Qt::Horizontal).toString();
    }
    for (QPushButton* b : f.extendedWindow()->findChildren<QPushButton*>()) texts << b->text();
    // The lone underscore catches any of the tool's column names. Short words stand between \\b so
    // that they are not found inside a German word. Case counts: the "Delta" of a German caption
    // does not match "delta-".
    const QRegularExpression english(
        "summary|mean|population_|_|\\bci\\b|low|high|replicates|value|observed|expected|weights|seed|\\bfile\\b|"
        "\\bpair\\b|gametic|differentiation|\\bdelta-|\\bSave\\b|\\bCopy\\b|\\bClose\\b");
    for (const QString& t : texts) EXPECT_FALSE(t.contains(english)) << t.toStdString();
    // Guards against an empty success: without pages there would be almost nothing to search and
    // the loop above would pass.
    EXPECT_GE(texts.size(), 40);
}

}  // namespace
