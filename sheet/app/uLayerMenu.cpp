/*
 * Builds the layer menu and its "Calque actif" submenu, then keeps them, the tab bar and the chain
 * of layers in step. Captions and the per-layer visibility and protection items are rebuilt each
 * time a menu opens. Tabs are rebuilt after a deletion and recoloured after visibility or
 * protection changes. shownTab_ holds the tab last accepted, so a refused switch is undone by
 * selectTab with signals blocked. Content changes are journalled through RecordOnActiveLayer or
 * RecordedChange before they happen, and each change ends with sheet_.changed().
 */
#include "uLayerMenu.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalBlocker>
#include <algorithm>

#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "sheet/layers/UImages.h"
#include "sheet/layers/uChangeRecorder.h"
#include "sheet/layers/uJournal.h"
#include "sheet/layers/uPages.h"

namespace jk = journal_kind;
using platform::dialogs;

namespace {

std::string appTitle() {
  return QCoreApplication::applicationName().toStdString();
}

void say(const std::string& text) {
  dialogs().message(text, appTitle(), platform::MessageKind::Information);
}

std::string quotedName(const TPage* layer) {
  return "\"" + (layer ? layer->Name : std::string()) + "\"";
}

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  // Only spaces and tabs count as blank: "  calque 2\t" gives b = 2 and a last non-blank index of
  // 9, so substr(2, 8) is "calque 2"; an all-blank string gives an empty result.
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

const char* const kRefuseHide = "On ne peut rendre invisible ou protéger tous les calques !";
const char* const kRefuseDelete = "On ne peut supprimer tous les calques activables !";

}  // namespace

TLayerMenu::TLayerMenu(QMenu& calques, QMenu& activeLayer, QTabBar& tabs, Sheet sheet)
    : Pages1(calques), Calqueactif1(activeLayer), TabSetPages(tabs), sheet_(std::move(sheet)) {
  // "Calque actif ..." holds "Transformer ...", a separator, "Importer" and "Enregistrer";
  // the renaming items go before them, the picture items after.
  QAction* before = Calqueactif1.actions().value(0);
  Renommerlapageactive1 = new QAction("Renommer le calque actif", &Calqueactif1);
  Effacerlapageactive1 = new QAction("Effacer ...", &Calqueactif1);
  Supprimerlapageactive1 = new QAction("Supprimer ...", &Calqueactif1);
  Calqueactif1.insertActions(before,
                             {Renommerlapageactive1, Effacerlapageactive1, Supprimerlapageactive1});
  Calqueactif1.addSeparator();
  ImageFond1 = Calqueactif1.addAction(QString::fromUtf8("Image de fond à partir d'un fichier"));
  Imagedefondpartirdupressepapier1 =
      Calqueactif1.addAction(QString::fromUtf8("Image de fond à partir du presse papier"));
  Supprimerimagedefond1 = Calqueactif1.addAction("Supprimer l'image de fond");
  Gnrerdespointsalatoires1 =
      Calqueactif1.addAction(QString::fromUtf8("Générer des points aléatoires"));

  Ajouterunepage1 = new QAction("&Ajouter un calque", &Pages1);
  // Inserted before the submenu's own menu action, so "Ajouter un calque" and a separator come
  // ahead of it; Qt appends instead if that action is not in Pages1.
  Pages1.insertAction(Calqueactif1.menuAction(), Ajouterunepage1);
  Pages1.insertSeparator(Calqueactif1.menuAction());
  Pages1.addSeparator();
  Visibilitepage1 = Pages1.addMenu("Calques visibles");
  Pagesprotges1 = Pages1.addMenu(QString::fromUtf8("Calques protégés"));

  // Connects an item's triggered signal to a handler given as a pointer to member, dropping the
  // checked flag.
  auto on = [this](QAction* a, void (TLayerMenu::*click)()) {
    QObject::connect(a, &QAction::triggered, [this, click] { (this->*click)(); });
  };
  on(Ajouterunepage1, &TLayerMenu::Ajouterunepage1Click);
  on(Renommerlapageactive1, &TLayerMenu::Renommerlapageactive1Click);
  on(Effacerlapageactive1, &TLayerMenu::Effacerlapageactive1Click);
  on(Supprimerlapageactive1, &TLayerMenu::Supprimerlapageactive1Click);
  on(ImageFond1, &TLayerMenu::ImageFond1Click);
  on(Imagedefondpartirdupressepapier1, &TLayerMenu::Imagedefondpartirdupressepapier1Click);
  on(Supprimerimagedefond1, &TLayerMenu::Supprimerimagedefond1Click);
  QObject::connect(&Pages1, &QMenu::aboutToShow, [this] { Pages1Click(); });
  QObject::connect(&Calqueactif1, &QMenu::aboutToShow, [this] { Calqueactif1Click(); });

  // Tabs: sky blue, the active one in the window colour; a tab whose layer cannot be active
  // is refused by putting the previous one back.
  TabSetPages.setStyleSheet(
      "QTabBar { background: rgb(166, 202, 240); font-size: 11px; }"
      "QTabBar::tab { background: rgb(166, 202, 240); padding: 4px 10px; }"
      "QTabBar::tab:selected { background: palette(window); }");
  QObject::connect(&TabSetPages, &QTabBar::currentChanged, [this](int index) {
    // The restoring call blocks signals, so this handler does not run again for the tab put back.
    if (!TabSetPagesChange(index)) selectTab(shownTab_);
  });
}

