/*
 * Stores compass arcs and full circles as a centre, a start and an end point, with the radius
 * taken from start and centre, a box, and the start and end angles. Every transform moves the
 * points first, then refreshes the angles of a partial arc and moves or rebuilds the box. Drawing
 * goes through the anti-aliased circle and arc routines, while DrawPlainArc serves the live
 * preview. Rotation takes two calls: StoreRotationOrigin snapshots the points, then each
 * RotatePoints turns that snapshot.
 */
#include "uArcs.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "UligneAA.h"
#include "ucalcul.h"

using platform::BrushStyle;
using platform::Canvas;
using platform::TColor;

// Read by both draw methods and by DrawnBox, so turning it on also widens every arc's drawn bounds
// to cover the centre mark.
bool DrawArcCentres = false;

void DrawPlainArc(Canvas& canvas, TPoint centre, TPoint start, TPoint end, bool full) {
  const double r = Distance(start, centre);
  const int32_t l = Nearest(centre.x - r), t = Nearest(centre.y - r);
  const int32_t rt = Nearest(centre.x + r), b = Nearest(centre.y + r);
  // A preview outline never fills what lies under it.
  canvas.setBrushStyle(BrushStyle::Clear);
  if (full)
    canvas.ellipse(l, t, rt, b);
  else
    canvas.arc(l, t, rt, b, start.x, start.y, end.x, end.y);
}

// The end comes before the start in the argument list. The radius is always the start point's
// distance from the centre, so the end point only fixes a direction.
TArc::TArc(uint8_t kind, TLayerHost& host, uint8_t width, TPoint end, TPoint start, TPoint centre,
           bool full)
    : TObjetSimple(host, width),
      kind(kind),
      centre(centre),
      startPoint(start),
      endPoint(end),
      full(full) {
  radius = Distance(start, centre);
  BoxFromCentre();
  if (!full) ComputeAngles();
}

TArc::TArc(FromStream, TLayerHost& host) : TObjetSimple(host, 1), kind(1) {}

void TArc::ComputeAngles() {
  // y is taken as centre minus point, flipping the screen's downward y; HitTest and the curve's
  // ArcSweep measure angles the same way.
  startAngle = AngleOf(startPoint.x - centre.x, centre.y - startPoint.y);
  endAngle = AngleOf(endPoint.x - centre.x, centre.y - endPoint.y);
}

void TArc::BoxFromCentre() {
  boxTopLeft = {Nearest(centre.x - radius), Nearest(centre.y - radius)};
  boxBottomRight = {Nearest(centre.x + radius), Nearest(centre.y + radius)};
}

namespace {

// x is read in a statement of its own so it is taken from the stream before y, matching
// WritePoint's order.
TPoint ReadPoint(platform::Stream& s) {
  const int32_t x = s.readI32();
  return {x, s.readI32()};
}

void WritePoint(platform::Stream& s, TPoint p) {
  s.writeI32(p.x);
  s.writeI32(p.y);
}

}  // namespace

std::unique_ptr<TArc> TArc::CreateFromStream(platform::Stream& s, TLayerHost& host) {
  std::unique_ptr<TArc> a(new TArc(FromStream{}, host));
  const uint16_t version = s.readU16();
  a->kind = s.readU8();
  a->visible = s.readBool();
  a->color = s.readU32();
  a->width = s.readU8();
  a->startPoint = ReadPoint(s);
  a->endPoint = ReadPoint(s);
  a->centre = ReadPoint(s);
  a->boxTopLeft = ReadPoint(s);
  a->boxBottomRight = ReadPoint(s);
  a->startAngle = s.readDouble();
  a->endAngle = s.readDouble();
  if (version >= 1) a->Read(s);
  // Angles and box stay as stored; only the radius is recomputed.
  a->full = version >= 2 ? s.readBool() : a->endPoint.x < 0;
  a->radius = Distance(a->startPoint, a->centre);
  a->InvalidateBounds();
  return a;
}

void TArc::SaveToStream(platform::Stream& s) const {
  s.writeU16(kVersion);
  s.writeU8(kind);
  s.writeBool(visible);
  s.writeU32(color);
  s.writeU8(width);
  WritePoint(s, startPoint);
  WritePoint(s, endPoint);
  WritePoint(s, centre);
  WritePoint(s, boxTopLeft);
  WritePoint(s, boxBottomRight);
  s.writeDouble(startAngle);
  s.writeDouble(endAngle);
  Write(s);
  s.writeBool(full);
}

void TArc::DrawFigure(Canvas& c) {
  c.setBrushStyle(BrushStyle::Clear);
  const TColor pen = c.penColor();
  if (visible) {
    const int32_t r = Nearest(radius);
    if (full)
      DrawAACircle(centre.x, centre.y, r, width, bmBackground, platform::clWhite, pen, c);
    else
      DrawAAArc(centre.x, centre.y, r, width, startPoint, endPoint, bmBackground, platform::clWhite,
                pen, c);
  }
  if (DrawArcCentres)
    c.ellipse(centre.x - width, centre.y - width, centre.x + width, centre.y + width);
}

