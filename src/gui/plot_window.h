#pragma once
// A window with one plot of the main window's current results: it names the file and loci
// they come from, draws again when its result is computed again, is cleared when another
// file is read, computes a bootstrap beside the window, zooms, and saves what it shows as
// SVG, PDF or PNG.
#include <QDialog>
#include <QMainWindow>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "concurrency/background_worker.h"
#include "genotype_data/workspace.h"
#include "plots/plot_request.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;

// Where the result a plot draws comes from: the data file and the loci it was computed
// over. The main window keeps one per plot and changes it whenever that result is computed
// and whenever a file is read.
struct PlotSource {
    bool current = false;       // computed from the data now open
    std::uint64_t version = 0;  // another value after every computation and every reading
    QString file;               // name of the data file
    int loci = 0;               // loci it was computed over, of lociInFile
    int lociInFile = 0;
    QStringList firstLoci;      // the names of the first of them
    // The selection it was computed over, for a bootstrap over the same loci.
    std::int32_t selectionCount = 0;
    std::vector<dv::SelectionRow> selection;
    // The line that tells which file and which loci a plot shows.
    QString describe() const;
    // Whether it was computed over this selection.
    bool over(std::int32_t count, const std::vector<dv::SelectionRow>& rows) const;
};

// Paints a plot laid out at its natural size, scaled by the zoom; or a line of text when
// there is nothing to draw.
class PlotView : public QWidget {
    Q_OBJECT
public:
    explicit PlotView(QWidget* parent = nullptr);
    void setPlot(std::shared_ptr<const dv::plots::Plot> plot);
    void setMessage(const QString& text);
    const dv::plots::Plot* plot() const { return plot_.get(); }
    const QString& message() const { return message_; }
    double zoom() const { return zoom_; }
    void setZoom(double zoom);

signals:
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void fit();
    std::shared_ptr<const dv::plots::Plot> plot_;
    QString message_;
    double zoom_ = 1.0;
};

// "Grafik speichern": the file, its format, its size in pixels and its resolution.
class PlotSaveDialog : public QDialog {
    Q_OBJECT
public:
    PlotSaveDialog(const QSize& natural, QWidget* parent = nullptr);
    QString fileName() const;
    QSize pixels() const;
    int dpi() const;
    void setFileName(const QString& name);

private:
    void formatChosen();
    void chooseFile();
    QLineEdit* file_ = nullptr;
    QComboBox* format_ = nullptr;
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
    QSpinBox* dpi_ = nullptr;
    QSize natural_;
};

class PlotWindow : public QMainWindow {
    Q_OBJECT
public:
    // source: where the result of this plot comes from; it lives as long as the window.
    PlotWindow(const dv::Workspace& ws, const PlotSource& source, dv::plots::PlotRequest request,
               QWidget* parent = nullptr);
    ~PlotWindow() override;
    const dv::plots::PlotRequest& request() const { return request_; }
    PlotView* view() const { return view_; }
    // The line above the plot: file and loci of what it shows.
    QString sourceLine() const;
    // Writes the picture as the save dialog would; the message of a failure, else empty.
    QString save(const QString& path, QSize pixels, int dpi) const;
    // A bootstrap of the tree: replicates over loci (0: none) and the seed; draws again.
    void setBootstrap(int replicates, std::uint32_t seed);
    // Whether a computation of the plot runs beside the window.
    bool computing() const { return job_ != nullptr; }
    // Waits for the computation running, then shows its outcome (at once when none runs).
    void waitForComputation();

public slots:
    // Draws the plot of the workspace's current results: again only when its result, its
    // switches or the number of decimals changed, a bootstrap from the copy kept of it.
    void refresh();
    // "Abbrechen" of the computation running.
    void cancelComputation();
    // "Grafik speichern...".
    void saveToFile();

protected:
    // The dialog's choice; nothing when it was cancelled.
    struct SaveChoice {
        QString path;
        QSize pixels;
        int dpi;
    };
    virtual std::optional<SaveChoice> chooseSave();
    virtual void showFailure(const QString& text);

private:
    // A computation beside the window: its copy of the data, its progress and outcome.
    struct Job;
    // What a drawing depends on; the same key draws the same picture.
    struct DrawKey {
        std::uint64_t version = 0;
        bool present = false;
        int decimals = 0;
        bool treeOrder = false, radial = false, sizeWeights = false;
        int locus = 0, bootstrap = 0;
        std::uint32_t seed = 0;
        bool operator==(const DrawKey&) const = default;
    };
    DrawKey keyNow() const;
    // The part computed beside the window for the key's version and parameters.
    bool scratchMatches(const DrawKey& key) const;
    void startComputation(const DrawKey& key);
    // Stops the computation running and forgets it.
    void dropComputation();
    void finishComputation(const std::shared_ptr<Job>& job);
    void showProgress(bool on);
    void draw();
    void showSource();
    // The message of a window whose result is not that of the data open.
    QString missingResult() const;
    QString caption() const;
    void fillLoci();
    // The steps of building the window: the zoom and save entries of the menu, the
    // switches of the one plot, the choice of locus, the zoom shown in the status bar.
    void addViewActions(QMenu* menu);
    void addSwitch(QMenu* menu, const QString& text, const char* objectName, bool& setting);
    void addBootstrapAction(QMenu* menu);
    void addPlotSwitches(QMenu* menu);
    void addLocusBar();
    void addZoomLabel();
    const dv::Workspace& ws_;
    const PlotSource& source_;
    dv::plots::PlotRequest request_;
    PlotView* view_ = nullptr;
    QLabel* sourceLabel_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QComboBox* locus_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer* progressTimer_ = nullptr;
    QString lastFile_;
    std::optional<DrawKey> shown_;  // what the view shows
    // The part last computed beside the window and what it was computed for: a redraw
    // with the same key takes it instead of resampling again.
    std::optional<DrawKey> scratchKey_;
    dv::plots::ScratchPart scratch_;
    QString scratchError_;  // instead: why there is none (cancelled, refused)
    std::shared_ptr<Job> job_;
    // Last: its thread ends (after the task running) before the rest of the window goes.
    dv::BackgroundWorker worker_;
};
