/*
 * Most menu and button handlers are one-line forwards to the objects that carry each concern:
 * document commands, editing, layers, transforms, the toolbar and text entry. Those objects share
 * the public fields further down (file name, orientation, mode, colour, eraser size, directories)
 * and reach each other through the accessors. The accessors dereference their unique_ptr members
 * without a check, so they may only be called once those members exist. Pointer events from any
 * control arrive with their sender, so positions can be turned into page coordinates.
 */
#pragma once
// The sheet's main window: owns the widgets, the window state and the first layer, and
// wires events to the classes that carry each concern.
#include <QMainWindow>
#include <QMenu>
#include <QTabBar>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Messaging.h"
#include "platform/Types.h"
#include "sheet/app/uApropos.h"
#include "sheet/app/uDocument.h"
#include "sheet/app/uEditMenu.h"
#include "sheet/app/uHub.h"
#include "sheet/app/uInstrumentDrawing.h"
#include "sheet/app/uLayerMenu.h"
#include "sheet/app/uOverlayMenu.h"
#include "sheet/app/uPageLayout.h"
#include "sheet/app/uPlatformMessenger.h"
#include "sheet/app/uPointer.h"
#include "sheet/app/uPrint.h"
#include "sheet/app/uTextEntry.h"
#include "sheet/app/uToolBar.h"
#include "sheet/app/uTransform.h"
#include "sheet/layers/uJournal.h"
#include "sheet/layers/uPages.h"
#include "sheet/overlays/UDialogPtAleatoires.h"
#include "sheet/overlays/UDlgOptions.h"
#include "sheet/overlays/uCentreRot.h"

class TFZeridazKWZ : public QMainWindow {
 public:
  explicit TFZeridazKWZ(QWidget* parent = nullptr);
  ~TFZeridazKWZ() override;

  void FormCreate();
  void FormActivate();
  void FormCloseQuery(bool& canClose);
  void FormClose();
  void Quitter1Click();
  void Imprimer1Click();
  void Apropos1Click();
  void Gnrales1Click();
  void Annuler1Click();
  void Refaire1Click();
  // The document commands.
  void Nouveau1Click() { documents_->Nouveau1Click(); }
  void Ouvrir1Click() { documents_->Ouvrir1Click(); }
  void Enregistrer1Click() { documents_->Enregistrer1Click(); }
  void Enregistrersous1Click() { documents_->Enregistrersous1Click(); }
  void EnregistrerCalqueClick() { documents_->EnregistrerCalqueClick(); }
  void Importer1Click() { documents_->Importer1Click(); }
  void Copierimage1Click() { documents_->Copierimage1Click(); }
  void Aide1Click() { documents_->Aide1Click(); }
  // Dereferences both firstLayer_ and DialogPtAleatoires, which start as null. It may only run
  // after the first layer and the dialog have been set; the current Orientation goes with them.
  void Gnrerdespointsalatoires1Click() {
    GenererPointsAleatoires(*firstLayer_, *DialogPtAleatoires, Orientation);
  }
  bool QuerySave() { return documents_->QuerySave(); }
  // Menu items and tool buttons follow the journal and the selection.
  void UpdateEditMenu() { edit_->UpdateEditMenu(); }
  // Pointer work on the page: every layer and label hands its events here.
  void FormMouseDown(platform::Control& sender, const platform::MouseEvent& e);
  void FormMouseMove(platform::Control& sender, const platform::MouseEvent& e);
  void FormMouseUp(platform::Control& sender, const platform::MouseEvent& e);
  void FormDragOver(platform::Control& sender, platform::Control* source, int x, int y,
                    bool& accept);
  // The screen cursor over the page (crTexte, kNoCursor, 0 for the default).
  void SetPageCursor(int number);
  // Valid only once journal_ has been created, like the other dereferencing accessors below.
  TJournal& Journal() { return *journal_; }

  void CreateFirstLayer();
  void CentrePage() { layout_.CentrePage(); }
  // Passes true only in layers mode (ImageMode 0) and false in image mode (1).
  void LayOutPaper() { layout_.LayOutPaper(ImageMode == 0); }
  void AdjustScrollBars() { layout_.AdjustScrollBars(); }
  void ScrollBar1Change() { layout_.ScrollBar1Change(); }
  void ScrollBar2Change() { layout_.ScrollBar2Change(); }
  void ChangeOrientation(uint8_t o);
  // Layers mode (0) or image mode (1); 2 does nothing. Each switch drops the undo history.
  void SetMode(uint8_t m);
  void SetFileName(const std::string& name);
  platform::TPoint ScreenToPage(platform::TPoint screen) const;
  void RebuildTabs();

