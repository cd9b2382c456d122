// Where the file dialogs start, as a user sees it: in the folder of the data file open in
// the window; while none is open, in the folder used last; never in the folder the program
// was started from.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "file_dialog_typing.h"
#include "genotype_data/workspace.h"
#include "gui/import_dialog.h"
#include "gui/plot_window.h"
#include "gui/start_folder.h"
#include "gui/tform1.h"
#include "gui/tform2.h"

using namespace dialog_typing;

namespace {

const QString kThreeLoci = QStringLiteral(DV_TEST_DATA "/main_window_drei_loci.txt");
const QString kVcf = QStringLiteral(DV_EXAMPLES "/kartoffel_sorten.vcf");

// The main window with its messages recorded and an import chosen without its dialog.
class Window : public TForm1 {
public:
    std::optional<ImportRequest> nextImport;
    QStringList messages;

protected:
    std::optional<ImportRequest> chooseImport() override { return nextImport; }
    void showImportReport(const QString&, const QString&) override {}
    void showMessage(MessageKind, const QString& text) override { messages << text; }
};

// What the next modal dialog shows when it opens (read by `look`); then it is cancelled.
template <class Dialog>
void CancelNextDialog(const std::function<void(Dialog*)>& look) {
    QTimer::singleShot(0, [look] {
        Dialog* dialog = nullptr;
        if (!WaitFor([&] {
                dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
                return dialog && dialog->isVisible();
            })) {
            ADD_FAILURE() << "no dialog opened";
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
            return;
        }
        look(dialog);
        dialog->reject();
    });
}

// Every file dialog goes where the one before went, unless it is told otherwise: each
// check starts from the folder the tests were started from.
void ForgetLastDialogFolder() { QFileDialog().setDirectory(QDir::currentPath()); }

// The folder the next file dialog opens in.
std::string FolderOfNextFileDialog(const std::function<void()>& open) {
    ForgetLastDialogFolder();
    QString folder;
    CancelNextDialog<QFileDialog>([&](QFileDialog* d) { folder = d->directory().absolutePath(); });
    open();
    return folder.toStdString();
}

// A copy of the three-locus file in a folder of its own (not the one the tests run in).
struct DataFolder {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("drei_loci.txt"));
    DataFolder() { EXPECT_TRUE(QFile::copy(kThreeLoci, file)); }
    QString path() const { return QDir(dir.path()).absolutePath(); }
};

void OpenWithAllLoci(Window& f, const QString& file) {
    f.openFile(file);
    f.workspace().CheckListBox1.checked.back() = 1;
    f.CheckListBox1Click();
}

}  // namespace

TEST(StartFolder, DataFileFirstThenTheFolderUsedLastThenHome) {
    QSettings().clear();
    DataFolder data;
    QTemporaryDir used;
    SetOpenDataFile(QString());
    EXPECT_EQ(StartFolder(), QDir::homePath());
    RememberFolderOf(QDir(used.path()).filePath(QStringLiteral("x.txt")));
    EXPECT_EQ(StartFolder(), QDir(used.path()).absolutePath());
    // Each kind of dialog may keep a folder of its own.
    EXPECT_EQ(StartFolder(QStringLiteral("dateien/exportordner")), QDir::homePath());
    SetOpenDataFile(data.file);
    EXPECT_EQ(StartFolder(), data.path());
    EXPECT_EQ(StartFolder(QStringLiteral("dateien/exportordner")), data.path());
    // A name without a folder is placed in the start folder; a full path stays.
    EXPECT_EQ(StartPath(QStringLiteral("heatmap.svg")), QDir(data.path()).filePath(QStringLiteral("heatmap.svg")));
    EXPECT_EQ(StartPath(QStringLiteral("/elsewhere/a.txt")), QStringLiteral("/elsewhere/a.txt"));
    EXPECT_EQ(StartPath(), data.path());
    // Beside a file chosen with it (the population map beside the file imported).
    EXPECT_EQ(StartPath(QString(), QDir(used.path()).filePath(QStringLiteral("sorten.vcf"))),
              QDir(used.path()).absolutePath());
    // A folder that no longer exists is passed over.
    SetOpenDataFile(QStringLiteral("/no/such/folder/file.txt"));
    EXPECT_EQ(StartFolder(), QDir(used.path()).absolutePath());
    SetOpenDataFile(QString());
    QSettings().clear();
}

