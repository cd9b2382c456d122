// The main window as a program people keep open: the frozen columns of the sample
// table, the remembered window, the keyboard and the menus, the files opened last, a
// failed read, and label columns wide enough to read.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "genotype_data/workspace.h"
#include "gui/text_table_model.h"
#include "gui/tform1.h"

namespace {

const QString kThreeLoci = QStringLiteral(DV_TEST_DATA "/main_window_drei_loci.txt");
const QString kStopsPartWay = QStringLiteral(DV_TEST_DATA "/sample_number_not_integer.txt");
const QString kExample = QStringLiteral(DV_EXAMPLES "/kartoffel_linien.txt");

class Window : public TForm1 {
public:
    using TForm1::dropEvent;
    std::vector<QString> messages;
    template <class T>
    T* find(const char* name) const {
        T* w = findChild<T*>(QString::fromLatin1(name));
        if (!w) ADD_FAILURE() << "no " << name;
        return w;
    }
    bool analysisMenusOpen() const {
        for (const char* g : {"GenStruktur1", "GenVariationintra1", "GenVariationinter1"})
            if (!find<QMenu>(g)->menuAction()->isEnabled()) return false;
        return true;
    }
    QString status() const { return find<QLabel>("StatusBar1Panel0")->text(); }
    void tickAllLoci() {
        workspace().CheckListBox1.checked.back() = 1;
        CheckListBox1Click();
    }

protected:
    std::optional<QString> chooseFile() override {
        ADD_FAILURE() << "file dialog opened";
        return std::nullopt;
    }
    void showMessage(MessageKind, const QString& text) override { messages.push_back(text); }
    void beep() override {}
};

void ClearSettings() { QSettings().clear(); }

void LetEventsRun() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

}  // namespace

