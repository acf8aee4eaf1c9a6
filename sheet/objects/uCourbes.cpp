/*
 * Records a pencil stroke as a 1-based list of page points with a running bounding box, drawing
 * each new piece as it arrives. The finished stroke can be read as a segment (SegmentEnds) or as
 * an arc around a given centre (ArcSweep, built on AngleStep). Drawing, hit testing and the
 * transforms all walk the same list, joining consecutive points by straight pieces, and the
 * transforms keep the box in step with the points. Rotation needs StoreRotationOrigin first, after
 * which RotatePoints turns that copy and rebuilds the box.
 */
#include "uCourbes.h"

#include <algorithm>
#include <cstdlib>
#include <numbers>

#include "sheet/objects/UligneAA.h"
#include "sheet/objects/uArcs.h"
#include "sheet/objects/ucalcul.h"

using platform::clWhite;
using platform::TColor;

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
}  // namespace

// The base constructor takes only host and width, so the colour is set in the body.
TCourbeLibre::TCourbeLibre(TLayerHost& host, TColor colour, uint8_t width)
    : TObjetSimple(host, width) {
  color = colour;
}

TCourbeLibre::TCourbeLibre(TPoint first, TLayerHost& host, TColor colour, uint8_t width)
    : TCourbeLibre(host, colour, width) {
  points_.Add(first);
  boxMin_ = boxMax_ = lastPoint_ = first;
}

void TCourbeLibre::Widen(TPoint p) {
  if (p.x < boxMin_.x) boxMin_.x = p.x;
  if (p.y < boxMin_.y) boxMin_.y = p.y;
  if (p.x > boxMax_.x) boxMax_.x = p.x;
  if (p.y > boxMax_.y) boxMax_.y = p.y;
}

void TCourbeLibre::AddPoint(TPoint p) {
  points_.Add(p);
  Widen(p);
  platform::Canvas& c = canvas();
  c.setPenColor(color);
  c.setPenWidth(width);
  // Only the piece from the previous point is drawn, straight onto the canvas, so a live stroke
  // costs one line per point.
  DrawAALine(lastPoint_.x, lastPoint_.y, p.x, p.y, width, bmCanvas, clWhite, color, c);
  lastPoint_ = p;
}

void TCourbeLibre::AddCompassPoint(TPoint p, TPoint centre) {
  points_.Add(p);
  Widen(p);
  platform::Canvas& c = canvas();
  c.setPenColor(color);
  c.setPenWidth(width);
  // The whole sweep so far is redrawn with the plain pen on every point; compass points do not
  // move lastPoint_.
  if (const auto sweep = ArcSweep(centre))
    DrawPlainArc(c, centre, sweep->start, sweep->end, sweep->full);
}

std::optional<TSegmentEnds> TCourbeLibre::SegmentEnds() const {
  const int32_t n = points_.count();
  if (n < 2) return std::nullopt;
  TPoint lo = points_.Get(1), hi = lo;
  for (int32_t i = 2; i <= n; ++i) {
    const TPoint p = points_.Get(i);
    if (p.x < lo.x) lo.x = p.x;
    if (p.y < lo.y) lo.y = p.y;
    if (p.x > hi.x) hi.x = p.x;
    if (p.y > hi.y) hi.y = p.y;
  }
  // The differences are taken in 64 bits so they cannot overflow; on a tie the stroke counts as
  // vertical. Example: (0,0), (10,2), (20,1) spans 20 across and 2 down, so it is wide and gives
  // the ends (0,0) and (20,1).
  const bool wide = int64_t(hi.x) - lo.x > int64_t(hi.y) - lo.y;
  TSegmentEnds ends;
  bool second = false;
  for (int32_t i = 1; i <= n; ++i) {
    const TPoint p = points_.Get(i);
    const int32_t v = wide ? p.x : p.y;
    // When several points share an extreme coordinate, the last of them wins.
    if (v == (wide ? lo.x : lo.y)) {
      ends.first = p;
    } else if (v == (wide ? hi.x : hi.y)) {
      ends.second = p;
      second = true;
    }
  }
  // Only a stroke whose points all coincide finds no second end.
  if (!second) return std::nullopt;
  return ends;
}

