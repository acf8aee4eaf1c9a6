// What the surface shows after the editing operations is exactly the page painted afresh: no
// XOR over anti-aliased pixels, no white painted over neighbours, no copies left behind by a
// drag. Every delta of a drag is applied.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/Surface.h"
#include "sheet/layers/uPages.h"

using platform::Surface;
using platform::TColor;
using platform::TPoint;
using platform::TRect;

namespace {

// Distinct colours, so ink from one object differs from its neighbours' in a pixel comparison.
constexpr TColor kBlue = 0xFF0000, kGreen = 0x00A000, kOrange = 0x0080FF, kPurple = 0x800080;

// Six hex digits of a colour for failure messages.
std::string Hex(TColor c) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", unsigned(c));
  return text;
}

// Renders what is pending, then repaints everything and compares: the first pixel that
// differs is named. Pixels inside `skip` are not compared.
::testing::AssertionResult ShowsFreshPage(Surface& panel, const std::vector<TRect>& skip = {}) {
  // Renders first, so shown holds what the incremental repaints produced.
  panel.render();
  const platform::Bitmap shown = panel.image();
  // Marks the whole surface, so the second render paints everything from scratch.
  panel.invalidateAll();
  panel.render();
  const platform::Bitmap& fresh = panel.image();
  for (int y = 0; y < fresh.height(); ++y)
    for (int x = 0; x < fresh.width(); ++x) {
      if (shown.pixel(x, y) == fresh.pixel(x, y)) continue;
      bool skipped = false;
      // A differing pixel inside any skip rectangle is ignored.
      for (const TRect& r : skip) skipped = skipped || r.contains(x, y);
      if (skipped) continue;
      // Stops at the first differing pixel found in row order and reports both colours.
      return ::testing::AssertionFailure()
             << "panel pixel " << x << "," << y << " shows " << Hex(shown.pixel(x, y))
             << ", a fresh paint gives " << Hex(fresh.pixel(x, y));
    }
  return ::testing::AssertionSuccess();
}

// Two layers on a white panel, the page at (10, 20). The lower layer is active and holds
// overlapping segments, a curve, an arc, a circle, a free point, a mark and a label; the upper
// one a thick segment crossing them.
struct DragPage {
  Surface panel{320, 300, platform::clWhite};
  TPage* first = nullptr;
  TPage* upper = nullptr;
  TSegment* segA = nullptr;
  TSegment* segB = nullptr;
  TSegment* shortSeg = nullptr;
  TCourbeLibre* curve = nullptr;
  TArc* arc = nullptr;
  TArc* circle = nullptr;
  TPointG* point = nullptr;
  TPointG* mark = nullptr;
  TLibelle* label = nullptr;
  TSegment* crossing = nullptr;

  DragPage() {
    first = TPage::Create(nullptr, &panel);
    // Panel point = page point + (10, 20).
    first->SetBounds(10, 20, 280, 250);
    first->AddLayer();
    // The new layer is reached through first->Next.
    upper = first->Next;
    // The lower layer is active, so the operations act on its objects and the upper layer only
    // repaints over them.
    first->ActivateOnly(0);
    TPage& a = *first;
    segA = segment(a, {40, 40}, {200, 120}, 3, kBlue);
    segB = segment(a, {60, 140}, {220, 60}, 2, kGreen);
    // Only 12 by 6 pixels long, so arrowheads reach past its ends.
    shortSeg = segment(a, {150, 180}, {162, 186}, 2, platform::clRed);
    a.Curves.push_back(std::make_unique<TCourbeLibre>(TPoint{30, 200}, a, 0, 3));
    curve = a.Curves.back().get();
    for (TPoint p : {TPoint{60, 170}, TPoint{90, 190}, TPoint{120, 160}, TPoint{150, 200}})
      curve->AddPoint(p);
    a.Arcs.push_back(std::make_unique<TArc>(1, a, 2, TPoint{180, 110}, TPoint{220, 150},
                                            TPoint{180, 150}, false));
    arc = a.Arcs.back().get();
    a.Arcs.push_back(
        std::make_unique<TArc>(1, a, 1, TPoint{-1, 0}, TPoint{125, 100}, TPoint{100, 100}, true));
    circle = a.Arcs.back().get();
    circle->color = kPurple;
    a.Points.push_back(std::make_unique<TPointG>(TPoint{130, 100}, nullptr, a, 2));
    point = a.Points.back().get();
    // Attached to segA, unlike the free point with no segment; SnapToSegment is called so it sits
    // on segA.
    a.Points.push_back(std::make_unique<TPointG>(TPoint{120, 80}, segA, a, 2));
    mark = a.Points.back().get();
    mark->SnapToSegment();
    platform::Font font;
    font.size = 12;
    font.color = 0;
    a.Labels.push_back(std::make_unique<TLibelle>(TPoint{200, 200}, a, font, "Abc"));
    label = a.Labels.back().get();
    label->SetLayerActive(true);
    crossing = segment(*upper, {20, 100}, {250, 112}, 4, kOrange);
    // A full first paint, so any later difference comes from the operation under test.
    panel.invalidateAll();
    panel.render();
  }
  ~DragPage() { first->freeAll(); }

