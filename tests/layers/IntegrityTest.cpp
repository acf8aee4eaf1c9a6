// A drawing never changes by itself: whatever the order in which it was drawn, deleted,
// undone, redone, imported and saved, it reopens as it was. Each test is a pupil's sequence.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/Streams.h"
#include "platform/Surface.h"
#include "sheet/layers/uJournal.h"
#include "sheet/layers/uPages.h"
#include "sheet/layers/uSauve.h"
#include "sheet/layers/uSettings.h"
#include "tests/support/Bytes.h"
#include "tests/support/TempDir.h"

using platform::MemoryStream;
using platform::Surface;
using platform::TPoint;
namespace fs = std::filesystem;

namespace {

// What a pupil sees of a layer: segments by their ends, and every point with the ends of the
// segment it marks (none for a free point).
struct Seen {
  std::vector<std::pair<TPoint, TPoint>> segments;
  std::vector<std::pair<TPoint, std::vector<TPoint>>> points;
  std::vector<bool> arcsFull;
  friend bool operator==(const Seen&, const Seen&) = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
  os << s.segments.size() << " segments, points:";
  for (const auto& [p, seg] : s.points) {
    os << " (" << p.x << "," << p.y << ")";
    if (!seg.empty())
      os << " on (" << seg[0].x << "," << seg[0].y << ")-(" << seg[1].x << "," << seg[1].y << ")";
  }
  return os;
}

// Two layers on a page centred in the work area, the first active, with the journal
// installed as the sheet does.
struct Integrity : ::testing::Test {
  TempDir dir{"integrity"};
  Surface panel{900, 1200, 0xFFFFFF};
  TPage* first = nullptr;
  TJournal journal{dir.path, [this]() -> TPage*& { return first; }};

  void SetUp() override {
    first = fresh();
    journal.OpenJournal();
    SetChangeRecorder(&journal);
  }
  void TearDown() override {
    SetChangeRecorder(nullptr);
    journal.CloseJournal();
    first->freeAll();
  }
  TPage* fresh() {
    TPage* p = TPage::Create(nullptr, &panel);
    p->SetBounds(40, 25, 794, 1123);
    p->AddLayer();
    p->ActivateOnly(0);
    return p;
  }
  TPage* active() { return first->ActiveLayer(); }

