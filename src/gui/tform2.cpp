#include "gui/tform2.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "export/export_file.h"
#include "export/result_registry.h"
#include "genotype_data/workspace.h"
#include "gui/check_list_model.h"
#include "gui/operation_qt.h"
#include "gui/start_folder.h"
#include "gui/text_table_model.h"

namespace {

namespace results = dv::results;

// The outer box (the whole column) and the captioned inner box of result k.
const char* OuterBoxName(int k) {
    static const char* const names[] = {"", "GroupBox3", "GroupBox4", "GroupBox5", "GroupBox7",
                                        "GroupBox9", "GroupBox11", "GroupBox13"};
    return names[k];
}
const char* InnerBoxName(int k) {
    static const char* const names[] = {"", "GroupBox1", "GroupBox2", "GroupBox6", "GroupBox8",
                                        "GroupBox10", "GroupBox12", "GroupBox14"};
    return names[k];
}
// The results of a page of the dialog, in the order of the list of results.
std::vector<int> ResultsOnPage(dv::ExportPage page) {
    std::vector<int> ks;
    for (const dv::ResultGrid& r : dv::ResultGrids())
        if (r.exportPage == page) ks.push_back(r.number);
    return ks;
}

// "löschen" of list k is Button(k + 2); "akzeptieren" of the page-1 lists Button10..13, in
// the order of the page.
int ClearButton(int k) { return k + 2; }
int AcceptButton(int k) {
    const std::vector<int> page1 = ResultsOnPage(dv::ExportPage::Structure);
    const auto at = std::find(page1.begin(), page1.end(), k);
    return at == page1.end() ? 0 : 10 + static_cast<int>(at - page1.begin());
}

// A grid, a list or a frame without caption: announced by its name on the form.
void Name(QWidget* w, const QString& name) {
    w->setObjectName(name);
    w->setAccessibleName(name);
}

// A button: named on the form, announced by its caption (runs of blanks read as one).
void NameButton(QPushButton* b, const QString& name) {
    b->setObjectName(name);
    b->setAccessibleName(b->text().simplified());
}

// The export dialog is announced as a dialog named by its title, not as a bare window.
QAccessibleInterface* DialogAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("TForm2") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
    return nullptr;
}

QFont FontOfHeight(const QFont& base, int pixels) {
    QFont f = base;
    f.setPixelSize(pixels);
    return f;
}

const QString kTitle = QStringLiteral("Dornaveltis");

// The strip under a list of page 1 with its buttons "löschen" and "akzeptieren": at the
// form's places (60 wide at 8 and at 78) when the captions fit there; with a wider font
// the two buttons share the strip, so that neither is cut off at the column's edge.
class ButtonStrip : public QWidget {
public:
    ButtonStrip(QPushButton* clearButton, QPushButton* acceptButton) : clearButton_(clearButton), acceptButton_(acceptButton) {
        clearButton_->setParent(this);
        acceptButton_->setParent(this);
        setFixedHeight(41);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const int stripWidth = width();
        int wl = std::max(60, NeededWidth(clearButton_));
        const int wa = std::max(60, NeededWidth(acceptButton_));
        int xl = 8;
        int xa = 78;
        if (xa + wa > stripWidth - 2) {
            wl = std::min(wl, std::max(NeededWidth(clearButton_), stripWidth - wa - 6));
            const int gap = std::max(0, (stripWidth - wl - wa) / 3);
            xl = gap;
            xa = stripWidth - gap - wa;
        }
        clearButton_->setGeometry(xl, 13, wl, 20);
        acceptButton_->setGeometry(xa, 13, wa, 20);
    }

private:
    // The width a button needs to show its caption whole in its font.
    static int NeededWidth(const QPushButton* b) { return b->fontMetrics().horizontalAdvance(b->text()) + 10; }

    QPushButton* clearButton_;
    QPushButton* acceptButton_;
};

}  // namespace

