/*
 * Shows results in a tabbed window, one page per result, and labels each page with the data it was
 * computed from. A page comes in through addTablePage or addTextPage, which build the content
 * widget and a function giving its raw text; addPage wraps both with a label and the save and copy
 * buttons. A long run brackets its pages: showProgress stores the label data in runOrigin_,
 * addPage prefers that over the workspace's present state, and hideProgress drops it one
 * event-loop turn later. The workspace is held by reference and read anew for labels and decimals,
 * so it has to outlive the window.
 */
#include "gui/extended_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <charconv>
#include <memory>
#include <vector>

#include "export/result_registry.h"
#include "gui/start_folder.h"
#include "export/text_encoding.h"
#include "genotype_data/workspace.h"
#include "gui/text_table_model.h"
#include "number_format/number_format.h"

namespace {

// A table of the results beyond the point estimates as the window shows it:
// German headings, values with the main window's number of decimals (the full
// value as tooltip).
class ResultTableModel : public TextTableModel {
public:
    // Row 0 of the table holds the column names, looked up once here. Entries stay in column
    // order, and a null entry keeps its place, so an index into headings_ is a column number.
    ResultTableModel(dv::TextTable* table, const dv::Workspace& data, QObject* parent)
        : TextTableModel(table, false, 0, parent), data_(data) {
        for (int c = 0; c < table->colCount(); ++c) headings_.push_back(dv::ColumnHeadingOf(table->cell(c, 0)));
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (index.isValid() && (role == Qt::DisplayRole || role == Qt::ToolTipRole) && isValue(index.column())) {
            const std::string_view cell = table()->cell(tableColumn(index.column()), tableRow(index.row()));
            double x = 0;
            const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), x);
            // The number must fill the whole cell: for "12a" the parse stops before the a, so the
            // cell falls through to the base model and stays text. An empty cell fails the parse
            // and does the same.
            if (ec == std::errc() && end == cell.data() + cell.size()) {
                if (role == Qt::ToolTipRole) return DecodeText(cell);
                // FormatMuster is read on each call, so after a change of decimals the model only
                // has to be refreshed, not rebuilt.
                return DecodeText(dv::FormatFloat(dv::DecimalPlaces(data_.FormatMuster), x));
            }
        }
        if (role == Qt::ToolTipRole) return {};
        return TextTableModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        const dv::ColumnHeading* h = orientation == Qt::Horizontal ? heading(section) : nullptr;
        if (h && role == Qt::DisplayRole) return DecodeText(h->caption);
        if (h && role == Qt::ToolTipRole) return QStringLiteral("In der gespeicherten Datei: %1").arg(h->name);
        return TextTableModel::headerData(section, orientation, role);
    }

private:
    // Null both for a column out of range and for one whose name gave no heading, so callers need
    // a single check.
    const dv::ColumnHeading* heading(int column) const {
        return column >= 0 && static_cast<size_t>(column) < headings_.size() ? headings_[static_cast<size_t>(column)]
                                                                             : nullptr;
    }
    bool isValue(int column) const {
        const dv::ColumnHeading* h = heading(column);
        return h && h->kind == dv::ColumnKind::Value;
    }

    const dv::Workspace& data_;
    std::vector<const dv::ColumnHeading*> headings_;
};

// A page of the notebook: its label, its content, and the table it shows (if
// any).
class ResultPage : public QWidget {
public:
    // Members are destroyed before the QWidget base deletes its children. Without the early delete
    // the view, and the model it owns, would for a while outlive the table they point to.
    ~ResultPage() override {
        // The view reads the table: it goes first.
        delete content;
    }
    QString key;   // caption and origin: a new page of the same key replaces this one
    QString file;  // the data file it was computed from
    QLabel* origin = nullptr;
    QWidget* content = nullptr;
    // Set for table pages only; null makes numbersChanged skip the page.
    TextTableView* view = nullptr;
    // Owned by the page, while the model and the save and copy functions hold plain pointers to
    // it.
    std::unique_ptr<dv::TextTable> table;
};

