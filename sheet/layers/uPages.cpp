/*
 * Manages a doubly linked chain of layers on one panel: the first layer answers for the chain,
 * walking Next to count, find, insert, delete, activate, restack and paint layers, while each
 * layer keeps its own object lists, background picture and flags. A new layer copies its mouse and
 * drag handlers from the layer before it, and is given its neighbour's OnLayersChanged callback,
 * through which structural changes and renames are reported. Painting reuses one lasting canvas
 * per layer, retargeted to each paint's canvas, skips objects outside the repainted area and,
 * while a selection is lifted, records repainted areas as stale. PaintTo and ContentBounds walk
 * every layer for output and extent.
 */
#include "uPages.h"

#include <algorithm>

#include "sheet/layers/uOverlays.h"
#include "sheet/objects/ucalcul.h"

using platform::Canvas;

// Number follows the previous layer's, so a layer made after layer 3 is 4 and named "calque 4";
// with no previous it is 1. The new layer is not linked into previous->Next here: callers do that.
TPage* TPage::Create(TPage* previous, platform::Surface* panel) {
  auto* layer = new TPage();
  layer->Previous = previous;
  layer->Number = previous ? previous->Number + 1 : 1;
  layer->Name = "calque " + std::to_string(layer->Number);
  // A layer handles no input itself: the sheet's handlers receive it.
  if (previous) {
    layer->OnMouseDown = previous->OnMouseDown;
    layer->OnMouseMove = previous->OnMouseMove;
    layer->OnMouseUp = previous->OnMouseUp;
    layer->OnDragOver = previous->OnDragOver;
  }
  layer->setParent(panel);
  return layer;
}

TPage::TPage()
    : Serial([] {
        static uint64_t next = 0;
        return ++next;
      }()) {}

TPage::~TPage() = default;

void TPage::free() {
  // Objects are dropped before the layer is deleted; the pointer must not be used after this call.
  Clear();
  delete this;
}

void TPage::freeAll() {
  TPage* layer = this;
  while (layer) {
    // Next is read before free, since the layer's memory is gone afterwards.
    TPage* next = layer->Next;
    layer->free();
    layer = next;
  }
}

void TPage::SetBounds(int left, int top, int width, int height) {
  for (TPage* l = this; l; l = l->Next) l->setBounds(left, top, width, height);
}

TPage* TPage::LastLayer() {
  TPage* l = this;
  while (l->Next) l = l->Next;
  return l;
}

int TPage::LayerCount() const {
  int n = 0;
  for (const TPage* l = this; l; l = l->Next) ++n;
  return n;
}

TPage* TPage::LayerAt(int position) {
  // Past the end the walk runs into null: with 3 layers, position 3 gives nullptr.
  if (position < 0) return nullptr;
  TPage* l = this;
  for (int i = 0; l && i < position; ++i) l = l->Next;
  return l;
}

int TPage::IndexOfLayer(const TPage* layer) const {
  int i = 0;
  for (const TPage* l = this; l; l = l->Next, ++i)
    if (l == layer) return i;
  // A layer not found from here yields the count, one past the last index, not -1.
  return i;
}

TPage* TPage::ActiveLayer() {
  for (TPage* l = this; l; l = l->Next)
    if (l->Active) return l;
  return nullptr;
}

void TPage::raiseLayersChanged(TPage* sender) {
  if (OnLayersChanged) OnLayersChanged(sender);
}

void TPage::AddLayer() {
  TPage* last = LastLayer();
  TPage* added = Create(last, last->Panel());
  last->Next = added;
  added->setBounds(last->left(), last->top(), last->width(), last->height());
  added->OnLayersChanged = last->OnLayersChanged;
  // The sender is the old last layer, not the one added.
  last->raiseLayersChanged(last);
}

