/*
 * Sends pointer, keyboard, wheel and menu input to the main window and checks selection, moves,
 * transformations and undo steps on segments the tests place straight onto the active layer. The
 * fixture turns page points into work-area points by adding the page's left and top offsets, then
 * feeds mouse events to the work area's surface. DragDropEnabled is a global switch. It is turned
 * on before each window opens and restored after the window is destroyed, so a test that turns it
 * off does not affect the next one. Undo is checked through the journal and the Annuler action.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>
#include <memory>

#include "platform/Screen.h"
#include "sheet/app/uZeridaz.h"
#include "sheet/layers/uSettings.h"
#include "sheet/overlays/UGrille.h"
#include "tests/support/SheetWindow.h"

using platform::MouseButton;
using platform::ShiftState;
using platform::TPoint;

namespace {

// The main window on a work area larger than the page, activated once; pointer events go
// through the work area's surface as the widget sends them.
struct Pointer : ::testing::Test, testsupport::SheetWindow {
  void SetUp() override {
    DragDropEnabled = true;
    open(pageW + 200, pageH + 100);
  }
  void TearDown() override {
    w.reset();
    DragDropEnabled = true;
  }
  TPage& active() { return *page()->ActiveLayer(); }
  platform::Surface& surface() { return w->Layout().Panel6->surface(); }
  // Converts a page point to a work-area point. For example, a page at left 20 and top 10 sends
  // page point (200, 100) to (220, 110).
  TPoint panel(TPoint p) { return {p.x + page()->left(), p.y + page()->top()}; }

  TSegment& segment(TPoint a, TPoint b) {
    // Each segment is owned by a unique_ptr in the vector, so the returned reference stays valid
    // as more segments are added. After an undo, the tests read the segment again through
    // Segments.front().
    active().Segments.push_back(std::make_unique<TSegment>(1, active(), 2, a, b));
    return *active().Segments.back();
  }
  void press(TPoint p, ShiftState s = {}) {
    const TPoint q = panel(p);
    surface().mouseDown(q.x, q.y, MouseButton::Left, s);
  }
  void move(TPoint p, ShiftState s = {}) {
    const TPoint q = panel(p);
    surface().mouseMove(q.x, q.y, s);
  }
  void release(TPoint p, ShiftState s = {}) {
    const TPoint q = panel(p);
    surface().mouseUp(q.x, q.y, MouseButton::Left, s);
  }
  void click(TPoint p, ShiftState s = {}) {
    // A click is a press and a release at one point with no move in between, so it never starts a
    // drag.
    press(p, s);
    release(p, s);
  }
  ShiftState shift() {
    ShiftState s;
    s.shift = true;
    return s;
  }
};

// Segments b and c share group 4. Shift-clicking b therefore adds both b and c to a's selection. A
// plain click on a selects a alone again, and a click on empty paper at (600, 900) clears the
// selection.
TEST_F(Pointer, ClicksSelectShiftAddsGroupsComeWholeEmptyPaperDeselects) {
  TSegment& a = segment({100, 100}, {300, 100});
  TSegment& b = segment({100, 200}, {300, 200});
  TSegment& c = segment({100, 300}, {300, 300});
  b.PushGroup(4);
  c.PushGroup(4);

  click({200, 100});
  EXPECT_TRUE(a.Selected());
  EXPECT_FALSE(b.Selected());
  click({200, 200}, shift());
  EXPECT_TRUE(a.Selected());
  EXPECT_TRUE(b.Selected());
  EXPECT_TRUE(c.Selected()) << "a click on a grouped object selects its group";
  click({200, 100});
  EXPECT_TRUE(a.Selected());
  EXPECT_FALSE(b.Selected());
  click({600, 900});
  EXPECT_FALSE(a.Selected());
  EXPECT_FALSE(w->Journal().CanUndo()) << "clicks change nothing to undo";
}

// The first move only records the origin. The next three moves of 10 pixels each add up to 30
// pixels, so P1 goes from (100, 100) to (130, 100) and P2 from (300, 100) to (330, 100). A single
// undo restores both endpoints.
TEST_F(Pointer, ADragInThreeStepsMovesByItsLengthAndIsOneUndoStep) {
  TSegment& s = segment({100, 100}, {300, 100});
  click({200, 100});
  ASSERT_TRUE(s.Selected());
  press({200, 100});
  move({200, 100});  // the first step only takes the origin
  move({210, 100});
  move({220, 100});
  move({230, 100});
  release({230, 100});
  EXPECT_EQ(s.P1, (TPoint{130, 100}));
  EXPECT_EQ(s.P2, (TPoint{330, 100}));
  EXPECT_TRUE(s.Selected());
  EXPECT_TRUE(w->Annuler1->isEnabled()) << "Défaire follows the drag without opening the menu";

  w->Annuler1Click();
  TSegment& back = *active().Segments.front();
  EXPECT_EQ(back.P1, (TPoint{100, 100}));
  EXPECT_EQ(back.P2, (TPoint{300, 100}));
  EXPECT_FALSE(w->Journal().CanUndo());
}

// A press followed by a single one-pixel move leaves the segment where it was and records no undo
// step.
TEST_F(Pointer, APressWithoutMovingOrWithOneTremorLeavesNoUndoStep) {
  segment({100, 100}, {300, 100});
  click({200, 100});
  press({200, 100});
  move({201, 100});
  release({201, 100});
  EXPECT_FALSE(w->Journal().CanUndo());
  EXPECT_EQ(active().Segments.front()->P1, (TPoint{100, 100}));
}

// What the work area shows equals the same page painted afresh.
::testing::AssertionResult ShowsThePageAfresh(platform::Surface& s) {
  // The first render is kept. invalidateAll then forces a full repaint, so any area a partial
  // repaint left stale shows up as the first differing pixel.
  s.render();
  const platform::Bitmap shown = s.image();
  s.invalidateAll();
  s.render();
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if (shown.pixel(x, y) != s.image().pixel(x, y))
        return ::testing::AssertionFailure() << "first difference at (" << x << ", " << y << ")";
  return ::testing::AssertionSuccess();
}

TEST_F(Pointer, AfterDragsAndThicknessChangesTheScreenIsThePagePaintedAfresh) {
  segment({100, 100}, {400, 300});
  segment({100, 300}, {400, 100});
  TSegment& s = segment({150, 200}, {350, 200});
  page()->AddLayer();
  page()->LayerAt(1)->Segments.push_back(
      std::make_unique<TSegment>(1, *page()->LayerAt(1), 3, TPoint{250, 50}, TPoint{250, 350}));
  surface().render();
  click({250, 200});
  ASSERT_TRUE(s.Selected());
  press({250, 200});
  // The last step, k = 10, reaches (290, 230), which is 40 right and 30 down from the press. So P1
  // moves from (150, 200) to (190, 230). The vertical segment on the second layer lies across the
  // path the drag covers.
  for (int k = 0; k <= 10; ++k) {
    move({250 + 4 * k, 200 + 3 * k});
    surface().render();  // the widget paints between pointer events
  }
  release({290, 230});
  EXPECT_TRUE(ShowsThePageAfresh(surface()));
  EXPECT_EQ(s.P1, (TPoint{190, 230}));

  w->Edit().BoutEpaisClick(5);
  EXPECT_TRUE(ShowsThePageAfresh(surface()));
  click({290, 230});
  w->Edit().BoutEpaisClick(1);
  EXPECT_TRUE(ShowsThePageAfresh(surface()));
}

// With dragging off, the press and moves shift nothing and record no undo. The release 40 pixels
// below t deselects s without selecting t. A click right on t does select it.
TEST_F(Pointer, WithDraggingOffAPressAndMoveMovesNothingButTheReleaseSelects) {
  DragDropEnabled = false;
  TSegment& s = segment({100, 100}, {300, 100});
  TSegment& t = segment({100, 400}, {300, 400});
  click({200, 100});
  press({200, 400});
  move({200, 410});
  move({200, 440});
  release({200, 440});
  EXPECT_EQ(s.P1, (TPoint{100, 100}));
  EXPECT_FALSE(w->Journal().CanUndo());
  EXPECT_FALSE(s.Selected());
  EXPECT_FALSE(t.Selected()) << "released 40 pixels below it";
  click({200, 400});
  EXPECT_TRUE(t.Selected());
}

TEST_F(Pointer, RotationTurnsTheSelectionAboutTheMarkersCentre) {
  TCentreRot& m = *w->RotationCentre;
  EXPECT_FALSE(m.visible());
  // With its first bounds the marker's centre is (45, 85) of the work area.
  EXPECT_EQ(m.Centre(), (TPoint{45, 85}));
  w->Transform().Rotation1Click();
  EXPECT_TRUE(m.visible());
  EXPECT_TRUE(w->Transform().Rotation1->isChecked());
  // Put the marker's centre on page point (400, 400).
  const TPoint c = panel({400, 400});
  // A 50 by 50 box whose corner is 25 pixels up and left of c puts the marker's centre exactly on
  // page point (400, 400).
  m.setBounds(c.x - 25, c.y - 25, 50, 50);

  TSegment& s = segment({450, 400}, {500, 400});
  click({475, 400});
  ASSERT_TRUE(s.Selected());
  // The pointer sweeps a quarter turn about the centre, clockwise on screen.
  press({500, 400});
  move({500, 400});
  move({471, 471});
  move({400, 500});
  release({400, 500});
  EXPECT_EQ(s.P1, (TPoint{400, 450}));
  EXPECT_EQ(s.P2, (TPoint{400, 500}));

  w->Transform().translation1Click();
  EXPECT_FALSE(m.visible());
}

TEST_F(Pointer, TheMarkerFollowsThePointerWithItsGrabPoint) {
  w->Transform().Rotation1Click();
  TCentreRot& m = *w->RotationCentre;
  const platform::TRect before = m.boundsRect();
  platform::Surface& s = surface();
  // The marker is grabbed 10 pixels right and 20 pixels down from its corner. Releasing at (320,
  // 410) therefore leaves its corner at (310, 390), and its 50-pixel size is unchanged.
  s.mouseDown(before.Left + 10, before.Top + 20, MouseButton::Left, {});
  s.mouseMove(300, 400, {});
  s.mouseMove(320, 410, {});
  s.mouseUp(320, 410, MouseButton::Left, {});
  EXPECT_EQ(m.left(), 310);
  EXPECT_EQ(m.top(), 390);
  EXPECT_EQ(m.width(), 50);
}

TEST_F(Pointer, MirrorsFlipTheSelectionAboutThePagesMiddleLinesAndUndo) {
  TSegment& s = segment({100, 100}, {300, 150});
  click({200, 125});
  // The vertical mirror maps x to pageW / 2 * 2 - x using integer division. For example, pageW =
  // 801 maps x = 100 to 700. The horizontal mirror does the same with pageH on y. Each mirror is
  // one undo step.
  w->Transform().Symtrieverticale1Click();
  EXPECT_EQ(s.P1, (TPoint{pageW / 2 * 2 - 100, 100}));
  w->Transform().Symtriehorizontale1Click();
  EXPECT_EQ(s.P2.y, pageH / 2 * 2 - 150);
  w->Annuler1Click();
  w->Annuler1Click();
  EXPECT_EQ(active().Segments.front()->P1, (TPoint{100, 100}));

  // Without dragging, the layer's transformations are off when the menu opens.
  DragDropEnabled = false;
  // Emitting aboutToShow stands in for opening the Calques menu. The enabled state of Transformer1
  // follows DragDropEnabled at that moment.
  emit w->Calques1->aboutToShow();
  EXPECT_FALSE(w->Transform().Transformer1->menuAction()->isEnabled());
  DragDropEnabled = true;
  emit w->Calques1->aboutToShow();
  EXPECT_TRUE(w->Transform().Transformer1->menuAction()->isEnabled());
}

TEST_F(Pointer, ArrowKeysMoveTheSelectionOneStepEachAndUndo) {
  TSegment& s = segment({100, 100}, {300, 100});
  // A Right arrow key moves the selection by 1 pixel and Shift+Down moves it by 10, so (100, 100)
  // becomes (101, 110). Each key press is its own undo step.
  QTest::keyClick(w.get(), Qt::Key_Right);
  EXPECT_EQ(s.P1, (TPoint{100, 100})) << "nothing selected, nothing moves";
  click({200, 100});
  QTest::keyClick(w.get(), Qt::Key_Right);
  QTest::keyClick(w.get(), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(s.P1, (TPoint{101, 110}));
  w->Annuler1Click();
  EXPECT_EQ(active().Segments.front()->P1, (TPoint{101, 100}));
  w->Annuler1Click();
  EXPECT_EQ(active().Segments.front()->P1, (TPoint{100, 100}));
}

TEST_F(Pointer, ColourThicknessAndArrowsOfTheSelectionAreEachOneUndoStep) {
  TSegment& s = segment({100, 100}, {300, 100});
  click({200, 100});
  w->Edit().BoutEpaisClick(4);
  EXPECT_EQ(s.Width(), 4);
  w->Edit().BoutFlClick(3);
  EXPECT_EQ(s.arrows, 3);
  w->Edit().BoutCouleurClick(2);
  EXPECT_EQ(s.Color(), platform::rgb(0, 0, 255));
  // Colour index 7 is ignored and records no step. That is why the first undo already removes the
  // blue, and two more undos restore the arrows to 0 and the width to 2.
  w->Edit().BoutCouleurClick(7);  // no such colour
  EXPECT_EQ(s.Color(), platform::rgb(0, 0, 255));
  w->Annuler1Click();
  EXPECT_NE(active().Segments.front()->Color(), platform::rgb(0, 0, 255));
  EXPECT_EQ(active().Segments.front()->arrows, 3);
  w->Annuler1Click();
  w->Annuler1Click();
  EXPECT_EQ(active().Segments.front()->Width(), 2);
  EXPECT_EQ(active().Segments.front()->arrows, 0);
}

TEST_F(Pointer, APointIsPlacedWhereTheScrolledPageShowsItsTopLeft) {
  // A fixed 600 by 500 work area is smaller than the page, so the vertical scroll bar can move.
  // processEvents lets the new size take effect before the point tool is used.
  w->Layout().Panel6->setFixedSize(600, 500);
  QApplication::processEvents();
  w->Edit().BoutPointGClick();
  ASSERT_EQ(active().Points.size(), 1u);
  const int32_t unscrolled = active().Points.back()->position.y;
  w->Layout().ScrollBar1->setValue(200);
  w->Edit().BoutPointGClick();
  // Scrolling by 200 places the next point 200 pixels lower on the page, with x still at 10.
  EXPECT_EQ(active().Points.back()->position.y, unscrolled + 200);
  EXPECT_EQ(active().Points.back()->position.x, 10);
  w->Annuler1Click();
  EXPECT_EQ(active().Points.size(), 1u) << "one Défaire takes the point away";
}

TEST_F(Pointer, TheEditMenuFollowsTheSelection) {
  TSegment& a = segment({100, 100}, {300, 100});
  TSegment& b = segment({300, 100}, {500, 100});
  TSegment& far = segment({100, 500}, {300, 520});
  TEditCommands& e = w->Edit();
  struct Row {
    const char* what;
    std::function<void()> select;
    bool supprimer, grouper, degrouper, fusionner, tout;
  };
  // Each row sets a selection and gives the expected enabled state of each edit item. Merging
  // needs two segments that touch on one line: a ends at (300, 100), where b begins. Pasting stays
  // off because this test never copies.
  const Row rows[] = {
      {"nothing", [] {}, false, false, false, false, true},
      {"one segment", [&] { a.SetSelected(true); }, true, false, false, false, true},
      {"two touching segments on a line",
       [&] {
         a.SetSelected(true);
         b.SetSelected(true);
       },
       true, true, false, true, true},
      {"two segments apart",
       [&] {
         a.SetSelected(true);
         far.SetSelected(true);
       },
       true, true, false, false, true},
      {"a group",
       [&] {
         a.PushGroup(1);
         far.PushGroup(1);
         a.SetSelected(true);
         far.SetSelected(true);
       },
       true, true, true, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    active().SelectAll(false);
    r.select();
    e.UpdateEditMenu();
    EXPECT_EQ(e.Supprimer1->isEnabled(), r.supprimer);
    EXPECT_EQ(e.Grouper1->isEnabled(), r.grouper);
    EXPECT_EQ(e.Dgrouper1->isEnabled(), r.degrouper);
    EXPECT_EQ(e.Fusionnerles2segments1->isEnabled(), r.fusionner);
    EXPECT_EQ(e.Toutslectionner1->isEnabled(), r.tout);
    EXPECT_FALSE(e.Coller1->isEnabled());
  }
  // The group added in the last row is removed so the mark checks below start from ungrouped
  // segments.
  a.PopGroup(1);
  far.PopGroup(1);

  // Marks: a lone selected segment can take one; with two marks it can be determined and
  // they can be erased.
  active().SelectAll(false);
  a.SetSelected(true);
  e.UpdateEditMenu();
  EXPECT_FALSE(e.Dterminationdunsegment1->isEnabled());
  EXPECT_FALSE(e.Effacertouteslesmarques1->isEnabled());
  // A new mark comes selected alone, to be slid along: the segment is chosen again for the next.
  page()->AddMark({150, 100});
  active().SelectAll(false);
  a.SetSelected(true);
  page()->AddMark({250, 100});
  active().SelectAll(false);
  a.SetSelected(true);
  e.UpdateEditMenu();
  EXPECT_TRUE(e.Dterminationdunsegment1->isEnabled());
  EXPECT_TRUE(e.Effacertouteslesmarques1->isEnabled());
  // Determination moves a's endpoints onto the two marks, (150, 100) and (250, 100). One undo
  // brings back the original endpoints.
  e.Dterminationdunsegment1Click();
  EXPECT_EQ(a.P1, (TPoint{150, 100}));
  EXPECT_EQ(a.P2, (TPoint{250, 100}));
  w->Annuler1Click();
  EXPECT_EQ(active().Segments.front()->P1, (TPoint{100, 100})) << "determination is undone";

  active().SelectAll(true);
  e.UpdateEditMenu();
  EXPECT_TRUE(e.Supprimer1->isEnabled());
  // After deleting everything, deleting and select-all turn off, while undo stays on.
  e.Supprimer1Click();
  EXPECT_FALSE(page()->HasObjects());
  EXPECT_FALSE(e.Supprimer1->isEnabled());
  EXPECT_FALSE(e.Toutslectionner1->isEnabled());
  EXPECT_TRUE(e.Annuler1->isEnabled());
}

TEST_F(Pointer, UndoShortcutWorksRightAfterAPencilStroke) {
  ASSERT_FALSE(w->Annuler1->isEnabled());
  // Pencil records carry screen coordinates, so page point (x, 200) is offset by the page's screen
  // origin. The four records, at x = 100, 120, 140 and 160, make a single segment.
  const TPoint origin = page()->clientToScreen({0, 0});
  int x = 100;
  for (char c : std::string("DDDt")) {
    w->Hub().OnPencilRecord({0x00FF00, 3, {origin.x + x, origin.y + 200}, c});
    x += 20;
  }
  ASSERT_EQ(active().Segments.size(), 1u);
  EXPECT_TRUE(w->Annuler1->isEnabled());
  // The window must be active for the Ctrl+Z and Ctrl+Y keys to reach its shortcuts.
  w->activateWindow();
  QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(active().Segments.empty());
  EXPECT_TRUE(w->Refaire1->isEnabled());
  QTest::keyClick(w.get(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(active().Segments.size(), 1u);
}

TEST_F(Pointer, TheTextToolPlacesTheEntryWhereThePageIsPressedAndLabelsAreDraggedLikeTheRest) {
  TTextEntry& t = w->TextEntry();
  w->ToolBar().BoutEcrit->click();
  EXPECT_TRUE(t.Placing());
  press({300, 400});
  release({300, 400});
  ASSERT_TRUE(t.IsOpen());
  EXPECT_FALSE(t.Placing());
  const int entryHeight = t.EditLibelle->height();
  QTest::keyClicks(t.EditLibelle, "abc");
  QTest::keyClick(t.EditLibelle, Qt::Key_Return);
  ASSERT_EQ(active().Labels.size(), 1u);
  TLibelle& label = *active().Labels.front();
  EXPECT_EQ(label.Text(), "abc");
  // The label sits one entry height above the pressed point. After the drag of (40, 20) it is at
  // (340, 420 - entryHeight), and its widget's left edge is offset by the page's left.
  EXPECT_EQ(label.Position(), (TPoint{300, 400 - entryHeight}));
  EXPECT_TRUE(w->Annuler1->isEnabled());

  // A click on the label through the page selects it; a drag moves it with the rest.
  active().SelectAll(false);
  const TPoint inside{label.Position().x + 5, label.Position().y + 5};
  click(inside);
  ASSERT_TRUE(label.Selected());
  press(inside);
  move(inside);
  move({inside.x + 40, inside.y + 20});
  release({inside.x + 40, inside.y + 20});
  EXPECT_EQ(label.Position(), (TPoint{340, 420 - entryHeight}));
  EXPECT_EQ(label.left(), page()->left() + 340);
}

TEST_F(Pointer, TheWheelScrollsThePageDownAndAcross) {
  w->Layout().Panel6->setFixedSize(600, 500);
  QApplication::processEvents();
  QScrollBar* v = w->Layout().ScrollBar1;
  QScrollBar* h = w->Layout().ScrollBar2;
  ASSERT_TRUE(v->isVisible());
  // A wheel delta of -120 scrolls down, and the page's top follows the scroll bar's value with the
  // opposite sign. Passing true scrolls across instead. A very large positive delta stops at 0.
  w->Layout().Wheel(-120, false);
  EXPECT_GT(v->value(), 0);
  EXPECT_EQ(page()->top(), -v->value());
  w->Layout().Wheel(-120, true);
  EXPECT_GT(h->value(), 0);
  w->Layout().Wheel(120 * 100, false);
  EXPECT_EQ(v->value(), 0);
}

}  // namespace
