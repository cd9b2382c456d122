// The main window's grids as a user reads them: columns added by an analysis are 64
// pixels wide, and in the window's font a genotype heading ("Gtyp_" and four allele
// digits) fits in them, in the heading row and in the name row of each population;
// otherwise every column of the genotypic structure would read "Gtyp_1..." alike.
#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <gtest/gtest.h>

#include <optional>

#include "genotype_data/workspace.h"
#include "gui/text_table_model.h"
#include "gui/tform1.h"

namespace {

// The main window with the open dialog answered by a fixed file.
class FormMitDatei : public TForm1 {
public:
    explicit FormMitDatei(QString datei) : datei_(std::move(datei)) {}

protected:
    std::optional<QString> chooseFile() override { return datei_; }
    void showMessage(Meldung, const QString& text) override { ADD_FAILURE() << text.toStdString(); }
    void beep() override {}

private:
    QString datei_;
};

}  // namespace

TEST(GridTextFit, GenotypeHeadingsFitTheirColumns) {
    FormMitDatei f(QStringLiteral(DV_EXAMPLES "/kartoffel_linien.txt"));
    f.show();
    QApplication::processEvents();
    f.Genotypen1Click();
    dv::Workspace& ws = f.workspace();
    ws.CheckListBox1.checked.back() = 1;  // "Alle"
    f.CheckListBox1Click();
    f.genotypischeStruktur1Click();
    QApplication::processEvents();

    TextTableView* grid = f.grid(3);
    const TextTableModel* m = grid->textModel();
    ASSERT_GT(m->columnCount(), 100);
    QHeaderView* kopf = grid->horizontalHeader();
    const int kopfRand = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, kopf);
    const int zellRand = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);

    int geprueft = 0;
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString heading = m->headerData(c, Qt::Horizontal).toString();
        if (!heading.startsWith(QStringLiteral("Gtyp_"))) continue;
        ++geprueft;
        const int breite = kopf->sectionSize(c);
        EXPECT_LE(kopf->fontMetrics().horizontalAdvance(heading) + kopfRand, breite)
            << "heading " << heading.toStdString() << " is cut in its column of " << breite << " pixels";
        // Row 0 of the view is the name row of the first population, which repeats the headings.
        const QString zelle = m->data(m->index(0, c)).toString();
        EXPECT_LE(grid->fontMetrics().horizontalAdvance(zelle) + zellRand, breite)
            << "cell " << zelle.toStdString() << " is cut in its column of " << breite << " pixels";
        if (HasFailure()) break;
    }
    EXPECT_GT(geprueft, 100);
}
