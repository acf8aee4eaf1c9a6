/*
 * Implements the segment kind: ids from a counter shared by the whole run, its stream record, hit
 * tests by cross product, projection of points onto it, alignment and snapping between segments,
 * and drawing with anti-aliased lines and optional arrow heads. Selection changes also go through
 * the host, so the marks on the segment follow. ArrowBarbs computes the barb ends for both drawing
 * and DrawnBox, so the repaint rectangle covers the heads. In arrows, value 1 puts a head at P2,
 * value 2 puts one at P1, and 3 puts both.
 */
#include "usegments.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "sheet/objects/UligneAA.h"
#include "sheet/objects/ucalcul.h"

using platform::TPoint;
using platform::TRect;

// The highest id handed out or read in this run. It starts at 0, so the first id is 1.
int32_t LastSegmentId = 0;

// Stops at the int32 maximum, where every further call returns that same id.
int32_t NextSegmentId() {
  // Stored ids are kept at or below kMaxStoredSegmentId, so only a billion strokes drawn in
  // one run could reach the end of the range.
  if (LastSegmentId < std::numeric_limits<int32_t>::max()) ++LastSegmentId;
  return LastSegmentId;
}

TSegment::TSegment(uint8_t kind, TLayerHost& host, uint8_t width, TPoint p1, TPoint p2)
    : TObjetSimple(host, width), kind(kind), id(NextSegmentId()), P1(p1), P2(p2) {}

// The Unnumbered constructor takes no id before the record is read. Fields follow SaveToStream's
// order: version 1 adds arrows, version 2 the id, and version 3 the group stack.
std::unique_ptr<TSegment> TSegment::CreateFromStream(platform::Stream& s, TLayerHost& host,
                                                     bool renumber, int32_t* storedIdOut) {
  std::unique_ptr<TSegment> seg(new TSegment(host, Unnumbered{}));
  const uint16_t version = s.readU16();
  const int32_t storedId = version >= 2 ? s.readI32() : 0;
  seg->kind = s.readU8();
  seg->visible = s.readBool();
  seg->color = s.readU32();
  seg->width = s.readU8();
  seg->P1.x = s.readI32();
  seg->P1.y = s.readI32();
  seg->P2.x = s.readI32();
  seg->P2.y = s.readI32();
  if (version >= 1) seg->arrows = s.readU8();
  if (version >= 3) seg->Read(s);
  // Numbered only once the whole record is in, so a short record leaves the counter alone.
  if (version >= 2 && !renumber && storedId > 0 && storedId <= kMaxStoredSegmentId) {
    seg->id = storedId;
    LastSegmentId = std::max(LastSegmentId, storedId);
  } else {
    seg->id = NextSegmentId();
  }
  // Reports the raw stored value, 0 before version 2, whether or not it was kept.
  if (storedIdOut) *storedIdOut = storedId;
  seg->InvalidateBounds();
  return seg;
}

void TSegment::SaveToStream(platform::Stream& s) const {
  s.writeU16(kVersion);
  s.writeI32(id);
  s.writeU8(kind);
  s.writeBool(visible);
  s.writeU32(color);
  s.writeU8(width);
  s.writeI32(P1.x);
  s.writeI32(P1.y);
  s.writeI32(P2.x);
  s.writeI32(P2.y);
  s.writeU8(arrows);
  Write(s);
}

// The base class updates and invalidates the segment first, then the host selects or deselects its
// marks.
void TSegment::SetSelected(bool s) {
  TObjetSimple::SetSelected(s);
  Host().MarksFollowSelection(*this, s);
}

// The barbs change the bounds, so the old and new heads are both invalidated.
void TSegment::SetArrows(uint8_t a) {
  if (a == arrows) return;
  InvalidateBounds();
  arrows = a;
  InvalidateBounds();
}

void TSegment::SetEndpoints(TPoint p1, TPoint p2) {
  InvalidateBounds();
  P1 = p1;
  P2 = p2;
  InvalidateBounds();
}

TRect TSegment::PageBox() const {
  return {std::min(P1.x, P2.x), std::min(P1.y, P2.y), std::max(P1.x, P2.x), std::max(P1.y, P2.y)};
}

double TSegment::InverseSlope() const {
  return ::InverseSlope(P1, P2);
}

