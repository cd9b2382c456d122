/*
 * Shared look of the plots: colours, fonts, axis steps and text placement. The colour helpers
 * build on one scale, and both tick functions round their step the same way, so axes and legends
 * get matching round numbers. Text is measured with the font it is drawn in, since widths taken
 * from another font would misplace or cut it.
 */
#include "plots/style.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

#include "number_format/number_format.h"

namespace dv::plots {

QColor Viridis(double t) {
    // Eleven evenly spaced stops of the scale, linearly interpolated between.
    static constexpr std::array<unsigned, 11> kStops = {0x440154, 0x482475, 0x414487, 0x355f8d, 0x2a788e, 0x21918c,
                                                        0x22a884, 0x44bf70, 0x7ad151, 0xbddf26, 0xfde725};
    if (!(t >= 0.0)) t = 0.0;  // NaN too
    if (t > 1.0) t = 1.0;
    const double x = t * (kStops.size() - 1);
    // t = 0.25 gives x = 2.5, hence i = 2 and f = 0.5, halfway between stops 2 and 3. At t = 1, x
    // is 10 but i is held at 9 with f = 1, so the last stop is reached without reading past the
    // array.
    const size_t i = std::min(static_cast<size_t>(x), kStops.size() - 2);
    const double f = x - static_cast<double>(i);
    auto channel = [&](int shift) {
        const double a = (kStops[i] >> shift) & 0xff, b = (kStops[i + 1] >> shift) & 0xff;
        return static_cast<int>(std::lround(a + (b - a) * f));
    };
    return QColor(channel(16), channel(8), channel(0));
}

QColor TextColourOn(const QColor& background) {
    // Green weighs most and blue least: pure blue gives 0.07 and takes white text, pure yellow
    // 0.93 and takes black.
    const double luminance = 0.2126 * background.redF() + 0.7152 * background.greenF() + 0.0722 * background.blueF();
    return luminance < 0.45 ? QColor(Qt::white) : QColor(Qt::black);
}

QColor CategoryColour(int k, int count) {
    // The yellow end is left out: a light bar on white shows poorly.
    return Viridis(count <= 1 ? 0.3 : 0.9 * k / (count - 1));
}

QFont PlotFont(double pixelSize, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    // Qt takes whole pixel sizes above 0 only, hence the rounding and the floor of 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    f.setBold(bold);
    return f;
}

QString NumberText(double v, int decimals) {
    return QString::fromStdString(FormatFloat(std::max(decimals, 0), v));
}

namespace {
// The round step (1, 2, 2.5 or 5 times a power of ten) not below raw > 0.
double RoundStep(double raw) {
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    // raw = 30 has magnitude 10; 10, 20 and 25 are too small, so the step is 50. The small
    // tolerance keeps a raw value just above a round step through rounding error from jumping to
    // the next one.
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * magnitude >= raw - 1e-12 * raw) return m * magnitude;
    return 10.0 * magnitude;
}
}  // namespace

std::vector<double> AxisTicks(double maxValue, int wantedSteps) {
    // Zero, negative and NaN maxima get an axis up to 1, which also keeps the logarithm in
    // RoundStep defined.
    if (!(maxValue > 0.0)) maxValue = 1.0;
    const double step = RoundStep(maxValue / std::max(1, wantedSteps));
    // For a maximum of 0.37 and 4 steps the step is 0.1 and the ticks run from 0 to 0.4, so the
    // last one reaches or passes the maximum. Each is a multiple of the step, not a running sum,
    // so errors do not add up.
    std::vector<double> ticks{0.0};
    while (ticks.back() < maxValue - 1e-12 * maxValue) ticks.push_back(step * static_cast<double>(ticks.size()));
    return ticks;
}

std::vector<double> TicksBetween(double low, double high, int wantedSteps) {
    if (!(high > low)) return {};
    const double step = RoundStep((high - low) / std::max(1, wantedSteps));
    std::vector<double> ticks;
    // Both ends are left out: floor + 1 skips a tick equal to low, the tolerance one equal to
    // high. From 0.12 to 0.47 with 3 steps the step is 0.2 and the ticks are 0.2 and 0.4.
    for (double k = std::floor(low / step) + 1; k * step < high - 1e-9 * step; ++k) ticks.push_back(k * step);
    return ticks;
}

int TickDecimals(double step) {
    // Counts up until step times 10^d is whole: 0.25 gives 2.5, then 25, so 2 decimals. It stops
    // at 10.
    int d = 0;
    while (d < 10 && std::fabs(step * std::pow(10.0, d) - std::round(step * std::pow(10.0, d))) > 1e-9) ++d;
    return d;
}

double WidestText(const QStringList& texts, const QFont& font) {
    const QFontMetricsF fm(font);
    double w = 0;
    for (const QString& s : texts) w = std::max(w, fm.horizontalAdvance(s));
    return w;
}

double TitleWidth(const QString& title) {
    // Must use the same font and margins as PaintPage, or a title given this width would still be
    // elided.
    return QFontMetricsF(PlotFont(14, true)).horizontalAdvance(title) + 2 * kMargin + 4;
}

void PaintPage(QPainter& p, const QSizeF& size, const QString& title) {
    p.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    p.setPen(Qt::black);
    p.setFont(PlotFont(14, true));
    p.drawText(QRectF(kMargin, kMargin, size.width() - 2 * kMargin, kTitleHeight), Qt::AlignLeft | Qt::AlignTop,
               Elided(title, p.font(), size.width() - 2 * kMargin));
}

QRectF TextRect(const QRectF& box, Qt::Alignment align, const QString& text, const QFont& font) {
    const QFontMetricsF fm(font);
    const QSizeF s(fm.horizontalAdvance(text), fm.height());
    // Without a right or centre flag the text sits left, and below likewise at the top. The result
    // has the text's own size and may stick out of the box.
    const double x = align & Qt::AlignRight     ? box.right() - s.width()
                     : align & Qt::AlignHCenter ? box.center().x() - s.width() / 2
                                                : box.left();
    const double y = align & Qt::AlignBottom    ? box.bottom() - s.height()
                     : align & Qt::AlignVCenter ? box.center().y() - s.height() / 2
                                                : box.top();
    return QRectF(QPointF(x, y), s);
}

void PaintTextOnPlate(QPainter& p, const QRectF& box, Qt::Alignment align, const QString& text) {
    const QRectF r = TextRect(box, align, text, p.font());
    // Nearly opaque white, 2 pixels wider on each side, filled before the text so that lines
    // beneath do not disturb it. The caller sets the painter's font first, as it is measured here.
    p.fillRect(r.adjusted(-2, 0, 2, 0), QColor(255, 255, 255, 217));
    p.drawText(r, Qt::AlignCenter, text);
}

QString Elided(const QString& text, const QFont& font, double width) {
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

}  // namespace dv::plots
