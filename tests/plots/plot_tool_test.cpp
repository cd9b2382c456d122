// dornaveltis-plot run as a user would: each plot of the example file as a file of the size
// asked for, and the refusals with their exit status.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "plots/svg_reader.h"

namespace {

// Starts the plot program as a separate process and judges it by what a user sees: exit status,
// error output and the picture written. Plot does the starting and returns a ToolRun; the tests
// then open the PNG for its size or read the texts of the SVG in the order they were drawn. A
// status of 0 means a file was written, 2 that an argument was refused, and 1 that a file could
// not be read or written.
struct ToolRun {
    int status = -1;
    QString err;
};

// With limits, the tool runs under a shell that sets them first ("ulimit -f 1").
ToolRun Plot(const QStringList& args, const QString& limits = {}) {
    QProcess p;
    if (limits.isEmpty())
        p.start(QStringLiteral(DV_PLOT), args);
    else
        p.start(QStringLiteral("/bin/sh"),
                QStringList{"-c", limits + QStringLiteral("; exec \"$0\" \"$@\""), QStringLiteral(DV_PLOT)} + args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

const QString kExample = QStringLiteral(DV_EXAMPLES "/kartoffel_linien.txt");

TEST(PlotTool, EveryPlotOfTheExampleAtTheSizeAskedFor) {
    QTemporaryDir dir;
    const QStringList commands[] = {
        {"heatmap", "--order", "tree"}, {"tree", "--method", "nj", "--layout", "radial"}, {"tree"},
        {"tree", "--bootstrap", "20", "--seed", "3"}, {"differentiation"}, {"differentiation", "--weights", "size"},
        {"alleles", "--locus", "STM1049"}, {"heterozygosity", "--loci", "1-3"}};
    int k = 0;
    for (QStringList args : commands) {
        // Each run gets a file name of its own, so a picture left by an earlier run cannot satisfy
        // the size check.
        const QString out = dir.filePath(QStringLiteral("p%1.png").arg(k++));
        // The input file belongs directly behind the command, so it goes in at place 1, before the
        // options of the table.
        args.insert(1, kExample);
        args << "--width" << "500" << "--height" << "400" << "--output" << out;
        const ToolRun r = Plot(args);
        EXPECT_EQ(r.status, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_EQ(QImage(out).size(), QSize(500, 400)) << args.join(' ').toStdString();
    }
}

TEST(PlotTool, SvgOfTheHeatmapNamesThePopulationsInFileOrder) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("h.svg"));
    ASSERT_EQ(Plot({"heatmap", kExample, "--decimals", "2", "--output", out}).status, 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList texts = dv::test::Texts(dv::test::ReadSvg(f.readAll()));
    ASSERT_GT(texts.size(), 11);
    EXPECT_EQ(texts.mid(1, 5), (QStringList{"Zuchtlinie Emsland A", "Zuchtlinie Emsland B", "Feldstation Lüneburg",
                                            "Sortengarten Alt-Bornim", "Hochmoor Wildsammlung"}));
    // The first row's cells: the diagonal, then the means of the distance grid, 2 decimals.
    EXPECT_EQ(texts[11], QStringLiteral("0.00"));
    // Two decimals of a distance below ten make four characters, such as "0.53"; the value itself
    // is not fixed here.
    EXPECT_EQ(texts[12].size(), 4);
}

QStringList SvgTexts(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return dv::test::Texts(dv::test::ReadSvg(f.readAll()));
}

TEST(PlotTool, AllelesNamedByTheLegend) {
    QTemporaryDir dir;
    // An imported VCF brings its legend: codes 1 and 2 of snp1 are A and G (the legend lists
    // the largest code first).
    const QString vcf = dir.filePath(QStringLiteral("vcf.svg"));
    const ToolRun r = Plot({"alleles", QStringLiteral(DV_TEST_DATA "/import/tetraploid.vcf"), "--popmap",
                            QStringLiteral(DV_TEST_DATA "/import/tetraploid.popmap"), "--locus", "snp1", "--output", vcf});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The legend is drawn last, so the final two texts are its entries.
    EXPECT_EQ(SvgTexts(vcf).mid(SvgTexts(vcf).size() - 2), (QStringList{"Allel G", "Allel A"}));
    // A legend file names the alleles of the own format's codes (its escapes undone; a tab shows
    // as a blank); codes it leaves out stay codes.
    const QString legend = dir.filePath(QStringLiteral("legend.tsv"));
    QFile l(legend);
    ASSERT_TRUE(l.open(QIODevice::WriteOnly));
    // The row of STM0030 belongs to another locus and must have no effect on the plot of STM0019.
    l.write("locus\tcode\tallele\nSTM0019\t3\t188 bp\nSTM0019\t8\t203\\tbp\nSTM0030\t1\tx\n");
    // Closed before the program starts, since it reads the file from another process and would
    // miss what is still buffered.
    l.close();
    const QString own = dir.filePath(QStringLiteral("own.svg"));
    const ToolRun o = Plot({"alleles", kExample, "--locus", "STM0019", "--legend", legend, "--output", own});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    const QStringList texts = SvgTexts(own);
    // From the largest code down: 8, 7, 6, 5, 3. Only 8 and 3 have a name in the file, so the
    // three between them appear as numbers.
    EXPECT_EQ(texts.mid(texts.size() - 5),
              (QStringList{"Allel 203 bp", "Allel 7", "Allel 6", "Allel 5", "Allel 188 bp"}));
}

TEST(PlotTool, Refusals) {
    QTemporaryDir dir;
    struct Case {
        QStringList args;
        int status;
        const char* says;
    };
    // Wrong arguments (ending, locus, method) give 2; a missing input or legend and a folder that
    // does not exist give 1. The text in the last column must occur in the error output, so that
    // the user learns which argument or file is meant.
    const Case cases[] = {
        {{"heatmap", kExample, "--output", dir.filePath("x.gif")}, 2, ".svg, .pdf or .png"},
        {{"alleles", kExample, "--locus", "NIX", "--output", dir.filePath("x.png")}, 2, "NIX"},
        {{"tree", dir.filePath("fehlt.txt"), "--output", dir.filePath("x.png")}, 1, "fehlt.txt"},
        {{"tree", kExample, "--method", "xyz", "--output", dir.filePath("x.png")}, 2, "--method"},
        {{"heatmap", kExample, "--output", dir.filePath("kein/x.png")}, 1, "kein/x.png"},
        {{"alleles", kExample, "--legend", dir.filePath("fehlt.tsv"), "--output", dir.filePath("x.png")}, 1, "fehlt.tsv"},
    };
    for (const Case& c : cases) {
        const ToolRun r = Plot(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        // Several cases name the same x.png, so none of them may leave it behind, not even a
        // partial one.
        EXPECT_FALSE(QFile::exists(dir.filePath("x.png")));
    }
}

// Past the file size limit each kind of file fails with a message (the tool is not ended
// by the signal), and the picture of an earlier run stays as it was, with nothing left
// beside it.
TEST(PlotTool, WritePastTheFileSizeLimitKeepsTheOldPicture) {
    for (const char* name : {"h.svg", "h.pdf", "h.png"}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString out = dir.filePath(QString::fromLatin1(name));
        {
            QFile old(out);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("altes Bild");
        }
        const ToolRun r = Plot({"heatmap", kExample, "--width", "500", "--height", "400", "--output", out},
                               QStringLiteral("ulimit -f 1"));
        EXPECT_EQ(r.status, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("dornaveltis-plot: Die Grafik konnte nicht gespeichert werden: ") +
                                     out + QStringLiteral("\nSpeichern fehlgeschlagen: Datei zu groß")))
            << r.err.toStdString();
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("altes Bild"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QString::fromLatin1(name)});
    }
}

}  // namespace