// The cross product equals the point's distance from the line times the length. The tolerance is
// the larger extent times the width. For example, P1 (0,0), P2 (100,0) and width 2 give tolerance
// 200. Point (50,1) gives |cross| 100 and hits; point (50,2) gives 200 and misses. A segment of no
// length has tolerance 0 and never hits.
bool TSegment::Hits(int32_t x, int32_t y) const {
  // 64-bit products: coordinates come from files.
  const int64_t dx = int64_t(P2.x) - P1.x, dy = int64_t(P2.y) - P1.y;
  const int64_t tolerance = std::llabs(std::llabs(dx) > std::llabs(dy) ? dx * width : dy * width);
  const TPoint p = ToPanel(TPoint{x, y});
  if (!MarginBounds().contains(p.x, p.y)) return false;
  const int64_t cross = (int64_t(x) - P1.x) * dy - dx * (int64_t(y) - P1.y);
  return std::llabs(cross) < tolerance;
}

// Clamps the point into the box, then solves along the larger extent. For example, P1 (0,0), P2
// (100,50) and p (40,40) give y = 40 * 50 / 100 = 20, so the result is (40,20): a projection along
// an axis, not a perpendicular one.
TPoint TSegment::ProjectPoint(TPoint p) const {
  const TRect box = PageBox();
  int32_t x = std::clamp(p.x, box.Left, box.Right);
  int32_t y = std::clamp(p.y, box.Top, box.Bottom);
  const double dx = double(P2.x) - P1.x, dy = double(P2.y) - P1.y;
  // A zero extent leaves the clamped coordinate, which is then the segment's only value.
  if (std::abs(dy) > std::abs(dx)) {
    if (dy != 0) x = P1.x + Nearest((double(y) - P1.y) * dx / dy);
  } else {
    if (dx != 0) y = P1.y + Nearest((double(x) - P1.x) * dy / dx);
  }
  return {x, y};
}

bool TSegment::IsAlignedWith(const TSegment& other) const {
  // Written as a negation, so a NaN difference counts as not aligned.
  if (!(std::abs(InverseSlope() - other.InverseSlope()) < 0.02)) return false;
  return other.Hits(P1.x, P1.y) || other.Hits(P2.x, P2.y) || Hits(other.P1.x, other.P1.y) ||
         Hits(other.P2.x, other.P2.y);
}

// Each end is tested on its own: an end lying on other takes other's end of the same number.
void TSegment::SnapEndsTo(const TSegment& other) {
  if (other.Hits(P1.x, P1.y)) P1 = other.P1;
  if (other.Hits(P2.x, P2.y)) P2 = other.P2;
}

// Each barb lies 20 back from the tip t toward f and 8 across the line. Taking atan of the smaller
// component over the larger keeps the angle within 45 degrees, and sg sets the direction. For
// example, t (100,0) and f (0,0) give barbs (80,8) and (80,-8).
bool TSegment::ArrowBarbs(int end, double& b1x, double& b1y, double& b2x, double& b2y) const {
  const TPoint t = end == 1 ? P2 : P1;
  const TPoint f = end == 1 ? P1 : P2;
  // A segment of no length has no direction to point the head along.
  if (t == f) return false;
  const double fx = double(f.x) - t.x, fy = double(f.y) - t.y;
  if (std::abs(fx) > std::abs(fy)) {
    const double th = std::atan(fy / fx), co = std::cos(th), si = std::sin(th);
    const double sg = t.x > f.x ? 1.0 : -1.0;
    b1x = t.x - sg * (20 * co + 8 * si);
    b1y = t.y - sg * (20 * si - 8 * co);
    b2x = t.x - sg * (20 * co - 8 * si);
    b2y = t.y - sg * (20 * si + 8 * co);
  } else {
    const double th = std::atan(fx / fy), co = std::cos(th), si = std::sin(th);
    const double sg = t.y > f.y ? 1.0 : -1.0;
    b1x = t.x - sg * (20 * si - 8 * co);
    b1y = t.y - sg * (20 * co + 8 * si);
    b2x = t.x - sg * (20 * si + 8 * co);
    b2y = t.y - sg * (20 * co - 8 * si);
  }
  return true;
}

