/*
 * Tests TSegment, a line from P1 to P2 with an id, a pen width, a colour and optional arrow heads,
 * drawn on a FakeHost panel. The tests cover id numbering through the global LastSegmentId
 * counter, bounds in panel coordinates against hit tests in page coordinates, and the geometry
 * helpers for projecting, snapping and alignment. They also cover drawing with heads, dragging and
 * the repaints it requests, and the versioned stream records. Selection changes are reported to
 * the host, which records each call in marksFollowed. Tests that depend on LastSegmentId set it
 * first, because the counter is shared across tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "platform/Streams.h"
#include "sheet/objects/usegments.h"
#include "tests/objects/FakeHost.h"
#include "tests/support/Bytes.h"

using platform::TColor;
using platform::TPoint;
using platform::TRect;

namespace {

// Reports whether any pixel of the half-open box r, with its right and bottom edges excluded, is
// not white.
bool InkIn(const FakeHost& h, TRect r) {
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (h.pixel(x, y) != platform::clWhite) return true;
  return false;
}

}  // namespace

TEST(Segment, CreateDrawsSerialNumbersAndDefaults) {
  FakeHost host;
  // Construction increments LastSegmentId and takes the new value, so starting from 10 the ids are
  // 11 and 12, and the counter ends on the last one.
  LastSegmentId = 10;
  TSegment a(1, host, 2, {1, 2}, {3, 4});
  TSegment b(1, host, 2, {1, 2}, {3, 4});
  EXPECT_EQ(a.id, 11);
  EXPECT_EQ(b.id, 12);
  EXPECT_EQ(LastSegmentId, 12);
  EXPECT_EQ(a.color, platform::clRed);
  EXPECT_TRUE(a.visible);
  EXPECT_EQ(a.arrows, 0);
  EXPECT_EQ(a.moveState, msNone);
  EXPECT_FALSE(a.selected);
}

TEST(Segment, BoundsAreTheBoxWidenedBy14InPanelCoordinates) {
  FakeHost host(400, 400, {30, 20});
  TSegment s(1, host, 1, {10, 40}, {5, 20});
  // The box covers both ends whatever their order: x 5..10 and y 20..40. Widened by 14 and shifted
  // by (30, 20), it becomes 21..54 and 26..74.
  EXPECT_EQ(s.GetBounds(), (TRect{5 - 14 + 30, 20 - 14 + 20, 10 + 14 + 30, 40 + 14 + 20}));
}

TEST(Segment, HitTestToleranceAndBounds) {
  // The page sits away from the panel's corner: the point and the bounds must both convert.
  FakeHost host(600, 400, {30, 20});
  TSegment flat(1, host, 2, {100, 100}, {300, 101});  // tolerance 400
  TSegment upright(1, host, 1, {50, 10}, {50, 210});  // tolerance 200
  struct Case {
    TSegment* seg;
    int x, y;
    bool hit;
  };
  // A point hits when the cross product of P2 - P1 with the point minus P1 is strictly below the
  // tolerance in size and the point lies inside the half-open bounds. For flat: (200, 1) x (100,
  // 2) = 200 * 2 - 1 * 100 = 300, which is below 400. Flat's bounds stop before x = 300 + 14 =
  // 314, and upright's before y = 210 + 14 = 224.
  const Case cases[] = {
      {&flat, 200, 102, true},     // cross product 300
      {&flat, 200, 103, false},    // 500
      {&flat, 313, 101, true},     // cross 13, last column inside the bounds
      {&flat, 314, 101, false},    // cross 14, but on the excluded right edge
      {&flat, 500, 102, false},    // on the line's extension, outside the bounds
      {&upright, 51, 100, false},  // cross product exactly 200: strict
      {&upright, 50, 100, true},   // on the line
      {&upright, 50, 223, true},   // below the end, still inside the bounds
      {&upright, 50, 224, false},  // bottom edge excluded
  };
  for (const Case& c : cases) EXPECT_EQ(c.seg->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(Segment, InverseSlopeAndAlignment) {
  FakeHost host;
  EXPECT_EQ(TSegment(1, host, 1, {0, 0}, {100, 1}).InverseSlope(), 10000.0);
  const TSegment self(1, host, 1, {0, 0}, {100, 50});
  // For (0, 0) to (100, 50) the result is the x run per unit of y: 100 / 50 = 2.
  EXPECT_EQ(self.InverseSlope(), 2.0);

  struct Case {
    TPoint p1, p2;
    bool aligned;
    const char* what;
  };
  // In these cases alignment needs both close inverse slopes and contact. 403 / 200 = 2.015 passes
  // against 2, and 404 / 200 = 2.02 fails. Equal slopes without contact fail, and contact counts
  // when either segment hits the other's ends.
  const Case cases[] = {
      {{100, 50}, {503, 250}, true, "2.015, touching at an end"},
      {{100, 50}, {504, 250}, false, "2.02, touching at an end"},
      {{1000, 0}, {1100, 50}, false, "same slope, apart"},
      {{40, 20}, {60, 30}, true, "short piece lying on self: only self hits its ends"},
  };
  for (const Case& c : cases) {
    const TSegment other(1, host, 1, c.p1, c.p2);
    EXPECT_EQ(self.IsAlignedWith(other), c.aligned) << c.what;
  }
}

TEST(Segment, ProjectPointClampsThenFollowsTheLongerExtent) {
  FakeHost host;
  struct Case {
    TPoint p1, p2, p, expected;
  };
  // The point is first clamped into the box of the ends. Then the coordinate along the longer side
  // is kept and the other is read off the line. On (0, 0) to (100, 50), the point (50, 0) keeps x
  // = 50 and gets y = 50 * 50 / 100 = 25, while (500, 500) clamps to (100, 50).
  const Case cases[] = {
      {{0, 0}, {100, 50}, {500, 500}, {100, 50}}, {{0, 0}, {100, 50}, {50, 0}, {50, 25}},
      {{100, 50}, {0, 0}, {50, 0}, {50, 25}},    // reversed ends
      {{0, 0}, {50, 100}, {0, 50}, {25, 50}},    // taller than wide: x follows y
      {{0, 10}, {100, 10}, {30, 60}, {30, 10}},  // horizontal
      {{40, 0}, {40, 100}, {-7, 30}, {40, 30}},  // vertical
      {{7, 9}, {7, 9}, {100, -3}, {7, 9}},       // no length: its single point
  };
  for (const Case& c : cases) {
    const TSegment s(1, host, 1, c.p1, c.p2);
    EXPECT_EQ(s.ProjectPoint(c.p), c.expected) << c.p.x << "," << c.p.y;
  }
}

TEST(Segment, SnapEndsToMatchesEndsByIndex) {
  FakeHost host;
  // Each end of a that hits the other segment moves onto the end with the same index: P1 goes to
  // P1 and P2 goes to P2.
  TSegment a(1, host, 2, {0, 0}, {100, 50});
  const TSegment longer(1, host, 2, {0, 1}, {200, 101});
  a.SnapEndsTo(longer);  // both of a's ends lie on it
  EXPECT_EQ(a.P1, (TPoint{0, 1}));
  EXPECT_EQ(a.P2, (TPoint{200, 101}));

  TSegment b(1, host, 2, {0, 0}, {100, 50});
  const TSegment shorter(1, host, 2, {0, 1}, {60, 31});
  // The shorter segment's bounds stop at x 60 + 14 = 74, so (100, 50) does not hit it and stays
  // where it is.
  b.SnapEndsTo(shorter);  // P2 is beyond its bounds
  EXPECT_EQ(b.P1, (TPoint{0, 1}));
  EXPECT_EQ(b.P2, (TPoint{100, 50}));
}

TEST(Segment, SetSelectedAlwaysTellsItsMarks) {
  FakeHost host;
  TSegment s(1, host, 1, {10, 10}, {100, 10});
  s.SetSelected(false);  // unchanged, still told
  s.SetSelected(true);
  s.SetSelected(true);
  // Every call, including a repeat, appends (segment, state) to host.marksFollowed, and selecting
  // sets moveState to msSelected.
  ASSERT_EQ(host.marksFollowed.size(), 3u);
  for (const auto& [seg, sel] : host.marksFollowed) EXPECT_EQ(seg, &s);
  EXPECT_FALSE(host.marksFollowed[0].second);
  EXPECT_TRUE(host.marksFollowed[1].second);
  EXPECT_TRUE(host.marksFollowed[2].second);
  EXPECT_EQ(s.moveState, msSelected);
}

TEST(Segment, SetEndpointsInvalidatesTheOldAndTheNewBounds) {
  FakeHost host;
  TSegment s(1, host, 1, {100, 100}, {150, 120});
  const TRect before = s.GetBounds();
  // Rendering first means the pending rect afterwards comes only from SetEndpoints: the union of
  // the old and new bounds, so both the area left and the area now covered get repainted.
  host.panel.render();
  s.SetEndpoints({200, 200}, {250, 260});
  EXPECT_EQ(s.P1, (TPoint{200, 200}));
  EXPECT_EQ(s.P2, (TPoint{250, 260}));
  EXPECT_EQ(host.panel.pendingRect(), before.united(s.GetBounds()));
}

TEST(Segment, ArrowValuesDrawHeadsAtTheirEnds) {
  // Horizontal segment: each head is a barb 8 pixels above and one 8 below the line, 20 back
  // from its tip; the line itself covers rows 199 to 201.
  struct Case {
    uint8_t arrows;
    bool atP2, atP1;
  };
  // arrows 1 puts a head at P2, 2 puts one at P1, 3 puts heads at both ends and 0 draws none.
  for (const Case& c :
       {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
    FakeHost host;
    TSegment s(1, host, 1, {100, 200}, {300, 200});
    s.arrows = c.arrows;
    s.Draw();
    EXPECT_EQ(host.pixel(200, 200), platform::clRed);
    const int a = c.arrows;
    // Each box lies between the line's rows and the barb ends, 2 to 24 pixels in from its tip, so
    // any ink found there belongs to a barb.
    EXPECT_EQ(InkIn(host, {276, 191, 298, 198}), c.atP2) << "above, at P2, arrows " << a;
    EXPECT_EQ(InkIn(host, {276, 203, 298, 210}), c.atP2) << "below, at P2, arrows " << a;
    EXPECT_EQ(InkIn(host, {102, 191, 124, 198}), c.atP1) << "above, at P1, arrows " << a;
    EXPECT_EQ(InkIn(host, {102, 203, 124, 210}), c.atP1) << "below, at P1, arrows " << a;
    // The barbs' bases, from the head geometry.
    if (c.atP2) {
      // For the tip at (300, 200), the base is 20 back at x 280 and 8 off the line at rows 192 and
      // 208; at P1 the base is at x 120.
      EXPECT_EQ(host.pixel(280, 208), platform::clRed);
      EXPECT_EQ(host.pixel(280, 192), platform::clRed);
    }
    if (c.atP1) {
      EXPECT_EQ(host.pixel(120, 192), platform::clRed);
      EXPECT_EQ(host.pixel(120, 208), platform::clRed);
    }
  }
}

TEST(Segment, ZeroLengthSegmentWithArrowsDrawsOnlyItsDot) {
  FakeHost host;
  TSegment s(1, host, 1, {50, 50}, {50, 50});
  s.arrows = 3;
  // A zero-length segment draws only its single dot, and no barb reaches rows 0 to 44.
  s.Draw();
  EXPECT_EQ(host.pixel(50, 50), platform::clRed);
  EXPECT_FALSE(InkIn(host, {0, 0, 400, 45}));
}

TEST(Segment, DrawScaledUsesOwnColourAndScalesEverything) {
  FakeHost host;
  TSegment s(1, host, 1, {10, 10}, {50, 10});
  s.arrows = 1;
  s.SetSelected(true);  // highlighted on the layer, not on the copy
  platform::Bitmap page(200, 100);
  platform::Canvas target(page);
  // Every coordinate is doubled: the line (10, 10) to (50, 10) becomes (20, 20) to (100, 20), and
  // the head's bases at x 30 become x 60.
  s.DrawScaled(target, 2.0);
  EXPECT_EQ(page.pixel(60, 20), platform::clRed);  // line from (20, 20) to (100, 20)
  EXPECT_EQ(page.pixel(60, 36), platform::clRed);  // barb base (30, 18) doubled
  EXPECT_EQ(page.pixel(60, 4), platform::clRed);   // barb base (30, 2) doubled
  // x 104 is past the scaled end at 100, so it stays white.
  EXPECT_EQ(page.pixel(104, 20), platform::clWhite);

  // An invisible segment draws nothing on the copy.
  s.visible = false;
  platform::Bitmap blank(200, 100);
  platform::Canvas other(blank);
  s.DrawScaled(other, 2.0);
  EXPECT_EQ(blank.pixel(60, 20), platform::clWhite);
}

TEST(Segment, DragStepsApplyEveryDeltaAndRepaintWhereItWasAndGoes) {
  FakeHost host;
  TSegment s(1, host, 3, {100, 100}, {200, 100});
  // Paints makes the host render s, and because s is selected it appears in kHighlight.
  host.Paints({&s});
  s.SetSelected(true);
  host.panel.render();
  EXPECT_EQ(host.pixel(150, 100), TObjetSimple::kHighlight);

  const TRect before = s.GetBounds();
  s.MoveBy(30, 0);  // the first step moves at once
  EXPECT_EQ(s.moveState, msSelected);
  EXPECT_EQ(s.P1, (TPoint{130, 100}));
  // Each step invalidates where the segment was and where it now is: the union of the two bounds.
  EXPECT_EQ(host.panel.pendingRect(), before.united(s.GetBounds()));
  s.MoveBy(30, 0);  // so does one before the repaint
  EXPECT_EQ(s.P1, (TPoint{160, 100}));
  host.panel.render();
  // After the render, the vacated middle is white and the new span 160..260 shows the highlight at
  // x 255.
  EXPECT_EQ(host.pixel(150, 100), platform::clWhite);
  EXPECT_EQ(host.pixel(255, 100), TObjetSimple::kHighlight);
  EXPECT_TRUE(host.ShowsFreshPage());

  s.MoveBy(-10, 5);
  // FinishMove after plain steps leaves the segment selected at the summed position: 100 + 30 + 30
  // - 10 = 150 and 100 + 5 = 105.
  s.FinishMove();
  EXPECT_EQ(s.moveState, msSelected);
  EXPECT_EQ(s.P1, (TPoint{150, 105}));
  host.panel.render();
  EXPECT_TRUE(host.ShowsFreshPage());
}

TEST(Segment, ALiftedSegmentOnlyMovesAndIsRepaintedWhereItEnds) {
  FakeHost host;
  TSegment s(1, host, 3, {100, 100}, {200, 100});
  host.Paints({&s});
  s.SetSelected(true);
  host.panel.render();
  s.BeginLift();  // left out of repaints: the layer renders the page without it
  EXPECT_TRUE(s.Lifted());
  host.panel.render();
  EXPECT_EQ(host.pixel(150, 100), platform::clWhite);
  s.ShowLifted();
  EXPECT_EQ(s.moveState, msDragging);
  s.MoveBy(10, 20);  // the layer restores and draws: the object itself only moves
  EXPECT_EQ(s.P1, (TPoint{110, 120}));
  EXPECT_FALSE(host.panel.hasPendingRepaint());
  s.FinishMove();
  EXPECT_EQ(s.moveState, msSelected);
  // FinishMove invalidates only the final bounds, because renders already left the lifted segment
  // out of the place it started from.
  EXPECT_EQ(host.panel.pendingRect(), s.GetBounds());
  host.panel.render();
  EXPECT_EQ(host.pixel(150, 120), TObjetSimple::kHighlight);
  EXPECT_TRUE(host.ShowsFreshPage());
}

TEST(Segment, BoundsHoldThickPensAndTheHeadsOfShortSegments) {
  FakeHost host(400, 400, {30, 20});
  TSegment thin(1, host, 2, {100, 100}, {200, 150});
  // With width 2 the pen stays inside the fixed margin of 14, so the bounds equal the margin box.
  EXPECT_EQ(thin.GetBounds(), thin.MarginBounds());
  TSegment thick(1, host, 40, {100, 100}, {200, 150});  // reach 40 / 2 + 2 = 22
  EXPECT_EQ(thick.GetBounds(), (TRect{100 - 22 + 30, 100 - 22 + 20, 200 + 22 + 30, 150 + 22 + 20}));
  TSegment shortOne(1, host, 1, {100, 100}, {104, 100});
  shortOne.arrows = 3;  // barbs 20 pixels back from each tip
  const TRect b = shortOne.GetBounds();
  // The heads reach from 104 back to 84 and from 100 forward to 120. The bounds cover both with 2
  // to spare, plus the page offset.
  EXPECT_LE(b.Left, 84 - 2 + 30);
  EXPECT_GE(b.Right, 120 + 2 + 30);
  // Whatever the pen and the heads, nothing is drawn outside the bounds.
  for (uint8_t w : {1, 9, 40}) {
    for (uint8_t arrows : {0, 3}) {
      // This host has no page offset, so panel pixels and bounds share one frame and contains can
      // be checked directly.
      FakeHost h(400, 400);
      TSegment seg(1, h, w, {150, 150}, {158, 140});
      seg.arrows = arrows;
      seg.Draw();
      const TRect bounds = seg.GetBounds();
      for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
          if (!bounds.contains(x, y)) {
            // ASSERT stops at the first stray pixel rather than reporting thousands of them.
            ASSERT_EQ(h.pixel(x, y), platform::clWhite) << x << "," << y;
          }
    }
  }
}

TEST(Segment, RotationStepsStartFromTheOrigin) {
  FakeHost host;
  TSegment s(1, host, 1, {200, 100}, {150, 100});
  // The ends stored here are what each RotateFromOrigin turns, by the full angle it is given, so
  // rounding from earlier steps does not build up.
  s.StoreRotationOrigin();
  s.SetSelected(true);
  s.RotateFromOrigin(100, 100, 1, 0);  // no turn: stays
  EXPECT_EQ(s.P1, (TPoint{200, 100}));
  const double step = std::numbers::pi / 180;
  for (int k = 1; k <= 90; ++k) {
    s.RotateFromOrigin(100, 100, std::cos(k * step), std::sin(k * step));
    if (k == 45) {
      // At 45 degrees, P1's offset (100, 0) becomes (70.7, 70.7), which rounds to (171, 171); P2's
      // (50, 0) becomes (35.4, 35.4), giving (135, 135).
      EXPECT_EQ(s.P1, (TPoint{171, 171}));
      EXPECT_EQ(s.P2, (TPoint{135, 135}));
    }
  }
  // A quarter turn clockwise on screen, exactly where one step of 90 degrees lands.
  EXPECT_EQ(s.P1, (TPoint{100, 200}));
  EXPECT_EQ(s.P2, (TPoint{100, 150}));
}

TEST(Segment, MirrorAndQuarterTurn) {
  FakeHost host;
  TSegment s(1, host, 1, {10, 20}, {50, 60});
  // Both ends reflect as a point does: x about 200 (10 to 390, 50 to 350) and y about 100 (20 to
  // 180, 60 to 140).
  s.Mirror(1, 200, 100);
  EXPECT_EQ(s.P1, (TPoint{390, 20}));
  EXPECT_EQ(s.P2, (TPoint{350, 60}));
  s.Mirror(1, 200, 100);
  EXPECT_EQ(s.P1, (TPoint{10, 20}));
  s.Mirror(2, 200, 100);
  EXPECT_EQ(s.P1, (TPoint{10, 180}));
  EXPECT_EQ(s.P2, (TPoint{50, 140}));
  s.Mirror(2, 200, 100);
  EXPECT_EQ(s.P2, (TPoint{50, 60}));

  // Each end maps (x, y) to (y, 400 - x): P1 (10, 20) goes to (20, 390) and P2 (50, 60) goes to
  // (60, 350).
  s.QuarterTurn(true, 400, 300);
  EXPECT_EQ(s.P1, (TPoint{20, 390}));
  EXPECT_EQ(s.P2, (TPoint{60, 350}));
  s.QuarterTurn(false, 300, 400);
  EXPECT_EQ(s.P1, (TPoint{10, 20}));
  EXPECT_EQ(s.P2, (TPoint{50, 60}));
}

namespace {

constexpr TColor kColour = 0x00123456;

// Fields shared by the fixtures: kind 1, visible, colour, width 3, (10, -20) to (300, 400).
Bytes& Body(Bytes& b) {
  return b.u8(1).u8(1).i32(int32_t(kColour)).u8(3).i32(10).i32(-20).i32(300).i32(400);
}

// Version 0 is the version followed by the body. Version 1 appends the arrows byte, version 2 puts
// an id right after the version, and version 3 appends a count-prefixed group list.
std::vector<uint8_t> V0() {
  Bytes b;
  Body(b.u16(0));
  return b.b;
}
std::vector<uint8_t> V1() {
  Bytes b;
  Body(b.u16(1)).u8(2);
  return b.b;
}
std::vector<uint8_t> V2() {
  Bytes b;
  Body(b.u16(2).i32(77)).u8(2);
  return b.b;
}
std::vector<uint8_t> V3() {
  Bytes b;
  Body(b.u16(3).i32(77)).u8(2).i32(2).i32(7).i32(9);
  return b.b;
}
// Whatever version was read, the record written back is version 3.
std::vector<uint8_t> Current(int32_t id, uint8_t arrows, std::vector<int32_t> groups) {
  Bytes b;
  Body(b.u16(3).i32(id)).u8(arrows).i32(int32_t(groups.size()));
  for (int32_t g : groups) b.i32(g);
  return b.b;
}

}  // namespace

TEST(SegmentStream, EveryVersionReadsAndWritesBackAsCurrent) {
  struct Case {
    const char* name;
    std::vector<uint8_t> record;
    std::vector<uint8_t> written;
    int32_t id;
    uint8_t arrows;
    std::vector<int32_t> groups;
  };
  // With no stored id, v0 and v1 take LastSegmentId + 1 = 42, and v0, which has no arrows byte,
  // writes back 0.
  const Case cases[] = {
      {"v0", V0(), Current(42, 0, {}), 42, 0, {}},
      {"v1", V1(), Current(42, 2, {}), 42, 2, {}},
      {"v2", V2(), Current(77, 2, {}), 77, 2, {}},
      {"v3", V3(), Current(77, 2, {7, 9}), 77, 2, {7, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host(400, 500);
    // This is set per case so that the id given to records without one is known.
    LastSegmentId = 41;
    platform::MemoryStream in(c.record);
    auto s = TSegment::CreateFromStream(in, host, false);
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(s->id, c.id);
    EXPECT_EQ(s->kind, 1);
    EXPECT_TRUE(s->visible);
    EXPECT_EQ(s->color, kColour);
    EXPECT_EQ(s->width, 3);
    EXPECT_EQ(s->P1, (TPoint{10, -20}));
    EXPECT_EQ(s->P2, (TPoint{300, 400}));
    EXPECT_EQ(s->arrows, c.arrows);
    EXPECT_EQ(s->Entries(), c.groups);
    // The pending repaint is the bounds clipped to the 400 x 500 panel: P1's y of -20, widened by
    // 14, reaches -34, and the clip cuts it at 0.
    EXPECT_EQ(host.panel.pendingRect(), s->GetBounds().intersected({0, 0, 400, 500}));

    platform::MemoryStream out;
    s->SaveToStream(out);
    EXPECT_EQ(out.bytes(), c.written);

    // Each truncated prefix throws, so no version can yield a half-read segment.
    for (size_t n = 0; n < c.record.size(); ++n) {
      platform::MemoryStream cut(std::vector<uint8_t>(c.record.begin(), c.record.begin() + n));
      EXPECT_THROW(TSegment::CreateFromStream(cut, host, false), platform::StreamError)
          << "cut at " << n;
    }
  }
}

TEST(SegmentStream, RenumberFlagAndStoredIds) {
  // Builds a version 3 record with the given id, arrows 2 and no groups.
  const auto withId = [](int32_t id) {
    Bytes b;
    Body(b.u16(3).i32(id)).u8(2).i32(0);
    return b.b;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> record;
    bool renumber;
    int32_t lastBefore, id, lastAfter, stored;
  };
  const Case cases[] = {
      // The counter never goes down: a segment drawn next must not take an id in use.
      {"stored id kept, counter stays above it", V3(), false, 100, 77, 100, 77},
      {"stored id kept, counter raised to it", V2(), false, 5, 77, 77, 77},
      {"pasting renumbers", V3(), true, 100, 101, 101, 77},
      {"pasting renumbers v2", V2(), true, 5, 6, 6, 77},
      {"no stored id", V1(), false, 100, 101, 101, 0},
      {"zero id renumbered", withId(0), false, 10, 11, 11, 0},
      {"negative id renumbered", withId(-4), false, 10, 11, 11, -4},
      // A crafted id must not push the counter to the end of its range.
      {"id beyond the range renumbered", withId(std::numeric_limits<int32_t>::max()), false, 10, 11,
       11, std::numeric_limits<int32_t>::max()},
      {"largest id kept", withId(kMaxStoredSegmentId), false, 10, kMaxStoredSegmentId,
       kMaxStoredSegmentId, kMaxStoredSegmentId},
  };
  // A kept id raises LastSegmentId to it when it is larger. A renumbered segment takes counter +
  // 1, which becomes the new counter value.
  for (const Case& c : cases) {
    FakeHost host(400, 500);
    LastSegmentId = c.lastBefore;
    platform::MemoryStream in(c.record);
    // stored starts at -1 to show that CreateFromStream writes it in every case, 0 when the record
    // holds no id.
    int32_t stored = -1;
    // When renumbering, the new segment's id ignores the stored one, yet the stored id is still
    // reported through stored.
    auto s = TSegment::CreateFromStream(in, host, c.renumber, &stored);
    EXPECT_EQ(s->id, c.id) << c.name;
    EXPECT_EQ(LastSegmentId, c.lastAfter) << c.name;
    EXPECT_EQ(in.remaining(), 0u) << c.name;  // a stored id is consumed either way
    EXPECT_EQ(stored, c.stored) << c.name;
  }
}
