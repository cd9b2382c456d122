#pragma once
// The frame of a bar chart: a value axis from 0 up with grid lines, one slot per category
// along the bottom with its name (turned upright when the names do not fit side by side).
#include <QRectF>
#include <QStringList>

class QPainter;

namespace dv::plots {

class BarFrame {
public:
    // Lays the frame out in area for values from 0 to at least maxValue.
    BarFrame(const QRectF& area, const QStringList& categories, double maxValue, const QString& axisTitle);
    // Draws the axis (its texts bottom up), the grid lines and the category names in order.
    void paint(QPainter& p) const;
    // The slot of category k and the vertical position of a value.
    QRectF slot(int k) const;
    double y(double value) const;
    const QRectF& plotArea() const { return plot_; }

private:
    QStringList categories_;
    QString axisTitle_;
    std::vector<double> ticks_;
    int tickDecimals_ = 0;
    bool upright_ = false;
    double labelHeight_ = 0;
    QRectF plot_;
};

}  // namespace dv::plots