// Each barb is stroked from its end to the tip, in the canvas's current pen colour. The scale is
// applied to the unscaled barb positions.
void TSegment::DrawArrowHead(int end, platform::Canvas& c, double scale) const {
  double b1x, b1y, b2x, b2y;
  if (!ArrowBarbs(end, b1x, b1y, b2x, b2y)) return;
  const TPoint t = end == 1 ? P2 : P1;
  const int32_t w = Nearest(width * scale);
  const int32_t tx = Nearest(t.x * scale), ty = Nearest(t.y * scale);
  const platform::TColor colour = c.penColor();
  DrawAALine(Nearest(b1x * scale), Nearest(b1y * scale), tx, ty, w, bmBackground, platform::clWhite,
             colour, c);
  DrawAALine(Nearest(b2x * scale), Nearest(b2y * scale), tx, ty, w, bmBackground, platform::clWhite,
             colour, c);
}

TRect TSegment::DrawnBox() const {
  // The line and the barbs of the heads, each an anti-aliased stroke of the segment's width.
  int32_t l = std::min(P1.x, P2.x), t = std::min(P1.y, P2.y);
  int32_t r = std::max(P1.x, P2.x), b = std::max(P1.y, P2.y);
  for (int end = 1; end <= 2; ++end) {
    if (!(arrows & end)) continue;
    double b1x, b1y, b2x, b2y;
    if (!ArrowBarbs(end, b1x, b1y, b2x, b2y)) continue;
    for (const TPoint q :
         {TPoint{Nearest(b1x), Nearest(b1y)}, TPoint{Nearest(b2x), Nearest(b2y)}}) {
      l = std::min(l, q.x);
      t = std::min(t, q.y);
      r = std::max(r, q.x);
      b = std::max(b, q.y);
    }
  }
  // For example, width 3 gives reach 3, added on every side.
  const int32_t reach = StrokeReach();
  return {l - reach, t - reach, r + reach, b + reach};
}

// Values 1 and 3 draw the head at P2, and values 2 and 3 draw it at P1.
void TSegment::DrawFigure(platform::Canvas& c) {
  DrawAALine(P1.x, P1.y, P2.x, P2.y, width, bmBackground, platform::clWhite, c.penColor(), c);
  if (arrows == 1 || arrows == 3) DrawArrowHead(1, c, 1.0);
  if (arrows == 2 || arrows == 3) DrawArrowHead(2, c, 1.0);
}

// Uses the segment's own colour; the ends, width and heads are all scaled.
void TSegment::DrawScaled(platform::Canvas& target, double scale) {
  if (!visible) return;
  const int32_t w = Nearest(width * scale);
  target.setPenColor(color);
  target.setPenWidth(w);
  DrawAALine(Nearest(P1.x * scale), Nearest(P1.y * scale), Nearest(P2.x * scale),
             Nearest(P2.y * scale), w, bmBackground, platform::clWhite, color, target);
  if (arrows == 1 || arrows == 3) DrawArrowHead(1, target, scale);
  if (arrows == 2 || arrows == 3) DrawArrowHead(2, target, scale);
}

// An axis other than 1 or 2 leaves the ends as they are, but still invalidates.
void TSegment::Mirror(int axis, int32_t cx, int32_t cy) {
  InvalidateBounds();
  if (axis == 1) {
    P1.x = 2 * cx - P1.x;
    P2.x = 2 * cx - P2.x;
  } else if (axis == 2) {
    P1.y = 2 * cy - P1.y;
    P2.y = 2 * cy - P2.y;
  }
  InvalidateBounds();
}

void TSegment::QuarterTurn(bool turn, int32_t a, int32_t b) {
  InvalidateBounds();
  QuarterTurnPoint(P1, turn, a, b);
  QuarterTurnPoint(P2, turn, a, b);
  InvalidateBounds();
}

// Must come before RotateFromOrigin, whose steps rotate these stored ends.
void TSegment::StoreRotationOrigin() {
  origin1 = P1;
  origin2 = P2;
}

void TSegment::Translate(int32_t dx, int32_t dy) {
  P1 = {P1.x + dx, P1.y + dy};
  P2 = {P2.x + dx, P2.y + dy};
}

// Both ends are computed from the stored origins, so repeated steps do not add up rounding.
void TSegment::RotatePoints(double cx, double cy, double c, double s) {
  P1 = RotatePoint(origin1, cx, cy, c, s);
  P2 = RotatePoint(origin2, cx, cy, c, s);
}
