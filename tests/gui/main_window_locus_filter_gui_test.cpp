// The locus checklist of a file with many loci, used as a user does: typing into the
// filter beside it shows only the loci whose name holds the text, ticks set under a filter
// select exactly those loci, and the button "Alle" reaches the last entry at once. The
// checklist itself keeps every entry, its order and "Alle" at its end. Also the title bar,
// which names the open file.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QShortcut>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "find_named.h"
#include "genotype_data/workspace.h"
#include "gui/check_list_model.h"
#include "gui/tform1.h"

namespace {

const QString kThreeLoci = QStringLiteral(DV_TEST_DATA "/main_window_drei_loci.txt");
const QString kWrongMagicWord = QStringLiteral(DV_TEST_DATA "/main_window_falsche_kennung.txt");

class Window : public TForm1 {
public:
    std::vector<QString> messages;
    template <class T>
    T* find(const char* name) const {
        return FindNamed<T>(this, name);
    }
    QLineEdit* filter() const { return find<QLineEdit>("LociFilter"); }
    QToolButton* allButton() const { return find<QToolButton>("AlleSchalter"); }
    QAbstractItemModel* list() const { return find<QListView>("CheckListBox1")->model(); }
    // The entries the list shows, in order.
    QStringList shown() const {
        QStringList names;
        for (int r = 0; r < list()->rowCount(); ++r) names << list()->index(r, 0).data().toString();
        return names;
    }
    // The tick box of the entry shown with that name, toggled as its delegate does.
    void toggle(const QString& name) {
        const QStringList names = shown();
        const int row = static_cast<int>(names.indexOf(name));
        ASSERT_GE(row, 0) << name.toStdString();
        const QModelIndex i = list()->index(row, 0);
        const bool ticked = i.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        list()->setData(i, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    bool menusOpen() const { return find<QMenu>("GenStruktur1")->menuAction()->isEnabled(); }

protected:
    std::optional<QString> chooseFile() override { return std::nullopt; }
    void showMessage(MessageKind, const QString& text) override { messages.push_back(text); }
    void beep() override {}
};

// A genotype file of these loci, two populations of two samples.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QStringList& loci) {
    QByteArray text = "Dornaveltis\r\nViele Loci\r\n" + QByteArray::number(loci.size()) + "\r\n";
    for (const QString& l : loci) text += l.toLatin1() + "\r\n";
    QByteArray genotypes;
    for (int i = 0; i < loci.size(); ++i) genotypes += i % 2 ? " 1122" : " 1234";
    text += "Nord\r\n1     " + genotypes + "\r\n2     " + genotypes + "\r\n";
    text += "Ost\r\n3     " + genotypes + "\r\n4     " + genotypes + "\r\n";
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

const QStringList kLoci = {QStringLiteral("Eiche-01"), QStringLiteral("Buche-02"), QStringLiteral("Eiche-03"),
                           QStringLiteral("Ahorn-04"), QStringLiteral("eiche-05"), QStringLiteral("Buche-06")};

}  // namespace

TEST(LocusFilter, TypingShowsTheLociWhoseNameHoldsTheTextAndTheAllEntryAfterThem) {
    QTemporaryDir dir;
    Window f;
    f.openFile(WriteFile(dir, QStringLiteral("baeume.txt"), kLoci));
    QStringList all = kLoci;
    all << QStringLiteral("Alle");
    ASSERT_EQ(f.shown(), all);
    EXPECT_TRUE(f.filter()->text().isEmpty());

    struct Case {
        const char* typed;
        QStringList shown;
    };
    const std::vector<Case> cases = {
        {"Eiche", {"Eiche-01", "Eiche-03", "eiche-05", "Alle"}},  // in any case, in file order
        {"-0", {"Eiche-01", "Buche-02", "Eiche-03", "Ahorn-04", "eiche-05", "Buche-06", "Alle"}},
        {"buche-06", {"Buche-06", "Alle"}},
        {"alle", {"Alle"}},  // "Alle" is no locus, and shown once
        {"Kiefer", {"Alle"}},
        {"", all},
    };
    for (const Case& c : cases) {
        f.filter()->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(f.shown(), c.shown) << c.typed;
    }
    // The checklist itself keeps every entry in its order, "Alle" last.
    f.filter()->setText(QStringLiteral("Buche"));
    std::vector<std::string> entries(kLoci.size());
    for (int i = 0; i < kLoci.size(); ++i) entries[static_cast<size_t>(i)] = kLoci[i].toStdString();
    entries.push_back("Alle");
    EXPECT_EQ(f.workspace().CheckListBox1.items, entries);
}

TEST(LocusFilter, TicksUnderAFilterSelectTheirLociAndStayWhenTheFilterChanges) {
    QTemporaryDir dir;
    Window f;
    f.openFile(WriteFile(dir, QStringLiteral("baeume.txt"), kLoci));
    f.filter()->setText(QStringLiteral("Buche"));
    f.toggle(QStringLiteral("Buche-06"));
    f.filter()->setText(QStringLiteral("Ahorn"));
    f.toggle(QStringLiteral("Ahorn-04"));
    EXPECT_TRUE(f.menusOpen());
    // Loci 4 and 6 of six, in file order: sample-table columns 3 + index.
    const dv::Workspace& ws = f.workspace();
    EXPECT_EQ(ws.AuswahlAnzahl, 2);
    ASSERT_EQ(ws.AuswahlLoci.size(), 3u);
    EXPECT_EQ(ws.AuswahlLoci[1].k, 1);
    EXPECT_EQ(ws.AuswahlLoci[1].c, 6);
    EXPECT_EQ(ws.AuswahlLoci[2].k, 2);
    EXPECT_EQ(ws.AuswahlLoci[2].c, 8);
    EXPECT_EQ(ws.CheckListBox1.checked, (std::vector<char>{0, 0, 0, 1, 0, 1, 0}));
    // Without the filter every entry is back, with its tick.
    f.filter()->clear();
    for (int r = 0; r < f.list()->rowCount(); ++r)
        EXPECT_EQ(f.list()->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked, r == 3 || r == 5) << r;
    // Unticking the last ticked locus under a filter closes the menus again.
    f.filter()->setText(QStringLiteral("04"));
    f.toggle(QStringLiteral("Ahorn-04"));
    f.filter()->setText(QStringLiteral("06"));
    f.toggle(QStringLiteral("Buche-06"));
    EXPECT_FALSE(f.menusOpen());
    EXPECT_EQ(f.workspace().AuswahlAnzahl, 0);
}

TEST(LocusFilter, AllButtonTicksTheLastEntryAsItsTickBoxDoes) {
    QTemporaryDir dir;
    Window f;
    EXPECT_FALSE(f.allButton()->isEnabled());  // no file, no list
    f.openFile(WriteFile(dir, QStringLiteral("baeume.txt"), kLoci));
    ASSERT_TRUE(f.allButton()->isEnabled());
    EXPECT_FALSE(f.allButton()->isChecked());
    f.filter()->setText(QStringLiteral("Eiche"));
    f.allButton()->click();
    // Every locus, also those the filter hides, in file order.
    const dv::Workspace& ws = f.workspace();
    EXPECT_EQ(ws.CheckListBox1.checked, std::vector<char>(7, 1));
    EXPECT_EQ(ws.AuswahlAnzahl, 6);
    ASSERT_EQ(ws.AuswahlLoci.size(), 7u);
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(ws.AuswahlLoci[static_cast<size_t>(k)].c, k + 2) << k;
    EXPECT_TRUE(f.menusOpen());
    EXPECT_TRUE(f.allButton()->isChecked());
    EXPECT_EQ(f.list()->index(f.list()->rowCount() - 1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // Unticked, the loci stay ticked, as after a click on "Alle" itself.
    f.allButton()->click();
    EXPECT_FALSE(f.allButton()->isChecked());
    EXPECT_EQ(ws.CheckListBox1.checked, (std::vector<char>{1, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(ws.AuswahlAnzahl, 6);
    // A tick box of "Alle" clicked in the list is shown on the button.
    f.filter()->clear();
    f.toggle(QStringLiteral("Alle"));
    EXPECT_TRUE(f.allButton()->isChecked());
}

TEST(LocusFilter, ANewFileIsShownWholeAndUnticked) {
    QTemporaryDir dir;
    Window f;
    f.openFile(WriteFile(dir, QStringLiteral("baeume.txt"), kLoci));
    f.filter()->setText(QStringLiteral("Eiche"));
    f.allButton()->click();
    f.openFile(kThreeLoci);
    EXPECT_TRUE(f.filter()->text().isEmpty());
    EXPECT_EQ(f.shown(), (QStringList{"Locus-A", "Locus-B", "Locus-C", "Alle"}));
    EXPECT_FALSE(f.allButton()->isChecked());
    f.allButton()->click();
    EXPECT_EQ(f.workspace().AuswahlAnzahl, 3);
}

TEST(LocusFilter, CtrlFGoesToTheFilterOnTheFirstPage) {
    QTemporaryDir dir;
    Window f;
    f.show();
    f.openFile(WriteFile(dir, QStringLiteral("baeume.txt"), kLoci));
    auto* notebook = f.find<QTabWidget>("TabbedNotebook1");
    notebook->setCurrentIndex(1);
    QShortcut* find = f.find<QShortcut>("SuchenTaste");
    ASSERT_EQ(find->key(), QKeySequence(QKeySequence::Find));
    emit find->activated();
    EXPECT_EQ(notebook->tabText(notebook->currentIndex()), QStringLiteral("Allgemein"));
    EXPECT_TRUE(f.filter()->isVisible());
    f.close();
}

TEST(TitleBar, NamesTheOpenFileAndOnlyTheProgramBeforeAny) {
    QTemporaryDir dir;
    Window f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Dornaveltis"));
    const QString first = WriteFile(dir, QStringLiteral("kartoffel_linien.txt"), kLoci);
    f.openFile(first);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Dornaveltis \u2013 kartoffel_linien.txt"));
    f.openFile(kThreeLoci);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Dornaveltis \u2013 main_window_drei_loci.txt"));
    // A file that is no genotype file changes nothing: the file read last stays named.
    f.openFile(kWrongMagicWord);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Dornaveltis \u2013 main_window_drei_loci.txt"));
    // The title follows the status bar's file also when a file is given with a relative path.
    const QString relative = QDir::current().relativeFilePath(first);
    f.openFile(relative);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Dornaveltis \u2013 kartoffel_linien.txt"));
}
