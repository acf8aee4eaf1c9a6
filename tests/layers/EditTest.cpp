/*
 * Exercises editing on a page of three layers: selecting by click, grouping, marks (points tied to
 * a segment), deleting and what the change recorder is told, fitting and merging segments,
 * grabbing the background, mirroring, moving, turning strokes into segments and arcs, placing
 * points and labels, painting and content bounds. The fixture makes the middle layer the only
 * active one and installs a Recorder. Its helpers push objects straight into that layer's lists,
 * so they bypass the recorder. Calls go through the first layer, and the tests check that they act
 * on the active one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Surface.h"
#include "sheet/layers/uChangeRecorder.h"
#include "sheet/layers/uPages.h"
#include "sheet/layers/uSettings.h"
#include "sheet/objects/ucalcul.h"

using platform::Surface;
using platform::TColor;
using platform::TPoint;

namespace {

constexpr TColor kBlue = 0xFF0000;

// What the journal would be told: each deletion with its list position, and the segment id a
// point's record carries.
struct Recorder : TChangeRecorder {
  // One recorded change: its kind, the list index it was reported at, and the segment id read from
  // a deleted point's record, or -1 for any other kind.
  struct Entry {
    uint8_t kind;
    int32_t index;
    int32_t markedId;
  };
  std::vector<Entry> entries;
  // For kind 7 the point is still at Points[LastDeletedIndex], so the recorder is told before the
  // point leaves the list. Its saved record is read at byte offset 16 as a 32-bit value, which the
  // tests compare with the segment's id.
  void RecordChange(uint8_t kind, TPage& layer) override {
    int32_t id = -1;
    if (kind == 7) {
      platform::MemoryStream s;
      layer.Points[size_t(layer.LastDeletedIndex)]->SaveToStream(s);
      s.seek(16);
      id = s.readI32();
    }
    entries.push_back({kind, layer.LastDeletedIndex, id});
  }
};

// Three layers on a panel, the page at (20, 30); the middle layer is active.
struct Editing : ::testing::Test {
  Surface panel{900, 1200, 0xFFDDDD};
  TPage* first = nullptr;
  TPage* active = nullptr;
  Recorder recorder;

  void SetUp() override {
    // DragDropEnabled is global, and one test turns it off, so it is set again before each test.
    DragDropEnabled = true;
    first = TPage::Create(nullptr, &panel);
    first->SetBounds(20, 30, 794, 1123);
    first->AddLayer();
    first->AddLayer();
    // Layer 1 is first->Next, so active is the middle layer.
    first->ActivateOnly(1);
    active = first->Next;
    SetChangeRecorder(&recorder);
  }
  // The recorder is unhooked before the layers are freed.
  void TearDown() override {
    SetChangeRecorder(nullptr);
    first->freeAll();
  }
  TSegment* segment(TPoint a, TPoint b, uint8_t width = 2) {
    active->Segments.push_back(std::make_unique<TSegment>(1, *active, width, a, b));
    return active->Segments.back().get();
  }
  // SnapToSegment moves the point onto its segment. For example, (150, 120) on the segment from
  // (100, 100) to (300, 100) lands at (150, 100).
  TPointG* mark(TSegment* s, TPoint at) {
    active->Points.push_back(std::make_unique<TPointG>(at, s, *active, 2));
    active->Points.back()->SnapToSegment();
    return active->Points.back().get();
  }
  TArc* arc(TPoint centre, int r) {
    active->Arcs.push_back(std::make_unique<TArc>(1, *active, 2, TPoint{-1, 0},
                                                  TPoint{centre.x + r, centre.y}, centre, true));
    return active->Arcs.back().get();
  }
  // HitSelect reports the hit object's group through g. A positive group is then selected whole,
  // and it is returned so tests can compare it.
  int32_t click(int x, int y, bool shift = false) {
    int32_t g = 0;
    first->HitSelect(x, y, shift, g);
    if (g > 0) first->SelectGroup(g);
    return g;
  }
  // Adds the page origin (20, 30) set in SetUp to turn page coordinates into panel pixels.
  TColor pagePixel(int x, int y) {
    panel.render();
    return panel.image().pixel(x + 20, y + 30);
  }
};

// A shift-click on empty paper keeps the selection, while a plain click there clears it.
TEST_F(Editing, PlainClickOnPaperDeselectsAndShiftKeeps) {
  TSegment* s = segment({100, 100}, {300, 100});
  click(200, 100);
  EXPECT_TRUE(s->Selected());
  click(500, 500, /*shift=*/true);
  EXPECT_TRUE(s->Selected());
  click(500, 500);
  EXPECT_FALSE(s->Selected());
  EXPECT_FALSE(first->HasSelection());
}

