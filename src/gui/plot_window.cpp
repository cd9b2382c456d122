/*
 * Shows one plot of the analysis results in a window of its own, with zoom, switches and saving to
 * a file. A changed switch, locus or bootstrap setting ends in refresh(), which compares a key of
 * what is wanted with the key last shown and then shows a message, draws, or starts a background
 * computation. That computation works on its own copy of the workspace and comes back through a
 * queued call to finishComputation(), which runs refresh() again. job_ is the one computation
 * still wanted; the outcome of another is dropped.
 */
#include "gui/plot_window.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <exception>
#include <new>

#include "genotype_data/workspace.h"
#include "gui/start_folder.h"
#include "gui/text_table_model.h"
#include "number_format/number_format.h"
#include "plots/plot.h"
#include "plots/plot_file.h"

using dv::plots::PlotKind;

namespace {
const QString kCancelled = QStringLiteral("Die Berechnung wurde abgebrochen.");
}  // namespace

// ---------------------------------------------------------------------------

PlotView::PlotView(QWidget* parent) : QWidget(parent) {
    setObjectName("PlotView");
    setAccessibleName(QStringLiteral("Grafik"));
    // A child widget does not paint its own background unless this is set; without it the white
    // below would have no effect inside the dark scroll area.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

// Plot and message replace each other. The zoom is kept, so fit() applies it to the natural size
// of the new plot.
void PlotView::setPlot(std::shared_ptr<const dv::plots::Plot> plot) {
    plot_ = std::move(plot);
    message_.clear();
    fit();
    update();
}

// Dropping the plot is what makes paintEvent() draw the text instead.
void PlotView::setMessage(const QString& text) {
    plot_.reset();
    message_ = text;
    fit();
    update();
}

void PlotView::setZoom(double zoom) {
    // The limits are applied before the comparison: at 8.0 a further step asks for 10.0, becomes
    // 8.0 again and ends here without a repaint or a signal.
    zoom = std::clamp(zoom, 0.1, 8.0);
    if (zoom == zoom_) return;
    zoom_ = zoom;
    fit();
    update();
    emit zoomChanged(zoom_);
}

// The fixed size is what the scroll area scrolls over. Without a plot the message gets 480 x 120,
// so a zoom of 1.25 makes the view 600 x 150.
void PlotView::fit() {
    const QSizeF natural = plot_ ? plot_->naturalSize() : QSizeF(480, 120);
    setFixedSize((natural * zoom_).toSize());
}

void PlotView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (plot_) {
        // The plot always paints in its natural size and the painter enlarges it, so lines and
        // text are drawn anew at each zoom rather than stretched from an image.
        p.scale(zoom_, zoom_);
        plot_->paint(p, plot_->naturalSize());
    } else {
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::black);
        p.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, message_);
    }
}

void PlotView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // The factors are reciprocal: one step in and one step out lead back to the same zoom,
        // unless a limit of setZoom() came between.
        setZoom(zoom_ * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
        event->accept();
        return;
    }
    // The base class ignores the event, which passes it on to the scroll area; the wheel without
    // Ctrl therefore scrolls.
    QWidget::wheelEvent(event);
}

// ---------------------------------------------------------------------------

