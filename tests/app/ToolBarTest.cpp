// The tool bar's buttons in order, with their hints, their handlers and their icons.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QImage>
#include <QTest>
#include <string>
#include <vector>

#include "sheet/app/uToolBar.h"

namespace {

// One button as the table describes it: object name, tool tip, and the string its click writes to
// the log.
struct Row {
  const char* name;
  const char* hint;
  const char* call;  // what the click runs, as the log writes it
};

// The table of the tool bar, in its order.
const Row kButtons[] = {
    {"BoutEcrit", "Entrer du texte", "ecrire"},
    {"BoutPolice", "Police de caractères", "police"},
    {"BoutEffacer", "Supprimer un élément", "effacer"},
    {"BoutCopierCB", "Copie dans le presse papier", "copier"},
    {"BoutCollerCB", "Colle le contenu du presse papier", "coller"},
    {"BoutPointG", "Placer un point", "pointG"},
    {"BoutMarque", "Placer une marque sur un segment", "marque"},
    {"BoutNoir", "Colorie en noir", "couleur 1"},
    {"BoutBleu", "Colorie en bleu", "couleur 2"},
    {"BoutRouge", "Colorie en rouge", "couleur 3"},
    {"BoutVert", "Colorie en vert", "couleur 4"},
    {"BoutJaune", "Colorie en jaune", "couleur 5"},
    {"SpeedButton3", "Colorie en magenta", "couleur 6"},
    {"BoutEpais1", "Epaisseur 1", "epaisseur 1"},
    {"BoutEpais2", "Epaisseur 2", "epaisseur 2"},
    {"BoutEpais3", "Epaisseur 3", "epaisseur 3"},
    {"BoutEpais4", "Epaisseur 4", "epaisseur 4"},
    {"BoutEpais5", "Epaisseur 5", "epaisseur 5"},
    {"SpeedButton2", "Segment", "fleche 0"},
    {"BoutFlG", "Flèche droite", "fleche 1"},
    {"BoutFlD", "Flèche gauche", "fleche 2"},
    {"BoutFDeux", "Double flèche", "fleche 3"},
};

// Renders the icon at the tool bar's icon size and converts it to ARGB32, so alpha is read the
// same way for every icon and two images compare pixel by pixel.
QImage iconImage(const QToolButton* b) {
  return b->icon()
      .pixmap(TToolBar::kIconSize, TToolBar::kIconSize)
      .toImage()
      .convertToFormat(QImage::Format_ARGB32);
}

// Counts pixels with nonzero alpha; QRect's bottom and right are inclusive, hence the <= bounds.
int opaque(const QImage& image, const QRect& area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += qAlpha(image.pixel(x, y)) != 0;
  return n;
}

// Ink in columns [x0, x1) away from the middle rows, where a horizontal segment runs.
int inkBesideTheLine(const QImage& image, int x0, int x1) {
  // Rows mid - 1 to mid + 1 are left out: for a height of 16, mid is 8, rows 0 to 6 and 10 to 15
  // are counted, and rows 7 to 9 are skipped.
  const int mid = image.height() / 2;
  return opaque(image, QRect(x0, 0, x1 - x0, mid - 1)) +
         opaque(image, QRect(x0, mid + 2, x1 - x0, image.height() - mid - 2));
}

// Member order matters: panel2 and log are built before bar, whose handlers write to log and whose
// buttons go on panel2.
struct ToolBar : ::testing::Test {
  QWidget panel2;
  std::vector<std::string> log;
  TToolBar bar{&panel2, actions()};

  // The handlers in the order TToolBar::Actions takes them; the tagged ones log their tag too, so
  // a click on BoutBleu logs "couleur 2".
  TToolBar::Actions actions() {
    auto plain = [this](const char* what) { return [this, what] { log.push_back(what); }; };
    auto tagged = [this](const char* what) {
      return
          [this, what](int tag) { log.push_back(std::string(what) + " " + std::to_string(tag)); };
    };
    return {plain("ecrire"),     plain("police"), plain("effacer"), plain("copier"),
            plain("coller"),     plain("pointG"), plain("marque"),  tagged("couleur"),
            tagged("epaisseur"), tagged("fleche")};
  }
  // Finds a button among panel2's descendants by object name; returns null if there is none.
  QToolButton* button(const char* name) { return panel2.findChild<QToolButton*>(name); }
};

TEST_F(ToolBar, ButtonsFollowTheTableAndRunTheirHandlers) {
  // The order on the panel is the table's.
  std::vector<std::string> order;
  QLayout* row = panel2.layout();
  ASSERT_NE(row, nullptr);
  for (int i = 0; i < row->count(); ++i)
    if (QWidget* w = row->itemAt(i)->widget()) order.push_back(w->objectName().toStdString());
  ASSERT_EQ(order.size(), std::size(kButtons));

  // The public members in table order, to check each one is the widget found under its name.
  const QToolButton* members[] = {
      bar.BoutEcrit,  bar.BoutPolice, bar.BoutEffacer,  bar.BoutCopierCB, bar.BoutCollerCB,
      bar.BoutPointG, bar.BoutMarque, bar.BoutNoir,     bar.BoutBleu,     bar.BoutRouge,
      bar.BoutVert,   bar.BoutJaune,  bar.SpeedButton3, bar.BoutEpais1,   bar.BoutEpais2,
      bar.BoutEpais3, bar.BoutEpais4, bar.BoutEpais5,   bar.SpeedButton2, bar.BoutFlG,
      bar.BoutFlD,    bar.BoutFDeux};
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    const Row& r = kButtons[i];
    SCOPED_TRACE(r.name);
    EXPECT_EQ(order[i], r.name);
    QToolButton* b = button(r.name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b, members[i]);
    EXPECT_EQ(b->toolTip(), QString::fromUtf8(r.hint));
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(b->icon().isNull());
    b->setEnabled(true);  // copy and paste wait for the window
    // Cleared so the log holds only what this click runs.
    log.clear();
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(log, std::vector<std::string>{r.call});
  }
}