TEST(StartFolder, EveryFileDialogOfTheWindowStartsInTheFolderOfTheOpenFile) {
    QSettings().clear();
    ASSERT_NE(QDir::currentPath(), QDir::homePath());  // else the test could not tell them apart
    Window f;
    f.show();
    // No file yet, no folder remembered: the home folder, not the folder started from.
    EXPECT_EQ(FolderOfNextFileDialog([&] { f.Genotypen1Click(); }), QDir::homePath().toStdString());

    DataFolder data;
    OpenWithAllLoci(f, data.file);
    ASSERT_TRUE(f.workspace().viewState.panel3Visible);
    EXPECT_EQ(FolderOfNextFileDialog([&] { f.Genotypen1Click(); }), data.path().toStdString());
    // Datei > Ergebnis speichern... (with a result in front).
    f.GenAbstanddo1Click();
    EXPECT_EQ(FolderOfNextFileDialog([&] { f.SaveResult1Click(); }), data.path().toStdString());
    // The export dialog's save dialog.
    f.Exportieren1Click();
    ASSERT_NE(f.exportDialog(), nullptr);
    EXPECT_EQ(FolderOfNextFileDialog([&] { f.exportDialog()->Button2Click(); }), data.path().toStdString());
    // The plot's save dialog offers a name in that folder.
    f.showPlot(TForm1::Heatmap);
    ASSERT_NE(f.plotWindow(TForm1::Heatmap), nullptr);
    QString offered;
    CancelNextDialog<PlotSaveDialog>([&](PlotSaveDialog* d) { offered = d->fileName(); });
    f.plotWindow(TForm1::Heatmap)->saveToFile();
    EXPECT_EQ(QFileInfo(offered).absolutePath().toStdString(), data.path().toStdString());
    f.close();
    QSettings().clear();
}

TEST(StartFolder, ImportDialogAndSaveAsStartBesideTheData) {
    QSettings().clear();
    DataFolder data;
    Window f;
    f.show();
    f.openFile(data.file);
    // The import dialog's choosers: the file in the data's folder; the population map
    // beside the file to be imported.
    {
        ImportDialog dialog(&f);
        auto* fileButton = dialog.findChild<QPushButton*>("ImportFileButton");
        auto* popmapButton = dialog.findChild<QPushButton*>("ImportPopmapButton");
        ASSERT_TRUE(fileButton && popmapButton);
        EXPECT_EQ(FolderOfNextFileDialog([&] { fileButton->click(); }), data.path().toStdString());
        dialog.setFile(kVcf);
        EXPECT_EQ(FolderOfNextFileDialog([&] { popmapButton->click(); }), QFileInfo(kVcf).absolutePath().toStdString());
    }
    // After an import, "Speichern unter..." offers the converted file beside the file imported.
    ImportRequest vcf;
    vcf.file = kVcf;
    f.nextImport = vcf;
    f.Import1Click();
    ASSERT_TRUE(f.messages.isEmpty()) << f.messages.join('\n').toStdString();
    QString folder;
    QStringList offered;
    ForgetLastDialogFolder();
    CancelNextDialog<QFileDialog>([&](QFileDialog* d) {
        folder = d->directory().absolutePath();
        offered = d->selectedFiles();
    });
    f.SaveAs1Click();
    EXPECT_EQ(folder.toStdString(), QFileInfo(kVcf).absolutePath().toStdString());
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(QFileInfo(offered.front()).fileName(), QStringLiteral("kartoffel_sorten.txt"));
    // The folder of the file imported is remembered for the next start.
    EXPECT_EQ(QSettings().value(QStringLiteral("dateien/ordner")).toString(), QFileInfo(kVcf).absolutePath());
    f.close();
    QSettings().clear();
}