PlotSaveDialog::PlotSaveDialog(const QSize& natural, QWidget* parent) : QDialog(parent), natural_(natural) {
    setWindowTitle(QStringLiteral("Grafik speichern"));
    setAccessibleName(windowTitle());
    auto* form = new QFormLayout(this);
    auto* fileRow = new QHBoxLayout;
    file_ = new QLineEdit;
    file_->setAccessibleName(QStringLiteral("Datei"));
    file_->setMinimumWidth(360);
    auto* browse = new QPushButton(QStringLiteral("Auswählen..."));
    browse->setAccessibleName(QStringLiteral("Auswählen..."));
    fileRow->addWidget(file_, 1);
    fileRow->addWidget(browse);
    form->addRow(QStringLiteral("Datei:"), fileRow);
    format_ = new QComboBox;
    format_->setAccessibleName(QStringLiteral("Format"));
    // The data of each entry is the file suffix in lower case. formatChosen() appends it to the
    // name, and the handler of the file field looks a typed suffix up by it.
    format_->addItem(QStringLiteral("SVG (Vektorgrafik)"), QStringLiteral("svg"));
    format_->addItem(QStringLiteral("PDF"), QStringLiteral("pdf"));
    format_->addItem(QStringLiteral("PNG (Rastergrafik)"), QStringLiteral("png"));
    form->addRow(QStringLiteral("Format:"), format_);
    // The range is set before the value because a new spin box ends at 99 and would cut a larger
    // value down to that.
    auto spin = [&](const QString& name, int value, int lo, int hi, const QString& suffix) {
        auto* s = new QSpinBox;
        s->setRange(lo, hi);
        s->setValue(value);
        s->setSuffix(suffix);
        s->setAccessibleName(name);
        form->addRow(name + QLatin1Char(':'), s);
        return s;
    };
    width_ = spin(QStringLiteral("Breite"), natural.width(), 16, 20000, QStringLiteral(" Pixel"));
    height_ = spin(QStringLiteral("Höhe"), natural.height(), 16, 20000, QStringLiteral(" Pixel"));
    dpi_ = spin(QStringLiteral("Auflösung"), 96, 24, 2400, QStringLiteral(" dpi"));
    auto* hint = new QLabel(QStringLiteral("Breite und Höhe folgen der Auflösung: so wird die Grafik "
                                           "feiner und bleibt auf dem Papier gleich groß."));
    hint->setWordWrap(true);
    form->addRow(hint);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Speichern"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    for (QAbstractButton* b : buttons->buttons()) b->setAccessibleName(b->text());
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &PlotSaveDialog::chooseFile);
    connect(format_, &QComboBox::currentIndexChanged, this, &PlotSaveDialog::formatChosen);
    // The pixel size keeps the picture's size on paper when the resolution changes.
    connect(dpi_, &QSpinBox::valueChanged, this, [this](int dpi) {
        // The natural size counts as 96 dpi: a width of 640 becomes 640 * 300 / 96 = 2000 pixels
        // at 300 dpi. A size entered by hand is overwritten, and the spin boxes hold the result
        // within 16 to 20000.
        width_->setValue(static_cast<int>(std::lround(natural_.width() * dpi / 96.0)));
        height_->setValue(static_cast<int>(std::lround(natural_.height() * dpi / 96.0)));
    });
    // A suffix typed or chosen selects the format that belongs to it; an unknown or half-typed one
    // leaves the format as it is.
    connect(file_, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString suffix = QFileInfo(text).suffix().toLower();
        const int i = format_->findData(suffix);
        if (i >= 0 && i != format_->currentIndex()) {
            // Without the block the new index would call formatChosen(), which would rewrite the
            // name while the user is still typing it.
            const QSignalBlocker block(format_);
            format_->setCurrentIndex(i);
        }
    });
}

QString PlotSaveDialog::fileName() const { return file_->text(); }
QSize PlotSaveDialog::pixels() const { return {width_->value(), height_->value()}; }
int PlotSaveDialog::dpi() const { return dpi_->value(); }
void PlotSaveDialog::setFileName(const QString& name) { file_->setText(name); }

void PlotSaveDialog::formatChosen() {
    const QString suffix = format_->currentData().toString();
    QString name = file_->text();
    // With no name yet there is nothing to give a suffix to; the format then only stays selected.
    if (name.isEmpty()) return;
    const QFileInfo info(name);
    // Only the last suffix is exchanged: "a.b.svg" becomes "a.b.pdf". For a bare name path() gives
    // ".", and cleanPath() removes the "./" again. The handler of the file field then finds the
    // format already selected, so the two do not call each other in a circle.
    name = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + suffix;
    file_->setText(QDir::cleanPath(name));
}

void PlotSaveDialog::chooseFile() {
    const QString name = QFileDialog::getSaveFileName(
        this, QStringLiteral("Grafik speichern"), file_->text(),
        QStringLiteral("Grafik (*.svg *.pdf *.png);;SVG (*.svg);;PDF (*.pdf);;PNG (*.png)"));
    // The file dialog returns an empty name when it is cancelled; the name entered before stays.
    if (!name.isEmpty()) file_->setText(name);
}

// ---------------------------------------------------------------------------

QString PlotSource::describe() const {
    QString text = QStringLiteral("%1 von %2 Loci").arg(loci).arg(lociInFile);
    // The list may hold only the first names: with 12 loci and the names A and B it reads "A, B,
    // …", with exactly two loci "A, B".
    if (!firstLoci.isEmpty())
        text += QStringLiteral(": ") + firstLoci.join(QStringLiteral(", ")) +
                (firstLoci.size() < loci ? QStringLiteral(", \u2026") : QString());
    // Both texts go into one arg() call, which replaces in a single pass; a "%2" within a file
    // name is thus not taken for a placeholder.
    return QStringLiteral("Datei: %1 \u00b7 %2").arg(file, text);
}