TForm2::TForm2(dv::Workspace& ws, QWidget* parent) : QWidget(parent, Qt::Window), ws_(ws) {
    // Before anything asks for the dialog's accessible interface, which is then kept.
    static const bool accessibleInstalled = (QAccessible::installFactory(DialogAccessible), true);
    (void)accessibleInstalled;
    setObjectName("Form2");
    setWindowTitle(QStringLiteral("Exportieren"));
    setAccessibleName(windowTitle());
    setFont(FontOfHeight(font(), 11));
    move(261, 147);
    resize(631, 456);

    // The lists hold the columns of the result grids as they are at this moment.
    exportLists_.Fill(ws_, dv::CheckResultsPresent(ws_));

    TabbedNotebook1_ = new QTabWidget(this);
    Name(TabbedNotebook1_, "TabbedNotebook1");
    TabbedNotebook1_->addTab(buildPage1(), QStringLiteral("Struktur (Allelische/Genotypische), do, Dj"));
    TabbedNotebook1_->addTab(buildPage2(), QStringLiteral("Diversit\u00e4t / Heterozygotie"));
    TabbedNotebook1_->addTab(buildPage3(), QStringLiteral("Exportierendes Gitter"));
    TabbedNotebook1_->setCurrentIndex(dv::kPageStructure);
    connect(TabbedNotebook1_, &QTabWidget::currentChanged, this, [this](int page) { display_.activePage = page; });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TabbedNotebook1_);

    SaveDialog1_ = new QFileDialog(this);
    SaveDialog1_->setObjectName("SaveDialog1");
    SaveDialog1_->setAccessibleName("SaveDialog1");
    SaveDialog1_->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1_->setFileMode(QFileDialog::AnyFile);
    SaveDialog1_->setWindowTitle(QStringLiteral("Speichern unter"));
    SaveDialog1_->setNameFilter(QStringLiteral("Textdateien (*.txt)"));
    SaveDialog1_->setDefaultSuffix(QStringLiteral("txt"));
    SaveDialog1_->setOption(QFileDialog::DontConfirmOverwrite, true);

    // A column whose result was absent takes no input.
    for (int k = 1; k <= dv::kResultCount; ++k) outerBoxes_[k]->setEnabled(exportLists_.active(k));
    mirror();
}

TForm2::~TForm2() {
    // The views and models read the lists and the export grid, which are members and go
    // before the base class takes the child widgets down: take the views down first.
    delete TabbedNotebook1_;
    for (CheckListModel* m : listModels_) delete m;
    delete gridModel_;
}

// ---------------------------------------------------------------------------
// Building the dialog

QWidget* TForm2::buildColumn(int k, int outerWidth, int innerHeight) {
    auto* outer = new QGroupBox;
    Name(outer, OuterBoxName(k));
    outer->setFixedWidth(outerWidth);
    if (innerHeight > 0) outer->setFixedHeight(innerHeight);
    auto* outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(2, 2, 2, 2);
    outerLayout->setSpacing(0);

    auto* inner = new QGroupBox(DecodeText(dv::ResultTitle(k)));
    inner->setObjectName(InnerBoxName(k));
    inner->setAccessibleName(inner->title());
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(2, 2, 2, 2);
    innerLayout->addWidget(buildCheckList(k));

    outerLayout->addWidget(inner, 1);
    outerLayout->addWidget(buildButtonStrip(k));
    outerBoxes_[k] = outer;
    return outer;
}

QListView* TForm2::buildCheckList(int k) {
    auto* model = new CheckListModel(&exportLists_.checkList(k), this);
    auto* list = new QListView;
    Name(list, QStringLiteral("CheckListBox%1").arg(k));
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setModel(model);
    lists_[k] = list;
    listModels_[k] = model;

    // The rules run once per click: after the tick a click on a tick box (or the space
    // bar) toggled, or after a click on an entry that toggled nothing.
    connect(list, &QAbstractItemView::pressed, this, [this, k] { tickSinceMousePress_[k] = false; });
    connect(model, &CheckListModel::tickToggled, this, [this, k] {
        tickSinceMousePress_[k] = true;
        CheckListBoxClick(k);
    });
    connect(list, &QAbstractItemView::clicked, this, [this, k] {
        if (!tickSinceMousePress_[k]) CheckListBoxClick(k);
        tickSinceMousePress_[k] = false;
    });
    return list;
}

