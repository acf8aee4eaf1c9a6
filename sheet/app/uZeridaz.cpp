/*
 * The sheet's main window. It lays out the tool-bar panel Panel2, the work area Panel6 and the
 * layer tab bar, then builds the menus and the helper objects (documents, edit, layers, overlays,
 * transform, text entry, pointer work, print, drawing and instrument hub). Each helper reaches the
 * window's state through a struct of lambdas that capture this and read firstLayer_, Orientation
 * or ImageMode at call time. The page is created on the first activation, not in the constructor.
 * FormCreate opens the journal and makes it the global change recorder, and instrument messages
 * arrive through endpoint_ into WndProc and the hub.
 */
#include "uZeridaz.h"

#include <unistd.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/Cursors.h"
#include "platform/Dialogs.h"
#include "platform/Screen.h"
#include "sheet/app/uCurseurs.h"
#include "sheet/layers/uChangeRecorder.h"
#include "sheet/layers/uSettings.h"
#include "sheet/overlays/UGrille.h"

namespace {
// The central widget is created here so that layout_ can build Panel6 inside it. The constructor
// then finds it again through Panel6->parentWidget().
QWidget* makeCentral(QWidget* owner) {
  auto* w = new QWidget(owner);
  w->setObjectName("central");
  return w;
}
}  // namespace

// messenger_ is built on endpoint_, and hub_ on messenger_. pointer_ gets its lambdas before text_
// exists, which is why pointerSheet checks text_ for null.
TFZeridazKWZ::TFZeridazKWZ(QWidget* parent)
    : QMainWindow(parent),
      layout_(makeCentral(this)),
      endpoint_(std::string(protocol::kSheetWindowClass), "Zeridaz"),
      messenger_(endpoint_),
      hub_(messenger_),
      drawing_({[this] { return firstLayer_; },
                [this](platform::TPoint p) { return ScreenToPage(p); },
                [this](const protocol::PencilRecord& r) { hub_.RelayPencilPosition(r); },
                [this] { UpdateEditMenu(); }}),
      print_({[this] { return firstLayer_; }, [this] { return Orientation; },
              [this] { return ImageMode == 1 ? &layout_.FondBloc.picture() : nullptr; }}),
      pointer_(pointerSheet()) {
  setObjectName("FZeridazKWZ");
  setWindowTitle("Zeridaz");
  QWidget* central = layout_.Panel6->parentWidget();
  setCentralWidget(central);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(187, 187, 255));
  setPalette(pal);
  setAutoFillBackground(true);

  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  Panel2 = new QWidget(central);
  Panel2->setObjectName("Panel2");
  // 34 pixels holds the 30-pixel buttons plus the tool bar's 2-pixel top and bottom margins.
  Panel2->setFixedHeight(34);
  Panel2->setAutoFillBackground(true);
  QPalette sky = Panel2->palette();
  sky.setColor(QPalette::Window, QColor(166, 202, 240));
  Panel2->setPalette(sky);
  column->addWidget(Panel2);
  // Stretch 1 gives the work area all the spare height.
  column->addWidget(layout_.Panel6, 1);
  TabSetPages = new QTabBar(central);
  TabSetPages->setObjectName("TabSetPages");
  TabSetPages->setShape(QTabBar::RoundedSouth);
  TabSetPages->setDrawBase(false);
  TabSetPages->setExpanding(false);
  column->addWidget(TabSetPages);

  // Given the address of firstLayer_, the layout sees whichever page is current later on.
  layout_.FollowPage(&firstLayer_);
  marker_ = std::make_unique<TCentreRot>(&layout_.Panel6->surface());
  // A plain alias for marker_, which owns the marker.
  RotationCentre = marker_.get();
  // The page keeps the keys (arrows move the selection) once it has been clicked.
  layout_.Panel6->setFocusPolicy(Qt::ClickFocus);
  TabSetPages->setFocusPolicy(Qt::NoFocus);
  // The order matters. documents_ comes before buildMenus; buildMenus creates edit_, overlays_,
  // DlgOptions and layers_; SetControls needs both the tool bar and Options1, so it comes last.
  documents_ = std::make_unique<TDocumentCommands>(documentSheet());
  buildMenus();
  toolBar_ = std::make_unique<TToolBar>(Panel2, toolActions());
  text_ = std::make_unique<TTextEntry>(
      layout_.Panel6,
      TTextEntry::Sheet{[this] { return firstLayer_; }, [this](int n) { SetPageCursor(n); },
                        [this] { UpdateEditMenu(); }});
  edit_->SetControls({toolBar_->BoutCollerCB, toolBar_->BoutCopierCB, toolBar_->BoutMarque,
                      Options1->menuAction()});
  AboutBox = new TAboutBox(this);
  FormCreate();
}