  // Appends the segment to the layer, which owns it, and returns a pointer that stays valid while
  // the object is in the list.
  static TSegment* segment(TPage& l, TPoint a, TPoint b, uint8_t w, TColor c) {
    l.Segments.push_back(std::make_unique<TSegment>(1, l, w, a, b));
    l.Segments.back()->color = c;
    return l.Segments.back().get();
  }
  // Only sets the flags; nothing is rendered here.
  void select(std::initializer_list<TObjetGraphique*> objects) {
    for (TObjetGraphique* o : objects) o->SetSelected(true);
  }
  // Steps by (dx, dy) each time, so drag(10, -10, 3, ...) moves by 30 and -30 in all, then ends
  // the move.
  void drag(int dx, int dy, int steps, bool renderBetween) {
    for (int i = 0; i < steps; ++i) {
      first->MoveSelection(dx, dy);
      if (renderBetween) panel.render();
    }
    first->EndMove();
  }
  // Each call gets the angle reached so far, 5, 10, and so on up to degrees, not the 5-degree
  // step; 40 degrees makes 8 calls.
  void rotate(double cx, double cy, int degrees, bool renderBetween) {
    first->BeginRotation();
    for (int d = 5; d <= degrees; d += 5) {
      const double a = d * std::numbers::pi / 180;
      first->RotateSelection(cx, cy, std::cos(a), std::sin(a));
      if (renderBetween) panel.render();
    }
    first->EndMove();
  }
  // Returns what HitSelect writes into its last argument.
  int32_t click(int x, int y, bool shift = false) {
    int32_t g = 0;
    first->HitSelect(x, y, shift, g);
    return g;
  }
};

struct Operation {
  const char* name;
  // Applied to a fresh DragPage each time.
  std::function<void(DragPage&)> run;
};

