// Random points: the checks of the entries with their messages, where the points may land, the
// dialog, and the command that adds them to the active layer as one undo step.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/Screen.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Surface.h"
#include "sheet/layers/uJournal.h"
#include "sheet/layers/uPages.h"
#include "sheet/overlays/UDialogPtAleatoires.h"
#include "sheet/overlays/uCouleurs.h"
#include "tests/support/ScriptedFixture.h"
#include "tests/support/TempDir.h"

using platform::ScriptedDialogs;
using platform::TPoint;

namespace {

// Each refusal is compared by its exact text. The count message is for text that does not read as
// a number. The range message is for a number outside 0 to 10000, and the cases below include one
// too large for 32 bits.
const std::string kCount = "le nombre de points n'est pas une valeur numérique correcte !";
const std::string kCountRange = "le nombre de points doit être compris entre 0 et 10 000 !";
const std::string kMargins = "les marges ne sont pas des valeurs numériques correctes !";
const std::string kThicknessRange = "l'épaisseur doit être comprise entre 1 et 20 !";

// Converts the UTF-8 expected texts to QString, so that accented words match what the Qt widgets
// hold.
QString u(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

// The range is half-open: X0 is inside and X0 + Width is not. With the area {19, 19, 756, 1085}, x
// runs from 19 to 774, which is the pixel a draw of bound - 1 gives below.
bool Inside(TPoint p, const TRandomArea& a) {
  return p.x >= a.X0 && p.x < a.X0 + a.Width && p.y >= a.Y0 && p.y < a.Y0 + a.Height;
}

}  // namespace

// ---- The checks

struct RefusedCase {
  // Labels the case in a failure message.
  const char* what;
  TRandomPointsEntries entries;
  // 0 is a portrait page and 1 a landscape page. The landscape case below is refused when its
  // margins add up to 210 mm, its height.
  int orientation;
  TRandomPointsRefusal refusal;
};

// `with` changes one field of the default entries, so each case shows the refusal of that one
// field while every other entry stays valid.
TEST(RandomPointsCheck, EachBadEntryIsRefusedWithItsMessage) {
  auto with = [](auto change) {
    TRandomPointsEntries e;
    change(e);
    return e;
  };
  // The "no width" case leaves 210 - 105 - 105 = 0 mm on a portrait page, and "no height" uses up
  // all 297 mm. Both give the margins message, like a margin that does not parse.
  const std::vector<RefusedCase> cases = {
      {"count not a number", with([](auto& e) { e.Count = "abc"; }), 0, {kCount}},
      {"count empty", with([](auto& e) { e.Count = ""; }), 0, {kCount}},
      {"count decimal", with([](auto& e) { e.Count = "1,5"; }), 0, {kCount}},
      {"count negative", with([](auto& e) { e.Count = "-1"; }), 0, {kCountRange}},
      {"count absurd", with([](auto& e) { e.Count = "10001"; }), 0, {kCountRange}},
      {"count beyond 32 bits",
       with([](auto& e) { e.Count = "99999999999999999999"; }),
       0,
       {kCountRange}},
      // The count is checked before the margins.
      {"count and margins", with([](auto& e) { e.Count = "x", e.Left = "y"; }), 0, {kCount}},
      {"margin not a number", with([](auto& e) { e.Left = "abc"; }), 0, {kMargins}},
      {"margin empty", with([](auto& e) { e.Bottom = ""; }), 0, {kMargins}},
      {"margin negative", with([](auto& e) { e.Right = "-1"; }), 0, {kMargins}},
      {"no width left", with([](auto& e) { e.Left = "105", e.Right = "105"; }), 0, {kMargins}},
      {"negative width left", with([](auto& e) { e.Left = "200", e.Right = "20"; }), 0, {kMargins}},
      {"no height left", with([](auto& e) { e.Top = "297", e.Bottom = "0"; }), 0, {kMargins}},
      {"no height left in landscape",
       with([](auto& e) { e.Top = "105", e.Bottom = "105"; }),
       1,
       {kMargins}},
      {"margin beyond 32 bits",
       with([](auto& e) { e.Top = "99999999999999999999"; }),
       0,
       {kMargins}},
      {"thickness not a number",
       with([](auto& e) { e.Thickness = "abc"; }),
       0,
       {"« abc » n'est pas une valeur entière correcte pour l'épaisseur !", true}},
      {"thickness zero", with([](auto& e) { e.Thickness = "0"; }), 0, {kThicknessRange}},
      {"thickness negative", with([](auto& e) { e.Thickness = "-3"; }), 0, {kThicknessRange}},
      {"thickness absurd", with([](auto& e) { e.Thickness = "21"; }), 0, {kThicknessRange}},
  };
  for (const RefusedCase& c : cases) {
    // Every check runs at 96 pixels per inch. The result holds either a refusal or a plan.
    const auto result = CheckRandomPoints(c.entries, c.orientation, 96);
    const auto* refusal = std::get_if<TRandomPointsRefusal>(&result);
    // ASSERT stops the test at the first case that yields a plan instead of a refusal, so the null
    // pointer is never dereferenced.
    ASSERT_NE(refusal, nullptr) << c.what;
    EXPECT_EQ(*refusal, c.refusal) << c.what;
  }
}

TEST(RandomPointsCheck, GoodEntriesGiveThePlan) {
  TRandomPointsEntries e;
  // When the check refuses, the lambda returns an empty plan after reporting the failure, so the
  // EXPECTs that follow still run.
  auto plan = [&](int orientation = 0) {
    const auto result = CheckRandomPoints(e, orientation, 96);
    EXPECT_TRUE(std::holds_alternative<TRandomPointsPlan>(result)) << e.Count;
    return std::holds_alternative<TRandomPointsPlan>(result) ? std::get<TRandomPointsPlan>(result)
                                                             : TRandomPointsPlan{};
  };

  // The default entries give 10 points, a thickness of 1, black, and four margins of 5 mm each,
  // which add up to 20.
  TRandomPointsPlan p = plan();
  EXPECT_EQ(p.Count, 10);
  EXPECT_EQ(p.Width, 1);
  EXPECT_EQ(p.Colour, platform::clBlack);
  EXPECT_EQ(p.Margins.Left + p.Margins.Right + p.Margins.Top + p.Margins.Bottom, 20);

  // From the checks below, the fields are, in order: Count, Left, Right, Top, Bottom, colour index
  // and Thickness. Spaces around the count are accepted. Margins of 104 + 105 and 0 + 296 leave
  // exactly 1 mm each way. "+20" is the top of the thickness range, and colour 12 is blue.
  e = {" 10000 ", "104", "105", "0", "296", 12, "+20"};
  p = plan();
  EXPECT_EQ(p.Count, 10000);
  EXPECT_EQ(p.Width, 20);
  EXPECT_EQ(p.Colour, platform::rgb(0, 0, 255));
  EXPECT_EQ(p.Margins.Right, 105);
  EXPECT_EQ(p.Margins.Bottom, 296);

  // Landscape pages are wider: margins too wide for portrait fit.
  e = {"3", "150", "100", "5", "5", -1, "2"};
  // 150 + 100 = 250 mm is too wide for a 210 mm portrait page but fits the 297 mm landscape width.
  // Colour index -1 falls back to black.
  p = plan(1);
  EXPECT_EQ(p.Count, 3);
  EXPECT_EQ(p.Colour, platform::clBlack);  // no colour selected

  // No point to make: the thickness is never read.
  e = {"0", "5", "5", "5", "5", 0, "abc"};
  // With a count of 0, the thickness "abc" is not refused.
  EXPECT_EQ(plan().Count, 0);
}

// ---- Where the points land

TEST(RandomPointsArea, MarginsInPixelsForBothOrientations) {
  struct Case {
    TPageSize page;
    TMarginsMm margins;
    int ppi;
    std::optional<TRandomArea> area;
  };
  // Margins are Left, Right, Top, Bottom. At 96 ppi, 5 mm is 18.90 -> 19, and the 200 mm left over
  // is 755.91 -> 756. In the fourth case, 104 mm gives 393.07 -> 393, and the 1 mm left each way
  // is 3.78 -> 4.
  const std::vector<Case> cases = {
      {{210, 297}, {5, 5, 5, 5}, 96, TRandomArea{19, 19, 756, 1085}},
      {{297, 210}, {5, 5, 5, 5}, 96, TRandomArea{19, 19, 1085, 756}},
      {{210, 297}, {0, 0, 0, 0}, 96, TRandomArea{0, 0, 794, 1123}},
      {{210, 297}, {104, 105, 0, 296}, 96, TRandomArea{393, 0, 4, 4}},
      {{210, 297}, {105, 105, 5, 5}, 96, std::nullopt},
      {{210, 297}, {5, 5, -1, 5}, 96, std::nullopt},
      // A millimetre is no whole pixel at 10 pixels per inch.
      {{210, 297}, {104, 105, 5, 5}, 10, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RandomPointsArea(c.page, c.margins, c.ppi), c.area)
        << c.margins.Left << " " << c.margins.Right << " at " << c.ppi;
}

TEST(RandomPoints, DrawXThenYWithinTheArea) {
  std::vector<int32_t> bounds;
  // The source records each bound it receives and returns bound - 1, the highest draw allowed.
  // This gives 19 + 755 = 774 and 19 + 1084 = 1103.
  auto last = [&](int32_t bound) {
    bounds.push_back(bound);
    return bound - 1;
  };
  const auto high = RandomPoints({210, 297}, {5, 5, 5, 5}, 96, 3, last);
  EXPECT_EQ(high, std::vector<TPoint>(3, TPoint{774, 1103}));
  // The bounds alternate width then height for each point, so x is drawn before y.
  EXPECT_EQ(bounds, (std::vector<int32_t>{756, 1085, 756, 1085, 756, 1085}));

  // A source that always returns 0 puts every point at the area's corner, here 19, 19 in
  // landscape.
  const auto low = RandomPoints({297, 210}, {5, 5, 5, 5}, 96, 2, [](int32_t) { return 0; });
  EXPECT_EQ(low, std::vector<TPoint>(2, TPoint{19, 19}));

  // A count of zero or below gives no points. Margins of 200 + 20 mm leave no width, so they give
  // no points either.
  for (int32_t count : {0, -5})
    EXPECT_TRUE(RandomPoints({210, 297}, {5, 5, 5, 5}, 96, count, last).empty()) << count;
  EXPECT_TRUE(RandomPoints({210, 297}, {200, 20, 5, 5}, 96, 10, last).empty());
}

TEST(RandomPoints, ManyDrawsStayInsideTheMarginsAndReachEveryPixel) {
  struct Case {
    TPageSize page;
    TMarginsMm margins;
  };
  for (const Case& c : {Case{{210, 297}, {5, 5, 5, 5}}, Case{{297, 210}, {12, 3, 40, 0}},
                        Case{{210, 297}, {104, 105, 0, 296}}}) {
    // Each case has a valid area, so dereferencing it is expected to succeed.
    const TRandomArea area = *RandomPointsArea(c.page, c.margins, 96);
    // Seed 7 makes the 10000 draws repeat exactly from run to run.
    const auto points = RandomPoints(c.page, c.margins, 96, RandomPointsMax, SeededRandomSource(7));
    ASSERT_EQ(points.size(), size_t(RandomPointsMax));
    std::set<int32_t> xs, ys;
    for (TPoint p : points) {
      ASSERT_TRUE(Inside(p, area)) << p.x << ", " << p.y;
      xs.insert(p.x);
      ys.insert(p.y);
    }
    // Both edges are reached: the range is neither cut short nor one pixel too wide.
    EXPECT_EQ(*xs.begin(), area.X0);
    EXPECT_EQ(*xs.rbegin(), area.X0 + area.Width - 1);
    EXPECT_EQ(*ys.begin(), area.Y0);
    EXPECT_EQ(*ys.rbegin(), area.Y0 + area.Height - 1);
  }
}

// ---- The dialog

struct RandomPointsDialog : WithScriptedDialogs {};

TEST_F(RandomPointsDialog, ControlsStartAtTheirDefaults) {
  TDialogPtAleatoires d;
  EXPECT_EQ(d.windowTitle(), u("Points aléatoires"));
  EXPECT_EQ(d.Entries(), TRandomPointsEntries{});
  EXPECT_EQ(d.EditNbPoints->text(), "10");
  // All four margin edits sit in one group box, which is titled in millimetres.
  const auto* box = qobject_cast<QGroupBox*>(d.EditMG->parentWidget());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title(), "Marges (en mm)");
  for (const QLineEdit* e : {d.EditMG, d.EditMD, d.EditMSup, d.EditMInf}) {
    EXPECT_EQ(e->text(), "5");
    EXPECT_EQ(e->parentWidget(), box);
  }

  ASSERT_EQ(d.CBBCouleur->count(), NamedColourCount);
  EXPECT_EQ(d.CBBCouleur->currentText(), "noir");
  EXPECT_EQ(d.CBBCouleur->itemText(14), "bleu clair");
  EXPECT_EQ(d.Couleur(), platform::clBlack);

  // The thickness box is editable, so typed text such as "quatre" reaches the check.
  EXPECT_TRUE(d.CBEpaisseur->isEditable());
  EXPECT_EQ(d.CBEpaisseur->currentText(), "1");
  ASSERT_EQ(d.CBEpaisseur->count(), 5);
  EXPECT_EQ(d.CBEpaisseur->itemText(4), "5");
  EXPECT_EQ(d.BoutGenerer->text(), u("Générer les points"));

  // Labels are matched on their exact text, including trailing spaces and the double space before
  // some colons.
  std::set<QString> labels;
  for (const QLabel* l : d.findChildren<QLabel*>()) labels.insert(l->text());
  for (const char* text : {"Nombre de points :", "gauche :", "droite :", "supérieure  :",
                           "inférieure  :", "Couleur : ", "Epaisseur : "})
    EXPECT_TRUE(labels.count(u(text))) << text;
}

TEST_F(RandomPointsDialog, ARefusalLeavesTheDialogOpenWithItsEntries) {
  TDialogPtAleatoires d;
  d.Prepare(0, 96);
  d.EditMSup->setText("abc");
  d.CBEpaisseur->setEditText("4");
  d.BoutGenerer->click();
  // The only message expected is the margins refusal. The dialog stays open, with no plan, and
  // keeps what was typed.
  EXPECT_EQ(messages(), std::vector<std::string>{kMargins});
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_FALSE(d.Plan());
  EXPECT_EQ(d.EditMSup->text(), "abc");
  EXPECT_EQ(d.CBEpaisseur->currentText(), "4");

  // A thickness that does not parse adds a second message, shown with the caption "Erreur".
  d.CBEpaisseur->setEditText("quatre");
  d.EditMSup->setText("5");
  d.BoutGenerer->click();
  ASSERT_EQ(scripted.callsOf("message").size(), 2u);
  EXPECT_EQ(scripted.callsOf("message")[1].caption, "Erreur");  // the default error box
  EXPECT_FALSE(d.Plan());

  d.CBEpaisseur->setEditText("4");
  // Index 9 gives pure red. Once the check passes, the dialog is accepted and holds the plan.
  d.CBBCouleur->setCurrentIndex(9);
  d.BoutGenerer->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  ASSERT_TRUE(d.Plan());
  EXPECT_EQ(d.Plan()->Width, 4);
  EXPECT_EQ(d.Plan()->Colour, platform::rgb(255, 0, 0));

  // The next showing starts without a plan.
  d.Prepare(1, 96);
  EXPECT_FALSE(d.Plan());
}

// ---- The command on the layers

// Two layers, the second active, with the journal installed as the sheet does.
struct RandomPointsCommand : RandomPointsDialog {
  // Members are built in declaration order, so dir exists before the journal takes its path. The
  // journal reaches the page through a reference to `first`, which SetUp fills in later.
  TempDir dir{"randompoints"};
  platform::Surface panel{1300, 1300, 0xFFFFFF};
  TPage* first = nullptr;
  TJournal journal{dir.path, [this]() -> TPage*& { return first; }};
  TDialogPtAleatoires dialog;

