/*
 * Exercises Surface, the image that Controls paint into through a Canvas, and SurfaceWidget, which
 * shows a Surface in a Qt window. Invalidations gather into a pending region that render()
 * repaints by filling the background and calling paint on each visible control bottom to top,
 * clipped to the region. Drawing through a control's canvas changes the image at once and is
 * reported by onChanged. Pointer events go to the topmost visible, enabled control under the
 * pointer, the pressed control keeps capture until all buttons are up, and a drag delivers enter,
 * over, leave and drop.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "platform/Surface.h"
#include "platform/SurfaceWidget.h"

namespace platform {
namespace {

constexpr TColor kBackground = clWhite;
constexpr TColor kMarker = rgb(0, 200, 0);  // stands for pixels left from before
constexpr TColor kBlue = rgb(0, 0, 255);
constexpr TColor kYellow = rgb(255, 255, 0);

struct PaintCall {
  std::string name;
  // The canvas clip at the time paint was called.
  TRect clip;  // client coordinates
};

// Fills whatever it is asked to repaint with its colour and logs the call.
class RecordingControl : public Control {
 public:
  RecordingControl(std::string name, TColor colour, std::vector<PaintCall>* log)
      : name_(std::move(name)), colour_(colour), log_(log) {}
  // Filling only the clip leaves pixels outside the repainted region untouched, which the marker
  // checks rely on.
  void paint(Canvas& canvas) override {
    if (log_) log_->push_back({name_, canvas.clipRect()});
    canvas.setBrushColor(colour_);
    canvas.fillRect(canvas.clipRect());
  }

 private:
  std::string name_;
  TColor colour_;
  // May be null when the calls need not be logged.
  std::vector<PaintCall>* log_;
};

struct Event {
  std::string who;
  std::string what;
  int x;
  int y;
  friend bool operator==(const Event&, const Event&) = default;
};

std::ostream& operator<<(std::ostream& os, const Event& e) {
  return os << e.who << ':' << e.what << '(' << e.x << ',' << e.y << ')';
}

// Logs every mouse and drag call it gets; accepts drags when told to.
class InputControl : public Control {
 public:
  InputControl(std::string name, std::vector<Event>* log) : name_(std::move(name)), log_(log) {}
  void mouseDown(const MouseEvent& e) override {
    log_->push_back({name_, "down", e.x, e.y});
    if (dragOnDown) beginDrag();
  }
  void mouseMove(const MouseEvent& e) override { log_->push_back({name_, "move", e.x, e.y}); }
  void mouseUp(const MouseEvent& e) override { log_->push_back({name_, "up", e.x, e.y}); }
  // names is indexed by the DragState value, in the order enter, over, leave.
  void dragOver(Control* source, int x, int y, DragState state, bool& accept) override {
    static const char* const names[] = {"enter", "over", "leave"};
    log_->push_back({name_, names[int(state)], x, y});
    lastSource = source;
    // accept is the control's answer to whether a drop here would be taken.
    accept = acceptsDrop;
  }
  void dragDrop(Control* source, int x, int y) override {
    log_->push_back({name_, "drop", x, y});
    lastSource = source;
  }

  bool dragOnDown = false;
  bool acceptsDrop = false;
  Control* lastSource = nullptr;

 private:
  std::string name_;
  std::vector<Event>* log_;
};

// Surface coordinates, not client ones.
TColor at(const Surface& s, int x, int y) {
  return s.image().pixel(x, y);
}

// Every pixel of `r` has colour `c`.
::testing::AssertionResult allOf(const Surface& s, const TRect& r, TColor c) {
  // Rectangles are half-open: Right and Bottom are excluded, so {10, 10, 40, 40} covers 30 x 30
  // pixels; the first wrong pixel is reported in hex.
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (at(s, x, y) != c)
        return ::testing::AssertionFailure()
               << "pixel (" << x << ',' << y << ") is " << std::hex << at(s, x, y) << ", not " << c;
  return ::testing::AssertionSuccess();
}

// setBounds takes left, top, width and height, while r is given by its edges.
void place(Control& c, Surface& s, const TRect& r) {
  c.setBounds(r.Left, r.Top, r.width(), r.height());
  c.setParent(&s);
}

// Two overlapping controls: a red one below a blue one.
class SurfacePaint : public ::testing::Test {
 protected:
  // Placing order sets the stacking, high above low; the render and clear make each test start
  // from a fully painted surface and an empty log.
  SurfacePaint() {
    place(low, surface, {10, 10, 60, 60});
    place(high, surface, {40, 40, 90, 90});
    surface.render();
    log.clear();
  }
  // Members are built in declaration order and destroyed in reverse, so log and surface outlive
  // the controls that use them.
  std::vector<PaintCall> log;
  Surface surface{100, 100, kBackground};
  RecordingControl low{"low", clRed, &log};
  RecordingControl high{"high", kBlue, &log};
};

TEST_F(SurfacePaint, FullRenderPaintsBackgroundThenControlsBottomToTop) {
  EXPECT_FALSE(surface.hasPendingRepaint());
  EXPECT_TRUE(allOf(surface, {10, 10, 40, 40}, clRed));
  EXPECT_TRUE(allOf(surface, {40, 40, 60, 60}, kBlue));  // overlap: the upper one wins
  EXPECT_TRUE(allOf(surface, {0, 0, 100, 10}, kBackground));
  EXPECT_TRUE(allOf(surface, {90, 0, 100, 100}, kBackground));
}

TEST_F(SurfacePaint, RegionInvalidationRepaintsOnlyThatRegion) {
  surface.image().fill(kMarker);
  // The marker fill shows which pixels the render rewrote.
  surface.invalidate({5, 30, 50, 50});
  surface.render();

  // Background where no control lies, then the controls clipped to the region, in order.
  EXPECT_TRUE(allOf(surface, {5, 30, 10, 50}, kBackground));
  EXPECT_TRUE(allOf(surface, {10, 30, 40, 50}, clRed));
  EXPECT_TRUE(allOf(surface, {40, 40, 50, 50}, kBlue));
  EXPECT_TRUE(allOf(surface, {40, 30, 50, 40}, clRed));
  // Nothing outside it.
  EXPECT_TRUE(allOf(surface, {0, 0, 100, 30}, kMarker));
  EXPECT_TRUE(allOf(surface, {50, 30, 100, 100}, kMarker));
  EXPECT_TRUE(allOf(surface, {0, 50, 50, 100}, kMarker));

  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].name, "low");
  EXPECT_EQ(log[0].clip, (TRect{0, 20, 40, 40}));  // (10..50, 30..50) from (10, 10)
  EXPECT_EQ(log[1].name, "high");
  EXPECT_EQ(log[1].clip, (TRect{0, 0, 10, 10}));  // (40..50, 40..50) from (40, 40)
}

TEST_F(SurfacePaint, ControlsOutsideTheRegionAreNotPainted) {
  // The region meets neither control's bounds, so no paint call is made.
  surface.invalidate({92, 92, 98, 98});
  surface.render();
  EXPECT_TRUE(log.empty());
}

TEST_F(SurfacePaint, FarApartInvalidationsLeaveTheSpaceBetween) {
  surface.image().fill(kMarker);
  surface.invalidate({0, 0, 5, 5});
  surface.invalidate({95, 95, 100, 100});
  // pendingRect reports the bounding box, yet render repaints only the two rectangles: the marker
  // between them survives and neither control is painted.
  EXPECT_EQ(surface.pendingRect(), (TRect{0, 0, 100, 100}));
  surface.render();
  EXPECT_TRUE(allOf(surface, {0, 0, 5, 5}, kBackground));
  EXPECT_TRUE(allOf(surface, {95, 95, 100, 100}, kBackground));
  EXPECT_TRUE(allOf(surface, {5, 5, 95, 95}, kMarker));
  EXPECT_TRUE(log.empty());
}

// Overlapping and nested rectangles must still give each pixel at most one paint, so the region is
// repainted as separate pieces, not rectangle by rectangle.
TEST_F(SurfacePaint, OverlappingInvalidationsPaintEachPixelOnce) {
  surface.invalidate({15, 15, 30, 30});
  surface.invalidate({20, 20, 45, 45});
  surface.invalidate({35, 12, 50, 25});
  surface.invalidate({40, 40, 45, 45});  // inside an earlier one
  surface.render();
  // Every pixel of the region was painted by "low", and no pixel twice.
  std::vector<int> hits(100 * 100, 0);
  for (const PaintCall& c : log) {
    if (c.name != "low") continue;
    // Clips are in client coordinates; shifting by low's position turns them into surface
    // coordinates for the hit map.
    const TRect r = c.clip.translated(low.left(), low.top());
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) ++hits[y * 100 + x];
  }
  for (const TRect& r : {TRect{15, 15, 30, 30}, TRect{20, 20, 45, 45}, TRect{35, 12, 50, 25}})
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) ASSERT_GE(hits[y * 100 + x], 1) << x << ',' << y;
  // Also covers every pixel outside the rectangles, which must have no hits.
  for (int i = 0; i < 100 * 100; ++i) ASSERT_LE(hits[i], 1) << i % 100 << ',' << i / 100;
}

TEST_F(SurfacePaint, ManyInvalidationsStillRepaintAllOfThem) {
  surface.image().fill(kMarker);
  std::vector<TRect> spots;
  // Twenty 3 x 3 spots on a grid 20 apart across and 25 down; checking two corners of each shows
  // none was dropped.
  for (int i = 0; i < 20; ++i) spots.push_back(rectXYWH((i % 5) * 20, (i / 5) * 25, 3, 3));
  for (const TRect& r : spots) surface.invalidate(r);
  surface.render();
  for (const TRect& r : spots) {
    EXPECT_NE(at(surface, r.Left, r.Top), kMarker) << r.Left << ',' << r.Top;
    EXPECT_NE(at(surface, r.Right - 1, r.Bottom - 1), kMarker) << r.Left << ',' << r.Top;
  }
  EXPECT_FALSE(surface.hasPendingRepaint());
}

TEST_F(SurfacePaint, BringToFrontAndSendToBackChangePaintOrder) {
  // Reordering invalidates the moved control's area, so the next render shows the new stacking.
  low.bringToFront();
  EXPECT_EQ(surface.controls(), (std::vector<Control*>{&high, &low}));
  EXPECT_TRUE(surface.pendingRect().intersects(low.boundsRect()));
  surface.render();
  EXPECT_TRUE(allOf(surface, {40, 40, 60, 60}, clRed));

  low.sendToBack();
  EXPECT_EQ(surface.controls(), (std::vector<Control*>{&low, &high}));
  surface.render();
  EXPECT_TRUE(allOf(surface, {40, 40, 60, 60}, kBlue));
}

TEST_F(SurfacePaint, MovingAndHidingRepaintOldAndNewPlace) {
  // Moving invalidates both places: the old overlap turns red again, the rest of the old area
  // background, the new one blue.
  high.setBounds(70, 0, 20, 20);
  surface.render();
  EXPECT_TRUE(allOf(surface, {40, 40, 60, 60}, clRed));
  EXPECT_TRUE(allOf(surface, {60, 60, 90, 90}, kBackground));
  EXPECT_TRUE(allOf(surface, {70, 0, 90, 20}, kBlue));

  high.setVisible(false);
  surface.render();
  EXPECT_TRUE(allOf(surface, {70, 0, 90, 20}, kBackground));
  high.setVisible(true);
  surface.render();
  EXPECT_TRUE(allOf(surface, {70, 0, 90, 20}, kBlue));
}

TEST_F(SurfacePaint, HiddenControlIsNotPainted) {
  high.setVisible(false);
  surface.invalidateAll();
  surface.render();
  for (const PaintCall& c : log) EXPECT_NE(c.name, "high");
  EXPECT_TRUE(allOf(surface, {40, 40, 60, 60}, clRed));
}

TEST_F(SurfacePaint, BackgroundChangeAndResizeRepaintEverything) {
  surface.setBackground(kYellow);
  surface.render();
  EXPECT_TRUE(allOf(surface, {0, 0, 100, 10}, kYellow));
  EXPECT_TRUE(allOf(surface, {10, 10, 40, 40}, clRed));

  surface.resize(120, 50);
  EXPECT_EQ(surface.pendingRect(), (TRect{0, 0, 120, 50}));
  surface.render();
  EXPECT_TRUE(allOf(surface, {100, 0, 120, 50}, kYellow));
  EXPECT_TRUE(allOf(surface, {40, 40, 60, 50}, kBlue));
}

TEST_F(SurfacePaint, DestroyedControlLeavesTheSurface) {
  {
    RecordingControl temp{"temp", kYellow, &log};
    place(temp, surface, {0, 70, 30, 100});
    surface.render();
    EXPECT_TRUE(allOf(surface, {0, 70, 30, 100}, kYellow));
    // Index 2: the new control was added above low and high.
    EXPECT_EQ(surface.indexOf(&temp), 2);
  }
  // Destruction removed it from the list and invalidated its area, which is then filled with
  // background without a paint call to it.
  EXPECT_EQ(surface.controls(), (std::vector<Control*>{&low, &high}));
  log.clear();
  surface.render();
  EXPECT_TRUE(allOf(surface, {0, 70, 30, 100}, kBackground));
  for (const PaintCall& c : log) EXPECT_NE(c.name, "temp");
}

// The surface's destructor clears each child's parent, so later invalidate and setBounds calls on
// the child do not reach the destroyed surface.
TEST(Surface, DestroyedSurfaceDetachesItsControls) {
  RecordingControl c{"c", clRed, nullptr};
  {
    Surface s(10, 10, kBackground);
    c.setParent(&s);
    EXPECT_EQ(c.parent(), &s);
  }
  EXPECT_EQ(c.parent(), nullptr);
  c.invalidate();  // must not reach the dead surface
  c.setBounds(1, 1, 2, 2);
}

// A plain Control paints nothing, so erase alone decides the result: false keeps the marker under
// it, true fills the region with the background first.
TEST(Surface, EraseDecidesWhetherOldPixelsStayUnderControls) {
  struct Case {
    bool erase;
    TColor expected;
  };
  for (const Case& tc : {Case{false, kMarker}, Case{true, kBackground}}) {
    SCOPED_TRACE(tc.erase);
    Surface s(40, 40, kBackground);
    Control transparent;  // paints nothing
    place(transparent, s, {0, 0, 40, 40});
    s.render();
    s.image().fill(kMarker);
    s.invalidate({10, 10, 20, 20}, tc.erase);
    s.render();
    EXPECT_TRUE(allOf(s, {10, 10, 20, 20}, tc.expected));
    EXPECT_TRUE(allOf(s, {0, 0, 40, 10}, kMarker));
  }
}

// Where an erasing and a non-erasing rectangle overlap, the erase holds, but only inside the
// erasing rectangle; the rest of {0, 0, 20, 20} keeps the marker.
TEST(Surface, EraseAppliesOnlyWhereAsked) {
  Surface s(40, 40, kBackground);
  Control transparent;
  place(transparent, s, {0, 0, 40, 40});
  s.render();
  s.image().fill(kMarker);
  s.invalidate({0, 0, 20, 20}, false);
  s.invalidate({10, 10, 30, 30}, true);
  s.render();
  EXPECT_TRUE(allOf(s, {10, 10, 30, 30}, kBackground));
  EXPECT_TRUE(allOf(s, {0, 0, 20, 10}, kMarker));
  EXPECT_TRUE(allOf(s, {0, 10, 10, 20}, kMarker));
}

TEST(ControlCanvas, DrawingShowsAtOnceClippedAndStaysUntilInvalidated) {
  Surface s(100, 100, kBackground);
  std::vector<TRect> changes;
  s.onChanged = [&](const TRect& r) { changes.push_back(r); };
  std::vector<PaintCall> log;
  RecordingControl c{"c", clRed, &log};
  place(c, s, {20, 30, 60, 50});
  s.render();
  changes.clear();

  {
    // The origin is the control's top-left on the surface, and the clip its client rectangle.
    Canvas canvas = c.canvas();
    EXPECT_EQ(canvas.origin(), (TPoint{20, 30}));
    EXPECT_EQ(canvas.clipRect(), (TRect{0, 0, 40, 20}));
    canvas.setBrushColor(kBlue);
    // Only {0, 0, 10, 10} in client coordinates, {20, 30, 30, 40} on the surface, is drawn.
    canvas.fillRect({-10, -10, 10, 10});  // reaches out of the control
    // x 45 is past the control's 40-pixel width, so (65, 35) stays background.
    canvas.setPixel(45, 5, kBlue);        // outside the control
  }
  EXPECT_TRUE(allOf(s, {20, 30, 30, 40}, kBlue));
  EXPECT_EQ(at(s, 19, 30), kBackground);
  EXPECT_EQ(at(s, 20, 29), kBackground);
  EXPECT_EQ(at(s, 65, 35), kBackground);
  EXPECT_EQ(at(s, 30, 40), clRed);
  ASSERT_FALSE(changes.empty());
  // The last change reported is the control's bounds, and direct drawing leaves no repaint
  // pending.
  EXPECT_EQ(changes.back(), (TRect{20, 30, 60, 50}));
  EXPECT_FALSE(s.hasPendingRepaint());

  // A region away from the control does not repaint it, so what was drawn directly stays.
  s.invalidate({0, 0, 100, 10});
  s.render();
  EXPECT_TRUE(allOf(s, {20, 30, 30, 40}, kBlue));

  // invalidateRect takes client coordinates: {0, 0, 5, 5} is {20, 30, 25, 35} on the surface,
  // where paint restores red while the rest of the blue stays.
  c.invalidateRect({0, 0, 5, 5});
  s.render();
  EXPECT_TRUE(allOf(s, {20, 30, 25, 35}, clRed));
  EXPECT_TRUE(allOf(s, {25, 35, 30, 40}, kBlue));
}

TEST(ControlCanvas, ClippedToTheImageAndHarmlessWhenDetached) {
  Surface s(50, 50, kBackground);
  Control c;
  place(c, s, {40, 40, 80, 80});
  Canvas canvas = c.canvas();
  // The clip is the part of {40, 40, 80, 80} inside the 50 x 50 image: 10 x 10 in client
  // coordinates.
  EXPECT_EQ(canvas.clipRect(), (TRect{0, 0, 10, 10}));

  Control loose;
  loose.setBounds(0, 0, 10, 10);
  // Without a parent the clip is empty: drawing does nothing and reading gives clInvalid.
  Canvas nowhere = loose.canvas();
  EXPECT_TRUE(nowhere.clipRect().isEmpty());
  nowhere.setPixel(1, 1, clRed);
  EXPECT_EQ(nowhere.pixel(1, 1), clInvalid);
}

TEST(ControlCanvas, AnAreaCanvasIsClippedToItAndReportsOnlyIt) {
  Surface s(100, 100, kBackground);
  std::vector<TRect> changes;
  s.onChanged = [&](const TRect& r) { changes.push_back(r); };
  Control c;
  place(c, s, {20, 30, 60, 50});
  s.render();
  changes.clear();
  // The area is intersected with the client rectangle: {5, 5, 100, 10} against {0, 0, 40, 20}
  // gives {5, 5, 40, 10}.
  Canvas canvas = c.canvas({5, 5, 100, 10});  // client coordinates, beyond the control too
  EXPECT_EQ(canvas.origin(), (TPoint{20, 30}));
  EXPECT_EQ(canvas.clipRect(), (TRect{5, 5, 40, 10}));
  canvas.setBrushColor(kBlue);
  canvas.fillRect({0, 0, 40, 20});
  EXPECT_TRUE(allOf(s, {25, 35, 60, 40}, kBlue));
  EXPECT_EQ(at(s, 24, 35), kBackground);
  EXPECT_EQ(at(s, 25, 40), kBackground);
  ASSERT_EQ(changes.size(), 1u);
  // Only the area, {25, 35, 60, 40} on the surface, is reported, not the whole control.
  EXPECT_EQ(changes.back(), (TRect{25, 35, 60, 40}));
}

// Every pixel of `b` within `r` has colour c.
bool bitmapAllOf(const Bitmap& b, TRect r, TColor c) {
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (b.pixel(x, y) != c) return false;
  return true;
}

TEST(BitmapCopy, RectAndRegionCopyTheSamePlacesClippedToBothImages) {
  Bitmap from(60, 40, kBlue);
  Bitmap to(50, 50, kBackground);
  // Clipped by the destination's 50-pixel width and the source's 40-pixel height, only {40, 30,
  // 50, 40} turns blue.
  to.copyRect(from, {40, 30, 80, 80});
  EXPECT_TRUE(bitmapAllOf(to, {40, 30, 50, 40}, kBlue));
  EXPECT_TRUE(bitmapAllOf(to, {40, 40, 50, 50}, kBackground));  // beyond the source
  EXPECT_TRUE(bitmapAllOf(to, {0, 0, 40, 50}, kBackground));

  Bitmap other(50, 50, kBackground);
  // Overlapping, nested, touching and empty rectangles, one reaching out of both images.
  const std::vector<TRect> areas{{5, 5, 20, 15},  {10, 8, 30, 12}, {12, 9, 14, 10},
                                 {30, 8, 35, 12}, {3, 3, 3, 9},    {45, 20, 90, 25}};
  // The empty rectangle copies nothing and the last is clipped at 50; comparing every pixel with
  // the union shows overlaps and nesting leave no gap or stray pixel.
  other.copyRegion(from, areas);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) {
      bool inside = false;
      for (const TRect& r : areas) inside = inside || r.contains(x, y);
      ASSERT_EQ(other.pixel(x, y), inside ? kBlue : kBackground) << x << "," << y;
    }
}

TEST(BitmapCopy, ARegionCopiesItsPixelsFromTheSourceRowByRow) {
  Bitmap from(30, 30, kBackground);
  // Each source pixel carries its own coordinates, so a shifted copy would show.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) from.setPixel(x, y, rgb(uint8_t(x), uint8_t(y), 7));
  Bitmap to(30, 30, kMarker);
  to.copyRegion(from, {{2, 2, 12, 20}, {8, 10, 25, 14}});
  EXPECT_EQ(to.pixel(2, 2), rgb(2, 2, 7));
  EXPECT_EQ(to.pixel(24, 13), rgb(24, 13, 7));
  EXPECT_EQ(to.pixel(11, 19), rgb(11, 19, 7));
  // (13, 15) lies right of the first rectangle and below the second; (25, 12) is one past the
  // second's right edge.
  EXPECT_EQ(to.pixel(13, 15), kMarker);
  EXPECT_EQ(to.pixel(25, 12), kMarker);
}

TEST(Surface, CopyFromPutsBackASavedImageAndReportsTheChange) {
  Surface s(60, 60, kBackground);
  const Bitmap saved = s.image();
  s.image().fill(kMarker);
  std::vector<TRect> changes;
  s.onChanged = [&](const TRect& r) { changes.push_back(r); };
  s.copyFrom(saved, {{10, 10, 20, 20}, {15, 15, 30, 25}});
  EXPECT_TRUE(allOf(s, {10, 10, 20, 20}, kBackground));
  EXPECT_TRUE(allOf(s, {15, 15, 30, 25}, kBackground));
  EXPECT_EQ(at(s, 25, 12), kMarker);
  EXPECT_EQ(at(s, 9, 10), kMarker);
  ASSERT_EQ(changes.size(), 1u);
  // One change for the whole call, the bounding box of both rectangles, and no repaint left
  // pending.
  EXPECT_EQ(changes.back(), (TRect{10, 10, 30, 25}));
  EXPECT_FALSE(s.hasPendingRepaint());
}

// Three stacked controls over one spot, bottom to top.
class SurfaceInput : public ::testing::Test {
 protected:
  // far sits apart, so (75, 75) hits nothing.
  SurfaceInput() {
    place(bottom, surface, {0, 0, 50, 50});
    place(middle, surface, {10, 10, 60, 60});
    place(top, surface, {20, 20, 70, 70});
    place(far, surface, {80, 80, 100, 100});
  }
  void press(int x, int y, MouseButton b = MouseButton::Left) { surface.mouseDown(x, y, b, {}); }
  void move(int x, int y) { surface.mouseMove(x, y, {}); }
  void release(int x, int y, MouseButton b = MouseButton::Left) { surface.mouseUp(x, y, b, {}); }
  std::vector<Event> log;
  Surface surface{100, 100, kBackground};
  InputControl bottom{"bottom", &log};
  InputControl middle{"middle", &log};
  InputControl top{"top", &log};
  InputControl far{"far", &log};
};

TEST_F(SurfaceInput, TopmostVisibleEnabledControlTakesThePointer) {
  struct Case {
    bool topVisible;
    bool middleEnabled;
    TPoint at;
    Event down;  // client coordinates
  };
  // Expected events are in client coordinates: (30, 30) is (10, 10) in top and (20, 20) in middle;
  // (15, 15) misses top, so middle takes it unless disabled, then bottom.
  const Case cases[] = {
      {true, true, {30, 30}, {"top", "down", 10, 10}},
      {false, true, {30, 30}, {"middle", "down", 20, 20}},
      {false, false, {30, 30}, {"bottom", "down", 30, 30}},
      {true, false, {15, 15}, {"bottom", "down", 15, 15}},
      {true, true, {15, 15}, {"middle", "down", 5, 5}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.down);
    // Both settings are set in every case, since they carry over between cases.
    top.setVisible(tc.topVisible);
    middle.setEnabled(tc.middleEnabled);
    log.clear();
    press(tc.at.x, tc.at.y);
    release(tc.at.x, tc.at.y);
    Event up = tc.down;
    up.what = "up";
    EXPECT_EQ(log, (std::vector<Event>{tc.down, up}));
  }
  EXPECT_EQ(surface.controlAt(75, 75), nullptr);
}

TEST_F(SurfaceInput, PressedControlCapturesUntilTheLastButtonIsUp) {
  press(25, 25);
  EXPECT_EQ(surface.captured(), &top);
  // Captured, top gets the move in its own client coordinates, (70, 75), though the pointer is
  // over far and outside top.
  move(90, 95);  // over another control, outside the pressed one
  press(90, 95, MouseButton::Right);
  release(90, 95, MouseButton::Left);
  move(-5, 3);
  // Capture ends only with the right button, the last one held.
  release(-5, 3, MouseButton::Right);
  EXPECT_EQ(surface.captured(), nullptr);
  move(90, 95);  // free again: to the control under the pointer
  EXPECT_EQ(log, (std::vector<Event>{{"top", "down", 5, 5},
                                     {"top", "move", 70, 75},
                                     {"top", "down", 70, 75},
                                     {"top", "up", 70, 75},
                                     {"top", "move", -25, -17},
                                     {"top", "up", -25, -17},
                                     {"far", "move", 10, 15}}));
}

TEST_F(SurfaceInput, MovesWithoutCaptureGoToTheControlUnderThePointer) {
  move(5, 5);
  move(75, 75);  // over nothing
  move(85, 81);
  // The move over nothing produces no event.
  EXPECT_EQ(log, (std::vector<Event>{{"bottom", "move", 5, 5}, {"far", "move", 5, 1}}));
}

TEST_F(SurfaceInput, HeldButtonsAreReportedInTheState) {
  std::vector<ShiftState> states;
  Control c;
  place(c, surface, {0, 0, 100, 100});
  c.OnMouseDown = c.OnMouseMove =
      c.OnMouseUp = [&](Control&, const MouseEvent& e) { states.push_back(e.shift); };
  ShiftState shift;
  shift.shift = true;
  surface.mouseDown(1, 1, MouseButton::Left, shift);
  surface.mouseMove(2, 2, {});
  surface.mouseUp(2, 2, MouseButton::Left, {});
  ASSERT_EQ(states.size(), 3u);
  // The down event already shows its own button held along with the caller's shift; the move shows
  // left still held though an empty state was passed; after up it is clear.
  EXPECT_TRUE(states[0].shift && states[0].left);
  EXPECT_TRUE(states[1].left);
  EXPECT_FALSE(states[2].left);
}

TEST_F(SurfaceInput, BringToFrontChangesTheHitOrder) {
  bottom.bringToFront();
  EXPECT_EQ(surface.controlAt(30, 30), &bottom);
  bottom.sendToBack();
  EXPECT_EQ(surface.controlAt(30, 30), &top);
}

TEST_F(SurfaceInput, ControlDestroyedWhileCapturingReleasesTheCapture) {
  auto temp = std::make_unique<InputControl>("temp", &log);
  place(*temp, surface, {0, 0, 10, 10});
  press(5, 5);
  EXPECT_EQ(surface.captured(), temp.get());
  // Destroying the capturing control clears the capture, so later events go by hit test, here to
  // top.
  temp.reset();
  EXPECT_EQ(surface.captured(), nullptr);
  move(30, 30);
  release(30, 30);
  EXPECT_EQ(log, (std::vector<Event>{
                     {"temp", "down", 5, 5}, {"top", "move", 10, 10}, {"top", "up", 10, 10}}));
}

TEST_F(SurfaceInput, ManualDragDeliversDragOverAndDropsWhenAccepted) {
  bottom.dragOnDown = true;
  middle.acceptsDrop = true;
  top.setBounds(60, 60, 10, 10);  // out of the way

  // beginDrag inside mouseDown makes bottom the drag source.
  press(5, 5);
  EXPECT_EQ(surface.dragged(), &bottom);
  EXPECT_TRUE(bottom.dragging());
  move(30, 30);  // middle
  move(35, 40);  // middle
  move(90, 90);  // far, refuses
  move(75, 75);  // nothing
  move(20, 25);  // middle again
  release(22, 26);
  EXPECT_EQ(surface.dragged(), nullptr);
  EXPECT_EQ(surface.captured(), nullptr);
  EXPECT_EQ(middle.lastSource, &bottom);
  // A new target gets enter, further moves over it get over, leaving sends leave, all in that
  // target's client coordinates; nothing under the pointer gives no event, and release over the
  // accepting middle sends drop, with no up to bottom.
  EXPECT_EQ(log, (std::vector<Event>{{"bottom", "down", 5, 5},
                                     {"middle", "enter", 20, 20},
                                     {"middle", "over", 25, 30},
                                     {"middle", "leave", 80, 80},
                                     {"far", "enter", 10, 10},
                                     {"far", "leave", -5, -5},
                                     {"middle", "enter", 10, 15},
                                     {"middle", "drop", 12, 16}}));

  // Once over, moves are plain moves again.
  log.clear();
  // After the drop the capture is gone, so the move goes to the control under the pointer.
  move(30, 30);
  EXPECT_EQ(log, (std::vector<Event>{{"middle", "move", 20, 20}}));
}

TEST_F(SurfaceInput, DragReleasedOverARefusingControlDropsNothing) {
  bottom.dragOnDown = true;
  middle.acceptsDrop = true;
  press(5, 5);
  move(30, 30);  // middle would accept, but "top" is above it
  move(90, 90);  // far refuses
  // Released over far, which refused, so no drop is sent.
  release(90, 90);
  EXPECT_EQ(log, (std::vector<Event>{{"bottom", "down", 5, 5},
                                     {"top", "enter", 10, 10},
                                     {"top", "leave", 70, 70},
                                     {"far", "enter", 10, 10}}));
  EXPECT_EQ(surface.dragged(), nullptr);
}

TEST_F(SurfaceInput, ScreenCoordinatesFollowTheSurfaceOrigin) {
  // With no screenOrigin set the origin is (0, 0): top at (20, 20) maps (1, 2) to (21, 22).
  EXPECT_EQ(top.clientToScreen({1, 2}), (TPoint{21, 22}));
  surface.screenOrigin = [] { return TPoint{100, 200}; };
  EXPECT_EQ(top.clientToScreen({1, 2}), (TPoint{121, 222}));
  EXPECT_EQ(top.screenToClient({121, 222}), (TPoint{1, 2}));
}

TEST(SurfaceWidget, ShowsTheSurfaceAndForwardsClicks) {
  SurfaceWidget w(kBackground);
  w.resize(120, 80);
  w.show();
  // Waits until the window is shown, so the surface has taken the widget's 120 x 80 size.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.surface().width(), 120);
  EXPECT_EQ(w.surface().height(), 80);

  std::vector<Event> log;
  class Painted : public InputControl {
   public:
    using InputControl::InputControl;
    void paint(Canvas& canvas) override {
      canvas.setBrushColor(kBlue);
      canvas.fillRect(canvas.clipRect());
    }
  } painted{"painted", &log};
  place(painted, w.surface(), {30, 20, 70, 50});

  // Widget points map directly to the surface: (35, 30) is (5, 10) in the control placed at (30,
  // 20).
  QTest::mouseClick(&w, Qt::LeftButton, Qt::ShiftModifier, QPoint(35, 30));
  EXPECT_EQ(log, (std::vector<Event>{{"painted", "down", 5, 10}, {"painted", "up", 5, 10}}));

  // (40, 30) lies inside the control, painted blue; (10, 10) is on the white background.
  const QImage shot = w.grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(40, 30)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(shot.pixel(10, 10)), QColor(255, 255, 255));
}

}  // namespace
}  // namespace platform
