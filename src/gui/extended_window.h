#pragma once
// The window "Weitere Ergebnisse": a notebook with one page per result of the menu
// "Erweitert" (a tidy table, or the Newick text of a tree), each page with its own saving
// and copying, and below it the progress of a long computation with "Abbrechen".
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "genotype_data/text_table.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;

class ExtendedResultsWindow : public QWidget {
    Q_OBJECT
public:
    explicit ExtendedResultsWindow(QWidget* parent = nullptr);
    ~ExtendedResultsWindow() override;

    // A page with the table (heading row first), brought to the front.
    void addTablePage(const QString& caption, dv::TextTable table);
    // A page with a text (a tree in Newick), brought to the front.
    void addTextPage(const QString& caption, const QString& text);
    QTabWidget* notebook() const { return notebook_; }

    // The progress row: shown with the number of replicates to run, updated, hidden.
    void showProgress(const QString& what, int total);
    void setProgress(int done);
    void hideProgress();

    // A table as tab-separated lines (the copy) or as CSV records.
    static QString Delimited(const dv::TextTable& table, bool csv);

signals:
    void cancelRequested();

protected:
    // The file to save a page to; nothing when the dialog was cancelled.
    virtual QString chooseSaveFile(const QString& suggestion, const QString& filter);

private:
    QWidget* pageFrame(const QString& caption, QWidget* content, const std::function<QString(bool csv)>& text,
                       bool table);

    QTabWidget* notebook_ = nullptr;
    QWidget* progressRow_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::vector<std::unique_ptr<dv::TextTable>> tables_;  // the tables the pages show
};
