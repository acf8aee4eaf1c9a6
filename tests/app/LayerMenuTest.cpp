/*
 * Drives the layer menu of the main window through its click handlers and checks three things: the
 * page's layers, the tab bar that mirrors them, and the undo journal. Every message, input box and
 * file dialog is answered from a scripted queue that also records each call, so a test queues its
 * answer before the click that asks for it. Layer numbers passed to pg1Click and pp1Click count
 * from 1, while layer() and tab indices count from 0. For example, pg1Click(2) acts on layer(1)
 * and its tab 1.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <fstream>

#include "platform/ScriptedDialogs.h"
#include "sheet/app/uZeridaz.h"
#include "sheet/layers/uJournal.h"
#include "tests/support/SheetWindow.h"
#include "tests/support/TempDir.h"

namespace {

// Compared word for word with the recorded message texts. The test below expects kRefuseHide when
// hiding the last visible layer, and a second message when protecting it.
const std::string kRefuseHide = "On ne peut rendre invisible ou protéger tous les calques !";
const std::string kRefuseDelete = "On ne peut supprimer tous les calques activables !";

// The window opens on a work area 200 pixels wider and 100 pixels taller than the page, so the
// whole page fits without scrolling.
struct LayerMenu : ::testing::Test, testsupport::SheetWindow {
  platform::ScriptedDialogs script;

  void SetUp() override {
    // The script is installed before the window opens, so any dialog raised while opening is
    // answered from it too.
    platform::setDialogs(&script);
    open(pageW + 200, pageH + 100);
  }
  void TearDown() override {
    // The window is destroyed while the script is still installed, and only then is the dialog
    // hook cleared.
    w.reset();
    platform::setDialogs(nullptr);
  }
  TLayerMenu& m() { return w->Layers(); }
  QTabBar& tabs() { return *w->TabSetPages; }
  TPage* layer(int i) { return page()->LayerAt(i); }
  // Keeps only the "message" calls, in the order they were recorded, and returns their texts.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& c : script.callsOf("message")) out.push_back(c.text);
    return out;
  }
  // The tab's text colour shows the layer's state, as the tests check: grey when the layer is
  // hidden (even if also protected), purple (128, 0, 128) when it is protected, and black
  // otherwise.
  QColor tabColour(int i) { return tabs().tabTextColor(i); }
};

// The page starts with one layer, so two additions give three. The newest layer is named "calque
// 3" and becomes both the active layer and the current tab. A single undo removes only the last
// addition.
TEST_F(LayerMenu, AddingALayerActivatesItAndOneUndoRemovesIt) {
  m().Ajouterunepage1Click();
  m().Ajouterunepage1Click();
  ASSERT_EQ(page()->LayerCount(), 3);
  EXPECT_EQ(layer(2)->Name, "calque 3");
  EXPECT_TRUE(layer(2)->Active);
  EXPECT_EQ(tabs().count(), 3);
  EXPECT_EQ(tabs().currentIndex(), 2);
  EXPECT_EQ(tabs().tabText(2), "calque 3");

  w->Annuler1Click();
  EXPECT_EQ(page()->LayerCount(), 2);
  EXPECT_EQ(tabs().count(), 2);
}

TEST_F(LayerMenu, HidingTheActiveLayerHandsActivityOverAndTheLastOneIsRefused) {
  // Hiding the active layer 2 passes activity to layer 0 and moves the current tab there. Hiding
  // layer 1, which is then the only visible one, is refused and it stays visible.
  m().Ajouterunepage1Click();  // layer 2 active
  m().pg1Click(2);
  EXPECT_FALSE(layer(1)->Visible);
  EXPECT_TRUE(layer(0)->Active);
  EXPECT_EQ(tabs().currentIndex(), 0);
  EXPECT_EQ(tabColour(1), QColor(Qt::gray));

  m().pg1Click(1);
  EXPECT_TRUE(layer(0)->Visible);
  EXPECT_EQ(messages(), std::vector<std::string>{kRefuseHide});

  // Protecting the only layer that can be active is refused the same way.
  m().pp1Click(1);
  EXPECT_FALSE(layer(0)->Protected);
  EXPECT_EQ(messages().size(), 2u);

  // Showing it again does not make it active.
  m().pg1Click(2);
  EXPECT_TRUE(layer(1)->Visible);
  EXPECT_TRUE(layer(0)->Active);
  EXPECT_FALSE(layer(1)->Active);
}

// Layer 1 is made active again through its tab before layer 2 is protected, so protection neither
// changes activity nor raises a refusal.
TEST_F(LayerMenu, ProtectingAnotherLayerChangesOnlyItsProtectionAndTabColour) {
  m().Ajouterunepage1Click();
  tabs().setCurrentIndex(0);
  ASSERT_TRUE(layer(0)->Active);
  m().pp1Click(2);
  EXPECT_TRUE(layer(1)->Protected);
  EXPECT_TRUE(layer(1)->Visible);
  EXPECT_TRUE(layer(0)->Active);
  EXPECT_EQ(tabColour(1), QColor(128, 0, 128));
  EXPECT_EQ(tabColour(0), QColor(Qt::black));
  // Hidden and protected: grey.
  m().pg1Click(2);
  // Once the layer is hidden, grey wins over the purple of protection. No message appears because
  // layer 1 can still be active.
  EXPECT_EQ(tabColour(1), QColor(Qt::gray));
  EXPECT_TRUE(messages().empty());
}

// With layer 2 protected and layer 3 hidden, choosing either tab is undone: the current index
// snaps back to 0 and activity stays on layer 0.
TEST_F(LayerMenu, TheTabOfAHiddenOrProtectedLayerCannotBeChosen) {
  m().Ajouterunepage1Click();
  m().Ajouterunepage1Click();
  tabs().setCurrentIndex(0);
  m().pp1Click(2);
  m().pg1Click(3);
  for (int refused : {1, 2}) {
    tabs().setCurrentIndex(refused);
    EXPECT_EQ(tabs().currentIndex(), 0);
    EXPECT_TRUE(layer(0)->Active);
    EXPECT_FALSE(layer(refused)->Active);
  }
}

TEST_F(LayerMenu, DeletingLayersTheFirstOneIncludedAndTheLastOneIsRefused) {
  // With a single layer, deleting is refused and the layer count stays at 1.
  m().Supprimerlapageactive1Click();
  EXPECT_EQ(messages(), std::vector<std::string>{kRefuseDelete});
  EXPECT_EQ(page()->LayerCount(), 1);

  m().Ajouterunepage1Click();
  layer(1)->Segments.push_back(std::make_unique<TSegment>(1, *layer(1), 2, platform::TPoint{10, 10},
                                                          platform::TPoint{90, 90}));
  tabs().setCurrentIndex(0);
  // After the first layer is deleted, page() reaches the former second layer. It keeps its name
  // "calque 2", its segment and its tab, and it becomes active. One undo puts "calque 1" back in
  // front.
  m().Supprimerlapageactive1Click();  // the first layer
  ASSERT_EQ(page()->LayerCount(), 1);
  EXPECT_EQ(page()->Name, "calque 2");
  EXPECT_TRUE(page()->Active);
  EXPECT_EQ(tabs().count(), 1);
  EXPECT_EQ(tabs().tabText(0), "calque 2");
  EXPECT_EQ(page()->Segments.size(), 1u);

  w->Annuler1Click();
  ASSERT_EQ(page()->LayerCount(), 2);
  EXPECT_EQ(page()->Name, "calque 1");
  EXPECT_EQ(tabs().count(), 2);
}

TEST_F(LayerMenu, CaptionsRenameAndClear) {
  // Opening the menu writes the active layer's name into the captions. With one layer, the
  // visibility and protection submenus hold one entry each, checked according to that layer's
  // state.
  m().Pages1Click();
  EXPECT_EQ(w->Calqueactif1->title(), "Modifier le calque \"calque 1\" ...");
  EXPECT_EQ(m().Renommerlapageactive1->text(), "Renommer le calque \"calque 1\" ...");
  EXPECT_EQ(m().Visibilitepage1->actions().size(), 1);
  EXPECT_TRUE(m().Visibilitepage1->actions()[0]->isChecked());
  EXPECT_FALSE(m().Pagesprotges1->actions()[0]->isChecked());

  // The queued text answers the rename prompt. A later answer made only of spaces leaves the name
  // unchanged.
  script.queueInput("figure donnée");
  m().Renommerlapageactive1Click();
  EXPECT_EQ(page()->Name, "figure donnée");
  EXPECT_EQ(tabs().tabText(0), "figure donnée");
  ASSERT_EQ(script.callsOf("input").size(), 1u);
  EXPECT_EQ(script.callsOf("input")[0].text, "Entrer le nouveau nom");
  script.queueInput("   ");
  m().Renommerlapageactive1Click();
  EXPECT_EQ(page()->Name, "figure donnée");

  page()->Segments.push_back(std::make_unique<TSegment>(1, *page(), 2, platform::TPoint{10, 10},
                                                        platform::TPoint{90, 90}));
  // Clearing the layer removes its segments as one undo step, so one undo brings the segment back.
  m().Effacerlapageactive1Click();
  EXPECT_TRUE(page()->Segments.empty());
  w->Annuler1Click();
  EXPECT_EQ(page()->Segments.size(), 1u);
}

TEST_F(LayerMenu, ABackgroundPictureFromAFileIsCentredAndUndoneAndABadFileChangesNothing) {
  TempDir dir;
  const std::string png = dir.path + "/figure.png";
  QImage image(100, 50, QImage::Format_RGB32);
  image.fill(Qt::black);
  ASSERT_TRUE(image.save(QString::fromStdString(png)));
  script.queueOpen(png);
  // The picture is 100 by 50 pixels and is centred on the page. For example, a page 800 pixels
  // wide gives BackgroundLeft = (800 - 100) / 2 = 350.
  m().ImageFond1Click();
  ASSERT_TRUE(page()->HasBackground());
  EXPECT_EQ(page()->BackgroundLeft, (page()->width() - 100) / 2);
  EXPECT_EQ(page()->BackgroundTop, (page()->height() - 50) / 2);
  EXPECT_EQ(script.fileDialogs().back().title, "Image de fond");

  const std::string junk = dir.path + "/notes.jpg";
  { std::ofstream(junk) << "ceci n'est pas une image"; }
  script.queueOpen(junk);
  // A file that is not an image raises one message naming the file, and the 100-pixel-wide
  // background stays in place.
  m().ImageFond1Click();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("notes.jpg"), std::string::npos);
  ASSERT_TRUE(page()->HasBackground());
  EXPECT_EQ(page()->Background->width(), 100);

  // A second picture replaces the first; undoing brings the first back.
  const std::string small = dir.path + "/petite.png";
  QImage grey(30, 20, QImage::Format_RGB32);
  grey.fill(Qt::gray);
  ASSERT_TRUE(grey.save(QString::fromStdString(small)));
  script.queueOpen(small);
  m().ImageFond1Click();
  EXPECT_EQ(page()->Background->width(), 30);
  w->Annuler1Click();
  ASSERT_TRUE(page()->HasBackground());
  EXPECT_EQ(page()->Background->width(), 100);
  EXPECT_EQ(page()->BackgroundLeft, (page()->width() - 100) / 2);

  // Opening the menu refreshes its items, so removing the picture is enabled only while the layer
  // has a background.
  m().Calqueactif1Click();
  EXPECT_TRUE(m().Supprimerimagedefond1->isEnabled());
  m().Supprimerimagedefond1Click();
  EXPECT_FALSE(page()->HasBackground());
  // Removing the picture and loading it are separate undo steps, undone in reverse order.
  w->Annuler1Click();
  EXPECT_TRUE(page()->HasBackground()) << "removing the picture is undone";
  w->Annuler1Click();
  EXPECT_FALSE(page()->HasBackground()) << "loading it is undone";
}

}  // namespace

namespace {

// A teacher's exercise: the given figure as a picture on a protected layer, a second layer for
// the pupil's work; saved and opened again as it was.
TEST_F(LayerMenu, AnExerciseWithAProtectedPictureLayerSavesAndReopens) {
  TempDir dir;
  const std::string png = dir.path + "/figure.png";
  QImage image(120, 80, QImage::Format_RGB32);
  image.fill(Qt::white);
  // A single black row at y = 40 lets the reopened picture be checked pixel by pixel at (5, 40).
  for (int x = 0; x < 120; ++x) image.setPixel(x, 40, qRgb(0, 0, 0));
  ASSERT_TRUE(image.save(QString::fromStdString(png)));
  script.queueOpen(png);
  m().ImageFond1Click();
  script.queueInput("figure");
  m().Renommerlapageactive1Click();
  m().Ajouterunepage1Click();
  // The new layer 1 is active, so protecting layer 0 is accepted. This differs from the refusal
  // seen when layer 0 was the only layer.
  m().pp1Click(1);
  layer(1)->Segments.push_back(std::make_unique<TSegment>(1, *layer(1), 2, platform::TPoint{10, 10},
                                                          platform::TPoint{200, 10}));

  const std::string blc = dir.path + "/exercice.blc";
  script.queueSave(blc);
  w->Enregistrersous1Click();
  script.queueYesNo(false);  // no need to save the empty new page
  w->Nouveau1Click();
  ASSERT_EQ(page()->LayerCount(), 1);
  script.queueOpen(blc);
  w->Ouvrir1Click();

  // After saving, starting a new page and reopening, the names, protection, background, segment,
  // active layer, tabs and purple tab colour all come back as they were saved.
  ASSERT_EQ(page()->LayerCount(), 2);
  EXPECT_EQ(layer(0)->Name, "figure");
  EXPECT_TRUE(layer(0)->Protected);
  ASSERT_TRUE(layer(0)->HasBackground());
  EXPECT_EQ(layer(0)->Background->width(), 120);
  EXPECT_EQ(layer(0)->Background->pixel(5, 40), platform::clBlack);
  EXPECT_EQ(layer(1)->Segments.size(), 1u);
  EXPECT_TRUE(layer(1)->Active);
  EXPECT_EQ(tabs().count(), 2);
  EXPECT_EQ(tabs().currentIndex(), 1);
  EXPECT_EQ(tabColour(0), QColor(128, 0, 128));
}

}  // namespace
