/*
 * Lets the user pick a genotype file, how to read it and an optional population map, and returns
 * the choices as an ImportRequest; the import itself does not happen here. Whenever the file
 * changes, fileChanged detects its format into found_, and updateControls then combines that with
 * the format list to decide whether the sample-per-row box applies. request() reads the controls
 * as they stand, so it is meant to be called once the dialog was accepted. The free functions turn
 * formats, messages and the allele legend into display text.
 */
#include "gui/import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/start_folder.h"

using dv::import::SourceFormat;

namespace {

// The formats the user may choose, in the order of the list (after "wie erkannt").
constexpr SourceFormat kChoices[] = {SourceFormat::Own, SourceFormat::Dosage, SourceFormat::Vcf,
                                     SourceFormat::GenoDive, SourceFormat::Spagedi};

// A line edit with a button that opens a file chooser.
QWidget* FileRow(QLineEdit* edit, QPushButton* button) {
    // The layout makes the edit and the button children of the row, so callers pass them without a
    // parent. The margins are zero so that the row lines up with the plain fields of the form.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return row;
}

// The "Durchsuchen..." button beside a file's line edit.
QPushButton* BrowseButton(const char* objectName, const QString& accessibleName) {
    auto* button = new QPushButton(QStringLiteral("Durchsuchen..."));
    button->setObjectName(objectName);
    button->setAccessibleName(accessibleName);
    return button;
}

// The object name identifies the field in code, while the accessible name is what a screen reader
// announces.
QLineEdit* FileEdit(const char* objectName, const QString& accessibleName) {
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setAccessibleName(accessibleName);
    return edit;
}

QDialogButtonBox* ImportButtons() {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName("ImportButtons");
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Importieren"));
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("Importieren"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Abbrechen"));
    return buttons;
}

}  // namespace

QString FormatCaption(SourceFormat f) { return QString::fromUtf8(dv::import::GermanFormatName(f)); }

QString ImportMessageText(const dv::import::Message& m) { return QString::fromUtf8(dv::import::German(m)); }

// Tab-separated lines under a heading row. A dosage matrix is described by counting instead of
// allele names: code 2 is the counted allele and any other code the uncounted one, so locus M1
// with code 2 gives "M1", "2", "gezählt".
QString LegendText(const dv::import::Imported& imported) {
    QString text = QStringLiteral("Locus\tCode\tAllel\n");
    const bool dosage = imported.format == SourceFormat::Dosage;
    for (const dv::import::LegendEntry& e : imported.legend) {
        const QString allele = !dosage          ? QString::fromUtf8(e.allele)
                               : e.code == 2 ? QStringLiteral("gez\u00e4hlt")
                                             : QStringLiteral("nicht gez\u00e4hlt");
        text += QString::fromUtf8(e.locus) + QLatin1Char('\t') + QString::number(e.code) + QLatin1Char('\t') + allele +
                QLatin1Char('\n');
    }
    return text;
}

ImportDialog::ImportDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("ImportDialog");
    setWindowTitle(QStringLiteral("Importieren"));
    setAccessibleName(QStringLiteral("Importieren"));
    // Without a parent this sets the dialog's own font again, which changes nothing.
    setFont(parent ? parent->font() : font());

    file_ = FileEdit("ImportFile", QStringLiteral("Datei"));
    auto* fileButton = BrowseButton("ImportFileButton", QStringLiteral("Datei durchsuchen"));

    recognised_ = new QLabel(FormatCaption(SourceFormat::Unknown));
    recognised_->setObjectName("ImportRecognised");
    recognised_->setAccessibleName(QStringLiteral("Erkanntes Format"));

    format_ = new QComboBox;
    format_->setObjectName("ImportFormat");
    format_->setAccessibleName(QStringLiteral("Lesen als"));
    // Entry 0 means "use the detected format". It shifts the list by one against kChoices: entry 2
    // is kChoices[1], the dosage matrix. request() and updateControls() both subtract that 1, so
    // no entry may be put in between.
    format_->addItem(QStringLiteral("wie erkannt"));
    for (SourceFormat f : kChoices) format_->addItem(FormatCaption(f));

