// The export dialog over a workspace whose result grids are filled by hand: the lists and
// columns it offers, the ticking rules driven through the widgets, the accepts and the
// save of the export grid, with the user's edits and moves.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "gui/tform2.h"
#include "genotype_data/workspace.h"
#include "gui/text_table_model.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

// Each inner list is one row and the first is the heading row, whereas setCell and cell of a
// TextTable take the column before the row.
void Fill(dv::TextTable& t, const Rows& rows) { dv::test::FillTable(t, rows); }

// Kept apart from FullWorkspace so that a test can fill these two grids alone and see that just
// lists 4 and 5 are offered.
void FillHaHe(dv::Workspace& ws) {
    // The literal is split after \xfc because a hex escape takes in every hex digit that follows:
    // written in one piece, the "d" would become part of the escape.
    Fill(ws.StringGrid5, {{"Population", "L1", "Mittelwert"}, {"Nord", "0.4", "0.4"}, {"S\xfc" "d", "0.6", "0.6"}});
    Fill(ws.StringGrid6, {{"Population", "L1", "Mittelwert"}, {"Nord", "0.45", "0.45"}, {"S\xfc" "d", "-1", "0.65"}});
}

// Fills StringGrid3 to StringGrid9, so all seven lists have entries. The number of headings fixes
// the row of "Alle": Dj and do have four headings, so "Alle" is row 4 there; the other lists have
// three and "Alle" is row 3. A change of the headings moves the rows the tests click.
dv::Workspace FullWorkspace() {
    dv::Workspace ws;
    Fill(ws.StringGrid4, {{"Pop./Loci", "A1", "A2"}, {"Nord", "0.5", "0.5"}, {"S\xfc" "d", "1", "   -"}});
    Fill(ws.StringGrid3, {{"Pop./Loci", "1122", "1111"}, {"Nord", "0.25", "0.75"}, {"S\xfc" "d", "1", "0"}});
    Fill(ws.StringGrid7, {{"Population", "L1", "Mittelwert"}, {"Nord", "1.5", "1.5"}, {"S\xfc" "d", "2.5", "2.5"}});
    FillHaHe(ws);
    Fill(ws.StringGrid8, {{"Paar", "Population_i", "Population_j", "Mittelwert"}, {"1", "Nord", "S\xfc" "d", "0.3"}});
    // The "-" under L1 is there on purpose: the save test expects it as "." in the written file.
    Fill(ws.StringGrid9, {{"Population", "L1", "L2", "Mittelwert"},
                            {"Nord", "0.1", "0.2", "0.15"},
                            {"S\xfc" "d", "-", "0.4", "0.4"},
                            {"West", "0.3", "0.5", "0.4"}});
    return ws;
}

// The dialog with the file choice and the error report replaced, as a user's answers.
class Dialog : public TForm2 {
public:
    using TForm2::TForm2;
    // Answer to the file choice. Without a value it stands for a cancelled dialog, which is also
    // the state at the start, so a test that wants a file written sets it before the click on
    // "Speichern ".
    std::optional<QString> file;
    // Counts a cancelled choice as well, so a test can tell "asked and cancelled" from "not
    // asked".
    int saveDialogs = 0;
    QStringList error;
    QStringList cutWarnings;  // the warnings that names will be cut, as asked
    // True by default, so tests that are not about the warning go straight on to the file choice.
    bool saveCut = true;      // the answer to them

protected:
    std::optional<QString> chooseSaveFile() override {
        ++saveDialogs;
        return file;
    }
    void showError(const QString& text) override { error << text; }
    // Keeps the text before answering, so a refused warning is recorded too. With saveCut false
    // the save must end here, which the tests see by saveDialogs staying at 0.
    bool confirmCut(const QString& warning) override {
        cutWarnings << warning;
        return saveCut;
    }
};

