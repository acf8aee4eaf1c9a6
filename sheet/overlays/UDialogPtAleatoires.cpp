/*
 * Builds the random-points dialog and runs the command that uses it. The dialog only gathers raw
 * texts. BoutGenererClick checks them with CheckRandomPoints, using the orientation and resolution
 * that Prepare stored. It either shows the refusal and stays open, or keeps the plan and accepts.
 * GenererPointsAleatoires calls Prepare before each showing and reads Plan() after an accepted
 * close. It then takes point positions from RandomPoints over the page size in millimetres and
 * adds them all inside one RecordedChange on the active layer.
 */
#include "UDialogPtAleatoires.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Dialogs.h"
#include "platform/Screen.h"
#include "sheet/layers/uChangeRecorder.h"
#include "sheet/layers/uPages.h"
#include "uCouleurs.h"

// Each widget is created with this dialog or the margins box as its Qt parent, so deleting the
// dialog frees them all.
TDialogPtAleatoires::TDialogPtAleatoires(QWidget* parent) : QDialog(parent) {
  setObjectName("DialogPtAleatoires");
  setWindowTitle(QString::fromUtf8("Points aléatoires"));

  auto named = [](auto* w, const char* name) {
    w->setObjectName(name);
    return w;
  };
  auto label = [](const char* text, QWidget* parent) {
    return new QLabel(QString::fromUtf8(text), parent);
  };
  auto* margins = new QGroupBox("Marges (en mm)", this);
  auto edit = [&](const char* name, QWidget* parent, const char* text) {
    return named(new QLineEdit(text, parent), name);
  };

  // Defaults: 10 points and a 5 mm margin on each of the four sides.
  EditNbPoints = edit("EditNbPoints", this, "10");
  EditMG = edit("EditMG", margins, "5");
  EditMD = edit("EditMD", margins, "5");
  EditMSup = edit("EditMSup", margins, "5");
  EditMInf = edit("EditMInf", margins, "5");
  CBBCouleur = named(new QComboBox(this), "CBBCouleur");
  // Items are added in NamedColours order, so the current index is what NamedColourAt and
  // Entries().ColourIndex use.
  for (const TNamedColour& c : NamedColours) CBBCouleur->addItem(QString::fromUtf8(c.Name));
  CBBCouleur->setCurrentIndex(0);
  CBEpaisseur = named(new QComboBox(this), "CBEpaisseur");
  // The box is editable, so a thickness outside 1 to 5 can be typed. Entries reads currentText
  // rather than the index, so the typed text is what gets checked.
  CBEpaisseur->setEditable(true);
  for (const char* w : {"1", "2", "3", "4", "5"}) CBEpaisseur->addItem(w);
  CBEpaisseur->setCurrentIndex(0);
  BoutGenerer =
      named(new QPushButton(QString::fromUtf8("Générer les points"), this), "BoutGenerer");
  // As the default button, it is pressed by Enter in any field.
  BoutGenerer->setDefault(true);
  connect(BoutGenerer, &QPushButton::clicked, this, [this] { BoutGenererClick(); });

  auto* m = new QGridLayout(margins);
  m->addWidget(label("gauche :", margins), 0, 0);
  m->addWidget(EditMG, 0, 1);
  m->addWidget(label("droite :", margins), 0, 2);
  m->addWidget(EditMD, 0, 3);
  m->addWidget(label("supérieure  :", margins), 1, 0);
  m->addWidget(EditMSup, 1, 1);
  m->addWidget(label("inférieure  :", margins), 1, 2);
  m->addWidget(EditMInf, 1, 3);

  auto* grid = new QGridLayout(this);
  int row = 0;
  grid->addWidget(label("Nombre de points :", this), row, 0);
  grid->addWidget(EditNbPoints, row++, 1);
  grid->addWidget(margins, row++, 0, 1, 2);
  grid->addWidget(label("Couleur : ", this), row, 0);
  grid->addWidget(CBBCouleur, row++, 1);
  grid->addWidget(label("Epaisseur : ", this), row, 0);
  grid->addWidget(CBEpaisseur, row++, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BoutGenerer);
  grid->addLayout(buttons, row, 0, 1, 2);
}

// Texts are passed unparsed; reading and range checks are left to CheckRandomPoints.
TRandomPointsEntries TDialogPtAleatoires::Entries() const {
  TRandomPointsEntries e;
  e.Count = EditNbPoints->text().toStdString();
  e.Left = EditMG->text().toStdString();
  e.Right = EditMD->text().toStdString();
  e.Top = EditMSup->text().toStdString();
  e.Bottom = EditMInf->text().toStdString();
  e.ColourIndex = CBBCouleur->currentIndex();
  e.Thickness = CBEpaisseur->currentText().toStdString();
  return e;
}

platform::TColor TDialogPtAleatoires::Couleur() const {
  return NamedColourAt(CBBCouleur->currentIndex(), platform::clBlack);
}

void TDialogPtAleatoires::Prepare(int orientation, int ppi) {
  orientation_ = orientation;
  ppi_ = ppi;
  // Clearing the plan stops an accepted earlier showing from passing its plan off as the result of
  // a showing that was cancelled.
  plan_.reset();
}

void TDialogPtAleatoires::BoutGenererClick() {
  // Without a call to Prepare, the checks run against orientation 0 at 96 ppi.
  auto checked = CheckRandomPoints(Entries(), orientation_, ppi_);
  if (const auto* refusal = std::get_if<TRandomPointsRefusal>(&checked)) {
    // ErrorBox chooses between the error box and an information box titled with the application's
    // name.
    if (refusal->ErrorBox)
      platform::dialogs().error(refusal->Message);
    else
      platform::dialogs().message(refusal->Message,
                                  QCoreApplication::applicationName().toStdString(),
                                  platform::MessageKind::Information);
    // Returning without accept() keeps the dialog open with the entries as typed.
    return;
  }
  plan_ = std::get<TRandomPointsPlan>(checked);
  accept();
}

bool GenererPointsAleatoires(TPage& firstLayer, TDialogPtAleatoires& dialog, int orientation,
                             const TRandomSource& random) {
  // Without an active layer there is nowhere to put points, so the dialog is not even shown.
  if (!firstLayer.ActiveLayer()) return false;
  const int ppi = platform::screenPixelsPerInch();
  dialog.Prepare(orientation, ppi);
  // An empty `random` gets a clock-seeded source, made anew on each call.
  const TRandomSource source = random ? random : ClockSeededRandomSource();
  // Only BoutGenererClick accepts, and only after setting the plan. Escape or closing the window
  // gives Rejected, and the plan check covers any other accept.
  if (platform::dialogs().showModal(dialog) != QDialog::Accepted || !dialog.Plan()) return false;

  const TRandomPointsPlan plan = *dialog.Plan();
  // The margins come from the plan and the page size in millimetres from the orientation, so ppi
  // turns millimetres into page pixels.
  const std::vector<platform::TPoint> points =
      RandomPoints(PageSizeMm(orientation), plan.Margins, ppi, plan.Count, source);
  // The active layer is read again after the modal run. An empty scatter also counts as nothing
  // added.
  TPage* active = firstLayer.ActiveLayer();
  if (points.empty() || !active) return false;

  // One step, so that a single undo takes the whole scatter away.
  RecordedChange(*active, [&] {
    // Each point gets the plan's width and colour; it is added through the chain's first layer,
    // not through `active`.
    for (const platform::TPoint& p : points) firstLayer.AddStyledPoint(p, plan.Width, plan.Colour);
  });
  // A point in the default colour invalidates nothing when it is made.
  active->invalidate();
  return true;
}
