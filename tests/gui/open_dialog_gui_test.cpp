// The open dialog of Datei > "Oeffnen" used as a user does: the file name typed into it,
// the completion list that pops up while typing, Return to confirm. Nothing of the dialog
// may stay on the screen afterwards, where it would cover the window and swallow a click.
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "file_dialog_typing.h"
#include "genotype_data/workspace.h"
#include "gui/tform1.h"

using namespace dialog_typing;

TEST(OpenDialog, TypedNameConfirmedWithReturnLeavesNoCompletionListBehind) {
    const QString file = QStringLiteral(DV_TEST_DATA "/main_window_drei_loci.txt");
    TForm1 f;
    f.show();
    ASSERT_TRUE(WaitFor([&] { return f.isVisible(); }));

    for (int reading = 1; reading <= 2; ++reading) {  // the first reading, and again with the dialog used before
        bool listSeen = false;
        QTimer::singleShot(0, &f, [&] { listSeen = TypeNameAndConfirm(file); });
        f.Genotypen1Click();
        EXPECT_TRUE(listSeen) << "reading " << reading << ": the completion list never showed";
        EXPECT_EQ(f.workspace().StringGrid1.colCount(), 6) << "reading " << reading;
        EXPECT_GT(f.workspace().StringGrid1.rowCount(), 1) << "reading " << reading;

        Settle();
        const QList<QWidget*> popups = VisiblePopups();
        EXPECT_TRUE(popups.isEmpty()) << "reading " << reading << ": " << popups.size() << " popup(s) still shown, first a "
                                      << (popups.isEmpty() ? "" : popups.first()->metaObject()->className());
        for (QWidget* w : popups) w->hide();
    }
}
