#pragma once
// A window with one plot of the main window's current results: it draws again whenever an
// analysis has run, zooms, and saves what it shows as SVG, PDF or PNG.
#include <QDialog>
#include <QMainWindow>

#include <memory>

#include "plots/plot_request.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;

namespace dv {
struct Workspace;
}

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
    PlotWindow(const dv::Workspace& ws, dv::plots::PlotRequest request, QWidget* parent = nullptr);
    const dv::plots::PlotRequest& request() const { return request_; }
    PlotView* view() const { return view_; }
    // Writes the picture as the save dialog would; the message of a failure, else empty.
    QString save(const QString& path, QSize pixels, int dpi) const;

public slots:
    // Builds the plot afresh from the workspace's current results.
    void refresh();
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
    dv::plots::PlotRequest request_;
    PlotView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QComboBox* locus_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QString lastFile_;
};