TPage* TPage::InsertLayer(int position) {
  // Position 0 puts the new layer in front of this one; otherwise it goes after the layer at
  // position - 1, so a position equal to the count appends and one further or negative gives
  // nullptr.
  TPage* a = position == 0 ? this : LayerAt(position - 1);
  if (!a || position < 0) return nullptr;
  TPage* n = Create(a, a->Panel());
  n->setBounds(a->left(), a->top(), a->width(), a->height());
  n->OnLayersChanged = a->OnLayersChanged;
  if (position == 0) {
    // Create set Previous to a; at the front the new layer has none.
    n->Previous = nullptr;
    n->Next = a;
    a->Previous = n;
  } else {
    n->Next = a->Next;
    n->Previous = a;
    a->Next = n;
    if (n->Next) n->Next->Previous = n;
  }
  n->raiseLayersChanged(n);
  return n;
}

TPage* TPage::DeleteLayer(int position) {
  TPage* first = this;
  TPage* d = LayerAt(position);
  if (!d) return first;
  // Deleting the only layer leaves first null, and the callback and the result are then nullptr.
  if (d == first) first = d->Next;
  if (d->Previous) d->Previous->Next = d->Next;
  if (d->Next) d->Next->Previous = d->Previous;
  // The callback is copied out because it dies with d in free.
  LayersChanged notify = d->OnLayersChanged;
  // free expects an unlinked layer.
  d->Next = d->Previous = nullptr;
  d->free();
  if (notify) notify(first);
  return first;
}

TPage* TPage::OtherActivatableLayer(int position) {
  int i = 0;
  for (TPage* l = this; l; l = l->Next, ++i)
    if (i != position && l->CanBeActive()) return l;
  return nullptr;
}

void TPage::SetActive(bool flag) {
  // Only activation is refused for a protected or hidden layer; deactivation always goes through.
  if (flag && (Protected || !Visible)) return;
  if (flag == Active) return;
  Active = flag;
  if (flag) {
    RestackLayers();
  } else {
    // A layer losing activity drops its selection and any lifted drag.
    SelectAll(false);
    endLift();
  }
  for (auto& label : Labels) label->SetLayerActive(flag);
}

void TPage::ActivateOnly(int position) {
  int k = 0;
  // Each layer is set in turn; if the chosen one cannot be active, no layer ends active.
  for (TPage* l = this; l; l = l->Next, ++k) l->SetActive(k == position);
}

void TPage::ActivateFirstAvailable() {
  for (TPage* l = this; l; l = l->Next)
    if (l->CanBeActive()) {
      l->SetActive(true);
      return;
    }
}

void TPage::SetVisible(bool flag) {
  if (flag == Visible) return;
  Visible = flag;
  for (auto& label : Labels) label->SetLayerVisible(flag);
  // Restacking from here puts this layer's labels and later layers back in order.
  RestackLayers();
}

void TPage::SetProtected(bool flag) {
  if (flag == Protected) return;
  Protected = flag;
  invalidate();
}

void TPage::Rename(const std::string& name) {
  if (name == Name) return;
  Name = name;
  raiseLayersChanged(this);
}

void TPage::Clear() {
  // Front to back, as the lists are emptied from the front.
  auto empty = [](auto& list) {
    while (!list.empty()) list.erase(list.begin());
  };
  empty(Curves);
  empty(Segments);
  empty(Points);
  empty(Arcs);
  empty(Labels);
  Background.reset();
  // The lift image would show objects that no longer exist.
  endLift();
  invalidate();
}

template <class F>
void TPage::forEachObject(F&& f) {
  for (auto& o : Curves) f(*o);
  for (auto& o : Segments) f(*o);
  for (auto& o : Points) f(*o);
  for (auto& o : Arcs) f(*o);
  for (auto& o : Labels) f(*o);
}

void TPage::SelectAll(bool selected) {
  forEachObject([selected](TObjetGraphique& o) { o.SetSelected(selected); });
}

