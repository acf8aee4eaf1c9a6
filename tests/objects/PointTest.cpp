/*
 * Tests TPointG, a point drawn either free, as a cross, or tied to a TSegment, as a tick across
 * it. The tests cover its drawing at each PointSize, its bounds and hit test, how it moves and
 * transforms, and its versioned stream records. Each test builds a FakeHost, draws onto its panel
 * or onto a separate Bitmap, and reads single pixels to find where lines start and stop. A mark is
 * made by passing a TSegment built on the same host. The stream tests register segments in
 * host.segments so that a stored id can be resolved while reading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/Streams.h"
#include "sheet/objects/uPointGs.h"
#include "sheet/objects/usegments.h"
#include "tests/objects/FakeHost.h"
#include "tests/support/Bytes.h"

using platform::clRed;
using platform::clWhite;
using platform::TColor;
using platform::TPoint;
using platform::TRect;

namespace {

// PointSize is a program-wide option: every test starts and ends at its default.
class Point : public ::testing::Test {
 protected:
  void SetUp() override { PointSize = 1; }
  void TearDown() override { PointSize = 1; }
};

}  // namespace

TEST_F(Point, CrossFollowsPointSizeAtEveryDrawing) {
  FakeHost host;
  // A null segment makes a free point; the last argument is the pen width, which the bounds test
  // below adds to the margin.
  TPointG p({100, 100}, nullptr, host, 1);
  // Drawing again after each change shows that PointSize is read at every Draw, not fixed when the
  // point is built.
  for (int size : {1, 2, 3}) {
    SCOPED_TRACE(size);
    PointSize = size;
    // The image is wiped to white first, so pixels left by the previous cross cannot satisfy the
    // white checks.
    host.panel.image().fill(clWhite);
    p.Draw();
    // The arm reaches 6 pixels per PointSize step: size 2 gives d = 12, so the first diagonal
    // starts at (88, 88) and its last drawn pixel is (111, 111).
    const int d = 6 * size;
    // Lines from (100-d, 100-d) to (100+d, 100+d) and from (100-d, 100+d) to (100+d, 100-d);
    // line-to leaves out its end pixel.
    EXPECT_EQ(host.pixel(100 - d, 100 - d), clRed);
    EXPECT_EQ(host.pixel(100 + d - 1, 100 + d - 1), clRed);
    // Each red check is paired with a white one, so both ends are pinned: the pixel past the end
    // is white, and so is the one just before the start.
    EXPECT_EQ(host.pixel(100 + d, 100 + d), clWhite);
    EXPECT_EQ(host.pixel(100 - d - 1, 100 - d - 1), clWhite);
    EXPECT_EQ(host.pixel(100 - d, 100 + d), clRed);
    // The second diagonal climbs, so its last drawn pixel is one step back in both axes: for size
    // 1 that is (105, 95).
    EXPECT_EQ(host.pixel(100 + d - 1, 100 - d + 1), clRed);
    EXPECT_EQ(host.pixel(100 + d, 100 - d), clWhite);
  }
}

TEST_F(Point, BoundsAndHitTestUseTenTimesPointSizePlusWidth) {
  // The page sits at (30, 20) in the panel. GetBounds answers in panel coordinates, while HitTest
  // takes the same coordinates as position, without the offset.
  FakeHost host(400, 400, {30, 20});
  TPointG p({100, 100}, nullptr, host, 2);
  PointSize = 2;
  // The margin is 10 * PointSize + width = 22, giving the page box 78..122, which is then shifted
  // by (30, 20).
  EXPECT_EQ(p.GetBounds(), (TRect{80 - 2 + 30, 80 - 2 + 20, 120 + 2 + 30, 120 + 2 + 20}));
  PointSize = 1;  // margin 12
  struct Case {
    int x, y;
    bool hit;
  };
  // With margin 12 the hit box is half-open: x = 88 (100 - 12) hits and 87 misses, while 111 hits
  // and 112 misses; y behaves the same.
  for (const Case& c :
       {Case{105, 97, true}, Case{88, 100, true}, Case{87, 100, false}, Case{111, 111, true},
        Case{112, 100, false}, Case{100, 112, false}, Case{300, 10, false}}) {
    EXPECT_EQ(p.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
    // Stored on every call, hit or not.
    EXPECT_EQ(p.grabOffset, (TPoint{c.x - 100, c.y - 100})) << c.x << "," << c.y;
  }
}

// A point given a segment draws a tick across that segment, centred on its position, instead of
// the cross.
TEST_F(Point, MarkTickCrossesItsSegment) {
  struct Case {
    TPoint p1, p2, at;
    TPoint from, to;  // the tick's line, end pixel left out
  };
  // On the diagonal the tick spans (+7, -7) and (-7, +7) around the mark, about 10 pixels each
  // way; on the horizontal it is exactly 10 up and 10 down at PointSize 1.
  const Case cases[] = {
      {{0, 0}, {100, 100}, {100, 100}, {107, 93}, {93, 107}},
      {{0, 50}, {200, 50}, {100, 50}, {100, 40}, {100, 60}},  // horizontal: vertical tick
  };
  for (const Case& c : cases) {
    FakeHost host;
    TSegment seg(1, host, 1, c.p1, c.p2);
    // In the first case the mark sits on the segment's end, (100, 100), and the tick is drawn
    // there all the same.
    TPointG mark(c.at, &seg, host, 1);
    mark.Draw();
    EXPECT_EQ(host.pixel(c.from.x, c.from.y), clRed);
    EXPECT_EQ(host.pixel(c.at.x, c.at.y), clRed);
    // (sx, sy) is the unit step from the tick's start toward its end, -1, 0 or 1 per axis. So to
    // minus one step is the last drawn pixel, and from minus one step is the pixel just before the
    // start.
    const int sx = (c.to.x > c.from.x) - (c.to.x < c.from.x);
    const int sy = (c.to.y > c.from.y) - (c.to.y < c.from.y);
    EXPECT_EQ(host.pixel(c.to.x - sx, c.to.y - sy), clRed);
    EXPECT_EQ(host.pixel(c.to.x, c.to.y), clWhite);
    EXPECT_EQ(host.pixel(c.from.x - sx, c.from.y - sy), clWhite);
  }
  // Bigger points, longer ticks: half-length 30.
  PointSize = 3;
  FakeHost host;
  TSegment seg(1, host, 1, {0, 50}, {200, 50});
  TPointG mark({100, 50}, &seg, host, 1);
  mark.Draw();
  EXPECT_EQ(host.pixel(100, 20), clRed);
  EXPECT_EQ(host.pixel(100, 19), clWhite);
}

TEST_F(Point, DraggedMarkSlidesAlongItsSegment) {
  FakeHost host;
  TSegment seg(1, host, 1, {0, 100}, {300, 100});
  TPointG mark({150, 100}, &seg, host, 2);
  TPointG free({150, 100}, nullptr, host, 2);
  // Both points are selected, so the segment is the only difference between how they answer the
  // same MoveBy.
  for (TPointG* p : {&mark, &free}) p->SetSelected(true);
  // The mark's move is projected back onto the line y = 100. Straight down leaves it at (150,
  // 100), and from (20, -30) only the 20 along the line is kept.
  mark.MoveBy(0, 50);
  EXPECT_EQ(mark.position, (TPoint{150, 100}));
  mark.MoveBy(20, -30);
  EXPECT_EQ(mark.position, (TPoint{170, 100}));
  free.MoveBy(0, 50);
  EXPECT_EQ(free.position, (TPoint{150, 150}));

  // Rotation does not snap.
  mark.StoreRotationOrigin();
  // cos 0 and sin 1 make a quarter turn about (100, 100): the offset (70, 0) becomes (0, 70), so
  // the mark lands at (100, 170), off its segment.
  mark.RotateFromOrigin(100, 100, 0.0, 1.0);
  EXPECT_EQ(mark.position, (TPoint{100, 170}));
}

TEST_F(Point, MarksBelongToAndFollowTheirSegment) {
  FakeHost host;
  TSegment a(1, host, 1, {0, 100}, {300, 100});
  TSegment b(1, host, 1, {0, 200}, {300, 200});
  TPointG mark({10, 100}, &a, host, 2);
  TPointG free({10, 10}, nullptr, host, 2);
  // For a mark, a null argument matches, and so does its own segment; a free point matches
  // nothing, null included.
  EXPECT_TRUE(mark.BelongsToSegment(nullptr));
  EXPECT_TRUE(mark.BelongsToSegment(&a));
  EXPECT_FALSE(mark.BelongsToSegment(&b));
  EXPECT_FALSE(free.BelongsToSegment(nullptr));
  EXPECT_FALSE(free.BelongsToSegment(&a));

  // The selection is copied only from the point's own segment. Another segment, or any segment for
  // a free point, leaves it unselected.
  mark.FollowSegmentSelection(b, true);
  free.FollowSegmentSelection(a, true);
  EXPECT_FALSE(mark.selected);
  EXPECT_FALSE(free.selected);
  mark.FollowSegmentSelection(a, true);
  EXPECT_TRUE(mark.selected);
  // A deselection is followed too, so the mark tracks its segment both ways.
  mark.FollowSegmentSelection(a, false);
  EXPECT_FALSE(mark.selected);
}

TEST_F(Point, MirrorAndQuarterTurnMoveThePosition) {
  FakeHost host;
  TPointG p({10, 20}, nullptr, host, 2);
  // Mirror 1 reflects x about 200, so 10 becomes 2 * 200 - 10 = 390. Mirror 2 reflects y about
  // 100, so 20 becomes 180. Applying either one twice restores the point.
  p.Mirror(1, 200, 100);
  EXPECT_EQ(p.position, (TPoint{390, 20}));
  p.Mirror(1, 200, 100);
  EXPECT_EQ(p.position, (TPoint{10, 20}));
  p.Mirror(2, 200, 100);
  EXPECT_EQ(p.position, (TPoint{10, 180}));
  p.Mirror(2, 200, 100);
  EXPECT_EQ(p.position, (TPoint{10, 20}));
  // Here the true turn maps (x, y) to (y, 400 - x), taking (10, 20) to (20, 390). The false turn
  // with the sizes swapped maps (x, y) to (400 - y, x), which brings it back to (10, 20).
  p.QuarterTurn(true, 400, 300);
  EXPECT_EQ(p.position, (TPoint{20, 390}));
  p.QuarterTurn(false, 300, 400);
  EXPECT_EQ(p.position, (TPoint{10, 20}));
}

TEST_F(Point, DrawScaledUsesOwnColourAndTheSmallCross) {
  FakeHost host;
  TPointG p({100, 100}, nullptr, host, 1);
  // The point is selected, yet the copy is drawn in the point's own red.
  p.SetSelected(true);
  platform::Bitmap page(300, 300);
  platform::Canvas target(page);
  p.DrawScaled(target, 1.4);  // pen width round(1.4) = 1
  // (98, 98)-(102, 102) scaled: (137, 137) to (143, 143), and (137, 143) to (143, 137).
  EXPECT_EQ(page.pixel(137, 137), clRed);
  // Scaled coordinates round to the nearest pixel: 98 * 1.4 = 137.2 gives 137 and 102 * 1.4 =
  // 142.8 gives 143. The end pixel is left out, so 142 is the last red one.
  EXPECT_EQ(page.pixel(142, 142), clRed);
  EXPECT_EQ(page.pixel(143, 143), clWhite);
  EXPECT_EQ(page.pixel(137, 143), clRed);
  EXPECT_EQ(page.pixel(136, 136), clWhite);

  // A mark: its tick from (100, 40) to (100, 60), scaled.
  TSegment seg(1, host, 1, {0, 50}, {200, 50});
  TPointG mark({100, 50}, &seg, host, 1);
  platform::Bitmap page2(300, 300);
  platform::Canvas target2(page2);
  mark.DrawScaled(target2, 1.4);
  // The tick scales the same way: x 100 * 1.4 = 140, and y 40 to 60 becomes 56 to 84, with 84 left
  // out.
  EXPECT_EQ(page2.pixel(140, 56), clRed);
  EXPECT_EQ(page2.pixel(140, 83), clRed);
  EXPECT_EQ(page2.pixel(140, 84), clWhite);
  EXPECT_EQ(page2.pixel(140, 55), clWhite);

  // An invisible point draws nothing on the target.
  p.visible = false;
  platform::Bitmap blank(300, 300);
  platform::Canvas other(blank);
  p.DrawScaled(other, 1.4);
  EXPECT_EQ(blank.pixel(140, 140), clWhite);
}

namespace {

constexpr TColor kColour = 0x00123456;

// Up to the position: visible, colour, width 3, (150, 120).
Bytes& Head(Bytes& b, uint16_t version) {
  return b.u16(version).u8(1).i32(int32_t(kColour)).u8(3).i32(150).i32(120);
}
// The current record is version 2. After the head it holds the segment id (0 for a free point) and
// a count-prefixed list of group entries.
std::vector<uint8_t> Current(int32_t id, std::vector<int32_t> groups) {
  Bytes b;
  Head(b, 2).i32(id).i32(int32_t(groups.size()));
  for (int32_t g : groups) b.i32(g);
  return b.b;
}

}  // namespace

TEST_F(Point, EveryVersionReadsAndWritesBackAsCurrent) {
  FakeHost host;
  TSegment seg(1, host, 1, {0, 100}, {300, 100});
  seg.id = 77;
  // Registering 77 with the host lets CreateFromStream resolve a stored id of 77 to this segment.
  host.segments = {{77, &seg}};

  Bytes v0, v1, v2;
  Head(v0, 0);
  Head(v1, 1).i32(77);
  Head(v2, 2).i32(77).i32(2).i32(3).i32(5);
  struct Case {
    const char* name;
    std::vector<uint8_t> record, written;
    TSegment* segment;
    std::vector<int32_t> groups;
  };
  // Version 0 has no id, version 1 adds the id, and version 2 adds the groups. Each one is written
  // back as version 2, with a missing id written as 0.
  const Case cases[] = {
      {"v0: a free point", v0.b, Current(0, {}), nullptr, {}},
      {"v1: a mark, not snapped", v1.b, Current(77, {}), &seg, {}},
      {"v2", v2.b, Current(77, {3, 5}), &seg, {3, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rendering clears the panel's pending repaint, so afterwards it holds only what reading
    // invalidated, which is the new point's bounds.
    host.panel.render();
    platform::MemoryStream in(c.record);
    auto p = TPointG::CreateFromStream(in, host);
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_TRUE(p->visible);
    EXPECT_EQ(p->color, kColour);
    EXPECT_EQ(p->width, 3);
    // The mark keeps (150, 120) although its segment lies at y = 100, so reading does not project
    // the point onto the segment.
    EXPECT_EQ(p->position, (TPoint{150, 120}));
    EXPECT_EQ(p->segment, c.segment);
    EXPECT_EQ(p->Entries(), c.groups);
    EXPECT_EQ(p->moveState, msNone);
    EXPECT_EQ(host.panel.pendingRect(), p->GetBounds());

    platform::MemoryStream out;
    p->SaveToStream(out);
    EXPECT_EQ(out.bytes(), c.written);

    // Every shorter prefix, down to the empty record, must throw StreamError rather than return a
    // partly read point.
    for (size_t n = 0; n < c.record.size(); ++n) {
      platform::MemoryStream cut(std::vector<uint8_t>(c.record.begin(), c.record.begin() + n));
      EXPECT_THROW(TPointG::CreateFromStream(cut, host), platform::StreamError) << "cut at " << n;
    }
  }
}

TEST_F(Point, OnlyAPositiveIdOfAnExistingSegmentMakesAMark) {
  FakeHost host;
  TSegment seg(1, host, 1, {0, 100}, {300, 100});
  // The host would answer these ids, but only positive ones are looked up.
  host.segments = {{77, &seg}, {0, &seg}, {-4, &seg}};
  struct Case {
    int32_t id;
    bool mark;
  };
  // 99 has no entry in host.segments, and like 0 and -4 it yields a free point.
  for (const Case& c : {Case{77, true}, Case{99, false}, Case{0, false}, Case{-4, false}}) {
    Bytes b;
    Head(b, 2).i32(c.id).i32(0);
    platform::MemoryStream in(b.b);
    auto p = TPointG::CreateFromStream(in, host);
    EXPECT_EQ(p->segment, c.mark ? &seg : nullptr) << c.id;
  }
}