// The unchecked cast relies on addPage putting nothing but ResultPage objects into the notebook.
// An index out of range gives null.
ResultPage* PageAt(const QTabWidget* notebook, int i) { return static_cast<ResultPage*>(notebook->widget(i)); }

// The caption of a page: a table's name at its start becomes the table's German
// caption.
QString GermanCaption(const QString& caption) {
    // Only the first word is looked up and the rest is kept with its leading space: "name
    // (Gewichte gleich)" becomes the German caption followed by " (Gewichte gleich)".
    const QString name = caption.section(QLatin1Char(' '), 0, 0);
    const char* german = dv::TableCaptionOf(name.toStdString());
    return german ? DecodeText(german) + caption.mid(name.size()) : caption;
}

}  // namespace

ExtendedResultsWindow::ExtendedResultsWindow(const dv::Workspace& data, QWidget* parent)
    : QWidget(parent, Qt::Window), data_(data) {
    setObjectName("WeitereErgebnisse");
    setWindowTitle(QStringLiteral("Weitere Ergebnisse"));
    setAccessibleName(windowTitle());
    resize(1000, 560);
    auto* layout = new QVBoxLayout(this);
    notice_ = new QLabel;
    notice_->setObjectName("Hinweis");
    notice_->setWordWrap(true);
    notice_->setVisible(false);
    layout->addWidget(notice_);
    notebook_ = new QTabWidget;
    notebook_->setObjectName("NotebookErgebnisse");
    notebook_->setAccessibleName(QStringLiteral("Ergebnisse"));
    notebook_->setTabsClosable(true);
    notebook_->setMovable(true);
    notebook_->tabBar()->setElideMode(Qt::ElideNone);
    notebook_->setUsesScrollButtons(true);
    auto* closeAll = new QPushButton(QStringLiteral("Alle schlie\u00dfen"));
    closeAll->setObjectName("AlleSchliessen");
    closeAll->setAccessibleName(closeAll->text());
    closeAll->setToolTip(QStringLiteral("Alle Seiten schlie\u00dfen"));
    notebook_->setCornerWidget(closeAll, Qt::TopRightCorner);
    // Index 0 is closed again and again because the remaining tabs move down after each removal.
    connect(closeAll, &QPushButton::clicked, this, [this] {
        while (notebook_->count() > 0) closePage(0);
    });
    connect(notebook_, &QTabWidget::tabCloseRequested, this, &ExtendedResultsWindow::closePage);
    layout->addWidget(notebook_, 1);

    progressRow_ = new QWidget;
    progressRow_->setObjectName("Fortschritt");
    auto* row = new QHBoxLayout(progressRow_);
    row->setContentsMargins(0, 0, 0, 0);
    progressLabel_ = new QLabel;
    progress_ = new QProgressBar;
    progress_->setObjectName("FortschrittBalken");
    progress_->setAccessibleName(QStringLiteral("Fortschritt"));
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"));
    cancel_->setObjectName("Abbrechen");
    cancel_->setAccessibleName(cancel_->text());
    row->addWidget(progressLabel_);
    row->addWidget(progress_, 1);
    row->addWidget(cancel_);
    layout->addWidget(progressRow_);
    progressRow_->setVisible(false);
    // The button is disabled before the signal goes out, so one run is cancelled once.
    // showProgress enables it again, and dataChanged reads the disabled state as "already
    // cancelled".
    connect(cancel_, &QPushButton::clicked, this, [this] {
        cancel_->setEnabled(false);
        emit cancelRequested();
    });
    // The starting value for numbersChanged, which does nothing until the number of decimals
    // differs from this.
    decimals_ = dv::DecimalPlaces(data_.FormatMuster);
}

// Deleting a page also takes its tab out of the notebook, which is what lets the loop end.
ExtendedResultsWindow::~ExtendedResultsWindow() {
    while (notebook_->count() > 0) delete notebook_->widget(0);
}

