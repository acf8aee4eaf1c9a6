#pragma once
// The document commands: a new sheet, reading and writing block files (".blc"), writing and
// importing the active layer (".clq"), the question asked before a modified document is
// discarded, the page copied to the clipboard as a picture, and the help page. Every
// question and file dialog goes through the platform's Dialogs seam.
//
// A command never loses work it was not told to lose: a cancelled dialog or a failed save
// stops it before anything changes, and a file error ends it with a message naming the file
// and the reason, the sheet staying usable.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Dialogs.h"
#include "sheet/layers/uJournal.h"
#include "sheet/layers/uPages.h"
#include "sheet/layers/uSauve.h"
#include "sheet/overlays/uOptions.h"

class TDocumentCommands {
 public:
  // What the commands read and change of the sheet's window.
  struct Sheet {
    std::function<TPage*()> firstLayer;
    std::function<TJournal&()> journal;
    std::function<std::string()> fileName;
    std::function<void(const std::string&)> setFileName;
    // A fresh one-layer page in place of the whole chain, centred (CreateFirstLayer,
    // CentrePage).
    std::function<void()> newPage;
    std::function<uint8_t()> orientation;
    std::function<void(uint8_t)> changeOrientation;
    std::function<uint8_t()> imageMode;
    std::function<void(uint8_t)> setMode;
    // The paper image, which holds the drawing in image mode.
    std::function<platform::Bitmap&()> paper;
    // A picture read from a block file becomes the paper image, and the sheet goes to image
    // mode without painting the layers over it.
    std::function<void(platform::Bitmap)> showPicture;
    // "Zeridazs.opt", or the defaults without it.
    std::function<void()> loadSheetOptions;
    // The options, grid and frame in force: what a block file carries.
    std::function<TOptionsRecord()> optionsInForce;
    std::function<void(const TOptionsRecord&)> putOptionsInForce;
    // A new document's grid and frame: reset and switched off, the check marks following.
    std::function<void()> resetOverlays;
    // The grid and frame check marks from the switches.
    std::function<void()> syncOverlayChecks;
    std::function<void()> rebuildTabs;
    // Scroll bars, paper, repaint and menus, after the page was replaced.
    std::function<void()> pageChanged;
    std::function<void()> repaint;
    // The edit menu follows the journal and the page.
    std::function<void()> updateMenus;
    std::function<std::string()> programDir;
  };

  static constexpr const char* Untitled = "SansNom.blc";
  static constexpr const char* BlockFilter = "Fichier \"Bloc de feuilles\" (*.blc)";
  static constexpr const char* LayerFilter = "Fichiers calque KWZ *.clq (*.clq)";

  explicit TDocumentCommands(Sheet sheet);

  // Initial folders of the file dialogs; empty is the platform's default.
  std::string BlockOpenDir, BlockSaveDir, LayerImportDir, LayerSaveDir;
  // Opens a document with the desktop's default program (the help page); tests replace it.
  std::function<bool(const std::string&)> OpenDocument;

  // If the document is modified, asks whether to save it and saves on Yes. Answers whether
  // the caller may go on: false when the save was cancelled or failed.
  bool QuerySave();
  // Modified: something to undo, or the document differs from what was last saved, opened or
  // started. Many changes leave no undo record (points, marks, colours, a layer import...):
  // the journal alone would let them be lost without a question.
  bool Modified();
  // The document as it stands counts as the saved one (after the sheet's first set-up).
  void MarkUnmodified();
  void Nouveau1Click();
  void Ouvrir1Click();
  // Answer whether the document was written.
  bool Enregistrer1Click();
  bool Enregistrersous1Click();
  void EnregistrerCalqueClick();
  void Importer1Click();
  void Copierimage1Click();
  void Aide1Click();

  // Writes the block file whole or not at all; the path becomes the document's name and the
  // journal is cleared. False after the error box.
  bool SaveBlock(const std::string& path);
  // Reads a block file into the fresh sheet. A file that ends early or is not a block file
  // keeps what was read but leaves the document untitled, so that it is never saved over the
  // file; false after the error box.
  bool ReadBlock(const std::string& path);

  // The pictures "Copier en tant qu'image" puts on the clipboard: the content rectangle of
  // the page painted at scale 1, or the paper image in image mode. Empty when there is
  // nothing to copy.
  platform::Bitmap PagePicture();
  std::string HelpPath() const;

  platform::FileDialogOptions BlockOpenDialog() const;
  platform::FileDialogOptions BlockSaveDialog() const;
  platform::FileDialogOptions LayerImportDialog() const;
  platform::FileDialogOptions LayerSaveDialog() const;

 private:
  // New without the question.
  void newDocument();
  // The save question before a file is replaced; true when there is none or on Yes.
  bool mayReplace(const std::string& path);
  bool readBlock(platform::Stream& s, const std::string& path);
  // What a block file of the document carries besides the layers.
  TBlockDocument blockDocument();
  // The document's content as a block file without the page's place on screen.
  std::vector<uint8_t> contentBytes();

  Sheet sheet_;
  // contentBytes() when last saved, opened whole or started; none until then.
  std::optional<std::vector<uint8_t>> baseline_;
};
