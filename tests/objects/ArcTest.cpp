/*
 * Tests TArc, an arc or full circle on a sheet, against a FakeHost that renders into a panel
 * image. They cover how construction derives radius, angles and box, then hit testing, mirroring,
 * quarter turns, rotation from a stored origin, moving, the drawing paths (layer, selected,
 * scaled, centre mark, plain) and the stream record in versions 0, 1 and 2. Helpers build the
 * standard quarter arc, assemble record bytes field by field, read and write through memory
 * streams, and look at painted pixels, where white counts as unpainted. Tests that check
 * invalidation call host.panel.render() first, so the only pending repaint left is the one caused
 * by the call under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "FakeHost.h"
#include "platform/Streams.h"
#include "sheet/objects/uArcs.h"
#include "tests/support/Bytes.h"

using platform::TColor;
using platform::TPoint;
using platform::TRect;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr TColor kRed = platform::clRed;

// The upper right quarter of the circle of radius 50 around (100, 100).
std::unique_ptr<TArc> Quarter(FakeHost& host, uint8_t width = 1) {
  // The constructor takes the end point before the start point, so this arc starts at (150, 100),
  // angle 0, and runs counter-clockwise on screen to (100, 50), angle pi/2, with radius 50 and box
  // (50, 50)-(150, 150).
  return std::make_unique<TArc>(1, host, width, TPoint{100, 50}, TPoint{150, 100}, TPoint{100, 100},
                                false);
}

// Version, kind, visible, colour, width, start, end, centre, box, angles: the fields common
// to both versions.
Bytes Head(uint16_t version, TColor colour, uint8_t width, TPoint start, TPoint end, TPoint centre,
           TPoint tl, TPoint br, double sa, double ea) {
  Bytes r;
  // Kind and visible are both 1 and colour is four bytes. Each point takes 8 bytes, so the head is
  // 9 + 5 * 8 + 16 = 65 bytes, which is the whole version 0 record; later versions append to it.
  r.u16(version).u8(1).u8(1).i32(int32_t(colour)).u8(width);
  r.pt(start.x, start.y).pt(end.x, end.y).pt(centre.x, centre.y);
  r.pt(tl.x, tl.y).pt(br.x, br.y).f64(sa).f64(ea);
  return r;
}

// The arc reads from its own stream over a copy of the bytes, so a cut record runs out exactly at
// the end of the vector.
std::unique_ptr<TArc> Read(const std::vector<uint8_t>& bytes, FakeHost& host) {
  platform::MemoryStream s(bytes);
  return TArc::CreateFromStream(s, host);
}

// SaveToStream always writes the newest version, whatever version the arc was read from.
std::vector<uint8_t> Written(const TArc& a) {
  platform::MemoryStream s;
  a.SaveToStream(s);
  return s.bytes();
}

// The host's page starts white, so any other colour means something was drawn there.
bool IsWhite(const FakeHost& h, int x, int y) {
  return h.pixel(x, y) == platform::clWhite;
}

// Whether any pixel within `d` of (x, y) has been painted.
bool PaintedNear(const FakeHost& h, int x, int y, int d = 1) {
  // Scans the (2d + 1) by (2d + 1) square around the point, 3 by 3 for the default d = 1, which
  // allows for rounding in where the rasteriser puts a curve.
  for (int yy = y - d; yy <= y + d; ++yy)
    for (int xx = x - d; xx <= x + d; ++xx)
      if (!IsWhite(h, xx, yy)) return true;
  return false;
}

template <class F>
void ForEachPainted(const FakeHost& h, F&& f) {
  // Visits the whole panel row by row and passes each non-white pixel to f.
  for (int y = 0; y < h.panel.height(); ++y)
    for (int x = 0; x < h.panel.width(); ++x)
      if (!IsWhite(h, x, y)) f(x, y);
}

int PaintedCount(const FakeHost& h) {
  int n = 0;
  ForEachPainted(h, [&](int, int) { ++n; });
  return n;
}

// Turns the program-wide option on for one test.
struct ArcCentresOn {
  // The destructor switches DrawArcCentres back off, so tests that run later see the option off
  // again even if an assertion fails.
  ArcCentresOn() { DrawArcCentres = true; }
  ~ArcCentresOn() { DrawArcCentres = false; }
};

}  // namespace

TEST(Arc, CreateDerivesRadiusAnglesBoxAndBounds) {
  // Panel origin (10, 20): GetBounds adds it, while the arc's own points stay in page coordinates.
  FakeHost host(400, 400, {10, 20});
  auto a = Quarter(host, 3);
  EXPECT_EQ(a->radius, 50.0);
  EXPECT_EQ(a->startAngle, 0.0);
  EXPECT_DOUBLE_EQ(a->endAngle, kPi / 2);
  EXPECT_FALSE(a->full);
  EXPECT_EQ(a->boxTopLeft, (TPoint{50, 50}));
  EXPECT_EQ(a->boxBottomRight, (TPoint{150, 150}));
  EXPECT_EQ(a->color, kRed);
  EXPECT_TRUE(a->visible);
  EXPECT_EQ(a->kind, 1);
  // Box widened by 6, in panel coordinates.
  EXPECT_EQ(a->GetBounds(), (TRect{54, 64, 166, 176}));

  // A non-integer radius rounds each box side on its own; a full circle has no angles.
  TArc c(1, host, 1, {-1, 0}, {103, 102}, {100, 100}, true);
  // End marker (-1, 0), start (103, 102), centre (100, 100): radius sqrt(9 + 4), about 3.61, and
  // the full flag zeroes both angles.
  EXPECT_TRUE(c.full);
  EXPECT_EQ(c.startAngle, 0.0);
  EXPECT_EQ(c.endAngle, 0.0);
  EXPECT_EQ(c.boxTopLeft, (TPoint{96, 96}));  // 100 - sqrt(13) = 96.39
  // 100 + 3.61 = 103.61 rounds up to 104, while the other side rounded down to 96, so the box is 8
  // wide and not symmetric about an integer radius.
  EXPECT_EQ(c.boxBottomRight, (TPoint{104, 104}));

  // Rendering clears the pending repaint, so setting the same width 3 is seen to request nothing,
  // and the change to 5 is seen to invalidate exactly the current bounds.
  host.panel.render();
  a->SetWidth(3);
  EXPECT_FALSE(host.panel.hasPendingRepaint());
  a->SetWidth(5);
  EXPECT_EQ(host.panel.pendingRect(), a->GetBounds());
}

TEST(Arc, HitTestOnTheUpperRightQuarter) {
  FakeHost host;
  auto a = Quarter(host);
  struct Case {
    int x, y;
    bool hit;
  };
  for (const Case& c :
       {Case{135, 65, true}, Case{149, 90, true}, Case{65, 135, false},  // angle 5pi/4
        Case{149, 110, false},                                           // just below 2pi
        Case{150, 100, false},   // right edge of the box is excluded
        Case{100, 50, false},    // exactly at the end angle
        Case{100, 100, false}})  // the centre is far from the circle
  {
    // Reset before each case so a miss is seen to leave it alone. A hit stores the point less the
    // box's top-left (50, 50), so (135, 65) gives (85, 15).
    a->grabOffset = {-1, -1};
    // (135, 65) lies about 49.5 from the centre at angle pi/4, and (149, 90) lies 50.01 away at a
    // small positive angle. Both are inside the ring and the angle range.
    EXPECT_EQ(a->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
    const TPoint expected = c.hit ? TPoint{c.x - 50, c.y - 50} : TPoint{-1, -1};
    EXPECT_EQ(a->grabOffset, expected) << c.x << "," << c.y;
  }
}

TEST(Arc, HitTestWrapsAroundAngleZeroWhenEndIsNotAfterStart) {
  FakeHost host;
  // From straight down (3pi/2) counter-clockwise to straight up (pi/2): the right half.
  TArc a(1, host, 1, {100, 50}, {100, 150}, {100, 100}, false);
  // End pi/2 is not after start 3pi/2, so the accepted angles run from 3pi/2 up through 2pi and on
  // from 0 to pi/2.
  ASSERT_DOUBLE_EQ(a.startAngle, 3 * kPi / 2);
  ASSERT_DOUBLE_EQ(a.endAngle, kPi / 2);
  EXPECT_TRUE(a.HitTest(148, 100));  // angle 0
  EXPECT_TRUE(a.HitTest(135, 135));  // angle 7pi/4
  EXPECT_FALSE(a.HitTest(52, 100));  // angle pi
  EXPECT_FALSE(a.HitTest(65, 65));   // angle 3pi/4
}

TEST(Arc, HitToleranceIsFivePixelsWhateverTheWidth) {
  FakeHost host;
  for (uint8_t w : {1, 4, 20}) {
    // Radius 45 around (100, 100): box (55, 55)-(145, 145).
    TArc a(1, host, w, {100, 55}, {145, 100}, {100, 100}, false);
    // Radius 45: a hit needs a distance from (100, 100) between 40 and 50 inclusive. (130, 60) is
    // exactly sqrt(30² + 40²) = 50 and (124, 55) is sqrt(24² + 45²) = 51, for pen widths 1, 4 and
    // 20 alike.
    EXPECT_TRUE(a.HitTest(130, 60)) << int(w);   // distance 50
    EXPECT_FALSE(a.HitTest(124, 55)) << int(w);  // distance 51
    EXPECT_TRUE(a.HitTest(124, 68)) << int(w);   // distance 40
    EXPECT_FALSE(a.HitTest(115, 64)) << int(w);  // distance 39
  }
}

TEST(Arc, MirrorSwapsTheEndsAndKeepsTheBoxOrdered) {
  FakeHost host;
  struct Case {
    int axis, cx, cy;
    TPoint start, end, centre;
    double sa, ea;
    TPoint tl, br;
  };
  // Each case gives the axis (1 reflects x about cx, 2 reflects y about cy), the expected ends,
  // centre, angles and reordered box of the mirrored Quarter.
  for (const Case& c :
       {Case{1, 100, 0, {100, 50}, {50, 100}, {100, 100}, kPi / 2, kPi, {50, 50}, {150, 150}},
        Case{2, 0, 100, {100, 150}, {150, 100}, {100, 100}, 3 * kPi / 2, 0, {50, 50}, {150, 150}},
        Case{1, 300, 0, {500, 50}, {450, 100}, {500, 100}, kPi / 2, kPi, {450, 50}, {550, 150}},
        Case{2,
             0,
             20,
             {100, -10},
             {150, -60},
             {100, -60},
             3 * kPi / 2,
             0,
             {50, -110},
             {150, -10}}}) {
    auto a = Quarter(host);
    // A reflection reverses the direction of travel, so the images of the ends swap roles. Axis 1
    // about x = 100 sends the start (150, 100) to (50, 100), which becomes the end, and the old
    // end (100, 50) becomes the start: angles pi/2 to pi.
    a->Mirror(c.axis, c.cx, c.cy);
    EXPECT_EQ(a->startPoint, c.start) << c.axis << " " << c.cx << " " << c.cy;
    EXPECT_EQ(a->endPoint, c.end);
    EXPECT_EQ(a->centre, c.centre);
    EXPECT_DOUBLE_EQ(a->startAngle, c.sa);
    EXPECT_DOUBLE_EQ(a->endAngle, c.ea);
    // For axis 2 about y = 20, the box y range 50..150 maps to -10..-110 and is stored with the
    // smaller value first, as -110 and -10.
    EXPECT_EQ(a->boxTopLeft, c.tl);
    EXPECT_EQ(a->boxBottomRight, c.br);
    // The mirrored arc is hit where the image of a point of the original lies.
    EXPECT_TRUE(a->HitTest(c.axis == 1 ? 2 * c.cx - 135 : 135, c.axis == 2 ? 2 * c.cy - 65 : 65));

    // A second reflection about the same line gives back the original arc exactly, ends and angles
    // included.
    a->Mirror(c.axis, c.cx, c.cy);
    auto b = Quarter(host);
    EXPECT_EQ(a->startPoint, b->startPoint);
    EXPECT_EQ(a->endPoint, b->endPoint);
    EXPECT_EQ(a->boxTopLeft, b->boxTopLeft);
    EXPECT_EQ(a->boxBottomRight, b->boxBottomRight);
    EXPECT_DOUBLE_EQ(a->startAngle, b->startAngle);
    EXPECT_DOUBLE_EQ(a->endAngle, b->endAngle);
  }
}

TEST(Arc, MirrorOfAFullCircleKeepsItsMarkerAndInvalidatesBothPlaces) {
  FakeHost host(700, 300);
  // A full circle keeps its end point as a marker at (-150, 0); only the start point and centre
  // describe the circle.
  TArc a(1, host, 1, {-150, 0}, {150, 100}, {100, 100}, true);
  const TRect before = a.GetBounds();
  host.panel.render();
  a.Mirror(1, 300, 0);
  // Start (150, 100) reflected about x = 300 is (450, 100) and the centre moves to (500, 100), but
  // the marker end stays at (-150, 0).
  EXPECT_EQ(a.startPoint, (TPoint{450, 100}));
  EXPECT_EQ(a.endPoint, (TPoint{-150, 0}));
  EXPECT_EQ(a.centre, (TPoint{500, 100}));
  EXPECT_EQ(a.boxTopLeft, (TPoint{450, 50}));
  EXPECT_EQ(a.boxBottomRight, (TPoint{550, 150}));
  EXPECT_TRUE(a.full);
  // The repaint covers the union of the old and new bounds, so both the place it left and the
  // place it went are redrawn.
  EXPECT_EQ(host.panel.pendingRect(), before.united(a.GetBounds()));
}

TEST(Arc, QuarterTurnOrdersTheBoxAndTurnsBack) {
  FakeHost host;
  auto a = Quarter(host);
  // With true and 400, each point (x, y) becomes (y, 400 - x): the centre (100, 100) goes to (100,
  // 300), the start (150, 100) to (100, 250) and the end (100, 50) to (50, 300).
  a->QuarterTurn(true, 400, 300);
  EXPECT_EQ(a->centre, (TPoint{100, 300}));
  EXPECT_EQ(a->startPoint, (TPoint{100, 250}));
  EXPECT_EQ(a->endPoint, (TPoint{50, 300}));
  EXPECT_EQ(a->boxTopLeft, (TPoint{50, 250}));
  EXPECT_EQ(a->boxBottomRight, (TPoint{150, 350}));
  EXPECT_DOUBLE_EQ(a->startAngle, kPi / 2);
  EXPECT_DOUBLE_EQ(a->endAngle, kPi);
  // With false and (300, 400), each point (x, y) becomes (400 - y, x), which undoes the earlier
  // turn. Unlike a mirror, the ends are not swapped.
  a->QuarterTurn(false, 300, 400);
  EXPECT_EQ(a->startPoint, (TPoint{150, 100}));
  EXPECT_EQ(a->endPoint, (TPoint{100, 50}));
  EXPECT_EQ(a->boxTopLeft, (TPoint{50, 50}));
  EXPECT_EQ(a->boxBottomRight, (TPoint{150, 150}));

  TArc full(1, host, 1, {-150, 0}, {150, 100}, {100, 100}, true);
  full.QuarterTurn(true, 400, 300);
  // The marker end of a full circle is left as it was, while the start turns like any other point.
  EXPECT_EQ(full.endPoint, (TPoint{-150, 0}));
  EXPECT_EQ(full.startPoint, (TPoint{100, 250}));
}

TEST(Arc, RotationStartsEachStepFromTheOrigin) {
  FakeHost host;
  auto a = Quarter(host);
  TArc full(1, host, 1, {-150, 0}, {150, 100}, {100, 100}, true);
  // Both arcs remember their current geometry; every RotateFromOrigin call below starts from it.
  a->StoreRotationOrigin();
  full.StoreRotationOrigin();
  // 90 steps of one degree each, clockwise on screen about (200, 100).
  for (int deg = 1; deg <= 90; ++deg) {
    const double t = deg * kPi / 180;
    // Each call turns the stored origin by the whole angle t, not the previous result, so after
    // the loop the arc is the 90-degree image with no rounding piled up. The centre, at offset
    // (-100, 0) from (200, 100), lands on (200, 0).
    a->RotateFromOrigin(200, 100, std::cos(t), std::sin(t));
    full.RotateFromOrigin(200, 100, std::cos(t), std::sin(t));
  }
  EXPECT_EQ(a->centre, (TPoint{200, 0}));
  EXPECT_EQ(a->startPoint, (TPoint{200, 50}));
  EXPECT_EQ(a->endPoint, (TPoint{250, 0}));
  EXPECT_EQ(a->boxTopLeft, (TPoint{150, -50}));
  EXPECT_EQ(a->boxBottomRight, (TPoint{250, 50}));
  EXPECT_EQ(a->radius, 50.0);
  // The start, now straight below the centre at (200, 50), has angle 3pi/2. The end, straight
  // right at (250, 0), has angle 0.
  EXPECT_DOUBLE_EQ(a->startAngle, 3 * kPi / 2);
  EXPECT_EQ(a->endAngle, 0.0);
  // The full circle keeps its marker and its zero angles.
  EXPECT_EQ(full.centre, (TPoint{200, 0}));
  EXPECT_EQ(full.startPoint, (TPoint{200, 50}));
  EXPECT_EQ(full.endPoint, (TPoint{-150, 0}));
  EXPECT_EQ(full.startAngle, 0.0);
}

TEST(Arc, MoveByShiftsEverythingButTheFullCircleMarker) {
  FakeHost host;
  auto a = Quarter(host);
  TArc full(1, host, 1, {-150, 0}, {150, 100}, {100, 100}, true);
  a->MoveBy(30, -20);
  full.MoveBy(30, -20);
  EXPECT_EQ(a->centre, (TPoint{130, 80}));
  // Every point and the box shift by (30, -20), while the angles stay as they were.
  EXPECT_EQ(a->startPoint, (TPoint{180, 80}));
  EXPECT_EQ(a->endPoint, (TPoint{130, 30}));
  EXPECT_EQ(a->boxTopLeft, (TPoint{80, 30}));
  EXPECT_EQ(a->boxBottomRight, (TPoint{180, 130}));
  EXPECT_DOUBLE_EQ(a->endAngle, kPi / 2);
  // The full circle's marker end keeps (-150, 0) while its start moves.
  EXPECT_EQ(full.endPoint, (TPoint{-150, 0}));
  EXPECT_EQ(full.startPoint, (TPoint{180, 80}));
}

TEST(Arc, DrawingAQuarterPaintsOnlyThatQuarter) {
  for (uint8_t w : {1, 5}) {
    FakeHost host;
    auto a = Quarter(host, w);
    a->Draw();
    // Half the pen width plus one, 1 for width 1 and 3 for width 5. Painted pixels must lie within
    // this of radius 50, plus 1.5 for rasterising.
    const int h = w / 2 + 1;
    ForEachPainted(host, [&](int x, int y) {
      // x >= 99 and y <= 101 confine every pixel to the upper-right quarter with one pixel of
      // slack at the ends.
      EXPECT_GE(x, 99) << x << "," << y << " width " << int(w);
      EXPECT_LE(y, 101) << x << "," << y << " width " << int(w);
      EXPECT_NEAR(std::hypot(x - 100, y - 100), 50, h + 1.5) << x << "," << y;
    });
    // The whole quarter is there, in the own colour at its middle.
    EXPECT_TRUE(PaintedNear(host, 150, 100));
    EXPECT_TRUE(PaintedNear(host, 100, 50));
    EXPECT_TRUE(PaintedNear(host, 135, 65));
    EXPECT_EQ(host.pixel(146, 81), kRed) << "width " << int(w);  // angle ~0.39, radius ~50
  }
}

TEST(Arc, DrawUsesTheHighlightWhenSelected) {
  FakeHost host;
  auto a = Quarter(host, 3);
  // Paints registers the arc for the panel's render, so the selected look is seen in the pixels
  // render produces.
  host.Paints({a.get()});
  a->SetSelected(true);
  host.panel.render();
  EXPECT_EQ(host.pixel(146, 81), TObjetSimple::kHighlight);
}

TEST(Arc, CentreMarkFollowsTheOptionEvenWhenHidden) {
  // Width 6: the mark is the ellipse in (94, 94)-(106, 106) with a 6-pixel pen, whose ring
  // spans 92..107 and leaves the middle open.
  auto drawn = [](bool visible, uint8_t state) {
    auto host = std::make_unique<FakeHost>();
    auto a = Quarter(*host, 6);
    a->visible = visible;
    a->moveState = state;
    host->LayerCanvas().setBrushColor(platform::clBlack);
    host->LayerCanvas().setBrushStyle(platform::BrushStyle::Solid);
    a->Draw();
    return std::make_pair(std::move(host), std::move(a));
  };
  auto markOnly = [](const FakeHost& h) {
    bool inside = true;
    // Clears inside as soon as any painted pixel falls outside 92..107 on either axis, the ring of
    // the mark.
    ForEachPainted(h, [&](int x, int y) { inside &= x >= 92 && x <= 107 && y >= 92 && y <= 107; });
    return inside;
  };

  // Option off: a hidden arc paints nothing, and a visible one has no mark around (94, 100).
  EXPECT_EQ(PaintedCount(*drawn(false, msNone).first), 0);
  EXPECT_FALSE(PaintedNear(*drawn(true, msNone).first, 94, 100, 2));

  // From here to the end of the test the centre mark option is on.
  ArcCentresOn on;
  {
    auto [host, a] = drawn(false, msNone);
    EXPECT_EQ(host->pixel(94, 100), kRed);
    EXPECT_EQ(host->pixel(100, 94), kRed);
    // The brush was solid black before Draw, so a white middle shows that Draw cleared the brush
    // before drawing the ring.
    EXPECT_TRUE(IsWhite(*host, 100, 100));  // brush clear: not filled
    EXPECT_TRUE(markOnly(*host));
  }
  {
    // An arc being lifted for a drag paints nothing, centre mark included.
    auto [host, a] = drawn(false, msErasing);
    // Drawing must not change moveState, so the arc is still lifted after Draw.
    EXPECT_EQ(a->moveState, msErasing);
    EXPECT_EQ(PaintedCount(*host), 0);
  }
  {
    auto [host, a] = drawn(true, msNone);
    EXPECT_EQ(host->pixel(94, 100), kRed);
    EXPECT_TRUE(PaintedNear(*host, 135, 65));
    // The visible arc's own pixels lie far outside the mark's square, so markOnly fails as soon as
    // the arc is drawn.
    EXPECT_FALSE(markOnly(*host));
  }
}

TEST(Arc, FullCircleFromARecordIsDrawnAndHitAllAround) {
  FakeHost host;
  const Bytes rec =
      Head(1, kRed, 1, {150, 100}, {-150, 0}, {100, 100}, {50, 50}, {150, 150}, 0, 0).i32(0);
  auto a = Read(rec.b, host);
  ASSERT_TRUE(a->full);
  EXPECT_EQ(a->radius, 50.0);
  a->Draw();
  EXPECT_TRUE(PaintedNear(host, 150, 100));
  EXPECT_TRUE(PaintedNear(host, 50, 100));
  EXPECT_TRUE(PaintedNear(host, 100, 50));
  EXPECT_TRUE(PaintedNear(host, 100, 149));
  EXPECT_TRUE(PaintedNear(host, 65, 135));
  // Sixteen points every pi/8 at radius 48 lie inside the 45..55 ring, so the circle is hit in
  // every direction, not only between stored angles.
  for (int k = 0; k < 16; ++k) {
    const double t = k * kPi / 8;
    const int x = int(std::nearbyint(100 + 48 * std::cos(t)));
    const int y = int(std::nearbyint(100 - 48 * std::sin(t)));
    EXPECT_TRUE(a->HitTest(x, y)) << "angle " << k << "pi/8";
  }
}

TEST(Arc, DrawScaledMultipliesCoordinatesAndWidth) {
  FakeHost host;
  auto a = Quarter(host, 1);
  platform::Bitmap bmp(400, 400);
  platform::Canvas target(bmp);
  // Scale 2 makes the circle radius 100 around (200, 200) and the pen width 2, drawn only on the
  // given canvas.
  a->DrawScaled(target, 2.0);
  EXPECT_EQ(PaintedCount(host), 0);  // the layer canvas is left alone
  auto painted = [&](int x, int y) {
    for (int yy = y - 1; yy <= y + 1; ++yy)
      for (int xx = x - 1; xx <= x + 1; ++xx)
        if (bmp.pixel(xx, yy) != platform::clWhite) return true;
    return false;
  };
  // Radius 100 around (200, 200), stroke width 2.
  EXPECT_EQ(bmp.pixel(292, 162), kRed);  // angle ~0.39
  EXPECT_TRUE(painted(300, 200));
  EXPECT_TRUE(painted(200, 100));
  // The circle crosses row 180 near x = 200 + sqrt(100² - 20²), about 298.
  int solid = 0;  // the pen is three pixels across near angle 0
  for (int x = 250; x < 320; ++x) solid += bmp.pixel(x, 180) == kRed;
  EXPECT_GE(solid, 3);
  // (270, 270) is in the lower right quarter, which is not part of the arc, and (135, 65) is where
  // the unscaled arc would be.
  EXPECT_FALSE(painted(270, 270));  // lower right quarter
  EXPECT_FALSE(painted(135, 65));
}

TEST(Arc, RecordVersion1RoundTripsAndFailsCleanlyWhenCut) {
  FakeHost host(400, 400, {10, 20});
  const Bytes rec =
      Head(1, 0x00123456, 2, {150, 100}, {100, 50}, {100, 100}, {50, 50}, {150, 150}, 0.0, kPi / 2)
          .i32(2)
          .i32(3)
          .i32(7);
  ASSERT_EQ(rec.b.size(), 69u + 8u);
  host.panel.render();
  auto a = Read(rec.b, host);
  EXPECT_EQ(a->color, 0x00123456u);
  EXPECT_EQ(a->width, 2);
  EXPECT_EQ(a->startPoint, (TPoint{150, 100}));
  EXPECT_EQ(a->endPoint, (TPoint{100, 50}));
  EXPECT_EQ(a->centre, (TPoint{100, 100}));
  EXPECT_EQ(a->radius, 50.0);
  EXPECT_FALSE(a->full);
  EXPECT_EQ(a->Entries(), (std::vector<int32_t>{3, 7}));
  // Reading a record invalidates the arc's bounds, so the next render draws it.
  EXPECT_EQ(host.panel.pendingRect(), a->GetBounds());
  // Written back as version 2: the same fields, then the full-circle flag.
  Bytes expected = rec;
  // The version is a little-endian u16, so its low byte comes first. The write changes that byte
  // to 2 and adds the full-circle flag byte 0 after the group stack.
  expected.b[0] = 2;
  expected.u8(0);
  EXPECT_EQ(Written(*a), expected.b);

  // Every prefix, from empty up to one byte short, must throw StreamError and not yield an arc.
  for (size_t n = 0; n < rec.b.size(); ++n) {
    std::vector<uint8_t> cut(rec.b.begin(), rec.b.begin() + n);
    EXPECT_THROW(Read(cut, host), platform::StreamError) << n << " bytes";
  }
}

TEST(Arc, RecordVersion0KeepsStoredAnglesAndBoxAndFailsCleanlyWhenCut) {
  FakeHost host;
  // The stored angles and box deliberately disagree with the points: they are kept as read.
  const Bytes rec =
      Head(0, 0x00FF0000, 4, {230, 110}, {160, 120}, {200, 150}, {149, 101}, {251, 199}, 5.0, 2.0);
  ASSERT_EQ(rec.b.size(), 65u);
  auto a = Read(rec.b, host);
  EXPECT_EQ(a->startAngle, 5.0);
  EXPECT_EQ(a->endAngle, 2.0);
  EXPECT_EQ(a->boxTopLeft, (TPoint{149, 101}));
  EXPECT_EQ(a->boxBottomRight, (TPoint{251, 199}));
  // Centre (200, 150) and start (230, 110) give radius sqrt(30² + 40²) = 50, derived from the
  // points even though the stored angles and box are kept as read.
  EXPECT_EQ(a->radius, 50.0);
  EXPECT_TRUE(a->Entries().empty());

  // Written back as version 2 with an empty group stack, not full.
  Bytes expected = rec;
  expected.b[0] = 2;
  // Version 0 has no group stack, so the write adds an empty one, count 0, before the flag.
  expected.i32(0).u8(0);
  EXPECT_EQ(Written(*a), expected.b);

  for (size_t n = 0; n < rec.b.size(); ++n) {
    std::vector<uint8_t> cut(rec.b.begin(), rec.b.begin() + n);
    EXPECT_THROW(Read(cut, host), platform::StreamError) << n << " bytes";
  }
}

// The flag of its own, not the sign of the end point's x, says whether an arc is a circle:
// arcs and circles moved or drawn left of the page come back as they were.
TEST(Arc, ArcsAndCirclesKeepTheirKindWhereverTheyAre) {
  // Each case moves an arc or circle by dx and saves and reads it back; some end with points or
  // marker at x = 0 or below.
  struct Case {
    const char* name;
    TPoint end;
    bool full;
    int32_t dx;
  };
  const Case cases[] = {
      {"arc moved left of the page", {100, 50}, false, -160},
      {"arc whose end is at x = 0", {100, 50}, false, -100},
      {"arc in place", {100, 50}, false, 0},
      {"circle whose marker lies on the page", {100, 50}, true, 0},
      {"circle moved left of the page", {100, 50}, true, -160},
      {"circle with a negative marker", {-150, 0}, true, 0},
  };
  for (const Case& c : cases) {
    FakeHost host;
    // The first point is the end point: for a circle it is a marker, for an arc the end at angle
    // pi/2.
    TArc a(1, host, 2, c.end, {150, 100}, {100, 100}, c.full);
    a.MoveBy(c.dx, 0);
    auto back = Read(Written(a), host);
    EXPECT_EQ(back->full, c.full) << c.name;
    EXPECT_EQ(back->startPoint, a.startPoint) << c.name;
    EXPECT_EQ(back->endPoint, a.endPoint) << c.name;
    EXPECT_EQ(back->startAngle, a.startAngle) << c.name;
    EXPECT_EQ(back->endAngle, a.endAngle) << c.name;
    // Writing the read-back arc gives the same bytes again, so a second save is stable.
    EXPECT_EQ(Written(*back), Written(a)) << c.name;
  }
}

TEST(Arc, PlainArcUsesThePenWithoutAntiAliasing) {
  struct Case {
    TPoint end;
    bool full;
  };
  for (const Case& c : {Case{{100, 50}, false}, Case{{-1, 0}, true}}) {
    FakeHost host;
    platform::Canvas& canvas = host.LayerCanvas();
    // Pen green, brush solid black: the black must never appear, showing the arc is stroked and
    // not filled.
    canvas.setPenColor(0x00FF00);
    canvas.setPenWidth(1);
    canvas.setBrushColor(0x000000);
    canvas.setBrushStyle(platform::BrushStyle::Solid);
    // Its arguments are centre, start, end and the full flag. For the circle, the end (-1, 0) only
    // stands as a marker.
    DrawPlainArc(canvas, {100, 100}, {150, 100}, c.end, c.full);
    ForEachPainted(host, [&](int x, int y) {
      // Every painted pixel has exactly the pen colour, so no blended edge colours appear.
      EXPECT_EQ(host.pixel(x, y), 0x00FF00u) << x << "," << y;
      if (!c.full) {
        EXPECT_GE(x, 99) << x << "," << y;
        EXPECT_LE(y, 101) << x << "," << y;
      }
    });
    EXPECT_TRUE(IsWhite(host, 100, 100));  // never filled
    EXPECT_TRUE(PaintedNear(host, 135, 65));
    // The lower-left point (65, 135) and the left point (50, 100) are painted only when the full
    // circle is drawn.
    EXPECT_EQ(PaintedNear(host, 65, 135), c.full);
    EXPECT_EQ(PaintedNear(host, 50, 100), c.full);
  }
}
