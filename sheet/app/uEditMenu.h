#pragma once
// The "&Edition" menu and the tool bar's commands on the selection (delete, group, marks,
// points, colours, thicknesses, arrows), with the enabled state of every item and button.
#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <cstdint>
#include <functional>

#include "platform/Colour.h"

class TPage;
class TJournal;

class TEditCommands {
 public:
  struct Sheet {
    std::function<TPage*()> firstLayer;
    std::function<TJournal&()> journal;
    std::function<uint8_t()> imageMode;
    std::function<void()> undo, redo, copyImage;
    // Page y of the tool bar's bottom edge as seen on screen (the page's vertical scroll).
    std::function<int32_t()> toolBarBottom, verticalScroll;
    // After a command: the menus follow (the window calls UpdateEditMenu and more).
    std::function<void()> changed;
  };
  // Tool-bar buttons and the "Options" menu whose enabled state follows the selection.
  struct Controls {
    QAbstractButton *BoutCollerCB = nullptr, *BoutCopierCB = nullptr, *BoutMarque = nullptr;
    QAction* Options1 = nullptr;
  };

  TEditCommands(QMenu& menu, Sheet sheet);

  void SetControls(const Controls& c) { controls_ = c; }
  void UpdateEditMenu();

  // Menu items.
  void Supprimer1Click();
  void Toutslectionner1Click();
  void Grouper1Click();
  void Dgrouper1Click();
  void Fusionnerles2segments1Click();
  void Dterminationdunsegment1Click();
  void Effacertouteslesmarques1Click();
  // Tool-bar buttons.
  void BoutPointGClick();
  void BoutMarqueClick();
  void BoutCouleurClick(int tag);
  void BoutEpaisClick(int tag);
  void BoutFlClick(int tag);

  QMenu& Edition1;
  QAction *Annuler1, *Refaire1, *Copier1, *Copierimage1, *Coller1, *Supprimer1, *Toutslectionner1,
      *Grouper1, *Dgrouper1, *Fusionnerles2segments1, *Dterminationdunsegment1,
      *Effacertouteslesmarques1;

 private:
  // Before and after snapshots of the active layer around a change of its selection, so
  // that one "Défaire" undoes it; nothing without a selection.
  template <class F>
  void recorded(F&& change);
  void recordAdded(uint8_t objectKind);
  TPage* first() const { return sheet_.firstLayer(); }

  Sheet sheet_;
  Controls controls_;
};