// Row 0, the names, is written like any other row, and the last line is terminated too. A table
// with the cells a, b and 1, 2 gives "a,b", CR LF, "1,2", CR LF as CSV; as TSV it has tabs and
// plain LF. A table without rows gives an empty string.
QString ExtendedResultsWindow::Delimited(const dv::TextTable& table, bool csv) {
    // The escapes of the command-line tool's TSV and CSV
    // (core/export/text_encoding.h).
    std::string out;
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < table.colCount(); ++c) {
            if (c > 0) out += csv ? ',' : '\t';
            const std::string_view cell = table.cell(c, r);
            // The surrounding quotes are added here, so the escaping call between them deals with
            // the cell's content alone.
            if (csv && dv::CsvNeedsQuotes(cell)) {
                out += '"';
                dv::AppendEscapedCell(out, cell, dv::CellEscape::Csv);
                out += '"';
            } else {
                dv::AppendEscapedCell(out, cell, csv ? dv::CellEscape::Csv : dv::CellEscape::Tsv);
            }
        }
        out += csv ? "\r\n" : "\n";
    }
    return QString::fromStdString(out);
}

// With Size, 999, "Permutationen" and 7 this gives "what (Gewichte Größe, 999 Permutationen,
// Startwert 7)". When the text serves as a run's label it becomes part of the page key, so the
// same run with another seed opens a second page instead of replacing the first.
QString ExtendedResultsWindow::WithParameters(const QString& what, dv::DjWeights weights, int replicates,
                                              const QString& replicatesWord, std::uint32_t seed) {
    QString p = QStringLiteral("Gewichte ") +
                (weights == dv::DjWeights::Size ? QStringLiteral("Gr\u00f6\u00dfe") : QStringLiteral("gleich"));
    if (!replicatesWord.isEmpty())
        p += QStringLiteral(", %1 %2, Startwert %3").arg(replicates).arg(replicatesWord).arg(seed);
    return what + QStringLiteral(" (") + p + QLatin1Char(')');
}

QString ExtendedResultsWindow::Origin::text() const {
    // One arg call with three strings fills all places in a single pass, so a file or locus name
    // that itself contains "%2" is left as it is.
    return QStringLiteral("Datei: %1 \u00b7 Loci: %2 \u00b7 %3").arg(file, loci, computation);
}

ExtendedResultsWindow::Origin ExtendedResultsWindow::currentOrigin(const QString& computation) const {
    Origin o;
    const QString path = QFile::decodeName(QByteArray::fromStdString(data_.viewState.statusPath));
    o.file = path.isEmpty() ? QStringLiteral("(keine)") : QFileInfo(path).fileName();
    // Negative counts are treated as 0, so the loop below does not run and the label shows 0.
    const int n = std::max(0, data_.AuswahlAnzahl);
    const int all = std::max(0, data_.LociAnzahl);
    QStringList names;
    // Locus numbers start at 1.
    for (int l = 1; l <= n; ++l) names << DecodeText(data_.locusName(l));
    if (n == all)
        o.loci = QStringLiteral("alle %1").arg(all);
    else
        o.loci = QStringLiteral("%1 von %2").arg(n).arg(all);
    // A few loci by name; many only by count (the tooltip lists them).
    constexpr int kNamed = 5;
    // With 3 of 12 loci the label reads "3 von 12 (A, B, C)", with 6 of 12 just "6 von 12", and
    // with all 12 "alle 12".
    if (n != all && n <= kNamed) o.loci += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
    constexpr int kLociShown = 60;
    // From 61 loci on, the tooltip ends in ", ..." after the first 60 names, which keeps it from
    // growing with the data.
    o.lociList = QStringList(names.mid(0, kLociShown)).join(QStringLiteral(", ")) +
                 (n > kLociShown ? QStringLiteral(", ...") : QString());
    o.computation = computation;
    return o;
}

// Virtual, so a derived class can supply the path without opening a dialog.
QString ExtendedResultsWindow::chooseSaveFile(const QString& suggestion, const QString& filter) {
    return QFileDialog::getSaveFileName(this, QStringLiteral("Speichern"), StartPath(suggestion), filter);
}

