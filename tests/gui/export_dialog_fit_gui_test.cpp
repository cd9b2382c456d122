// The export dialog as a user sees and uses it on a desktop whose font is wider than the
// form's: every button of page 1 shows its caption whole inside its column, and saving
// under a typed name (confirmed with Return) leaves nothing of the save dialog behind.
#include <QApplication>
#include <QFontMetrics>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "file_dialog_typing.h"
#include "gui/tform2.h"
#include "genotype_data/workspace.h"

using namespace dialog_typing;

namespace {

namespace fs = std::filesystem;

// A workspace whose do and Dj grids hold results (the other grids stay empty).
dv::Workspace WithDistanceAndDifferentiation() {
    dv::Workspace ws;
    dv::TextTable& d = ws.StringGrid8;
    d.setColCount(4);
    d.setRowCount(2);
    const char* distance[2][4] = {{"Paar", "Population_i", "Population_j", "Mittelwert"},
                                 {"1", "Nord", "S\xfc" "d", "0.30000"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) d.setCell(c, r, distance[r][c]);
    dv::TextTable& j = ws.StringGrid9;
    j.setColCount(3);
    j.setRowCount(3);
    const char* dj[3][3] = {{"Population", "L1", "L2"}, {"Nord", "0.10000", "0.20000"}, {"S\xfc" "d", "0.30000", "0.40000"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) j.setCell(c, r, dj[r][c]);
    return ws;
}

std::string FileContent(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(ExportDialogFit, ButtonsOfPageOneShowTheirCaptionsInsideTheirColumns) {
    dv::Workspace ws = WithDistanceAndDifferentiation();
    TForm2 form(ws);
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.isVisible(); }));
    QApplication::processEvents();

    // löschen / acceptButton of the allelic structure, genotypic structure, do and Dj.
    const int pairs[4][2] = {{3, 10}, {4, 11}, {8, 12}, {9, 13}};
    for (const auto& pair : pairs) {
        auto* clearButton = form.findChild<QPushButton*>(QStringLiteral("Button%1").arg(pair[0]));
        auto* acceptButton = form.findChild<QPushButton*>(QStringLiteral("Button%1").arg(pair[1]));
        ASSERT_NE(clearButton, nullptr);
        ASSERT_NE(acceptButton, nullptr);
        ASSERT_EQ(clearButton->parentWidget(), acceptButton->parentWidget());
        const QRect strip = acceptButton->parentWidget()->rect();
        for (QPushButton* b : {clearButton, acceptButton}) {
            const std::string name = b->objectName().toStdString();
            EXPECT_TRUE(strip.contains(b->geometry())) << name << " reaches beyond its column: button right edge "
                                                       << b->geometry().right() << ", column right edge " << strip.right();
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 6) << name << " cuts its caption";
        }
        EXPECT_LT(clearButton->geometry().right(), acceptButton->geometry().left()) << "the buttons overlap";
    }
}

// The dialog whose warning about cut names is answered "Speichern" (the headings
// "Population_i" and "Population_j" of do are cut); the save dialog is the real one.
class SavingAllTheSame : public TForm2 {
public:
    using TForm2::TForm2;
    int cutWarnings = 0;

protected:
    bool confirmCut(const QString&) override {
        ++cutWarnings;
        return true;
    }
};

TEST(ExportDialogFit, SavingUnderATypedNameLeavesNoCompletionListBehind) {
    const fs::path folder = fs::temp_directory_path() /
                            ("dv_export_fit_" + std::to_string(QCoreApplication::applicationPid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path target = folder / "abstand.txt";
    std::ofstream(target) << "alt\r\n";  // saving again under the name of an earlier export

    dv::Workspace ws = WithDistanceAndDifferentiation();
    SavingAllTheSame form(ws);
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.isVisible(); }));
    // Tick "Alle" in the do list and accept: four columns, "Speichern " enabled.
    QAbstractItemModel* checkList = form.checkListBox(6)->model();
    checkList->setData(checkList->index(checkList->rowCount() - 1, 0), Qt::Checked, Qt::CheckStateRole);
    auto* save = form.findChild<QPushButton*>("Button2");
    ASSERT_NE(save, nullptr);
    form.findChild<QPushButton*>("Button12")->click();
    ASSERT_TRUE(save->isEnabled());

    bool listSeen = false;
    QTimer::singleShot(0, &form, [&] { listSeen = TypeNameAndConfirm(QString::fromStdString(target.string())); });
    save->click();
    EXPECT_TRUE(listSeen) << "the completion list never showed";
    EXPECT_EQ(form.cutWarnings, 1);
    EXPECT_EQ(FileContent(target),
              "Paar        Population  Population  Mittelwert  \r\n"
              "1           Nord        S\xfc" "d         0.30000     \r\n");

    Settle();
    const QList<QWidget*> popups = VisiblePopups();
    EXPECT_TRUE(popups.isEmpty()) << popups.size() << " popup(s) still shown, first a "
                                  << (popups.isEmpty() ? "" : popups.first()->metaObject()->className());
    for (QWidget* w : popups) w->hide();
    std::error_code ec;
    fs::remove_all(folder, ec);
}