// Whether the result was computed over this very selection: same count, and same k and c row by
// row in the same order. std::equal gets both ends, so lists of different length are unequal.
bool PlotSource::over(std::int32_t count, const std::vector<dv::SelectionRow>& rows) const {
    return count == selectionCount &&
           std::equal(rows.begin(), rows.end(), selection.begin(), selection.end(),
                      [](const dv::SelectionRow& a, const dv::SelectionRow& b) { return a.k == b.k && a.c == b.c; });
}

// Shared by the window and the worker, so that the window can let go of a job that is still
// running. While it runs the two meet only in progress; the window reads part and error after the
// worker has finished.
struct PlotWindow::Job {
    dv::Workspace ws;  // the window goes on with its own data meanwhile
    dv::plots::PlotRequest request;
    DrawKey key;
    dv::Progress progress;
    dv::plots::ScratchPart part;
    QString error;
};

PlotWindow::PlotWindow(const dv::Workspace& ws, const PlotSource& source, dv::plots::PlotRequest request,
                       QWidget* parent)
    : QMainWindow(parent), ws_(ws), source_(source), request_(request) {
    // The window deletes itself when closed, so it must be created with new and a pointer to it
    // must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("PlotWindow");
    setWindowTitle(caption());
    view_ = new PlotView;
    scroll_ = new QScrollArea;
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    sourceLabel_ = new QLabel;
    sourceLabel_->setObjectName("Herkunft");
    sourceLabel_->setAccessibleName(QStringLiteral("Herkunft"));
    sourceLabel_->setWordWrap(true);
    sourceLabel_->setContentsMargins(6, 4, 6, 4);
    sourceLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sourceLabel_);
    layout->addWidget(scroll_, 1);
    setCentralWidget(central);

    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Grafik"));
    menu->setObjectName("PlotMenu");
    addViewActions(menu);
    addPlotSwitches(menu);
    if (request_.kind == PlotKind::Alleles) addLocusBar();
    addZoomLabel();
    // Comes after all controls are built: refresh() may fill the locus list, start a computation
    // and show the progress bar and its button.
    refresh();
    // Room for the scroll area's edge, menu, source line and status bar. A view of 640 x 480 asks
    // for 680 x 590, which lies within the limits and is taken as it is.
    const QSize want = view_->size() + QSize(40, 110);
    resize(want.boundedTo(QSize(1200, 860)).expandedTo(QSize(480, 320)));
}

PlotWindow::~PlotWindow() {
    // The computation running stops at its next replicate; worker_ waits for it.
    if (job_) job_->progress.cancel = true;
}

void PlotWindow::addViewActions(QMenu* menu) {
    QAction* save = menu->addAction(QStringLiteral("Grafik speichern..."), this, &PlotWindow::saveToFile);
    save->setObjectName("GrafikSpeichern");
    save->setShortcut(QKeySequence::Save);
    menu->addSeparator();
    QAction* in = menu->addAction(QStringLiteral("Vergrößern"), this, [this] { view_->setZoom(view_->zoom() * 1.25); });
    // Many keyboards reach the plus sign only with Shift; Ctrl with the equals key zooms in there
    // as well.
    in->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QAction* out = menu->addAction(QStringLiteral("Verkleinern"), this, [this] { view_->setZoom(view_->zoom() * 0.8); });
    out->setShortcut(QKeySequence::ZoomOut);
    QAction* one = menu->addAction(QStringLiteral("Originalgröße"), this, [this] { view_->setZoom(1.0); });
    one->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    QAction* fitAction = menu->addAction(QStringLiteral("In das Fenster einpassen"), this, [this] {
        if (!view_->plot()) return;
        const QSizeF n = view_->plot()->naturalSize();
        const QSize room = scroll_->viewport()->size() - QSize(4, 4);
        // The smaller ratio makes both directions fit: 800 x 600 in a room of 600 x 500 gives 0.75
        // and 0.83, so 0.75 is taken. The 4 pixels left free keep scroll bars from appearing
        // through rounding.
        view_->setZoom(std::min(room.width() / n.width(), room.height() / n.height()));
    });
    fitAction->setObjectName("Einpassen");
}