TPage* TLayerMenu::active() const {
  TPage* f = first();
  return f ? f->ActiveLayer() : nullptr;
}

void TLayerMenu::Pages1Click() {
  TPage* f = first();
  const std::string name = quotedName(active());
  Calqueactif1.setTitle(QString::fromStdString("Modifier le calque " + name + " ..."));
  Renommerlapageactive1->setText(QString::fromStdString("Renommer le calque " + name + " ..."));
  Visibilitepage1->clear();
  Pagesprotges1->clear();
  int n = 1;
  // n starts at 1 and is both the object-name suffix and the tag passed on; the handlers subtract
  // 1, so the third layer is "pg3" and reaches LayerAt(2).
  for (TPage* l = f; l; l = l->Next, ++n) {
    const QString caption = QString::fromStdString(l->Name);
    QAction* shown = Visibilitepage1->addAction(caption);
    shown->setObjectName(QString("pg%1").arg(n));
    shown->setCheckable(true);
    shown->setChecked(l->Visible);
    QObject::connect(shown, &QAction::triggered, [this, n] { pg1Click(n); });
    QAction* locked = Pagesprotges1->addAction(caption);
    locked->setObjectName(QString("pp%1").arg(n));
    locked->setCheckable(true);
    locked->setChecked(l->Protected);
    QObject::connect(locked, &QAction::triggered, [this, n] { pp1Click(n); });
  }
}

void TLayerMenu::Calqueactif1Click() {
  TPage* a = active();
  Imagedefondpartirdupressepapier1->setEnabled(a && platform::clipboardHasBitmap());
  Supprimerimagedefond1->setEnabled(a && a->HasBackground());
  ImageFond1->setEnabled(a != nullptr);
}

void TLayerMenu::colourTabs(TPage* f) {
  int i = 0;
  // Colours go by position in the chain and stop when either the layers or the tabs run out;
  // hidden is tested first, so a hidden protected layer is grey.
  for (TPage* l = f ? f : first(); l && i < TabSetPages.count(); l = l->Next, ++i) {
    QColor c = Qt::black;
    if (!l->Visible)
      c = Qt::gray;
    else if (l->Protected)
      c = QColor(128, 0, 128);
    TabSetPages.setTabTextColor(i, c);
  }
}

void TLayerMenu::selectTab(int index) {
  // The blocker keeps currentChanged from reaching TabSetPagesChange; shownTab_ is read back from
  // the bar rather than taken from index.
  const QSignalBlocker quiet(&TabSetPages);
  TabSetPages.setCurrentIndex(index);
  shownTab_ = TabSetPages.currentIndex();
}

void TLayerMenu::RebuildTabs(TPage* anyLayer) {
  TPage* f = anyLayer ? anyLayer->FirstLayer() : first();
  // Without the blocker, each removal or addition could move the current index and activate layers
  // one after another; with an empty chain no tab is added and currentIndex is -1.
  const QSignalBlocker quiet(&TabSetPages);
  while (TabSetPages.count() > 0) TabSetPages.removeTab(0);
  int activeTab = 0, i = 0;
  for (TPage* l = f; l; l = l->Next, ++i) {
    TabSetPages.addTab(QString::fromStdString(l->Name));
    if (l->Active) activeTab = i;
  }
  if (TabSetPages.count() > 0) TabSetPages.setCurrentIndex(activeTab);
  shownTab_ = TabSetPages.currentIndex();
  colourTabs(f);
}

bool TLayerMenu::TabSetPagesChange(int index) {
  TPage* f = first();
  TPage* l = f ? f->LayerAt(index) : nullptr;
  if (!l || !l->CanBeActive()) return false;
  f->ActivateOnly(index);
  shownTab_ = index;
  sheet_.layerActivated();
  sheet_.changed();
  return true;
}

bool TLayerMenu::handOverActivity(int position) {
  TPage* f = first();
  // Both callers have already found a layer at this position through a non-null first layer.
  TPage* l = f->LayerAt(position);
  if (!l->Active) return true;
  TPage* other = f->OtherActivatableLayer(position);
  if (!other) {
    say(kRefuseHide);
    return false;
  }
  const int index = f->IndexOfLayer(other);
  // The tab moves quietly first, then TabSetPagesChange activates the other layer and notifies the
  // sheet.
  selectTab(index);
  TabSetPagesChange(index);
  return true;
}