  // Null until a first layer has been set, unlike the reference-returning accessors.
  TPage* FirstLayer() const { return firstLayer_; }
  TPageLayout& Layout() { return layout_; }
  TInstrumentHub& Hub() { return hub_; }
  TInstrumentDrawing& Drawing() { return drawing_; }
  TOverlayMenu& Overlays() { return *overlays_; }
  TDocumentCommands& Documents() { return *documents_; }
  TEditCommands& Edit() { return *edit_; }
  TPointerWork& Pointer() { return pointer_; }
  TTransformMenu& Transform() { return *transform_; }
  TLayerMenu& Layers() { return *layers_; }
  TToolBar& ToolBar() { return *toolBar_; }
  TTextEntry& TextEntry() { return *text_; }
  // Repaints the whole work area: page, layers, grid and frame.
  void RepaintPage();
  const platform::MessageEndpoint& Endpoint() const { return endpoint_; }

  // Every message that reaches the sheet's window from another program.
  int64_t WndProc(const platform::Message& m);

  // Window state read and written by the concerns.
  std::string FileName;
  // Read by ChangeOrientation's callers and passed to random point generation, so it must match
  // the page being drawn.
  uint8_t Orientation = 0;
  uint8_t ImageMode = 0;
  uint8_t ImageTool = 0;
  platform::TColor PaintColour = 255;
  int32_t EraserSize = 4;
  bool FirstActivation = true;
  std::string ProgramDir;
  std::string OptionsPath;
  std::string JournalDir;
  std::string PictureDir;

  QWidget* Panel2 = nullptr;
  QTabBar* TabSetPages = nullptr;
  QMenu *Fichiers1 = nullptr, *Edition1 = nullptr, *Instruments1 = nullptr, *Calques1 = nullptr,
        *Image1 = nullptr, *Options1 = nullptr;
  QMenu* Calqueactif1 = nullptr;
  QAction *Nouveau1 = nullptr, *Ouvrir1 = nullptr, *Enregistrer1 = nullptr,
          *Enregistrersous1 = nullptr;
  QAction* Imprimer1 = nullptr;
  QAction *Quitter1 = nullptr, *Apropos1 = nullptr, *Aide1 = nullptr;
  QAction* Copierimage1 = nullptr;
  QAction *Importer1 = nullptr, *EnregistrerCalque1 = nullptr;
  QAction* Gnrales1 = nullptr;
  QAction *Annuler1 = nullptr, *Refaire1 = nullptr;
  QAction *Crayon1 = nullptr, *Rgle1 = nullptr, *Equerre1 = nullptr, *Compas1 = nullptr,
          *Rapporteur1 = nullptr;
  // These dialog pointers start null and are not owned through unique_ptr here, unlike marker_ and
  // the concern members below.
  TAboutBox* AboutBox = nullptr;
  TCentreRot* RotationCentre = nullptr;
  TDlgOptions* DlgOptions = nullptr;
  TDialogPtAleatoires* DialogPtAleatoires = nullptr;

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  void buildMenus();
  // Each of these builds the bundle of window parts that one concern is given to work on.
  TDocumentCommands::Sheet documentSheet();
  TEditCommands::Sheet editSheet();
  TToolBar::Actions toolActions();
  TLayerMenu::Sheet layerSheet();
  TPointerWork::Sheet pointerSheet();
  // Uses the sender because every layer and label forwards its own events, and each reports
  // positions relative to itself.
  platform::TPoint toPage(const platform::Control& sender, const platform::MouseEvent& e) const;
  void setFirstLayer(TPage* first);

  QAction* instrumentItem(protocol::Instrument i) const;

  // Members are built in this order and destroyed in reverse. The unique_ptr concerns from text_
  // back to overlays_ are therefore destroyed before the value members declared above them, such
  // as hub_ and layout_.
  TPageLayout layout_;
  TPage* firstLayer_ = nullptr;
  platform::MessageEndpoint endpoint_;
  TPlatformMessenger messenger_;
  TInstrumentHub hub_;
  TInstrumentDrawing drawing_;
  std::unique_ptr<TOverlayMenu> overlays_;
  std::unique_ptr<TJournal> journal_;
  std::unique_ptr<TDocumentCommands> documents_;
  TPrintCommand print_;
  std::unique_ptr<TEditCommands> edit_;
  std::unique_ptr<TTransformMenu> transform_;
  std::unique_ptr<TLayerMenu> layers_;
  TPointerWork pointer_;
  std::unique_ptr<TCentreRot> marker_;
  std::unique_ptr<TToolBar> toolBar_;
  std::unique_ptr<TTextEntry> text_;
};