// A checkable entry that sets one switch of the request and draws the plot again.
void PlotWindow::addSwitch(QMenu* menu, const QString& text, const char* objectName, bool& setting) {
    menu->addSeparator();
    QAction* action = menu->addAction(text);
    action->setObjectName(objectName);
    action->setCheckable(true);
    action->setChecked(setting);
    // The handler keeps a reference to the setting, which must therefore live as long as the
    // action; the callers pass members of request_. It is connected after setChecked(), so the
    // initial state does not start a refresh() in the unfinished constructor.
    connect(action, &QAction::toggled, this, [this, &setting](bool on) {
        setting = on;
        refresh();
    });
}

void PlotWindow::addBootstrapAction(QMenu* menu) {
    menu->addSeparator();
    QAction* support = menu->addAction(QStringLiteral("Bootstrap-Unterstützung..."), this, [this] {
        bool ok = false;
        const int b = QInputDialog::getInt(this, QStringLiteral("Bootstrap-Unterstützung"),
                                           QStringLiteral("Wiederholungen über die Loci (0: keine):"),
                                           request_.bootstrap > 0 ? request_.bootstrap : 1000, 0, 100000, 100, &ok);
        // Nothing is taken over until both questions are answered: cancelling the second also
        // discards the count entered in the first.
        if (!ok) return;
        const int seed = QInputDialog::getInt(this, QStringLiteral("Bootstrap-Unterstützung"),
                                              QStringLiteral("Startwert des Zufallsgenerators:"),
                                              static_cast<int>(request_.seed), 0, INT_MAX, 1, &ok);
        if (!ok) return;
        // The seed was limited to 0 to INT_MAX, so the conversion to unsigned keeps its value.
        setBootstrap(b, static_cast<std::uint32_t>(seed));
    });
    support->setObjectName("BootstrapUnterstuetzung");
}

// Switches of the plot.
void PlotWindow::addPlotSwitches(QMenu* menu) {
    if (request_.kind == PlotKind::Heatmap)
        addSwitch(menu, QStringLiteral("Reihenfolge des UPGMA-Baums"), "BaumReihenfolge", request_.treeOrder);
    // Only the neighbour joining tree offers the radial form; the UPGMA tree gets the bootstrap
    // entry alone.
    if (request_.kind == PlotKind::Tree && request_.neighborJoining)
        addSwitch(menu, QStringLiteral("Ungewurzelt (radial)"), "Radial", request_.radial);
    if (request_.kind == PlotKind::Tree) addBootstrapAction(menu);
    if (request_.kind == PlotKind::Differentiation)
        addSwitch(menu, QStringLiteral("Gewichte nach Größe"), "GewichteNachGroesse", request_.sizeWeights);
}

void PlotWindow::addLocusBar() {
    QToolBar* bar = addToolBar(QStringLiteral("Locus"));
    bar->setMovable(false);
    bar->addWidget(new QLabel(QStringLiteral(" Locus: ")));
    locus_ = new QComboBox;
    locus_->setObjectName("Locus");
    locus_->setAccessibleName(QStringLiteral("Locus"));
    locus_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    bar->addWidget(locus_);
    // The list counts from 0, request_.locus from 1. An index of -1 means that nothing is
    // selected, as in an emptied list, and must not become locus 0.
    connect(locus_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0) return;
        request_.locus = i + 1;
        refresh();
    });
}

void PlotWindow::addZoomLabel() {
    // The progress of a computation beside the window and its "Abbrechen", while it runs.
    progressBar_ = new QProgressBar;
    progressBar_->setObjectName("Fortschritt");
    progressBar_->setAccessibleName(QStringLiteral("Fortschritt"));
    progressBar_->setMaximumWidth(240);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"));
    cancel_->setObjectName("Abbrechen");
    cancel_->setAccessibleName(QStringLiteral("Abbrechen"));
    connect(cancel_, &QPushButton::clicked, this, &PlotWindow::cancelComputation);
    statusBar()->addWidget(progressBar_);
    statusBar()->addWidget(cancel_);
    progressBar_->hide();
    cancel_->hide();
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(100);
    // The window polls the counter ten times a second, so the worker never has to touch a widget;
    // widgets may be used only on the window's thread.
    connect(progressTimer_, &QTimer::timeout, this, [this] {
        if (job_) progressBar_->setValue(job_->progress.done.load());
    });
    zoomLabel_ = new QLabel;
    statusBar()->addPermanentWidget(zoomLabel_);
    connect(view_, &PlotView::zoomChanged, this, [this](double z) { zoomLabel_->setText(QStringLiteral("%1 %").arg(std::lround(z * 100))); });
    // setZoom() signals changes only, so the label gets its first text here.
    zoomLabel_->setText(QStringLiteral("100 %"));
}