  // The page gets a second layer, which is made the only active one. The journal is opened before
  // it becomes the change recorder, and TearDown undoes these steps in reverse order.
  void SetUp() override {
    RandomPointsDialog::SetUp();
    first = TPage::Create(nullptr, &panel);
    first->SetBounds(0, 0, 1123, 1123);
    first->AddLayer();
    first->ActivateOnly(1);
    journal.OpenJournal();
    SetChangeRecorder(&journal);
  }
  void TearDown() override {
    SetChangeRecorder(nullptr);
    journal.CloseJournal();
    first->freeAll();
    RandomPointsDialog::TearDown();
  }
  TPage* active() { return first->ActiveLayer(); }
  // The dialog is shown once; `fill` types into it before "Générer les points" is pressed.
  void generate(std::function<void(TDialogPtAleatoires&)> fill) {
    scripted.queueModal(QDialog::Accepted, [fill](QDialog& d) {
      auto& dialog = static_cast<TDialogPtAleatoires&>(d);
      fill(dialog);
      dialog.BoutGenerer->click();
    });
  }
};

// Both orientations run in turn. Each pass ends undone, so the next pass starts again with the
// single hand-placed point.
TEST_F(RandomPointsCommand, AddsThePointsInTheirColourAndThicknessAsOneUndoStep) {
  // Drawn before, unrecorded: the undo must leave it.
  active()->Points.push_back(std::make_unique<TPointG>(TPoint{1, 1}, nullptr, *active(), 2));
  // The expected area uses the screen's pixels per inch, which is the value the command is
  // expected to use as well.
  const int ppi = platform::screenPixelsPerInch();
  for (int orientation : {0, 1}) {
    generate([](TDialogPtAleatoires& d) {
      d.EditNbPoints->setText("250");
      d.CBBCouleur->setCurrentIndex(12);  // bleu
      d.CBEpaisseur->setEditText("3");
    });
    ASSERT_TRUE(GenererPointsAleatoires(*first, dialog, orientation, SeededRandomSource(3)));
    EXPECT_EQ(scripted.calls().back().text, "Points aléatoires");

    // The 250 new points join the one already there, on the active layer only.
    ASSERT_EQ(active()->Points.size(), 251u);
    EXPECT_TRUE(first->Points.empty());
    const TRandomArea area = *RandomPointsArea(PageSizeMm(orientation), {5, 5, 5, 5}, ppi);
    std::vector<TPoint> added;
    for (size_t i = 1; i < active()->Points.size(); ++i) {
      const TPointG& p = *active()->Points[i];
      EXPECT_TRUE(Inside(p.position, area)) << p.position.x << ", " << p.position.y;
      EXPECT_EQ(p.color, platform::rgb(0, 0, 255));
      EXPECT_EQ(p.width, 3);
      EXPECT_FALSE(p.selected);
      EXPECT_EQ(p.segment, nullptr);
      added.push_back(p.position);
    }

    // A single undo takes away all 250 points and leaves nothing more to undo, which shows the
    // points were recorded as one step.
    journal.Undo();
    ASSERT_EQ(active()->Points.size(), 1u);
    EXPECT_EQ(active()->Points[0]->position, (TPoint{1, 1}));
    EXPECT_FALSE(journal.CanUndo());

    // Redo brings back the same points; the last one is compared to check this.
    journal.Redo();
    ASSERT_EQ(active()->Points.size(), 251u);
    EXPECT_EQ(active()->Points.back()->position, added.back());
    journal.Undo();
  }
  EXPECT_TRUE(scripted.allAnswersUsed());
}

TEST_F(RandomPointsCommand, AFailedCheckKeepsTheDialogUntilTheEntriesAreRight) {
  // The first press is refused and leaves the entries as typed. The second press, with the margin
  // corrected, closes the dialog.
  scripted.queueModal(QDialog::Accepted, [this](QDialog&) {
    dialog.EditMG->setText("abc");
    dialog.BoutGenerer->click();
    EXPECT_TRUE(active()->Points.empty());
    EXPECT_EQ(dialog.EditMG->text(), "abc");
    dialog.EditMG->setText("5");
    dialog.BoutGenerer->click();
  });
  EXPECT_TRUE(GenererPointsAleatoires(*first, dialog, 0, SeededRandomSource(1)));
  EXPECT_EQ(messages(), std::vector<std::string>{kMargins});
  // The count was never changed, so the default of 10 points is added.
  EXPECT_EQ(active()->Points.size(), 10u);  // the default count
}

TEST_F(RandomPointsCommand, NothingIsAddedOrRecordedWithoutPoints) {
  // A rejected dialog and a count of 0 both return false. Neither adds points, records a change or
  // shows a message.
  scripted.queueModal(QDialog::Rejected);  // closed without "Générer les points"
  EXPECT_FALSE(GenererPointsAleatoires(*first, dialog, 0));
  generate([](TDialogPtAleatoires& d) { d.EditNbPoints->setText("0"); });
  EXPECT_FALSE(GenererPointsAleatoires(*first, dialog, 0));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);  // a count of 0 still closes with OK

  EXPECT_TRUE(active()->Points.empty());
  EXPECT_FALSE(journal.CanUndo());
  EXPECT_TRUE(messages().empty());
}

TEST_F(RandomPointsCommand, PointsInTheDefaultColourAreRepaintedToo) {
  // render clears the pending repaint areas, so any area left afterwards comes from the command.
  panel.render();
  ASSERT_TRUE(panel.pendingRects().empty());
  generate([](TDialogPtAleatoires& d) { d.CBBCouleur->setCurrentIndex(9); });  // rouge
  ASSERT_TRUE(GenererPointsAleatoires(*first, dialog, 0, SeededRandomSource(5)));
  const platform::TRect pending = panel.pendingRect();
  // Every added point must lie inside the one pending rectangle, with its right and bottom edges
  // left out.
  for (const auto& p : active()->Points) {
    EXPECT_EQ(p->color, platform::clRed);
    EXPECT_TRUE(pending.Left <= p->position.x && p->position.x < pending.Right &&
                pending.Top <= p->position.y && p->position.y < pending.Bottom);
  }
}
