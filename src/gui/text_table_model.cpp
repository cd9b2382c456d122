/*
 * Shows a byte-based text table in a Qt grid and writes edits, column moves and row moves back to
 * it. The model turns the table's first row, and on request its first column, into headings, and
 * converts cells between Windows-1252 bytes and QString as they are read or set. The view keeps
 * the column widths that differ from the default in widths_ and puts them back after every model
 * reset; applying_ marks the resizes the view makes itself. A second view over the first columns
 * can stay in place while the grid scrolls sideways. After rows or columns are added to or removed
 * from the table, refresh() must be called.
 */
#include "gui/text_table_model.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QEvent>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStyleOptionHeader>
#include <QStylePainter>

#include <algorithm>
#include <array>
#include <vector>

#include "export/text_encoding.h"
#include "genotype_data/text_table.h"

namespace {

// The 256 characters of the Windows-1252 code page, decoded once; a cell is then
// decoded byte by byte without a converter per cell.
const std::array<char16_t, 256>& CodePage() {
    // A function-local static is built on the first call and shared by all later ones.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        QStringDecoder decoder("windows-1252");
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            QString s = decoder.isValid() ? decoder.decode(QByteArrayView(&byte, 1)) : QString();
            if (decoder.isValid() && decoder.hasError()) {
                // The decoder is reused for the next byte, so an error must not carry over into
                // it.
                decoder.resetState();
                s.clear();
            }
            // Bytes the code page leaves undefined (and any converter failure) stand for themselves.
            t[b] = s.size() == 1 ? s.at(0).unicode() : static_cast<char16_t>(b);
        }
        return t;
    }();
    return table;
}

}  // namespace

// Each byte gives exactly one character, so the result is sized beforehand and filled in place.
QString DecodeText(std::string_view bytes) {
    const auto& cp = CodePage();
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* d = out.data();
    // The cast to unsigned char matters: where char is signed, a byte such as 0xE4 would otherwise
    // be a negative index.
    for (size_t i = 0; i < bytes.size(); ++i) d[i] = QChar(cp[static_cast<unsigned char>(bytes[i])]);
    return out;
}

// Takes the converter's result only if it reports no error and DecodeText turns the bytes back
// into the same text. Otherwise the text goes through the inverse table, where a byte that stands
// for itself finds its way back: a character U+0081 that came from byte 0x81 becomes 0x81 again.
std::string EncodeText(const QString& text) {
    QStringEncoder encoder("windows-1252");
    if (encoder.isValid()) {
        QByteArray bytes = encoder.encode(text);
        if (!encoder.hasError() && DecodeText(std::string_view(bytes.constData(), bytes.size())) == text)
            return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    // Character by character through the inverse of the code page; what it cannot hold becomes '?'.
    static const QHash<char16_t, char> inverse = [] {
        QHash<char16_t, char> h;
        const auto& cp = CodePage();
        // Counting down lets the lowest byte win should two bytes share a character, because a
        // later insert replaces the earlier one.
        for (int b = 255; b >= 0; --b) h.insert(cp[b], static_cast<char>(b));
        return h;
    }();
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    // Works on UTF-16 units, so a character stored as a surrogate pair becomes two question marks.
    for (QChar c : text) out += inverse.value(c.unicode(), '?');
    return out;
}

// ---------------------------------------------------------------------------

TextTableModel::TextTableModel(dv::TextTable* table, bool headingColumn, int shadedColumns, QObject* parent)
    : QAbstractTableModel(parent), table_(table), headingColumn_(headingColumn), shadedColumns_(shadedColumns) {
    snapshotCounts();
}

// Copies the table's size without its heading row and, if there is one, its heading column: 11
// rows by 5 columns with a heading column give 10 by 4. An empty table gives 0, not -1. The view
// is told these copies rather than the live counts, so its idea of the size changes only inside a
// reset.
void TextTableModel::snapshotCounts() {
    rows_ = std::max(0, table_->rowCount() - 1);
    cols_ = std::max(0, table_->colCount() - (headingColumn_ ? 1 : 0));
}

// The counts change between the two reset calls, as Qt requires. The view listens to both signals:
// the first sets applying_, the second runs applyWidths, which clears it.
void TextTableModel::refresh() {
    beginResetModel();
    snapshotCounts();
    endResetModel();
}

void TextTableModel::setEditable(bool editable) {
    if (editable_ == editable) return;
    editable_ = editable;
    // Only the flags changed, but the signal makes attached views ask for the cells again. With no
    // rows or columns there would be no valid index to send.
    if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1), {});
}

