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

const QString kDreiLoci = QStringLiteral(DV_TEST_DATA "/main_window_drei_loci.txt");
const QString kAbbruch = QStringLiteral(DV_TEST_DATA "/sample_number_not_integer.txt");
const QString kBeispiel = QStringLiteral(DV_EXAMPLES "/kartoffel_linien.txt");

class Fenster : public TForm1 {
public:
    using TForm1::dropEvent;
    std::vector<QString> nachrichten;
    template <class T>
    T* find(const char* name) const {
        T* w = findChild<T*>(QString::fromLatin1(name));
        if (!w) ADD_FAILURE() << "no " << name;
        return w;
    }
    bool analyseOffen() const {
        for (const char* g : {"GenStruktur1", "GenVariationintra1", "GenVariationinter1"})
            if (!find<QMenu>(g)->menuAction()->isEnabled()) return false;
        return true;
    }
    QString status() const { return find<QLabel>("StatusBar1Panel0")->text(); }
    void alleLoci() {
        workspace().CheckListBox1.checked.back() = 1;
        CheckListBox1Click();
    }

protected:
    std::optional<QString> chooseFile() override {
        ADD_FAILURE() << "file dialog opened";
        return std::nullopt;
    }
    void showMessage(Meldung, const QString& text) override { nachrichten.push_back(text); }
    void beep() override {}
};

void Einstellungen_leeren() { QSettings().clear(); }

void Warten() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

}  // namespace

