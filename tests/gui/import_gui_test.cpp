// Datei > "Importieren..." and "Speichern unter..." driven as a user would, with the
// dialogs replaced by recorders: an import shows exactly the tables of its converted
// file, reports every warning once, and a failed import leaves the open data alone.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "genotype_data/reader.h"
#include "genotype_data/workspace.h"
#include "gui/import_dialog.h"
#include "gui/tform1.h"
#include "import/import.h"

namespace {

namespace fs = std::filesystem;

// DV_TEST_DATA must expand to a string literal, since it is joined to the file name at compile
// time. kVcfMap belongs to kVcf, and kThreeLoci is in the program's own format.
const QString kVcf = QStringLiteral(DV_TEST_DATA "/import/tetraploid.vcf");
const QString kVcfMap = QStringLiteral(DV_TEST_DATA "/import/tetraploid.popmap");
const QString kDiploid = QStringLiteral(DV_TEST_DATA "/import/diploid.vcf");
const QString kThreeLoci = QStringLiteral(DV_TEST_DATA "/main_window_drei_loci.txt");

// The main window with its dialog hooks overridden, so that nothing waits for an answer: the hooks
// take their answers from queues filled beforehand and store what would have been shown. Messages
// are only recorded here, because some tests expect them; a test that expects none has to check
// that the list is empty.
class ImportForm : public TForm1 {
public:
    // One answer is used up per call, first in, first out. An empty queue answers nullopt, the
    // same as a queued nullopt.
    std::deque<std::optional<ImportRequest>> imports;
    std::deque<std::optional<QString>> targets;
    std::vector<QString> messages, reports, legends;

    // Queues the request before the click, because the click handler asks chooseImport for it. The
    // format stays nullopt, so it is left to be recognised from the file.
    void importFile(const QString& file, const QString& popmap = {}) {
        imports.push_back(ImportRequest{file, std::nullopt, popmap, false});
        Import1Click();
    }
    // Returns null if no action below the window has exactly this object name.
    QAction* action(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

protected:
    std::optional<ImportRequest> chooseImport() override {
        if (imports.empty()) return std::nullopt;
        auto r = imports.front();
        imports.pop_front();
        return r;
    }
    std::optional<QString> chooseSaveFile(const QString&) override {
        if (targets.empty()) return std::nullopt;
        auto z = targets.front();
        targets.pop_front();
        return z;
    }
    // The same file each time, so Genotypen1Click needs no queued answer.
    std::optional<QString> chooseFile() override { return kThreeLoci; }
    void showMessage(MessageKind, const QString& text) override { messages.push_back(text); }
    void showImportReport(const QString& text, const QString& legend) override {
        reports.push_back(text);
        legends.push_back(legend);
    }
    void beep() override {}
};

// Copies a table into rows of cells, so that two tables compare with == and a copy outlasts later
// changes to the table. The result is indexed row first, while cell() takes the column first:
// z[1][0] is cell(0, 1).
std::vector<std::vector<std::string>> Cells(const dv::TextTable& t) {
    std::vector<std::vector<std::string>> z(static_cast<size_t>(t.rowCount()));
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < t.colCount(); ++c) z[static_cast<size_t>(r)].emplace_back(t.cell(c, r));
    return z;
}

// Binary mode keeps the line ends as they are on disk, which a comparison byte for byte needs. A
// file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ImportWindow, FileMenuKeepsItsItemsAndAddsImportAndSaveAs) {
    ImportForm f;
    QMenu* fileMenu = f.findChild<QMenu*>("Datei1");
    ASSERT_NE(fileMenu, nullptr);
    QStringList texts;
    // Separators become "-", so their places are compared too; items after the fifth are left
    // open.
    for (QAction* a : fileMenu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts.mid(0, 5), (QStringList{"Oeffnen", "Exportieren", "-", "Importieren...", "Speichern unter..."}));
    EXPECT_FALSE(f.action("SpeichernUnter1")->isEnabled());
}

TEST(ImportWindow, ImportShowsTheTablesOfItsConvertedFileAndSavesIt) {
    ImportForm f;
    f.importFile(kVcf, kVcfMap);
    ASSERT_TRUE(f.messages.empty()) << f.messages.front().toStdString();
    ASSERT_EQ(f.reports.size(), 1u);

    // The expected tables come from the same conversion done without the window, with the same
    // file, map and options, then read into a workspace of its own.
    const dv::import::Imported im =
        dv::import::ImportFile(kVcf.toStdString(), {std::nullopt, kVcfMap.toStdString(), false});
    dv::Workspace ws;
    ASSERT_EQ(dv::ReadGenotypeText(ws, im.ownBytes, "x"), dv::ReadResult::Read);
    EXPECT_EQ(Cells(f.workspace().StringGrid1), Cells(ws.StringGrid1));
    EXPECT_EQ(Cells(f.workspace().StringGrid2), Cells(ws.StringGrid2));
    // A fixed value, because the comparisons above would also hold if both sides were empty.
    EXPECT_EQ(f.workspace().StringGrid2.cell(0, 1), "Agria");
    EXPECT_TRUE(f.workspace().viewState.panel3Visible);

    // Each warning once, in German, and the legend on request.
    ASSERT_EQ(im.warningMessages.size(), 2u);
    for (const dv::import::Message& w : im.warningMessages) {
        const QString german = ImportMessageText(w);
        // A count of exactly 1 catches a warning that is missing as well as one reported twice.
        EXPECT_EQ(f.reports[0].count(german), 1) << german.toStdString();
        EXPECT_FALSE(f.reports[0].contains(QString::fromUtf8(dv::import::English(w)))) << german.toStdString();
    }
    EXPECT_TRUE(f.reports[0].contains(QStringLiteral("Genotyp(en) mit einer anderen Anzahl Allele als vier")))
        << f.reports[0].toStdString();
    EXPECT_TRUE(f.legends[0].startsWith("Locus\tCode\tAllel\nsnp1\t1\tA\n"));

    ASSERT_TRUE(f.action("SpeichernUnter1")->isEnabled());
    const fs::path target = fs::path(::testing::TempDir()) / "dv_import_gespeichert.txt";
    // Queued before the click; otherwise chooseSaveFile would answer nullopt and no file would be
    // chosen.
    f.targets.push_back(QString::fromStdString(target.string()));
    f.SaveAs1Click();
    EXPECT_EQ(ReadAll(target), im.ownBytes);
    fs::remove(target);

    // A file opened with Oeffnen is no import: nothing to save as.
    f.Genotypen1Click();
    EXPECT_FALSE(f.action("SpeichernUnter1")->isEnabled());
}