double TCourbeLibre::AngleStep(TPoint previous, TPoint current) {
  // The raw difference is wrapped to the short way round: 6.1 becomes 6.1 − 2π ≈ −0.18, while 1.0
  // stays as it is.
  const double d = AngleOf(current.x, current.y) - AngleOf(previous.x, previous.y);
  if (d >= kPi) return d - kTwoPi;
  if (d <= -kPi) return d + kTwoPi;
  return d;
}

std::optional<TArcSweep> TCourbeLibre::ArcSweep(TPoint centre) const {
  const int32_t n = points_.count();
  if (n < 2) return std::nullopt;
  // Angles are taken with y upward about the centre.
  const auto rel = [&](TPoint p) { return TPoint{p.x - centre.x, centre.y - p.y}; };
  TArcSweep sweep;
  TPoint& start = sweep.start;
  TPoint& end = sweep.end;
  start = end = points_.Get(1);
  // acc is the running angle without wrapping, so it can pass 2π or go negative; accMax and accMin
  // bound how far the stroke has turned each way.
  double acc = AngleOf(rel(start).x, rel(start).y);
  double accMax = acc, accMin = acc;
  TPoint prev = rel(start);
  for (int32_t i = 2; i <= n; ++i) {
    const TPoint p = points_.Get(i);
    const TPoint cur = rel(p);
    const double step = AngleStep(prev, cur);
    prev = cur;
    acc += step;
    // end follows the furthest reach in the increasing direction and start the furthest in the
    // decreasing one; a stroke that only ever increases keeps its first point as start.
    if (step >= 0 && acc > accMax) {
      accMax = acc;
      end = p;
    }
    if (step < 0 && acc < accMin) {
      accMin = acc;
      start = p;
    }
    // Once the two extremes lie a full turn apart the stroke has circled, and the later points are
    // ignored.
    if (accMax - accMin >= kTwoPi) {
      sweep.full = true;
      break;
    }
  }
  return sweep;
}

void TCourbeLibre::DrawFigure(platform::Canvas& c) {
  const int32_t n = points_.count();
  if (n < 2) return;
  // A selected curve draws in bmBackground mode, otherwise in bmCanvas; the colour is the canvas's
  // current pen.
  const uint8_t mode = selected ? bmBackground : bmCanvas;
  const TColor pen = c.penColor();
  for (int32_t i = 1; i < n; ++i) {
    const TPoint a = points_.Get(i), b = points_.Get(i + 1);
    DrawAALine(a.x, a.y, b.x, b.y, width, mode, clWhite, pen, c);
  }
}

void TCourbeLibre::DrawScaled(platform::Canvas& target, double scale) {
  const int32_t n = points_.count();
  if (n < 2) return;
  const int32_t w = Nearest(width * scale);
  target.setPenColor(color);
  target.setPenWidth(w);
  for (int32_t i = 1; i < n; ++i) {
    const TPoint a = points_.Get(i), b = points_.Get(i + 1);
    DrawAALine(Nearest(a.x * scale), Nearest(a.y * scale), Nearest(b.x * scale),
               Nearest(b.y * scale), w, bmCanvas, clWhite, color, target);
  }
}

void TCourbeLibre::SetWidth(uint8_t w) {
  if (w == width) return;
  TObjetSimple::SetWidth(w);
  SetSelected(false);
}

TRect TCourbeLibre::PageBox() const {
  return {boxMin_.x, boxMin_.y, boxMax_.x, boxMax_.y};
}

TRect TCourbeLibre::DrawnBox() const {
  const int32_t reach = StrokeReach();
  return {boxMin_.x - reach, boxMin_.y - reach, boxMax_.x + reach, boxMax_.y + reach};
}

bool TCourbeLibre::HitTest(int32_t x, int32_t y) {
  if (!PageBox().contains(x, y)) return false;
  const int32_t n = points_.count();
  for (int32_t i = 1; i < n; ++i) {
    const TPoint a = points_.Get(i), b = points_.Get(i + 1);
    const TRect piece{std::min(a.x, b.x) - 1, std::min(a.y, b.y) - 1, std::max(a.x, b.x) + 1,
                      std::max(a.y, b.y) + 1};
    if (!piece.contains(x, y)) continue;
    // Not divided by the piece's length: short pieces accept points farther away.
    const int64_t cross = int64_t(x - a.x) * (b.y - a.y) - int64_t(b.x - a.x) * (y - a.y);
    if (std::llabs(cross) < 1000) {
      const TPoint first = points_.Get(1);
      // The grab offset is measured from the first point, not from the box.
      grabOffset_ = {x - first.x, y - first.y};
      return true;
    }
  }
  return false;
}

