/*
 * Carries out the sheet's document commands: new, open, save, save as, layer export and import,
 * picture copy and help. Files are read whole into memory before anything changes, then parsed
 * from a MemoryStream. Saving writes through SaveFile and commits only after the whole write has
 * succeeded. Modified() counts the document as changed when the journal can undo or when fresh
 * serialised content differs from baseline_. MarkUnmodified takes baseline_ after a new document,
 * a complete read or a save. Read and write failures are reported through the dialogs service
 * instead of being thrown to the caller.
 */
#include "uDocument.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Clipboard.h"
#include "platform/Shell.h"
#include "platform/Streams.h"
#include "sheet/layers/uSauve.h"

using platform::dialogs;
using platform::FileDialogOptions;
using platform::MemoryStream;

namespace {

const char* const kConfirmation = "Confirmation";

// The whole file, so that a file that cannot be opened changes nothing.
std::vector<uint8_t> readWholeFile(const std::string& path) {
  platform::FileStream file(path, platform::FileStream::Mode::Read);
  // The buffer is sized from the file's length so that one read fills it. Every caller catches
  // std::exception around this function.
  std::vector<uint8_t> bytes(size_t(file.size()));
  file.readBytes(bytes.data(), bytes.size());
  return bytes;
}

std::string quoted(const std::string& path) {
  return "« " + path + " »";
}

}  // namespace

// OpenDocument starts as the platform's document opener. Aide1Click reaches it only through this
// member.
TDocumentCommands::TDocumentCommands(Sheet sheet)
    : OpenDocument([](const std::string& path) { return platform::openDocument(path); }),
      sheet_(std::move(sheet)) {}

FileDialogOptions TDocumentCommands::BlockOpenDialog() const {
  return {"Lecture d'un bloc de feuilles", BlockFilter, BlockOpenDir, "blc", {}};
}

FileDialogOptions TDocumentCommands::BlockSaveDialog() const {
  return {"Enregistrement d'un bloc de feuilles", BlockFilter, BlockSaveDir, "blc",
          sheet_.fileName()};
}

FileDialogOptions TDocumentCommands::LayerImportDialog() const {
  return {"Importation d'un calque KWZ", LayerFilter, LayerImportDir, "clq", {}};
}

FileDialogOptions TDocumentCommands::LayerSaveDialog() const {
  return {"Enregistrement d'un calque KWZ", LayerFilter, LayerSaveDir, "clq", {}};
}

TBlockDocument TDocumentCommands::blockDocument() {
  TBlockDocument doc;
  doc.Orientation = sheet_.orientation();
  doc.Options = sheet_.optionsInForce();
  // The paper picture goes into the block only in image mode 1. In any other mode, Picture stays
  // empty.
  if (sheet_.imageMode() == 1) doc.Picture = sheet_.paper();
  return doc;
}

std::vector<uint8_t> TDocumentCommands::contentBytes() {
  MemoryStream s;
  WriteBlockContent(s, *sheet_.firstLayer(), blockDocument());
  return s.takeBytes();
}

void TDocumentCommands::MarkUnmodified() {
  // Without a first layer there is nothing to serialise, so the previous baseline stays.
  if (!sheet_.firstLayer()) return;
  baseline_ = contentBytes();
}

bool TDocumentCommands::Modified() {
  // Undoable steps count as changes even when the serialised bytes happen to match the baseline.
  if (sheet_.journal().CanUndo()) return true;
  if (!sheet_.firstLayer()) return false;
  // Before any baseline (a document that was only partly read), every document counts.
  return !baseline_ || contentBytes() != *baseline_;
}

bool TDocumentCommands::QuerySave() {
  if (!Modified()) return true;
  // Answering no drops the changes and lets the caller go on. Answering yes saves, and a failed or
  // cancelled save returns false, which stops the caller.
  if (!dialogs().askYesNo(
          "le fichier " + sheet_.fileName() + " a été modifié.\n" + "Voulez-vous l'enregistrer ?",
          kConfirmation))
    return true;
  return Enregistrer1Click();
}

void TDocumentCommands::Nouveau1Click() {
  if (!QuerySave()) return;
  newDocument();
}

void TDocumentCommands::newDocument() {
  sheet_.newPage();
  sheet_.setMode(0);
  sheet_.journal().ClearJournal();
  sheet_.loadSheetOptions();
  // After the options: a new document starts without grid and frame whatever they say.
  sheet_.resetOverlays();
  sheet_.rebuildTabs();
  sheet_.setFileName(Untitled);
  sheet_.pageChanged();
  // The fresh page becomes the baseline, so an untouched new document is not modified.
  MarkUnmodified();
}

