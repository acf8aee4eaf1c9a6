/*
 * Tests TCourbeLibre, a freehand curve built from a first point plus appended points. They cover
 * the recognition helpers that read a stroke as a straight segment (SegmentEnds) or an arc
 * (ArcSweep, AngleStep), hit testing, drawing as points are added, selection and repaint, scaled
 * drawing, transforms and the stream record. Points are read back 1-based through Point(i) up to
 * PointCount. PictureHost stands in for drawing into a picture with no panel owner. Records are
 * built with Bytes and read from a MemoryStream: a read must consume exactly the record and throw
 * StreamError on any cut.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "FakeHost.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Streams.h"
#include "sheet/objects/uCourbes.h"
#include "tests/support/Bytes.h"

using platform::clWhite;
using platform::MemoryStream;
using platform::StreamError;
using platform::TColor;
using platform::TPoint;
using platform::TRect;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr TColor kBlue = 0xFF0000;

// pts must not be empty: the first point goes to the constructor and each later one through
// AddPoint, which draws that piece on the host's layer at once.
TCourbeLibre MakeCurve(TLayerHost& host, const std::vector<TPoint>& pts, uint8_t width = 3,
                       TColor colour = platform::clRed) {
  TCourbeLibre c(pts.front(), host, colour, width);
  for (size_t i = 1; i < pts.size(); ++i) c.AddPoint(pts[i]);
  return c;
}

std::vector<TPoint> PointsOf(const TCourbeLibre& c) {
  std::vector<TPoint> v;
  // Point is 1-based, so the loop runs from 1 through PointCount inclusive.
  for (int32_t i = 1; i <= c.PointCount(); ++i) v.push_back(c.Point(i));
  return v;
}

int CountPixels(const platform::Bitmap& img, TColor colour, TRect r) {
  // Counts over the half-open rectangle: Left up to Right - 1 and Top up to Bottom - 1.
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) n += img.pixel(x, y) == colour;
  return n;
}

// Image mode: the curve paints into a picture and has no panel to invalidate.
class PictureHost : public TLayerHost {
 public:
  // picture is declared before canvas_, so the bitmap exists by the time the canvas is built on
  // it.
  PictureHost() : picture(300, 300, clWhite), canvas_(picture) {}
  platform::Canvas& LayerCanvas() override { return canvas_; }
  // A null owner means there is no panel, so operations that invalidate must cope without one.
  platform::Surface* Owner() const override { return nullptr; }
  TPoint PanelOrigin() const override { return {0, 0}; }
  void MarksFollowSelection(const TSegment&, bool) override {}
  TSegment* FindSegmentById(int32_t) override { return nullptr; }
  platform::Bitmap picture;

 private:
  platform::Canvas canvas_;
};

}  // namespace

TEST(CurveRecognition, SegmentEndsTakesTheLastExtremePointsAlongTheLongerSide) {
  struct Case {
    const char* name;
    std::vector<TPoint> pts;
    std::optional<TSegmentEnds> ends;
  };
  // Each case lists the stroke and the expected pair, the smaller end first, or nullopt when the
  // stroke has no extent.
  const Case cases[] = {
      {"wider than tall", {{10, 10}, {50, 12}, {90, 11}}, TSegmentEnds{{10, 10}, {90, 11}}},
      {"taller, last largest y wins",
       {{10, 10}, {12, 60}, {11, 60}},
       TSegmentEnds{{10, 10}, {11, 60}}},
      {"goes back over itself",
       {{10, 10}, {90, 12}, {50, 11}, {10, 13}, {90, 14}},
       TSegmentEnds{{10, 13}, {90, 14}}},
      {"square extent uses y", {{0, 10}, {10, 0}, {5, 10}}, TSegmentEnds{{10, 0}, {5, 10}}},
      // The page's edge and beyond are places like any other.
      {"starts at the left edge", {{0, 40}, {60, 41}, {120, 40}}, TSegmentEnds{{0, 40}, {120, 40}}},
      {"ends left of the page", {{80, 5}, {-1, 5}}, TSegmentEnds{{-1, 5}, {80, 5}}},
      {"up to the top edge", {{30, 90}, {30, 0}}, TSegmentEnds{{30, 0}, {30, 90}}},
      {"from (-1, -1)", {{-1, -1}, {50, -1}}, TSegmentEnds{{-1, -1}, {50, -1}}},
      {"all points coincide", {{7, 8}, {7, 8}, {7, 8}}, std::nullopt},
      {"one point", {{7, 8}}, std::nullopt},
  };
  FakeHost host;
  // "square extent uses y": x and y both span 10, so y decides. The minimum y 0 is at (10, 0), and
  // the maximum y 10 occurs at (0, 10) and (5, 10), of which the later one wins.
  for (const Case& c : cases) EXPECT_EQ(MakeCurve(host, c.pts).SegmentEnds(), c.ends) << c.name;
}

TEST(CurveRecognition, ArcSweepKeepsTheWidestSweepAndMarksAFullTurn) {
  // Around (100, 100), radius 50, by angle counterclockwise on screen.
  const TPoint a0{150, 100}, a45{135, 65}, a90{100, 50}, a135{65, 65}, a180{50, 100},
      a270{100, 150}, a315{135, 135};
  struct Case {
    const char* name;
    std::vector<TPoint> pts;
    std::optional<TArcSweep> sweep;
  };
  // A sweep is given as start, end and full, with start to end running counter-clockwise on screen
  // whatever the drawing direction.
  const Case cases[] = {
      {"half turn", {a0, a90, a180}, TArcSweep{{150, 100}, {50, 100}, false}},
      {"half turn drawn backwards", {a180, a90, a0}, TArcSweep{{150, 100}, {50, 100}, false}},
      {"quarter forward and back",
       {a0, a45, a90, a45, a0},
       TArcSweep{{150, 100}, {100, 50}, false}},
      {"back over part, then further", {a0, a90, a45, a135}, TArcSweep{a0, a135, false}},
      {"back past the start", {a0, a90, a0, a315}, TArcSweep{{135, 135}, {100, 50}, false}},
      // 270 to 45 is three eighths forward: the sweep passes a full turn at a45 and stops.
      {"full turn and more", {a0, a90, a180, a270, a45, a90}, TArcSweep{a0, a45, true}},
      {"exact half turn counts backward", {a0, a180}, TArcSweep{{50, 100}, {150, 100}, false}},
      {"one point", {a0}, std::nullopt},
  };
  FakeHost host;
  // "back past the start" traces 0, +pi/2, back to 0, then -pi/4. The widest range is -pi/4 to
  // pi/2, so the start is a315 (135, 135) and the end a90.
  for (const Case& c : cases)
    EXPECT_EQ(MakeCurve(host, c.pts).ArcSweep({100, 100}), c.sweep) << c.name;
  // Left of the page, where x is negative, an arc is still an arc.
  const TPoint centre{-20, 100};
  // The centre's x is -20 and the points reach -70, so the sweep has to work with negative
  // coordinates.
  const auto left = MakeCurve(host, {{30, 100}, {-20, 50}, {-70, 100}}).ArcSweep(centre);
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(*left, (TArcSweep{{30, 100}, {-70, 100}, false}));
}

TEST(CurveRecognition, AngleStepWrapsAroundTheZeroDirection) {
  struct Case {
    TPoint prev, cur;
    double step;
  };
  // The step is signed and at most a half turn. (1, 0) to (-1, 0) gives -pi and the reverse gives
  // +pi, so even an exact half step has a fixed sign for each order.
  const Case cases[] = {
      {{1, 0}, {0, 1}, kPi / 2},   {{0, 1}, {1, 0}, -kPi / 2}, {{0, -1}, {1, 0}, kPi / 2},
      {{1, 0}, {0, -1}, -kPi / 2}, {{1, 0}, {-1, 0}, -kPi},    {{-1, 0}, {1, 0}, kPi},
      {{1, 1}, {1, 1}, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(TCourbeLibre::AngleStep(c.prev, c.cur), c.step, 1e-12)
        << c.prev.x << "," << c.prev.y << " -> " << c.cur.x << "," << c.cur.y;
}

TEST(CurveHitTest, ToleranceIsTheUndividedCrossProductWithinBothBoxes) {
  struct Case {
    const char* name;
    std::vector<TPoint> pts;
    TPoint at;
    bool hit;
    TPoint grab;
  };
  // Tolerance: the cross product of the piece's direction and the point's offset from the piece
  // start, not divided by the length, must be under 1000 in size. For piece (0, 0)-(1000, 100),
  // the point (9, 0) gives 100 * 9 = 900 and hits, while (10, 0) gives exactly 1000 and misses.
  const Case cases[] = {
      {"4 px off a short piece", {{0, 0}, {6, 8}}, {5, 0}, true, {5, 0}},
      {"curve box excludes its right edge", {{0, 0}, {6, 8}}, {6, 0}, false, {}},
      {"cross product 900", {{0, 0}, {1000, 100}}, {9, 0}, true, {9, 0}},
      {"cross product exactly 1000", {{0, 0}, {1000, 100}}, {10, 0}, false, {}},
      {"cross product exactly -1000", {{0, 0}, {1000, 100}}, {0, 1}, false, {}},
      {"piece box widened by 1, offset from point 1",
       {{10, 0}, {10, 50}, {0, 60}},
       {9, 20},
       true,
       {-1, 20}},
      {"on a piece's line beyond its end", {{0, 0}, {1, 10}, {100, 100}}, {3, 30}, false, {}},
      {"one point", {{5, 5}}, {5, 5}, false, {}},
      {"horizontal: the box has no height", {{0, 10}, {50, 10}}, {20, 10}, false, {}},
  };
  FakeHost host;
  for (const Case& c : cases) {
    TCourbeLibre curve = MakeCurve(host, c.pts);
    EXPECT_EQ(curve.HitTest(c.at.x, c.at.y), c.hit) << c.name;
    if (c.hit) {
      // The offset is taken from the curve's first point. For (9, 20) and first point (10, 0) that
      // is (-1, 20); (9, 20) is found because the piece box x range 10..10 widened by 1 takes in
      // 9.
      EXPECT_EQ(curve.GrabOffset(), c.grab) << c.name;
    }
  }
}

TEST(CurveDrawing, AddPointDrawsEachPieceAtOnceAndWidensTheBox) {
  FakeHost host;
  // Creation alone paints nothing; pixels appear only when a second point makes a piece.
  TCourbeLibre c({10, 10}, host, kBlue, 3);
  EXPECT_EQ(host.pixel(10, 10), clWhite);  // creation draws nothing
  c.AddPoint({60, 10});
  EXPECT_EQ(host.pixel(35, 10), kBlue);
  c.AddPoint({60, 80});
  EXPECT_EQ(host.pixel(60, 45), kBlue);
  EXPECT_EQ(c.LastPoint(), (TPoint{60, 80}));
  EXPECT_EQ(c.BoxMin(), (TPoint{10, 10}));
  EXPECT_EQ(c.BoxMax(), (TPoint{60, 80}));
  // Box (10, 10)-(60, 80), widened by 6 on each side for this width 3 curve, with no host offset.
  EXPECT_EQ(c.GetBounds(), (TRect{4, 4, 66, 86}));
}

TEST(CurveDrawing, OnePointDrawsNothing) {
  FakeHost host;
  TCourbeLibre c({50, 50}, host, platform::clRed, 5);
  c.Draw();
  c.SetSelected(true);
  // A one-point curve has no piece, so neither Draw nor selecting it paints anything in the whole
  // 400 by 400 panel.
  EXPECT_EQ(CountPixels(host.panel.image(), clWhite, {0, 0, 400, 400}), 400 * 400);
}

TEST(CurveDrawing, DeselectingRepaintsInsteadOfPaintingWhiteOverItsNeighbours) {
  FakeHost host;
  TCourbeLibre under = MakeCurve(host, {{70, 10}, {70, 90}}, 5, kBlue);
  TCourbeLibre c = MakeCurve(host, {{20, 50}, {120, 50}}, 3);
  // Both curves are registered for rendering; the blue one crosses the red one at (70, 50).
  host.Paints({&under, &c});
  ASSERT_TRUE(host.ShowsFreshPage());
  c.SetSelected(true);
  host.panel.render();
  EXPECT_EQ(host.pixel(40, 50), TObjetSimple::kHighlight);
  // Deselecting repaints the page region and does not paint white over the curve, so the blue
  // curve crossing it keeps its pixels.
  c.SetSelected(false);
  EXPECT_EQ(c.moveState, msNone);
  EXPECT_TRUE(host.ShowsFreshPage());
  EXPECT_EQ(host.pixel(70, 20), kBlue);  // the crossing curve keeps its pixels
  EXPECT_EQ(host.pixel(40, 50), platform::clRed);
}

TEST(CurveDrawing, DeselectingLeavesTheImageOfAFreshCurve) {
  const std::vector<TPoint> pts{{20, 30}, {90, 55}, {140, 20}, {60, 120}};
  FakeHost fresh, used;
  TCourbeLibre f = MakeCurve(fresh, pts, 4);
  fresh.Paints({&f});
  fresh.panel.invalidateAll();
  fresh.panel.render();  // each piece drawn once on white paper
  TCourbeLibre c = MakeCurve(used, pts, 4);
  used.Paints({&c});
  c.SetSelected(true);
  used.panel.render();
  ASSERT_GT(CountPixels(used.panel.image(), TObjetSimple::kHighlight, {0, 0, 400, 400}), 0);
  c.SetSelected(false);
  used.panel.render();
  EXPECT_EQ(c.moveState, msNone);
  // Pixel by pixel, the deselected curve must match a curve rendered once on white paper, with no
  // trace of the highlight.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(used.pixel(x, y), fresh.pixel(x, y)) << x << "," << y;
}

TEST(CurveDrawing, ColourAndWidthChangesDeselectAndRepaint) {
  FakeHost host;
  TCourbeLibre c = MakeCurve(host, {{20, 50}, {120, 50}}, 3);
  host.Paints({&c});
  c.SetSelected(true);
  host.panel.render();
  EXPECT_EQ(host.pixel(70, 50), TObjetSimple::kHighlight);
  // Changing the colour also deselects and repaints, so the new blue replaces the highlight.
  c.SetColor(kBlue);
  EXPECT_FALSE(c.selected);
  EXPECT_TRUE(host.ShowsFreshPage());
  EXPECT_EQ(host.pixel(70, 50), kBlue);

  c.SetSelected(true);
  c.SetWidth(3);  // unchanged: stays selected
  EXPECT_TRUE(c.selected);
  // A real width change deselects, resets moveState and repaints. The width 7 pen reaches 50 + 3 =
  // 53.
  c.SetWidth(7);
  EXPECT_FALSE(c.selected);
  EXPECT_EQ(c.moveState, msNone);
  EXPECT_TRUE(host.ShowsFreshPage());
  EXPECT_EQ(host.pixel(70, 53), kBlue);  // the wider pen reaches row 53

  // Thinner again while selected: no silver outline of the wide pen is left.
  c.SetSelected(true);
  host.panel.render();
  EXPECT_EQ(host.pixel(70, 53), TObjetSimple::kHighlight);
  // The repaint after thinning must also cover the wider highlighted pen, or silver would be left
  // at row 53.
  c.SetWidth(1);
  EXPECT_TRUE(host.ShowsFreshPage());
  EXPECT_EQ(CountPixels(host.panel.image(), TObjetSimple::kHighlight, {0, 0, 400, 400}), 0);
  EXPECT_EQ(host.pixel(70, 53), clWhite);
}

TEST(CurveDrawing, BoundsHoldThickPens) {
  FakeHost host;
  TCourbeLibre c = MakeCurve(host, {{100, 100}, {160, 130}, {150, 200}}, 30);
  host.Paints({&c});
  host.panel.invalidateAll();
  host.panel.render();
  const TRect b = c.GetBounds();
  // Box (100, 100)-(160, 200) widened by 17 on each side for width 30.
  EXPECT_EQ(b, (TRect{100 - 17, 100 - 17, 160 + 17, 200 + 17}));  // reach 30 / 2 + 2
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x)
      if (!b.contains(x, y)) {
        ASSERT_EQ(host.pixel(x, y), clWhite) << x << "," << y;
      }
}

TEST(CurveDrawing, DrawScaledUsesTheOwnColourAndRoundedCoordinates) {
  FakeHost host;
  TCourbeLibre c = MakeCurve(host, {{10, 10}, {50, 10}}, 3);
  c.SetSelected(true);
  platform::Bitmap page(200, 200, clWhite);
  platform::Canvas target(page);
  // Scale 2 maps (10, 10)-(50, 10) to (20, 20)-(100, 20) with pen width 6, in the curve's own red
  // even though it is selected.
  c.DrawScaled(target, 2.0);
  EXPECT_EQ(target.penWidth(), 6);
  EXPECT_EQ(page.pixel(80, 20), platform::clRed);
  EXPECT_EQ(page.pixel(30, 10), clWhite);
  c.width = 5;
  c.DrawScaled(target, 0.5);  // 2.5 rounds to the even 2
  EXPECT_EQ(target.penWidth(), 2);
}

TEST(CurveDrawing, CompassPreviewPaintsAPictureWithoutAPanel) {
  PictureHost host;
  host.LayerCanvas().setBrushStyle(platform::BrushStyle::Clear);
  const TPoint centre{100, 100};
  // The curve starts at angle 0 of the circle of radius 50 around (100, 100); each compass point
  // continues the sweep counter-clockwise.
  TCourbeLibre c({150, 100}, host, kBlue, 1);
  for (TPoint p : {TPoint{135, 65}, TPoint{100, 50}, TPoint{65, 65}, TPoint{50, 100}})
    c.AddCompassPoint(p, centre);
  // LastPoint still reports the creation point, while the box has grown to the swept points'
  // minimum (50, 50).
  EXPECT_EQ(c.LastPoint(), (TPoint{150, 100}));
  EXPECT_EQ(c.BoxMin(), (TPoint{50, 50}));
  // The upper half is swept; the lower half is not drawn until the turn is complete.
  EXPECT_GT(CountPixels(host.picture, kBlue, {40, 40, 160, 99}), 0);
  EXPECT_EQ(CountPixels(host.picture, kBlue, {40, 102, 160, 160}), 0);
  for (TPoint p : {TPoint{100, 150}, TPoint{135, 135}, TPoint{150, 100}, TPoint{135, 65}})
    c.AddCompassPoint(p, centre);
  // Eight compass points take the sweep from 0 past a full turn back to pi/4, so ArcSweep reports
  // it full.
  EXPECT_TRUE(c.ArcSweep(centre)->full);
  EXPECT_GT(CountPixels(host.picture, kBlue, {40, 102, 160, 160}), 0);

  c.Mirror(1, 150, 150);  // no panel to invalidate
  c.QuarterTurn(true, 300, 300);
  // The creation point plus eight compass points, unchanged in number by the mirror and turn.
  EXPECT_EQ(c.PointCount(), 9);
}

TEST(CurveTransform, MoveByShiftsPointsAndBoxButNotTheLastPoint) {
  FakeHost host;
  TCourbeLibre c = MakeCurve(host, {{10, 20}, {40, 5}, {25, 60}});
  c.SetSelected(true);
  c.MoveBy(3, 4);  // every step moves, the first one too
  EXPECT_EQ(c.Point(1), (TPoint{13, 24}));
  c.MoveBy(3, 4);
  EXPECT_EQ(PointsOf(c), (std::vector<TPoint>{{16, 28}, {46, 13}, {31, 68}}));
  EXPECT_EQ(c.BoxMin(), (TPoint{16, 13}));
  EXPECT_EQ(c.BoxMax(), (TPoint{46, 68}));
  // MoveBy leaves LastPoint at the drawn (25, 60) while the points and box move by (6, 8) in all.
  EXPECT_EQ(c.LastPoint(), (TPoint{25, 60}));
}

TEST(CurveTransform, MirrorFlipsTheBoxAndTwiceRestores) {
  const std::vector<TPoint> pts{{10, 40}, {40, 25}, {25, 80}};
  struct Case {
    int axis;
    std::vector<TPoint> mirrored;
    TPoint boxMin, boxMax;
  };
  // Axis 1 reflects x about 100, so x becomes 200 - x and (10, 40) goes to (190, 40). The box
  // bounds swap to stay ordered: (160, 25)-(190, 80).
  const Case cases[] = {
      {1, {{190, 40}, {160, 25}, {175, 80}}, {160, 25}, {190, 80}},
      {2, {{10, 160}, {40, 175}, {25, 120}}, {10, 120}, {40, 175}},
  };
  for (const Case& k : cases) {
    FakeHost host;
    TCourbeLibre c = MakeCurve(host, pts);
    const TRect before = c.GetBounds();
    host.panel.render();
    c.Mirror(k.axis, 100, 100);
    EXPECT_EQ(PointsOf(c), k.mirrored) << k.axis;
    EXPECT_EQ(c.BoxMin(), k.boxMin) << k.axis;
    EXPECT_EQ(c.BoxMax(), k.boxMax) << k.axis;
    const TRect pending = host.panel.pendingRect();
    // The pending rectangle must contain both the old and the new bounds.
    EXPECT_EQ(pending.united(before), pending) << "old place repainted, axis " << k.axis;
    EXPECT_EQ(pending.united(c.GetBounds()), pending) << "new place repainted, axis " << k.axis;
    c.Mirror(k.axis, 100, 100);
    EXPECT_EQ(PointsOf(c), pts);
    EXPECT_EQ(c.BoxMin(), (TPoint{10, 25}));
    EXPECT_EQ(c.BoxMax(), (TPoint{40, 80}));
  }
}

TEST(CurveTransform, QuarterTurnTurnsPointsAndNormalisesTheBox) {
  FakeHost host;
  TCourbeLibre c = MakeCurve(host, {{10, 20}, {40, 5}, {25, 60}});
  c.QuarterTurn(true, 400, 300);
  // Each (x, y) becomes (y, 400 - x): (10, 20) goes to (20, 390). The box bounds are taken from
  // the turned points, min (5, 360) and max (60, 390).
  EXPECT_EQ(PointsOf(c), (std::vector<TPoint>{{20, 390}, {5, 360}, {60, 375}}));
  EXPECT_EQ(c.BoxMin(), (TPoint{5, 360}));
  EXPECT_EQ(c.BoxMax(), (TPoint{60, 390}));
}

TEST(CurveTransform, RotationStartsEveryStepFromTheOrigin) {
  FakeHost host;
  const std::vector<TPoint> pts{{100, 50}, {150, 80}, {130, 120}};
  TCourbeLibre c = MakeCurve(host, pts);
  c.SetSelected(true);
  c.StoreRotationOrigin();
  // One stored copy per point, so later steps read from these and not from the previous step.
  EXPECT_EQ(c.RotationOriginCount(), 3);
  c.RotateFromOrigin(100, 100, 1.0, 0.0);  // no turn: stays
  EXPECT_EQ(PointsOf(c), pts);
  // A quarter turn in 1-degree steps, then back: rounding must not pile up.
  for (int deg = 1; deg <= 90; ++deg) {
    const double a = deg * kPi / 180;
    c.RotateFromOrigin(100, 100, std::cos(a), std::sin(a));
  }
  // At 90 degrees about (100, 100), (100, 50) goes to (150, 100). Because each step starts from
  // the origin, the way back to 0 gives exactly the original points.
  EXPECT_EQ(PointsOf(c), (std::vector<TPoint>{{150, 100}, {120, 150}, {80, 130}}));
  EXPECT_EQ(c.BoxMin(), (TPoint{80, 100}));
  EXPECT_EQ(c.BoxMax(), (TPoint{150, 150}));
  for (int deg = 89; deg >= 0; --deg) {
    const double a = deg * kPi / 180;
    c.RotateFromOrigin(100, 100, std::cos(a), std::sin(a));
  }
  EXPECT_EQ(PointsOf(c), pts);

  // The box is rebuilt from scratch, so a curve turned to negative coordinates keeps its
  // true maximum.
  c.RotateFromOrigin(0, 0, -1.0, 0.0);
  EXPECT_EQ(c.BoxMin(), (TPoint{-150, -120}));
  EXPECT_EQ(c.BoxMax(), (TPoint{-100, -50}));
}

namespace {

// Version 1: colour, width, three points, two groups.
std::vector<uint8_t> RecordV1() {
  // Layout: u16 version, i32 colour, u8 width, i32 point count, 8 bytes per point, then the i32
  // group count and its entries.
  return Bytes{}
      .u16(1)
      .i32(0x00FF8000)
      .u8(3)
      .i32(3)
      .pt(10, 20)
      .pt(60, 20)
      .pt(60, 70)
      .i32(2)
      .i32(4)
      .i32(9)
      .b;
}

// Version 0 ends after the points.
std::vector<uint8_t> RecordV0() {
  // Coordinates 20000 and 30000 are beyond the starting box value of 10000, so they show how the
  // box is seeded.
  return Bytes{}.u16(0).i32(0x000000FF).u8(2).i32(2).pt(20000, 5).pt(30000, 9).b;
}

}  // namespace

TEST(CurveStream, GoldenRecordsReadAndWriteBack) {
  struct Case {
    const char* name;
    std::vector<uint8_t> record, written;
    TColor colour;
    uint8_t width;
    std::vector<TPoint> pts;
    std::vector<int32_t> groups;
    TPoint boxMin, boxMax;
  };
  const Case cases[] = {
      {"v1",
       RecordV1(),
       RecordV1(),
       0x00FF8000,
       3,
       {{10, 20}, {60, 20}, {60, 70}},
       {4, 9},
       {10, 20},
       {60, 70}},
      // The box starts from (10000, 10000): points beyond it leave the minimum x there.
      {"v0",
       RecordV0(),
       Bytes{}.u16(1).i32(0x000000FF).u8(2).i32(2).pt(20000, 5).pt(30000, 9).i32(0).b,
       0x000000FF,
       2,
       {{20000, 5}, {30000, 9}},
       {},
       {10000, 5},
       {30000, 9}},
  };
  for (const Case& k : cases) {
    FakeHost host;
    MemoryStream in(k.record);
    auto c = TCourbeLibre::CreateFromStream(in, host);
    // The read must stop exactly at the record's end, neither short of it nor beyond it.
    EXPECT_EQ(in.position(), k.record.size()) << k.name;
    EXPECT_EQ(c->color, k.colour) << k.name;
    EXPECT_EQ(c->width, k.width) << k.name;
    EXPECT_EQ(PointsOf(*c), k.pts) << k.name;
    EXPECT_EQ(c->Entries(), k.groups) << k.name;
    EXPECT_EQ(c->BoxMin(), k.boxMin) << k.name;
    EXPECT_EQ(c->BoxMax(), k.boxMax) << k.name;
    // A read curve has no last point, no rotation origins and no selection.
    EXPECT_EQ(c->LastPoint(), (TPoint{0, 0})) << k.name;
    EXPECT_EQ(c->RotationOriginCount(), 0) << k.name;
    EXPECT_FALSE(c->selected) << k.name;
    MemoryStream out;
    c->SaveToStream(out);
    EXPECT_EQ(out.bytes(), k.written) << k.name;
  }
}

TEST(CurveStream, ReadingInvalidatesTheBoundsForTheNextRender) {
  FakeHost host;
  MemoryStream in(RecordV1());
  auto c = TCourbeLibre::CreateFromStream(in, host);
  EXPECT_EQ(host.panel.pendingRect(), c->GetBounds());
  host.Paints({c.get()});  // makes the whole page pending
  host.panel.render();
  // (35, 20) lies on the piece (10, 20)-(60, 20) and (60, 45) on (60, 20)-(60, 70), drawn in the
  // record's colour.
  EXPECT_EQ(host.pixel(35, 20), TColor(0x00FF8000));
  EXPECT_EQ(host.pixel(60, 45), TColor(0x00FF8000));
}

TEST(CurveStream, EveryCutRecordThrows) {
  for (const auto& record : {RecordV1(), RecordV0()}) {
    // Every prefix of both versions, from empty up to one byte short, must throw.
    for (size_t len = 0; len < record.size(); ++len) {
      FakeHost host;
      MemoryStream in(std::vector<uint8_t>(record.begin(), record.begin() + ptrdiff_t(len)));
      EXPECT_THROW(TCourbeLibre::CreateFromStream(in, host), StreamError)
          << "version " << int(record[0]) << ", " << len << " bytes";
    }
  }
}

TEST(CurveStream, PointCountBeyondTheBytesLeftThrowsBeforeReadingPoints) {
  struct Case {
    const char* name;
    int32_t count;
  };
  for (const Case& k : {Case{"huge", 0x10000000}, Case{"one too many", 3}, Case{"negative", -1}}) {
    FakeHost host;
    // The head is 2 + 4 + 1 bytes and the count 4 more, so the count ends at byte 11. Only 16
    // bytes, two points, follow, so counts of 3, a negative one or a huge one must throw before
    // any point is read.
    MemoryStream in(Bytes{}.u16(1).i32(0).u8(1).i32(k.count).pt(1, 2).pt(3, 4).b);
    EXPECT_THROW(TCourbeLibre::CreateFromStream(in, host), StreamError) << k.name;
    EXPECT_EQ(in.position(), 11u) << k.name << ": nothing read past the count";
  }
}