QWidget* TForm2::buildButtonStrip(int k) {
    auto* clearButton = new QPushButton(QStringLiteral("l\u00f6schen"));
    const int clearNumber = ClearButton(k);
    NameButton(clearButton, QStringLiteral("Button%1").arg(clearNumber));
    clearButton->setAccessibleDescription(DecodeText(dv::ResultTitle(k)));
    buttons_[clearNumber] = clearButton;
    connect(clearButton, &QPushButton::clicked, this, [this, k] { Clear(k); });
    if (dv::OnPage1(k)) {
        auto* acceptButton = new QPushButton(QStringLiteral("akzeptieren"));
        const int acceptNumber = AcceptButton(k);
        NameButton(acceptButton, QStringLiteral("Button%1").arg(acceptNumber));
        acceptButton->setAccessibleDescription(DecodeText(dv::ResultTitle(k)));
        buttons_[acceptNumber] = acceptButton;
        return new ButtonStrip(clearButton, acceptButton);
    }
    auto* strip = new QWidget;
    strip->setFixedHeight(41);
    clearButton->setParent(strip);
    clearButton->setGeometry(50, 13, 75, 20);
    return strip;
}

QWidget* TForm2::buildPage1() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The columns of the structure results; the last one is wider.
    const std::vector<int> ks = ResultsOnPage(dv::ExportPage::Structure);
    for (int k : ks) {
        layout->addWidget(buildColumn(k, k == ks.back() ? 160 : 150, 0));
        connect(buttons_[static_cast<size_t>(AcceptButton(k))], &QPushButton::clicked, this, [this, k] { AcceptResult(k); });
    }
    layout->addStretch(1);
    return page;
}

QWidget* TForm2::buildPage2() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(0);
    for (int k : ResultsOnPage(dv::ExportPage::Variation)) columns->addWidget(buildColumn(k, 185, 360));
    columns->addStretch(1);
    layout->addLayout(columns);
    layout->addStretch(1);

    auto* strip = new QWidget;
    strip->setFixedHeight(41);
    auto* button1 = new QPushButton(QStringLiteral("Auswahl      Akzeptieren"), strip);
    NameButton(button1, "Button1");
    button1->setFont(FontOfHeight(font(), 13));
    button1->setGeometry(156, 13, 261, 20);
    buttons_[1] = button1;
    connect(button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    layout->addWidget(strip);
    return page;
}

QWidget* TForm2::buildPage3() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* strip = new QWidget;
    strip->setFixedHeight(41);
    Label1_ = new QLabel(QStringLiteral("Ergebnisse :"), strip);
    Label1_->setObjectName("Label1");
    Label1_->setAccessibleName(Label1_->text());
    Label1_->setFont(FontOfHeight(font(), 13));
    Label1_->move(8, 8);
    Edit1_ = new QLineEdit(strip);
    Edit1_->setObjectName("Edit1");
    Label1_->setBuddy(Edit1_);
    Edit1_->setAccessibleName(QStringLiteral("Ergebnisse"));  // the caption of its label
    Edit1_->setGeometry(88, 8, 369, Edit1_->sizeHint().height());
    // The user may type into the edit; the text names the export and is not saved.
    connect(Edit1_, &QLineEdit::textEdited, this, [this](const QString& t) { display_.edit1 = EncodeText(t); });
    auto* button2 = new QPushButton(QStringLiteral("Speichern "), strip);
    NameButton(button2, "Button2");
    button2->setGeometry(496, 8, 75, 25);
    buttons_[2] = button2;
    connect(button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    layout->addWidget(strip);

    // The export grid: no heading column, the heading row fixed; cells editable, rows and
    // columns movable by dragging (the table's cells move with them, so the file holds
    // what the grid shows).
    gridModel_ = new TextTableModel(&exportTable_, false, 0, this);
    gridModel_->setEditable(true);
    StringGrid1_ = new TextTableView;
    Name(StringGrid1_, "ExportGrid");
    StringGrid1_->setTextModel(gridModel_);
    StringGrid1_->setMovable(true);
    StringGrid1_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    layout->addWidget(StringGrid1_, 1);
    return page;
}