// Finds a widget at any depth below the form by its object name and type. The failure is recorded
// with EXPECT_NE because ASSERT_NE cannot stand in a function that returns a value; after a miss
// the null pointer goes on to the caller.
template <class W>
W* Child(const QWidget& form, const char* name) {
    W* w = form.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Reads the ticks through the model, one number per entry with "Alle" last, so the expected
// vectors are one longer than the number of headings: {0, 1, 0, 0} is the second of three headings
// ticked and "Alle" not.
std::vector<int> Ticks(QListView* v) {
    std::vector<int> t;
    for (int i = 0; i < v->model()->rowCount(); ++i)
        t.push_back(v->model()->index(i, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked ? 1 : 0);
    return t;
}

// The texts as the list shows them, in order and with the closing "Alle".
QStringList Entries(QListView* v) {
    QStringList s;
    for (int i = 0; i < v->model()->rowCount(); ++i) s << v->model()->index(i, 0).data().toString();
    return s;
}

// The point is in the coordinates of w. sendEvent delivers at once, so when this returns the
// widget has handled both press and release and the test can look at the result without running
// the event loop.
void MouseClick(QWidget* w, QPoint p) {
    const QPointF lp(p), gp(w->mapToGlobal(p));
    QMouseEvent press(QEvent::MouseButtonPress, lp, gp, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // On the release the left button is the one that caused the event but is no longer held, hence
    // NoButton as the set of pressed buttons.
    QMouseEvent release(QEvent::MouseButtonRelease, lp, gp, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// A mouse click in a list: on the tick box of an entry, or on the entry beside its box.
void Click(QListView* v, int row, bool onBox) {
    const QModelIndex idx = v->model()->index(row, 0);
    // Must come before visualRect, which gives the place of the entry in the viewport as it is
    // scrolled now; an entry outside the visible part would be clicked at a point where no list
    // is.
    v->scrollTo(idx);
    const QRect r = v->visualRect(idx);
    // Four pixels inside the right edge, at half height: still on the entry but far from the tick
    // box at its left.
    QPoint p(r.right() - 4, r.center().y());
    if (onBox) {
        // Asks the style for the place of the tick box with an option like the one used for
        // painting: same rectangle, text and alignment, and the check indicator switched on.
        // Without HasCheckIndicator the style would not reserve room for a box, and the centre
        // taken from it would miss the box.
        QStyleOptionViewItem opt;
        opt.initFrom(v);
        opt.rect = r;
        opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        opt.text = idx.data().toString();
        opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        p = v->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, v).center();
    }
    // Item views take their mouse events on the viewport, and visualRect counts in its coordinates
    // too.
    MouseClick(v->viewport(), p);
}

// Shows the dialog and lets it lay itself out.
void ShowAndWait(QWidget& form) {
    // The events are processed after show so that the layouts have given the lists their sizes;
    // Click depends on these when it asks for the rectangle of an entry.
    form.show();
    QApplication::processEvents();
}

// Pages count from 0 here, while the comments count from 1: TurnToPage(form, 1) shows page 2. The
// events are run so that the lists of the new page are laid out before a click is aimed at them.
void TurnToPage(const QWidget& form, int page) {
    Child<QTabWidget>(form, "TabbedNotebook1")->setCurrentIndex(page);
    QApplication::processEvents();
}

// The expected texts in the tests spell out "\r\n" and the one-byte umlauts such as \xfc, so the
// comparison is one of bytes, not of decoded text.
std::string FileContent(const std::string& path) { return dv::test::FileBytes(path); }

struct DialogTempFolder : dv::test::TempFolder {
    DialogTempFolder() : TempFolder("dv_export_gui_test_") {}
    // Builds a path below the folder and creates nothing, so a name with a subfolder such as
    // "fehlt/export.txt" gives a path whose folder is missing.
    QString file(const char* name) const { return QString::fromStdString((p / name).string()); }
};

// The form is not shown in this test, so what is checked is the state the constructor leaves.
TEST(ExportDialog, LayoutAndStateAtCreation) {
    dv::Workspace ws = FullWorkspace();
    Dialog form(ws);
    EXPECT_EQ(form.windowTitle(), "Exportieren");
    EXPECT_TRUE(form.isWindow());
    EXPECT_FALSE(form.isVisible());  // the launch shows it
    auto* tabs = Child<QTabWidget>(form, "TabbedNotebook1");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Struktur (Allelische/Genotypische), do, Dj");
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Diversit\u00e4t / Heterozygotie"));
    EXPECT_EQ(tabs->tabText(2), "Exportierendes Gitter");
    EXPECT_EQ(tabs->currentIndex(), 0);

    // The captions are compared with their blanks: the run of six in "Auswahl      Akzeptieren"
    // and the one at the end of "Speichern " belong to the text.
    const std::vector<std::pair<const char*, QString>> buttons = {
        {"Button1", "Auswahl      Akzeptieren"}, {"Button2", "Speichern "},
        {"Button3", QStringLiteral("l\u00f6schen")}, {"Button9", QStringLiteral("l\u00f6schen")},
        {"Button10", "akzeptieren"}, {"Button13", "akzeptieren"}};
    for (const auto& [name, text] : buttons) {
        auto* b = Child<QPushButton>(form, name);
        EXPECT_EQ(b->text(), text) << name;
    }
    EXPECT_FALSE(Child<QPushButton>(form, "Button2")->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(form, "Edit1")->text(), " Keine");
    EXPECT_EQ(Child<QLabel>(form, "Label1")->text(), "Ergebnisse :");
    auto* grid = Child<QTableView>(form, "ExportGrid");
    EXPECT_EQ(grid->accessibleName(), "ExportGrid");
    EXPECT_TRUE(grid->isHidden());
    // Before the first accept the export table already has two columns and two rows.
    EXPECT_EQ(form.exportedTable().colCount(), 2);
    EXPECT_EQ(form.exportedTable().rowCount(), 2);

    // Captions of the columns, the trailing blank of do and "Hetozygotie" included.
    QStringList titles;
    for (auto* box : form.findChildren<QGroupBox*>())
        if (!box->title().isEmpty()) titles << box->title();
    // Sorted so that the order in which findChildren meets the boxes does not matter. The expected
    // list must be in sorted order as well: "Genetische Differenzierung Dj" comes before
    // "Genetischer Abstand do " because a blank sorts before "r".
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Allelische Struktur", QStringLiteral("Diversit\u00e4t"), "Genetische Differenzierung Dj",
                                  "Genetischer Abstand do ", "Genotypische Struktur", "Hetozygotie Ha", "Hetozygotie He"}));
}

// A result counts as present by its cell (1, 1). Ha and He have one; Dj gets a text in column 0
// alone and must be treated like the grids left empty.
TEST(ExportDialog, ListsOfPresentResultsOnlyOthersDisabled) {
    dv::Workspace ws;
    FillHaHe(ws);
    ws.StringGrid9.setCell(0, 1, "Nord");  // text, but cell (1, 1) is empty: absent
    Dialog form(ws);
    for (int k = 1; k <= 7; ++k) {
        // The byte array made by toLatin1 lives until the end of the full expression, so the
        // pointer from constData stays valid for the call of Child but could not be kept for
        // later.
        QListView* list = Child<QListView>(form, QStringLiteral("CheckListBox%1").arg(k).toLatin1().constData());
        EXPECT_EQ(list, form.checkListBox(k));
        const bool present = k == 4 || k == 5;
        // Indexed by the list number k, which starts at 1, so place 0 holds an unused empty name.
        const char* box[] = {"", "GroupBox3", "GroupBox4", "GroupBox5", "GroupBox7", "GroupBox9", "GroupBox11", "GroupBox13"};
        EXPECT_EQ(Child<QGroupBox>(form, box[k])->isEnabled(), present) << k;
        EXPECT_EQ(list->isEnabled(), present) << k;
        if (present)
            EXPECT_EQ(Entries(list), (QStringList{"Population", "L1", "Mittelwert", "Alle"})) << k;
        else
            EXPECT_EQ(list->model()->rowCount(), 0) << k;
    }
    // Disabled buttons of an absent result take no click.
    EXPECT_FALSE(Child<QPushButton>(form, "Button13")->isEnabled());
    // Button1 accepts page 2, where Ha and He lie, so it stays enabled although other lists of
    // that page are absent.
    EXPECT_TRUE(Child<QPushButton>(form, "Button1")->isEnabled());
}

// Lists 1, 2, 6 and 7 lie on page 1 and lists 3, 4 and 5 on page 2. On page 1 a click in one list
// clears another; on page 2 the ticks of several lists stand together. The steps build on each
// other: the ticks made in list 6 by the space bar are the ones checked again after page 2.
TEST(ExportDialog, ClickRulesThroughTheLists) {
    dv::Workspace ws = FullWorkspace();
    Dialog form(ws);
    ShowAndWait(form);
    QListView* l1 = form.checkListBox(1);
    QListView* l6 = form.checkListBox(6);

    // A click on a tick box ticks it; "Alle" ticks every entry.
    Click(l1, 1, true);
    EXPECT_EQ(Ticks(l1), (std::vector<int>{0, 1, 0, 0}));
    // Row 3 is "Alle", below the three headings of this list.
    Click(l1, 3, true);
    EXPECT_EQ(Ticks(l1), (std::vector<int>{1, 1, 1, 1}));
    // Unticking one entry while "Alle" is ticked: all ticked again.
    Click(l1, 0, true);
    EXPECT_EQ(Ticks(l1), (std::vector<int>{1, 1, 1, 1}));

    // A click beside the box in another list of page 1 ticks nothing there but clears list 1.
    Click(l6, 0, false);
    EXPECT_EQ(Ticks(l1), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(Ticks(l6), (std::vector<int>{0, 0, 0, 0, 0}));
    // The state behind the widgets is asked too, so that a list which merely looks empty while its
    // tick lives on would be noticed.
    EXPECT_EQ(form.exportLists().tick(1, 0), false);

    // The space bar toggles the current entry and runs the rules as a click does.
    l6->setCurrentIndex(l6->model()->index(4, 0));
    // Unlike the mouse events these go to the list itself, not to its viewport. The key acts on
    // the current entry, which is why row 4, "Alle" below the four headings of do, was made
    // current first; all five entries end up ticked.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(l6, &space);
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(l6, &spaceUp);
    EXPECT_EQ(Ticks(l6), (std::vector<int>{1, 1, 1, 1, 1}));

    // Page 2: lists keep their ticks side by side and leave page 1 alone.
    TurnToPage(form, 1);
    // A different row in each list, so that ticks landing in the wrong list would show in the
    // checks below.
    Click(form.checkListBox(3), 0, true);
    Click(form.checkListBox(4), 1, true);
    Click(form.checkListBox(5), 2, true);
    EXPECT_EQ(Ticks(form.checkListBox(3)), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(Ticks(form.checkListBox(4)), (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(Ticks(form.checkListBox(5)), (std::vector<int>{0, 0, 1, 0}));
    EXPECT_EQ(Ticks(l6), (std::vector<int>{1, 1, 1, 1, 1}));

    // löschen clears its own list only.
    Child<QPushButton>(form, "Button6")->click();
    EXPECT_EQ(Ticks(form.checkListBox(4)), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(Ticks(form.checkListBox(3)), (std::vector<int>{1, 0, 0, 0}));
    TurnToPage(form, 0);
    Child<QPushButton>(form, "Button8")->click();
    EXPECT_EQ(Ticks(l6), (std::vector<int>{0, 0, 0, 0, 0}));
}

// Three columns are the least that open the export grid on page 3. The test goes through two
// columns, then three, then one, to show what each accept changes and what a narrow one leaves as
// the wider one made it.
TEST(ExportDialog, AcceptOfThreeColumnsShowsTheGridOnPageThree) {
    dv::Workspace ws = FullWorkspace();
    Dialog form(ws);
    ShowAndWait(form);
    QListView* l7 = form.checkListBox(7);
    // Rows 0 and 2 of the Dj list are "Population" and "L2", one column short of the three needed.
    Click(l7, 0, true);
    Click(l7, 2, true);
    // Two columns: the grid is filled but nothing else changes.
    Child<QPushButton>(form, "Button13")->click();
    EXPECT_EQ(form.exportedTable().colCount(), 2);
    EXPECT_EQ(Child<QTabWidget>(form, "TabbedNotebook1")->currentIndex(), 0);
    // isHidden, not isVisible: page 3 is not the current one here, so isVisible would be false
    // even for a grid already released for showing.
    EXPECT_TRUE(form.exportGrid()->isHidden());
    EXPECT_FALSE(Child<QPushButton>(form, "Button2")->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(form, "Edit1")->text(), "");

    // The ticks of rows 0 and 2 have survived the first accept, so "Mittelwert" in row 3 is the
    // third column.
    Click(l7, 3, true);
    Child<QPushButton>(form, "Button13")->click();
    EXPECT_EQ(Child<QTabWidget>(form, "TabbedNotebook1")->currentIndex(), 2);
    EXPECT_TRUE(form.exportGrid()->isVisible());
    EXPECT_TRUE(Child<QPushButton>(form, "Button2")->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(form, "Edit1")->text(), "Genetische Differenzierung Dj");
    // The grid shows the headings as its fixed row and the data rows below.
    QAbstractItemModel* m = form.exportGrid()->model();
    // The table has four rows, but the model counts the three below the headings; those are
    // reached through headerData. Both sizes are asserted because the indexes below rely on them.
    ASSERT_EQ(m->columnCount(), 3);
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Population");
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "Mittelwert");
    EXPECT_EQ(m->index(1, 0).data().toString(), QStringLiteral("S\u00fcd"));

    // The user goes back to page 1; a narrower accept keeps the grid and "Speichern "
    // but leaves the page where it is.
    TurnToPage(form, 0);
    Click(form.checkListBox(2), 1, true);
    Child<QPushButton>(form, "Button11")->click();
    EXPECT_EQ(Child<QTabWidget>(form, "TabbedNotebook1")->currentIndex(), 0);
    EXPECT_FALSE(form.exportGrid()->isHidden());  // shown, on the page behind
    EXPECT_TRUE(Child<QPushButton>(form, "Button2")->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(form, "Edit1")->text(), "");
    // The model pointer was fetched before this accept, so the view must keep its model and show
    // the new content through it.
    EXPECT_EQ(m->columnCount(), 1);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "1122");
    // Round brackets matter: (5, 0) is five zeros, for four headings and "Alle", where {5, 0}
    // would be the two numbers 5 and 0.
    EXPECT_TRUE(Ticks(l7) == std::vector<int>(5, 0));  // cleared by the click in list 2
}

// Two ticks in list 3 and one in list 5 add up to three columns, enough to turn to page 3. List 4
// stays without a tick, and its name must therefore be missing from the edit.
TEST(ExportDialog, PageTwoAcceptPiecesTheEditText) {
    dv::Workspace ws = FullWorkspace();
    Dialog form(ws);
    form.show();
    TurnToPage(form, 1);
    Click(form.checkListBox(3), 0, true);
    Click(form.checkListBox(3), 2, true);
    Click(form.checkListBox(5), 1, true);
    Child<QPushButton>(form, "Button1")->click();
    EXPECT_EQ(Child<QLineEdit>(form, "Edit1")->text(), QStringLiteral("Diversit\u00e4t /  Heterozygotie He"));
    EXPECT_EQ(Child<QTabWidget>(form, "TabbedNotebook1")->currentIndex(), 2);
    QAbstractItemModel* m = form.exportGrid()->model();
    ASSERT_EQ(m->columnCount(), 3);
    // The heading in the He grid is "L1"; on page 2 the export adds the suffix, so the origin of
    // the column can be read from it.
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "L1_He");
}

TEST(ExportDialog, SaveWritesWhatTheGridShowsAfterEditsAndMoves) {
    DialogTempFolder t;
    dv::Workspace ws = FullWorkspace();
    Dialog form(ws);
    ShowAndWait(form);
    Click(form.checkListBox(7), 4, true);  // "Alle"
    Child<QPushButton>(form, "Button13")->click();
    QApplication::processEvents();

    // Set before the click, because click() runs the whole save, file choice included, before it
    // returns.
    form.file = t.file("dj.txt");
    Child<QPushButton>(form, "Button2")->click();
    const std::string path = form.file->toStdString();
    EXPECT_EQ(FileContent(path),
              "Population  L1          L2          Mittelwert  \r\n"
              "Nord        0.1         0.2         0.15        \r\n"
              "S\xfc" "d         .           0.4         0.4         \r\n"
              "West        0.3         0.5         0.4         \r\n");

    // Move the mean to the front, the row "West" above "Nord", and edit a cell.
    TextTableView* grid = form.exportGrid();
    grid->horizontalHeader()->moveSection(3, 0);
    grid->verticalHeader()->moveSection(2, 0);
    QAbstractItemModel* m = grid->model();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Mittelwert");  // the view shows the new order
    EXPECT_TRUE(m->setData(m->index(1, 1), QStringLiteral("Nordh\u00e4nge am Berg")));
    Child<QPushButton>(form, "Button2")->click();
    EXPECT_EQ(FileContent(path),
              "Mittelwert  Population  L1          L2          \r\n"
              "0.4         West        0.3         0.5         \r\n"
              "0.15        Nordh\xe4nge   0.1         0.2         \r\n"
              "0.4         S\xfc" "d         .           0.4         \r\n");
    // Cutting happens on the way to the file; the table keeps the whole name. Row 1 of the model
    // is row 2 here, because the table counts its heading row.
    EXPECT_EQ(form.exportedTable().cell(1, 2), "Nordh\xe4nge am Berg");
    EXPECT_EQ(form.saveDialogs, 2);
    // The long name was announced before the save; the first save cut nothing.
    ASSERT_EQ(form.cutWarnings.size(), 1);
    EXPECT_TRUE(form.cutWarnings[0].contains(QStringLiteral("\u201eNordh\u00e4nge am Berg\u201c \u2192 \u201eNordh\u00e4nge \u201c")))
        << form.cutWarnings[0].toStdString();
    // One name was cut and its short form equals no other text, so the part about equal names must
    // be left out.
    EXPECT_FALSE(form.cutWarnings[0].contains(QStringLiteral("Danach gleich")));
    EXPECT_TRUE(form.error.isEmpty());

    // A cancelled choice touches nothing.
    const std::string before = FileContent(path);
    // An empty optional is the cancelled file dialog. The content read just before shows that the
    // file of the last save is neither emptied nor rewritten.
    form.file.reset();
    Child<QPushButton>(form, "Button2")->click();
    EXPECT_EQ(form.saveDialogs, 3);
    EXPECT_EQ(FileContent(path), before);
    EXPECT_TRUE(form.error.isEmpty());
}

// The warning comes before the file choice. Refusing it must end the save without asking for a
// file; agreeing must lead on to a file with the shortened names.
TEST(ExportDialog, SaveSaysWhichNamesAreCutAndWhichBecomeEqual) {
    DialogTempFolder t;
    dv::Workspace ws = FullWorkspace();
    Fill(ws.StringGrid9, {{"Population", "L1", "Mittelwert"},
                            {"Zuchtlinie Emsland A", "0.1", "0.1"},
                            {"Zuchtlinie Emsland B", "0.2", "0.2"},
                            {"Nord", "0.3", "0.3"}});
    Dialog form(ws);
    ShowAndWait(form);
    Click(form.checkListBox(7), 3, true);  // "Alle"
    Child<QPushButton>(form, "Button13")->click();
    QApplication::processEvents();

    // Cancelled at the warning: no file dialog, no file.
    form.file = t.file("dj.txt");
    form.saveCut = false;
    Child<QPushButton>(form, "Button2")->click();
    ASSERT_EQ(form.cutWarnings.size(), 1);
    EXPECT_EQ(form.saveDialogs, 0);
    EXPECT_FALSE(fs::exists(t.p / "dj.txt"));
    // "Zuchtlinie" has ten letters, so both names lose " Emsland A" or " Emsland B" and end up the
    // same. They are listed once as cut and once more as a group that can no longer be told apart.
    EXPECT_EQ(form.cutWarnings[0],
              QStringLiteral("Die Exportdatei hat Felder von 10 Zeichen; beim Speichern werden 2 Namen gek\u00fcrzt:\n"
                             "    \u201eZuchtlinie Emsland A\u201c \u2192 \u201eZuchtlinie\u201c\n"
                             "    \u201eZuchtlinie Emsland B\u201c \u2192 \u201eZuchtlinie\u201c\n\n"
                             "Danach gleich:\n"
                             "    \u201eZuchtlinie Emsland A\u201c, \u201eZuchtlinie Emsland B\u201c \u2192 "
                             "\u201eZuchtlinie\u201c\n\n"
                             "Trotzdem speichern?"));

    // Saved all the same: the file holds the cut names.
    form.saveCut = true;
    // The warning is asked again for the same grid, so the count goes to 2: an earlier answer is
    // not remembered.
    Child<QPushButton>(form, "Button2")->click();
    EXPECT_EQ(form.cutWarnings.size(), 2);
    EXPECT_EQ(form.saveDialogs, 1);
    EXPECT_EQ(FileContent(t.file("dj.txt").toStdString()),
              "Population  L1          Mittelwert  \r\n"
              "Zuchtlinie  0.1         0.1         \r\n"
              "Zuchtlinie  0.2         0.2         \r\n"
              "Nord        0.3         0.3         \r\n");
}

// Tests the search for cut texts without a dialog. Headings count like any other cell.
TEST(ExportDialog, TextsCutByTheFieldsAndThoseTheyMakeEqual) {
    struct Case {
        const char* what;
        Rows grid;
        // The whole texts that do not fit, in the order of the grid, each named once even if it
        // stands in several cells.
        std::vector<std::string> cut;
        // Groups of different texts that share their first ten bytes. A text that fits belongs to
        // the group too if a cut one becomes equal to it, while the same text in two cells makes
        // no group.
        std::vector<std::vector<std::string>> equal;
    };
    const Case cases[] = {
        {"all fit", {{"Population", "L1"}, {"Nord", "0.5"}}, {}, {}},
        {"one cut, none equal", {{"Population", "L1"}, {"Nordh\xe4nge am Berg", "0.5"}}, {"Nordh\xe4nge am Berg"}, {}},
        {"headings of the pairs", {{"Paar", "Population_i", "Population_j"}, {"1", "Nord", "S\xfc" "d"}},
         {"Population_i", "Population_j"}, {{"Population_i", "Population_j"}}},
        {"a cut name becomes one that fits", {{"Population"}, {"Zuchtlinie"}, {"Zuchtlinie Emsland"}},
         {"Zuchtlinie Emsland"}, {{"Zuchtlinie", "Zuchtlinie Emsland"}}},
        {"a name in two cells is named once", {{"Population", "X"}, {"Sehr lange Linie", "Sehr lange Linie"}},
         {"Sehr lange Linie"}, {}},
        {"exactly ten bytes are not cut", {{"0123456789", "01234567890"}}, {"01234567890"}, {{"0123456789", "01234567890"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dv::TextTable grid;
        Fill(grid, c.grid);
        const CutTexts cut = TextsCutByExport(grid);
        EXPECT_EQ(cut.cut, c.cut);
        EXPECT_EQ(cut.equal, c.equal);
        // The warning is empty exactly when nothing is cut, which is the case in which the user
        // need not be asked.
        EXPECT_EQ(CutWarning(cut).isEmpty(), c.cut.empty());
    }
}

TEST(ExportDialog, FailedSaveIsReportedAndTheDialogStaysUsable) {
    DialogTempFolder t;
    dv::Workspace ws = FullWorkspace();
    Dialog form(ws);
    ShowAndWait(form);
    // "Alle" gives three columns, the number at which "Speichern " becomes enabled.
    Click(form.checkListBox(1), 3, true);
    Child<QPushButton>(form, "Button10")->click();
    ASSERT_TRUE(Child<QPushButton>(form, "Button2")->isEnabled());

    // The folder "fehlt" does not exist, so the file cannot be opened for writing.
    form.file = t.file("fehlt/export.txt");
    Child<QPushButton>(form, "Button2")->click();
    ASSERT_EQ(form.error.size(), 1);
    // In German, with the file on a line of its own.
    EXPECT_EQ(form.error.first(), QStringLiteral("Speichern fehlgeschlagen: Datei oder Ordner nicht vorhanden\nDatei: ") +
                                       *form.file);
    // The save must not create the missing folder on its own.
    EXPECT_FALSE(fs::exists(t.p / "fehlt"));
    EXPECT_TRUE(Child<QPushButton>(form, "Button2")->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(form, "Edit1")->text(), "Allelische Struktur");

    // The next save to a good name works.
    form.file = t.file("export.txt");
    Child<QPushButton>(form, "Button2")->click();
    EXPECT_EQ(form.error.size(), 1);
    // Three lines of three fields: 3 * 12 bytes and 2 for "\r\n" make 38 a line, 114 in all.
    EXPECT_EQ(fs::file_size(t.p / "export.txt"), 3u * (3u * 12u + 2u));
}

}  // namespace

TEST(ExportDialog, ScreenReadersHearADialogAndTheCaptionsOfItsControls) {
    dv::Workspace ws = FullWorkspace();
    Dialog form(ws);
    ShowAndWait(form);
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&form);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), form.windowTitle());

    // Controls with a caption are announced by it; lists and the grid keep their names.
    const std::vector<std::pair<const char*, QString>> names = {
        {"Button1", "Auswahl Akzeptieren"}, {"Button2", "Speichern"},
        {"Button3", QStringLiteral("l\u00f6schen")}, {"Button9", QStringLiteral("l\u00f6schen")},
        {"Button10", "akzeptieren"}, {"Button13", "akzeptieren"},
        {"Edit1", "Ergebnisse"}, {"Label1", "Ergebnisse :"},
        {"CheckListBox1", "CheckListBox1"}, {"ExportGrid", "ExportGrid"}};
    for (const auto& [name, expected] : names) {
        // Asked for as a plain QWidget because the table mixes buttons, an edit, a label, a list
        // and the grid.
        QWidget* w = Child<QWidget>(form, name);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr) << name;
        // The name read out is tidier than the caption: runs of blanks become one and the blank at
        // the end goes. Edit1 has no caption and takes that of the label beside it, without its
        // colon.
        EXPECT_EQ(a->text(QAccessible::Name), expected) << name;
    }
    // The buttons of equal caption tell their lists apart by their description.
    EXPECT_NE(Child<QPushButton>(form, "Button3")->accessibleDescription(),
              Child<QPushButton>(form, "Button4")->accessibleDescription());
}
