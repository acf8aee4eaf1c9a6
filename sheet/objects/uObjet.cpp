/*
 * Implements the group stack's lookup, renumbering and stream form, and the behaviour shared by
 * the plain objects. Page coordinates go to panel coordinates through the host's origin, and the
 * repaint bounds are built from the kind's box. Changes of selection, colour, width or place never
 * paint directly: they invalidate bounds on the host's owner surface, and the next repaint draws
 * the page. The move state picks the path. A lifted object is drawn by the layer's drag steps, so
 * its moves skip invalidation until FinishMove repaints its final place.
 */
#include "uObjet.h"

#include <algorithm>

using platform::PenMode;

// Linear search; a number pushed twice still counts once.
bool TGroupStack::InGroup(int32_t n) const {
  return std::find(groups_.begin(), groups_.end(), n) != groups_.end();
}

// Rewrites each entry in place and keeps the order; whatever remap returns is stored, 0 included.
void TGroupStack::RemapGroups(const std::function<int32_t(int32_t)>& remap) {
  for (int32_t& g : groups_) g = remap(g);
}

void TGroupStack::Write(platform::Stream& s) const {
  s.writeI32(int32_t(groups_.size()));
  for (int32_t g : groups_) s.writeI32(g);
}

// The count is checked for sign and against the bytes left (4 per entry) before anything is
// reserved, so a corrupt count fails early. groups_ is replaced only after every entry is read, so
// a failed read leaves the old stack.
void TGroupStack::Read(platform::Stream& s) {
  const int32_t n = s.readI32();
  if (n < 0) throw platform::StreamError("Nombre de groupes invalide");
  s.require(uint64_t(n) * 4);
  std::vector<int32_t> g;
  g.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) g.push_back(s.readI32());
  groups_ = std::move(g);
}

// Adds the host's origin: page (5, 7) with origin (100, 40) gives panel (105, 47).
platform::TPoint TObjetSimple::ToPanel(platform::TPoint p) const {
  const platform::TPoint o = host_->PanelOrigin();
  return {p.x + o.x, p.y + o.y};
}

platform::TRect TObjetSimple::ToPanel(const platform::TRect& r) const {
  const platform::TPoint o = host_->PanelOrigin();
  return r.translated(o.x, o.y);
}

// Grows the page box by the margin on each side, then translates it. A point at (10, 10) with
// margin 12 gives page rectangle (-2, -2, 22, 22).
platform::TRect TObjetSimple::MarginBounds() const {
  const int32_t m = BoundsMargin();
  const platform::TRect b = PageBox();
  return ToPanel(platform::TRect{b.Left - m, b.Top - m, b.Right + m, b.Bottom + m});
}

// The union adds pixels the drawing reaches beyond the margin, so a repaint covers thick strokes
// too.
platform::TRect TObjetSimple::GetBounds() const {
  return MarginBounds().united(ToPanel(DrawnBox()));
}

void TObjetSimple::InvalidateBounds() {
  if (platform::Surface* owner = host_->Owner()) owner->invalidate(GetBounds(), true);
}

// The pen width, mode and colour are set on every call, so the pen state left by earlier drawing
// on a shared canvas has no effect.
void TObjetSimple::DrawIn(platform::Canvas& c, platform::TColor pen) {
  if (!visible && HidesWhenInvisible()) return;
  c.setPenWidth(width);
  c.setPenMode(PenMode::Copy);
  c.setPenColor(pen);
  DrawFigure(c);
}

// While msErasing, the layer is taking the page without this object, so drawing it now would put
// it into that copy.
void TObjetSimple::Draw() {
  if (moveState == msErasing) return;
  DrawIn(canvas(), selected ? HighlightColor() : color);
}

void TObjetSimple::DrawLifted(platform::Canvas& c) {
  DrawIn(c, HighlightColor());
}

// The early return avoids a repaint when nothing changes.
void TObjetSimple::SetSelected(bool s) {
  if (s == selected) return;
  selected = s;
  // A lifted object that is deselected leaves the drag: the repaint shows it in place.
  moveState = s ? msSelected : msNone;
  InvalidateBounds();
}

// When selected, SetSelected(false) does the invalidation, so either branch invalidates exactly
// once.
void TObjetSimple::SetColor(platform::TColor c) {
  if (c == color) return;
  color = c;
  if (selected)
    SetSelected(false);
  else
    InvalidateBounds();
}

// Invalidates the old bounds before the change and the new ones after it, because a wider pen
// reaches further.
void TObjetSimple::SetWidth(uint8_t w) {
  if (w == width) return;
  InvalidateBounds();
  width = w;
  InvalidateBounds();
}

void TObjetSimple::BeginLift() {
  moveState = msErasing;
  InvalidateBounds();
}

// A lifted object is redrawn by the layer at each step, so only the other objects invalidate their
// old and new places.
template <class Step>
void TObjetSimple::DragStep(Step&& step) {
  if (Lifted()) {
    step();
    return;
  }
  InvalidateBounds();
  step();
  InvalidateBounds();
}

void TObjetSimple::MoveBy(int32_t dx, int32_t dy) {
  DragStep([&] { Translate(dx, dy); });
}

// RotatePoints works from the points stored by StoreRotationOrigin, which must therefore come
// before the rotation steps.
void TObjetSimple::RotateFromOrigin(double cx, double cy, double c, double s) {
  DragStep([&] { RotatePoints(cx, cy, c, s); });
}

// A lifted object's final place is invalidated so the page repaint shows it there.
void TObjetSimple::FinishMove() {
  if (Lifted()) InvalidateBounds();
  moveState = selected ? msSelected : msNone;
}