TFZeridazKWZ::~TFZeridazKWZ() {
  // Before journal_ goes, it is dropped as the global recorder if it is still the current one.
  // setFirstLayer(nullptr) then frees the page chain.
  if (ChangeRecorder() == journal_.get()) SetChangeRecorder(nullptr);
  setFirstLayer(nullptr);
}

void TFZeridazKWZ::buildMenus() {
  QMenuBar* bar = menuBar();
  Fichiers1 = bar->addMenu("&Fichiers");
  // Each item calls a member function through a pointer to member. A null shortcut leaves the item
  // without one.
  auto command = [this](QMenu* menu, const char* caption, const char* shortcut,
                        void (TFZeridazKWZ::*click)()) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    if (shortcut) a->setShortcut(QKeySequence(shortcut));
    connect(a, &QAction::triggered, this, [this, click] { (this->*click)(); });
    return a;
  };
  Nouveau1 = command(Fichiers1, "&Nouveau", "Ctrl+N", &TFZeridazKWZ::Nouveau1Click);
  Ouvrir1 = command(Fichiers1, "&Ouvrir", "Ctrl+O", &TFZeridazKWZ::Ouvrir1Click);
  Enregistrer1 = command(Fichiers1, "&Enregistrer", "Ctrl+S", &TFZeridazKWZ::Enregistrer1Click);
  Enregistrersous1 =
      command(Fichiers1, "Enregistrer &sous", nullptr, &TFZeridazKWZ::Enregistrersous1Click);
  Imprimer1 = Fichiers1->addAction("&Imprimer");
  Imprimer1->setShortcut(QKeySequence("Ctrl+P"));
  connect(Imprimer1, &QAction::triggered, this, [this] { Imprimer1Click(); });
  Quitter1 = Fichiers1->addAction("&Quitter");
  Quitter1->setShortcut(QKeySequence("Ctrl+Q"));
  connect(Quitter1, &QAction::triggered, this, [this] { Quitter1Click(); });
  Edition1 = bar->addMenu("&Edition");
  edit_ = std::make_unique<TEditCommands>(*Edition1, editSheet());
  Annuler1 = edit_->Annuler1;
  Refaire1 = edit_->Refaire1;
  Copierimage1 = edit_->Copierimage1;
  Instruments1 = bar->addMenu("Instruments");
  // Checkable items whose clicks go to the hub. Their checks are set back through OnCheckChanged.
  auto item = [this](const char* caption, void (TInstrumentHub::*click)()) {
    QAction* a = Instruments1->addAction(QString::fromUtf8(caption));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, click] { (hub_.*click)(); });
    return a;
  };
  Crayon1 = item("&Crayon", &TInstrumentHub::Crayon1Click);
  Rgle1 = item("&Règle", &TInstrumentHub::Rgle1Click);
  Equerre1 = item("&Equerre", &TInstrumentHub::Equerre1Click);
  Compas1 = item("Com&pas", &TInstrumentHub::Compas1Click);
  Rapporteur1 = item("&Rapporteur", &TInstrumentHub::Rapporteur1Click);
  Calques1 = bar->addMenu("&Calques");
  Calqueactif1 = Calques1->addMenu("Calque actif ...");
  transform_ = std::make_unique<TTransformMenu>(
      *Calqueactif1, *RotationCentre, [this] { return firstLayer_; }, [this] { UpdateEditMenu(); });
  Calqueactif1->addSeparator();
  // Read when Calques opens, because Transformer1 sits in its submenu.
  connect(Calques1, &QMenu::aboutToShow, this, [this] { transform_->FollowOptions(); });
  Importer1 = command(Calqueactif1, "Importer", nullptr, &TFZeridazKWZ::Importer1Click);
  EnregistrerCalque1 =
      command(Calqueactif1, "Enregistrer", nullptr, &TFZeridazKWZ::EnregistrerCalqueClick);
  layers_ = std::make_unique<TLayerMenu>(*Calques1, *Calqueactif1, *TabSetPages, layerSheet());
  DialogPtAleatoires = new TDialogPtAleatoires(this);
  connect(layers_->Gnrerdespointsalatoires1, &QAction::triggered, this,
          [this] { Gnrerdespointsalatoires1Click(); });
  Image1 = bar->addMenu("Image");
  Image1->menuAction()->setVisible(false);  // shown only in image mode
  Options1 = bar->addMenu("Options");
  Gnrales1 = Options1->addAction(QString::fromUtf8("Générales"));
  TOverlayMenu::Deps overlayDeps{[this] { return int(Orientation); },
                                 [this](platform::TPoint p) { return ScreenToPage(p); },
                                 [this] { RepaintPage(); }};
  // False until DlgOptions exists; it is only created after overlays_.
  overlayDeps.optionsGridBox = [this] { return DlgOptions && DlgOptions->ChBGrille->isChecked(); };
  // The menu items set the switches and the matching boxes of the options dialog.
  overlayDeps.switchesChanged = [this](bool grid, bool frame) {
    DlgOptions->ChBGrille->setChecked(grid);
    DlgOptions->chbRepere->setChecked(frame);
  };
  overlays_ = std::make_unique<TOverlayMenu>(this, *Options1, std::move(overlayDeps));
  DlgOptions = new TDlgOptions(*overlays_->DlgGrille, *overlays_->DlgRepere, this);
  // DlgOptions reads and changes the window through these. The edit options are not members of
  // this window, so their lambdas capture nothing.
  DlgOptions->Sheet.Orientation = [this] { return Orientation; };
  DlgOptions->Sheet.ChangeOrientation = [this](uint8_t o) { ChangeOrientation(o); };
  DlgOptions->Sheet.DragDropEnabled = [] { return DragDropEnabled; };
  DlgOptions->Sheet.CopyPasteEnabled = [] { return CopyPasteEnabled; };
  DlgOptions->Sheet.SetEditOptions = [](bool drag, bool copy) {
    DragDropEnabled = drag;
    CopyPasteEnabled = copy;
  };
  DlgOptions->RepaintWorkArea = [this] { RepaintPage(); };
  connect(Gnrales1, &QAction::triggered, this, [this] { Gnrales1Click(); });
  Apropos1 = bar->addAction("A propos");
  connect(Apropos1, &QAction::triggered, this, [this] { Apropos1Click(); });
  Aide1 = bar->addAction("Aide");
  Aide1->setShortcut(QKeySequence(Qt::Key_F1));
  connect(Aide1, &QAction::triggered, this, [this] { Aide1Click(); });
}