void TPage::RestackLayers() {
  // Traced for two layers, the order ends as labels of 1, layer 1, labels of 2, layer 2, bottom to
  // top.
  for (TPage* l = this; l; l = l->Next) {
    for (auto& label : l->Labels) label->bringToFront();
    l->bringToFront();
  }
}

void TPage::PlaceLabels() {
  TPage* first = FirstLayer();
  // Every label is placed from the first layer's corner, whatever layer holds it.
  const platform::TPoint origin{first->left(), first->top()};
  for (TPage* l = first; l; l = l->Next)
    for (auto& label : l->Labels) label->PlaceOnPanel(origin);
}

// Labels follow both scroll directions: a label left behind by a horizontal scroll would
// sit over the wrong part of the drawing.
void TPage::FollowScroll() {
  PlaceLabels();
}

void TPage::TurnPage(bool landscape) {
  for (TPage* l = FirstLayer(); l; l = l->Next) {
    // Each layer turns its objects within its own size, read before the turn.
    const int w = l->width(), h = l->height();
    l->forEachObject([&](TObjetGraphique& o) { o.QuarterTurn(landscape, w, h); });
  }
}

void TPage::SuspendPainting(bool flag) {
  for (TPage* l = this; l; l = l->Next) {
    if (l->PaintingSuspended == flag) continue;
    l->PaintingSuspended = flag;
    l->invalidate();
    // A suspended layer is also disabled; layers already in the asked state are left alone.
    l->setEnabled(!flag);
  }
}

TPage* TPage::FirstLayer() {
  // The const_cast is sound: this object is not const.
  return const_cast<TPage*>(std::as_const(*this).FirstLayer());
}

const TPage* TPage::FirstLayer() const {
  const TPage* l = this;
  while (l->Previous) l = l->Previous;
  return l;
}

platform::TPoint TPage::PanelOrigin() const {
  const TPage* first = FirstLayer();
  return {first->left(), first->top()};
}

void TPage::MarksFollowSelection(const TSegment& segment, bool selected) {
  FirstLayer()->MarkSegmentPoints(segment, selected);
}

// A mark belongs to a segment of its own layer: looking further would bind it to another
// layer's segment, which that layer may free without knowing of the mark.
TSegment* TPage::FindSegmentById(int32_t id) {
  for (auto& s : Segments)
    if (s->id == id) return s.get();
  return nullptr;
}

void TPage::DetachMarks(const TSegment& s) {
  for (auto& p : Points)
    if (p->segment == &s) p->DetachFromSegment();
}

void TPage::BindWaitingMarks(TSegment& s) {
  for (auto& p : Points)
    if (p->PendingSegmentId() == s.id) p->BindTo(&s);
}

// One canvas object for the layer's life, as a window canvas is: pen, brush and font set by
// one object (XOR while dragging) hold for the next draw, in a repaint or outside it.
Canvas& TPage::LayerCanvas() {
  // Made on first use; outside a paint it follows the control's canvas, while during a paint it
  // stays on the target paint gave it.
  if (!canvas_)
    canvas_.emplace(canvas());
  else if (!painting_)
    canvas_->retarget(canvas());
  return *canvas_;
}

void TPage::paint(Canvas& target) {
  if (PaintingSuspended) return;
  if (!Visible) return;
  Canvas& c = LayerCanvas();
  c.retarget(target);
  // Resets painting_ on every exit from paint, an exception included.
  struct Painting {
    bool& flag;
    ~Painting() { flag = false; }
  };
  painting_ = true;
  Painting painting{painting_};
  // The area repainted, in panel coordinates: objects that cannot reach it are left out.
  const platform::TRect area = target.clipRect().translated(target.origin().x, target.origin().y);
  if (lift_) {
    lift_->stale.push_back(area);
    // Past 32 areas, the 33rd push merges them all into their union, keeping the list short.
    if (lift_->stale.size() > 32) {
      platform::TRect all;
      for (const platform::TRect& r : lift_->stale) all = all.united(r);
      lift_->stale.assign(1, all);
    }
  }
  c.setBrushStyle(platform::BrushStyle::Clear);
  // White pixels of the picture leave the lower layers visible.
  if (Background) c.draw(BackgroundLeft, BackgroundTop, *Background, platform::RasterOp::And);
  if (TPageOverlays* o = PageOverlays()) o->PaintOnLayer(c, {0, 0, width(), height()});
  // Labels are not drawn in this pass.
  auto draw = [&area](auto& list) {
    for (auto& o : list)
      if (o->GetBounds().intersects(area)) o->Draw();
  };
  draw(Curves);
  draw(Segments);
  draw(Points);
  draw(Arcs);
}