// The page takes over content through its layout. The function text is copied into both button
// handlers, so whatever it refers to must live as long as the page.
void ExtendedResultsWindow::addPage(const QString& caption, QWidget* content,
                                    const std::function<QString(bool csv)>& text, bool table) {
    const QString shown = GermanCaption(caption);
    // During a run, and for the pages delivered right after it, the stored origin is used, since
    // the workspace's selection may have changed since the start.
    const Origin origin = runOrigin_ ? *runOrigin_ : currentOrigin(shown);
    auto* page = new ResultPage;
    page->setAccessibleName(shown);
    // Caption and origin text together identify a result: the same table for other loci or another
    // file gets a page of its own.
    page->key = shown + QLatin1Char('\n') + origin.text();
    page->file = origin.file;
    page->content = content;
    auto* layout = new QVBoxLayout(page);
    page->origin = new QLabel(origin.text());
    page->origin->setObjectName("Herkunft");
    page->origin->setWordWrap(true);
    page->origin->setTextInteractionFlags(Qt::TextSelectableByMouse);
    page->origin->setToolTip(QStringLiteral("Loci: ") + origin.lociList);
    layout->addWidget(page->origin);
    layout->addWidget(content, 1);
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Speichern..."));
    save->setAccessibleName(save->text());
    save->setToolTip(QStringLiteral("Mit allen Stellen speichern, wie das Kommandozeilenprogramm schreibt"));
    auto* copy = new QPushButton(QStringLiteral("Kopieren"));
    copy->setAccessibleName(copy->text());
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(copy);
    layout->addLayout(buttons);
    // The copy is the tab-separated form with the table's own names and digits, not the rounded
    // values on screen.
    connect(copy, &QPushButton::clicked, this, [text] { QApplication::clipboard()->setText(text(false)); });
    // The file is named after the table (its name, as the tool names it).
    const QString stem = caption.section(QLatin1Char(' '), 0, 0);
    connect(save, &QPushButton::clicked, this, [this, stem, text, table] {
        const QString filter = table ? QStringLiteral("TSV (*.tsv);;CSV (*.csv)") : QStringLiteral("Newick (*.nwk)");
        const QString path = chooseSaveFile(stem + (table ? ".tsv" : ".nwk"), filter);
        if (path.isEmpty()) return;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return;
        // The ending of the path selects the form: "x.CSV" is written as CSV, any other table file
        // as TSV, and text pages ignore the flag. The file is opened without text mode, so the
        // line ends stay as Delimited wrote them.
        f.write(text(path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)).toUtf8());
    });

    // The same result of the same data again: the new page takes the old one's
    // place.
    int at = -1;
    for (int i = 0; i < notebook_->count() && at < 0; ++i)
        if (PageAt(notebook_, i)->key == page->key) at = i;
    // The old page goes first, which frees its index: replacing tab 2 of four leaves three tabs,
    // and inserting at 2 restores the order.
    if (at >= 0) closePage(at);
    at = at >= 0 ? notebook_->insertTab(at, page, shown) : notebook_->addTab(page, shown);
    notebook_->setTabToolTip(at, shown + QLatin1Char('\n') + origin.text());
    // addTablePage relies on this: it finds the page it has just added through the current index.
    notebook_->setCurrentIndex(at);
    notice_->setVisible(false);
    notice_->clear();
}

void ExtendedResultsWindow::addTablePage(const QString& caption, dv::TextTable table) {
    // The table is moved to the heap so that its address stays the same when ownership passes to
    // the page below; the model and the text function keep that address.
    auto owned = std::make_unique<dv::TextTable>(std::move(table));
    dv::TextTable* t = owned.get();
    auto* view = new TextTableView;
    view->setAccessibleName(GermanCaption(caption));
    // The view is the model's parent, so deleting the view also deletes the model.
    view->setTextModel(new ResultTableModel(t, data_, view));
    // Columns as wide as the first rows need (a table may have millions of rows).
    view->horizontalHeader()->setResizeContentsPrecision(50);
    view->resizeColumnsToContents();
    addPage(
        caption, view, [t](bool csv) { return Delimited(*t, csv); }, true);
    // The page exists only after addPage, so the view and the table are handed over now; until
    // then owned keeps the table alive.
    auto* page = PageAt(notebook_, notebook_->currentIndex());
    page->view = view;
    page->table = std::move(owned);
}

