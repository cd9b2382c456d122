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
class Fenster : public TForm1 {
public:
    explicit Fenster(QString datei) : datei_(std::move(datei)) {}
    // The same path comes back on every call and never an empty optional, so the window's open
    // action gets its file without a dialog waiting for a user.
    std::optional<QString> chooseFile() override { return datei_; }
    // Messages go to stderr and return at once, which leaves the table on stdout intact and needs
    // nobody to close a box. The kind of message is ignored.
    void showMessage(Meldung, const QString& text) override {
        std::fprintf(stderr, "Meldung: %s\n", text.toUtf8().constData());
    }

private:
    QString datei_;
};
}  // namespace
#endif

namespace {

// A high-water mark of the process: it never falls, so the figure after a step is the maximum of
// all steps so far and not that step's own need.
double PeakMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Measures wall-clock time and adds it to summe, which the caller carries through all steps for
// the total. The peak is read after f has returned, so it includes what f used for a while and
// released.
void Schritt(const char* name, const std::function<void()>& f, double& summe) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    summe += s;
    std::printf("%-22s %8.3f s   peak %7.1f MB\n", name, s, PeakMB());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const std::string datei = argv[1];
    double summe = 0;
#ifdef DV_PIPELINE_GUI
    // Has to come before the QApplication, whose constructor picks the platform plugin. A value
    // already set in the environment wins, so the run can also use a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fenster w(QString::fromLocal8Bit(datei.c_str()));
    w.show();
    // There is no app.exec() here, so pending events are handled by hand; without this call the
    // first timed step would also pay for showing the window.
    app.processEvents();
    std::printf("%-22s %8s     peak %7.1f MB\n", "window shown", "", PeakMB());
    // The name ws matches the local workspace of the other build, because the grid line at the end
    // is shared by both.
    dv::Workspace& ws = w.workspace();
    // Runs inside each timed step, so repaints that the step has queued count towards it and not
    // towards the next one.
    auto verarbeiten = [&] { app.processEvents(); };
    Schritt("read", [&] { w.Genotypen1Click(); verarbeiten(); }, summe);
    Schritt("tick Alle", [&] {
        // "Alle" is the last entry of the list. Setting its flag from code sends no click, so the
        // handler is called next to bring the selection up to date.
        ws.CheckListBox1.checked.back() = 1;
        w.CheckListBox1Click();
        verarbeiten();
    }, summe);
    // Run as a step of its own before the analyses that build on it; otherwise its time would show
    // up in the first of them.
    Schritt("allelic structure", [&] { w.allelischeStruktur1Click(); verarbeiten(); }, summe);
    Schritt("genotypic structure", [&] { w.genotypischeStruktur1Click(); verarbeiten(); }, summe);
    Schritt("diversity", [&] { w.Diversitt1Click(); verarbeiten(); }, summe);
    Schritt("heterozygosity", [&] { w.Heterozygotie1Click(); verarbeiten(); }, summe);
    Schritt("distance do", [&] { w.GenAbstanddo1Click(); verarbeiten(); }, summe);
    Schritt("differentiation Dj", [&] { w.GenDifferenzierungDj1Click(); verarbeiten(); }, summe);
#else
    dv::Workspace ws;
    Schritt("read", [&] {
        // The message is Latin-1: \xfc is the single byte for u umlaut, and the escape ends there
        // because the following l is not a hex digit.
        if (dv::LeseGenotypDatei(ws, datei) != dv::LeseErgebnis::Gelesen) std::fprintf(stderr, "Datei nicht g\xfcltig\n");
    }, summe);
    Schritt("tick Alle", [&] {
        ws.CheckListBox1.checked.back() = 1;
        dv::CheckListBox1Click(ws);
    }, summe);
    Schritt("allelic structure", [&] { dv::allelischeStruktur1Click(ws); }, summe);
    Schritt("genotypic structure", [&] { dv::genotypischeStruktur1Click(ws); }, summe);
    Schritt("diversity", [&] { dv::Diversitt1Click(ws); }, summe);
    Schritt("heterozygosity", [&] { dv::Heterozygotie1Click(ws); }, summe);
    Schritt("distance do", [&] { dv::GenAbstanddo1Click(ws); }, summe);
    Schritt("differentiation Dj", [&] { dv::GenDifferenzierungDj1Click(ws); }, summe);
#endif
    // The sum covers the timed steps alone; in the window build, creating and showing the window
    // is left out.
    std::printf("%-22s %8.3f s   peak %7.1f MB\n", "total", summe, PeakMB());
    std::printf("grids: allelic %d x %d, genotypic %d x %d, distance %d x %d\n", ws.StringGrid4.colCount(),
                ws.StringGrid4.rowCount(), ws.StringGrid3.colCount(), ws.StringGrid3.rowCount(),
                ws.StringGrid8.colCount(), ws.StringGrid8.rowCount());
    return 0;
}