TEST_F(ToolBar, CopyAndPasteStartDisabled) {
  for (const Row& r : kButtons) {
    const std::string name = r.name;
    // Of all the buttons, only copy and paste start disabled.
    EXPECT_EQ(button(r.name)->isEnabled(), name != "BoutCopierCB" && name != "BoutCollerCB")
        << name;
  }
  log.clear();
  // A click on the disabled paste button runs no handler.
  QTest::mouseClick(bar.BoutCollerCB, Qt::LeftButton);
  EXPECT_TRUE(log.empty());
}

TEST_F(ToolBar, ColourIconsShowTheirColour) {
  const std::pair<QToolButton*, QRgb> swatches[] = {
      {bar.BoutNoir, qRgb(0, 0, 0)},      {bar.BoutBleu, qRgb(0, 0, 255)},
      {bar.BoutRouge, qRgb(255, 0, 0)},   {bar.BoutVert, qRgb(0, 255, 0)},
      {bar.BoutJaune, qRgb(255, 255, 0)}, {bar.SpeedButton3, qRgb(255, 0, 255)}};
  for (const auto& [b, colour] : swatches) {
    const QImage image = iconImage(b);
    // The centre pixel of each colour icon is exactly its colour.
    EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), colour)
        << b->objectName().toStdString();
  }
}

TEST_F(ToolBar, ThicknessIconsGrowWithTheirWidth) {
  const QToolButton* widths[] = {bar.BoutEpais1, bar.BoutEpais2, bar.BoutEpais3, bar.BoutEpais4,
                                 bar.BoutEpais5};
  int previous = 0;
  for (const QToolButton* b : widths) {
    const QImage image = iconImage(b);
    // Every opaque pixel counts, so each thickness icon must hold more ink than the thinner one
    // before it.
    const int n = opaque(image, image.rect());
    EXPECT_GT(n, previous) << b->objectName().toStdString();
    previous = n;
  }
}

// Each arrow icon shows what its tag draws on a segment from P1 (left) to P2 (right): 1 a head
// at P2, 2 at P1, 3 at both; 0 none. Heads are the only ink off the segment's rows.
TEST_F(ToolBar, ArrowIconsDrawTheirTagsHeads) {
  struct Case {
    QToolButton* button;
    // Whether a head is expected in the left or the right third of the icon.
    bool left, right;
  };
  const Case cases[] = {{bar.SpeedButton2, false, false},
                        {bar.BoutFlG, false, true},
                        {bar.BoutFlD, true, false},
                        {bar.BoutFDeux, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button->objectName().toStdString());
    const QImage image = iconImage(c.button);
    const int third = image.width() / 3;
    EXPECT_EQ(inkBesideTheLine(image, 0, third) > 0, c.left);
    // Only ink off the middle rows counts, so the segment itself never looks like a head.
    EXPECT_EQ(inkBesideTheLine(image, image.width() - third, image.width()) > 0, c.right);
  }
}

TEST_F(ToolBar, ToolIconsDifferFromOneAnother) {
  const QToolButton* tools[] = {bar.BoutEcrit,    bar.BoutPolice,   bar.BoutEffacer,
                                bar.BoutCopierCB, bar.BoutCollerCB, bar.BoutPointG,
                                bar.BoutMarque,   bar.SpeedButton2};
  // Every pair of the eight tool icons is compared once; QImage equality compares pixels.
  for (size_t i = 0; i < std::size(tools); ++i)
    for (size_t j = i + 1; j < std::size(tools); ++j)
      EXPECT_NE(iconImage(tools[i]), iconImage(tools[j]))
          << tools[i]->objectName().toStdString() << " " << tools[j]->objectName().toStdString();
}

}  // namespace
