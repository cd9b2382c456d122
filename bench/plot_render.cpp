// Drawing time of the plots at the sizes that matter: the heatmap of 200 populations (as
// the window draws it, and as SVG, PNG and PDF files) and the trees of 200 leaves.
//   build/bench/dornaveltis-plot-bench [--benchmark_filter=Heatmap]
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/trees.h"
#include "plots/plot_file.h"
#include "plots/plots.h"

namespace {

// Builds a symmetric n x n matrix, stored row by row, with a zero diagonal and the other distances
// from 0.1 to below 0.6. The seed is fixed, so each run and each plot of the same n gets the same
// data.
dv::DistanceMatrix RandomMatrix(int n) {
    dv::DistanceMatrix m;
    m.mean.assign(static_cast<size_t>(n) * n, 0.0);
    m.loci.assign(static_cast<size_t>(n) * n, 20);
    std::uint64_t s = 12345;
    auto next = [&] {
        // Unsigned overflow wraps modulo 2^64, which this generator relies on. The shift by 11
        // keeps the upper 53 bits, and dividing by 2^53 gives a value from 0 to below 1 that a
        // double holds exactly.
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(s >> 11) / 9007199254740992.0;
    };
    for (int i = 0; i < n; ++i) {
        m.names.push_back("Population " + std::to_string(i + 1));
        // Draws only above the diagonal and mirrors each value below it: n = 200 takes 200 * 199 /
        // 2 = 19900 draws.
        for (int j = i + 1; j < n; ++j)
            m.mean[static_cast<size_t>(i) * n + j] = m.mean[static_cast<size_t>(j) * n + i] = 0.1 + 0.5 * next();
    }
    return m;
}

// The order has to be made for the same n as the matrix, since it arranges that matrix's rows and
// columns.
dv::plots::HeatmapData Heatmap(int n) {
    dv::plots::HeatmapData d = dv::plots::MakeHeatmap(RandomMatrix(n), dv::plots::FileOrder(n), 5);
    d.title = QStringLiteral("Mittlerer genetischer Abstand do");
    return d;
}

// On screen: into an image of the natural size, as the window paints.
void HeatmapOnScreen(benchmark::State& state) {
    // Built before the loop, so generating the matrix and preparing the heatmap are not timed,
    // only the painting.
    const dv::plots::HeatmapPlot plot(Heatmap(static_cast<int>(state.range(0))));
    QImage image(plot.naturalSize().toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // A new painter for each pass: its destructor ends the painting, and an image can have
        // only one active painter at a time.
        QPainter p(&image);
        plot.paint(p, plot.naturalSize());
    }
}
BENCHMARK(HeatmapOnScreen)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// As files, the way dornaveltis-plot writes them (file writing included).
void HeatmapFile(benchmark::State& state, const char* suffix) {
    const dv::plots::HeatmapPlot plot(Heatmap(static_cast<int>(state.range(0))));
    // The folder and the plot file in it are removed when the function returns; every pass writes
    // to the same path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.") + QLatin1String(suffix));
    for (auto _ : state) {
        const QString failure = dv::plots::SavePlot(plot, path, plot.naturalSize().toSize(), 96);
        // An empty string means the file was written; otherwise the text is the reason, which the
        // benchmark reports as its error.
        if (!failure.isEmpty()) state.SkipWithError(failure.toStdString().c_str());
    }
}
BENCHMARK_CAPTURE(HeatmapFile, svg, "svg")->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(HeatmapFile, png, "png")->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(HeatmapFile, pdf, "pdf")->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void TreeOnScreen(benchmark::State& state) {
    const dv::DistanceMatrix m = RandomMatrix(static_cast<int>(state.range(0)));
    dv::plots::TreePlotData d;
    // Values 1 and 2 both build the neighbor-joining tree from the same matrix, so their times
    // differ through the drawing alone.
    d.tree = state.range(1) ? dv::NeighborJoining(m) : dv::Upgma(m);
    d.radial = state.range(1) == 2;
    const dv::plots::TreePlot plot(d);
    QImage image(plot.naturalSize().toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        plot.paint(p, plot.naturalSize());
    }
}
// range(1): 0 UPGMA, 1 NJ midpoint-rooted, 2 NJ radial.
BENCHMARK(TreeOnScreen)->Args({200, 0})->Args({200, 1})->Args({200, 2})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before any benchmark paints text, since Qt's fonts need it. It also takes Qt's
    // own options out of argv before the benchmark library reads the rest.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