// ---------------------------------------------------------------------------
// Texts the export file cuts

CutTexts TextsCutByExport(const dv::TextTable& grid) {
    CutTexts result;
    std::vector<std::string> seen;      // the cut texts
    std::vector<std::string_view> fit;  // the texts of exactly a field's width, which a cut one may become
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.colCount(); ++c) {
            const std::string_view text = grid.cell(c, r);
            if (text.size() == static_cast<size_t>(dv::kTextWidth)) fit.push_back(text);
            if (text.size() <= static_cast<size_t>(dv::kTextWidth)) continue;
            if (std::find(seen.begin(), seen.end(), text) != seen.end()) continue;
            seen.emplace_back(text);
        }
    result.cut = seen;
    // Texts that become one, in the order of their first appearance; a text that fits
    // and equals what the others become stands first.
    std::vector<bool> grouped(seen.size(), false);
    for (size_t i = 0; i < seen.size(); ++i) {
        if (grouped[i]) continue;
        const std::string_view head = std::string_view(seen[i]).substr(0, dv::kTextWidth);
        std::vector<std::string> group;
        if (std::find(fit.begin(), fit.end(), head) != fit.end()) group.emplace_back(head);
        group.push_back(seen[i]);
        for (size_t j = i + 1; j < seen.size(); ++j)
            if (!grouped[j] && std::string_view(seen[j]).substr(0, dv::kTextWidth) == head) {
                grouped[j] = true;
                group.push_back(seen[j]);
            }
        if (group.size() > 1) result.equal.push_back(std::move(group));
    }
    return result;
}

QString CutWarning(const CutTexts& cut) {
    if (cut.cut.empty()) return {};
    constexpr size_t kShown = 8;
    auto quoted = [](const std::string& t) { return QStringLiteral("\u201e%1\u201c").arg(DecodeText(t)); };
    auto cutOf = [&](const std::string& t) { return quoted(t.substr(0, dv::kTextWidth)); };
    QString text = QStringLiteral("Die Exportdatei hat Felder von %1 Zeichen; beim Speichern werden %2 Namen "
                                  "gek\u00fcrzt:")
                       .arg(dv::kTextWidth)
                       .arg(cut.cut.size());
    for (size_t i = 0; i < cut.cut.size() && i < kShown; ++i)
        text += QStringLiteral("\n    %1 \u2192 %2").arg(quoted(cut.cut[i]), cutOf(cut.cut[i]));
    if (cut.cut.size() > kShown) text += QStringLiteral("\n    ... und %1 weitere").arg(cut.cut.size() - kShown);
    if (!cut.equal.empty()) {
        text += QStringLiteral("\n\nDanach gleich:");
        for (const std::vector<std::string>& group : cut.equal) {
            QStringList names;
            for (const std::string& t : group) names << quoted(t);
            text += QStringLiteral("\n    %1 \u2192 %2").arg(names.join(QStringLiteral(", ")), cutOf(group.front()));
        }
    }
    text += QStringLiteral("\n\nTrotzdem speichern?");
    return text;
}

// ---------------------------------------------------------------------------
// Showing the core's state

void TForm2::ticksChanged() {
    for (int k = 1; k <= dv::kResultCount; ++k) listModels_[k]->ticksChanged();
}

void TForm2::mirror() {
    Edit1_->setText(DecodeText(display_.edit1));
    buttons_[2]->setEnabled(display_.saveEnabled);
    StringGrid1_->setVisible(display_.gridVisible);
    TabbedNotebook1_->setCurrentIndex(display_.activePage);
}

bool TForm2::perform(const std::function<void()>& operation, const char* what) {
    std::optional<QString> error;
    {
        BusyCursor busy;
        error = FailureOf(operation, what);
    }
    if (error) showError(*error);
    return !error;
}

// ---------------------------------------------------------------------------
// Handlers