const Operation kOperations[] = {
    {"select by a click", [](DragPage& p) { p.click(120, 80); }},
    {"select all, then deselect by a click on paper",
     [](DragPage& p) {
       p.first->SelectAll(true);
       p.panel.render();
       // Clicks the paper with everything selected.
       p.click(5, 240);
     }},
    {"drag plain objects in steps, rendering between",
     [](DragPage& p) {
       p.select({p.segA, p.curve, p.arc, p.point});
       p.panel.render();
       p.drag(7, 3, 4, true);
     }},
    {"drag plain objects in steps, no render between",
     [](DragPage& p) {
       p.select({p.segB, p.circle, p.shortSeg});
       p.drag(-6, 9, 5, false);
     }},
    {"drag back and forth over the other objects",
     [](DragPage& p) {
       p.select({p.segA, p.segB, p.curve, p.circle});
       p.panel.render();
       for (int i = 0; i < 6; ++i) {
         // The steps alternate 13, -11 in x and -8, 5, 5 in y, ending 6 right and 4 down.
         p.first->MoveSelection(i % 2 ? -11 : 13, i % 3 ? 5 : -8);
         p.panel.render();
       }
       p.first->EndMove();
     }},
    {"drag with a label in the selection",
     [](DragPage& p) {
       p.select({p.segA, p.label});
       p.panel.render();
       p.drag(-5, 4, 3, true);
     }},
    {"drag with a grabbed background picture",
     [](DragPage& p) {
       p.first->Background = std::make_unique<platform::Bitmap>(40, 30, platform::clWhite);
       // A 40 by 30 white picture with a diagonal line, so a misplaced copy of it shows.
       for (int k = 0; k < 30; ++k) p.first->Background->setPixel(k, k, 0);
       p.first->BackgroundLeft = 60;
       p.first->BackgroundTop = 90;
       p.panel.invalidateAll();
       p.panel.render();
       p.select({p.segB});
       // The grab point lies inside the picture placed at (60, 90), so the drag moves the picture
       // along with the selection.
       ASSERT_TRUE(p.first->GrabBackground(70, 100));
       p.drag(8, -6, 3, true);
     }},
    {"rotate in steps, rendering between",
     [](DragPage& p) {
       p.select({p.segA, p.arc, p.curve, p.point});
       p.panel.render();
       // Rotates about (140, 130) in 8 steps.
       p.rotate(140, 130, 40, true);
     }},
    {"rotate with a label in the selection",
     [](DragPage& p) {
       p.select({p.segB, p.label});
       p.rotate(140, 130, 30, false);
     }},
    {"mirror both ways",
     [](DragPage& p) {
       p.select({p.segA, p.curve, p.arc, p.point, p.label});
       p.panel.render();
       p.first->MirrorSelection(1);
       p.panel.render();
       p.first->MirrorSelection(2);
     }},
    {"recolour the selection",
     [](DragPage& p) {
       p.select({p.segA, p.curve, p.circle, p.point, p.label});
       p.panel.render();
       p.first->SetSelectionColour(kOrange);
     }},
    {"recolour an object that is not selected", [](DragPage& p) { p.crossing->SetColor(kBlue); }},
    {"thicken a selected curve",
     [](DragPage& p) {
       p.select({p.curve});
       p.panel.render();
       p.first->SetSelectionThickness(9);
     }},
    {"thin a selected curve",
     [](DragPage& p) {
       p.select({p.curve});
       p.first->SetSelectionThickness(9);
       p.panel.render();
       // Selects the curve again after a render before thinning it; the wider ink drawn before
       // must be fully erased.
       p.curve->SetSelected(true);
       p.panel.render();
       p.first->SetSelectionThickness(1);
     }},
    {"thicken and thin selected segments, arcs and points",
     [](DragPage& p) {
       p.select({p.segA, p.arc, p.point});
       p.panel.render();
       p.first->SetSelectionThickness(12);
       p.panel.render();
       p.first->SetSelectionThickness(1);
     }},
    {"arrows on a short segment, then none",
     [](DragPage& p) {
       p.select({p.shortSeg});
       p.panel.render();
       p.first->SetSelectionArrows(3);
       p.panel.render();
       // The heads drawn by 3 must go once the arrows are set back to 0.
       p.first->SetSelectionArrows(0);
     }},
    {"delete the selection",
     [](DragPage& p) {
       p.select({p.segA, p.curve, p.circle, p.label});
       p.panel.render();
       p.first->DeleteSelection();
     }},
    {"something else repaints during a drag",
     [](DragPage& p) {
       p.select({p.segA, p.segB});
       p.first->MoveSelection(4, 4);
       // The upper layer changes, and the panel renders, in the middle of a drag.
       p.crossing->SetColor(kBlue);
       p.upper->Segments.back()->SetEndpoints({20, 150}, {250, 60});
       p.panel.render();
       p.first->MoveSelection(4, 4);
       p.first->MoveSelection(4, 4);
       p.first->EndMove();
     }},
    {"deselect during a drag",
     [](DragPage& p) {
       p.select({p.segA, p.curve});
       p.first->MoveSelection(9, 2);
       p.panel.render();
       // The curve is deselected mid-drag; the settled check then needs its state to be msNone.
       p.curve->SetSelected(false);
       p.first->MoveSelection(9, 2);
       p.first->EndMove();
     }},
    {"the layer is hidden and shown during a drag",
     [](DragPage& p) {
       p.select({p.segA, p.curve});
       p.first->MoveSelection(3, 8);
       // The layer is hidden and shown again between steps of a drag.
       p.first->SetVisible(false);
       p.first->MoveSelection(3, 8);
       p.panel.render();
       p.first->SetVisible(true);
       p.first->MoveSelection(3, 8);
       p.first->EndMove();
     }},
    {"the active layer changes during a drag",
     [](DragPage& p) {
       p.select({p.segA});
       p.first->MoveSelection(3, 8);
       // The active layer changes twice without EndMove; the objects must still end up settled.
       p.first->ActivateOnly(1);
       p.first->ActivateOnly(0);
     }},
};