// Each lambda reads the member when it is called. journal_ is dereferenced, so these work only
// after FormCreate has made it.
TDocumentCommands::Sheet TFZeridazKWZ::documentSheet() {
  TDocumentCommands::Sheet d;
  d.firstLayer = [this] { return firstLayer_; };
  d.journal = [this]() -> TJournal& { return *journal_; };
  d.fileName = [this] { return FileName; };
  d.setFileName = [this](const std::string& name) { SetFileName(name); };
  d.newPage = [this] {
    CreateFirstLayer();
    CentrePage();
  };
  d.orientation = [this] { return Orientation; };
  d.changeOrientation = [this](uint8_t o) { ChangeOrientation(o); };
  d.imageMode = [this] { return ImageMode; };
  d.setMode = [this](uint8_t m) { SetMode(m); };
  d.paper = [this]() -> platform::Bitmap& { return layout_.FondBloc.picture(); };
  // ImageMode is set to 2 before SetMode(1). SetMode then passes its checks but skips the
  // "ImageMode == 0" branch, so the picture just read is not painted over by the layers.
  d.showPicture = [this](platform::Bitmap picture) {
    layout_.FondBloc.picture() = std::move(picture);
    ImageMode = 2;
    SetMode(1);
  };
  d.loadSheetOptions = [this] { DlgOptions->LoadSheetOptions(); };
  d.optionsInForce = [this] { return DlgOptions->RecordInForce(); };
  d.putOptionsInForce = [this](const TOptionsRecord& r) { DlgOptions->PutInForce(r); };
  // The grid and frame go back to their defaults, hidden, and the menu checks and the dialog
  // follow.
  d.resetOverlays = [this] {
    overlays_->DlgGrille->ResetGrid();
    GridShown = false;
    overlays_->DlgRepere->ResetFrame();
    FrameShown = false;
    overlays_->SyncChecks();
    DlgOptions->ShowSheetOptions();
  };
  d.syncOverlayChecks = [this] { overlays_->SyncChecks(); };
  d.rebuildTabs = [this] { RebuildTabs(); };
  d.pageChanged = [this] {
    AdjustScrollBars();
    LayOutPaper();
    RepaintPage();
    UpdateEditMenu();
  };
  d.repaint = [this] { RepaintPage(); };
  d.updateMenus = [this] { UpdateEditMenu(); };
  d.programDir = [this] { return ProgramDir; };
  return d;
}

