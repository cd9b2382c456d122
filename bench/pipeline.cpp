// One user's whole job on one file, in a fresh process: read, tick "Alle", run every
// analysis in menu order with its grid, print the time of each step and the peak memory.
//   dornaveltis-pipeline FILE            the core alone, as the command-line tool runs it
//   dornaveltis-gui-pipeline FILE        the same through the main window (offscreen)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "analyses/differentiation.h"
#include "analyses/distance.h"
#include "analyses/diversity.h"
#include "analyses/heterozygosity.h"
#include "analyses/structure.h"
#include "genotype_data/locus_selection.h"
#include "genotype_data/reader.h"
#include "genotype_data/workspace.h"

#ifdef DV_PIPELINE_GUI
#include <QApplication>

#include "gui/tform1.h"

namespace {
// The main window with its open dialog answered by the file named on the command line.
class Window : public TForm1 {
public:
    explicit Window(QString file) : file_(std::move(file)) {}
    std::optional<QString> chooseFile() override { return file_; }
    // Written to stderr, so a message neither waits for a click nor mixes with the table of steps
    // on stdout.
    void showMessage(MessageKind, const QString& text) override {
        std::fprintf(stderr, "Meldung: %s\n", text.toUtf8().constData());
    }

private:
    QString file_;
};
}  // namespace
#endif

namespace {

double PeakMB() {
    // ru_maxrss is a high-water mark that never falls, so a step's figure includes whatever the
    // steps before it needed.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Linux reports KB: 204800 gives 200.0 MB.
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Runs f once and adds its wall-clock time to sum. The clock is read again before the printf, so
// output is not part of the measured time.
void Step(const char* name, const std::function<void()>& f, double& sum) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    sum += s;
    std::printf("%-22s %8.3f s   peak %7.1f MB\n", name, s, PeakMB());
}

}  // namespace

int main(int argc, char** argv) {
    // Checked before Qt sees the arguments, so Qt's own options such as -platform are refused too.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    double sum = 0;
#ifdef DV_PIPELINE_GUI
    // Has to come before the QApplication, whose constructor picks the platform plugin. A value
    // already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Window w(QString::fromLocal8Bit(file.c_str()));
    w.show();
    // There is no app.exec() here, so pending events run only when asked for. This lets the window
    // appear before the first peak is printed, as the baseline for the steps.
    app.processEvents();
    std::printf("%-22s %8s     peak %7.1f MB\n", "window shown", "", PeakMB());
    dv::Workspace& ws = w.workspace();
    // Called inside each step, so that the repainting a click causes is timed with that click and
    // not with the next one.
    auto handleEvents = [&] { app.processEvents(); };
    Step("read", [&] { w.Genotypen1Click(); handleEvents(); }, sum);
    Step("tick Alle", [&] {
        ws.CheckListBox1.checked.back() = 1;
        w.CheckListBox1Click();
        handleEvents();
    }, sum);
    // Run as a step of its own so that its cost shows here and not inside the first analysis that
    // needs it.
    Step("allelic structure", [&] { w.allelischeStruktur1Click(); handleEvents(); }, sum);
    Step("genotypic structure", [&] { w.genotypischeStruktur1Click(); handleEvents(); }, sum);
    Step("diversity", [&] { w.Diversitt1Click(); handleEvents(); }, sum);
    Step("heterozygosity", [&] { w.Heterozygotie1Click(); handleEvents(); }, sum);
    Step("distance do", [&] { w.GenAbstanddo1Click(); handleEvents(); }, sum);
    Step("differentiation Dj", [&] { w.GenDifferenzierungDj1Click(); handleEvents(); }, sum);
#else
    // Lives outside the steps, which pass their results on through it; releasing it is in no
    // step's time.
    dv::Workspace ws;
    Step("read", [&] {
        // \xfc is the Latin-1 byte for ü; the escape ends there because l is no hex digit.
        if (dv::ReadGenotypeFile(ws, file) != dv::ReadResult::Read) std::fprintf(stderr, "Datei nicht g\xfcltig\n");
    }, sum);
    Step("tick Alle", [&] {
        ws.CheckListBox1.checked.back() = 1;
        dv::CheckListBox1Click(ws);
    }, sum);
    Step("allelic structure", [&] { dv::allelischeStruktur1Click(ws); }, sum);
    Step("genotypic structure", [&] { dv::genotypischeStruktur1Click(ws); }, sum);
    Step("diversity", [&] { dv::Diversitt1Click(ws); }, sum);
    Step("heterozygosity", [&] { dv::Heterozygotie1Click(ws); }, sum);
    Step("distance do", [&] { dv::GenAbstanddo1Click(ws); }, sum);
    Step("differentiation Dj", [&] { dv::GenDifferenzierungDj1Click(ws); }, sum);
#endif
    // The sum of the steps alone: program start and, with the window, showing it are left out.
    std::printf("%-22s %8.3f s   peak %7.1f MB\n", "total", sum, PeakMB());
    std::printf("grids: allelic %d x %d, genotypic %d x %d, distance %d x %d\n", ws.StringGrid4.colCount(),
                ws.StringGrid4.rowCount(), ws.StringGrid3.colCount(), ws.StringGrid3.rowCount(),
                ws.StringGrid8.colCount(), ws.StringGrid8.rowCount());
    return 0;
}