QString PlotWindow::caption() const {
    switch (request_.kind) {
    case PlotKind::Heatmap: return QStringLiteral("Abstands-Heatmap");
    case PlotKind::Tree: return request_.neighborJoining ? QStringLiteral("Baum (NJ)") : QStringLiteral("Baum (UPGMA)");
    case PlotKind::Differentiation: return QStringLiteral("Differenzierungsdiagramm");
    case PlotKind::Alleles: return QStringLiteral("Allelhäufigkeiten");
    case PlotKind::Heterozygosity: return QStringLiteral("Heterozygotie-Diagramm");
    }
    return {};
}

// Only the window for allele frequencies has this list. An unchanged list is left alone, which
// keeps the user's choice.
void PlotWindow::fillLoci() {
    if (!locus_) return;
    QStringList names;
    for (int l = 1; l <= ws_.AllelStruktur.L(); ++l) names << DecodeText(ws_.locusName(l));
    QStringList now;
    for (int i = 0; i < locus_->count(); ++i) now << locus_->itemText(i);
    if (names == now) return;
    // Clearing and filling change the current index. Unblocked, that would set request_.locus back
    // to 1 and call refresh() from within refresh().
    const QSignalBlocker block(locus_);
    locus_->clear();
    locus_->addItems(names);
    // The locus chosen is kept where the new data have it: locus 7 of data with 5 loci becomes 5.
    // The inner max keeps the upper limit at 1 without loci, since std::clamp needs limits in
    // order.
    request_.locus = std::clamp(request_.locus, 1, std::max(1, static_cast<int>(names.size())));
    locus_->setCurrentIndex(request_.locus - 1);
}

QString PlotWindow::sourceLine() const {
    if (source_.current) return source_.describe();
    // The path is held as raw bytes in the file system's encoding, hence decodeName(). Only the
    // name without its folder is shown, and without a name the part "Datei:" is left out.
    const QString file = QFileInfo(QFile::decodeName(QByteArray::fromStdString(ws_.viewState.statusPath))).fileName();
    return (file.isEmpty() ? QString() : QStringLiteral("Datei: %1 \u00b7 ").arg(file)) +
           QStringLiteral("für diese Daten noch nicht berechnet");
}

// Names the menu entry to run, with "Analyse > " and the submenu before it where the analysis lies
// in one.
QString PlotWindow::missingResult() const {
    const dv::AnalysisEntry& a = dv::plots::AnalysisFor(request_.kind);
    QString where = DecodeText(a.caption);
    if (a.submenu) where = QStringLiteral("Analyse > ") + DecodeText(a.submenu) + QStringLiteral(" > ") + where;
    return QStringLiteral("Für die geöffneten Daten noch nicht berechnet: bitte \u201e%1\u201c ausführen.").arg(where);
}

void PlotWindow::showSource() {
    sourceLabel_->setText(sourceLine());
    setWindowTitle(source_.current ? caption() + QStringLiteral(" \u2013 ") + source_.file : caption());
}

// Holds what decides the picture. A new setting that changes the drawing must be added here and to
// the comparison of the keys, or refresh() takes the old picture for the current one.
PlotWindow::DrawKey PlotWindow::keyNow() const {
    DrawKey k;
    k.version = source_.version;
    k.present = source_.current && dv::plots::HasResultFor(ws_, request_.kind);
    k.decimals = dv::DecimalPlaces(ws_.FormatMuster);
    k.treeOrder = request_.treeOrder;
    k.radial = request_.radial;
    k.sizeWeights = request_.sizeWeights;
    k.locus = request_.locus;
    k.bootstrap = request_.bootstrap;
    k.seed = request_.seed;
    return k;
}

