// The main window driven as a user would: open files, tick loci, run the analyses,
// change the decimal places, export; with the message boxes and the file dialog
// replaced by recorders so that nothing waits for a click.
#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "genotype_data/workspace.h"
#include "gui/check_list_model.h"
#include "gui/text_table_model.h"
#include "gui/tform1.h"
#include "export/result_registry.h"
#include "export/text_encoding.h"

namespace {

// Holds five samples and the loci Locus-A to Locus-C, so the sample table has six columns: the
// heading column, Population, Probe and three loci.
const QString kThreeLoci = QStringLiteral(DV_TEST_DATA "/main_window_drei_loci.txt");
const QString kWrongMagicWord = QStringLiteral(DV_TEST_DATA "/main_window_falsche_kennung.txt");
// Two loci. Reading it raises no message; the genotype "ab12" at Locus-B only fails when an
// analysis has to turn it into a number.
const QString kLetters = QStringLiteral(DV_TEST_DATA "/main_window_buchstaben.txt");

// The main window with its dialogs replaced: the file "chosen" comes from a queue (an
// empty entry is a cancelled dialog), and every message box is recorded instead of shown.
class TestForm : public TForm1 {
public:
    struct ShownMessage {
        MessageKind kind;
        QString text;
    };
    std::deque<std::optional<QString>> files;
    std::vector<ShownMessage> messages;
    int beeps = 0;

    // The path is queued first because the menu handler asks chooseFile() for it while it runs.
    void open(const QString& path) {
        files.push_back(path);
        Genotypen1Click();
    }
    // Yields an empty string when nothing was reported, so it can be streamed into a failure text
    // at any time.
    QString lastMessage() const { return messages.empty() ? QString() : messages.back().text; }