TEditCommands::Sheet TFZeridazKWZ::editSheet() {
  TEditCommands::Sheet d;
  d.firstLayer = [this] { return firstLayer_; };
  d.journal = [this]() -> TJournal& { return *journal_; };
  d.imageMode = [this] { return ImageMode; };
  d.undo = [this] { Annuler1Click(); };
  d.redo = [this] { Refaire1Click(); };
  d.copyImage = [this] { Copierimage1Click(); };
  // The first y just below the tool bar.
  d.toolBarBottom = [this] { return Panel2->geometry().bottom() + 1; };
  d.verticalScroll = [this] { return layout_.ScrollBar1->value(); };
  d.changed = [this] { UpdateEditMenu(); };
  return d;
}

TLayerMenu::Sheet TFZeridazKWZ::layerSheet() {
  TLayerMenu::Sheet d;
  // Returns a reference, so the layer menu can change which page is first.
  d.firstLayer = [this]() -> TPage*& { return firstLayer_; };
  d.layerActivated = [this] {
    if (RotationCentre->visible()) RotationCentre->bringToFront();
  };
  d.changed = [this] { UpdateEditMenu(); };
  d.pictureDir = [this]() -> std::string& { return PictureDir; };
  return d;
}

TToolBar::Actions TFZeridazKWZ::toolActions() {
  TToolBar::Actions a;
  a.ecrire = [this] { text_->BoutEcritClick(); };
  a.police = [this] { text_->BoutPoliceClick(); };
  a.effacer = [this] { edit_->Supprimer1Click(); };
  // The object clipboard arrives later; both buttons stay disabled until then.
  a.copier = [] {};
  a.coller = [] {};
  a.pointG = [this] { edit_->BoutPointGClick(); };
  a.marque = [this] { edit_->BoutMarqueClick(); };
  a.couleur = [this](int tag) { edit_->BoutCouleurClick(tag); };
  a.epaisseur = [this](int tag) { edit_->BoutEpaisClick(tag); };
  a.fleche = [this](int tag) { edit_->BoutFlClick(tag); };
  return a;
}

