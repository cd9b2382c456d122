#pragma once
// The window "Weitere Ergebnisse": a notebook with one page per result of the
// menu "Erweitert" (a tidy table, or the Newick text of a tree), each page
// labelled with the file, the loci and the parameters it was computed from,
// closable, with its own saving and copying; below it the progress of a long
// computation with "Abbrechen".
//
// A table page shows German headings and its values with the main window's
// number of decimals; what is saved or copied is the table as the command-line
// tool writes it (its names, full precision). When another file is read the
// pages of the data before are closed, so that no page shows numbers of one
// data set beside another's names.
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

#include "genotype_data/text_table.h"
#include "statistics/differentiation.h"

namespace dv {
struct Workspace;
}

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;

class ExtendedResultsWindow : public QWidget {
    Q_OBJECT
public:
    // data: the main window's workspace, read for the labels and the number of
    // decimals.
    explicit ExtendedResultsWindow(const dv::Workspace& data, QWidget* parent = nullptr);
    ~ExtendedResultsWindow() override;

    // A page with the table (heading row first), brought to the front. A caption
    // that starts with a table's name shows the table's German caption instead of
    // the name. A page of the same caption and origin as an open one takes its
    // place.
    void addTablePage(const QString& caption, dv::TextTable table);
    // A page with a text (a tree in Newick), brought to the front.
    void addTextPage(const QString& caption, const QString& text);
    QTabWidget* notebook() const { return notebook_; }
    // The label above page i: file, loci and computation with its parameters.
    QString pageOrigin(int i) const;
    // The note shown when pages were closed because another file was read (else
    // empty).
    QString notice() const;

    // The progress row: shown with the number of replicates to run, updated,
    // hidden. The pages that arrive right after hideProgress() are labelled with
    // the data and the text `what` of showProgress() (the computation ran on the
    // data of its start).
    void showProgress(const QString& what, int total);
    void setProgress(int done);
    void hideProgress();

    // A table as tab-separated lines (the copy) or as CSV records.
    static QString Delimited(const dv::TextTable& table, bool csv);
    // The name of a computation with its parameters, as the progress row and the
    // pages' labels show it: "Bootstrap (Gewichte gleich, 1000 Wiederholungen,
    // Startwert 1)". replicatesWord empty: weights alone.
    static QString WithParameters(const QString& what, dv::DjWeights weights, int replicates = 0,
                                  const QString& replicatesWord = QString(), std::uint32_t seed = 0);

public slots:
    // Another file was opened or imported: the pages of the data before are
    // closed (a computation still running on it is cancelled) and a note says so.
    void dataChanged();
    // The main window's number of decimals may have changed: the tables are shown
    // anew.
    void numbersChanged();

signals:
    void cancelRequested();

protected:
    // The file to save a page to; nothing when the dialog was cancelled.
    virtual QString chooseSaveFile(const QString& suggestion, const QString& filter);

private:
    struct Origin {
        QString file;         // the data file's name
        QString loci;         // "alle 12 Loci", "3 von 12 Loci: A, B, C"
        QString lociList;     // the names of the loci, for the tooltip
        QString computation;  // "Bootstrap (Gewichte gleich, ...)"
        QString text() const;
        bool operator==(const Origin&) const = default;
    };
    Origin currentOrigin(const QString& computation) const;
    void addPage(const QString& caption, QWidget* content, const std::function<QString(bool csv)>& text, bool table);
    void closePage(int index);

    const dv::Workspace& data_;
    QTabWidget* notebook_ = nullptr;
    QLabel* notice_ = nullptr;
    QWidget* progressRow_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::optional<Origin> runOrigin_;  // the data of the computation running or just ended
    int decimals_ = -1;                // the decimals the tables were last shown with
};
