// Results out of the main window: Datei > "Ergebnis speichern...", the context menu of the
// result grids and Ctrl+C, with the save dialog and the message boxes replaced by
// recorders.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "gui/check_list_model.h"
#include "gui/text_table_model.h"
#include "gui/tform1.h"

namespace {

namespace fs = std::filesystem;

// Three populations "Nord West", "Sued", "Ost" and loci L1-L3; do of the pairs .625,
// .75, .5 (worked out in the command-line tests).
const QString kThree = QStringLiteral(DV_TEST_DATA "/three_populations.txt");

// Replaces the three dialog hooks of the main window, so no modal dialog can block a test. A test
// sets file and chosenFilter before it triggers a save, then reads offered and messages.
class SaveForm : public TForm1 {
public:
    QString file;               // the file the save dialog "returns"; empty: cancelled
    QString chosenFilter;          // the filter "chosen"; empty: the dialog's first
    QStringList offered;       // the filters the last save dialog offered
    std::vector<QString> messages;

    // openPath_ has to be set before the click, because chooseFile hands it out during that call.
    // Ticking goes through the list's model, as a user's click would; the last row is the one that
    // stands for all loci. With tickAllLoci false the test ticks its own rows.
    void open(const QString& path, bool tickAllLoci = true) {
        openPath_ = path;
        Genotypen1Click();
        if (tickAllLoci) {
            QAbstractItemModel* m = findChild<QAbstractItemView*>("CheckListBox1")->model();
            m->setData(m->index(m->rowCount() - 1, 0), Qt::Checked, Qt::CheckStateRole);
        }
    }

protected:
    std::optional<QString> chooseFile() override { return openPath_; }
    // The offered filters are recorded before the cancel check, so they can be read after a
    // cancelled save too. filter is left as the caller passed it unless the test chose one.
    std::optional<QString> chooseResultFile(const QStringList& filters, QString& filter) override {
        offered = filters;
        if (!chosenFilter.isEmpty()) filter = chosenFilter;
        if (file.isEmpty()) return std::nullopt;
        return file;
    }
    void showMessage(MessageKind, const QString& text) override { messages.push_back(text); }

private:
    QString openPath_;
};

// Binary mode keeps the \r\n of the CSV case as written on every platform. A file that cannot be
// opened reads as an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ResultSave : public ::testing::Test {
protected:
    // The test's name in the folder name keeps the tests of this fixture apart. A message while
    // reading the example fails the ASSERT, and the test body is then not run.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("dv_save_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        f_ = std::make_unique<SaveForm>();
        f_->open(kThree);
        ASSERT_TRUE(f_->messages.empty());
    }
    void TearDown() override { fs::remove_all(dir_); }
    QString Path(const char* name) const { return QString::fromStdString((dir_ / name).string()); }

    fs::path dir_;
    std::unique_ptr<SaveForm> f_;
};