void TCourbeLibre::Translate(int32_t dx, int32_t dy) {
  for (int32_t i = 1; i <= points_.count(); ++i) {
    const TPoint p = points_.Get(i);
    points_.Set(i, {p.x + dx, p.y + dy});
  }
  boxMin_ = {boxMin_.x + dx, boxMin_.y + dy};
  boxMax_ = {boxMax_.x + dx, boxMax_.y + dy};
}

void TCourbeLibre::Mirror(int axis, int32_t cx, int32_t cy) {
  InvalidateBounds();
  for (int32_t i = 1; i <= points_.count(); ++i) {
    TPoint p = points_.Get(i);
    // x = 30 about cx = 100 becomes 170; axis values other than 1 and 2 leave every point
    // unchanged.
    if (axis == 1) p.x = 2 * cx - p.x;
    if (axis == 2) p.y = 2 * cy - p.y;
    points_.Set(i, p);
  }
  if (axis == 1) {
    // The box's edges trade places: 10..50 about 100 becomes 150..190.
    const int32_t lo = boxMin_.x;
    boxMin_.x = 2 * cx - boxMax_.x;
    boxMax_.x = 2 * cx - lo;
  } else if (axis == 2) {
    const int32_t lo = boxMin_.y;
    boxMin_.y = 2 * cy - boxMax_.y;
    boxMax_.y = 2 * cy - lo;
  }
  InvalidateBounds();
}

void TCourbeLibre::QuarterTurn(bool turn, int32_t a, int32_t b) {
  InvalidateBounds();
  for (int32_t i = 1; i <= points_.count(); ++i) {
    TPoint p = points_.Get(i);
    QuarterTurnPoint(p, turn, a, b);
    points_.Set(i, p);
  }
  QuarterTurnPoint(boxMin_, turn, a, b);
  QuarterTurnPoint(boxMax_, turn, a, b);
  NormalizeCorners(boxMin_, boxMax_);
  InvalidateBounds();
}

void TCourbeLibre::StoreRotationOrigin() {
  rotationOrigin_.Clear();
  for (int32_t i = 1; i <= points_.count(); ++i) rotationOrigin_.Add(points_.Get(i));
}

void TCourbeLibre::RotatePoints(double cx, double cy, double c, double s) {
  // Points added since the origin was stored have no origin to turn from: they stay.
  const int32_t n = std::min(points_.count(), rotationOrigin_.count());
  for (int32_t i = 1; i <= n; ++i)
    points_.Set(i, RotatePoint(rotationOrigin_.Get(i), cx, cy, c, s));
  // The box is rebuilt from every point, the unturned ones included, starting from the sentinels
  // ±10000.
  boxMin_ = {10000, 10000};
  boxMax_ = {-10000, -10000};
  for (int32_t i = 1; i <= points_.count(); ++i) Widen(points_.Get(i));
}

void TCourbeLibre::SaveToStream(platform::Stream& s) const {
  s.writeU16(kVersion);
  s.writeU32(color);
  s.writeU8(width);
  s.writeI32(points_.count());
  for (int32_t i = 1; i <= points_.count(); ++i) {
    const TPoint p = points_.Get(i);
    s.writeI32(p.x);
    s.writeI32(p.y);
  }
  Write(s);
}

std::unique_ptr<TCourbeLibre> TCourbeLibre::CreateFromStream(platform::Stream& s,
                                                             TLayerHost& host) {
  const uint16_t version = s.readU16();
  const TColor colour = s.readU32();
  const uint8_t w = s.readU8();
  const int32_t n = s.readI32();
  if (n < 0) throw platform::StreamError("Nombre de points invalide");
  // The stream is asked for 8 bytes per point before anything is built; the 64-bit product cannot
  // overflow even for the largest count.
  s.require(uint64_t(n) * 8);
  std::unique_ptr<TCourbeLibre> curve(new TCourbeLibre(host, colour, w));
  curve->boxMin_ = {10000, 10000};
  curve->boxMax_ = {0, 0};
  for (int32_t i = 0; i < n; ++i) {
    TPoint p;
    p.x = s.readI32();
    p.y = s.readI32();
    curve->points_.Add(p);
    curve->Widen(p);
  }
  if (version >= 1) curve->Read(s);
  curve->InvalidateBounds();
  return curve;
}
