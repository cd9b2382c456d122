#pragma once
// The dialog of Datei > "Importieren...": the file, the format recognised from its
// content (which the user may override), an optional population map and, for a dosage
// matrix, the layout with one row per sample.
#include <QDialog>
#include <QString>

#include <optional>

#include "import/import.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

struct ImportRequest {
    QString file;
    std::optional<dv::import::SourceFormat> from;  // nothing: as recognised
    QString popmap;
    bool samplesInRows = false;
};

// The name of a format as the dialog shows it.
QString FormatCaption(dv::import::SourceFormat f);
// A message of the importers as the window shows it: in German.
QString ImportMessageText(const dv::import::Message& m);
// The allele legend of an import as the window shows it: a heading line "Locus", "Code",
// "Allel", then per locus and code its allele (of a dosage matrix "nicht gezählt" or
// "gezählt"), separated by tabs.
QString LegendText(const dv::import::Imported& imported);

class ImportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ImportDialog(QWidget* parent = nullptr);

    // What the user asked for.
    ImportRequest request() const;
    // Sets the file (as the Durchsuchen button does) and recognises its format.
    void setFile(const QString& path);
    void setPopmap(const QString& path);
    // The caption of the recognised format shown.
    QString recognised() const;

private slots:
    void fileChanged();
    void chooseFile();
    void choosePopmap();
    void updateControls();

private:
    QLineEdit* file_ = nullptr;
    QLabel* recognised_ = nullptr;
    QComboBox* format_ = nullptr;
    QLineEdit* popmap_ = nullptr;
    QCheckBox* samplesInRows_ = nullptr;
    dv::import::SourceFormat found_ = dv::import::SourceFormat::Unknown;
};