// One click at the crossing selects both segments under it. The arc, radius 50 around (600, 600),
// has its top at (600, 550), so a click at y 552 is taken as hitting it.
TEST_F(Editing, ClickSelectsTheGroupAndEverythingUnderThePointer) {
  TSegment* a = segment({100, 100}, {300, 100});
  TSegment* b = segment({200, 50}, {200, 150});  // crosses a at (200, 100)
  TArc* c = arc({600, 600}, 50);
  click(200, 100);
  EXPECT_TRUE(a->Selected());
  EXPECT_TRUE(b->Selected());
  EXPECT_FALSE(c->Selected());

  click(100, 100, true);
  click(600, 552, true);
  first->Group();  // a, b and the arc
  const int32_t g = first->SelectionGroup();
  EXPECT_EQ(g, 1);
  // The selection is cleared on both the first layer and the active one before clicking the
  // grouped arc.
  first->SelectAll(false);
  active->SelectAll(false);
  EXPECT_EQ(click(600, 552), g);
  EXPECT_TRUE(a->Selected() && b->Selected() && c->Selected());
}

// Grouping pushes a new group number onto each selected object. Grouping a selection that is
// already exactly one group adds nothing. Ungrouping pops the top number, so a goes back to 1, c
// to 0, and 2 is free again.
TEST_F(Editing, GroupingNestsAndUngroupingRestores) {
  TSegment* a = segment({100, 100}, {300, 100});
  TSegment* b = segment({100, 200}, {300, 200});
  TSegment* c = segment({100, 300}, {300, 300});
  a->SetSelected(true);
  b->SetSelected(true);
  first->Group();
  ASSERT_EQ(first->SelectionGroup(), 1);
  first->Group();  // already exactly one group: nothing
  EXPECT_EQ(a->Entries(), (std::vector<int32_t>{1}));

  c->SetSelected(true);
  EXPECT_EQ(first->SelectionGroup(), 0);
  first->Group();
  EXPECT_EQ(first->SelectionGroup(), 2);
  EXPECT_EQ(a->Entries(), (std::vector<int32_t>{1, 2}));
  first->Ungroup(first->SelectionGroup());
  EXPECT_EQ(a->CurrentGroup(), 1);
  EXPECT_EQ(c->CurrentGroup(), 0);
  EXPECT_EQ(first->FreeGroupNumber(), 2);
}

// Selecting a segment selects its marks too, yet the three count as one selection. SelectionGroup
// stays 0 until every selected object, marks included, carries group 4.
TEST_F(Editing, MarksFollowTheirSegmentAndCountOnlyInTheGroupQuery) {
  TSegment* s = segment({100, 100}, {300, 100});
  TPointG* m1 = mark(s, {150, 120});
  TPointG* m2 = mark(s, {250, 80});
  EXPECT_EQ(m1->position, (TPoint{150, 100}));
  s->PushGroup(4);
  m1->PushGroup(4);
  s->SetSelected(true);
  EXPECT_TRUE(m1->Selected() && m2->Selected());
  EXPECT_TRUE(first->HasSelection());
  EXPECT_FALSE(first->HasMultipleSelection());
  EXPECT_EQ(first->SelectionGroup(), 0);  // m2 is not in group 4
  m2->PushGroup(4);
  EXPECT_EQ(first->SelectionGroup(), 4);
  EXPECT_TRUE(first->SegmentHasTwoMarks());
}