TPointerWork::Sheet TFZeridazKWZ::pointerSheet() {
  TPointerWork::Sheet d;
  d.firstLayer = [this] { return firstLayer_; };
  // text_ may still be null here, because pointer_ is built first.
  d.textPlacing = [this] { return text_ && text_->Placing(); };
  d.placeText = [this](platform::TPoint p) { text_->PlaceAt(p.x, p.y); };
  d.commitText = [this](bool commit) { text_->CommitTextEntry(commit); };
  d.endTextPlacing = [this] { text_->EndPlacing(); };
  d.textEntryOpen = [this] { return text_ && text_->IsOpen(); };
  // Null while the marker is hidden (translation mode) or absent, or when no page exists;
  // otherwise the marker's centre relative to the page.
  d.rotationCentre = [this]() -> std::optional<platform::TPoint> {
    if (!RotationCentre || !RotationCentre->visible() || !firstLayer_) return std::nullopt;
    const platform::TPoint c = RotationCentre->Centre();
    return platform::TPoint{c.x - firstLayer_->left(), c.y - firstLayer_->top()};
  };
  d.setCursor = [this](int n) { SetPageCursor(n); };
  // Only ImageMode 0 works on layers.
  d.layersMode = [this] { return ImageMode == 0; };
  d.changed = [this] { UpdateEditMenu(); };
  return d;
}

// Layers report their client coordinates, which are page coordinates; labels report screen
// coordinates. Everything reaches the pointer work in page coordinates.
platform::TPoint TFZeridazKWZ::toPage(const platform::Control& sender,
                                      const platform::MouseEvent& e) const {
  if (dynamic_cast<const TLibelle*>(&sender)) return ScreenToPage({e.x, e.y});
  if (!firstLayer_) return {e.x, e.y};
  // Adds the sender's offset and removes the page's. Example: sender at (10, 5), page at (40, 30),
  // event at (100, 100) gives (70, 75).
  return {e.x + sender.left() - firstLayer_->left(), e.y + sender.top() - firstLayer_->top()};
}

void TFZeridazKWZ::FormMouseDown(platform::Control& sender, const platform::MouseEvent& e) {
  const platform::TPoint p = toPage(sender, e);
  pointer_.FormMouseDown(e.button, e.shift, p.x, p.y);
}

void TFZeridazKWZ::FormMouseMove(platform::Control& sender, const platform::MouseEvent& e) {
  const platform::TPoint p = toPage(sender, e);
  pointer_.FormMouseMove(e.shift, p.x, p.y);
}

void TFZeridazKWZ::FormMouseUp(platform::Control& sender, const platform::MouseEvent& e) {
  const platform::TPoint p = toPage(sender, e);
  pointer_.FormMouseUp(e.shift, p.x, p.y);
}

// The marker follows the pointer over the page; a dragged label or picture goes to the page.
void TFZeridazKWZ::FormDragOver(platform::Control& sender, platform::Control* source, int x, int y,
                                bool& accept) {
  // Without a source, nothing is accepted.
  if (!source) return;
  if (source == RotationCentre) {
    accept = true;
    // The marker gets work-area coordinates: the sender's offset plus the local point.
    RotationCentre->FollowPointer(sender.left() + x, sender.top() + y);
  } else if (firstLayer_) {
    firstLayer_->PageDragOver(sender, *source, x, y, accept);
  }
}

void TFZeridazKWZ::SetPageCursor(int number) {
  platform::applyCursor(*layout_.Panel6, number);
}

