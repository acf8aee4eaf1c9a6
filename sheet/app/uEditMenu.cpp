/*
 * Builds the edit menu's items and shortcuts, connects each to its command, and recomputes every
 * item's enabled state each time the menu is about to show. Each command works on the first layer
 * the sheet returns and on its active layer, then calls the sheet's changed hook. Changes to the
 * selected objects go through recorded, which wraps them in RecordedChange on the active layer,
 * and points or marks placed from the tool bar are logged with recordAdded. Tool-bar buttons take
 * part in the same enabling pass once SetControls has given them.
 */
#include "uEditMenu.h"

#include "sheet/layers/uChangeRecorder.h"
#include "sheet/layers/uJournal.h"
#include "sheet/layers/uPages.h"
#include "sheet/layers/uSettings.h"

namespace jk = journal_kind;

namespace {
// The caption is read as UTF-8 so that accented captions such as "Défaire" show as written. An
// empty sequence leaves the item without a shortcut.
QAction* addItem(QMenu& menu, const char* caption, const QKeySequence& shortcut = {}) {
  QAction* a = menu.addAction(QString::fromUtf8(caption));
  if (!shortcut.isEmpty()) a->setShortcut(shortcut);
  return a;
}

// The colour buttons' colours, indexed by tag minus one: tag 1 gives rgb(0,0,0) and tag 6 gives
// rgb(255,0,255).
constexpr platform::TColor kColours[] = {platform::rgb(0, 0, 0),     platform::rgb(0, 0, 255),
                                         platform::rgb(255, 0, 0),   platform::rgb(0, 255, 0),
                                         platform::rgb(255, 255, 0), platform::rgb(255, 0, 255)};
}  // namespace