// Compares only what the computed part depends on. Switching to the radial form, for example,
// changes the drawing key but not this one, so the plot is redrawn without repeating the
// bootstrap.
bool PlotWindow::scratchMatches(const DrawKey& key) const {
    const auto same = [&](const DrawKey& k) {
        return k.version == key.version && k.bootstrap == key.bootstrap && k.seed == key.seed &&
               k.sizeWeights == key.sizeWeights;
    };
    return scratchKey_ && same(*scratchKey_);
}

void PlotWindow::refresh() {
    // Done before the keys are compared, because the file name shown is not part of the key.
    showSource();
    // Must precede keyNow(): filling the list may change request_.locus, which is part of the key.
    if (source_.current && dv::plots::HasResultFor(ws_, request_.kind)) fillLoci();
    const DrawKey key = keyNow();
    if (shown_ && *shown_ == key) return;
    if (!key.present) {
        // The data shown have no result, so a computation still running belongs to something no
        // longer wanted.
        dropComputation();
        view_->setMessage(source_.current
                              ? QStringLiteral("Kein Ergebnis: die Analyse dieser Grafik ist noch nicht gelaufen.")
                              : missingResult());
        shown_ = key;
        return;
    }
    if (dv::plots::NeedsScratch(request_) && !scratchMatches(key)) {
        // Already under way for these data and parameters: its outcome draws the plot.
        if (job_ && job_->key.version == key.version && job_->key.bootstrap == key.bootstrap &&
            job_->key.seed == key.seed && job_->key.sizeWeights == key.sizeWeights)
            return;
        // shown_ is left empty while the job runs; finishComputation() comes back here with a
        // matching scratchKey_ and gets past this branch.
        startComputation(key);
        return;
    }
    // Reached when the plot can be drawn right away; a job still running was for other settings,
    // for instance a bootstrap since set back to 0.
    dropComputation();
    shown_ = key;
    // A failed or cancelled computation also has a matching key. It ends here with its reason
    // instead of being started again by each refresh().
    if (dv::plots::NeedsScratch(request_) && !scratchError_.isEmpty()) {
        view_->setMessage(scratchError_);
        return;
    }
    draw();
}

// An exception becomes the message in the view. refresh() has already noted the key, so the same
// drawing is not tried again until something changes.
void PlotWindow::draw() {
    try {
        view_->setPlot(std::shared_ptr<const dv::plots::Plot>(dv::plots::BuildPlot(ws_, request_, scratch_)));
    } catch (const std::exception& e) {
        view_->setMessage(DecodeText(e.what()));
    }
}

void PlotWindow::setBootstrap(int replicates, std::uint32_t seed) {
    request_.bootstrap = std::max(0, replicates);
    request_.seed = seed;
    // A computation cancelled or refused before is tried again when asked for once more.
    if (!scratchError_.isEmpty()) scratchKey_.reset();
    refresh();
}

void PlotWindow::startComputation(const DrawKey& key) {
    // Asks the job before to stop and lets go of it, so that its late outcome no longer equals
    // job_.
    dropComputation();
    auto job = std::make_shared<Job>();
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // Copied on the window's thread before the worker starts, so the worker never reads data
        // that the window may be changing. Copying large data takes time, hence the busy cursor.
        job->ws = ws_;
        QGuiApplication::restoreOverrideCursor();
    }
    // Over the loci the result was computed over, also when the ticks changed since.
    if (!source_.over(job->ws.AuswahlAnzahl, job->ws.AuswahlLoci)) {
        // Only the job's copy gets the earlier selection; the ticks in the window's data stay as
        // the user set them.
        job->ws.AuswahlLoci = source_.selection;
        job->ws.AuswahlAnzahl = source_.selectionCount;
        dv::ActivarCal(job->ws);
    }
    job->request = request_;
    job->key = key;
    job_ = job;
    // The message below replaces the picture, so the old key no longer holds. Otherwise, going
    // from no bootstrap to 1000 and back to 0 would find the old key again, and refresh() would
    // leave the progress message standing.
    shown_.reset();
    view_->setMessage(request_.bootstrap > 0
                          ? QStringLiteral("Der Baum wird berechnet: Bootstrap mit %1 Wiederholungen über die Loci ...")
                                .arg(request_.bootstrap)
                          : QStringLiteral("Die Differenzierung mit Gewichten nach Größe wird berechnet ..."));
    // A tree counts its replicates; a range from 0 to 0 makes the bar show activity without a
    // percentage.
    progressBar_->setRange(0, request_.kind == PlotKind::Tree ? request_.bootstrap : 0);
    progressBar_->setValue(0);
    showProgress(true);
    // The lambda holds the job by value and so keeps it alive after job_ is reset. Standard
    // exceptions are turned into a text here, since they must not leave the worker's thread.
    worker_.add([this, job] {
        try {
            job->part = dv::plots::ComputeScratchPart(job->ws, job->request, &job->progress);
        } catch (const std::bad_alloc&) {
            job->error = QStringLiteral("Zu wenig Arbeitsspeicher");
        } catch (const std::exception& e) {
            job->error = DecodeText(e.what());
        }
        job->ws = dv::Workspace();  // its copy of the data is given back at once
        // Taken up on the window's thread; a window closed meanwhile takes nothing.
        QMetaObject::invokeMethod(this, [this, job] { finishComputation(job); }, Qt::QueuedConnection);
    });
}