QAction* TFZeridazKWZ::instrumentItem(protocol::Instrument i) const {
  switch (i) {
    case protocol::Instrument::Ruler:
      return Rgle1;
    case protocol::Instrument::Pencil:
      return Crayon1;
    case protocol::Instrument::SetSquare:
      return Equerre1;
    case protocol::Instrument::Compass:
      return Compas1;
    case protocol::Instrument::Protractor:
      return Rapporteur1;
  }
  // Null for any value not listed above.
  return nullptr;
}

int64_t TFZeridazKWZ::WndProc(const platform::Message& m) {
  // A copy-data message with a payload goes to the hub as code and bytes, and any other message to
  // its default handler. The answer is always 0.
  if (m.msg == platform::WM_COPYDATA && m.copyData)
    hub_.WMCopyData(m.copyData->code, m.copyData->bytes);
  else
    hub_.DefaultHandler(m.msg, int64_t(m.wParam), m.lParam);
  return 0;
}

void TFZeridazKWZ::FormCreate() {
  // The callbacks are in place before Start, so the menu items follow the instruments' state from
  // the beginning.
  hub_.OnCheckChanged = [this](protocol::Instrument i, bool checked) {
    instrumentItem(i)->setChecked(checked);
  };
  hub_.OnPencilRecord = [this](const protocol::PencilRecord& r) { drawing_.crayonChange(r); };
  hub_.OnCompassRecord = [this](const protocol::CompassRecord& r) { drawing_.compasChange(r); };
  hub_.Start();
  endpoint_.setHandler([this](const platform::Message& m) { return WndProc(m); });
  LoadCursors();
  ProgramDir = platform::programDir();
  JournalDir = ProgramDir;
  // The journal gets accessors rather than values, so it always sees the current first layer and
  // paper.
  journal_ = std::make_unique<TJournal>(
      JournalDir, [this]() -> TPage*& { return firstLayer_; },
      [this]() -> platform::Bitmap& { return layout_.FondBloc.picture(); });
  journal_->OpenJournal();
  SetChangeRecorder(journal_.get());
  OptionsPath = ProgramDir + "Zeridazs.opt";
  // BlockOpenDir is set to the documents folder below. BlockSaveDir stays the program folder
  // unless that folder cannot be written.
  documents_->BlockOpenDir = documents_->BlockSaveDir = ProgramDir;
  SetFileName(TDocumentCommands::Untitled);
  ImageMode = 0;
  PaintColour = 255;
  EraserSize = 4;
  const std::string documents = platform::documentsDir();
  documents_->BlockOpenDir = documents_->LayerImportDir = PictureDir = documents;
  // Blocks are saved beside the program, unless the program's folder is not the user's to
  // write (an installed program).
  if (::access(ProgramDir.c_str(), W_OK) != 0) documents_->BlockSaveDir = documents;
}

void TFZeridazKWZ::setFirstLayer(TPage* first) {
  // The old chain is freed only when another one replaces it; setting the same page again keeps
  // it. Passing null frees the current chain.
  if (firstLayer_ && firstLayer_ != first) firstLayer_->freeAll();
  firstLayer_ = first;
}

void TFZeridazKWZ::CreateFirstLayer() {
  TPage* first = TPage::Create(nullptr, &layout_.Panel6->surface());
  // Any change in the layers rebuilds the tabs.
  first->OnLayersChanged = [this](TPage* sender) { layers_->RebuildTabs(sender); };
  // Layers made later take the first layer's handlers.
  first->OnMouseDown = [this](platform::Control& c, const platform::MouseEvent& e) {
    FormMouseDown(c, e);
  };
  first->OnMouseMove = [this](platform::Control& c, const platform::MouseEvent& e) {
    FormMouseMove(c, e);
  };
  first->OnMouseUp = [this](platform::Control& c, const platform::MouseEvent& e) {
    FormMouseUp(c, e);
  };
  first->OnDragOver = [this](platform::Control& c, platform::Control* source, int x, int y,
                             platform::DragState,
                             bool& accept) { FormDragOver(c, source, x, y, accept); };
  // The page is sized from the orientation and the screen's pixels per inch.
  const TPageSize size = PageSizeFor(Orientation, platform::screenPixelsPerInch());
  first->SetBounds(0, 0, size.width, size.height);
  first->ActivateOnly(0);
  // Any previous page chain is freed here, as for a new document.
  setFirstLayer(first);
  RebuildTabs();
}