// The question comes once a file is chosen and can be read: a cancelled dialog or a file
// that cannot be opened leaves the document as it was. The file is read after the question,
// whose save may have written this very file.
void TDocumentCommands::Ouvrir1Click() {
  const auto path = dialogs().openFile(BlockOpenDialog());
  if (!path) return;
  std::vector<uint8_t> bytes;
  const auto read = [&] {
    try {
      bytes = readWholeFile(*path);
      return true;
    } catch (const std::exception& e) {
      dialogs().error(e.what());
      return false;
    }
  };
  // The first read only proves that the file can be opened before the question is asked. The
  // second read takes the bytes as they are after a possible save.
  if (!read() || !QuerySave() || !read()) return;
  // The sheet is reset to a blank page before parsing, so the block is read onto a cleared sheet.
  newDocument();
  MemoryStream s(std::move(bytes));
  readBlock(s, *path);
}

bool TDocumentCommands::ReadBlock(const std::string& path) {
  std::vector<uint8_t> bytes;
  try {
    bytes = readWholeFile(path);
  } catch (const std::exception& e) {
    dialogs().error(e.what());
    return false;
  }
  MemoryStream s(std::move(bytes));
  return readBlock(s, path);
}

bool TDocumentCommands::readBlock(platform::Stream& s, const std::string& path) {
  TBlockDocument doc;
  // doc.Options starts from the options in force. The callback applies the options that were read
  // only when the block carries some.
  doc.Options = sheet_.optionsInForce();
  std::string failure;
  try {
    // The callback lets the sheet take the block's orientation and options while the read is still
    // under way.
    ReadBlockFile(s, *sheet_.firstLayer(), doc, [this](const TBlockDocument& d) {
      sheet_.changeOrientation(d.Orientation);
      if (!d.HasOptions) return;
      TOptionsRecord r = d.Options;
      // A record without a grid keeps the grid in force, which has just followed the turn.
      if (d.OptionsVersion < 1) r.Grid = sheet_.optionsInForce().Grid;
      sheet_.putOptionsInForce(r);
    });
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // The picture and the file name are taken only from a complete read.
  if (failure.empty()) {
    if (doc.Picture) sheet_.showPicture(std::move(*doc.Picture));
    sheet_.setFileName(path);
  }
  // What was read stays on the sheet, untitled after a failure: a later "Enregistrer" asks
  // for a name rather than write the part over the file.
  TPage* first = sheet_.firstLayer();
  // Restacking, activation, journal clearing and tab rebuilding run after success and failure
  // alike, so a partial read still leaves a usable sheet.
  first->RestackLayers();
  first->SetActive(false);
  first->ActivateFirstAvailable();
  sheet_.journal().ClearJournal();
  sheet_.syncOverlayChecks();
  sheet_.rebuildTabs();
  sheet_.pageChanged();
  if (failure.empty()) {
    MarkUnmodified();
    return true;
  }
  // The part read differs from the file: closing asks before it is lost.
  baseline_.reset();
  dialogs().error("Le fichier " + quoted(path) +
                  " n'a pas pu être lu en entier : il est endommagé ou ce n'est pas un bloc de "
                  "feuilles (" +
                  failure + ").\nCe qui a pu être lu est affiché dans un document sans nom (" +
                  Untitled + ").");
  return false;
}

bool TDocumentCommands::Enregistrer1Click() {
  // An untitled document has no file to write to, so this falls back to Save As.
  if (sheet_.fileName() == Untitled) return Enregistrersous1Click();
  return SaveBlock(sheet_.fileName());
}

bool TDocumentCommands::Enregistrersous1Click() {
  const auto path = dialogs().saveFile(BlockSaveDialog());
  // A cancelled dialog or a refused replacement returns false, which makes QuerySave stop its
  // caller.
  if (!path || !mayReplace(*path)) return false;
  return SaveBlock(*path);
}

bool TDocumentCommands::mayReplace(const std::string& path) {
  std::error_code ec;
  // When existence cannot be checked, exists sets ec and returns false, so the save goes on
  // without asking.
  if (!std::filesystem::exists(path, ec)) return true;
  return dialogs().askYesNo("le fichier " + path + " existe déjà.\nVoulez-vous le remplacer ?",
                            kConfirmation);
}

bool TDocumentCommands::SaveBlock(const std::string& path) {
  try {
    platform::SaveFile file(path);
    WriteBlockFile(file, *sheet_.firstLayer(), blockDocument());
    // commit comes only after the whole block has been written. An exception skips it, and the
    // name, journal and baseline stay as they were.
    file.commit();
  } catch (const std::exception& e) {
    dialogs().error(std::string(e.what()) + "\nLe document n'a pas été enregistré.");
    return false;
  }
  // On success the chosen path becomes the document's name, its content becomes the new baseline,
  // and the menus are refreshed to match.
  sheet_.setFileName(path);
  sheet_.journal().ClearJournal();
  MarkUnmodified();
  sheet_.updateMenus();
  return true;
}

void TDocumentCommands::EnregistrerCalqueClick() {
  const auto path = dialogs().saveFile(LayerSaveDialog());
  if (!path || !mayReplace(*path)) return;
  try {
    platform::SaveFile file(*path);
    WriteLayerFile(file, *sheet_.firstLayer());
    file.commit();
  } catch (const std::exception& e) {
    dialogs().error(std::string(e.what()) + "\nLe calque n'a pas été enregistré.");
  }
}

// The file is read once into a scratch layer first: a damaged one adds nothing to the
// active layer.
void TDocumentCommands::Importer1Click() {
  const auto path = dialogs().openFile(LayerImportDialog());
  if (!path) return;
  TPage* first = sheet_.firstLayer();
  // Importing needs an active layer to receive the content. Without one, the command does nothing
  // and says nothing.
  if (!first->ActiveLayer()) return;
  std::vector<uint8_t> bytes;
  try {
    bytes = readWholeFile(*path);
  } catch (const std::exception& e) {
    dialogs().error(e.what());
    return;
  }
  // The scratch page shares the first page's panel and size and has only layer 0 active, so the
  // trial read runs on the same page geometry.
  TPage* scratch = TPage::Create(nullptr, first->Panel());
  scratch->SetBounds(first->left(), first->top(), first->width(), first->height());
  scratch->ActivateOnly(0);
  std::string failure;
  try {
    MemoryStream trial(bytes);
    ReadLayerFile(trial, *scratch);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // The scratch page is freed whichever way the trial ended, before any error is reported.
  scratch->free();
  if (!failure.empty()) {
    dialogs().error("Le fichier " + quoted(*path) +
                    " n'a pas pu être importé : il est endommagé ou ce n'est pas un fichier "
                    "calque (" +
                    failure + ").\nRien n'a été ajouté au calque actif.");
    return;
  }
  // These bytes already passed the trial read, so they are now read into the real page.
  MemoryStream s(std::move(bytes));
  ReadLayerFile(s, *first);
  first->RestackLayers();
  sheet_.repaint();
  sheet_.updateMenus();
}

platform::Bitmap TDocumentCommands::PagePicture() {
  // In image mode 1, the paper picture is used as it stands.
  if (sheet_.imageMode() == 1) return sheet_.paper();
  TPage* first = sheet_.firstLayer();
  if (!first) return {};
  const platform::TRect page{0, 0, first->width(), first->height()};
  // Only the drawn content, cut to the page, is kept. For example, content at (10,20)-(110,70) on
  // a 400x300 page gives a 100x50 picture.
  const platform::TRect r = first->ContentBounds().intersected(page);
  if (r.isEmpty()) return {};
  platform::Bitmap whole(page.width(), page.height(), platform::clWhite);
  {
    // The canvas is scoped so that it is gone before the whole-page bitmap is copied from.
    platform::Canvas c(whole);
    first->PaintTo(c, 1.0);
  }
  platform::Bitmap part(r.width(), r.height(), platform::clWhite);
  // Drawing the whole page shifted by (-Left, -Top) puts the content's top-left corner at the
  // origin of the part.
  platform::Canvas(part).draw(-r.Left, -r.Top, whole);
  return part;
}

void TDocumentCommands::Copierimage1Click() {
  const platform::Bitmap picture = PagePicture();
  // An empty picture, from a page with no content, leaves the clipboard unchanged.
  if (!picture.isEmpty()) platform::setClipboardBitmap(picture);
}

std::string TDocumentCommands::HelpPath() const {
  // The help page lies under aide/ and is appended to programDir() exactly as that string comes.
  return sheet_.programDir() + "aide/index.htm";
}

void TDocumentCommands::Aide1Click() {
  const std::string path = HelpPath();
  std::error_code ec;
  // A missing page and a failed opening get different messages. The first is checked here, and the
  // second comes from OpenDocument returning false.
  if (!std::filesystem::is_regular_file(path, ec)) {
    dialogs().message("La page d'aide " + quoted(path) + " est introuvable.", "Aide",
                      platform::MessageKind::Warning);
    return;
  }
  if (!OpenDocument(path))
    dialogs().message("Aucun programme n'a pu ouvrir la page d'aide " + quoted(path) + ".", "Aide",
                      platform::MessageKind::Warning);
}