QString TextTableModel::cornerText() const {
    return headingColumn_ ? DecodeText(table_->cell(0, 0)) : QString();
}

int TextTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TextTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

QVariant TextTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Outside the table's current counts the cell reads as empty.
        return DecodeText(table_->cell(tableColumn(index.column()), tableRow(index.row())));
    case Qt::BackgroundRole:
        // The shade stays invalid until setShadeColor is called, which the view does in
        // setTextModel; until then no background is given.
        if (shadedColumns_ > 0 && index.column() < shadedColumns_ && shade_.isValid()) return shade_;
        return {};
    default:
        return {};
    }
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::TextAlignmentRole) return QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return DecodeText(table_->cell(tableColumn(section), 0));
    if (headingColumn_) return DecodeText(table_->cell(0, tableRow(section)));
    return QString();
}

Qt::ItemFlags TextTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable_) f |= Qt::ItemIsEditable;
    return f;
}

// Stores the text as Windows-1252 bytes, so a character outside that code page is kept as '?' and
// shown so when the cell is read again.
bool TextTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!editable_ || role != Qt::EditRole || !index.isValid()) return false;
    const int c = tableColumn(index.column());
    const int r = tableRow(index.row());
    // Checks the live counts, not rows_ and cols_: the table may have shrunk since the last
    // snapshot, and writing must then fail.
    if (c >= table_->colCount() || r >= table_->rowCount()) return false;
    table_->setCell(c, r, EncodeText(value.toString()));
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

// Takes model columns, without the heading column. Moving column 1 to 4 shifts 2, 3 and 4 as well,
// so the whole range from 1 to 4 is reported as changed. No move of columns is signalled, so
// selection and widths stay at their positions; onColumnMoved carries the widths along.
void TextTableModel::moveColumn(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= cols_ || to >= cols_) return;
    table_->moveColumn(tableColumn(from), tableColumn(to));
    const int lo = std::min(from, to), hi = std::max(from, to);
    if (rows_ > 0) emit dataChanged(index(0, lo), index(rows_ - 1, hi), {});
    emit headerDataChanged(Qt::Horizontal, lo, hi);
}

// The counterpart for rows: each row between the two positions shifts by one, and its heading with
// it.
void TextTableModel::moveRow(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= rows_ || to >= rows_) return;
    table_->moveRow(tableRow(from), tableRow(to));
    const int lo = std::min(from, to), hi = std::max(from, to);
    if (cols_ > 0) emit dataChanged(index(lo, 0), index(hi, cols_ - 1), {});
    emit headerDataChanged(Qt::Vertical, lo, hi);
}

// ---------------------------------------------------------------------------

TextTableView::TextTableView(QWidget* parent) : QTableView(parent) {
    setShowGrid(true);
    setWordWrap(false);
    // A contiguous selection is one rectangle, which suits the rows and tabs that selectionAsTsv
    // writes.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setCornerButtonEnabled(false);
    // Tab moves the focus on to the next control; the arrows move within the grid.
    setTabKeyNavigation(false);

    QHeaderView* h = horizontalHeader();
    h->setMinimumSectionSize(8);
    h->setDefaultSectionSize(64);
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->setHighlightSections(false);
    h->setStretchLastSection(false);

    QHeaderView* v = verticalHeader();
    v->setMinimumSectionSize(8);
    v->setDefaultSectionSize(24);
    v->setSectionResizeMode(QHeaderView::Fixed);
    v->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    v->setHighlightSections(false);

    // Records widths the user drags. Resizes made while applying_ is set are skipped, and a width
    // equal to the default is dropped from widths_, so the map holds just the deviations.
    connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int newSize) {
        if (applying_) return;
        if (newSize == horizontalHeader()->defaultSectionSize())
            widths_.remove(logical);
        else
            widths_.insert(logical, newSize);
    });

    // The corner holds the heading of the heading column, cell (0, 0).
    if (auto* corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        corner->installEventFilter(this);
}

