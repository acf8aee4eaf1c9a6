#pragma once
// The "&Calques" menu and the layer tabs: adding, choosing, renaming, clearing, deleting,
// showing or hiding and protecting layers, and the active layer's background picture.
#include <QAction>
#include <QMenu>
#include <QTabBar>
#include <functional>
#include <string>

class TPage;

class TLayerMenu {
 public:
  struct Sheet {
    // The sheet's reference to its first layer: deleting the layer at position 0 changes it.
    std::function<TPage*&()> firstLayer;
    // After a layer was activated: the rotation-centre marker comes back above the layers.
    std::function<void()> layerActivated;
    // After every change that can alter the menus and buttons.
    std::function<void()> changed;
    // Where the picture dialog starts; updated to the folder of the picture chosen.
    std::function<std::string&()> pictureDir;
  };

  // Fills `calques` (empty) and `activeLayer` (the "Calque actif ..." submenu, which already
  // holds "Transformer ...", "Importer" and "Enregistrer"), and takes over `tabs`.
  TLayerMenu(QMenu& calques, QMenu& activeLayer, QTabBar& tabs, Sheet sheet);

  // Opening the menu: captions with the active layer's name, one item per layer.
  void Pages1Click();
  // Opening "Calque actif ...": the picture items follow the clipboard and the layer.
  void Calqueactif1Click();
  // From the chain that `anyLayer` belongs to (a deleted first layer is no longer the sheet's
  // first when the chain reports the change), or from the sheet's first layer.
  void RebuildTabs(TPage* anyLayer = nullptr);
  // A tab is chosen: false (and the tab stays) when its layer cannot be active.
  bool TabSetPagesChange(int index);
  void pg1Click(int tag);
  void pp1Click(int tag);
  void Ajouterunepage1Click();
  void Renommerlapageactive1Click();
  void Effacerlapageactive1Click();
  void Supprimerlapageactive1Click();
  void ImageFond1Click();
  void Imagedefondpartirdupressepapier1Click();
  void Supprimerimagedefond1Click();

  QMenu& Pages1;
  QMenu& Calqueactif1;
  QTabBar& TabSetPages;
  QAction *Ajouterunepage1, *Renommerlapageactive1, *Effacerlapageactive1, *Supprimerlapageactive1,
      *ImageFond1, *Imagedefondpartirdupressepapier1, *Supprimerimagedefond1,
      *Gnrerdespointsalatoires1;
  QMenu *Visibilitepage1, *Pagesprotges1;

 private:
  TPage* first() const { return sheet_.firstLayer(); }
  TPage* active() const;
  // Tab text colours: grey for a hidden layer, purple for a protected one.
  void colourTabs(TPage* firstLayer = nullptr);
  // Hiding or protecting the active layer first hands activity to another layer.
  bool handOverActivity(int position);
  void selectTab(int index);

  Sheet sheet_;
  int shownTab_ = 0;
};
