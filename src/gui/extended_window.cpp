/*
 * Shows results as tabs in a separate window, each with buttons to save and copy, above a progress
 * row that appears only while work is reported. The window owns the tables it shows, and views and
 * button handlers reach them through plain pointers. Text is produced when a button is pressed,
 * through a function each page supplies. Cancelling only emits a signal; whoever runs the work has
 * to stop it and call hideProgress().
 */
#include "gui/extended_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "export/text_encoding.h"
#include "gui/text_table_model.h"

ExtendedResultsWindow::ExtendedResultsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("WeitereErgebnisse");
    setWindowTitle(QStringLiteral("Weitere Ergebnisse"));
    setAccessibleName(windowTitle());
    resize(760, 460);
    auto* layout = new QVBoxLayout(this);
    notebook_ = new QTabWidget;
    notebook_->setObjectName("NotebookErgebnisse");
    notebook_->setAccessibleName(QStringLiteral("Ergebnisse"));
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
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // Disabled after the first click so that one run gets one request; showProgress() enables
        // it again.
        cancel_->setEnabled(false);
        emit cancelRequested();
    });
}

// Without this loop the pages would be deleted by the base class, after the member tables_ is
// gone. Deleting a page also removes its tab, so the count falls to zero.
ExtendedResultsWindow::~ExtendedResultsWindow() {
    // The views read the tables: they go first.
    while (notebook_->count() > 0) delete notebook_->widget(0);
}

QString ExtendedResultsWindow::Delimited(const dv::TextTable& table, bool csv) {
    // The escapes of the command-line tool's TSV and CSV (core/export/text_encoding.h).
    std::string out;
    // Every row ends with a line break, the last included: a single row of a and b gives a, tab,
    // b, newline as TSV.
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < table.colCount(); ++c) {
            if (c > 0) out += csv ? ',' : '\t';
            const std::string_view cell = table.cell(c, r);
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
    // The bytes are decoded as UTF-8 here, so the escaped cells must already be in that encoding.
    return QString::fromStdString(out);
}

// Returns an empty path when the user cancels.
QString ExtendedResultsWindow::chooseSaveFile(const QString& suggestion, const QString& filter) {
    return QFileDialog::getSaveFileName(this, QStringLiteral("Speichern"), suggestion, filter);
}

// Wraps the content in a page with its two buttons. The handlers keep their own copies of the text
// function, so it may outlive this call, but whatever it points to must live as long as the page.
QWidget* ExtendedResultsWindow::pageFrame(const QString& caption, QWidget* content,
                                          const std::function<QString(bool csv)>& text, bool table) {
    auto* page = new QWidget;
    page->setAccessibleName(caption);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(content, 1);
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Speichern..."));
    save->setAccessibleName(save->text());
    auto* copy = new QPushButton(QStringLiteral("Kopieren"));
    copy->setAccessibleName(copy->text());
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(copy);
    layout->addLayout(buttons);
    // Copying passes false, so a table goes to the clipboard tab-separated.
    connect(copy, &QPushButton::clicked, this, [text] { QApplication::clipboard()->setText(text(false)); });
    connect(save, &QPushButton::clicked, this, [this, caption, text, table] {
        const QString filter = table ? QStringLiteral("TSV (*.tsv);;CSV (*.csv)") : QStringLiteral("Newick (*.nwk)");
        const QString path = chooseSaveFile(caption + (table ? ".tsv" : ".nwk"), filter);
        if (path.isEmpty()) return;
        QFile f(path);
        // Opened without text translation, so the line breaks reach the file exactly as built.
        if (!f.open(QIODevice::WriteOnly)) return;
        // The file name's ending decides the format, not the chosen filter: "a.CSV" is written as
        // CSV, any other ending of a table as TSV. Text pages ignore the flag.
        f.write(text(path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)).toUtf8());
    });
    return page;
}

void ExtendedResultsWindow::addTablePage(const QString& caption, dv::TextTable table) {
    // Each table is allocated separately so that its address stays fixed when tables_ grows; the
    // model and the handlers hold that pointer.
    tables_.push_back(std::make_unique<dv::TextTable>(std::move(table)));
    dv::TextTable* t = tables_.back().get();
    auto* view = new TextTableView;
    view->setAccessibleName(caption);
    // The view is the model's parent, so both go together when the page is deleted.
    view->setTextModel(new TextTableModel(t, false, 0, view));
    // Columns as wide as the first rows need (a table may have millions of rows).
    view->horizontalHeader()->setResizeContentsPrecision(50);
    view->resizeColumnsToContents();
    QWidget* page = pageFrame(caption, view, [t](bool csv) { return Delimited(*t, csv); }, true);
    notebook_->setCurrentIndex(notebook_->addTab(page, caption));
}

void ExtendedResultsWindow::addTextPage(const QString& caption, const QString& text) {
    auto* edit = new QPlainTextEdit(text);
    edit->setReadOnly(true);
    edit->setAccessibleName(caption);
    // The final newline is added only to saved or copied text, not to the text shown.
    QWidget* page = pageFrame(caption, edit, [text](bool) { return text + '\n'; }, false);
    notebook_->setCurrentIndex(notebook_->addTab(page, caption));
}

void ExtendedResultsWindow::showProgress(const QString& what, int total) {
    progressLabel_->setText(what);
    progress_->setRange(0, total > 0 ? total : 0);  // no count: a busy bar
    progress_->setValue(0);
    cancel_->setEnabled(true);
    progressRow_->setVisible(true);
}

void ExtendedResultsWindow::setProgress(int done) {
    // A maximum of 0 marks the busy bar, which has no value to advance.
    if (progress_->maximum() > 0) progress_->setValue(done);
}

void ExtendedResultsWindow::hideProgress() { progressRow_->setVisible(false); }
