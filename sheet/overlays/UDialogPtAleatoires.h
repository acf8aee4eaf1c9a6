#pragma once
// "Points aléatoires": the dialog that scatters points over the active layer, and the command
// that shows it.
#include <QDialog>
#include <optional>

#include "uPtAleatoires.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TPage;

class TDialogPtAleatoires : public QDialog {
 public:
  explicit TDialogPtAleatoires(QWidget* parent = nullptr);

  QLineEdit *EditNbPoints, *EditMG, *EditMD, *EditMSup, *EditMInf;
  QComboBox *CBBCouleur, *CBEpaisseur;
  QPushButton* BoutGenerer;

  TRandomPointsEntries Entries() const;
  // The selected named colour, black when none is selected.
  platform::TColor Couleur() const;

  // Before each showing: the page (orientation 0 portrait, 1 landscape, at `ppi`) the margins
  // are checked against. Forgets the plan of the last showing.
  void Prepare(int orientation, int ppi);
  // "Générer les points": entries that pass the checks close the dialog with OK; otherwise
  // their message is shown and the dialog stays open with what was typed.
  void BoutGenererClick();
  // The checked entries that closed the dialog with OK, if they did.
  const std::optional<TRandomPointsPlan>& Plan() const { return plan_; }

 private:
  int orientation_ = 0;
  int ppi_ = 96;
  std::optional<TRandomPointsPlan> plan_;
};

// "Générer des points aléatoires": shows `dialog` for a page of `orientation` at the screen's
// resolution; once its entries pass the checks, adds the points to the active layer of the
// chain that starts at `firstLayer` as one undo step, and repaints them. `random` defaults to a
// generator seeded from the clock at each opening. Answers whether points were added.
bool GenererPointsAleatoires(TPage& firstLayer, TDialogPtAleatoires& dialog, int orientation,
                             const TRandomSource& random = {});
