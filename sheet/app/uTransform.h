#pragma once
// The "Transformer ..." submenu of the active layer: translation or rotation by dragging
// (the rotation shows the rotation-centre marker) and the two mirrors of the selection.
#include <QAction>
#include <QMenu>
#include <functional>

class TPage;
class TCentreRot;

class TTransformMenu {
 public:
  // Adds the submenu to `parent`; `changed` runs after a mirror.
  TTransformMenu(QMenu& parent, TCentreRot& marker, std::function<TPage*()> firstLayer,
                 std::function<void()> changed);

  void translation1Click();
  void Rotation1Click();
  void Symtrieverticale1Click() { mirror(1); }
  void Symtriehorizontale1Click() { mirror(2); }
  // Enabled exactly when objects may be dragged; run when the layers menu opens.
  void FollowOptions();

  QMenu* Transformer1;
  QAction *translation1, *Rotation1, *Symtrieverticale1, *Symtriehorizontale1;

 private:
  void mirror(int axis);

  TCentreRot& marker_;
  std::function<TPage*()> firstLayer_;
  std::function<void()> changed_;
};