    popmap_ = FileEdit("ImportPopmap", QStringLiteral("Populationskarte"));
    popmap_->setPlaceholderText(QStringLiteral("ohne: eine Population, nach der Datei benannt"));
    auto* popmapButton = BrowseButton("ImportPopmapButton", QStringLiteral("Populationskarte durchsuchen"));

    samplesInRows_ = new QCheckBox(QStringLiteral("eine Zeile je Probe (Dosis-Matrix)"));
    samplesInRows_->setObjectName("ImportSamplesInRows");
    samplesInRows_->setAccessibleName(samplesInRows_->text());

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Datei:"), FileRow(file_, fileButton));
    form->addRow(QStringLiteral("Erkanntes Format:"), recognised_);
    form->addRow(QStringLiteral("Lesen als:"), format_);
    form->addRow(QStringLiteral("Populationskarte (optional):"), FileRow(popmap_, popmapButton));
    form->addRow(QString(), samplesInRows_);

    auto* buttons = ImportButtons();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(560, sizeHint().height());

    // editingFinished comes on Enter or when the field loses focus, so the format is not detected
    // anew at each key press.
    connect(file_, &QLineEdit::editingFinished, this, &ImportDialog::fileChanged);
    connect(fileButton, &QPushButton::clicked, this, &ImportDialog::chooseFile);
    connect(popmapButton, &QPushButton::clicked, this, &ImportDialog::choosePopmap);
    // Connected after the list is filled, because adding the first entry already changes the
    // current index.
    connect(format_, &QComboBox::currentIndexChanged, this, &ImportDialog::updateControls);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // This follows every change of the text, including one made by setFile, so the import button
    // is enabled only while a file is named.
    connect(file_, &QLineEdit::textChanged, this, [this, buttons] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!file_->text().isEmpty());
    });
    // No textChanged has been emitted yet for the empty field, so the first state is set by hand.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    updateControls();
}

ImportRequest ImportDialog::request() const {
    ImportRequest r;
    r.file = file_->text();
    // For "wie erkannt" the field from keeps its default value, and the detected format is not
    // copied into the request.
    if (format_->currentIndex() > 0) r.from = kChoices[format_->currentIndex() - 1];
    r.popmap = popmap_->text();
    // A tick stays in the box when it is disabled, so the enabled state is checked as well; a tick
    // set for a dosage matrix then has no effect on a VCF file chosen later.
    r.samplesInRows = samplesInRows_->isEnabled() && samplesInRows_->isChecked();
    return r;
}

// Setting the text in code does not emit editingFinished, so the detection is started here.
void ImportDialog::setFile(const QString& path) {
    file_->setText(path);
    fileChanged();
}

void ImportDialog::setPopmap(const QString& path) { popmap_->setText(path); }

QString ImportDialog::recognised() const { return recognised_->text(); }

void ImportDialog::fileChanged() {
    // An empty field counts as Unknown without touching the disk. The name is converted to the
    // file system's encoding first, as the import code takes a byte string.
    found_ = file_->text().isEmpty() ? SourceFormat::Unknown
                                     : dv::import::DetectFormat(QFile::encodeName(file_->text()).toStdString());
    recognised_->setText(FormatCaption(found_));
    updateControls();
}

void ImportDialog::chooseFile() {
    const QString f = QFileDialog::getOpenFileName(
        this, QStringLiteral("Importieren"), StartPath(file_->text()),
        QStringLiteral("Genotypdaten (*.vcf *.vcf.gz *.bcf *.txt *.tsv *.csv *.gz);;Alle Dateien (*)"));
    // A cancelled dialog returns an empty string, and the earlier file is kept.
    if (!f.isEmpty()) setFile(f);
}

void ImportDialog::choosePopmap() {
    const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Populationskarte"), StartPath(popmap_->text(), file_->text()),
                                                   QStringLiteral("Populationskarten (*.txt *.tsv *.csv);;Alle Dateien (*)"));
    if (!f.isEmpty()) popmap_->setText(f);
}

void ImportDialog::updateControls() {
    // An explicit choice outranks the detection: with a detected VCF file and "Lesen als" set to
    // the dosage matrix, the box is enabled.
    const SourceFormat f = format_->currentIndex() > 0 ? kChoices[format_->currentIndex() - 1] : found_;
    samplesInRows_->setEnabled(f == SourceFormat::Dosage);
}