// Segments are [other, s] and points are [free, mark, mark]. The segment is reported as kind 6 at
// index 1. Each mark is then reported as kind 7 at index 1, because the second mark moves down to
// index 1 once the first has gone. The free point stays.
TEST_F(Editing, DeletingASegmentDeletesItsMarksAfterItWithTheirPositions) {
  segment({10, 500}, {90, 500});
  TSegment* s = segment({100, 100}, {300, 100});
  const int32_t id = s->id;
  active->Points.push_back(std::make_unique<TPointG>(TPoint{5, 5}, nullptr, *active, 2));
  mark(s, {150, 100});
  mark(s, {250, 100});
  s->SetSelected(true);
  first->DeleteSelection();

  ASSERT_EQ(recorder.entries.size(), 3u);
  EXPECT_EQ(recorder.entries[0].kind, 6);
  EXPECT_EQ(recorder.entries[0].index, 1);
  EXPECT_EQ(recorder.entries[1].kind, 7);
  EXPECT_EQ(recorder.entries[1].index, 1);
  EXPECT_EQ(recorder.entries[1].markedId, id);
  EXPECT_EQ(recorder.entries[2].index, 1);
  EXPECT_EQ(recorder.entries[2].markedId, id);
  EXPECT_EQ(active->Segments.size(), 1u);
  ASSERT_EQ(active->Points.size(), 1u);
  EXPECT_EQ(active->Points[0]->segment, nullptr);
}

// A mark taken out of the selection survives its segment's deletion as a free point.
TEST_F(Editing, AMarkLeftBehindByItsSegmentBecomesAFreePoint) {
  TSegment* s = segment({100, 100}, {300, 100});
  TPointG* m = mark(s, {150, 100});
  const int32_t id = s->id;
  s->SetSelected(true);
  m->SetSelected(false);  // Shift-click took the mark out of the selection
  first->DeleteSelection();
  ASSERT_EQ(active->Points.size(), 1u);
  EXPECT_EQ(m->segment, nullptr);
  // It still names the segment, so that undoing the deletion makes it a mark again.
  EXPECT_EQ(m->PendingSegmentId(), id);
}

// Of the marks at x 105, 100 and 112, the farthest pair is 100 and 112, so the segment shrinks to
// exactly those ends.
TEST_F(Editing, FitSegmentToMarksTakesTheFarthestPair) {
  TSegment* s = segment({100, 100}, {300, 100});
  mark(s, {105, 100});
  mark(s, {100, 100});
  mark(s, {112, 100});
  s->SetSelected(true);
  first->FitSegmentToMarks();
  EXPECT_EQ(s->P1, (TPoint{100, 100}));
  EXPECT_EQ(s->P2, (TPoint{112, 100}));
}

// a and b share (200, 150) and have the same slope (50 over 100), so a is stretched to (300, 200),
// b is removed, and b's mark now names a. c and d have the same slope but lie 20 apart, so they
// are refused.
TEST_F(Editing, MergesTouchingCollinearSegmentsOnly) {
  TSegment* a = segment({100, 100}, {200, 150});
  TSegment* b = segment({200, 150}, {300, 200});
  TPointG* m = mark(b, {250, 175});
  a->SetSelected(true);
  b->SetSelected(true);
  ASSERT_TRUE(first->CanMergeSegments());
  first->MergeSegments();
  ASSERT_EQ(active->Segments.size(), 1u);
  EXPECT_EQ(a->P1, (TPoint{100, 100}));
  EXPECT_EQ(a->P2, (TPoint{300, 200}));
  EXPECT_EQ(m->segment, a);

  TSegment* c = segment({100, 300}, {200, 350});
  TSegment* d = segment({100, 320}, {200, 370});  // parallel, apart
  first->SelectAll(false);
  active->SelectAll(false);
  c->SetSelected(true);
  d->SetSelected(true);
  EXPECT_FALSE(first->CanMergeSegments());
}

// The 50 by 50 bitmap sits at (200, 300). (205, 305) is a white pixel inside it, and (210, 310) is
// the black pixel (10, 10). A grab attempt on white afterwards leaves the background out of the
// next move, so its left stays 207.
TEST_F(Editing, BackgroundIsGrabbedOnlyOnANonWhitePixel) {
  active->Background = std::make_unique<platform::Bitmap>(50, 50, platform::clWhite);
  active->Background->setPixel(10, 10, platform::clBlack);
  active->BackgroundLeft = 200;
  active->BackgroundTop = 300;
  EXPECT_FALSE(first->GrabBackground(205, 305));  // white
  EXPECT_FALSE(first->GrabBackground(10, 10));    // outside
  ASSERT_TRUE(first->GrabBackground(210, 310));
  first->MoveSelection(7, -3);
  EXPECT_EQ(active->BackgroundLeft, 207);
  EXPECT_EQ(active->BackgroundTop, 297);
  first->GrabBackground(205, 305);
  first->MoveSelection(7, -3);
  EXPECT_EQ(active->BackgroundLeft, 207);
}