TEST(ImportWindow, FailedImportLeavesTheOpenDataAsTheyWere) {
    ImportForm f;
    f.Genotypen1Click();
    // Copies taken before the imports, so the failures below cannot change what they are compared
    // with.
    const auto samples = Cells(f.workspace().StringGrid1);
    const auto pops = Cells(f.workspace().StringGrid2);
    const std::string status = f.workspace().viewState.statusPath;

    f.importFile(kDiploid);
    f.importFile(kVcf, QStringLiteral(DV_TEST_DATA "/import/dosage_markers.popmap"));
    // A file of the own format with a population map: the options do not fit.
    f.importFile(kThreeLoci, QStringLiteral(DV_TEST_DATA "/import/dosage_markers.popmap"));
    // Stops the test here if the count is off, since the checks below index the messages in the
    // order of the three imports.
    ASSERT_EQ(f.messages.size(), 3u);
    // In German, with the file first.
    EXPECT_EQ(f.messages[0], kDiploid + QStringLiteral(": die Datei enth\u00e4lt keine tetraploiden Genotypen (kein GT "
                                                       "hat vier Allele); ist sie diploid?"));
    // Only the beginning is compared; what follows the colon is left open.
    EXPECT_TRUE(f.messages[1].startsWith(QStringLiteral(DV_TEST_DATA "/import/dosage_markers.popmap: der "
                                                        "Populationskarte fehlen 3 Probe(n) von tetraploid.vcf: ")))
        << f.messages[1].toStdString();
    EXPECT_EQ(f.messages[2], QStringLiteral("eine Populationskarte gilt nur f\u00fcr importierte Dateien, die Datei "
                                            "wird als Genotypdatei (eigenes Format) gelesen"));
    EXPECT_TRUE(f.reports.empty());
    EXPECT_EQ(Cells(f.workspace().StringGrid1), samples);
    EXPECT_EQ(Cells(f.workspace().StringGrid2), pops);
    EXPECT_EQ(f.workspace().viewState.statusPath, status);
    EXPECT_FALSE(f.action("SpeichernUnter1")->isEnabled());
    // No override cursor may remain set after a failed import.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ImportWindow, LegendOfADosageMatrixNamesTheAllelesInGerman) {
    ImportForm f;
    f.importFile(QStringLiteral(DV_TEST_DATA "/import/dosage_markers.tsv"));
    ASSERT_TRUE(f.messages.empty()) << f.messages.front().toStdString();
    ASSERT_EQ(f.legends.size(), 1u);
    // Skipping empty parts drops the piece after a final newline.
    const QStringList lines = f.legends[0].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "Locus\tCode\tAllel");
    const QString locus = lines[1].section(QLatin1Char('\t'), 0, 0);
    EXPECT_EQ(lines[1], locus + QStringLiteral("\t1\tnicht gez\u00e4hlt"));
    EXPECT_EQ(lines[2], locus + QStringLiteral("\t2\tgez\u00e4hlt"));
    EXPECT_FALSE(f.legends[0].contains(QStringLiteral("counted")));
}

TEST(ImportWindow, DialogRecognisesTheFormatAndOffersRowsOnlyForDosage) {
    ImportDialog d;
    auto* rows = d.findChild<QCheckBox*>("ImportSamplesInRows");
    auto* format = d.findChild<QComboBox*>("ImportFormat");
    ASSERT_TRUE(rows && format);
    struct Case {
        QString file;
        QString caption;
        bool rowsEnabled;
    };
    // The order matters, as one dialog takes all the files in turn: the dosage matrix comes
    // second, so the GenoDive file after it shows that the box is disabled again.
    const Case cases[] = {
        {kVcf, "VCF/BCF", false},
        {QStringLiteral(DV_TEST_DATA "/import/dosage_markers.tsv"), "SNP-Dosis-Matrix", true},
        {QStringLiteral(DV_TEST_DATA "/import/genodive.txt"), "GenoDive", false},
        {QStringLiteral(DV_TEST_DATA "/import/spagedi.txt"), "SPAGeDi", false},
        {kThreeLoci, "Genotypdatei (eigenes Format)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        d.setFile(c.file);
        EXPECT_EQ(d.recognised(), c.caption);
        EXPECT_EQ(rows->isEnabled(), c.rowsEnabled);
    }
    // Read as a dosage matrix whatever was recognised.
    format->setCurrentText("SNP-Dosis-Matrix");
    // The last file set was kThreeLoci, for which the box was disabled, so the choice of format
    // alone has enabled it.
    EXPECT_TRUE(rows->isEnabled());
    rows->setChecked(true);
    // The request must carry the format chosen by hand, not the one recognised from the file.
    const ImportRequest r = d.request();
    EXPECT_EQ(r.from, dv::import::SourceFormat::Dosage);
    EXPECT_TRUE(r.samplesInRows);
}

}  // namespace