void ExtendedResultsWindow::addTextPage(const QString& caption, const QString& text) {
    auto* edit = new QPlainTextEdit(text);
    edit->setReadOnly(true);
    edit->setAccessibleName(caption);
    // The added line end makes the saved or copied text end with a complete line. The page's view
    // and table stay null.
    addPage(
        caption, edit, [text](bool) { return text + '\n'; }, false);
}

QString ExtendedResultsWindow::pageOrigin(int i) const {
    return i >= 0 && i < notebook_->count() ? PageAt(notebook_, i)->origin->text() : QString();
}

// isHidden tells whether the label itself was hidden. isVisible would also be false while the
// window is not on screen, and the note would be lost.
QString ExtendedResultsWindow::notice() const { return notice_->isHidden() ? QString() : notice_->text(); }

// removeTab only detaches the page, so it is deleted separately. An index out of range does
// nothing.
void ExtendedResultsWindow::closePage(int index) {
    QWidget* page = notebook_->widget(index);
    if (!page) return;
    notebook_->removeTab(index);
    delete page;
}

// The workspace must already hold the new file when this is called, because the note names it
// through currentOrigin. The names of the old files are collected first, each once, since they
// vanish with the pages.
void ExtendedResultsWindow::dataChanged() {
    QStringList before;
    for (int i = 0; i < notebook_->count(); ++i)
        if (!before.contains(PageAt(notebook_, i)->file)) before << PageAt(notebook_, i)->file;
    // A run whose cancel button was already pressed does not count as running, so cancelRequested
    // is not emitted a second time.
    const bool running = !progressRow_->isHidden() && cancel_->isEnabled();
    if (running && runOrigin_ && !before.contains(runOrigin_->file)) before << runOrigin_->file;
    while (notebook_->count() > 0) closePage(0);
    runOrigin_.reset();
    if (running) {
        // Its results would be those of the data before: they are not shown.
        cancel_->setEnabled(false);
        emit cancelRequested();
    }
    // With no page closed and no run stopped there is nothing to tell the user.
    if (before.isEmpty()) return;
    const Origin now = currentOrigin(QString());
    notice_->setText(QStringLiteral("Die Ergebnisse (%1) sind geschlossen: jetzt "
                                    "ist die Datei %2 ge\u00f6ffnet.")
                         .arg(before.join(QStringLiteral(", ")), now.file));
    notice_->setVisible(true);
}

void ExtendedResultsWindow::numbersChanged() {
    const int d = dv::DecimalPlaces(data_.FormatMuster);
    if (d == decimals_) return;
    decimals_ = d;
    for (int i = 0; i < notebook_->count(); ++i)
        if (TextTableView* view = PageAt(notebook_, i)->view) {
            // The widths are fitted again after the refresh, since more decimals need wider
            // columns.
            view->textModel()->refresh();
            view->resizeColumnsToContents();
        }
}

void ExtendedResultsWindow::showProgress(const QString& what, int total) {
    // The computation runs on a copy of the data as it is now.
    runOrigin_ = currentOrigin(what);
    progressLabel_->setText(what);
    progress_->setRange(0, total > 0 ? total : 0);  // no count: a busy bar
    progress_->setValue(0);
    // Undoes the disabling left by an earlier cancelled run.
    cancel_->setEnabled(true);
    progressRow_->setVisible(true);
}

void ExtendedResultsWindow::setProgress(int done) {
    // A maximum of 0 is the busy display; a value set then would have no scale.
    if (progress_->maximum() > 0) progress_->setValue(done);
}

void ExtendedResultsWindow::hideProgress() {
    progressRow_->setVisible(false);
    // The computation's pages follow at once; pages after them are of the data as
    // it is.
    QTimer::singleShot(0, this, [this] {
        // The timer fires after the caller has returned to the event loop, so pages added in the
        // same call still see the run's origin. If a new run has shown the row again by then,
        // runOrigin_ belongs to it and must stay.
        if (progressRow_->isHidden()) runOrigin_.reset();
    });
}