TEST(DragPaint, EveryOperationEndsWithThePagePaintedAfresh) {
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    DragPage p;
    op.run(p);
    EXPECT_TRUE(ShowsFreshPage(p.panel)) << op.name;
    // Nothing is left out of the fresh paint either: no object is still lifted.
    for (TPage* l = p.first; l; l = l->Next) {
      // A settled object's move state is msSelected if it is selected and msNone otherwise; labels
      // are not checked.
      auto settled = [](auto& list) {
        for (auto& o : list)
          if (o->moveState != (o->selected ? msSelected : msNone)) return false;
        return true;
      };
      EXPECT_TRUE(settled(l->Curves) && settled(l->Segments) && settled(l->Points) &&
                  settled(l->Arcs))
          << op.name;
    }
  }
}

// During a drag the moved objects may lie over the upper layers; everywhere else the screen
// is the page, without copies of them left at the places they passed.
TEST(DragPaint, DragStepsLeaveNoCopiesBehind) {
  DragPage p;
  p.select({p.segA, p.segB, p.curve, p.arc, p.circle});
  p.panel.render();
  // The mark is listed too: it is attached to segA, and its area is skipped with the moved
  // objects.
  const std::vector<TObjetSimple*> moved{p.segA, p.segB, p.curve, p.arc, p.circle, p.mark};
  for (int i = 0; i < 8; ++i) {
    p.first->MoveSelection(6, i % 2 ? 4 : -3);
    std::vector<TRect> where;
    // Bounds after each step: the moved objects may cover the upper layer there, and only these
    // areas are skipped.
    for (TObjetSimple* o : moved) where.push_back(o->GetBounds());
    // ASSERT stops at the first step that leaves a copy.
    ASSERT_TRUE(ShowsFreshPage(p.panel, where)) << "step " << i;
  }
  p.first->EndMove();
  // After EndMove nothing is skipped.
  EXPECT_TRUE(ShowsFreshPage(p.panel));
}

TEST(DragPaint, ThirtyPixelsInThreeStepsMoveByThirty) {
  for (bool withLabel : {false, true}) {
    for (bool renderBetween : {false, true}) {
      DragPage p;
      p.select({p.segA, p.curve, p.arc, p.point});
      // The label is selected in two of the four runs.
      if (withLabel) p.select({p.label});
      const TPoint a = p.segA->P1, c = p.curve->Point(1), centre = p.arc->centre;
      const TPoint pt = p.point->position, l = p.label->Position();
      p.drag(10, -10, 3, renderBetween);
      EXPECT_EQ(p.segA->P1, (TPoint{a.x + 30, a.y - 30}));
      EXPECT_EQ(p.curve->Point(1), (TPoint{c.x + 30, c.y - 30}));
      EXPECT_EQ(p.arc->centre, (TPoint{centre.x + 30, centre.y - 30}));
      EXPECT_EQ(p.point->position, (TPoint{pt.x + 30, pt.y - 30}));
      if (withLabel) {
        EXPECT_EQ(p.label->Position(), (TPoint{l.x + 30, l.y - 30}));
      }
      // After EndMove the moved objects are back in the selected state.
      EXPECT_EQ(p.segA->moveState, msSelected);
      EXPECT_TRUE(ShowsFreshPage(p.panel));
    }
  }
}