// Each axis is mirrored once, with the expected P1 checked, then mirrored again. The second pass
// must restore the segment, the arc centre and the free point exactly.
TEST_F(Editing, MirrorTwiceRestores) {
  TSegment* s = segment({100, 120}, {300, 170});
  TArc* c = arc({500, 600}, 40);
  TPointG* p = mark(nullptr, {50, 60});
  for (TObjetGraphique* o : std::initializer_list<TObjetGraphique*>{s, c, p}) o->SetSelected(true);
  for (int axis : {1, 2}) {
    active->MirrorSelection(axis);
    EXPECT_EQ(s->P1, (TPoint{axis == 1 ? 694 : 100, axis == 1 ? 120 : 1002}));
    active->MirrorSelection(axis);
    EXPECT_EQ(s->P1, (TPoint{100, 120}));
    EXPECT_EQ(c->centre, (TPoint{500, 600}));
    EXPECT_EQ(p->position, (TPoint{50, 60}));
  }
}

// Ten steps of (3, -2) after (1, 1) add up to (31, -19): P1 (100, 100) ends at (131, 81) and t's
// P2 (300, 200) at (331, 181). Once deselected, the moved segment is drawn in red at its new y.
TEST_F(Editing, ADragInStepsEndsWhereOneMoveEnds) {
  TSegment* s = segment({100, 100}, {300, 100});
  TSegment* t = segment({100, 200}, {300, 200});
  s->SetSelected(true);
  t->SetSelected(true);
  // Every step moves, the first one and those before a repaint too.
  first->MoveSelection(1, 1);
  EXPECT_EQ(s->P1, (TPoint{101, 101}));
  panel.render();
  for (int i = 0; i < 10; ++i) first->MoveSelection(3, -2);
  first->EndMove();
  EXPECT_EQ(s->P1, (TPoint{131, 81}));
  EXPECT_EQ(t->P2, (TPoint{331, 181}));
  EXPECT_EQ(s->moveState, msSelected);
  first->SelectAll(false);
  active->SelectAll(false);
  EXPECT_EQ(pagePixel(200, 81), platform::clRed);
}

// The stroke wobbles by one pixel at every x that is a multiple of 20 and is still taken as one
// segment starting at (100, 400) in the stroke's colour.
TEST_F(Editing, StrokesBecomeSegmentsAndArcsOnTheActiveLayer) {
  first->StartCurve({100, 400}, 3, kBlue);
  for (int x = 110; x <= 300; x += 10) first->ExtendCurve({x, 400 + (x % 20 == 0 ? 1 : 0)});
  EXPECT_EQ(active->Curves.size(), 1u);
  EXPECT_TRUE(first->CurveToSegment());
  EXPECT_TRUE(active->Curves.empty());
  ASSERT_EQ(active->Segments.size(), 1u);
  EXPECT_EQ(active->Segments[0]->P1, (TPoint{100, 400}));
  EXPECT_EQ(active->Segments[0]->Color(), kBlue);

  // Points every 5 degrees at radius 60 around needle, from 5 to 90 degrees, starting at (560,
  // 500). They are fitted to an arc centred on needle.
  const TPoint needle{500, 500};
  first->StartCurve({560, 500}, 2, kBlue);
  for (int deg = 5; deg <= 90; deg += 5) {
    const double a = deg * 3.14159265358979 / 180;
    first->ExtendCurveArc({500 + Nearest(60 * std::cos(a)), 500 - Nearest(60 * std::sin(a))},
                          needle);
  }
  EXPECT_TRUE(first->CurveToArc(needle));
  ASSERT_EQ(active->Arcs.size(), 1u);
  EXPECT_EQ(active->Arcs[0]->centre, needle);
  EXPECT_NEAR(active->Arcs[0]->radius, 60, 0.5);

  // A failed recognition makes nothing and still removes the stroke.
  first->StartCurve({0, 0}, 2, kBlue);
  EXPECT_FALSE(first->CurveToSegment());
  EXPECT_TRUE(active->Curves.empty());

  active->SelectAll(false);
  EXPECT_EQ(pagePixel(200, 400), kBlue);
  // The segment landed on first->Next, the active layer, and the first layer stays empty.
  EXPECT_EQ(first->Next->Segments.size(), 1u);
  EXPECT_TRUE(first->Segments.empty());  // only the active layer acts
}