void TArc::DrawScaled(Canvas& target, double scale) {
  const int32_t w = Nearest(width * scale);
  target.setPenColor(color);
  target.setPenWidth(w);
  target.setBrushStyle(BrushStyle::Clear);
  if (visible) {
    const int32_t cx = Nearest(centre.x * scale), cy = Nearest(centre.y * scale);
    // The radius is rounded before scaling, as on screen: radius 10.4 at scale 2.5 gives
    // Nearest(10 × 2.5) = 25, not 26.
    const int32_t r = Nearest(Nearest(radius) * scale);
    if (full) {
      DrawAACircle(cx, cy, r, w, bmBackground, platform::clWhite, color, target);
    } else {
      const TPoint s{Nearest(startPoint.x * scale), Nearest(startPoint.y * scale)};
      const TPoint e{Nearest(endPoint.x * scale), Nearest(endPoint.y * scale)};
      DrawAAArc(cx, cy, r, w, s, e, bmBackground, platform::clWhite, color, target);
    }
  }
  if (DrawArcCentres)
    target.ellipse(Nearest((centre.x - width) * scale), Nearest((centre.y - width) * scale),
                   Nearest((centre.x + width) * scale), Nearest((centre.y + width) * scale));
}

platform::TRect TArc::DrawnBox() const {
  // The midpoint walk draws runs of half-width h and an edge pixel on each side, so the
  // stroke reaches h + 1 past the radius; a circle small beside its pen draws its runs further
  // out still (the walk goes on while x <= r + 2h), by up to 3h + 1. 64 bits: a radius read
  // from a file may reach past the 32-bit range.
  const int64_t r = NearestSaturated(radius), h = width / 2;
  // Example: width 6 gives h = 3; a radius of 5 is under 2h + 4 = 10, so reach = 5 + 9 + 3 = 17,
  // while a radius of 50 gets 50 + 3 + 3 = 56.
  int64_t reach = r < 2 * h + 4 ? r + 3 * h + 3 : r + h + 3;
  // The centre mark: an ellipse of half-size `width` drawn with a pen of that width.
  if (DrawArcCentres) reach = std::max<int64_t>(reach, 2 * int64_t(width) + 2);
  // Corners are clamped to half the 32-bit range, so the box's width and height still fit in
  // int32.
  auto at = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  return {at(centre.x - reach), at(centre.y - reach), at(centre.x + reach), at(centre.y + reach)};
}

platform::TRect TArc::PageBox() const {
  return {boxTopLeft.x, boxTopLeft.y, boxBottomRight.x, boxBottomRight.y};
}

bool TArc::HitTest(int32_t x, int32_t y) {
  if (!PageBox().contains(x, y)) return false;
  // A hit must lie in a ring five pixels either side of the circle: with radius 40, a point 43
  // from the centre passes and one 46 away fails.
  if (std::abs(Distance(centre, {x, y}) - radius) > 5.0) return false;
  if (!full) {
    const double a = AngleOf(x - centre.x, centre.y - y);
    const double s = startAngle, e = endAngle;
    // When e <= s the arc crosses angle 0.
    const bool on = e > s ? (s < a && a < e) : (a > s || a < e);
    if (!on) return false;
  }
  grabOffset = {x - boxTopLeft.x, y - boxTopLeft.y};
  return true;
}

void TArc::Translate(int32_t dx, int32_t dy) {
  auto shift = [&](TPoint& p) { p = {p.x + dx, p.y + dy}; };
  shift(boxTopLeft);
  shift(boxBottomRight);
  shift(centre);
  shift(startPoint);
  if (!full) {
    shift(endPoint);
    ComputeAngles();
  }
}

void TArc::Mirror(int axis, int32_t cx, int32_t cy) {
  InvalidateBounds();
  // The pointer to member picks the coordinate to reflect: axis 1 flips x about cx, any other axis
  // flips y about cy; x = 30 about cx = 100 becomes 170.
  int32_t TPoint::*v = axis == 1 ? &TPoint::x : &TPoint::y;
  const int32_t twice = 2 * (axis == 1 ? cx : cy);
  auto flip = [&](TPoint& p) { p.*v = twice - p.*v; };
  flip(boxTopLeft);
  flip(boxBottomRight);
  flip(centre);
  flip(startPoint);
  if (!full) {
    flip(endPoint);
    // A mirror reverses the sense of the sweep.
    std::swap(startPoint, endPoint);
    ComputeAngles();
  }
  // Reflection reverses the box's order on that axis: 10..50 about 100 becomes 190..150, and the
  // swap restores 150..190.
  std::swap(boxTopLeft.*v, boxBottomRight.*v);
  InvalidateBounds();
}

void TArc::QuarterTurn(bool turn, int32_t a, int32_t b) {
  InvalidateBounds();
  QuarterTurnPoint(boxTopLeft, turn, a, b);
  QuarterTurnPoint(boxBottomRight, turn, a, b);
  NormalizeCorners(boxTopLeft, boxBottomRight);
  QuarterTurnPoint(centre, turn, a, b);
  QuarterTurnPoint(startPoint, turn, a, b);
  if (!full) {
    QuarterTurnPoint(endPoint, turn, a, b);
    ComputeAngles();
  }
  InvalidateBounds();
}

void TArc::StoreRotationOrigin() {
  rotationOrigin[0] = centre;
  rotationOrigin[1] = startPoint;
  rotationOrigin[2] = endPoint;
}

void TArc::RotatePoints(double cx, double cy, double c, double s) {
  startPoint = RotatePoint(rotationOrigin[1], cx, cy, c, s);
  if (!full) endPoint = RotatePoint(rotationOrigin[2], cx, cy, c, s);
  centre = RotatePoint(rotationOrigin[0], cx, cy, c, s);
  // The box is rebuilt from the turned centre and the unchanged radius, since turned corners of a
  // square box would no longer bound the circle.
  BoxFromCentre();
  if (!full) ComputeAngles();
}