void TextTableView::setTextModel(TextTableModel* model) {
    // Without this, a reset of the previous model would still run the handlers connected below.
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    model_->setShadeColor(palette().color(QPalette::Button));
    setModel(model_);
    verticalHeader()->setVisible(model_->headingColumn());
    // Connected after setModel, so the headers' own reset handling comes first, since Qt calls
    // slots in the order of connection. applying_ covers that rebuilding, so it cannot overwrite
    // the stored widths.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { applying_ = true; });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { applyWidths(); });
    applyWidths();
}

namespace {

// The first n columns of a model, for the view over the frozen columns.
class FirstColumns : public QIdentityProxyModel {
public:
    FirstColumns(int n, QObject* parent) : QIdentityProxyModel(parent), n_(n) {}
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        // The source may have fewer columns than are to be frozen; the smaller number counts.
        return std::min(n_, QIdentityProxyModel::columnCount(parent));
    }

private:
    int n_;
};

}  // namespace

// Replaces an existing frozen view; 0 or less just removes it. Call it after setTextModel, because
// without a model no frozen view is built.
void TextTableView::setFrozenColumns(int n) {
    delete frozen_;
    frozen_ = nullptr;
    frozenColumns_ = n;
    if (n <= 0 || !model_) return;

    auto* proxy = new FirstColumns(n, this);
    proxy->setSourceModel(model_);
    frozen_ = new QTableView(this);
    frozen_->setObjectName(objectName() + QStringLiteral("Fest"));
    frozen_->setModel(proxy);
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setShowGrid(true);
    frozen_->setWordWrap(false);
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen_->setSelectionMode(QAbstractItemView::NoSelection);
    frozen_->setCornerButtonEnabled(false);
    frozen_->setTabKeyNavigation(false);
    frozen_->setPalette(palette());
    frozen_->setFont(font());
    for (QHeaderView* h : {frozen_->horizontalHeader(), frozen_->verticalHeader()}) {
        h->setMinimumSectionSize(8);
        h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        h->setHighlightSections(false);
        h->setSectionResizeMode(QHeaderView::Fixed);
    }
    // Equal row heights keep the frozen rows level with the rows of the grid.
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    frozen_->verticalHeader()->setVisible(model_->headingColumn());
    if (auto* corner = frozen_->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        corner->installEventFilter(this);

    // Both views scroll up and down together; a click on a frozen cell selects it in the grid.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(), &QScrollBar::setValue);
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    connect(frozen_, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        // The clicked index belongs to the proxy, and a view accepts only indexes of its own
        // model, so the same row and column are looked up in model_.
        setCurrentIndex(model_->index(i.row(), i.column()));
        setFocus();
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { updateFrozen(); });
    connect(horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { updateFrozen(); });
    connect(verticalHeader(), &QHeaderView::geometriesChanged, this, [this] { updateFrozen(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { updateFrozen(); });
    frozen_->show();
    updateFrozen();
}

// Copies header sizes, column widths and scroll position from the grid and lays the frozen view
// over its left edge. With a row header of 64 and two frozen columns of 64 and 80, the view is 208
// wide.
void TextTableView::updateFrozen() {
    if (!frozen_) return;
    QHeaderView* v = verticalHeader();
    // Asked before the grid is first shown too: the header's own setting, not whether it
    // is on the screen yet.
    const int header = v->isHidden() ? 0 : v->width();
    frozen_->verticalHeader()->setFixedWidth(header);
    frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    int width = header;
    const int n = std::min(frozenColumns_, horizontalHeader()->count());
    for (int c = 0; c < n; ++c) {
        const int w = horizontalHeader()->sectionSize(c);
        frozen_->setColumnWidth(c, w);
        width += w;
    }
    const int f = frameWidth();
    // Starts inside the frame and ends with the viewport, so the grid's horizontal scroll bar
    // stays uncovered.
    frozen_->setGeometry(f, f, width, viewport()->height() + horizontalHeader()->height());
    frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    frozen_->raise();
}

void TextTableView::resizeEvent(QResizeEvent* event) {
    // The base class comes first: it gives the viewport the size updateFrozen reads.
    QTableView::resizeEvent(event);
    updateFrozen();
}

void TextTableView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    // Sideways scrolling is not passed on; that is what holds the frozen columns in place.
    if (frozen_ && dy != 0) frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

namespace {
// Limits on the cells measured, so that fitting a large table looks at no more than 500 × 300 of
// them. A longer text further down does not widen its column.
constexpr int kMeasuredRows = 500, kMeasuredColumns = 300, kPadding = 10;
}  // namespace

int TextTableView::textWidth(int modelColumn) const {
    const QFontMetrics fm = fontMetrics();
    const int rows = std::min(model_->rowCount(), kMeasuredRows);
    // The heading is measured in the header's font, the cells below in the grid's.
    int w = horizontalHeader()->fontMetrics().horizontalAdvance(model_->headerData(modelColumn, Qt::Horizontal).toString());
    for (int r = 0; r < rows; ++r)
        w = std::max(w, fm.horizontalAdvance(model_->data(model_->index(r, modelColumn)).toString()));
    return w + kPadding;
}

void TextTableView::fitColumnToContents(int modelColumn, int minWidth, int maxWidth) {
    if (!model_ || modelColumn < 0 || modelColumn >= model_->columnCount()) return;
    // std::clamp needs minWidth to be no greater than maxWidth.
    const int width = std::clamp(textWidth(modelColumn), minWidth, maxWidth);
    if (width == horizontalHeader()->defaultSectionSize())
        widths_.remove(modelColumn);
    else
        widths_.insert(modelColumn, width);
    applyWidths();
}

// Fits the first columns between the default width and maxWidth, which must not be below the
// default. With a default of 64 and a maximum of 150, a text of 30 plus 10 padding gives 64 and
// one of 200 gives 150.
void TextTableView::fitColumnsToContents(int maxWidth) {
    if (!model_) return;
    const int cols = std::min(model_->columnCount(), kMeasuredColumns);
    const int standard = horizontalHeader()->defaultSectionSize();
    for (int c = 0; c < cols; ++c) {
        const int width = std::clamp(textWidth(c), standard, maxWidth);
        if (width == standard)
            widths_.remove(c);
        else
            widths_.insert(c, width);
    }
    if (model_->headingColumn()) {
        const QFontMetrics fmRow = verticalHeader()->fontMetrics();
        const int rows = std::min(model_->rowCount(), kMeasuredRows);
        int w = fmRow.horizontalAdvance(model_->cornerText());
        for (int r = 0; r < rows; ++r)
            w = std::max(w, fmRow.horizontalAdvance(model_->headerData(r, Qt::Vertical).toString()));
        // The heading column is the vertical header, not a section, so its width is kept apart
        // from widths_.
        headingWidth_ = std::clamp(w + kPadding, standard, maxWidth);
    }
    applyWidths();
}

// Counts columns as the table does, heading column included. With one, table column 0 sets the row
// header's width and table column 3 is model column 2. A width for a column that does not exist
// yet is kept until it does.
void TextTableView::setTableColumnWidth(int tableColumn, int width) {
    if (model_ && model_->headingColumn()) {
        if (tableColumn == 0) {
            headingWidth_ = width;
            applyWidths();
            return;
        }
        --tableColumn;
    }
    widths_.insert(tableColumn, width);
    applyWidths();
}

void TextTableView::setMovable(bool movable) {
    QHeaderView* h = horizontalHeader();
    QHeaderView* v = verticalHeader();
    h->setSectionsMovable(movable);
    v->setSectionsMovable(movable);
    // Disconnecting first keeps a second call with true from connecting twice, which would move
    // the table's columns twice per drag.
    disconnect(h, &QHeaderView::sectionMoved, this, nullptr);
    disconnect(v, &QHeaderView::sectionMoved, this, nullptr);
    if (movable) {
        connect(h, &QHeaderView::sectionMoved, this, &TextTableView::onColumnMoved);
        connect(v, &QHeaderView::sectionMoved, this, &TextTableView::onRowMoved);
        // Without a heading column the rows are dragged by a narrow, empty row header.
        if (model_ && !model_->headingColumn()) {
            v->setVisible(true);
            v->setMinimumWidth(14);
        }
    }
}

void TextTableView::refresh() {
    if (model_) model_->refresh();
}

void TextTableView::applyWidths() {
    // resizeSection emits sectionResized; without the flag its handler would change widths_ while
    // the loop walks it.
    applying_ = true;
    QHeaderView* h = horizontalHeader();
    const int n = h->count();
    for (auto it = widths_.cbegin(); it != widths_.cend(); ++it)
        if (it.key() < n) h->resizeSection(it.key(), it.value());
    if (model_ && model_->headingColumn()) {
        // The heading column is at least as wide as asked, and wide enough for the corner.
        const int corner = fontMetrics().horizontalAdvance(model_->cornerText()) + 8;
        verticalHeader()->setMinimumWidth(std::max(headingWidth_, corner));
    }
    applying_ = false;
}

void TextTableView::onColumnMoved(int, int oldVisual, int newVisual) {
    QHeaderView* h = horizontalHeader();
    {
        // The header keeps its natural order; the table's columns move instead.
        QSignalBlocker block(h);
        // Undoes the header's move with its signals blocked, or this slot would be called again
        // for the move back. Sections and model columns then agree again, which the index
        // arithmetic of the model relies on.
        h->moveSection(newVisual, oldVisual);
    }
    // The column's width travels with it.
    const int lo = std::min(oldVisual, newVisual), hi = std::max(oldVisual, newVisual);
    std::vector<int> sizes;
    for (int i = lo; i <= hi; ++i) sizes.push_back(h->sectionSize(i));
    // Dragging column 1 to 3 over widths 50, 60, 70 gives 60, 70, 50; dragging 3 to 1 gives 70,
    // 50, 60.
    if (oldVisual < newVisual)
        std::rotate(sizes.begin(), sizes.begin() + 1, sizes.end());
    else
        std::rotate(sizes.begin(), sizes.end() - 1, sizes.end());
    // The sectionResized handler is silenced here, so the loop updates widths_ itself.
    applying_ = true;
    for (int i = lo; i <= hi; ++i) {
        const int s = sizes[static_cast<size_t>(i - lo)];
        h->resizeSection(i, s);
        if (s == h->defaultSectionSize())
            widths_.remove(i);
        else
            widths_.insert(i, s);
    }
    applying_ = false;
    model_->moveColumn(oldVisual, newVisual);
    viewport()->update();
}

// Works like onColumnMoved, but rows share one fixed height, so no sizes need to travel.
void TextTableView::onRowMoved(int, int oldVisual, int newVisual) {
    QHeaderView* v = verticalHeader();
    {
        QSignalBlocker block(v);
        v->moveSection(newVisual, oldVisual);
    }
    model_->moveRow(oldVisual, newVisual);
    viewport()->update();
}

// Writes the rectangle around the selection, tabs between cells and a line end after every row,
// the last included. An unselected cell within it leaves its field empty, so later columns keep
// their place. Without a selection the result is empty.
QString TextTableView::selectionAsTsv() const {
    if (!model_ || !selectionModel()) return {};
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return {};
    int r0 = selected.front().row(), r1 = r0, c0 = selected.front().column(), c1 = c0;
    for (const QModelIndex& i : selected) {
        r0 = std::min(r0, i.row());
        r1 = std::max(r1, i.row());
        c0 = std::min(c0, i.column());
        c1 = std::max(c1, i.column());
    }
    const dv::TextTable& table = *model_->table();
    std::string out;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            if (c > c0) out += '\t';
            if (selectionModel()->isSelected(model_->index(r, c)))
                dv::AppendEscapedCell(out, table.cell(model_->tableColumn(c), model_->tableRow(r)), dv::CellEscape::Tsv);
        }
        out += '\n';
    }
    return QString::fromStdString(out);
}

void TextTableView::copySelection() {
    const QString text = selectionAsTsv();
    // With nothing selected the clipboard keeps what it holds.
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void TextTableView::keyPressEvent(QKeyEvent* event) {
    // Handled before the base class, which would copy the current cell alone. While a cell is
    // being edited, the key is left to the usual handling.
    if (event == QKeySequence::Copy && state() != QAbstractItemView::EditingState) {
        copySelection();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Paints the corner button of the grid and of the frozen view as a header section with the text of
// cell (0, 0). Returning true stops the button's own painting, which would cover the text; other
// events go on to the base class.
bool TextTableView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && model_) {
        if (auto* corner = qobject_cast<QAbstractButton*>(watched)) {
            QStyleOptionHeader opt;
            opt.initFrom(corner);
            opt.palette.setCurrentColorGroup(QPalette::Active);  // the button is disabled, its text is not
            opt.state = QStyle::State_Enabled | QStyle::State_Raised;
            opt.rect = corner->rect();
            opt.text = model_->cornerText();
            opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
            opt.position = QStyleOptionHeader::OnlyOneSection;
            opt.orientation = Qt::Horizontal;
            QStylePainter painter(corner);
            painter.drawControl(QStyle::CE_Header, opt);
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}