TEST_F(ResultSave, FileMenuHasSaveResultAfterExport) {
    QMenu* file = f_->findChild<QMenu*>("Datei1");
    ASSERT_NE(file, nullptr);
    QStringList texts;
    for (QAction* a : file->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    const int openAt = texts.indexOf("Oeffnen"), exportAt = texts.indexOf("Exportieren"),
              saveAt = texts.indexOf("Ergebnis speichern...");
    EXPECT_EQ(openAt, 0);
    EXPECT_EQ(exportAt, 1);
    // Index exportAt + 1 belongs to the separator, so with "Exportieren" at 1 the save item must
    // stand at 3 or later. A missing item gives -1 and fails here.
    EXPECT_GT(saveAt, exportAt + 1);
    EXPECT_EQ(texts.at(exportAt + 1), "-");
}

TEST_F(ResultSave, GridInFrontIsSavedAsItsTidyTableOrAsAMatrix) {
    f_->findChild<QAction*>("GenAbstanddo1")->trigger();
    struct Case {
        const char* name;
        QString filter;  // empty: the tidy table
        std::string expected;
    };
    // Each expected text is only the start of the file. The ending picks the tidy form, in upper
    // case too: .CSV gives commas and \r\n. MEGA's lower left has Sued's row 0.625, then Ost's row
    // 0.75 0.5, and turns the space in a name into an underscore. Strict PHYLIP pads "Sued" to 10
    // characters before the separating space.
    const std::vector<Case> cases = {
        {"do.tsv", {}, "population_i\tpopulation_j\tlocus\tdo\nNord West\tSued\tL1\t0.5\nNord West\tSued\tL2\tNA\n"},
        {"do.CSV", {}, "population_i,population_j,locus,do\r\nNord West,Sued,L1,0.5\r\nNord West,Sued,L2,NA\r\n"},
        {"do.meg", QStringLiteral("Matrix MEGA (*.meg)"),
         "#mega\n!Title Mean genetic distance do;\n!Format DataType=Distance DataFormat=LowerLeft NTaxa=3;\n"
         "#Nord_West\n#Sued\n#Ost\n0.625000\n0.750000 0.500000\n"},
        {"do.phy", QStringLiteral("Matrix PHYLIP strikt, Namen mit 10 Zeichen (*.phy)"),
         "3\nNord West  0.000000 0.625000 0.750000\nSued       0.625000 0.000000 0.500000\n"
         "Ost        0.750000 0.500000 0.000000\n"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        f_->file = Path(testCase.name);
        f_->chosenFilter = testCase.filter;
        // The distance page is in front after the analysis: the menu item saves its grid.
        f_->findChild<QAction*>("ErgebnisSpeichern1")->trigger();
        // The streamed text is evaluated only when the expectation fails, so back() is not called
        // on an empty vector.
        EXPECT_TRUE(f_->messages.empty()) << f_->messages.back().toStdString();
        EXPECT_EQ(f_->offered.size(), 6) << "the tidy table and five matrix forms";
        EXPECT_EQ(ReadAll(dir_ / testCase.name).substr(0, testCase.expected.size()), testCase.expected);
    }
}

TEST_F(ResultSave, ContextMenuSavesItsOwnGridAndRefusesWhatAFormatCannotHold) {
    f_->findChild<QAction*>("Heterozygotie1")->trigger();
    f_->file = Path("he.tsv");
    // The caller owns the menu that resultGridMenu returns.
    std::unique_ptr<QMenu> menu(f_->resultGridMenu(6));
    QStringList texts;
    for (QAction* a : menu->actions()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Kopieren", "Ergebnis speichern..."}));
    menu->actions().at(1)->trigger();
    // Heterozygosity is no matrix of pairs, so only the tidy table is offered here, against six
    // filters for the distances.
    EXPECT_EQ(f_->offered, QStringList{"Tabelle, eine Zeile je Wert (*.tsv *.csv)"});
    // The 33 characters are the header line (20) and "Nord West\tL1\t" (13), so the comparison
    // stops just before the first value.
    EXPECT_EQ(ReadAll(dir_ / "he.tsv").substr(0, 33), "population\tlocus\the\nNord West\tL1\t");

    // Loci 2 and 3 only: Sued and Ost share no locus with data, PHYLIP cannot hold that.
    SaveForm g;
    g.open(kThree, false);
    QAbstractItemModel* m = g.findChild<QAbstractItemView*>("CheckListBox1")->model();
    // Row 0 is L1, so rows 1 and 2 are L2 and L3.
    for (int row : {1, 2}) m->setData(m->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    g.findChild<QAction*>("GenAbstanddo1")->trigger();
    g.file = Path("fehlt.phy");
    g.chosenFilter = QStringLiteral("Matrix PHYLIP (*.phy)");
    g.saveResult(8);
    ASSERT_EQ(g.messages.size(), 1u);
    EXPECT_TRUE(g.messages[0].contains("Sued - Ost")) << g.messages[0].toStdString();
    // The refusal must leave no file behind, not even an empty or half-written one.
    EXPECT_FALSE(fs::exists(dir_ / "fehlt.phy"));

    // Without any result there is nothing to save.
    SaveForm emptyForm;
    emptyForm.findChild<QAction*>("ErgebnisSpeichern1")->trigger();
    // Comparing the whole vector also checks that the message comes exactly once.
    EXPECT_EQ(emptyForm.messages, std::vector<QString>{"es gibt kein Ergebnis zu speichern..!"});
}

TEST_F(ResultSave, CtrlCCopiesTheSelectedBlockAsTsv) {
    f_->findChild<QAction*>("GenAbstanddo1")->trigger();
    TextTableView* view = f_->grid(8);
    QAbstractItemModel* m = view->model();
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> cells;  // (model row, model column)
        QString expected;
    };
    // Model columns: 0 Population_i, 1 Population_j, 2 Mittelwert, 3.. L1 L2 L3 (5 decimals).
    const std::vector<Case> cases = {
        {"a block", {{0, 1}, {0, 2}, {1, 1}, {1, 2}}, "Sued\t0.62500\nOst\t0.75000\n"},
        {"one cell", {{2, 0}}, "Sued\n"},
        {"cells apart: their block, the rest empty", {{0, 0}, {2, 2}}, "Nord West\t\t\n\t\t\n\t\t0.50000\n"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Select adds to what is already selected, so the cells of the case before would otherwise
        // widen the block.
        view->clearSelection();
        for (auto [r, c] : testCase.cells) view->selectionModel()->select(m->index(r, c), QItemSelectionModel::Select);
        QKeyEvent ctrlC(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        // sendEvent returns after the view has handled the key, so the clipboard can be read at
        // once.
        QApplication::sendEvent(view, &ctrlC);
        EXPECT_EQ(QApplication::clipboard()->text(), testCase.expected);
    }
}

}  // namespace