// With a segment selected, AddMark snaps (200, 130) onto it at (200, 100). The new mark is
// selected and is one pixel wider than PointSize.
TEST_F(Editing, PlacedPointsMarksAndLabelsFollowTheDragOption) {
  TSegment* s = segment({100, 100}, {300, 100});
  s->SetSelected(true);
  first->AddMark({200, 130});
  ASSERT_EQ(active->Points.size(), 1u);
  EXPECT_EQ(active->Points[0]->segment, s);
  EXPECT_EQ(active->Points[0]->position, (TPoint{200, 100}));
  EXPECT_TRUE(active->Points[0]->Selected());
  EXPECT_EQ(active->Points[0]->Width(), PointSize + 1);

  DragDropEnabled = false;
  first->PlacePoint({50, 50});
  EXPECT_FALSE(active->Points[1]->Selected());
  first->AddLabel({60, 70}, "AB", platform::Font{});
  ASSERT_EQ(active->Labels.size(), 1u);
  EXPECT_FALSE(active->Labels[0]->Selected());
  EXPECT_TRUE(active->Labels[0]->LayerActive());
  // 80 equals the given x of 60 plus the page's left of 20.
  EXPECT_EQ(active->Labels[0]->left(), 80);
}

// With no active layer, every query reports nothing, and the edit calls neither change the layer
// nor tell the recorder anything.
TEST_F(Editing, WithoutAnActiveLayerNothingActsAndNothingIsSelected) {
  TSegment* s = segment({100, 100}, {300, 100});
  s->SetSelected(true);
  active->SetActive(false);
  EXPECT_EQ(first->ActiveLayer(), nullptr);
  EXPECT_FALSE(first->HasSelection());
  EXPECT_FALSE(first->HasMultipleSelection());
  EXPECT_FALSE(first->HasObjects());
  EXPECT_EQ(first->SelectionGroup(), 0);
  first->StartCurve({1, 1}, 1, 0);
  first->DeleteSelection();
  EXPECT_EQ(active->Segments.size(), 1u);
  EXPECT_TRUE(recorder.entries.empty());
}

// At scale 2.0, the layers' lines at y 10, 20 and 30 fall on picture rows 20, 40 and 60, with x 50
// at column 100. Only the hidden middle layer's row stays white.
TEST_F(Editing, PaintToSkipsHiddenLayersButPaintsTheOnesAfter) {
  first->Segments.push_back(
      std::make_unique<TSegment>(1, *first, 3, TPoint{10, 10}, TPoint{90, 10}));
  segment({10, 20}, {90, 20}, 3);
  TPage* third = first->LayerAt(2);
  third->Segments.push_back(
      std::make_unique<TSegment>(1, *third, 3, TPoint{10, 30}, TPoint{90, 30}));
  active->SetVisible(false);
  platform::Bitmap picture(200, 100, platform::clWhite);
  platform::Canvas c(picture);
  first->PaintTo(c, 2.0);
  EXPECT_EQ(picture.pixel(100, 20), platform::clRed);
  EXPECT_EQ(picture.pixel(100, 40), platform::clWhite);
  EXPECT_EQ(picture.pixel(100, 60), platform::clRed);
}

// An empty page gives an inverted rectangle (Left > Right). Left and top 86 are the segment's ends
// less 14. Right and bottom 556 come from the third layer's arc of radius 50 around (500, 500).
// Neither is shifted by the page origin.
TEST_F(Editing, ContentBoundsCoverEveryLayerInLayerCoordinates) {
  platform::TRect none = first->ContentBounds();
  EXPECT_GT(none.Left, none.Right);
  segment({100, 100}, {300, 100});
  TPage* third = first->LayerAt(2);
  third->Arcs.push_back(std::make_unique<TArc>(1, *third, 2, TPoint{-1, 0}, TPoint{550, 500},
                                               TPoint{500, 500}, true));
  const platform::TRect r = first->ContentBounds();
  EXPECT_EQ(r, (platform::TRect{86, 86, 556, 556}));
}

}  // namespace
