#pragma once
// Reads what a plot's SVG says: its texts, rectangles and paths in document order, each
// with the fill it inherits and its place on the page (the transforms of its groups applied).
#include <QFile>
#include <QPointF>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QTransform>
#include <QXmlStreamReader>

#include <vector>

namespace dv::test {

struct SvgElement {
    QString tag;    // text, rect, path, ...
    QString text;   // of a text element
    QString fill;   // inherited from the groups, e.g. "#440154" or "none"
    QPointF at;     // text: anchor (x, y); rect: top-left corner; on the page
    QRectF rect;    // rect: on the page
    QString d;      // path: its data
    QTransform transform;
};

inline QTransform ParseMatrix(const QString& s) {
    static const QRegularExpression re(QStringLiteral("matrix\\(([^,]+),([^,]+),([^,]+),([^,]+),([^,]+),([^)]+)\\)"));
    const auto m = re.match(s);
    if (!m.hasMatch()) return {};
    return QTransform(m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble(), m.captured(5).toDouble(), m.captured(6).toDouble());
}

inline std::vector<SvgElement> ReadSvg(const QByteArray& svg) {
    std::vector<SvgElement> out;
    struct Group {
        QString fill;
        QTransform transform;
    };
    std::vector<Group> stack{{QStringLiteral("black"), QTransform()}};
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto a = xml.attributes();
            const QString tag = xml.name().toString();
            Group g = stack.back();
            if (a.hasAttribute(QStringLiteral("fill"))) g.fill = a.value(QStringLiteral("fill")).toString();
            if (a.hasAttribute(QStringLiteral("transform")))
                g.transform = ParseMatrix(a.value(QStringLiteral("transform")).toString()) * stack.back().transform;
            if (tag == QLatin1String("g") || tag == QLatin1String("svg")) {
                stack.push_back(g);
                continue;
            }
            SvgElement e;
            e.tag = tag;
            e.fill = g.fill;
            e.transform = g.transform;
            const double x = a.value(QStringLiteral("x")).toDouble(), y = a.value(QStringLiteral("y")).toDouble();
            e.at = g.transform.map(QPointF(x, y));
            if (tag == QLatin1String("rect"))
                e.rect = g.transform.mapRect(QRectF(x, y, a.value(QStringLiteral("width")).toDouble(),
                                                    a.value(QStringLiteral("height")).toDouble()));
            if (tag == QLatin1String("path")) e.d = a.value(QStringLiteral("d")).toString();
            if (tag == QLatin1String("text")) e.text = xml.readElementText();
            if (tag == QLatin1String("text") || tag == QLatin1String("rect") || tag == QLatin1String("path"))
                out.push_back(e);
        } else if (xml.isEndElement() && (xml.name() == QLatin1String("g") || xml.name() == QLatin1String("svg"))) {
            stack.pop_back();
        }
    }
    return out;
}

inline std::vector<SvgElement> Only(const std::vector<SvgElement>& all, const QString& tag) {
    std::vector<SvgElement> out;
    for (const auto& e : all)
        if (e.tag == tag) out.push_back(e);
    return out;
}

inline QStringList Texts(const std::vector<SvgElement>& all) {
    QStringList out;
    for (const auto& e : all)
        if (e.tag == QLatin1String("text")) out << e.text;
    return out;
}

// The points of a path's data in order (M, L and the end points of C; control points left out).
inline std::vector<QPointF> PathPoints(const QString& d) {
    std::vector<QPointF> pts;
    static const QRegularExpression token(QStringLiteral("([MLCZ])|(-?[0-9.eE+-]+),(-?[0-9.eE+-]+)"));
    QChar command;
    int inCurve = 0;
    for (auto it = token.globalMatch(d); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            command = m.captured(1).at(0);
            inCurve = 0;
            continue;
        }
        const QPointF p(m.captured(2).toDouble(), m.captured(3).toDouble());
        if (command == QLatin1Char('C')) {
            if (++inCurve % 3 == 0) pts.push_back(p);
        } else {
            pts.push_back(p);
        }
    }
    return pts;
}

}  // namespace dv::test