  // A pencil stroke along the ruler, recorded as the sheet records it.
  TSegment* rule(std::vector<TPoint> pts) {
    first->StartCurve(pts[0], 2, platform::TColor(0xFF0000));
    for (size_t i = 1; i < pts.size(); ++i) first->ExtendCurve(pts[i]);
    if (!first->CurveToSegment()) return nullptr;
    journal.RecordChange(journal_kind::ObjectAdded + 1, *active());
    return active()->Segments.back().get();
  }
  void select(TObjetGraphique& o) {
    active()->SelectAll(false);
    o.SetSelected(true);
  }
  void mark(TSegment& s, TPoint p) {
    select(s);
    first->AddMark(p);
    active()->SelectAll(false);
  }
  void erase(TObjetGraphique& o) {
    select(o);
    first->DeleteSelection();
  }
  std::vector<uint8_t> save() {
    MemoryStream out;
    WriteBlockFile(out, *first, TBlockDocument{});
    journal.ClearJournal();
    return out.bytes();
  }
  void open(const std::vector<uint8_t>& bytes) {
    first->freeAll();
    first = TPage::Create(nullptr, &panel);
    first->SetBounds(40, 25, 794, 1123);
    MemoryStream in(bytes);
    TBlockDocument doc;
    ReadBlockFile(in, *first, doc);
    first->ActivateFirstAvailable();
    journal.ClearJournal();
  }
  std::vector<Seen> seen() {
    std::vector<Seen> all;
    for (TPage* l = first; l; l = l->Next) {
      Seen s;
      for (auto& seg : l->Segments) s.segments.emplace_back(seg->P1, seg->P2);
      for (auto& p : l->Points) {
        std::vector<TPoint> on;
        if (p->segment) {
          // A mark's segment is one of its own layer's, never a freed one.
          EXPECT_TRUE(std::any_of(l->Segments.begin(), l->Segments.end(),
                                  [&](const auto& x) { return x.get() == p->segment; }));
          on = {p->segment->P1, p->segment->P2};
        }
        s.points.emplace_back(p->position, on);
      }
      for (auto& a : l->Arcs) s.arcsFull.push_back(a->full);
      all.push_back(s);
    }
    return all;
  }
  void expectUniqueIds() {
    std::set<int32_t> ids;
    for (TPage* l = first; l; l = l->Next)
      for (auto& s : l->Segments) {
        EXPECT_TRUE(ids.insert(s->id).second) << "id " << s->id << " repeats";
        EXPECT_LE(s->id, LastSegmentId);
      }
  }
};

TEST_F(Integrity, AMarkOnASegmentDrawnAfterAnUndoStaysOnIt) {
  TSegment* a = rule({{100, 100}, {300, 100}});
  rule({{100, 200}, {300, 200}});
  rule({{100, 300}, {300, 300}});
  erase(*a);
  journal.Undo();
  TSegment* d = rule({{100, 400}, {300, 400}});
  mark(*d, {150, 400});
  expectUniqueIds();
  const auto before = seen();
  ASSERT_EQ(before[0].points.size(), 1u);
  ASSERT_EQ(before[0].points[0].second, (std::vector<TPoint>{{100, 400}, {300, 400}}));
  open(save());
  EXPECT_EQ(seen(), before);
  expectUniqueIds();
}

TEST_F(Integrity, UndoingTheDeletionOfAMarkedSegmentBringsItsMarksBack) {
  TSegment* s = rule({{100, 100}, {300, 100}});
  mark(*s, {150, 100});
  mark(*s, {250, 100});
  const auto drawn = seen();
  erase(*s);  // its marks are selected with it and go too
  EXPECT_TRUE(active()->Points.empty());
  journal.Undo();
  journal.Undo();
  journal.Undo();
  EXPECT_EQ(seen(), drawn);
  // Redone and undone again, and through a save.
  while (journal.CanRedo()) journal.Redo();
  EXPECT_TRUE(active()->Segments.empty());
  EXPECT_TRUE(active()->Points.empty());
  while (journal.CanUndo() && active()->Segments.empty()) journal.Undo();
  EXPECT_EQ(seen(), drawn);
  open(save());
  EXPECT_EQ(seen(), drawn);
}

TEST_F(Integrity, MarksAddedAfterTheirSegmentFollowItsUndoAndRedo) {
  TSegment* s = rule({{100, 100}, {300, 100}});
  mark(*s, {150, 100});  // not recorded: marks are not
  journal.Undo();
  ASSERT_TRUE(active()->Segments.empty());
  ASSERT_EQ(active()->Points.size(), 1u);
  EXPECT_EQ(active()->Points[0]->segment, nullptr);
  // Saved meanwhile, the point is a free point in the file.
  const std::vector<uint8_t> file = save();
  journal.Redo();  // nothing to redo after a save
  open(file);
  EXPECT_EQ(active()->Points[0]->segment, nullptr);
  EXPECT_EQ(active()->Points[0]->PendingSegmentId(), 0);

  // Without the save, the redo makes it a mark again.
  TSegment* t = rule({{100, 500}, {300, 500}});
  mark(*t, {200, 500});
  const auto withT = seen();
  journal.Undo();
  journal.Redo();
  EXPECT_EQ(seen(), withT);
}

// A mark belongs to a segment of its own layer, whatever a file says.
TEST_F(Integrity, AMarkNamingAnotherLayersSegmentIsAFreePoint) {
  TSegment* s = rule({{100, 100}, {300, 100}});
  first->ActivateOnly(1);
  TPage* second = first->Next;
  second->Points.push_back(std::make_unique<TPointG>(TPoint{150, 100}, nullptr, *second, 2));
  // Written as a file whose second layer names the first layer's segment.
  MemoryStream out;
  WriteBlockFile(out, *first, TBlockDocument{});
  std::vector<uint8_t> bytes = out.bytes();
  {
    MemoryStream rec;
    second->Points[0]->SaveToStream(rec);
    auto at = std::search(bytes.begin(), bytes.end(), rec.bytes().begin(), rec.bytes().end());
    ASSERT_NE(at, bytes.end());
    const std::vector<uint8_t> id = Bytes().i32(s->id).b;
    std::copy(id.begin(), id.end(), at + 16);
  }
  open(bytes);
  second = first->Next;
  ASSERT_EQ(second->Points.size(), 1u);
  EXPECT_EQ(second->Points[0]->segment, nullptr);
  // Deleting the first layer's segment leaves the point whole; saving reads nothing freed.
  first->ActivateOnly(0);
  erase(*first->Segments[0]);
  const auto after = seen();
  open(save());
  EXPECT_EQ(seen(), after);
}

TEST_F(Integrity, StrokesAtThePageEdgeBecomeTheirSegments) {
  struct Case {
    std::vector<TPoint> stroke;
    TPoint p1, p2;
  };
  const Case cases[] = {
      {{{0, 50}, {80, 51}, {160, 50}}, {0, 50}, {160, 50}},
      {{{120, 70}, {60, 71}, {0, 70}}, {0, 70}, {120, 70}},
      {{{-4, 90}, {100, 90}}, {-4, 90}, {100, 90}},
      {{{30, 0}, {31, 100}}, {30, 0}, {31, 100}},
      {{{-1, -1}, {-1, 60}}, {-1, -1}, {-1, 60}},
  };
  for (const Case& c : cases) {
    TSegment* s = rule(c.stroke);
    ASSERT_NE(s, nullptr) << c.p1.x << "," << c.p1.y;
    EXPECT_EQ(s->P1, c.p1);
    EXPECT_EQ(s->P2, c.p2);
    EXPECT_TRUE(active()->Curves.empty());
  }
  const auto drawn = seen();
  open(save());
  EXPECT_EQ(seen(), drawn);
}

TEST_F(Integrity, ArcsNearTheLeftEdgeStayArcsAndCirclesStayCircles) {
  const TPoint centre{10, 300};
  auto compass = [&](std::vector<TPoint> pts) {
    first->StartCurve(pts[0], 2, platform::TColor(0xFF0000));
    for (size_t i = 1; i < pts.size(); ++i) first->ExtendCurveArc(pts[i], centre);
    ASSERT_TRUE(first->CurveToArc(centre));
    journal.RecordChange(journal_kind::ObjectAdded + 3, *active());
  };
  // The upper half from the right to the left of the page.
  compass({{60, 300}, {45, 265}, {10, 250}, {-25, 265}, {-40, 300}});
  // A whole turn ending on the page.
  compass({{60, 300}, {10, 250}, {-40, 300}, {10, 350}, {60, 300}, {45, 265}});
  ASSERT_EQ(active()->Arcs.size(), 2u);
  EXPECT_FALSE(active()->Arcs[0]->full);
  EXPECT_EQ(active()->Arcs[0]->endPoint, (TPoint{-40, 300}));
  EXPECT_TRUE(active()->Arcs[1]->full);
  const auto drawn = seen();
  // Moved further left, each keeps its kind through a save.
  for (auto& a : active()->Arcs) a->MoveBy(-100, 0);
  open(save());
  EXPECT_EQ(seen()[0].arcsFull, drawn[0].arcsFull);
  EXPECT_EQ(active()->Arcs[0]->endPoint, (TPoint{-140, 300}));
}

TEST_F(Integrity, ALabelReadsBackAsTyped) {
  const std::string text = "∠ABC = 90°, π ≈ 3,14";
  first->AddLabel({100, 100}, text, platform::Font{"Arial", 12});
  journal.RecordChange(journal_kind::ObjectAdded + 4, *active());
  erase(*active()->Labels[0]);
  journal.Undo();
  ASSERT_EQ(active()->Labels.size(), 1u);
  EXPECT_EQ(active()->Labels[0]->Text(), text);
  open(save());
  ASSERT_EQ(active()->Labels.size(), 1u);
  EXPECT_EQ(active()->Labels[0]->Text(), text);
}

// The content's rectangle is in page coordinates wherever the page lies in the work area.
TEST_F(Integrity, ContentBoundsIsInPageCoordinates) {
  EXPECT_GT(first->ContentBounds().Left, first->ContentBounds().Right);  // nothing yet
  rule({{100, 100}, {300, 100}});
  first->ActivateOnly(1);
  rule({{50, 400}, {50, 600}});
  first->Next->AddLabel({500, 20}, "A", platform::Font{"Arial", 12});
  const TLibelle& label = *first->Next->Labels[0];
  // Segments reach 14 past their ends; the label is its own box.
  const platform::TRect want{36, 20, std::max(314, 500 + label.width()), 614};
  for (TPoint place : {TPoint{40, 25}, TPoint{0, 0}, TPoint{-30, 200}}) {
    first->SetBounds(place.x, place.y, 794, 1123);
    first->PlaceLabels();
    EXPECT_EQ(first->ContentBounds(), want) << place.x << "," << place.y;
  }
}

}  // namespace