void TLayerMenu::pg1Click(int tag) {
  TPage* f = first();
  TPage* l = f ? f->LayerAt(tag - 1) : nullptr;
  if (!l) return;
  // Only hiding needs a handover; showing a hidden layer goes straight through, and pp1Click
  // likewise hands over only when protecting.
  if (l->Visible && !handOverActivity(tag - 1)) return;
  l->SetVisible(!l->Visible);
  colourTabs();
  sheet_.changed();
}

void TLayerMenu::pp1Click(int tag) {
  TPage* f = first();
  TPage* l = f ? f->LayerAt(tag - 1) : nullptr;
  if (!l) return;
  if (!l->Protected && !handOverActivity(tag - 1)) return;
  l->SetProtected(!l->Protected);
  colourTabs();
  sheet_.changed();
}

void TLayerMenu::Ajouterunepage1Click() {
  TPage* f = first();
  if (!f) return;
  f->AddLayer();
  const int last = f->LayerCount() - 1;
  selectTab(last);
  // RecordOnActiveLayer runs after this call, so the LayerAdded entry goes to whichever layer it
  // left active.
  TabSetPagesChange(last);
  RecordOnActiveLayer(f, jk::LayerAdded);
  sheet_.changed();
}

// A blank answer keeps the old name: a tab without a name could not be told apart.
void TLayerMenu::Renommerlapageactive1Click() {
  TPage* a = active();
  if (!a) return;
  const auto answer = dialogs().inputBox(appTitle(), "Entrer le nouveau nom", a->Name);
  // An empty optional leaves the name unchanged and sends no change notice.
  if (!answer) return;
  const std::string name = trimmed(*answer);
  if (!name.empty()) a->Rename(name);
  sheet_.changed();
}

void TLayerMenu::Effacerlapageactive1Click() {
  TPage* a = active();
  if (!a) return;
  // Recorded before Clear, while the layer still has its content.
  RecordOnActiveLayer(first(), jk::LayerCleared);
  a->Clear();
  sheet_.changed();
}

void TLayerMenu::Supprimerlapageactive1Click() {
  // A reference, so assigning DeleteLayer's result updates the sheet's own first-layer pointer
  // when position 0 is deleted.
  TPage*& f = sheet_.firstLayer();
  TPage* a = active();
  if (!f || !a) return;
  const int p = f->IndexOfLayer(a);
  TPage* other = f->OtherActivatableLayer(p);
  if (!other) {
    say(kRefuseDelete);
    return;
  }
  RecordOnActiveLayer(f, jk::LayerDeleted);
  // Activity moves before the deletion, so the chain still has an active layer once the deleted
  // one is gone; the tabs are then rebuilt from the updated first layer.
  a->SetActive(false);
  other->SetActive(true);
  f = f->DeleteLayer(p);
  RebuildTabs();
  sheet_.layerActivated();
  sheet_.changed();
}

// The picture is read whole before anything changes: a file that cannot be read leaves the
// layer's picture as it was and no half-written undo step.
void TLayerMenu::ImageFond1Click() {
  TPage* a = active();
  if (!a) return;
  platform::FileDialogOptions o;
  o.title = kBackgroundDialogTitle;
  o.filter = kBackgroundFilter;
  o.initialDir = sheet_.pictureDir();
  const auto path = dialogs().openFile(o);
  if (!path) return;
  // The folder is kept even if loading the picture then fails.
  sheet_.pictureDir() = QFileInfo(QString::fromStdString(*path)).absolutePath().toStdString();
  platform::Bitmap picture;
  try {
    picture = LoadPicture(*path);
  } catch (const std::exception& e) {
    dialogs().error(e.what());
    return;
  }
  RecordedChange(*a, [&] { a->PasteBackground(std::move(picture)); });
  sheet_.changed();
}

void TLayerMenu::Imagedefondpartirdupressepapier1Click() {
  TPage* a = active();
  if (!a) return;
  std::optional<platform::Bitmap> picture = platform::clipboardBitmap();
  if (!picture) return;
  try {
    // A picture that CheckPictureSize refuses makes it throw; the text is shown in an error dialog
    // and nothing is pasted or journalled.
    CheckPictureSize(picture->width(), picture->height(), "presse-papiers");
  } catch (const std::exception& e) {
    dialogs().error(e.what());
    return;
  }
  RecordedChange(*a, [&] { a->PasteBackground(std::move(*picture)); });
  sheet_.changed();
}

// Removing a scanned figure by mistake is undone like any other change.
void TLayerMenu::Supprimerimagedefond1Click() {
  TPage* a = active();
  // Checked again here because the item's enabled state is only refreshed when the submenu opens.
  if (!a || !a->HasBackground()) return;
  RecordedChange(*a, [&] { a->RemoveBackground(); });
  sheet_.changed();
}