void TFZeridazKWZ::RepaintPage() {
  layout_.Panel6->surface().invalidateAll();
}

void TFZeridazKWZ::RebuildTabs() {
  layers_->RebuildTabs();
}

void TFZeridazKWZ::FormActivate() {
  // Runs once, on the first activation or on the timer in showEvent, whichever comes first.
  if (FirstActivation) {
    // Before the page exists: a saved "Paysage" or "Gros" holds from the start.
    DlgOptions->LoadSheetOptions();
    overlays_->SyncChecks();
    CreateFirstLayer();
    CentrePage();
    FirstActivation = false;
    documents_->MarkUnmodified();
    AdjustScrollBars();
    LayOutPaper();
  }
  // Later activations (a click back on the sheet beside an always-on-top instrument) keep
  // the page where the pupil scrolled it.
  hub_.WakeInstruments();
  UpdateEditMenu();
}

void TFZeridazKWZ::ChangeOrientation(uint8_t o) {
  // Choosing the current orientation again changes nothing. from is kept so the grid can map
  // itself from the old page to the new one.
  if (o == Orientation) return;
  const uint8_t from = Orientation;
  Orientation = o;
  // A grid over the whole page stays over the whole page.
  overlays_->DlgGrille->FollowOrientation(from, o);
  if (!firstLayer_) return;
  // The page is turned, resized and centred first, then the labels are placed, so they follow the
  // page's new place.
  firstLayer_->TurnPage(o == 1);
  const TPageSize size = PageSizeFor(o, platform::screenPixelsPerInch());
  firstLayer_->SetBounds(0, 0, size.width, size.height);
  CentrePage();
  firstLayer_->PlaceLabels();
  AdjustScrollBars();
  LayOutPaper();
}

void TFZeridazKWZ::SetMode(uint8_t m) {
  // Mode 2 is refused here; within this file it is set directly, by showPicture. Mode 0 blanks the
  // paper. Going from 0 to 1 paints the layers into it at scale 1.
  if (m == ImageMode || m == 2) return;
  platform::Bitmap& paper = layout_.FondBloc.picture();
  if (m == 0) {
    paper.fill(platform::clWhite);
  } else if (ImageMode == 0 && firstLayer_) {
    // The picture starts as what the page showed; one just read from a file stays.
    paper.fill(platform::clWhite);
    platform::Canvas canvas(paper);
    firstLayer_->PaintTo(canvas, 1.0);
  }
  Panel2->setVisible(m == 0);
  // The journal is closed and opened again on every switch between modes.
  journal_->CloseJournal();
  journal_->OpenJournal();
  ImageMode = m;
  // In image mode the layers stop painting, and the paper is shown instead.
  if (firstLayer_) firstLayer_->SuspendPainting(m == 1);
  TabSetPages->setVisible(m == 0);
  Calques1->menuAction()->setVisible(m == 0);
  Image1->menuAction()->setVisible(m == 1);
  layout_.FondBloc.invalidate();
  UpdateEditMenu();
}

void TFZeridazKWZ::SetFileName(const std::string& name) {
  FileName = name;
  setWindowTitle(QString::fromStdString("Bloc : " + name));
  endpoint_.setCaption("Bloc : " + name);
}

