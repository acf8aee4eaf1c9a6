/*
 * Implements the point kind: its stream record, bounds, hit test, drawing as a cross or as a tick,
 * and the geometric transforms. A mark holds a pointer to its segment that it does not own. The
 * tick's direction is taken from the segment's inverse slope each time it is drawn, and moves
 * project the position back onto the segment. When no segment is bound, pendingSegmentId_ keeps
 * the id the point still names. Saving writes that id, and BindTo clears it.
 */
#include "uPointGs.h"

#include <algorithm>
#include <cmath>

#include "sheet/objects/ucalcul.h"
#include "sheet/objects/usegments.h"

using platform::TPoint;
using platform::TRect;

int PointSize = 1;

TPointG::TPointG(TPoint position, TSegment* segment, TLayerHost& host, uint8_t width)
    : TObjetSimple(host, width), position(position), segment(segment) {}

// Fields are read in the order SaveToStream writes them. Version 0 has no segment id, version 1
// adds it, and version 2 adds the group stack. A negative id is clamped to 0, which gives a free
// point that names nothing.
std::unique_ptr<TPointG> TPointG::CreateFromStream(platform::Stream& s, TLayerHost& host,
                                                   const std::function<TSegment*(int32_t)>& find) {
  const uint16_t version = s.readU16();
  const bool visible = s.readBool();
  const platform::TColor color = s.readU32();
  const uint8_t width = s.readU8();
  TPoint p;
  p.x = s.readI32();
  p.y = s.readI32();
  int32_t id = 0;
  if (version >= 1) id = std::max(s.readI32(), 0);
  TSegment* seg = nullptr;
  if (id > 0) seg = find ? find(id) : host.FindSegmentById(id);
  auto pt = std::make_unique<TPointG>(p, seg, host, width);
  // An unmatched id is kept, so saving the point again writes it unchanged.
  if (!pt->segment) pt->pendingSegmentId_ = id;
  pt->visible = visible;
  pt->color = color;
  if (version >= 2) pt->Read(s);
  pt->InvalidateBounds();
  return pt;
}

// Always writes the current version with every field. The id is that of the bound segment, else
// the pending one.
void TPointG::SaveToStream(platform::Stream& s) const {
  s.writeU16(kVersion);
  s.writeBool(visible);
  s.writeU32(color);
  s.writeU8(width);
  s.writeI32(position.x);
  s.writeI32(position.y);
  s.writeI32(segment ? segment->id : pendingSegmentId_);
  Write(s);
}

// A box with no extent at the position; BoundsMargin supplies all of its size.
TRect TPointG::PageBox() const {
  return {position.x, position.y, position.x, position.y};
}

// For example, PointSize 2 and width 3 give 23.
int32_t TPointG::BoundsMargin() const {
  return 10 * PointSize + width;
}

TRect TPointG::DrawnBox() const {
  // Crosses reach 6 * PointSize, ticks 10 * PointSize (rounded) from the position, and a
  // wide pen's round caps half its width beyond (a 1-pixel line leaves out its end): always
  // within the kind's margin.
  const int32_t reach = 10 * PointSize + (width > 1 ? (width + 1) / 2 : 0) + 1;
  // For example, PointSize 1 and width 3 give reach 10 + 2 + 1 = 13, equal to the margin 10 + 3.
  return {position.x - reach, position.y - reach, position.x + reach, position.y + reach};
}

// The test uses the square margin box, not the drawn strokes. The page point is converted because
// MarginBounds is in panel coordinates.
bool TPointG::HitTest(int32_t x, int32_t y) {
  grabOffset = {x - position.x, y - position.y};
  const TPoint p = ToPanel(TPoint{x, y});
  return MarginBounds().contains(p.x, p.y);
}

// A free point keeps its position.
void TPointG::SnapToSegment() {
  if (segment) position = segment->ProjectPoint(position);
}

bool TPointG::BelongsToSegment(const TSegment* s) const {
  return s ? segment == s : segment != nullptr;
}