TEST(DragPaint, ALabelClickedInPageCoordinatesIsSelected) {
  DragPage p;
  const TPoint at = p.label->Position();
  // Page coordinates, not those of the panel (the page lies at (10, 20) on it).
  EXPECT_NE(p.label->left(), at.x);
  // Three pixels inside the label's top-left corner, in page coordinates.
  p.click(at.x + 3, at.y + 3);
  EXPECT_TRUE(p.label->Selected());
  EXPECT_FALSE(p.segA->Selected());
  // One pixel past the label's right edge, the click leaves the label unselected.
  p.click(at.x + p.label->width() + 1, at.y + 3);
  EXPECT_FALSE(p.label->Selected());
  EXPECT_TRUE(ShowsFreshPage(p.panel));
}

// The repaint rectangle holds every pixel an object draws, whatever its pen, heads or the
// point size: what the culling of repaints and the drag's restore rely on.
TEST(DragPaint, EveryKindDrawsWithinItsBounds) {
  Surface panel(400, 400, platform::clWhite);
  TPage* layer = TPage::Create(nullptr, &panel);
  layer->SetBounds(0, 0, 400, 400);
  // Clears the image, draws only this object and fails on the first non-white pixel outside its
  // bounds; the panel is not rendered.
  auto inside = [&](TObjetSimple& o, const char* what, int w) {
    panel.image().fill(platform::clWhite);
    o.Draw();
    const TRect b = o.GetBounds();
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 400; ++x)
        if (!b.contains(x, y) && panel.image().pixel(x, y) != platform::clWhite)
          return ::testing::AssertionFailure() << what << " width " << w << " at " << x << "," << y;
    return ::testing::AssertionSuccess();
  };
  // The globals are saved here and restored at the end for the tests that follow.
  const int savedSize = PointSize;
  const bool savedCentres = DrawArcCentres;
  for (int w : {1, 2, 3, 5, 8, 13, 30}) {
    for (uint8_t arrows : {0, 3}) {
      // A 6 by 5 segment, shorter than the heads and thick pens drawn on it.
      TSegment s(1, *layer, uint8_t(w), {200, 200}, {206, 195});
      s.arrows = arrows;
      EXPECT_TRUE(inside(s, "short segment", w));
      TSegment l(1, *layer, uint8_t(w), {100, 300}, {300, 120});
      l.arrows = arrows;
      EXPECT_TRUE(inside(l, "long segment", w));
    }
    TCourbeLibre c({150, 150}, *layer, 0, uint8_t(w));
    for (TPoint q : {TPoint{190, 160}, TPoint{170, 230}, TPoint{120, 180}}) c.AddPoint(q);
    EXPECT_TRUE(inside(c, "curve", w));
    for (bool centres : {false, true}) {
      DrawArcCentres = centres;
      TArc a(1, *layer, uint8_t(w), {200, 160}, {240, 200}, {200, 200}, false);
      EXPECT_TRUE(inside(a, "arc", w));
      // Radius 0 draws a degenerate circle that must still fit its bounds.
      for (int r : {0, 1, 3, 6, 11, 20, 33}) {
        TArc circle(1, *layer, uint8_t(w), {-1, 0}, {200 + r, 200}, {200, 200}, true);
        EXPECT_TRUE(inside(circle, "circle", w)) << "radius " << r;
        // A quarter from (200, 200 - r) to (200 + r, 200) about (200, 200).
        TArc quarter(1, *layer, uint8_t(w), {200, 200 - r}, {200 + r, 200}, {200, 200}, false);
        EXPECT_TRUE(inside(quarter, "quarter", w)) << "radius " << r;
      }
    }
    for (int size : {1, 2, 3}) {
      PointSize = size;
      TPointG free({200, 200}, nullptr, *layer, uint8_t(w));
      EXPECT_TRUE(inside(free, "cross", w));
      TSegment seg(1, *layer, 1, {100, 130}, {300, 260});
      // (200, 195) lies on seg: 100 pixels along x from (100, 130), the segment rises 100 × 130 /
      // 200 = 65, giving y = 195.
      TPointG mark({200, 195}, &seg, *layer, uint8_t(w));
      EXPECT_TRUE(inside(mark, "tick", w));
    }
  }
  PointSize = savedSize;
  DrawArcCentres = savedCentres;
  layer->freeAll();
}

}  // namespace
