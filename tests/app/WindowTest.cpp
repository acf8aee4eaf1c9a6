/*
 * Checks the main sheet window through the SheetWindow support fixture, which opens it with a work
 * area of a given size and gives access to the first page. The tests cover where the page and its
 * white paper and shadow are drawn, the scroll bars that appear when the work area is narrower
 * than the page, recentring when the area grows or the orientation changes, and the conversion of
 * screen points to page points. Further tests cover the menus, the grid and frame items, options
 * saved before the window is built, and quitting. Scripted dialogs answer every modal box, and
 * pixels are read only after the panel surface has rendered what is pending.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "platform/Screen.h"
#include "platform/ScriptedDialogs.h"
#include "sheet/app/uZeridaz.h"
#include "sheet/layers/uSettings.h"
#include "sheet/overlays/UGrille.h"
#include "sheet/overlays/URepere.h"
#include "sheet/overlays/uOptions.h"
#include "tests/support/SheetWindow.h"

using platform::TColor;

namespace {

struct Window : ::testing::Test, testsupport::SheetWindow {
  // Renders what is pending first, so the pixel shows the latest state rather than the last paint.
  TColor panelPixel(int x, int y) {
    platform::Surface& s = w->Layout().Panel6->surface();
    s.render();
    return s.image().pixel(x, y);
  }
  QScrollBar* vbar() { return w->Layout().ScrollBar1; }
  QScrollBar* hbar() { return w->Layout().ScrollBar2; }
};

TEST_F(Window, StartsOnAnEmptyCentredPageNamedSansNom) {
  // A work area 300 wider and 100 taller than the page centres it at (150, 50) and needs no scroll
  // bars.
  open(pageW + 300, pageH + 100);
  EXPECT_EQ(w->windowTitle(), "Bloc : SansNom.blc");
  ASSERT_NE(page(), nullptr);
  EXPECT_EQ(page()->LayerCount(), 1);
  EXPECT_EQ(page()->boundsRect(), platform::rectXYWH(150, 50, pageW, pageH));
  EXPECT_FALSE(vbar()->isVisible());
  EXPECT_FALSE(hbar()->isVisible());
  EXPECT_EQ(w->TabSetPages->count(), 1);
  EXPECT_EQ(w->TabSetPages->tabText(0), "calque 1");

  // The work area's colour around the page and the shadow's colour.
  const TColor work = platform::rgb(221, 221, 255), shadow = platform::rgb(50, 101, 101);
  EXPECT_EQ(panelPixel(150, 50), platform::clWhite);  // paper
  EXPECT_EQ(panelPixel(149, 50), work);
  // The shadow: 15 pixels right of and below the page, shifted 15 from its top and left.
  EXPECT_EQ(panelPixel(150 + pageW, 50 + 15), shadow);
  EXPECT_EQ(panelPixel(150 + pageW + 14, 50 + pageH + 14), shadow);
  // One row above the shadow's start and one column past its 15-pixel width are still work area.
  EXPECT_EQ(panelPixel(150 + pageW, 50 + 14), work);
  EXPECT_EQ(panelPixel(150 + pageW + 15, 60 + 15), work);
  EXPECT_EQ(panelPixel(150 + 15, 50 + pageH), shadow);
  EXPECT_EQ(panelPixel(150 + 14, 50 + pageH), work);
}

TEST_F(Window, NarrowWorkAreaScrollsPagePaperAndShadowTogether) {
  w = nullptr;
  // A work area smaller than the page puts the page at the origin and shows both bars.
  open(600, 500);
  EXPECT_EQ(page()->left(), 0);
  EXPECT_EQ(page()->top(), 0);
  ASSERT_TRUE(hbar()->isVisible());
  ASSERT_TRUE(vbar()->isVisible());
  // The range is the overhang plus the other bar's thickness, which the bar takes from the visible
  // area.
  EXPECT_EQ(hbar()->maximum(), pageW - 600 + vbar()->width());
  EXPECT_EQ(vbar()->maximum(), pageH - 500 + hbar()->height());

  // Scrolling moves the page by the bar values, here to (-40, -70), and the paper and both shadow
  // strips follow.
  hbar()->setValue(40);
  vbar()->setValue(70);
  TPageLayout& l = w->Layout();
  EXPECT_EQ(page()->left(), -40);
  EXPECT_EQ(page()->top(), -70);
  EXPECT_EQ(l.FondBloc.boundsRect(), page()->boundsRect());
  // Each shadow strip is 15 pixels thick and starts 15 pixels along the page's edge.
  EXPECT_EQ(l.OmbreVert.boundsRect(), platform::rectXYWH(-40 + pageW, -70 + 15, 15, pageH));
  EXPECT_EQ(l.OmbreHrz.boundsRect(), platform::rectXYWH(-40 + 15, -70 + pageH, pageW, 15));

  // Activating the window again (a click back on it beside an instrument) keeps the page
  // where the pupil scrolled it, also at the very end of a bar.
  vbar()->setValue(vbar()->maximum());
  w->FormActivate();
  EXPECT_EQ(hbar()->value(), 40);
  EXPECT_EQ(vbar()->value(), vbar()->maximum());
  // Activation does not change the range either.
  EXPECT_EQ(vbar()->maximum(), pageH - 500 + hbar()->height());
  EXPECT_EQ(page()->left(), -40);
  EXPECT_EQ(page()->top(), -vbar()->maximum());
  EXPECT_EQ(l.OmbreHrz.top(), -vbar()->maximum() + pageH);
  EXPECT_EQ(l.FondBloc.boundsRect(), page()->boundsRect());
}

TEST_F(Window, GrowingTheWorkAreaRecentresThePageAndHidesTheBars) {
  open(600, 500);
  w->Layout().Panel6->setFixedSize(pageW + 300, pageH + 100);
  // Lets the resize reach the window, which recentres the page at (150, 50).
  QApplication::processEvents();
  EXPECT_EQ(page()->left(), 150);
  EXPECT_EQ(page()->top(), 50);
  EXPECT_EQ(w->Layout().FondBloc.boundsRect(), page()->boundsRect());
  EXPECT_EQ(w->Layout().OmbreVert.left(), 150 + pageW);
  EXPECT_FALSE(hbar()->isVisible());
  EXPECT_FALSE(vbar()->isVisible());
}

TEST_F(Window, OrientationChangeSwapsThePageAndRecentres) {
  open(1400, 1200);
  // Changing to the orientation already in use leaves the page as it is.
  w->ChangeOrientation(0);  // the current one: nothing
  EXPECT_EQ(page()->width(), pageW);
  w->ChangeOrientation(1);
  EXPECT_EQ(w->Orientation, 1);
  EXPECT_EQ(page()->width(), pageH);
  EXPECT_EQ(page()->height(), pageW);
  // The swapped page is centred again: its left edge is (1400 - pageH) / 2.
  EXPECT_EQ(page()->left(), (1400 - pageH) / 2);
  EXPECT_EQ(page()->top(), (1200 - pageW) / 2);
  EXPECT_EQ(w->Layout().FondBloc.picture().width(), pageH);
  EXPECT_EQ(w->Layout().OmbreHrz.width(), pageH);
  // The page's bottom-right pixel is white, so the paper covers the whole swapped page.
  const TColor paper = panelPixel(page()->left() + pageH - 1, page()->top() + pageW - 1);
  EXPECT_EQ(paper, platform::clWhite);
}

TEST_F(Window, ScreenToPageSubtractsTheFirstLayerScreenOrigin) {
  open(pageW + 300, pageH + 100);
  const QPoint panelOnScreen = w->Layout().Panel6->mapToGlobal(QPoint(0, 0));
  const platform::TPoint p =
      w->ScreenToPage({panelOnScreen.x() + 150 + 12, panelOnScreen.y() + 50 + 34});
  EXPECT_EQ(p, (platform::TPoint{12, 34}));
}

TEST_F(Window, MenusAndAboutBox) {
  open(900, 700);
  QStringList titles;
  for (QAction* a : w->menuBar()->actions())
    if (a->isVisible()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"&Fichiers", "&Edition", "Instruments", "&Calques", "Options",
                                 "A propos", "Aide"}));
  EXPECT_EQ(w->Quitter1->shortcut(), QKeySequence("Ctrl+Q"));

  platform::ScriptedDialogs script;
  platform::setDialogs(&script);
  // Answers the about box; exactly one modal call is made and the answer is used.
  script.queueModal(1);
  w->Apropos1->trigger();
  platform::setDialogs(nullptr);
  ASSERT_EQ(script.callsOf("modal").size(), 1u);
  EXPECT_TRUE(script.allAnswersUsed());
}

TEST_F(Window, ActivationKeepsTheDrawingOfImageMode) {
  open(900, 700);
  platform::Bitmap& paper = w->Layout().FondBloc.picture();
  paper.setPixel(5, 6, platform::clBlack);
  // In image mode, activation keeps what is drawn on the paper.
  w->ImageMode = 1;
  w->FormActivate();
  EXPECT_EQ(paper.pixel(5, 6), platform::clBlack);
}

TEST_F(Window, GridAndFrameItemsShowTheirDialogAndPaintOnThePage) {
  open(pageW + 300, pageH + 100);
  platform::ScriptedDialogs script;
  platform::setDialogs(&script);
  TOverlayMenu& o = w->Overlays();
  // The item that sets the frame's centre stays disabled until the frame is shown.
  EXPECT_FALSE(o.DefinirCentreRepere1->isEnabled());
  script.queueModal(0);  // Cancel: the item does not stay checked
  o.Grille1->trigger();
  EXPECT_FALSE(o.Grille1->isChecked());
  EXPECT_FALSE(GridShown);
  script.queueModal(1);
  o.Grille1->trigger();
  EXPECT_TRUE(GridShown);
  // The default grid: black lines every 10 mm from the page's corner (38 px at 96 ppi).
  const int step = int(std::nearbyint(10 * 96 / 25.4));
  EXPECT_EQ(panelPixel(150 + step, 50 + 5), platform::clBlack);
  // Three pixels right of the line is paper again.
  EXPECT_EQ(panelPixel(150 + step + 3, 50 + 5), platform::clWhite);

  script.queueModal(1);
  o.Repere1->trigger();
  EXPECT_TRUE(FrameShown);
  EXPECT_TRUE(o.DefinirCentreRepere1->isEnabled());
  script.queueModal(1);
  o.DefinirCentreRepere1->trigger();
  // Four dialogs in all: two for the grid, one for the frame and one for its centre.
  EXPECT_EQ(script.callsOf("modal").size(), 4u);
  o.Grille1->trigger();  // unchecking hides the grid without a dialog
  o.Repere1->trigger();
  EXPECT_FALSE(GridShown);
  EXPECT_FALSE(FrameShown);
  // With the grid hidden, its line's pixel is white again.
  EXPECT_EQ(panelPixel(150 + step, 50 + 5), platform::clWhite);
  platform::setDialogs(nullptr);
}

TEST(WindowOptions, SavedOptionsHoldFromTheFirstPage) {
  QTemporaryDir dir;
  TOptionsRecord saved;
  saved.Options.Orientation = 1;
  saved.Options.PointSize = 3;
  saved.Options.DragDropEnabled = false;
  // The options are saved before the window is built.
  SaveSheetOptions(dir.filePath("Zeridazs.opt").toStdString(), saved);
  {
    TFZeridazKWZ w;
    // Set before the window is shown, so the first activation reads this file.
    w.DlgOptions->OptionsPath = dir.filePath("Zeridazs.opt").toStdString();
    w.Layout().Panel6->setFixedSize(900, 700);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Runs the first activation by hand if showing the window has not run it yet.
    if (w.FirstActivation) w.FormActivate();
    EXPECT_EQ(w.Orientation, 1);
    // Landscape: the first layer is wider than it is tall.
    EXPECT_GT(w.FirstLayer()->width(), w.FirstLayer()->height());
    EXPECT_EQ(PointSize, 3);
    EXPECT_FALSE(DragDropEnabled);
  }
  // The window lives in its own block; the global options are reset after it is destroyed, for the
  // tests that follow.
  PointSize = 1;
  DragDropEnabled = true;
}

TEST_F(Window, QuitClosesTheWindow) {
  open(900, 700);
  w->Quitter1->trigger();
  // Quitting hides the window.
  EXPECT_FALSE(w->isVisible());
}

}  // namespace