platform::TPoint TFZeridazKWZ::ScreenToPage(platform::TPoint screen) const {
  if (!firstLayer_) return screen;
  // The page's screen origin, taken from its client point (0, 0).
  const platform::TPoint origin = firstLayer_->clientToScreen({0, 0});
  return {screen.x - origin.x, screen.y - origin.y};
}

// A Yes to the save question whose save is then cancelled or fails keeps the window open.
void TFZeridazKWZ::FormCloseQuery(bool& canClose) {
  canClose = QuerySave();
}

void TFZeridazKWZ::FormClose() {
  hub_.FormClose();
  // The recorder is released before the journal is closed, as in the destructor.
  if (ChangeRecorder() == journal_.get()) SetChangeRecorder(nullptr);
  journal_->CloseJournal();
}

// A journal record that cannot be read ends the command with the error box; the sheet goes on.
void TFZeridazKWZ::Annuler1Click() {
  // Only stream errors are caught. Tabs, page and menus are refreshed even after one.
  try {
    journal_->Undo();
  } catch (const platform::StreamError& e) {
    platform::dialogs().error(e.what());
  }
  RebuildTabs();
  RepaintPage();
  UpdateEditMenu();
}

void TFZeridazKWZ::Refaire1Click() {
  try {
    journal_->Redo();
  } catch (const platform::StreamError& e) {
    platform::dialogs().error(e.what());
  }
  RebuildTabs();
  RepaintPage();
  UpdateEditMenu();
}

void TFZeridazKWZ::Quitter1Click() {
  close();
}

void TFZeridazKWZ::Imprimer1Click() {
  print_.Imprimer1Click();
}

void TFZeridazKWZ::Gnrales1Click() {
  platform::dialogs().showModal(*DlgOptions);
  overlays_->SyncChecks();
  RepaintPage();
}

void TFZeridazKWZ::Apropos1Click() {
  platform::dialogs().showModal(*AboutBox);
}

bool TFZeridazKWZ::event(QEvent* e) {
  // FormActivate runs first, then Qt handles the event as usual.
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QMainWindow::event(e);
}

void TFZeridazKWZ::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Without a window manager the window may never be activated; the page must still appear.
  QTimer::singleShot(0, this, [this] {
    if (FirstActivation) FormActivate();
  });
}

void TFZeridazKWZ::closeEvent(QCloseEvent* e) {
  bool canClose = true;
  FormCloseQuery(canClose);
  if (!canClose) {
    e->ignore();
    return;
  }
  FormClose();
  e->accept();
}

void TFZeridazKWZ::keyPressEvent(QKeyEvent* e) {
  // Enter and Escape end an open text entry wherever the focus is.
  if (text_->IsOpen() && text_->KeyPress(e->key())) return;
  // Shift moves the selection 10 pixels per press instead of 1.
  const int step = e->modifiers().testFlag(Qt::ShiftModifier) ? 10 : 1;
  int dx = 0, dy = 0;
  switch (e->key()) {
    case Qt::Key_Left:
      dx = -step;
      break;
    case Qt::Key_Right:
      dx = step;
      break;
    case Qt::Key_Up:
      dy = -step;
      break;
    case Qt::Key_Down:
      dy = step;
      break;
    default:
      return QMainWindow::keyPressEvent(e);
  }
  // When the selection does not move, the key goes on to Qt's default handling.
  if (!pointer_.MoveSelectionBy(dx, dy)) QMainWindow::keyPressEvent(e);
}

void TFZeridazKWZ::wheelEvent(QWheelEvent* e) {
  // Some systems turn Shift + wheel into a horizontal wheel themselves.
  const QPoint d = e->angleDelta();
  // Scrolls across when Shift is held or when the wheel turned only horizontally. The vertical
  // amount is used if it is non-zero, else the horizontal one.
  const bool across = e->modifiers().testFlag(Qt::ShiftModifier) || (d.y() == 0 && d.x() != 0);
  layout_.Wheel(d.y() != 0 ? d.y() : d.x(), across);
  e->accept();
}
