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
class FormWithFile : public TForm1 {
public:
    explicit FormWithFile(QString file) : file_(std::move(file)) {}

protected:
    std::optional<QString> chooseFile() override { return file_; }
    void showMessage(MessageKind, const QString& text) override { ADD_FAILURE() << text.toStdString(); }
    void beep() override {}

private:
    QString file_;
};

}  // namespace

TEST(GridTextFit, GenotypeHeadingsFitTheirColumns) {
    FormWithFile f(QStringLiteral(DV_EXAMPLES "/kartoffel_linien.txt"));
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
    QHeaderView* header = grid->horizontalHeader();
    const int headerMargin = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int cellMargin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);

    int columnsChecked = 0;
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString heading = m->headerData(c, Qt::Horizontal).toString();
        if (!heading.startsWith(QStringLiteral("Gtyp_"))) continue;
        ++columnsChecked;
        const int shownWidth = header->sectionSize(c);
        EXPECT_LE(header->fontMetrics().horizontalAdvance(heading) + headerMargin, shownWidth)
            << "heading " << heading.toStdString() << " is cut in its column of " << shownWidth << " pixels";
        // Row 0 of the view is the name row of the first population, which repeats the headings.
        const QString cellText = m->data(m->index(0, c)).toString();
        EXPECT_LE(grid->fontMetrics().horizontalAdvance(cellText) + cellMargin, shownWidth)
            << "cell " << cellText.toStdString() << " is cut in its column of " << shownWidth << " pixels";
        if (HasFailure()) break;
    }
    EXPECT_GT(columnsChecked, 100);
}