void TPage::PaintTo(Canvas& canvas, double scale) {
  for (TPage* l = this; l; l = l->Next) {
    if (!l->Visible) continue;
    canvas.setBrushStyle(platform::BrushStyle::Clear);
    if (l->Background) {
      const platform::Bitmap& b = *l->Background;
      // Offsets are scaled and rounded: at scale 2 a BackgroundLeft of -15 gives -30.
      const int32_t x = Nearest(l->BackgroundLeft * scale), y = Nearest(l->BackgroundTop * scale);
      canvas.stretchDraw(
          platform::rectXYWH(x, y, Nearest(b.width() * scale), Nearest(b.height() * scale)), b,
          platform::RasterOp::And);
    }
    if (TPageOverlays* o = PageOverlays())
      o->PaintScaled(canvas, {0, 0, l->width(), l->height()}, scale);
    for (auto& o : l->Curves) o->DrawScaled(canvas, scale);
    for (auto& o : l->Segments) o->DrawScaled(canvas, scale);
    for (auto& o : l->Points) o->DrawScaled(canvas, scale);
    for (auto& o : l->Arcs) o->DrawScaled(canvas, scale);
    // Unlike paint, labels are drawn here too.
    for (auto& o : l->Labels) o->DrawScaled(canvas, scale);
  }
}

platform::TRect TPage::ContentBounds() {
  TPage* first = FirstLayer();
  // Starts inverted (Left = width, Right = 0), so on an 800 by 600 page with no object the result
  // is {800, 600, 0, 0}; any object widens it by min and max.
  platform::TRect r{first->width(), first->height(), 0, 0};
  // Objects and labels report panel rectangles: each is brought to page coordinates before it
  // widens the page-coordinate start.
  const platform::TPoint origin = first->PanelOrigin();
  auto widen = [&r, origin](const platform::TRect& panel) {
    const platform::TRect b = panel.translated(-origin.x, -origin.y);
    r.Left = std::min(r.Left, b.Left);
    r.Top = std::min(r.Top, b.Top);
    r.Right = std::max(r.Right, b.Right);
    r.Bottom = std::max(r.Bottom, b.Bottom);
  };
  for (TPage* l = first; l; l = l->Next) {
    for (auto& o : l->Curves) widen(o->GetBounds());
    for (auto& o : l->Arcs) widen(o->GetBounds());
    for (auto& o : l->Segments) widen(o->GetBounds());
    for (auto& o : l->Points) widen(o->GetBounds());
    for (auto& o : l->Labels) widen(o->boundsRect());
  }
  return r;
}

void TPage::PageDragOver(platform::Control& sender, platform::Control& dragged, int x, int y,
                         bool& accept) {
  // Without an active layer accept is left as the caller set it.
  if (!ActiveLayer()) return;
  accept = true;
  const platform::TPoint screen = sender.clientToScreen({x, y});
  platform::TPoint origin{0, 0};
  // Without a parent, or with no screenOrigin handler set, the screen point is used as the
  // position itself.
  if (dragged.parent() && dragged.parent()->screenOrigin) origin = dragged.parent()->screenOrigin();
  dragged.setBounds(screen.x - origin.x, screen.y - origin.y, dragged.width(), dragged.height());
}
