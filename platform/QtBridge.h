#pragma once
// Conversions between the platform's types and Qt's; included only inside platform/.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRect>
#include <vector>

#include "Bitmap.h"
#include "Canvas.h"
#include "Colour.h"

namespace platform {

struct Bitmap::Impl {
  QImage image;  // always Format_RGB32
};

inline QImage& qimage(Bitmap& b) {
  return b.impl().image;
}
inline const QImage& qimage(const Bitmap& b) {
  return b.impl().image;
}

inline QColor toQColor(TColor c) {
  return QColor(redOf(c), greenOf(c), blueOf(c));
}
inline TColor fromQColor(const QColor& q) {
  return rgb(uint8_t(q.red()), uint8_t(q.green()), uint8_t(q.blue()));
}
inline QRect toQRect(const TRect& r) {
  return QRect(r.Left, r.Top, r.width(), r.height());
}
inline TRect fromQRect(const QRect& r) {
  return rectXYWH(r.x(), r.y(), r.width(), r.height());
}

// The centre of the pixel a canvas point names: where strokes run.
inline QPointF pixelCentre(TPoint p) {
  return QPointF(p.x + 0.5, p.y + 0.5);
}

inline QPolygonF pixelCentres(const std::vector<TPoint>& pts) {
  QPolygonF out;
  out.reserve(qsizetype(pts.size()));
  for (const TPoint& q : pts) out << pixelCentre(q);
  return out;
}
// The pen of the anti-aliased strokes: `width` pixels wide (at least 1), flat caps, round joins.
QPen smoothPen(TColor c, int width);
// The circle of radius r around `centre`, counter-clockwise on screen from angle `start` over
// `sweep` (radians, y upward); a whole turn or more is the closed circle.
QPainterPath circleArcPath(QPointF centre, double r, double start, double sweep);

// Point sizes at 96 pixels per inch, as the model measures text.
QFont toQFont(const Font& f);
Font fromQFont(const QFont& q, TColor colour);

}  // namespace platform