void TForm2::CheckListBoxClick(int k) {
    perform([this, k] { exportLists_.Click(k); });
    ticksChanged();
}

void TForm2::CheckListBox1Click() { CheckListBoxClick(1); }
void TForm2::CheckListBox2Click() { CheckListBoxClick(2); }
void TForm2::CheckListBox3Click() { CheckListBoxClick(3); }
void TForm2::CheckListBox4Click() { CheckListBoxClick(4); }
void TForm2::CheckListBox5Click() { CheckListBoxClick(5); }
void TForm2::CheckListBox6Click() { CheckListBoxClick(6); }
void TForm2::CheckListBox7Click() { CheckListBoxClick(7); }

void TForm2::Clear(int k) {
    exportLists_.Clear(k);
    listModels_[k]->ticksChanged();
}

void TForm2::Button3Click() { Clear(1); }
void TForm2::Button4Click() { Clear(2); }
void TForm2::Button5Click() { Clear(3); }
void TForm2::Button6Click() { Clear(4); }
void TForm2::Button7Click() { Clear(5); }
void TForm2::Button8Click() { Clear(6); }
void TForm2::Button9Click() { Clear(7); }

void TForm2::Accept(const std::function<void()>& accept) {
    display_.activePage = TabbedNotebook1_->currentIndex();
    perform(accept);
    // What the accept built, also before a failure, is shown.
    StringGrid1_->refresh();
    mirror();
}

void TForm2::AcceptResult(int k) {
    Accept([this, k] { dv::AcceptPage1(ws_, exportLists_, k, exportTable_, display_); });
}
void TForm2::Button10Click() { AcceptResult(results::AllelStruktur); }
void TForm2::Button11Click() { AcceptResult(results::GenotypStruktur); }
void TForm2::Button12Click() { AcceptResult(results::AbstandDo); }
void TForm2::Button13Click() { AcceptResult(results::DifferenzierungDj); }
void TForm2::Button1Click() {
    Accept([this] { dv::AcceptPage2(ws_, exportLists_, exportTable_, display_); });
}

void TForm2::Button2Click() {
    const QString warning = CutWarning(TextsCutByExport(exportTable_));
    if (!warning.isEmpty() && !confirmCut(warning)) return;
    const std::optional<QString> file = chooseSaveFile();
    if (!file) return;  // cancelled: nothing is touched
    const std::string path = QFile::encodeName(*file).toStdString();
    perform([this, &path] { dv::WriteExportFile(exportTable_, path); });
}

std::optional<QString> TForm2::chooseSaveFile() {
    // The name chosen last is offered again; the first save of a dialog starts empty, in
    // the folder of the data file (without one, of the last export).
    if (lastFile_.isEmpty()) SaveDialog1_->setDirectory(StartFolder(QStringLiteral("dateien/exportordner")));
    SaveDialog1_->selectFile(lastFile_);
    const int answer = SaveDialog1_->exec();
    // A name typed and confirmed with Return leaves the completion list of the name field
    // open when the dialog closes; the dialog is kept for the next save, so its list would
    // stay on the screen over the export grid.
    for (QCompleter* c : SaveDialog1_->findChildren<QCompleter*>())
        if (c->popup()) c->popup()->hide();
    if (answer != QDialog::Accepted) return std::nullopt;
    const QStringList files = SaveDialog1_->selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    lastFile_ = files.first();
    QSettings().setValue(QStringLiteral("dateien/exportordner"), QFileInfo(lastFile_).absolutePath());
    return lastFile_;
}

bool TForm2::confirmCut(const QString& warning) {
    QMessageBox box(QMessageBox::Warning, kTitle, warning, QMessageBox::Save | QMessageBox::Cancel, this);
    box.setAccessibleName(kTitle);
    box.button(QMessageBox::Save)->setText(QStringLiteral("Speichern"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    box.setDefaultButton(QMessageBox::Save);
    return box.exec() == QMessageBox::Save;
}

void TForm2::showError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, kTitle, text, QMessageBox::Ok, this);
    box.setAccessibleName(kTitle);
    box.exec();
}
