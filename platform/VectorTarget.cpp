#include "VectorTarget.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "Bitmap.h"
#include "Canvas.h"
#include "QtBridge.h"

namespace platform {

namespace {

constexpr double kTurn = 2 * std::numbers::pi;
constexpr double kDegrees = 180 / std::numbers::pi;

// Counter-clockwise angle from `from` to `to`, in [0, 2π).
double ccw(double from, double to) {
  const double d = std::fmod(to - from, kTurn);
  return d < 0 ? d + kTurn : d;
}

// GDI shapes fill their box minus its right and bottom edges; the outline runs through the
// centres of the edge pixels, as the raster outline lies on them.
QRectF outlineBox(const TRect& box) {
  return QRectF(box.Left + 0.5, box.Top + 0.5, box.width() - 1, box.height() - 1);
}

QPen canvasPen(const Canvas& c) {
  QPen pen(toQColor(c.penColor()));
  pen.setWidth(c.penWidth());
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

QBrush canvasBrush(const Canvas& c) {
  if (c.brushStyle() == BrushStyle::Clear) return Qt::NoBrush;
  return QBrush(toQColor(c.brushColor()));
}

// The nearest thing to SRCAND that a page description keeps: white lets what lies below show
// through, every other colour covers it.
QImage whiteSeeThrough(const QImage& src) {
  QImage out = src.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if ((row[x] & 0x00FFFFFFu) == 0x00FFFFFFu) row[x] = 0;
  }
  return out;
}

}  // namespace

// The pixel walk stops its runs square at the end points: flat caps keep printed lengths true.
QPen smoothPen(TColor c, int width) {
  QPen pen(toQColor(c));
  pen.setWidth(std::max(width, 1));
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

QPainterPath circleArcPath(QPointF centre, double r, double start, double sweep) {
  QPainterPath path;
  const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
  if (sweep >= kTurn) {
    path.addEllipse(box);
    return path;
  }
  path.arcMoveTo(box, start * kDegrees);
  path.arcTo(box, start * kDegrees, sweep * kDegrees);
  return path;
}

struct VectorTarget::Impl {
  // A stroke held back so that the next piece of the same curve can continue it.
  QPolygonF line;
  TPoint end;
  TColor colour = 0;
  int width = 0;
  TPoint origin;
  TRect clip;
  // What the painter was last set up with: the PDF engine writes every change of clip.
  bool applied = false;
  TPoint appliedOrigin;
  TRect appliedClip;
};

VectorTarget::VectorTarget(QPainter& painter, const TRect& bounds)
    : painter_(painter), bounds_(bounds), d_(std::make_unique<Impl>()) {
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

VectorTarget::~VectorTarget() {
  if (painter_.isActive()) flush();
}

namespace {

// The canvas's clip in target coordinates.
TRect targetClip(const Canvas& c) {
  return c.clipRect().translated(c.origin().x, c.origin().y);
}

}  // namespace

void VectorTarget::apply(TPoint origin, const TRect& clip) {
  Impl& d = *d_;
  if (d.applied && d.appliedOrigin == origin && d.appliedClip == clip) return;
  if (!d.applied || !(d.appliedClip == clip)) {
    // Clips are given in the painter's coordinates: set this one untranslated.
    painter_.resetTransform();
    if (clip == bounds_)
      painter_.setClipping(false);
    else
      painter_.setClipRect(toQRect(clip));
    d.appliedClip = clip;
  }
  painter_.setTransform(QTransform::fromTranslate(origin.x, origin.y));
  d.appliedOrigin = origin;
  d.applied = true;
}

void VectorTarget::flush() {
  Impl& d = *d_;
  if (d.line.isEmpty()) return;
  QPolygonF line;
  line.swap(d.line);
  apply(d.origin, d.clip);
  QPen pen = smoothPen(d.colour, d.width);
  // A stroke that never moves is a dot, as the walk draws one run for it.
  const QRectF extent = line.boundingRect();
  if (extent.width() == 0 && extent.height() == 0) pen.setCapStyle(Qt::RoundCap);
  painter_.setPen(pen);
  painter_.setBrush(Qt::NoBrush);
  painter_.drawPolyline(line);
}

QPainter& VectorTarget::painterFor(const Canvas& c) {
  flush();
  apply(c.origin(), targetClip(c));
  return painter_;
}

void VectorTarget::polyline(const Canvas& c, const std::vector<TPoint>& pts) {
  if (c.clipRect().isEmpty()) return;
  QPainter& p = painterFor(c);
  p.setPen(canvasPen(c));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(pixelCentres(pts));
}

void VectorTarget::polygon(const Canvas& c, const std::vector<TPoint>& pts) {
  if (c.clipRect().isEmpty()) return;
  QPainter& p = painterFor(c);
  p.setPen(canvasPen(c));
  p.setBrush(canvasBrush(c));
  p.drawPolygon(pixelCentres(pts), Qt::OddEvenFill);
}

void VectorTarget::ellipse(const Canvas& c, const TRect& box) {
  if (c.clipRect().isEmpty()) return;
  QPainter& p = painterFor(c);
  p.setPen(canvasPen(c));
  p.setBrush(canvasBrush(c));
  p.drawEllipse(outlineBox(box));
}

void VectorTarget::rectangle(const Canvas& c, const TRect& box) {
  if (c.clipRect().isEmpty()) return;
  QPainter& p = painterFor(c);
  QPen pen = canvasPen(c);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  p.setBrush(canvasBrush(c));
  p.drawRect(outlineBox(box));
}

void VectorTarget::arc(const Canvas& c, const TRect& box, TPoint from, TPoint to) {
  if (c.clipRect().isEmpty()) return;
  const QRectF r = outlineBox(box);
  const QPointF centre = r.center();
  const double a = std::max(r.width() / 2, 1e-9), b = std::max(r.height() / 2, 1e-9);
  // The radials' angles (y upward), then the ellipse's own parameter along them, which is what
  // Qt's arcs take.
  auto parameter = [&](TPoint q) {
    const QPointF at = pixelCentre(q);
    const double theta = std::atan2(centre.y() - at.y(), at.x() - centre.x());
    return std::atan2(a * std::sin(theta), b * std::cos(theta));
  };
  const double start = parameter(from);
  double sweep = ccw(start, parameter(to));
  if (sweep < 1e-12) sweep = kTurn;  // the same radial twice: the whole ellipse
  QPainterPath path;
  path.arcMoveTo(r, start * kDegrees);
  path.arcTo(r, start * kDegrees, sweep * kDegrees);
  QPainter& p = painterFor(c);
  p.setPen(canvasPen(c));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

void VectorTarget::polyBezier(const Canvas& c, const TPoint (&pts)[4]) {
  if (c.clipRect().isEmpty()) return;
  QPainterPath path(pixelCentre(pts[0]));
  path.cubicTo(pixelCentre(pts[1]), pixelCentre(pts[2]), pixelCentre(pts[3]));
  QPainter& p = painterFor(c);
  p.setPen(canvasPen(c));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

void VectorTarget::textOut(const Canvas& c, int x, int y, const std::string& text) {
  if (c.clipRect().isEmpty()) return;
  const QFont font = toQFont(c.font());
  const QFontMetrics metrics(font);
  const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
  QPainter& p = painterFor(c);
  if (c.brushStyle() == BrushStyle::Solid)
    p.fillRect(QRect(x, y, metrics.horizontalAdvance(s), metrics.height()),
               toQColor(c.brushColor()));
  p.setFont(font);
  p.setPen(toQColor(c.font().color));
  p.drawText(QPointF(x, y + metrics.ascent()), s);
}

void VectorTarget::fillRect(const Canvas& c, const TRect& r, TColor colour) {
  if (r.isEmpty() || c.clipRect().isEmpty()) return;
  painterFor(c).fillRect(toQRect(r), toQColor(colour));
}

void VectorTarget::copyRect(const Canvas& c, const TRect& dest, const Bitmap& src,
                            const TRect& srcRect, RasterOp op) {
  const int dw = dest.width(), dh = dest.height();
  const int sw = srcRect.width(), sh = srcRect.height();
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0 || src.isEmpty() || c.clipRect().isEmpty()) return;
  // A negative extent on one side only mirrors the picture along that axis.
  const bool flipX = (dw < 0) != (sw < 0), flipY = (dh < 0) != (sh < 0);
  const QRectF to(std::min(dest.Left, dest.Right), std::min(dest.Top, dest.Bottom), std::abs(dw),
                  std::abs(dh));
  const QRect from(std::min(srcRect.Left, srcRect.Right), std::min(srcRect.Top, srcRect.Bottom),
                   std::abs(sw), std::abs(sh));
  // Source pixels outside the picture leave their part of the destination alone.
  const QRect inside = from.intersected(qimage(src).rect());
  if (inside.isEmpty()) return;
  const double kx = to.width() / from.width(), ky = to.height() / from.height();
  const double left = flipX ? from.right() + 1 - (inside.right() + 1) : inside.left() - from.left();
  const double top = flipY ? from.bottom() + 1 - (inside.bottom() + 1) : inside.top() - from.top();
  const QRectF part(to.left() + left * kx, to.top() + top * ky, inside.width() * kx,
                    inside.height() * ky);
  QImage picture = qimage(src).copy(inside);
  if (flipX || flipY) picture = picture.mirrored(flipX, flipY);
  if (op == RasterOp::And) picture = whiteSeeThrough(picture);
  painterFor(c).drawImage(part, picture);
}

void VectorTarget::smoothLine(const Canvas& c, TPoint a, TPoint b, int width, TColor colour) {
  const TRect clip = targetClip(c);
  if (clip.isEmpty()) return;
  Impl& d = *d_;
  if (!d.line.isEmpty() && d.end == a && d.colour == colour && d.width == width &&
      d.origin == c.origin() && d.clip == clip) {
    d.line << pixelCentre(b);
    d.end = b;
    return;
  }
  flush();
  d.line << pixelCentre(a) << pixelCentre(b);
  d.end = b;
  d.colour = colour;
  d.width = width;
  d.origin = c.origin();
  d.clip = clip;
}

void VectorTarget::smoothArc(const Canvas& c, TPoint centre, int r, double start, double sweep,
                             int width, TColor colour) {
  if (c.clipRect().isEmpty()) return;
  QPainter& p = painterFor(c);
  p.setPen(smoothPen(colour, width));
  p.setBrush(Qt::NoBrush);
  p.drawPath(circleArcPath(pixelCentre(centre), r, start, sweep));
}

}  // namespace platform