    // findChild matches the type as well as the object name, so a wrong T is reported as missing
    // too. The failure is recorded without ending the test, and the caller gets null.
    template <class T>
    T* find(const char* name) const {
        T* w = findChild<T*>(QString::fromLatin1(name));
        if (!w) ADD_FAILURE() << "no " << name;
        return w;
    }
    QAction* action(const char* name) const { return find<QAction>(name); }
    // A submenu is enabled or greyed through the action that stands for it in its parent menu, so
    // that action is asked and not the items inside.
    bool menuEnabled(const char* group) const { return find<QMenu>(group)->menuAction()->isEnabled(); }
    QString page(const char* notebook) const {
        auto* nb = find<QTabWidget>(notebook);
        return nb->tabText(nb->currentIndex());
    }
    QListView* list() const { return find<QListView>("CheckListBox1"); }
    QAbstractItemModel* listModel() const { return list()->model(); }
    // Reads the tick through the model's check state role, the same value the list view paints.
    bool ticked(int row) const {
        return listModel()->data(listModel()->index(row, 0), Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    // A tick toggled as the tick box's delegate does it.
    void toggle(int row) {
        const QModelIndex i = listModel()->index(row, 0);
        // The change goes through setData and not straight into the workspace, so whatever the
        // window does in answer to a tick happens here as well.
        listModel()->setData(i, ticked(row) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    // "Alle" stands behind the loci: with three loci the rows 0 to 2 are loci and this gives 3.
    int allRow() const { return listModel()->rowCount() - 1; }

protected:
    std::optional<QString> chooseFile() override {
        // An empty queue means the window asked for a file no test step announced. That is a
        // failure, while a queued nullopt is an intended cancel.
        if (files.empty()) {
            ADD_FAILURE() << "file dialog opened unexpectedly";
            return std::nullopt;
        }
        const bool cancelled = !files.front().has_value();
        // The path is copied before pop_front(), which destroys the queue's front element.
        const QString f = cancelled ? QString() : *files.front();
        files.pop_front();
        if (cancelled) return std::nullopt;
        return f;
    }
    void showMessage(MessageKind kind, const QString& text) override { messages.push_back({kind, text}); }
    void beep() override { ++beeps; }
};

// Every cell that the grid shows equals the core table's cell: heading row as the
// horizontal header, heading column as the vertical header, cell (0, 0) in the corner.
void ExpectGridShowsTable(const TextTableView* view, const dv::TextTable& t) {
    const TextTableModel* m = view->textModel();
    // The sizes are asserted first so that the loops below only ask for cells that exist on both
    // sides. Heading row and column are not counted by the model: a table of 6 by 6 gives 5 by 5.
    // max(0, ...) covers a table without rows. A failed ASSERT leaves this helper only; the
    // calling test goes on.
    ASSERT_EQ(m->rowCount(), std::max(0, t.rowCount() - 1)) << view->objectName().toStdString();
    ASSERT_EQ(m->columnCount(), std::max(0, t.colCount() - 1)) << view->objectName().toStdString();
    EXPECT_EQ(m->cornerText(), DecodeText(t.cell(0, 0)));
    for (int c = 1; c < t.colCount(); ++c)
        EXPECT_EQ(m->headerData(c - 1, Qt::Horizontal).toString(), DecodeText(t.cell(c, 0)));
    for (int r = 1; r < t.rowCount(); ++r) {
        EXPECT_EQ(m->headerData(r - 1, Qt::Vertical).toString(), DecodeText(t.cell(0, r)));
        // The argument order differs: the table takes column then row, the model index row then
        // column. Table cell (3, 2) is therefore model index (1, 2).
        for (int c = 1; c < t.colCount(); ++c)
            EXPECT_EQ(m->data(m->index(r - 1, c - 1)).toString(), DecodeText(t.cell(c, r)))
                << view->objectName().toStdString() << " cell " << c << "," << r;
    }
}

// A window with the three-locus file read and every locus selected by "Alle".
std::unique_ptr<TestForm> FormWithAllLoci(const QString& file = kThreeLoci) {
    // Held by pointer because a widget can be neither copied nor moved. The window is returned
    // without being shown; tests that need real geometry or focus call show() themselves.
    auto f = std::make_unique<TestForm>();
    f->open(file);
    f->toggle(f->allRow());
    return f;
}

}  // namespace

TEST(MainWindow, StartShowsOnlyTheMenuBar) {
    TestForm f;
    EXPECT_EQ(f.windowTitle(), "Dornaveltis");
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false for every
    // child here, since the window has not been shown.
    EXPECT_TRUE(f.find<QWidget>("Panel3")->isHidden());
    EXPECT_TRUE(f.find<QGroupBox>("GroupBox5")->isHidden());
    for (const char* g : {"GenStruktur1", "GenVariationintra1", "GenVariationinter1"}) EXPECT_FALSE(f.menuEnabled(g)) << g;
    EXPECT_TRUE(f.action("Genotypen1")->isEnabled());
    EXPECT_TRUE(f.action("Exportieren1")->isEnabled());
    // Label, spin box and format pattern express the same setting: 5 places, hence five zeros
    // after the point.
    EXPECT_EQ(f.find<QLabel>("Label1")->text(), "0.00000");
    EXPECT_EQ(f.find<QSpinBox>("SpinEdit1")->value(), 5);
    EXPECT_EQ(f.workspace().FormatMuster, "0.00000");
    EXPECT_EQ(f.page("TabbedNotebook1"), "Allgemein");
    // The lower notebook starts on its last page and the upper one on its first; tests that look
    // for a page turn depend on this.
    EXPECT_EQ(f.page("TabbedNotebook2"), "Genetische Differenzierung");

    QStringList upper, lower;
    for (int i = 0; i < 4; ++i) upper << f.find<QTabWidget>("TabbedNotebook1")->tabText(i);
    for (int i = 0; i < 4; ++i) lower << f.find<QTabWidget>("TabbedNotebook2")->tabText(i);
    EXPECT_EQ(upper, QStringList({"Allgemein", "Grunlegende Daten", "Allelische Struktur", "Genotypische Struktur"}));
    EXPECT_EQ(lower, QStringList({QStringLiteral("Diversit\u00e4t"), "Heterozygotie", "Genetischer Abstand",
                                  "Genetische Differenzierung"}));

    // The grids start empty with their initial counts.
    ExpectGridShowsTable(f.grid(1), f.workspace().StringGrid1);
    // Three model columns mean a table of four, because the heading column is drawn by the
    // vertical header.
    EXPECT_EQ(f.grid(1)->textModel()->columnCount(), 3);
    EXPECT_EQ(f.grid(4)->textModel()->columnCount(), 4);
    // One row each: the tables start with a heading row and a single empty row.
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(f.grid(n)->textModel()->rowCount(), 1);
    EXPECT_FALSE(f.grid(1)->textModel()->flags(f.grid(1)->textModel()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(f.grid(1)->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(f.grid(1)->selectionMode(), QAbstractItemView::ContiguousSelection);
    EXPECT_EQ(f.grid(1)->verticalHeader()->defaultSectionSize(), 24);
    // Initial column widths: StringGrid1 32 (heading column), 59, 47, 64.
    EXPECT_GE(f.grid(1)->verticalHeader()->minimumWidth(), 32);
    // The 32 of the heading column belongs to the vertical header, so the view's column 0 takes
    // the second width, 59.
    EXPECT_EQ(f.grid(1)->columnWidth(0), 59);
    EXPECT_EQ(f.grid(1)->columnWidth(1), 47);
    EXPECT_EQ(f.grid(1)->columnWidth(2), 64);
    EXPECT_EQ(f.grid(4)->columnWidth(0), 65);
    EXPECT_EQ(f.grid(4)->columnWidth(3), 72);

}

TEST(MainWindow, DecimalPointIsAPointWhateverTheRegion) {
    // Both locales are switched before the window exists, because the checks below ask whether
    // building and using it brings the decimal point back. Both settings hold for the whole
    // process, not just for this window.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // setlocale returns null and changes nothing when the locale is not installed. The test still
    // runs then, and the flag only decides whether the note at the end is printed.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    auto f = FormWithAllLoci();
    EXPECT_EQ(QLocale().decimalPoint(), ".");
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    f->action("Heterozygotie1")->trigger();
    const TextTableModel* m = f->grid(5)->textModel();
    // Model index (0, 0) is table cell (1, 1), the first value beside and below the headings.
    const QString ha = m->data(m->index(0, 0)).toString();  // mean Ha of the first population
    EXPECT_TRUE(ha.contains('.')) << ha.toStdString();
    EXPECT_FALSE(ha.contains(',')) << ha.toStdString();
    if (!german) std::printf("(no German C locale installed; only the toolkit's locale was switched)\n");
}

TEST(MainWindow, ExportBeforeAnyFileHasNothingToExport) {
    TestForm f;
    f.action("Exportieren1")->trigger();
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_EQ(f.messages[0].kind, TForm1::MessageKind::Notice);
    EXPECT_EQ(f.messages[0].text, "es gibt nichts zu exportieren..!");
    // With no result to offer the handler stops at the notice, so no dialog is created.
    EXPECT_EQ(f.exportDialog(), nullptr);
}

TEST(MainWindow, FileWithoutMagicWordBeepsAndChangesNothing) {
    TestForm f;
    f.open(kThreeLoci);
    f.toggle(f.allRow());
    f.find<QTabWidget>("TabbedNotebook1")->setCurrentIndex(1);
    // Set by hand as a marker: if the refused file touched the calculation state, the value would
    // no longer be kStructureCurrent afterwards.
    f.workspace().RechenStand = dv::kStructureCurrent;
    const int cols = f.workspace().StringGrid1.colCount();
    const int rows = f.workspace().StringGrid1.rowCount();
    // Emptied so that the count below covers the second file only.
    f.messages.clear();

    f.open(kWrongMagicWord);
    EXPECT_EQ(f.beeps, 1);
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_EQ(f.messages[0].kind, TForm1::MessageKind::Notice);
    EXPECT_EQ(f.messages[0].text, QStringLiteral("Datei nicht g\u00fcltig\nDatei: ") + kWrongMagicWord);
    EXPECT_EQ(f.workspace().StringGrid1.colCount(), cols);
    EXPECT_EQ(f.workspace().StringGrid1.rowCount(), rows);
    // A refused file leaves the state as it was, unlike a cancelled dialog, which sets it to 0.
    EXPECT_EQ(f.workspace().RechenStand, dv::kStructureCurrent);
    EXPECT_TRUE(f.menuEnabled("GenStruktur1"));
    // A successful read turns the upper notebook back to "Allgemein"; staying on page 1 shows that
    // this step was not reached.
    EXPECT_EQ(f.page("TabbedNotebook1"), "Grunlegende Daten");
    ExpectGridShowsTable(f.grid(1), f.workspace().StringGrid1);
    // Override cursors form a stack for the whole application. One left behind on an error path
    // would stay on screen after the failure, so the stack has to be empty again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(MainWindow, MissingFileIsReportedAndTheWindowGoesOn) {
    TestForm f;
    f.open(QStringLiteral(DV_TEST_DATA "/gibt_es_nicht.txt"));
    ASSERT_EQ(f.messages.size(), 1u);
    // A missing file counts as an Error and makes no beep, whereas a file with the wrong first
    // word gives a Notice and one beep.
    EXPECT_EQ(f.messages[0].kind, TForm1::MessageKind::Error);
    EXPECT_EQ(f.messages[0].text, QStringLiteral("Datei nicht gefunden\nDatei: " DV_TEST_DATA "/gibt_es_nicht.txt"));
    EXPECT_EQ(f.beeps, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f.find<QWidget>("Panel3")->isHidden());

    f.open(kThreeLoci);
    // Still the one message from the missing file: the second read adds none and brings up the
    // work area.
    EXPECT_EQ(f.messages.size(), 1u);
    EXPECT_FALSE(f.find<QWidget>("Panel3")->isHidden());
}

TEST(MainWindow, CancelledDialogOnlyMarksTheStructureStale) {
    TestForm f;
    f.open(kThreeLoci);
    f.workspace().RechenStand = dv::kStructureCurrent;
    // An entry without a value plays the cancel button; an empty queue would fail the test
    // instead.
    f.files.push_back(std::nullopt);
    f.Genotypen1Click();
    EXPECT_EQ(f.workspace().RechenStand, 0);
    EXPECT_TRUE(f.messages.empty());
    EXPECT_EQ(f.beeps, 0);
    // Heading column, Population, Probe and three loci make six: the table of the open file is
    // untouched.
    EXPECT_EQ(f.workspace().StringGrid1.colCount(), 6);
}

TEST(MainWindow, ReadingAFileShowsTheWorkAreaAndTheTables) {
    TestForm f;
    // Turned away from the first page so that the return to "Allgemein" after reading can be seen.
    f.find<QTabWidget>("TabbedNotebook1")->setCurrentIndex(2);
    f.open(kThreeLoci);
    EXPECT_TRUE(f.messages.empty()) << f.lastMessage().toStdString();
    EXPECT_FALSE(f.find<QWidget>("Panel3")->isHidden());
    EXPECT_FALSE(f.find<QGroupBox>("GroupBox5")->isHidden());
    EXPECT_EQ(f.page("TabbedNotebook1"), "Allgemein");
    EXPECT_EQ(f.find<QLabel>("StatusBar1Panel0")->text(), kThreeLoci);
    EXPECT_EQ(f.find<QLabel>("StatusBar1Panel1")->text(), "");
    // Menus stay disabled until the checklist is clicked.
    EXPECT_FALSE(f.menuEnabled("GenStruktur1"));

    ExpectGridShowsTable(f.grid(1), f.workspace().StringGrid1);
    ExpectGridShowsTable(f.grid(2), f.workspace().StringGrid2);
    const TextTableModel* m1 = f.grid(1)->textModel();
    // The model leaves out the heading column "Zeile", so the table's six columns count as five
    // here.
    EXPECT_EQ(m1->columnCount(), 5);  // Population, Probe, three loci
    EXPECT_EQ(m1->rowCount(), 5);
    EXPECT_EQ(m1->cornerText(), "Zeile");
    EXPECT_EQ(m1->headerData(2, Qt::Horizontal).toString(), "Locus-A");
    EXPECT_EQ(m1->headerData(4, Qt::Vertical).toString(), "5");
    EXPECT_EQ(m1->data(m1->index(0, 2)).toString(), "1122");
    EXPECT_EQ(m1->data(m1->index(1, 3)).toString(), "xxxx");
    // The Windows-1252 byte 0xFC of the file is shown as "ü".
    EXPECT_EQ(m1->data(m1->index(3, 0)).toString(), QStringLiteral("S\u00fcd"));
    // In the population table the name is the row heading, so it comes from the vertical header.
    // Section 1 is the second population.
    EXPECT_EQ(f.grid(2)->textModel()->headerData(1, Qt::Vertical).toString(), QStringLiteral("S\u00fcd"));
    // The two further fixed columns of the sample table are drawn like headings.
    EXPECT_TRUE(m1->data(m1->index(0, 1), Qt::BackgroundRole).isValid());
    // Model column 2 is the first locus, an ordinary cell: without a colour of its own the role
    // returns an invalid variant.
    EXPECT_FALSE(m1->data(m1->index(0, 2), Qt::BackgroundRole).isValid());
    // Column widths survive the refresh; added columns take 64. The population column
    // widens from 59 to fit its heading and names.
    EXPECT_GE(f.grid(1)->columnWidth(0), 59);
    EXPECT_GE(f.grid(1)->columnWidth(0),
              f.grid(1)->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("Population")));
    EXPECT_EQ(f.grid(1)->columnWidth(1), 47);
    // The grid started with three columns, 0 to 2, so column 4 first came into being with this
    // file and has no earlier width to keep.
    EXPECT_EQ(f.grid(1)->columnWidth(4), 64);

    QStringList items;
    for (int i = 0; i < f.listModel()->rowCount(); ++i) items << f.listModel()->index(i, 0).data().toString();
    EXPECT_EQ(items, QStringList({"Locus-A", "Locus-B", "Locus-C", "Alle"}));
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(f.ticked(i));
    EXPECT_EQ(f.list()->toolTip(), QStringLiteral("w\u00e4hlen Sie die Loci zur Analyse aus"));
}

TEST(MainWindow, SecondFileLeavesNoTraceInTheGrids) {
    auto f = FormWithAllLoci();
    f->action("Heterozygotie1")->trigger();
    ASSERT_TRUE(f->messages.empty()) << f->lastMessage().toStdString();
    f->open(kLetters);
    ASSERT_TRUE(f->messages.empty()) << f->lastMessage().toStdString();
    // All nine grids are compared, among them 5 and 6, which the first file's analysis filled; a
    // view still holding old counts or headings would differ from its table. Grids are numbered
    // from 1 while grids() is indexed from 0, hence n - 1.
    for (int n = 1; n <= 9; ++n) ExpectGridShowsTable(f->grid(n), *f->workspace().grids()[static_cast<size_t>(n - 1)]);
    // Population, Probe and two loci; the checklist below has the two loci and "Alle", which makes
    // three rows.
    EXPECT_EQ(f->grid(1)->textModel()->columnCount(), 4);
    EXPECT_EQ(f->listModel()->rowCount(), 3);
    // The ticks made for the first file do not carry over, so the analyses are closed until a
    // locus is chosen again.
    EXPECT_FALSE(f->menuEnabled("GenVariationintra1"));
}

TEST(MainWindow, TickingLociEnablesAndDisablesTheAnalyses) {
    TestForm f;
    f.open(kThreeLoci);
    f.toggle(f.allRow());
    for (int i = 0; i <= f.allRow(); ++i) EXPECT_TRUE(f.ticked(i)) << i;
    for (const char* g : {"GenStruktur1", "GenVariationintra1", "GenVariationinter1"}) EXPECT_TRUE(f.menuEnabled(g)) << g;
    // Only loci count, not the "Alle" entry: four rows are ticked, the number is 3.
    EXPECT_EQ(f.workspace().AuswahlAnzahl, 3);

    // Unticking "Alle" leaves the loci ticked; they go one by one.
    f.toggle(f.allRow());
    EXPECT_FALSE(f.ticked(f.allRow()));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(f.ticked(i));
    f.toggle(0);
    // Rows 0 and 2 are now off, which leaves Locus-B alone. One locus is enough to keep the menus
    // open.
    f.toggle(2);
    EXPECT_TRUE(f.menuEnabled("GenStruktur1"));
    EXPECT_EQ(f.workspace().AuswahlAnzahl, 1);
    // The last ticked locus goes, so the count drops to 0 and all three menus close.
    f.toggle(1);
    for (const char* g : {"GenStruktur1", "GenVariationintra1", "GenVariationinter1"}) EXPECT_FALSE(f.menuEnabled(g)) << g;
    EXPECT_EQ(f.workspace().AuswahlAnzahl, 0);
    EXPECT_TRUE(f.messages.empty()) << f.lastMessage().toStdString();
}

TEST(MainWindow, MouseAndKeyboardOnTheChecklistReevaluateTheSelection) {
    TestForm f;
    // The click positions below come from the laid-out list, so the window gets a definite size,
    // is shown and processes its events before any rectangle is asked for.
    f.resize(692, 544);
    f.show();
    f.open(kThreeLoci);
    QListView* list = f.list();
    QApplication::processEvents();

    // Sends a real press and release at a row, either on its tick box or near its right end. It
    // covers the path that toggle() skips: hit testing by the delegate and the list's own mouse
    // handling.
    auto click = [&](int row, bool onTickBox) {
        const QModelIndex i = f.listModel()->index(row, 0);
        QRect r = list->visualRect(i);
        QPoint at = r.center();
        if (onTickBox) {
            // The style finds the tick box only from a description like the one the delegate
            // paints with. Without HasCheckIndicator it would reserve no room for the box, and
            // without the text the layout could differ.
            QStyleOptionViewItem opt;
            opt.initFrom(list);
            opt.rect = r;
            opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
            opt.text = i.data().toString();
            at = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list).center();
        } else {
            // Four pixels inside the right edge: still on the row, but away from the tick box at
            // its start.
            at.setX(r.right() - 4);
        }
        // Both halves are needed, since the standard delegate toggles on the release. The list of
        // held buttons contains the left one during the press and is empty on release, as with a
        // real mouse.
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            // Mouse events of an item view arrive at its viewport, not at the view. sendEvent
            // delivers them at once, so the result can be checked without running the event loop.
            QApplication::sendEvent(list->viewport(), &e);
        }
    };

    // A click on the tick box of "Alle" ticks everything and opens the menus.
    click(f.allRow(), true);
    for (int i = 0; i <= f.allRow(); ++i) EXPECT_TRUE(f.ticked(i)) << i;
    EXPECT_TRUE(f.menuEnabled("GenStruktur1"));

    // A click beside the tick box toggles nothing but still marks the structure stale.
    f.workspace().RechenStand = dv::kStructureCurrent;
    click(0, false);
    // The mark was set to kStructureCurrent just before the click, so 0 shows that the click alone
    // was evaluated although no tick changed.
    EXPECT_EQ(f.workspace().RechenStand, 0);
    EXPECT_TRUE(f.ticked(0));

    // The space bar toggles the current entry and re-evaluates the same way.
    click(f.allRow(), true);  // untick "Alle"
    EXPECT_FALSE(f.ticked(f.allRow()));
    for (int row : {0, 1, 2}) {
        // The space bar acts on the current entry, so the row is made current before the key is
        // sent.
        list->setCurrentIndex(f.listModel()->index(row, 0));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        // Keys go to the view itself, which holds the focus role, while the mouse events above go
        // to its viewport.
        QApplication::sendEvent(list, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(list, &release);
        EXPECT_FALSE(f.ticked(row)) << row;
    }
    // The three loci were still ticked after "Alle" was cleared; the third press took the last one
    // away.
    EXPECT_FALSE(f.menuEnabled("GenStruktur1"));
    EXPECT_EQ(f.workspace().AuswahlAnzahl, 0);
    f.close();
}

TEST(MainWindow, DecimalPlacesStopAtZero) {
    TestForm f;
    auto* spin = f.find<QSpinBox>("SpinEdit1");
    auto* label = f.find<QLabel>("Label1");
    // Typing is disabled; only the arrows change the value.
    ASSERT_NE(spin->findChild<QLineEdit*>(), nullptr);
    EXPECT_TRUE(spin->findChild<QLineEdit*>()->isReadOnly());

    // stepBy is the call behind the arrows. From 5 places, 3 down leaves 2, so the label reads
    // "0.00".
    spin->stepBy(-3);
    EXPECT_EQ(label->text(), "0.00");
    EXPECT_EQ(f.workspace().FormatMuster, "0.00");
    spin->stepBy(-2);
    // At 0 places the decimal point goes as well, not only the zeros.
    EXPECT_EQ(label->text(), "0");
    // A step below the minimum is clamped: the value stays 0 and neither label nor pattern
    // changes.
    spin->stepBy(-1);
    EXPECT_EQ(spin->value(), 0);
    EXPECT_EQ(label->text(), "0");
    EXPECT_EQ(f.workspace().FormatMuster, "0");
    spin->stepBy(1);
    EXPECT_EQ(label->text(), "0.0");
    // From 1 place, 7 up gives 8.
    spin->stepBy(7);
    EXPECT_EQ(label->text(), "0.00000000");
}

TEST(MainWindow, EachAnalysisBringsItsPageToTheFrontAndFillsItsGrid) {
    struct Case {
        const char* action;
        const char* notebook;
        QString page;
        // Numbers of the grids the analysis must fill, counted from 1. Where 4 comes last, the
        // allelic structure is worked out along the way, even though its own menu item was not
        // triggered.
        std::vector<int> grids;
    };
    const std::vector<Case> cases = {
        {"allelischeStruktur1", "TabbedNotebook1", "Allelische Struktur", {4}},
        {"genotypischeStruktur1", "TabbedNotebook1", "Genotypische Struktur", {3}},
        {"Diversitt1", "TabbedNotebook2", QStringLiteral("Diversit\u00e4t"), {7, 4}},
        {"Heterozygotie1", "TabbedNotebook2", "Heterozygotie", {5, 6, 4}},
        {"GenAbstanddo1", "TabbedNotebook2", "Genetischer Abstand", {8, 4}},
        {"GenDifferenzierungDj1", "TabbedNotebook2", "Genetische Differenzierung", {9, 4}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.action);
        // A new window for each case, so that grid 4 filled by an earlier analysis cannot pass for
        // the work of this one.
        auto f = FormWithAllLoci();
        // The lower notebook starts on its last page; turn it away so every turn shows.
        f->find<QTabWidget>("TabbedNotebook2")->setCurrentIndex(1);
        f->find<QTabWidget>("TabbedNotebook1")->setCurrentIndex(1);
        f->action(testCase.action)->trigger();
        ASSERT_TRUE(f->messages.empty()) << f->lastMessage().toStdString();
        EXPECT_EQ(f->page(testCase.notebook), testCase.page);
        for (int n : testCase.grids) {
            SCOPED_TRACE(n);
            const dv::TextTable& t = *f->workspace().grids()[static_cast<size_t>(n - 1)];
            // Needed beside the comparison below, which would also hold for a view and a table
            // that are both empty.
            EXPECT_FALSE(t.cell(1, 1).empty());
            ExpectGridShowsTable(f->grid(n), t);
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST(MainWindow, PagesTurnedByTheUserStayWhereTheyAre) {
    auto f = FormWithAllLoci();
    f->action("allelischeStruktur1")->trigger();
    f->find<QTabWidget>("TabbedNotebook1")->setCurrentIndex(0);
    // Locus-A is unticked, which re-evaluates the selection and could have turned a page along
    // with it.
    f->toggle(0);  // a click on the checklist turns no page
    EXPECT_EQ(f->page("TabbedNotebook1"), "Allgemein");
    // Running the analysis again brings its page back.
    f->action("allelischeStruktur1")->trigger();
    EXPECT_EQ(f->page("TabbedNotebook1"), "Allelische Struktur");
}

TEST(MainWindow, ConversionErrorIsReportedAndTheWindowGoesOn) {
    // Reading accepts the letters as they stand; genotypes are converted only when an analysis
    // needs their value.
    auto f = FormWithAllLoci(kLetters);
    ASSERT_TRUE(f->messages.empty()) << f->lastMessage().toStdString();

    f->action("genotypischeStruktur1")->trigger();
    ASSERT_EQ(f->messages.size(), 1u);
    EXPECT_EQ(f->messages[0].kind, TForm1::MessageKind::Error);
    // The genotypic structure converts the genotype whole and so names 'ab12'. The allelic
    // structure further down works on its parts and stops at 'a'.
    EXPECT_EQ(f->messages[0].text,
              QStringLiteral("'ab12' ist kein g\u00fcltiger Gleitkommawert\nPopulation Nord, Probe 1, Locus Locus-B"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    f->action("Heterozygotie1")->trigger();
    ASSERT_EQ(f->messages.size(), 2u);
    EXPECT_EQ(f->messages[1].text,
              QStringLiteral("'a' ist kein g\u00fcltiger Gleitkommawert\nPopulation Nord, Probe 1, Locus Locus-B"));
    // Ha was shown before the allelic structure stopped; the grids show what was written.
    EXPECT_FALSE(f->workspace().StringGrid5.cell(1, 1).empty());
    for (int n : {4, 5, 6}) ExpectGridShowsTable(f->grid(n), *f->workspace().grids()[static_cast<size_t>(n - 1)]);
    // An analysis that stops turns no page, so the lower notebook is still on the page it started
    // with.
    EXPECT_EQ(f->page("TabbedNotebook2"), "Genetische Differenzierung");

    // Without the locus of the bad genotype the analyses run.
    f->toggle(f->allRow());
    // Clearing "Alle" left both loci ticked, so Locus-B, row 1, has to be unticked by itself.
    // Locus-A remains, hence the count of 1.
    f->toggle(1);
    EXPECT_EQ(f->workspace().AuswahlAnzahl, 1);
    f->action("GenAbstanddo1")->trigger();
    // Still the two messages from before: the distance over Locus-A does not meet the letters.
    EXPECT_EQ(f->messages.size(), 2u) << f->lastMessage().toStdString();
    EXPECT_EQ(f->page("TabbedNotebook2"), "Genetischer Abstand");
    ExpectGridShowsTable(f->grid(8), f->workspace().StringGrid8);
}

TEST(MainWindow, ExportDialogIsReplacedByEachLaunchThatFindsAResult) {
    auto f = FormWithAllLoci();
    f->action("Diversitt1")->trigger();
    f->action("Exportieren1")->trigger();
    ASSERT_TRUE(f->messages.empty()) << f->lastMessage().toStdString();
    // A QPointer turns null when its object is destroyed, so the check after the second launch
    // tells a deleted dialog from one that was merely hidden.
    QPointer<TForm2> first = f->exportDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isHidden());
    EXPECT_TRUE(first->isWindow());

    f->action("Exportieren1")->trigger();
    // No events are processed in between, so the earlier dialog must be destroyed within the
    // launch itself; a deletion put off to the event loop would still be pending here.
    EXPECT_EQ(first, nullptr);  // the earlier dialog is gone
    QPointer<TForm2> second = f->exportDialog();
    ASSERT_NE(second, nullptr);

    // A new file empties the results: the launch finds nothing and leaves the dialog be.
    f->open(kThreeLoci);
    f->action("Exportieren1")->trigger();
    EXPECT_EQ(f->lastMessage(), "es gibt nichts zu exportieren..!");
    // Compared with the second dialog: a launch that ends in the notice neither replaces nor
    // closes the one on screen.
    EXPECT_EQ(f->exportDialog(), second.data());
    EXPECT_FALSE(second->isHidden());
}

TEST(MainWindow, ClosingTheMainWindowEndsTheProgramAlsoWithTheExportDialogOpen) {
    auto f = FormWithAllLoci();
    // Only a window that has been shown can be the last one closed, so without this the event loop
    // would not end.
    f->show();
    f->action("allelischeStruktur1")->trigger();
    f->action("Exportieren1")->trigger();
    ASSERT_NE(f->exportDialog(), nullptr);
    ASSERT_TRUE(f->exportDialog()->isVisible());

    // Close the main window from inside the event loop: the loop must end by itself.
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    // The way out if closing does not end the loop: after five seconds it records the timeout and
    // leaves with code 1, so the test fails instead of hanging.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        QApplication::exit(1);
    });
    guard.start(5000);
    // Queued with no delay, so it runs as soon as exec() starts. Closing before exec() would let
    // the quit request pass before there is a loop to end.
    QTimer::singleShot(0, f.get(), [&] { f->close(); });
    // The setting belongs to the whole application, so the old value is kept and put back for the
    // tests that follow.
    const bool quitOnLast = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(true);
    const int rc = QApplication::exec();
    guard.stop();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLast);
    EXPECT_FALSE(timedOut);
    // 0 comes from the normal quit, 1 from the guard.
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(f->isVisible());
    // The dialog is closed along with the main window but still exists, since it belongs to a
    // window that has not been destroyed yet.
    EXPECT_FALSE(f->exportDialog()->isVisible());
}

TEST(MainWindow, AllelicStructureGridMovesRowsAndColumnsWithTheirCells) {
    auto f = FormWithAllLoci();
    f->action("allelischeStruktur1")->trigger();
    ASSERT_TRUE(f->messages.empty()) << f->lastMessage().toStdString();
    TextTableView* g4 = f->grid(4);
    dv::TextTable& t = f->workspace().StringGrid4;
    // The moves below use table columns 1 to 3 and rows 1 and 2, so a smaller result would make
    // the checks meaningless.
    ASSERT_GE(t.colCount(), 4);
    ASSERT_GE(t.rowCount(), 4);
    EXPECT_TRUE(g4->horizontalHeader()->sectionsMovable());
    EXPECT_FALSE(f->grid(3)->horizontalHeader()->sectionsMovable());

    // Copied into strings because the moves change the very cells being compared.
    const std::string c1(t.cell(1, 1)), c2(t.cell(2, 1)), c3(t.cell(3, 1));
    const std::string h1(t.cell(1, 0));
    // An unusual width marks the column, so that its new place can be recognised after the move.
    g4->horizontalHeader()->resizeSection(0, 90);
    // Drag the heading of table column 1 to the place of column 3.
    g4->horizontalHeader()->moveSection(0, 2);
    // Moving the first column behind the third shifts the others up: c1, c2, c3 become c2, c3, c1.
    // It is a rotation, not an exchange of two columns.
    EXPECT_EQ(t.cell(1, 1), c2);
    EXPECT_EQ(t.cell(2, 1), c3);
    EXPECT_EQ(t.cell(3, 1), c1);
    EXPECT_EQ(t.cell(3, 0), h1);
    // The table's cells have moved, so the header must return to its plain order; with both
    // changed the move would show twice.
    EXPECT_EQ(g4->horizontalHeader()->visualIndex(0), 0);  // the header keeps its order
    EXPECT_EQ(g4->columnWidth(2), 90);                      // the width went with the column
    ExpectGridShowsTable(g4, t);

    const std::string r1(t.cell(0, 1)), r2(t.cell(0, 2));
    // Section 1 is table row 2. Moved to the front it changes places with row 1, headings
    // included.
    g4->verticalHeader()->moveSection(1, 0);
    EXPECT_EQ(t.cell(0, 1), r2);
    EXPECT_EQ(t.cell(0, 2), r1);
    ExpectGridShowsTable(g4, t);
}

TEST(TextTableModelTest, EditableModeWritesWindows1252) {
    // Two columns and three rows. The model is built with false, which means no heading column:
    // both columns count as cells and only row 0 is taken as headings, leaving 2 by 2. Model index
    // (0, 1) is therefore table cell (1, 1).
    dv::TextTable t(2, 3);
    t.setCell(0, 0, "Kopf");
    TextTableModel m(&t, false);
    EXPECT_EQ(m.columnCount(), 2);
    EXPECT_EQ(m.rowCount(), 2);
    const QModelIndex i = m.index(0, 1);
    EXPECT_FALSE(m.flags(i) & Qt::ItemIsEditable);
    // The refusal lies in setData itself and not only in the flags, so code that skips the flags
    // cannot write either.
    EXPECT_FALSE(m.setData(i, QStringLiteral("x")));
    m.setEditable(true);
    EXPECT_TRUE(m.flags(i) & Qt::ItemIsEditable);
    EXPECT_TRUE(m.setData(i, QStringLiteral("S\u00fcd \u20ac")));
    // In Windows-1252 "ü" is the byte FC and the euro sign 80. The literal is split after \xfc
    // because the following "d" is a hex digit and would be read as part of the escape.
    EXPECT_EQ(t.cell(1, 1), "S\xfc" "d \x80");
    EXPECT_EQ(m.data(i).toString(), QStringLiteral("S\u00fcd \u20ac"));
    // A character the code page cannot hold becomes '?'.
    EXPECT_TRUE(m.setData(i, QStringLiteral("a\u0142b")));
    // The edit still succeeds: setData returns true and only the one character is replaced.
    EXPECT_EQ(t.cell(1, 1), "a?b");
    // Without a heading column the text of cell (0, 0) is the heading of the first column, and the
    // corner stays empty.
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "Kopf");
    EXPECT_EQ(m.cornerText(), "");
}

TEST(TextTableModelTest, CountsChangeOnlyAtRefresh) {
    dv::TextTable t(3, 2);
    TextTableModel m(&t, true);
    EXPECT_EQ(m.columnCount(), 2);
    // The model keeps the counts it last announced. If they followed the table at once, attached
    // views would be working with sizes nobody told them about.
    t.setColCount(20000);
    t.setRowCount(5);
    t.setCell(19999, 4, "1234");
    EXPECT_EQ(m.columnCount(), 2);  // the views have not been told yet
    m.refresh();
    // 20000 columns less the heading column; likewise 5 rows less the heading row give 4. The last
    // cell (19999, 4) is then model index (3, 19998).
    EXPECT_EQ(m.columnCount(), 19999);
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ(m.data(m.index(3, 19998)).toString(), "1234");
    // Shrinking the table before the refresh: the cells read as empty, nothing breaks.
    t.setColCount(3);
    // The model still announces 19999 columns, so the index is valid although the table has only
    // 3. data() has to check against the table's present size, not against its own counts.
    EXPECT_EQ(m.data(m.index(3, 19998)).toString(), "");
}

TEST(MainWindow, EverythingHasAnAccessibleName) {
    TestForm f;
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(f.grid(n)->accessibleName(), QStringLiteral("StringGrid%1").arg(n));
    EXPECT_EQ(f.list()->accessibleName(), "CheckListBox1");
    EXPECT_EQ(f.find<QSpinBox>("SpinEdit1")->accessibleName(), "SpinEdit1");
    // The accessible name is the caption with its underscores, not the object name by which the
    // menu is found.
    EXPECT_EQ(f.find<QMenu>("GenStruktur1")->accessibleName(), "Gen_Struktur");
    EXPECT_EQ(f.find<QMenu>("GenVariationintra1")->accessibleName(), "Gen_Variation_intra");
    EXPECT_EQ(f.find<QMenu>("GenVariationinter1")->accessibleName(), "Gen_Variation_inter");
    EXPECT_EQ(f.action("Genotypen1")->text(), "Oeffnen");
    EXPECT_EQ(f.action("Exportieren1")->text(), "Exportieren");
    EXPECT_EQ(f.action("Diversitt1")->text(), QStringLiteral("Diversit\u00e4t"));
    EXPECT_EQ(f.action("GenDifferenzierungDj1")->text(), "Gen_Differenzierung_Dj");

    QStringList captions;
    for (QGroupBox* g : f.findChildren<QGroupBox*>()) {
        // Holds for each group box in the window, so a new one without an accessible name fails
        // here at once.
        EXPECT_EQ(g->accessibleName(), g->title());
        captions << g->title();
    }
    // The captions are compared exactly: the blanks before, after and inside them are part of the
    // text, and one caption consists of blanks alone.
    for (const QString& c : {QStringLiteral(" Name der Loci  "), QStringLiteral("  Optionen  "),
                             QStringLiteral("Anzahl_Dezimale"), QStringLiteral("Genotypen der Proben "),
                             QStringLiteral("Populationen"), QStringLiteral("Relative und absolute Frequenz  je Allel "),
                             QStringLiteral("Relative und absolute Frequenz  je Genotyp"), QStringLiteral("   "),
                             QStringLiteral(" Diversit\u00e4t der Proben je Loci und Population "),
                             QStringLiteral(" Heterozygotie je Loci und Population   "),
                             QStringLiteral(" Ha: Beobachtete  Heterozygotie "),
                             QStringLiteral(" He: Erwartete  Heterozygotie  "), QStringLiteral(" Genetischer Abstand do "),
                             QStringLiteral(" Genetische Differenzierung Dj ")})
        EXPECT_TRUE(captions.contains(c)) << c.toStdString();
    for (const char* page : {"TabbedNotebook1", "TabbedNotebook2"}) {
        auto* nb = f.find<QTabWidget>(page);
        for (int i = 0; i < nb->count(); ++i) EXPECT_EQ(nb->widget(i)->accessibleName(), nb->tabText(i));
    }
}

TEST(MainWindow, DestroyingTheShownWindowWithDataIsSafe) {
    // The grids read the workspace's tables while the window hides its children on the
    // way out; the tables must outlive every view of them.
    auto settle = [] {
        // Several rounds, because handling one event, such as a layout or a repaint, can post the
        // next.
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    };
    // Held by pointer so that the window can be destroyed at a chosen moment, while it is still
    // shown and the dialog is open.
    auto f = std::make_unique<TestForm>();
    f->show();
    settle();
    f->open(kThreeLoci);
    settle();
    f->toggle(f->allRow());
    // Brings the sample table to the front, so a grid with data is on screen when the window goes.
    f->find<QTabWidget>("TabbedNotebook1")->setCurrentIndex(1);
    settle();
    f->action("Heterozygotie1")->trigger();
    f->action("GenAbstanddo1")->trigger();
    f->action("Exportieren1")->trigger();
    ASSERT_NE(f->exportDialog(), nullptr);
    settle();
    QPointer<TForm2> dialog = f->exportDialog();
    // Refreshed grids measure their headings afresh when they are hidden.
    f->open(QStringLiteral(DV_TEST_DATA "/gibt_es_nicht.txt"));
    settle();
    // Destroys the window without closing it first, which leaves hiding the children to the
    // destructors.
    f.reset();
    // The export dialog goes with the main window; the QPointer shows that it was really
    // destroyed.
    EXPECT_EQ(dialog, nullptr);
}

// 131,073 populations (each empty line opens one) ask the distance for 8,590,000,128
// pairs: the window reports the size, keeps every grid as it was and goes on.
TEST(MainWindow, ResultTooLargeIsReportedAndTheGridsStay) {
    std::string text = "Dornaveltis\r\nT\r\n1\r\nL1\r\n";
    // The pairs are n(n-1)/2: 131,073 × 131,072 / 2 = 8,590,000,128. That exceeds 4,294,967,295,
    // the largest 32-bit number, so a count kept in 32 bits would wrap and the exact figure in the
    // message would be wrong.
    for (int i = 0; i < 131074; ++i) text += "\r\n";
    // The process number in the name keeps test runs going on at the same time from sharing the
    // file.
    const QString filePath = QDir::temp().filePath(QStringLiteral("dv_viele_populationen_%1.txt").arg(getpid()));
    {
        // The inner block closes the file, and so writes it out completely, before the window
        // reads it. Opened without text mode, the \r\n line ends are stored as they stand.
        QFile f(filePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    auto f = FormWithAllLoci(filePath);
    // The file is read by now, and removing it before the next ASSERT cleans up even if the test
    // ends early.
    QFile::remove(filePath);
    // Diversity is run first to give the grids contents and to turn the lower page; without that,
    // "nothing changed" would prove little.
    f->action("Diversitt1")->trigger();
    ASSERT_TRUE(f->messages.empty()) << f->lastMessage().toStdString();
    std::vector<std::vector<std::string>> before;
    for (dv::TextTable* t : f->workspace().grids()) {
        before.emplace_back();
        // The first 50 rows and the row count stand for the whole table, which keeps the
        // comparison short with so many populations.
        for (int r = 0; r < std::min(t->rowCount(), 50); ++r)
            for (int c = 0; c < t->colCount(); ++c) before.back().emplace_back(t->cell(c, r));
        before.back().push_back(std::to_string(t->rowCount()));
    }

    f->action("GenAbstanddo1")->trigger();
    ASSERT_EQ(f->messages.size(), 1u);
    EXPECT_EQ(f->messages[0].kind, TForm1::MessageKind::Error);
    const QString m = f->messages[0].text;
    // Only the fixed parts of the message are compared, since the text in the brackets concerns
    // memory and can differ from one machine to the next.
    EXPECT_TRUE(m.startsWith(QStringLiteral("Ergebnis zu gro\u00df: 8.590.000.128 Populationspaare \u00d7 1 Locus ("))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral(" \u00fcbersteigen den verf\u00fcgbaren Arbeitsspeicher ("))) << m.toStdString();
    for (size_t n = 0; n < before.size(); ++n) {
        const dv::TextTable& t = *f->workspace().grids()[n];
        std::vector<std::string> now;
        for (int r = 0; r < std::min(t.rowCount(), 50); ++r)
            for (int c = 0; c < t.colCount(); ++c) now.emplace_back(t.cell(c, r));
        now.push_back(std::to_string(t.rowCount()));
        EXPECT_EQ(now, before[n]) << "grid " << n + 1;
    }
    ExpectGridShowsTable(f->grid(8), f->workspace().StringGrid8);
    // The refused analysis turned no page: the one opened by the diversity run is still in front.
    EXPECT_EQ(f->page("TabbedNotebook2"), QStringLiteral("Diversit\u00e4t"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The window goes on: another file and its distance.
    f->open(kThreeLoci);
    f->toggle(f->allRow());
    f->action("GenAbstanddo1")->trigger();
    // Still the one message, so the distance of the small file ran through in the same window.
    EXPECT_EQ(f->messages.size(), 1u) << f->lastMessage().toStdString();
    EXPECT_FALSE(f->workspace().StringGrid8.cell(1, 1).empty());
    ExpectGridShowsTable(f->grid(8), f->workspace().StringGrid8);
}

// The items of "Analyse" and "Erweitert" are the entries of the list of results, in its
// order, with their captions and object names: "Analyse" the six of its submenus,
// "Erweitert" its own items, then the results added beside "Analyse".
TEST(MainWindowRegistry, MenuItemsAreTheEntriesInTheirOrder) {
    // The plain window is enough, as nothing here opens a dialog or a message box.
    TForm1 form;
    std::vector<std::string> analysed, expected;
    for (const char* sub : {"GenStruktur1", "GenVariationintra1", "GenVariationinter1"}) {
        const QMenu* m = form.findChild<QMenu*>(QString::fromLatin1(sub));
        ASSERT_NE(m, nullptr) << sub;
        // Object name and caption are joined in one string, so a single comparison covers both and
        // the order as well.
        for (const QAction* a : m->actions()) analysed.push_back(a->objectName().toStdString() + "=" + a->text().toStdString());
    }
    for (const dv::AnalysisEntry& e : dv::AnalysisEntries())
        if (e.submenu) expected.push_back(std::string(e.itemName) + "=" + dv::ToUtf8(e.caption));
    EXPECT_EQ(analysed, expected);
    // Guards the comparison above, which two empty lists would also pass.
    EXPECT_EQ(analysed.size(), 6u);
    EXPECT_EQ(analysed.front(), "allelischeStruktur1=allelische_Struktur");
    EXPECT_EQ(analysed[2], "Diversitt1=Diversit\u00e4t");

    const QMenu* extendedMenu = form.findChild<QMenu*>(QStringLiteral("Erweitert1"));
    ASSERT_NE(extendedMenu, nullptr);
    std::vector<std::string> items, wanted;
    for (const QAction* a : extendedMenu->actions()) items.push_back(a->objectName().toStdString());
    // The order of filling matters: first the menu's own items, then the entries without a
    // submenu, as they stand in the menu.
    for (const dv::ExtendedItem& e : dv::ExtendedItems()) wanted.push_back(e.itemName);
    EXPECT_EQ(dv::ExtendedItems().size(), 6u);
    for (const dv::AnalysisEntry& e : dv::AnalysisEntries())
        if (!e.submenu) wanted.push_back(e.itemName);  // results added beside "Analyse"
    EXPECT_EQ(items, wanted);
}