void PlotWindow::finishComputation(const std::shared_ptr<Job>& job) {
    if (job != job_) return;  // cancelled, or replaced by a computation for other data
    job_.reset();
    showProgress(false);
    // Kept with what it was computed for: it is drawn only while that is still what the
    // window shows, a result of data that changed meanwhile never.
    scratchKey_ = job->key;
    // An error outranks a cancellation; an empty text means that the computed part can be drawn.
    scratchError_ = !job->error.isEmpty() ? job->error : job->part.cancelled ? kCancelled : QString();
    scratch_ = std::move(job->part);
    // Without this refresh() could find the key unchanged and return before showing the outcome.
    shown_.reset();
    refresh();
}

void PlotWindow::dropComputation() {
    if (!job_) return;
    // It stops at its next replicate; its outcome, when it arrives, is not taken.
    job_->progress.cancel = true;
    job_.reset();
    showProgress(false);
}

void PlotWindow::cancelComputation() {
    if (!job_) return;
    // The key is taken before dropComputation() clears job_. With it noted, refresh() finds the
    // parameters dealt with and shows the cancellation rather than starting the same computation
    // again; setBootstrap() clears it for a new attempt.
    scratchKey_ = job_->key;
    dropComputation();
    scratch_ = dv::plots::ScratchPart{};
    scratchError_ = kCancelled;
    shown_.reset();
    refresh();
}

// Blocks until the worker is done and takes the outcome at once. The worker's queued call still
// arrives later, but finds job_ already reset and does nothing.
void PlotWindow::waitForComputation() {
    const std::shared_ptr<Job> job = job_;
    worker_.wait();
    if (job) finishComputation(job);
}

// The timer runs only while the bar is visible, so an idle window does not poll.
void PlotWindow::showProgress(bool on) {
    progressBar_->setVisible(on);
    cancel_->setVisible(on);
    if (on)
        progressTimer_->start();
    else
        progressTimer_->stop();
}

// Returns the text of the failure, empty when the file was written. The pixel size and resolution
// are those of the file and do not depend on the zoom.
QString PlotWindow::save(const QString& path, QSize pixels, int dpi) const {
    if (!view_->plot()) return QStringLiteral("Die Grafik konnte nicht gespeichert werden: %1\nEs gibt keine Grafik.").arg(path);
    return dv::plots::SavePlot(*view_->plot(), path, pixels, dpi);
}

std::optional<PlotWindow::SaveChoice> PlotWindow::chooseSave() {
    PlotSaveDialog dialog(view_->plot() ? view_->plot()->naturalSize().toSize() : QSize(640, 480), this);
    // The first time a name made from the caption is offered, such as "Baum (NJ).svg"; after that
    // the one chosen last.
    dialog.setFileName(lastFile_.isEmpty() ? StartPath(caption() + QStringLiteral(".svg")) : lastFile_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return SaveChoice{dialog.fileName(), dialog.pixels(), dialog.dpi()};
}

void PlotWindow::showFailure(const QString& text) { QMessageBox::warning(this, caption(), text); }

void PlotWindow::saveToFile() {
    if (!view_->plot()) {
        // Without a plot the view holds the reason, for example that the computation is still
        // running, and this is shown again.
        showFailure(view_->message());
        return;
    }
    const std::optional<SaveChoice> c = chooseSave();
    if (!c) return;
    // Noted before saving, so that after a failure the dialog offers the same name for another
    // try.
    lastFile_ = c->path;
    const QString failure = save(c->path, c->pixels, c->dpi);
    if (!failure.isEmpty()) showFailure(failure);
}
