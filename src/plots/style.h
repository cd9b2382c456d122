#pragma once
// What the plots share: the colour scale, fonts, number texts and axis ticks.
#include <QColor>
#include <QRectF>
#include <QFont>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;
class QSizeF;

namespace dv::plots {

// The frame of every plot: a margin round the page and a title line along its top.
inline constexpr double kMargin = 12;
inline constexpr double kTitleHeight = 26;
// White page and the title (bold, shortened to the width).
void PaintPage(QPainter& p, const QSizeF& size, const QString& title);

// The perceptually uniform colour scale from dark violet (t = 0) to yellow (t = 1); its
// lightness rises steadily, so it stays readable in grey print. t is clamped to [0, 1].
QColor Viridis(double t);
// Black or white, whichever reads better on the background.
QColor TextColourOn(const QColor& background);
// The colour of category k of count: spread over the scale, from its darker part.
QColor CategoryColour(int k, int count);

// A sans-serif font of a size in pixels, so that it does not depend on the device.
QFont PlotFont(double pixelSize, bool bold = false);

// A number with a fixed count of decimals and a decimal point, as the grids write it.
QString NumberText(double v, int decimals);

// Round steps for an axis from 0 to at least maxValue: 0, step, 2 step, ... up to the
// first value not below maxValue (at least one step).
std::vector<double> AxisTicks(double maxValue, int wantedSteps = 5);
// The round steps strictly between low and high (multiples of a step of about
// (high - low) / wantedSteps), low to high; none where high is not above low.
std::vector<double> TicksBetween(double low, double high, int wantedSteps = 4);
// The decimals that show every tick of a step apart.
int TickDecimals(double step);

// The width of the widest of the texts in the font.
double WidestText(const QStringList& texts, const QFont& font);

// The width a plot needs for its title with the margins on both sides.
double TitleWidth(const QString& title);

// The rectangle a one-line text takes when drawn in box with the alignment.
QRectF TextRect(const QRectF& box, Qt::Alignment align, const QString& text, const QFont& font);
// A text on a light plate of its own size, so that it reads on any colour beneath; in the
// painter's font and pen.
void PaintTextOnPlate(QPainter& p, const QRectF& box, Qt::Alignment align, const QString& text);

// A text shortened with "…" to a width in pixels in the font.
QString Elided(const QString& text, const QFont& font, double width);

}  // namespace dv::plots