TEST(Desktop, SampleTableKeepsRowPopulationAndSampleInPlace) {
    Fenster f;
    f.resize(700, 500);
    f.show();
    f.openFile(kBeispiel);
    f.find<QTabWidget>("TabbedNotebook1")->setCurrentIndex(1);
    Warten();
    TextTableView* g = f.grid(1);
    QTableView* fest = g->frozenView();
    ASSERT_NE(fest, nullptr);
    // The view over the frozen columns: "Zeile" as its row headings, then Population and Probe.
    ASSERT_EQ(fest->model()->columnCount(), 2);
    EXPECT_EQ(fest->model()->headerData(0, Qt::Horizontal).toString(), "Population");
    EXPECT_EQ(fest->model()->headerData(1, Qt::Horizontal).toString(), "Probe");
    EXPECT_EQ(fest->model()->headerData(0, Qt::Vertical).toString(), "1");
    EXPECT_EQ(fest->model()->rowCount(), g->model()->rowCount());
    // The population column is as wide as its longest name.
    EXPECT_GE(g->columnWidth(0), g->fontMetrics().horizontalAdvance(QStringLiteral("Hochmoor Wildsammlung")));
    EXPECT_EQ(fest->columnWidth(0), g->columnWidth(0));
    EXPECT_EQ(fest->columnWidth(1), g->columnWidth(1));
    EXPECT_EQ(fest->width(), g->verticalHeader()->width() + g->columnWidth(0) + g->columnWidth(1));

    // Scrolled to the last locus, the frozen columns are still at the left edge, showing
    // the same rows as the grid; scrolled down, both move together.
    g->horizontalScrollBar()->setValue(g->horizontalScrollBar()->maximum());
    g->verticalScrollBar()->setValue(g->verticalScrollBar()->maximum());
    Warten();
    ASSERT_GT(g->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(fest->x(), g->frameWidth());
    EXPECT_TRUE(fest->isVisible());
    EXPECT_GT(g->verticalScrollBar()->value(), 0);
    EXPECT_EQ(fest->rowAt(0), g->rowAt(0));
    EXPECT_EQ(fest->indexAt(QPoint(2, 2)).data().toString(), g->model()->index(g->rowAt(2), 0).data().toString());
    // A column made wider by the user widens the frozen one too.
    g->horizontalHeader()->resizeSection(0, 150);
    Warten();
    EXPECT_EQ(fest->columnWidth(0), 150);
}

TEST(Desktop, WindowSplittersAndFolderAreRememberedBetweenRuns) {
    Einstellungen_leeren();
    QRect geometrie;
    QList<int> oben_unten, proben_pops;
    {
        Fenster f;
        f.show();
        Warten();
        f.setGeometry(60, 70, 900, 640);
        Warten();
        auto* s1 = f.find<QSplitter>("Splitter1");
        auto* s2 = f.find<QSplitter>("Splitter2");
        s1->setSizes({250, 300});
        s2->setSizes({400, 300});
        f.openFile(kDreiLoci);  // its folder becomes the last folder
        Warten();
        geometrie = f.frameGeometry();
        oben_unten = s1->sizes();
        proben_pops = s2->sizes();
        f.close();
    }
    Fenster g;
    g.show();
    g.openFile(kDreiLoci);  // the splitters are laid out with the work area
    Warten();
    EXPECT_EQ(g.frameGeometry(), geometrie);
    EXPECT_EQ(g.find<QSplitter>("Splitter1")->sizes(), oben_unten);
    EXPECT_EQ(g.find<QSplitter>("Splitter2")->sizes(), proben_pops);
    EXPECT_EQ(QSettings().value("dateien/ordner").toString(), QStringLiteral(DV_TEST_DATA));
    Einstellungen_leeren();
}

TEST(Desktop, FirstStartFillsThreeQuartersOfTheScreenAndBothNotebooksGrow) {
    Einstellungen_leeren();
    Fenster f;
    f.show();
    f.openFile(kDreiLoci);
    Warten();
    const QRect frei = f.screen()->availableGeometry();
    EXPECT_EQ(f.width(), std::min(frei.width(), std::max(692, frei.width() * 3 / 4)));
    EXPECT_EQ(f.height(), std::min(frei.height(), std::max(544, frei.height() * 3 / 4)));
    f.find<QTabWidget>("TabbedNotebook1")->setCurrentIndex(1);  // the sample and population tables
    f.find<QTabWidget>("TabbedNotebook2")->setCurrentIndex(1);  // Ha and He
    Warten();
    // Every splitter gives its share of a larger window to both sides: the lower notebook
    // grows with the upper one, the sample table with the population table.
    std::vector<std::pair<QSplitter*, QList<int>>> vorher;
    for (const char* name : {"Splitter1", "Splitter2", "Splitter3"}) {
        auto* s = f.find<QSplitter>(name);
        vorher.emplace_back(s, s->sizes());
    }
    f.resize(f.width() + 300, f.height() + 200);
    Warten();
    for (const auto& [splitter, groessen] : vorher) {
        const QList<int> nachher = splitter->sizes();
        ASSERT_EQ(nachher.size(), 2);
        EXPECT_GT(nachher[0], groessen[0]) << splitter->objectName().toStdString();
        EXPECT_GT(nachher[1], groessen[1]) << splitter->objectName().toStdString();
    }
    Einstellungen_leeren();
}

TEST(Desktop, EmptyWindowSaysWhatToDoUntilAFileIsOpen) {
    Fenster f;
    auto* hinweis = f.find<QLabel>("StartHinweis");
    EXPECT_FALSE(hinweis->isHidden());
    EXPECT_TRUE(hinweis->text().startsWith(QStringLiteral("Datei > Oeffnen")));
    f.openFile(kDreiLoci);
    EXPECT_TRUE(hinweis->isHidden());
    EXPECT_FALSE(f.find<QWidget>("Panel3")->isHidden());
}

TEST(Desktop, MenusHaveAcceleratorsShortcutsAndTheFileMenuItsOrder) {
    Fenster f;
    QStringList menus;
    for (QAction* a : f.menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus.mid(0, 2), (QStringList{"&Datei", "&Analyse"}));
    EXPECT_EQ(QKeySequence::mnemonic(menus[0]), QKeySequence(Qt::ALT | Qt::Key_D));
    EXPECT_EQ(QKeySequence::mnemonic(menus[1]), QKeySequence(Qt::ALT | Qt::Key_A));
    EXPECT_EQ(f.find<QMenu>("Datei1")->accessibleName(), "Datei");

    QStringList datei;
    for (QAction* a : f.find<QMenu>("Datei1")->actions()) datei << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(datei.mid(0, 3), (QStringList{"Oeffnen", "Exportieren", "-"}));
    EXPECT_EQ(datei.mid(datei.size() - 3),
              (QStringList{QStringLiteral("Zuletzt ge\u00f6ffnet"), "-", "Beenden"}));

    const std::vector<std::pair<const char*, QKeySequence>> tasten = {
        {"Genotypen1", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"Exportieren1", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"Beenden1", QKeySequence(Qt::CTRL | Qt::Key_Q)}};
    for (const auto& [name, taste] : tasten) EXPECT_EQ(f.find<QAction>(name)->shortcut(), taste) << name;

    // F1 opens the help window with the file format and the results.
    f.show();
    Warten();
    QTest::keyClick(&f, Qt::Key_F1);
    Warten();
    auto* hilfe = f.findChild<QDialog*>("HilfeFenster");
    ASSERT_NE(hilfe, nullptr);
    EXPECT_TRUE(hilfe->isVisible());
    auto* text = hilfe->findChild<QTextBrowser*>("HilfeText");
    ASSERT_NE(text, nullptr);
    for (const char* teil : {"Zeile 1: genau das Wort Dornaveltis", "Heterozygotie", "Differenzierung", "-1"})
        EXPECT_TRUE(text->toPlainText().contains(QString::fromUtf8(teil))) << teil;
    hilfe->close();
    Warten();

    // F10 goes into the menu bar and opens "Datei".
    auto* f10 = f.findChild<QShortcut*>("MenueTaste");
    ASSERT_NE(f10, nullptr);
    EXPECT_EQ(f10->key(), QKeySequence(Qt::Key_F10));
    emit f10->activated();
    Warten();
    EXPECT_TRUE(f.find<QMenu>("Datei1")->isVisible());
    f.find<QMenu>("Datei1")->close();
}

TEST(Desktop, TabLeavesAGrid) {
    Fenster f;
    f.show();
    f.openFile(kDreiLoci);
    f.find<QTabWidget>("TabbedNotebook1")->setCurrentIndex(1);
    f.activateWindow();
    Warten();
    TextTableView* g = f.grid(1);
    g->setFocus();
    Warten();
    ASSERT_TRUE(g->hasFocus());
    QTest::keyClick(g, Qt::Key_Tab);
    Warten();
    EXPECT_FALSE(g->hasFocus());
    EXPECT_NE(QApplication::focusWidget(), nullptr);
}

TEST(Desktop, AFailedReadNamesTheFileAsPartReadAndKeepsTheAnalysesDisabled) {
    Fenster f;
    f.openFile(kDreiLoci);
    f.alleLoci();
    ASSERT_TRUE(f.analyseOffen());

    f.openFile(kAbbruch);
    ASSERT_EQ(f.nachrichten.size(), 1u);
    EXPECT_EQ(f.nachrichten[0], QStringLiteral("'4 5' ist kein g\u00fcltiger Integerwert\nZeile 11"));
    EXPECT_EQ(f.status(), kAbbruch + QStringLiteral(" (unvollst\u00e4ndig gelesen)"));
    EXPECT_FALSE(f.analyseOffen());
    // The half-read tables stay visible; ticking a locus enables nothing.
    EXPECT_EQ(f.workspace().StringGrid1.rowCount(), 5);  // three samples and the spare row
    f.workspace().CheckListBox1.checked[0] = 1;
    f.CheckListBox1Click();
    EXPECT_FALSE(f.analyseOffen());

    f.openFile(kDreiLoci);
    EXPECT_EQ(f.status(), kDreiLoci);
    f.alleLoci();
    EXPECT_TRUE(f.analyseOffen());
}

TEST(Desktop, RecentFilesDropAndOpeningByName) {
    Einstellungen_leeren();
    Fenster f;
    f.openFile(kDreiLoci);
    f.openFile(kBeispiel);
    f.openFile(kAbbruch);  // read in part: not offered again
    f.openFile(kDreiLoci);
    EXPECT_EQ(f.recentFiles(), (QStringList{kDreiLoci, kBeispiel}));
    QMenu* zuletzt = f.find<QMenu>("Zuletzt1");
    ASSERT_EQ(zuletzt->actions().size(), 2);
    EXPECT_EQ(zuletzt->actions()[1]->text(), QStringLiteral("&2 kartoffel_linien.txt"));
    zuletzt->actions()[1]->trigger();
    EXPECT_EQ(f.status(), kBeispiel);

    // Never more than eight, the newest first.
    for (int i = 0; i < 10; ++i) {
        QSettings s;
        QStringList l = s.value("zuletzt/dateien").toStringList();
        l.prepend(QStringLiteral("/gibt/es/nicht%1.txt").arg(i));
        s.setValue("zuletzt/dateien", l);
    }
    f.openFile(kDreiLoci);
    EXPECT_EQ(f.recentFiles().size(), TForm1::kZuletztAnzahl);
    EXPECT_EQ(f.recentFiles().first(), kDreiLoci);

    // A file dropped onto the window is opened.
    QMimeData daten;
    daten.setUrls({QUrl::fromLocalFile(kBeispiel)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    f.dropEvent(&drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(f.status(), kBeispiel);
    EXPECT_TRUE(f.nachrichten.size() == 1u);  // only the part-read file complained
    Einstellungen_leeren();
}

TEST(Desktop, LabelColumnsFitTheirNamesAndNumberColumnsTheirDecimals) {
    Fenster f;
    f.show();
    f.openFile(kBeispiel);
    f.alleLoci();
    f.GenAbstanddo1Click();
    Warten();
    TextTableView* g = f.grid(8);
    const QAbstractItemModel* m = g->model();
    // Every population name of a pair fits its column (names here are short of the limit).
    for (int c : {0, 1}) {
        int breit = 0;
        for (int r = 0; r < m->rowCount(); ++r)
            breit = std::max(breit, g->fontMetrics().horizontalAdvance(m->index(r, c).data().toString()));
        ASSERT_LT(breit + 10, 240);
        EXPECT_GE(g->columnWidth(c), breit + 10) << c;
    }
    // Many decimals make the number columns wider, never narrower than 64.
    const int vorher = g->columnWidth(m->columnCount() - 1);
    EXPECT_GE(vorher, 64);
    f.workspace().FormatMuster = "0.0000000000000";
    f.GenAbstanddo1Click();
    Warten();
    EXPECT_GT(g->columnWidth(m->columnCount() - 1), vorher);
}