TEditCommands::TEditCommands(QMenu& menu, Sheet sheet) : Edition1(menu), sheet_(std::move(sheet)) {
  Annuler1 = addItem(menu, "&Défaire", QKeySequence("Ctrl+Z"));
  Refaire1 = addItem(menu, "&Refaire");
  // Ctrl+Y and Ctrl+Shift+Z redo too, as elsewhere on the desktop.
  Refaire1->setShortcuts(
      {QKeySequence("Ctrl+Alt+Z"), QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")});
  menu.addSeparator();
  Copier1 = addItem(menu, "Copier", QKeySequence("Ctrl+C"));
  Copierimage1 = addItem(menu, "Copier en tant qu'image", QKeySequence("Ctrl+I"));
  Coller1 = addItem(menu, "Coller", QKeySequence("Ctrl+V"));
  Supprimer1 = addItem(menu, "Supprimer", QKeySequence(Qt::Key_Delete));
  menu.addSeparator();
  Toutslectionner1 = addItem(menu, "&Tout sélectionner", QKeySequence("Ctrl+A"));
  menu.addSeparator();
  Grouper1 = addItem(menu, "Grouper", QKeySequence("Ctrl+G"));
  Dgrouper1 = addItem(menu, "Dégrouper", QKeySequence("Ctrl+Alt+G"));
  menu.addSeparator();
  Fusionnerles2segments1 = addItem(menu, "Fusionner les 2 segments");
  Dterminationdunsegment1 = addItem(menu, "Détermination d'un segment");
  Effacertouteslesmarques1 = addItem(menu, "Effacer toutes les marques");

  // Connects an action to a member command that takes no argument, so one helper serves every
  // item. Undo, redo and copy-as-image are connected just below, straight to the sheet's hooks.
  auto on = [this](QAction* a, void (TEditCommands::*click)()) {
    QObject::connect(a, &QAction::triggered, [this, click] { (this->*click)(); });
  };
  QObject::connect(Annuler1, &QAction::triggered, [this] { sheet_.undo(); });
  QObject::connect(Refaire1, &QAction::triggered, [this] { sheet_.redo(); });
  QObject::connect(Copierimage1, &QAction::triggered, [this] { sheet_.copyImage(); });
  on(Supprimer1, &TEditCommands::Supprimer1Click);
  on(Toutslectionner1, &TEditCommands::Toutslectionner1Click);
  on(Grouper1, &TEditCommands::Grouper1Click);
  on(Dgrouper1, &TEditCommands::Dgrouper1Click);
  on(Fusionnerles2segments1, &TEditCommands::Fusionnerles2segments1Click);
  on(Dterminationdunsegment1, &TEditCommands::Dterminationdunsegment1Click);
  on(Effacertouteslesmarques1, &TEditCommands::Effacertouteslesmarques1Click);
  // Opening the menu recomputes the states, so the items show the page as it is then, even when no
  // command ran in between.
  QObject::connect(&menu, &QMenu::aboutToShow, [this] { UpdateEditMenu(); });
}

// Every query is asked of the first layer; the rows run in this order because "Détermination
// d'un segment" reads the state just given to "Grouper".
void TEditCommands::UpdateEditMenu() {
  TPage* f = first();
  // In image mode layers is false, so every layer query below is false and group is 0. Only
  // "Copier en tant qu'image" can then be enabled, through imageMode() == 1.
  const bool layers = sheet_.imageMode() == 0;
  const bool hasObjects = layers && f && f->HasObjects();
  const bool hasSelection = layers && f && f->HasSelection();
  const bool multiple = layers && f && f->HasMultipleSelection();
  // Group 0 means the selection is in no group; "Dégrouper" needs a positive number.
  const int32_t group = layers && f ? f->SelectionGroup() : 0;
  // The object clipboard does not exist yet: nothing can be pasted.
  const bool canPaste = false;
  // Because canPaste is false, Coller and Copier are always disabled. Their tool-bar buttons copy
  // the items' state.
  Coller1->setEnabled(CopyPasteEnabled && canPaste);
  if (controls_.BoutCollerCB) controls_.BoutCollerCB->setEnabled(Coller1->isEnabled());
  Copier1->setEnabled(CopyPasteEnabled && hasSelection && canPaste);
  if (controls_.BoutCopierCB) controls_.BoutCopierCB->setEnabled(Copier1->isEnabled());
  // In image mode this item is enabled whatever CopyPasteEnabled holds.
  Copierimage1->setEnabled((CopyPasteEnabled && hasObjects) || sheet_.imageMode() == 1);
  Toutslectionner1->setEnabled(hasObjects);
  Annuler1->setEnabled(sheet_.journal().CanUndo());
  Refaire1->setEnabled(sheet_.journal().CanRedo());
  Supprimer1->setEnabled(hasSelection);
  Grouper1->setEnabled(multiple);
  Dgrouper1->setEnabled(group > 0);
  if (controls_.Options1) controls_.Options1->setEnabled(sheet_.imageMode() == 0);
  const bool segment = layers && f && f->ActiveLayer() && f->ActiveLayer()->HasSelectedSegment();
  const bool point = layers && f && f->ActiveLayer() && f->ActiveLayer()->HasSelectedPoint();
  // The mark button needs one selected segment outside any group. For example, a selected segment
  // with group 0 and no multiple selection enables it.
  if (controls_.BoutMarque) controls_.BoutMarque->setEnabled(segment && group == 0 && !multiple);
  // This item is disabled whenever Grouper is enabled, that is, whenever several objects are
  // selected.
  Dterminationdunsegment1->setEnabled(!Grouper1->isEnabled() && layers && f &&
                                      f->SegmentHasTwoMarks());
  Effacertouteslesmarques1->setEnabled(segment && point);
  Fusionnerles2segments1->setEnabled(group == 0 && layers && f && f->CanMergeSegments());
}

// Does nothing without a first layer or a selection. The change is handed the first layer, whose
// methods act on the selection, while the snapshots are taken of the active layer.
template <class F>
void TEditCommands::recorded(F&& change) {
  TPage* f = first();
  if (!f || !f->HasSelection()) return;
  RecordedChange(*f->ActiveLayer(), [&] { change(*f); });
}

// The journal kind is ObjectAdded offset by objectKind; both tool-bar buttons below pass 2.
void TEditCommands::recordAdded(uint8_t objectKind) {
  RecordOnActiveLayer(first(), uint8_t(jk::ObjectAdded + objectKind));
}

void TEditCommands::Supprimer1Click() {
  // changed is called even when there is no first layer, so the menus are refreshed in every case.
  if (TPage* f = first()) f->DeleteSelection();
  sheet_.changed();
}

void TEditCommands::Toutslectionner1Click() {
  TPage* f = first();
  if (TPage* a = f ? f->ActiveLayer() : nullptr) a->SelectAll(true);
  sheet_.changed();
}

void TEditCommands::Grouper1Click() {
  TPage* f = first();
  if (f && f->HasMultipleSelection()) f->Group();
  sheet_.changed();
}

// The selection ends on the layer it was on: the active one, wherever it stands in the chain.
void TEditCommands::Dgrouper1Click() {
  TPage* f = first();
  if (!f) return;
  const int32_t g = f->SelectionGroup();
  if (g > 0) {
    // After the group is dissolved, only the active layer's selection is cleared.
    f->Ungroup(g);
    if (TPage* a = f->ActiveLayer()) a->SelectAll(false);
  }
  sheet_.changed();
}

void TEditCommands::Fusionnerles2segments1Click() {
  TPage* f = first();
  // Nothing is recorded unless a merge is possible and, through recorded, something is selected.
  if (f && f->CanMergeSegments()) recorded([](TPage& p) { p.MergeSegments(); });
  sheet_.changed();
}

// Moving a segment's ends onto its marks is undone like any other change of the segment.
void TEditCommands::Dterminationdunsegment1Click() {
  TPage* f = first();
  if (f && f->SegmentHasTwoMarks()) recorded([](TPage& p) { p.FitSegmentToMarks(); });
  sheet_.changed();
}

void TEditCommands::Effacertouteslesmarques1Click() {
  TPage* f = first();
  if (TPage* a = f ? f->ActiveLayer() : nullptr) a->EraseMarks();
  sheet_.changed();
}

// A point placed at the page's visible top-left corner, so that it shows at the same place
// on the screen however far the page is scrolled; one "Défaire" takes it away.
void TEditCommands::BoutPointGClick() {
  TPage* f = first();
  if (!f || !f->ActiveLayer()) return;
  f->ActiveLayer()->SelectAll(false);
  // With toolBarBottom 40 and a vertical scroll of 300, the point goes to (10, 350).
  f->PlacePoint({10, sheet_.toolBarBottom() + sheet_.verticalScroll() + 10});
  recordAdded(2);
  sheet_.changed();
}

void TEditCommands::BoutMarqueClick() {
  TPage* f = first();
  if (!f || !f->ActiveLayer() || !f->ActiveLayer()->HasSelectedSegment()) return;
  // Unlike the point above, the mark ignores the scroll: with toolBarBottom 40 it goes to (10,
  // 50).
  f->AddMark({10, sheet_.toolBarBottom() + 10});
  recordAdded(2);
  sheet_.changed();
}

void TEditCommands::BoutCouleurClick(int tag) {
  // A tag outside 1 to 6 returns at once, without calling changed. Tag 3 picks kColours[2], which
  // is rgb(255,0,0).
  if (tag < 1 || tag > 6) return;
  const platform::TColor c = kColours[tag - 1];
  recorded([c](TPage& p) { p.SetSelectionColour(c); });
  sheet_.changed();
}

void TEditCommands::BoutEpaisClick(int tag) {
  // Tags 1 to 5 are passed on unchanged as the thickness.
  if (tag < 1 || tag > 5) return;
  recorded([tag](TPage& p) { p.SetSelectionThickness(uint8_t(tag)); });
  sheet_.changed();
}

void TEditCommands::BoutFlClick(int tag) {
  // Arrow tags start at 0, unlike the colour and thickness tags; 0 to 3 pass straight to
  // SetSelectionArrows.
  if (tag < 0 || tag > 3) return;
  recorded([tag](TPage& p) { p.SetSelectionArrows(uint8_t(tag)); });
  sheet_.changed();
}
