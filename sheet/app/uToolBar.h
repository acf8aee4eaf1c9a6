#pragma once
// The tool bar Panel2: text, font, delete, copy and paste, point and mark, six colours, five
// thicknesses and the four segment ends. Buttons take no keyboard focus, so the page keeps
// the keys while a label is typed.
#include <QIcon>
#include <QToolButton>
#include <QWidget>
#include <functional>

class TToolBar {
 public:
  // What each button runs; the colour, thickness and arrow buttons pass their tag.
  struct Actions {
    std::function<void()> ecrire, police, effacer, copier, coller, pointG, marque;
    std::function<void(int tag)> couleur;    // 1 black .. 6 magenta
    std::function<void(int tag)> epaisseur;  // 1 .. 5
    std::function<void(int tag)> fleche;     // an arrows value of a segment, 0 .. 3
  };

  static constexpr int kIconSize = 24;

  // Fills `panel2`, which has no layout yet, with the buttons in the table's order.
  TToolBar(QWidget* panel2, const Actions& actions);

  QToolButton *BoutEcrit, *BoutPolice, *BoutEffacer, *BoutCopierCB, *BoutCollerCB, *BoutPointG,
      *BoutMarque;
  QToolButton *BoutNoir, *BoutBleu, *BoutRouge, *BoutVert, *BoutJaune, *SpeedButton3;
  QToolButton *BoutEpais1, *BoutEpais2, *BoutEpais3, *BoutEpais4, *BoutEpais5;
  // BoutFlG carries arrows 1 (a head at the second end, drawn on the right): "Flèche droite".
  QToolButton *SpeedButton2, *BoutFlG, *BoutFlD, *BoutFDeux;
};

// The text tool's icon, shared with the text dialog's own BoutEcrit.
QIcon TextToolIcon();
