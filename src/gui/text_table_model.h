#pragma once
// A Qt table model and view over a core text table (dv::TextTable), so that a grid of
// 20 million genotype cells costs nothing beyond the table itself: the view asks only
// for the cells it paints.
//
// Row 0 of the table is the heading row and becomes the horizontal header; with a
// heading column, column 0 becomes the vertical header and cell (0, 0) the corner.
// Further fixed columns (the sample table has three) stay ordinary cells drawn in the
// header colour. Texts are Windows-1252 bytes in the table and QStrings on the screen.
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QString>
#include <QTableView>

#include <string>
#include <string_view>

namespace dv { class TextTable; }

// Windows-1252 bytes to a QString and back (unrepresentable characters become '?').
QString DecodeText(std::string_view bytes);
std::string EncodeText(const QString& text);

class TextTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // headingColumn: column 0 of the table is shown as the vertical header.
    // shadedColumns: that many further columns are fixed columns drawn in the header colour.
    TextTableModel(dv::TextTable* table, bool headingColumn, int shadedColumns = 0, QObject* parent = nullptr);

    dv::TextTable* table() const { return table_; }
    bool headingColumn() const { return headingColumn_; }

    // The table was changed behind the model's back (an operation of the core ran):
    // the views forget what they knew and read the table afresh.
    void refresh();

    // In editable mode the user may change cells (the export grid); otherwise read-only.
    void setEditable(bool editable);
    bool isEditable() const { return editable_; }

    // Table column / row of a model column / row.
    int tableColumn(int modelColumn) const { return modelColumn + (headingColumn_ ? 1 : 0); }
    int tableRow(int modelRow) const { return modelRow + 1; }

    // Text of cell (0, 0) when column 0 is the vertical header, else empty.
    QString cornerText() const;

    // Moves a whole column (row) of the table with its cells, as dragging a heading does;
    // the arguments are model columns (rows).
    void moveColumn(int fromModelColumn, int toModelColumn);
    void moveRow(int fromModelRow, int toModelRow);

    void setShadeColor(const QColor& c) { shade_ = c; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void snapshotCounts();

    dv::TextTable* table_;
    bool headingColumn_;
    int shadedColumns_;
    bool editable_ = false;
    // The counts as the views last learnt them; the table may change before refresh().
    int rows_ = 0;
    int cols_ = 0;
    QColor shade_;
};

// The grid: a table view over a TextTableModel with the look and behaviour of the
// program's grids: 24-pixel rows, columns 64 pixels wide unless set otherwise, grid
// lines, range selection, columns resizable by dragging, optionally rows and columns
// movable by dragging their headings (the cells of the table move with them).
// Column widths survive a refresh of the model, as a grid keeps its column widths
// when its column count changes.
class TextTableView : public QTableView {
    Q_OBJECT
public:
    explicit TextTableView(QWidget* parent = nullptr);

    void setTextModel(TextTableModel* model);
    TextTableModel* textModel() const { return model_; }

    // Width of a table column (0 is the heading column when there is one).
    void setTableColumnWidth(int tableColumn, int width);
    // Rows and columns may be reordered by dragging their headings.
    void setMovable(bool movable);

    // Calls the model's refresh() and puts the remembered column widths back.
    void refresh();

    // The heading column and the first n model columns stay in place while the other
    // columns scroll sideways (the sample table keeps "Zeile", "Population" and "Probe"
    // in view): a second view over the same model lies over the left edge.
    void setFrozenColumns(int n);
    // The view over the frozen columns (null when none are frozen).
    QTableView* frozenView() const { return frozen_; }

    // Sizes the heading column and the columns to their texts (headings included), at
    // least the default width of 64 and at most maxWidth pixels; a label column of long
    // population names stops at the limit, a numeric column fits the texts of the
    // decimals it was filled with. Looks at no more than the first 500 rows and 300
    // columns, so that it stays quick on any grid.
    void fitColumnsToContents(int maxWidth = 240);
    // One column sized to its texts, between minWidth and maxWidth pixels.
    void fitColumnToContents(int modelColumn, int minWidth, int maxWidth = 240);

    // The selected cells as TSV (UTF-8 texts, escaped as the tool's TSV escapes them):
    // the block from the first to the last selected row and column, a cell outside the
    // selection empty. Empty when nothing is selected.
    QString selectionAsTsv() const;
    // Puts selectionAsTsv() on the clipboard (Ctrl+C).
    void copySelection();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyWidths();
    void updateFrozen();
    // Width of the widest text of a column (heading and the first rows) plus a margin.
    int textWidth(int modelColumn) const;
    void onColumnMoved(int logical, int oldVisual, int newVisual);
    void onRowMoved(int logical, int oldVisual, int newVisual);

    TextTableModel* model_ = nullptr;
    QHash<int, int> widths_;  // model column -> width, where it differs from the default
    int headingWidth_ = 64;   // minimum width of the vertical header (the heading column)
    bool applying_ = false;
    QTableView* frozen_ = nullptr;
    int frozenColumns_ = 0;
};