TEST(Desktop, SampleTableKeepsRowPopulationAndSampleInPlace) {
    Window f;
    f.resize(700, 500);
    f.show();
    f.openFile(kExample);
    f.find<QTabWidget>("TabbedNotebook1")->setCurrentIndex(1);
    LetEventsRun();
    TextTableView* g = f.grid(1);
    QTableView* frozen = g->frozenView();
    ASSERT_NE(frozen, nullptr);
    // The view over the frozen columns: "Zeile" as its row headings, then Population and Probe.
    ASSERT_EQ(frozen->model()->columnCount(), 2);
    EXPECT_EQ(frozen->model()->headerData(0, Qt::Horizontal).toString(), "Population");
    EXPECT_EQ(frozen->model()->headerData(1, Qt::Horizontal).toString(), "Probe");
    EXPECT_EQ(frozen->model()->headerData(0, Qt::Vertical).toString(), "1");
    EXPECT_EQ(frozen->model()->rowCount(), g->model()->rowCount());
    // The population column is as wide as its longest name.
    EXPECT_GE(g->columnWidth(0), g->fontMetrics().horizontalAdvance(QStringLiteral("Hochmoor Wildsammlung")));
    EXPECT_EQ(frozen->columnWidth(0), g->columnWidth(0));
    EXPECT_EQ(frozen->columnWidth(1), g->columnWidth(1));
    EXPECT_EQ(frozen->width(), g->verticalHeader()->width() + g->columnWidth(0) + g->columnWidth(1));

    // Scrolled to the last locus, the frozen columns are still at the left edge, showing
    // the same rows as the grid; scrolled down, both move together.
    g->horizontalScrollBar()->setValue(g->horizontalScrollBar()->maximum());
    g->verticalScrollBar()->setValue(g->verticalScrollBar()->maximum());
    LetEventsRun();
    ASSERT_GT(g->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(frozen->x(), g->frameWidth());
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_GT(g->verticalScrollBar()->value(), 0);
    EXPECT_EQ(frozen->rowAt(0), g->rowAt(0));
    EXPECT_EQ(frozen->indexAt(QPoint(2, 2)).data().toString(), g->model()->index(g->rowAt(2), 0).data().toString());
    // A column made wider by the user widens the frozen one too.
    g->horizontalHeader()->resizeSection(0, 150);
    LetEventsRun();
    EXPECT_EQ(frozen->columnWidth(0), 150);
}

TEST(Desktop, WindowSplittersAndFolderAreRememberedBetweenRuns) {
    ClearSettings();
    QRect savedGeometry;
    QList<int> upperLowerSizes, samplePopSizes;
    {
        Window f;
        f.show();
        LetEventsRun();
        f.setGeometry(60, 70, 900, 640);
        LetEventsRun();
        auto* s1 = f.find<QSplitter>("Splitter1");
        auto* s2 = f.find<QSplitter>("Splitter2");
        s1->setSizes({250, 300});
        s2->setSizes({400, 300});
        f.openFile(kThreeLoci);  // its folder becomes the last folder
        LetEventsRun();
        savedGeometry = f.frameGeometry();
        upperLowerSizes = s1->sizes();
        samplePopSizes = s2->sizes();
        f.close();
    }
    Window g;
    g.show();
    g.openFile(kThreeLoci);  // the splitters are laid out with the work area
    LetEventsRun();
    EXPECT_EQ(g.frameGeometry(), savedGeometry);
    EXPECT_EQ(g.find<QSplitter>("Splitter1")->sizes(), upperLowerSizes);
    EXPECT_EQ(g.find<QSplitter>("Splitter2")->sizes(), samplePopSizes);
    EXPECT_EQ(QSettings().value("dateien/ordner").toString(), QStringLiteral(DV_TEST_DATA));
    ClearSettings();
}

TEST(Desktop, FirstStartFillsThreeQuartersOfTheScreenAndBothNotebooksGrow) {
    ClearSettings();
    Window f;
    f.show();
    f.openFile(kThreeLoci);
    LetEventsRun();
    const QRect available = f.screen()->availableGeometry();
    EXPECT_EQ(f.width(), std::min(available.width(), std::max(692, available.width() * 3 / 4)));
    EXPECT_EQ(f.height(), std::min(available.height(), std::max(544, available.height() * 3 / 4)));
    f.find<QTabWidget>("TabbedNotebook1")->setCurrentIndex(1);  // the sample and population tables
    f.find<QTabWidget>("TabbedNotebook2")->setCurrentIndex(1);  // Ha and He
    LetEventsRun();
    // Every splitter gives its share of a larger window to both sides: the lower notebook
    // grows with the upper one, the sample table with the population table.
    std::vector<std::pair<QSplitter*, QList<int>>> before;
    for (const char* name : {"Splitter1", "Splitter2", "Splitter3"}) {
        auto* s = f.find<QSplitter>(name);
        before.emplace_back(s, s->sizes());
    }
    f.resize(f.width() + 300, f.height() + 200);
    LetEventsRun();
    for (const auto& [splitter, sizes] : before) {
        const QList<int> after = splitter->sizes();
        ASSERT_EQ(after.size(), 2);
        EXPECT_GT(after[0], sizes[0]) << splitter->objectName().toStdString();
        EXPECT_GT(after[1], sizes[1]) << splitter->objectName().toStdString();
    }
    ClearSettings();
}

TEST(Desktop, EmptyWindowSaysWhatToDoUntilAFileIsOpen) {
    Window f;
    auto* hint = f.find<QLabel>("StartHinweis");
    EXPECT_FALSE(hint->isHidden());
    EXPECT_TRUE(hint->text().startsWith(QStringLiteral("Datei > Oeffnen")));
    f.openFile(kThreeLoci);
    EXPECT_TRUE(hint->isHidden());
    EXPECT_FALSE(f.find<QWidget>("Panel3")->isHidden());
}

TEST(Desktop, MenusHaveAcceleratorsShortcutsAndTheFileMenuItsOrder) {
    Window f;
    QStringList menus;
    for (QAction* a : f.menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus.mid(0, 2), (QStringList{"&Datei", "&Analyse"}));
    EXPECT_EQ(QKeySequence::mnemonic(menus[0]), QKeySequence(Qt::ALT | Qt::Key_D));
    EXPECT_EQ(QKeySequence::mnemonic(menus[1]), QKeySequence(Qt::ALT | Qt::Key_A));
    EXPECT_EQ(f.find<QMenu>("Datei1")->accessibleName(), "Datei");

    QStringList file;
    for (QAction* a : f.find<QMenu>("Datei1")->actions()) file << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(file.mid(0, 3), (QStringList{"Oeffnen", "Exportieren", "-"}));
    EXPECT_EQ(file.mid(file.size() - 3),
              (QStringList{QStringLiteral("Zuletzt ge\u00f6ffnet"), "-", "Beenden"}));

    const std::vector<std::pair<const char*, QKeySequence>> keys = {
        {"Genotypen1", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"Exportieren1", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"Beenden1", QKeySequence(Qt::CTRL | Qt::Key_Q)}};
    for (const auto& [name, key] : keys) EXPECT_EQ(f.find<QAction>(name)->shortcut(), key) << name;

    // F1 opens the help window with the file format and the results.
    f.show();
    LetEventsRun();
    QTest::keyClick(&f, Qt::Key_F1);
    LetEventsRun();
    auto* help = f.findChild<QDialog*>("HilfeFenster");
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    auto* text = help->findChild<QTextBrowser*>("HilfeText");
    ASSERT_NE(text, nullptr);
    for (const char* part : {"Zeile 1: genau das Wort Dornaveltis", "Heterozygotie", "Differenzierung", "-1"})
        EXPECT_TRUE(text->toPlainText().contains(QString::fromUtf8(part))) << part;
    help->close();
    LetEventsRun();

    // F10 goes into the menu bar and opens "Datei".
    auto* f10 = f.findChild<QShortcut*>("MenueTaste");
    ASSERT_NE(f10, nullptr);
    EXPECT_EQ(f10->key(), QKeySequence(Qt::Key_F10));
    emit f10->activated();
    LetEventsRun();
    EXPECT_TRUE(f.find<QMenu>("Datei1")->isVisible());
    f.find<QMenu>("Datei1")->close();
}

TEST(Desktop, TabLeavesAGrid) {
    Window f;
    f.show();
    f.openFile(kThreeLoci);
    f.find<QTabWidget>("TabbedNotebook1")->setCurrentIndex(1);
    f.activateWindow();
    LetEventsRun();
    TextTableView* g = f.grid(1);
    g->setFocus();
    LetEventsRun();
    ASSERT_TRUE(g->hasFocus());
    QTest::keyClick(g, Qt::Key_Tab);
    LetEventsRun();
    EXPECT_FALSE(g->hasFocus());
    EXPECT_NE(QApplication::focusWidget(), nullptr);
}

TEST(Desktop, AFailedReadNamesTheFileAsPartReadAndKeepsTheAnalysesDisabled) {
    Window f;
    f.openFile(kThreeLoci);
    f.tickAllLoci();
    ASSERT_TRUE(f.analysisMenusOpen());

    f.openFile(kStopsPartWay);
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_EQ(f.messages[0], QStringLiteral("'4 5' ist kein g\u00fcltiger Integerwert\nZeile 11"));
    EXPECT_EQ(f.status(), kStopsPartWay + QStringLiteral(" (unvollst\u00e4ndig gelesen)"));
    EXPECT_FALSE(f.analysisMenusOpen());
    // The half-read tables stay visible; ticking a locus enables nothing.
    EXPECT_EQ(f.workspace().StringGrid1.rowCount(), 5);  // three samples and the spare row
    f.workspace().CheckListBox1.checked[0] = 1;
    f.CheckListBox1Click();
    EXPECT_FALSE(f.analysisMenusOpen());

    f.openFile(kThreeLoci);
    EXPECT_EQ(f.status(), kThreeLoci);
    f.tickAllLoci();
    EXPECT_TRUE(f.analysisMenusOpen());
}

TEST(Desktop, RecentFilesDropAndOpeningByName) {
    ClearSettings();
    Window f;
    f.openFile(kThreeLoci);
    f.openFile(kExample);
    f.openFile(kStopsPartWay);  // read in part: not offered again
    f.openFile(kThreeLoci);
    EXPECT_EQ(f.recentFiles(), (QStringList{kThreeLoci, kExample}));
    QMenu* recent = f.find<QMenu>("Zuletzt1");
    ASSERT_EQ(recent->actions().size(), 2);
    EXPECT_EQ(recent->actions()[1]->text(), QStringLiteral("&2 kartoffel_linien.txt"));
    recent->actions()[1]->trigger();
    EXPECT_EQ(f.status(), kExample);

    // Never more than eight, the newest first.
    for (int i = 0; i < 10; ++i) {
        QSettings s;
        QStringList l = s.value("zuletzt/dateien").toStringList();
        l.prepend(QStringLiteral("/gibt/es/nicht%1.txt").arg(i));
        s.setValue("zuletzt/dateien", l);
    }
    f.openFile(kThreeLoci);
    EXPECT_EQ(f.recentFiles().size(), TForm1::kRecentCount);
    EXPECT_EQ(f.recentFiles().first(), kThreeLoci);

    // A file dropped onto the window is opened.
    QMimeData mimeData;
    mimeData.setUrls({QUrl::fromLocalFile(kExample)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mimeData, Qt::LeftButton, Qt::NoModifier);
    f.dropEvent(&drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(f.status(), kExample);
    EXPECT_TRUE(f.messages.size() == 1u);  // only the part-read file complained
    ClearSettings();
}

TEST(Desktop, LabelColumnsFitTheirNamesAndNumberColumnsTheirDecimals) {
    Window f;
    f.show();
    f.openFile(kExample);
    f.tickAllLoci();
    f.GenAbstanddo1Click();
    LetEventsRun();
    TextTableView* g = f.grid(8);
    const QAbstractItemModel* m = g->model();
    // Every population name of a pair fits its column (names here are short of the limit).
    for (int c : {0, 1}) {
        int widestName = 0;
        for (int r = 0; r < m->rowCount(); ++r)
            widestName = std::max(widestName, g->fontMetrics().horizontalAdvance(m->index(r, c).data().toString()));
        ASSERT_LT(widestName + 10, 240);
        EXPECT_GE(g->columnWidth(c), widestName + 10) << c;
    }
    // Many decimals make the number columns wider, never narrower than 64.
    const int before = g->columnWidth(m->columnCount() - 1);
    EXPECT_GE(before, 64);
    f.workspace().FormatMuster = "0.0000000000000";
    f.GenAbstanddo1Click();
    LetEventsRun();
    EXPECT_GT(g->columnWidth(m->columnCount() - 1), before);
}
