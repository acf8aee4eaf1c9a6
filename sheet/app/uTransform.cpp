/*
 * Builds the active layer's "Transformer ..." submenu. Translation and rotation are checkable
 * items in one QActionGroup, and choosing rotation shows and raises the rotation-centre marker
 * while translation hides it. The two mirror items flip the active layer's selection as one
 * recorded change. FollowOptions enables the submenu according to DragDropEnabled.
 */
#include "uTransform.h"

#include <QActionGroup>

#include "sheet/layers/uChangeRecorder.h"
#include "sheet/layers/uPages.h"
#include "sheet/layers/uSettings.h"
#include "sheet/overlays/uCentreRot.h"

TTransformMenu::TTransformMenu(QMenu& parent, TCentreRot& marker,
                               std::function<TPage*()> firstLayer, std::function<void()> changed)
    : marker_(marker), firstLayer_(std::move(firstLayer)), changed_(std::move(changed)) {
  Transformer1 = parent.addMenu("Transformer ...");
  // The group is exclusive by default, so exactly one mode stays checked. It is parented to the
  // submenu, so it goes with it.
  auto* mode = new QActionGroup(Transformer1);
  translation1 = Transformer1->addAction("Translation");
  Rotation1 = Transformer1->addAction("Rotation");
  for (QAction* a : {translation1, Rotation1}) {
    a->setCheckable(true);
    mode->addAction(a);
  }
  translation1->setChecked(true);
  Transformer1->addSeparator();
  Symtrieverticale1 = Transformer1->addAction(QString::fromUtf8("Symétrie verticale"));
  Symtriehorizontale1 = Transformer1->addAction(QString::fromUtf8("Symétrie horizontale"));
  QObject::connect(translation1, &QAction::triggered, [this] { translation1Click(); });
  QObject::connect(Rotation1, &QAction::triggered, [this] { Rotation1Click(); });
  QObject::connect(Symtrieverticale1, &QAction::triggered, [this] { Symtrieverticale1Click(); });
  QObject::connect(Symtriehorizontale1, &QAction::triggered,
                   [this] { Symtriehorizontale1Click(); });
}

void TTransformMenu::translation1Click() {
  marker_.setVisible(false);
  // Checking here keeps the item in step when this is called from outside the menu.
  translation1->setChecked(true);
}

void TTransformMenu::Rotation1Click() {
  Rotation1->setChecked(true);
  marker_.setVisible(true);
  // Raised so the marker stays above the layers.
  marker_.bringToFront();
}

void TTransformMenu::FollowOptions() {
  // Reads the option each time it runs, so a change made in the options dialog shows at the next
  // opening.
  Transformer1->menuAction()->setEnabled(DragDropEnabled);
}

// One undo step per mirror; with nothing selected nothing changes and nothing is recorded.
void TTransformMenu::mirror(int axis) {
  TPage* first = firstLayer_();
  TPage* a = first ? first->ActiveLayer() : nullptr;
  if (!a || !a->HasSelection()) return;
  // The axis is 1 for the vertical mirror and 2 for the horizontal one.
  RecordedChange(*a, [&] { a->MirrorSelection(axis); });
  changed_();
}