void TPointG::FollowSegmentSelection(const TSegment& s, bool selected) {
  if (segment == &s) SetSelected(selected);
}

// Needs a bound segment. With m = 0, b = 10 * PointSize and the tick runs along x. With m = 1 and
// PointSize 1, b is about 7.07 and the ends are offset by (±7.07, ∓7.07).
void TPointG::TickEnds(double& ax, double& ay, double& bx, double& by) const {
  // (1, -m) is perpendicular to the segment; b scales it to a half-length of 10 * PointSize.
  const double m = segment->InverseSlope();
  const double b = 10.0 * PointSize / std::sqrt(m * m + 1);
  ax = position.x + b;
  ay = position.y - m * b;
  bx = position.x - b;
  by = position.y + m * b;
}

// Draws in the pen that DrawIn set. A free point's cross has arms reaching 6 * PointSize on each
// axis.
void TPointG::DrawFigure(platform::Canvas& c) {
  if (segment) {
    double ax, ay, bx, by;
    TickEnds(ax, ay, bx, by);
    c.moveTo(Nearest(ax), Nearest(ay));
    c.lineTo(Nearest(bx), Nearest(by));
    return;
  }
  const int32_t d = 6 * PointSize, x = position.x, y = position.y;
  c.moveTo(x - d, y - d);
  c.lineTo(x + d, y + d);
  c.moveTo(x - d, y + d);
  c.lineTo(x + d, y - d);
}

// Uses the point's own colour whatever its selection or move state. The tick ends are computed
// unscaled and then scaled, so the tick's length scales with the page.
void TPointG::DrawScaled(platform::Canvas& target, double scale) {
  if (!visible) return;
  target.setPenColor(color);
  target.setPenWidth(Nearest(width * scale));
  if (segment) {
    double ax, ay, bx, by;
    TickEnds(ax, ay, bx, by);
    target.moveTo(Nearest(ax * scale), Nearest(ay * scale));
    target.lineTo(Nearest(bx * scale), Nearest(by * scale));
    return;
  }
  // Printed and copied crosses have a half-size of 2 * PointSize, not 6.
  const double d = 2.0 * PointSize, x = position.x, y = position.y;
  target.moveTo(Nearest((x - d) * scale), Nearest((y - d) * scale));
  target.lineTo(Nearest((x + d) * scale), Nearest((y + d) * scale));
  target.moveTo(Nearest((x - d) * scale), Nearest((y + d) * scale));
  target.lineTo(Nearest((x + d) * scale), Nearest((y - d) * scale));
}

// An axis other than 1 or 2 leaves the position as it is, but still invalidates.
void TPointG::Mirror(int axis, int32_t cx, int32_t cy) {
  InvalidateBounds();
  if (axis == 1)
    position.x = 2 * cx - position.x;
  else if (axis == 2)
    position.y = 2 * cy - position.y;
  InvalidateBounds();
}

void TPointG::QuarterTurn(bool turn, int32_t a, int32_t b) {
  InvalidateBounds();
  QuarterTurnPoint(position, turn, a, b);
  InvalidateBounds();
}

// A free point simply shifts. A mark shifts and is then projected, so a diagonal drag slides it
// along its segment.
void TPointG::Translate(int32_t dx, int32_t dy) {
  position = {position.x + dx, position.y + dy};
  SnapToSegment();
}

// Computed from the stored origin rather than the current position, so repeated steps do not add
// up rounding. No projection is done here.
void TPointG::RotatePoints(double cx, double cy, double c, double s) {
  position = RotatePoint(origin, cx, cy, c, s);
}

// A point that is already free returns at once and keeps any pending id.
void TPointG::DetachFromSegment() {
  if (!segment) return;
  pendingSegmentId_ = segment->id;
  segment = nullptr;
}

// Clearing the pending id means a bound point saves its segment's id, and a point bound to nullptr
// saves 0.
void TPointG::BindTo(TSegment* s) {
  segment = s;
  pendingSegmentId_ = 0;
}
