// The document commands through the main window's menu items, with every question and file
// dialog answered by the scripted Dialogs double.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Clipboard.h"
#include "platform/Screen.h"
#include "platform/ScriptedDialogs.h"
#include "sheet/app/uZeridaz.h"
#include "sheet/layers/uSettings.h"
#include "sheet/overlays/UGrille.h"
#include "sheet/overlays/URepere.h"
#include "sheet/overlays/uOptions.h"
#include "tests/support/Bytes.h"

using platform::TPoint;
using Raw = std::vector<uint8_t>;

namespace {

// Reads the whole file. A missing file gives an empty vector, which the tests use to tell that
// nothing was written.
Raw fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Raw(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const Raw& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // trunc replaces any earlier content. An empty vector writes an empty file, which the tests use
  // to put a plain file where a folder or a document is expected.
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The exact text of the save-changes question for `name`, as the script records it.
std::string question(const std::string& name) {
  return "le fichier " + name + " a été modifié.\nVoulez-vous l'enregistrer ?";
}

// The exact text of the question asked before an existing file at `path` is overwritten.
std::string replaceQuestion(const std::string& path) {
  return "le fichier " + path + " existe déjà.\nVoulez-vous le remplacer ?";
}

// The main window on a work area larger than the page, activated once, with no options file
// and the scripted dialogs installed.
struct Document : ::testing::Test {
  QTemporaryDir dir;
  platform::ScriptedDialogs script;
  std::unique_ptr<TFZeridazKWZ> w;

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Installed before the window exists, so every dialog from construction on goes to the script.
    platform::setDialogs(&script);
    w = std::make_unique<TFZeridazKWZ>();
    // Points the options at a file in the empty temporary folder, so no options file is found and
    // the page starts in portrait.
    w->DlgOptions->OptionsPath = path("Zeridazs.opt");
    // The work area is made larger than the page, so the whole page fits in it.
    w->Layout().Panel6->setFixedSize(1400, 1300);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Activation is run by hand only while FirstActivation is still set, in case showing did not
    // activate the window.
    if (w->FirstActivation) w->FormActivate();
  }
  void TearDown() override {
    // The window is destroyed while the script is still installed. Then the sheet-wide switches
    // that the tests change are set back to the values the next test expects.
    w.reset();
    platform::setDialogs(nullptr);
    GridShown = FrameShown = false;
    DragDropEnabled = CopyPasteEnabled = true;
  }

  std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
  TPage* page() const { return w->FirstLayer(); }
  TJournal& journal() const { return w->Journal(); }
  // Counts the dialogs of `kind` the script has recorded so far. Tests compare this count before
  // and after a command.
  size_t asked(const char* kind) const { return script.callsOf(kind).size(); }

  // A segment drawn on the active layer and recorded, as the pencil along the ruler makes it.
  void segment(TPoint a, TPoint b) {
    page()->StartCurve(a, 2, platform::clRed);
    page()->ExtendCurve({(a.x + b.x) / 2, (a.y + b.y) / 2});
    page()->ExtendCurve(b);
    ASSERT_TRUE(page()->CurveToSegment());
    // Recording the change in the journal makes it undoable and marks the document as modified for
    // the save question.
    journal().RecordChange(journal_kind::ObjectAdded + 1);
  }
  void label(TPoint at, const std::string& text) {
    page()->AddLabel(at, text, platform::Font{});
    // Recorded like the segment, so a label alone also makes the document modified.
    journal().RecordChange(journal_kind::ObjectAdded + 4);
  }
  size_t segments(int layer = 0) const { return page()->LayerAt(layer)->Segments.size(); }

  // Saved under `name` through "Enregistrer sous".
  std::string saveAs(const char* name) {
    const std::string p = path(name);
    script.queueSave(p);
    // An existing file brings the overwrite question, so a Yes is queued for it. Answers are
    // queued before the trigger because the command asks while it runs.
    if (std::filesystem::exists(p)) script.queueYesNo(true);
    w->Enregistrersous1->trigger();
    return p;
  }
  // A document of two layers: segments and a label on the first, a segment on the second.
  void drawTwoLayers() {
    segment({100, 200}, {300, 260});
    segment({50, 500}, {400, 520});
    label({120, 300}, "Triangle équilatéral");
    page()->AddLayer();
    // Only the second layer is active, so the last segment lands on it.
    page()->ActivateOnly(1);
    journal().RecordChange(journal_kind::LayerAdded);
    segment({200, 700}, {500, 900});
    // The tab set is rebuilt so that it has a tab for each of the two layers.
    w->RebuildTabs();
  }
};

TEST_F(Document, MenusCarryTheDocumentItems) {
  QStringList files;
  // Separators appear as empty strings in these text lists.
  for (QAction* a : w->Fichiers1->actions()) files << a->text();
  EXPECT_EQ(files, (QStringList{"&Nouveau", "&Ouvrir", "&Enregistrer", "Enregistrer &sous",
                                "&Imprimer", "&Quitter"}));
  EXPECT_EQ(w->Nouveau1->shortcut(), QKeySequence("Ctrl+N"));
  EXPECT_EQ(w->Ouvrir1->shortcut(), QKeySequence("Ctrl+O"));
  EXPECT_EQ(w->Enregistrer1->shortcut(), QKeySequence("Ctrl+S"));
  EXPECT_TRUE(w->Enregistrersous1->shortcut().isEmpty());
  EXPECT_EQ(w->Copierimage1->text(), "Copier en tant qu'image");
  EXPECT_EQ(w->Copierimage1->shortcut(), QKeySequence("Ctrl+I"));
  EXPECT_TRUE(w->Edition1->actions().contains(w->Copierimage1));
  ASSERT_TRUE(w->Calques1->actions().contains(w->Calqueactif1->menuAction()));
  EXPECT_EQ(w->Calqueactif1->title(), "Calque actif ...");
  QStringList layer;
  for (QAction* a : w->Calqueactif1->actions()) layer << a->text();
  EXPECT_EQ(layer, (QStringList{"Renommer le calque actif", "Effacer ...", "Supprimer ...",
                                "Transformer ...", "", "Importer", "Enregistrer", "",
                                "Image de fond à partir d'un fichier",
                                "Image de fond à partir du presse papier",
                                "Supprimer l'image de fond", "Générer des points aléatoires"}));
  QStringList layers;
  for (QAction* a : w->Calques1->actions()) layers << a->text();
  EXPECT_EQ(layers, (QStringList{"&Ajouter un calque", "", "Calque actif ...", "",
                                 "Calques visibles", "Calques protégés"}));
  EXPECT_EQ(w->Aide1->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_TRUE(w->Aide1->isEnabled());
}

TEST_F(Document, TheFileDialogsTitlesFiltersExtensionsAndFolders) {
  // Each dialog's description is taken from the document commands without being shown.
  TDocumentCommands& d = w->Documents();
  const std::string documents = platform::documentsDir();
  const auto open = d.BlockOpenDialog();
  EXPECT_EQ(open.title, "Lecture d'un bloc de feuilles");
  EXPECT_EQ(open.filter, "Fichier \"Bloc de feuilles\" (*.blc)");
  EXPECT_EQ(open.defaultSuffix, "blc");
  EXPECT_EQ(open.initialDir, documents);
  const auto save = d.BlockSaveDialog();
  EXPECT_EQ(save.title, "Enregistrement d'un bloc de feuilles");
  EXPECT_EQ(save.filter, open.filter);
  EXPECT_EQ(save.defaultSuffix, "blc");
  EXPECT_EQ(save.fileName, "SansNom.blc");
  // The save dialog opens in the program folder only when this process can write there; otherwise
  // it opens in the documents folder.
  EXPECT_EQ(save.initialDir,
            ::access(w->ProgramDir.c_str(), W_OK) == 0 ? w->ProgramDir : documents);
  const auto import = d.LayerImportDialog();
  EXPECT_EQ(import.title, "Importation d'un calque KWZ");
  EXPECT_EQ(import.filter, "Fichiers calque KWZ *.clq (*.clq)");
  EXPECT_EQ(import.defaultSuffix, "clq");
  EXPECT_EQ(import.initialDir, documents);
  const auto layer = d.LayerSaveDialog();
  EXPECT_EQ(layer.title, "Enregistrement d'un calque KWZ");
  EXPECT_EQ(layer.filter, import.filter);
  EXPECT_EQ(layer.defaultSuffix, "clq");
  // The layer save dialog names no starting folder.
  EXPECT_EQ(layer.initialDir, "");
}

TEST_F(Document, SaveOnAnUntitledDocumentAsksForANameThenWritesWithoutQuestions) {
  segment({100, 200}, {300, 260});
  w->UpdateEditMenu();
  EXPECT_TRUE(w->Annuler1->isEnabled());
  const std::string p = path("figure.blc");
  script.queueSave(p);
  w->Enregistrer1->trigger();
  // An untitled document is never written under its placeholder name. The save dialog is shown
  // once and offers SansNom.blc.
  ASSERT_EQ(script.fileDialogs().size(), 1u);
  EXPECT_EQ(script.fileDialogs()[0].title, "Enregistrement d'un bloc de feuilles");
  EXPECT_EQ(script.fileDialogs()[0].fileName, "SansNom.blc");
  EXPECT_EQ(asked("yesno"), 0u);
  EXPECT_EQ(w->FileName, p);
  EXPECT_EQ(w->windowTitle().toStdString(), "Bloc : " + p);
  // A save clears the undo history, which also disables Annuler.
  EXPECT_FALSE(journal().CanUndo());
  EXPECT_FALSE(w->Annuler1->isEnabled());
  const Raw first = fileBytes(p);
  ASSERT_FALSE(first.empty());

  // Named: written where it was read, no dialog, no question.
  segment({10, 10}, {90, 90});
  w->Enregistrer1->trigger();
  EXPECT_EQ(script.fileDialogs().size(), 1u);
  EXPECT_EQ(asked("yesno"), 0u);
  EXPECT_FALSE(journal().CanUndo());
  // The extra segment makes the file larger, which shows it was rewritten in place.
  EXPECT_GT(fileBytes(p).size(), first.size());
  // "Enregistrer sous" proposes the current name.
  script.queueSave(std::nullopt);
  w->Enregistrersous1->trigger();
  EXPECT_EQ(script.fileDialogs().back().fileName, p);
  // Every queued answer was used, so no answer was left over for an unexpected question.
  EXPECT_TRUE(script.allAnswersUsed());
}

TEST_F(Document, SavingOverAnExistingFileAsksOnceAndNoChangesNothing) {
  const std::string p = path("existe.blc");
  writeBytes(p, {1, 2, 3});
  segment({100, 200}, {300, 260});
  script.queueSave(p);
  // No to the overwrite question: the file keeps its three bytes, and the document keeps its name
  // and history.
  script.queueYesNo(false);
  w->Enregistrersous1->trigger();
  ASSERT_EQ(asked("yesno"), 1u);
  EXPECT_EQ(script.callsOf("yesno")[0].text, replaceQuestion(p));
  EXPECT_EQ(fileBytes(p), (Raw{1, 2, 3}));
  EXPECT_EQ(w->FileName, "SansNom.blc");
  EXPECT_TRUE(journal().CanUndo());

  script.queueSave(p);
  // The same choice with Yes writes the file, names the document after it and clears the history.
  script.queueYesNo(true);
  w->Enregistrersous1->trigger();
  EXPECT_EQ(asked("yesno"), 2u);
  EXPECT_GT(fileBytes(p).size(), 3u);
  EXPECT_EQ(w->FileName, p);
  EXPECT_FALSE(journal().CanUndo());
  EXPECT_TRUE(script.allAnswersUsed());
}

TEST_F(Document, NewAsksOnceWhenModifiedAndStartsAnEmptyUntitledPage) {
  // Unmodified: no question.
  w->Nouveau1->trigger();
  EXPECT_EQ(asked("yesno"), 0u);

  drawTwoLayers();
  // The modal answer queued for the grid dialog lets Grille1 switch the grid on, as the assertion
  // below checks.
  script.queueModal(1);
  w->Overlays().Grille1->trigger();
  ASSERT_TRUE(GridShown);
  // Landscape, so the test can show that Nouveau goes back to portrait.
  w->ChangeOrientation(1);
  script.queueYesNo(false);
  w->Nouveau1->trigger();
  ASSERT_EQ(asked("yesno"), 1u);
  EXPECT_EQ(script.callsOf("yesno")[0].text, question("SansNom.blc"));
  EXPECT_EQ(script.callsOf("yesno")[0].caption, "Confirmation");
  // Nouveau leaves one empty, active layer named "calque 1", with a single tab.
  EXPECT_EQ(page()->LayerCount(), 1);
  EXPECT_EQ(page()->Name, "calque 1");
  EXPECT_TRUE(page()->Active);
  EXPECT_EQ(segments(), 0u);
  EXPECT_EQ(w->TabSetPages->count(), 1);
  EXPECT_EQ(w->FileName, "SansNom.blc");
  EXPECT_EQ(w->windowTitle(), "Bloc : SansNom.blc");
  EXPECT_FALSE(journal().CanUndo());
  // The options file's orientation (none here: portrait), no grid, no frame.
  EXPECT_EQ(w->Orientation, 0);
  EXPECT_EQ(page()->width(), PageWidthPx(platform::screenPixelsPerInch()));
  EXPECT_FALSE(GridShown);
  EXPECT_FALSE(w->Overlays().Grille1->isChecked());
  EXPECT_FALSE(w->DlgOptions->ChBGrille->isChecked());
  // The grid dialog is back to the default TGridSettings.
  EXPECT_EQ(w->Overlays().DlgGrille->Settings(), TGridSettings{});
  EXPECT_TRUE(script.allAnswersUsed());
}

TEST_F(Document, ASavedDocumentReopenedIsSavedAgainByteForByte) {
  drawTwoLayers();
  script.queueModal(1);
  w->Overlays().Grille1->trigger();
  // Landscape and the grid are saved, so the reopened file can be checked for both.
  w->ChangeOrientation(1);
  const std::string a = saveAs("a.blc");
  const Raw saved = fileBytes(a);

  // The document was just saved and is unmodified, so Nouveau asks nothing.
  w->Nouveau1->trigger();
  EXPECT_EQ(asked("yesno"), 0u);
  script.queueOpen(a);
  w->Ouvrir1->trigger();
  EXPECT_EQ(asked("yesno"), 0u);
  EXPECT_EQ(w->FileName, a);
  EXPECT_EQ(w->windowTitle().toStdString(), "Bloc : " + a);
  EXPECT_FALSE(journal().CanUndo());
  // The orientation and the grid switch come back from the file.
  EXPECT_EQ(w->Orientation, 1);
  EXPECT_TRUE(GridShown);
  EXPECT_TRUE(w->Overlays().Grille1->isChecked());
  ASSERT_EQ(page()->LayerCount(), 2);
  EXPECT_EQ(w->TabSetPages->count(), 2);
  EXPECT_EQ(segments(0), 2u);
  EXPECT_EQ(page()->Labels.size(), 1u);
  EXPECT_EQ(segments(1), 1u);
  EXPECT_TRUE(page()->Active);  // the first layer that can be active
  EXPECT_FALSE(page()->LayerAt(1)->Active);

  const std::string b = saveAs("b.blc");
  // b is written from what was read, so equal bytes show that reading then writing loses nothing.
  EXPECT_EQ(fileBytes(b), saved);
  w->Enregistrer1->trigger();  // back over b, which is the document's name now
  EXPECT_EQ(fileBytes(b), saved);
  EXPECT_TRUE(script.allAnswersUsed());
}

TEST_F(Document, OpenAsksTheQuestionOnlyOnceAFileIsChosen) {
  segment({100, 200}, {300, 260});
  const std::string a = saveAs("a.blc");
  segment({10, 10}, {90, 90});  // modified

  // Cancelling the open dialog leaves the drawing, the history and the name untouched.
  script.queueOpen(std::nullopt);
  w->Ouvrir1->trigger();
  EXPECT_EQ(asked("yesno"), 0u);
  EXPECT_EQ(segments(), 2u);
  EXPECT_TRUE(journal().CanUndo());
  EXPECT_EQ(w->FileName, a);

  // A file that cannot be read ends the command before the question.
  script.queueOpen(path("absent.blc"));
  w->Ouvrir1->trigger();
  EXPECT_EQ(asked("yesno"), 0u);
  ASSERT_EQ(asked("message"), 1u);
  EXPECT_NE(script.callsOf("message")[0].text.find(path("absent.blc")), std::string::npos);
  EXPECT_EQ(segments(), 2u);

  // The question comes only after a file is chosen: the last two calls are the open dialog, then
  // the yes/no question.
  script.queueOpen(a);
  script.queueYesNo(false);
  w->Ouvrir1->trigger();
  const auto& calls = script.calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2].kind, "open");
  EXPECT_EQ(calls.back().kind, "yesno");
  EXPECT_EQ(calls.back().text, question(a));
  // No discards the unsaved segment and reads a, which holds one segment.
  EXPECT_EQ(segments(), 1u);
  EXPECT_FALSE(journal().CanUndo());
  EXPECT_TRUE(script.allAnswersUsed());
}

// Opening the document's own file again, with Yes to the question: what was just saved is
// what is read.
TEST_F(Document, ReopeningTheDocumentsOwnFileReadsWhatTheQuestionSaved) {
  segment({100, 200}, {300, 260});
  const std::string a = saveAs("a.blc");
  segment({10, 10}, {90, 90});
  script.queueOpen(a);
  script.queueYesNo(true);
  w->Ouvrir1->trigger();
  EXPECT_EQ(asked("yesno"), 1u);
  EXPECT_EQ(w->FileName, a);
  // Yes saves both segments into a before a is read, so two segments come back.
  EXPECT_EQ(segments(), 2u);
  EXPECT_FALSE(journal().CanUndo());
  EXPECT_TRUE(script.allAnswersUsed());
}

// Yes to the save question, then no save: the command stops and the drawing stays.
TEST_F(Document, ACancelledOrFailedSaveStopsNewOpenAndClosing) {
  drawTwoLayers();
  const std::string other = path("autre.blc");
  // Yes, then a cancelled save dialog: Nouveau stops and both layers stay.
  script.queueYesNo(true);
  script.queueSave(std::nullopt);
  w->Nouveau1->trigger();
  EXPECT_EQ(page()->LayerCount(), 2);
  EXPECT_TRUE(journal().CanUndo());

  // An empty file to open. It is never read because the save was cancelled, so no error message
  // appears.
  writeBytes(other, {});
  script.queueOpen(other);
  script.queueYesNo(true);
  script.queueSave(std::nullopt);
  w->Ouvrir1->trigger();
  EXPECT_EQ(page()->LayerCount(), 2);
  EXPECT_EQ(segments(0), 2u);
  EXPECT_EQ(asked("message"), 0u);  // the open file was never read

  script.queueYesNo(true);
  script.queueSave(std::nullopt);
  // Closing with a cancelled save keeps the window open.
  w->close();
  EXPECT_TRUE(w->isVisible());

  // A save that fails: the error box, and closing stops too.
  const std::string blocked = path("pas-un-dossier");
  // A plain file stands where a folder is expected, so saving inside it fails.
  writeBytes(blocked, {});
  script.queueYesNo(true);
  script.queueSave(blocked + "/x.blc");
  w->close();
  EXPECT_TRUE(w->isVisible());
  ASSERT_EQ(asked("message"), 1u);
  EXPECT_NE(script.callsOf("message")[0].text.find(blocked + "/x.blc"), std::string::npos);
  EXPECT_EQ(w->FileName, "SansNom.blc");
  EXPECT_TRUE(journal().CanUndo());
  // Four questions: one each for Nouveau, Ouvrir and the two closes.
  EXPECT_EQ(asked("yesno"), 4u);
  EXPECT_TRUE(script.allAnswersUsed());
}

TEST_F(Document, ClosingAfterASaveAsksNothing) {
  segment({100, 200}, {300, 260});
  saveAs("a.blc");
  script.queueYesNo(true);  // only used if a question were wrongly asked
  w->close();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(asked("yesno"), 0u);
}

TEST_F(Document, ClosingAModifiedDocumentAsksOnceWhateverTheAnswer) {
  segment({100, 200}, {300, 260});
  // No closes the window without saving.
  script.queueYesNo(false);
  w->Quitter1->trigger();
  EXPECT_FALSE(w->isVisible());
  ASSERT_EQ(asked("yesno"), 1u);
  EXPECT_EQ(script.callsOf("yesno")[0].text, question("SansNom.blc"));
}

TEST_F(Document, ClosingWithYesSavesThenCloses) {
  segment({100, 200}, {300, 260});
  const std::string p = path("fin.blc");
  script.queueYesNo(true);
  // Yes, then a file name: the document is written before the window closes.
  script.queueSave(p);
  w->close();
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(fileBytes(p).empty());
}

TEST_F(Document, ALayerSavedAndImportedIntoAnotherDocument) {
  segment({100, 200}, {300, 260});
  segment({50, 500}, {400, 520});
  label({120, 300}, "Cercle");
  // Both segments get group 7, so the import can be checked to keep them grouped together.
  page()->Segments[0]->PushGroup(7);
  page()->Segments[1]->PushGroup(7);
  const std::string clq = path("calque.clq");
  script.queueSave(clq);
  w->EnregistrerCalque1->trigger();
  EXPECT_EQ(script.fileDialogs().back().title, "Enregistrement d'un calque KWZ");
  EXPECT_EQ(w->FileName, "SansNom.blc");  // the document keeps its name and history
  EXPECT_TRUE(journal().CanUndo());
  const Raw layer = fileBytes(clq);
  ASSERT_GE(layer.size(), 2u);
  EXPECT_EQ(layer[0], 0);
  EXPECT_EQ(layer[1], 0);

  // Saving it again over itself asks first.
  script.queueSave(clq);
  script.queueYesNo(false);
  w->EnregistrerCalque1->trigger();
  EXPECT_EQ(script.callsOf("yesno").back().text, replaceQuestion(clq));

  // No to the modified question asked by Nouveau.
  script.queueYesNo(false);
  w->Nouveau1->trigger();
  segment({600, 600}, {700, 700});
  // The new document's segment also has group 7, so a group number kept from the file would
  // collide with it.
  page()->Segments[0]->PushGroup(7);
  script.queueOpen(clq);
  w->Importer1->trigger();
  EXPECT_EQ(script.fileDialogs().back().title, "Importation d'un calque KWZ");
  ASSERT_EQ(segments(), 3u);
  EXPECT_EQ(page()->Labels.size(), 1u);
  EXPECT_EQ(page()->Labels[0]->Text(), "Cercle");
  // The imported group is a new one, shared by the two segments that shared it.
  EXPECT_EQ(page()->Segments[1]->Entries(), page()->Segments[2]->Entries());
  EXPECT_NE(page()->Segments[1]->Entries(), page()->Segments[0]->Entries());
  // Imported segments follow the one already there: index 1 is the file's first segment, at its
  // saved coordinates.
  EXPECT_EQ(page()->Segments[1]->P1, (TPoint{100, 200}));
  EXPECT_EQ(asked("message"), 0u);
  EXPECT_TRUE(script.allAnswersUsed());
}

// Changes that leave no undo record still make the document modified: closing asks before
// they are lost, and nothing is asked once the document is back as it was saved.
TEST_F(Document, ChangesWithoutAnUndoRecordAreNotLostWithoutAQuestion) {
  const std::string layerFile = path("calque.clq");
  segment({100, 200}, {300, 260});
  script.queueSave(layerFile);
  // The layer file is written first and the document after it, so the document is left unmodified.
  w->EnregistrerCalqueClick();
  const std::string p = saveAs("doc.blc");
  ASSERT_FALSE(journal().CanUndo());
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"a layer imported",
       [&] {
         script.queueOpen(layerFile);
         w->Importer1Click();
       }},
      {"a free point placed",
       [&] {
         page()->PlacePoint({50, 50});
       }},
      {"a colour changed",
       [&] {
         page()->SelectAll(true);
         page()->SetSelectionColour(0x00FF00);
       }},
      {"a layer renamed", [&] { page()->Rename("exercice"); }},
  };
  bool changed = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The change of the case before is discarded with a No.
    if (changed) script.queueYesNo(false);
    script.queueOpen(p);
    // Reopening the saved file starts each case from the document as saved.
    w->Ouvrir1Click();
    const size_t before = asked("yesno");
    ASSERT_FALSE(w->Documents().Modified());  // as saved
    c.change();
    changed = true;
    // None of these changes leaves an undo record, so the question below can only come from the
    // modified state.
    EXPECT_FALSE(journal().CanUndo());
    script.queueYesNo(false);
    bool canClose = false;
    // The close query is called directly rather than close(), which keeps the window for the next
    // case.
    w->FormCloseQuery(canClose);
    ASSERT_EQ(asked("yesno"), before + 1);
    EXPECT_EQ(script.callsOf("yesno").back().text, question(p));
  }
  // Back as saved: nothing to ask, wherever the page now lies in the window.
  script.queueYesNo(false);
  script.queueOpen(p);
  w->Ouvrir1Click();
  // The work area shrinks and the page is moved, then centred. Layout changes alone must not count
  // as a change.
  w->Layout().Panel6->setFixedSize(900, 700);
  page()->SetBounds(-30, -50, page()->width(), page()->height());
  w->CentrePage();
  const size_t before = asked("yesno");
  bool canClose = false;
  w->FormCloseQuery(canClose);
  EXPECT_TRUE(canClose);
  EXPECT_EQ(asked("yesno"), before);
}

TEST_F(Document, CopyAsPictureTakesTheContentRectangleOfThePage) {
  segment({100, 200}, {300, 260});
  segment({150, 400}, {160, 420});
  w->UpdateEditMenu();
  EXPECT_TRUE(w->Copierimage1->isEnabled());
  const platform::TRect content = page()->ContentBounds();
  ASSERT_FALSE(content.isEmpty());
  // A 3 x 3 bitmap is put on the clipboard first, so a copy that did nothing shows up in the size
  // checks.
  platform::setClipboardBitmap(platform::Bitmap(3, 3));
  w->Copierimage1->trigger();
  const auto copied = platform::clipboardBitmap();
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->width(), content.width());
  EXPECT_EQ(copied->height(), content.height());
  // The page painted at scale 1, cut at the rectangle: the segment's pixels, white around.
  platform::Bitmap whole(page()->width(), page()->height());
  platform::Canvas c(whole);
  page()->PaintTo(c, 1.0);
  int red = 0;
  for (int y = 0; y < content.height(); ++y)
    for (int x = 0; x < content.width(); ++x) {
      ASSERT_EQ(copied->pixel(x, y), whole.pixel(content.Left + x, content.Top + y));
      if (copied->pixel(x, y) == platform::clRed) ++red;
    }
  // More than 100 red pixels shows the segments are in the copy, not just white paper.
  EXPECT_GT(red, 100);

  // In image mode the paper image goes as it is.
  w->SetMode(1);
  w->UpdateEditMenu();
  EXPECT_TRUE(w->Copierimage1->isEnabled());
  w->Copierimage1->trigger();
  const auto paper = platform::clipboardBitmap();
  ASSERT_TRUE(paper);
  EXPECT_EQ(paper->width(), page()->width());
  EXPECT_EQ(paper->height(), page()->height());
  // (200, 230) is the midpoint of the first segment, from (100, 200) to (300, 260), so it is a
  // drawn pixel.
  EXPECT_EQ(paper->pixel(200, 230), whole.pixel(200, 230));

  // Nothing on the page: nothing to copy, the item is off. Image mode began a new history,
  // but the drawing is not the saved one: the question comes all the same.
  script.queueYesNo(false);
  w->Nouveau1->trigger();
  EXPECT_EQ(asked("yesno"), 1u);
  EXPECT_FALSE(w->Copierimage1->isEnabled());
  EXPECT_TRUE(w->Documents().PagePicture().isEmpty());
}

TEST_F(Document, HelpOpensThePageBesideTheProgramOrSaysItIsMissing) {
  std::vector<std::string> opened;
  // The opener is replaced so that no document is really opened. It records the path and reports
  // success.
  w->Documents().OpenDocument = [&](const std::string& p) {
    opened.push_back(p);
    return true;
  };
  // ProgramDir points at the empty temporary folder, where aide/index.htm does not exist yet.
  w->ProgramDir = dir.path().toStdString() + "/";
  const std::string help = w->ProgramDir + "aide/index.htm";
  w->Aide1->trigger();
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(asked("message"), 1u);
  EXPECT_EQ(script.callsOf("message")[0].text, "La page d'aide « " + help + " » est introuvable.");

  std::filesystem::create_directories(w->ProgramDir + "aide");
  // Three bytes are enough: only the handing over of the page's path is checked.
  writeBytes(help, {'<', 'p', '>'});
  w->Aide1->trigger();
  EXPECT_EQ(opened, std::vector<std::string>{help});
  EXPECT_EQ(asked("message"), 1u);

  // An opener that fails brings a second message, which names the page.
  w->Documents().OpenDocument = [](const std::string&) { return false; };
  w->Aide1->trigger();
  ASSERT_EQ(asked("message"), 2u);
  EXPECT_NE(script.callsOf("message")[1].text.find(help), std::string::npos);
}

// A file cut short keeps what was read in an untitled document: "Enregistrer" asks for a
// name and never writes the part over the file.
TEST_F(Document, ABlockThatFailsHalfWayStaysUntitled) {
  drawTwoLayers();
  const std::string a = saveAs("a.blc");
  Raw bytes = fileBytes(a);
  const std::string cut = path("coupe.blc");
  bytes.resize(bytes.size() - 40);  // inside the second layer
  writeBytes(cut, bytes);

  script.queueOpen(cut);
  w->Ouvrir1->trigger();
  // The error message names the file between « » and gives the stream's end-of-data text.
  ASSERT_EQ(asked("message"), 1u);
  const std::string text = script.callsOf("message")[0].text;
  EXPECT_EQ(script.callsOf("message")[0].caption, "Erreur");
  EXPECT_NE(text.find("« " + cut + " »"), std::string::npos) << text;
  EXPECT_NE(text.find("Lecture au-delà de la fin des données"), std::string::npos) << text;
  // The document stays untitled, so a later save cannot write the partial drawing over coupe.blc.
  EXPECT_EQ(w->FileName, "SansNom.blc");
  EXPECT_EQ(w->windowTitle(), "Bloc : SansNom.blc");
  EXPECT_EQ(segments(0), 2u);  // the first layer was read whole
  // There is one tab for each layer actually read, and one layer is active.
  EXPECT_EQ(w->TabSetPages->count(), page()->LayerCount());
  EXPECT_NE(page()->ActiveLayer(), nullptr);

  // Still usable: drawing, then "Enregistrer" asks where.
  segment({10, 10}, {90, 90});
  // The dialog is cancelled, so coupe.blc must still hold the cut bytes.
  script.queueSave(std::nullopt);
  w->Enregistrer1->trigger();
  EXPECT_EQ(script.fileDialogs().back().title, "Enregistrement d'un bloc de feuilles");
  EXPECT_EQ(fileBytes(cut), bytes);
  EXPECT_TRUE(script.allAnswersUsed());
}

TEST_F(Document, AForeignFileEndsTheOpenWithAMessageAndTheSheetGoesOn) {
  const std::string foreign = path("photo.blc");
  // Bytes that do not make a block file.
  writeBytes(foreign,
             {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
  script.queueOpen(foreign);
  w->Ouvrir1->trigger();
  ASSERT_EQ(asked("message"), 1u);
  EXPECT_NE(script.callsOf("message")[0].text.find(foreign), std::string::npos);
  EXPECT_EQ(w->FileName, "SansNom.blc");
  ASSERT_NE(page(), nullptr);
  EXPECT_NE(page()->ActiveLayer(), nullptr);
  // The sheet is still usable after the failed open: drawing and saving work.
  segment({100, 200}, {300, 260});
  const std::string p = saveAs("ensuite.blc");
  EXPECT_EQ(w->FileName, p);

  // A folder given as a file.
  script.queueOpen(dir.path().toStdString());
  w->Ouvrir1->trigger();
  ASSERT_EQ(asked("message"), 2u);
  EXPECT_NE(script.callsOf("message")[1].text.find(dir.path().toStdString()), std::string::npos);
  EXPECT_EQ(w->FileName, p);  // nothing was discarded
}

TEST_F(Document, ASaveThatCannotWriteLeavesTheFileAndTheDocument) {
  segment({100, 200}, {300, 260});
  const std::string a = saveAs("a.blc");
  const Raw before = fileBytes(a);
  segment({10, 10}, {90, 90});

  // A folder that cannot be written: read-only for a user; for root, a file in its place.
  const std::string ro = path("lecture-seule");
  std::filesystem::create_directory(ro);
  ::chmod(ro.c_str(), 0555);
  if (::geteuid() == 0) {
    std::filesystem::remove(ro);
    writeBytes(ro, {});
  }
  const std::string target = ro + "/b.blc";
  script.queueSave(target);
  w->Enregistrersous1->trigger();
  ASSERT_EQ(asked("message"), 1u);
  const std::string text = script.callsOf("message")[0].text;
  EXPECT_NE(text.find("« " + target + " »"), std::string::npos) << text;
  EXPECT_NE(text.find("n'a pas été enregistré"), std::string::npos) << text;
  EXPECT_EQ(w->FileName, a);
  EXPECT_TRUE(journal().CanUndo());
  // The old file is untouched, and the document keeps its name and history.
  EXPECT_EQ(fileBytes(a), before);
  ::chmod(ro.c_str(), 0755);

  // The layer file likewise.
  script.queueSave(ro + "/c.clq");
  w->EnregistrerCalque1->trigger();
  EXPECT_EQ(asked("message"), 2u);
}

TEST_F(Document, ADamagedLayerFileImportsNothing) {
  segment({100, 200}, {300, 260});
  label({120, 300}, "A");
  const std::string clq = path("calque.clq");
  script.queueSave(clq);
  w->EnregistrerCalque1->trigger();
  Raw bytes = fileBytes(clq);
  bytes.resize(bytes.size() - 3);  // inside the label
  const std::string cut = path("coupe.clq");
  writeBytes(cut, bytes);

  script.queueOpen(cut);
  w->Importer1->trigger();
  ASSERT_EQ(asked("message"), 1u);
  EXPECT_NE(script.callsOf("message")[0].text.find(cut), std::string::npos);
  // The import is all or nothing: the page keeps its one segment and one label.
  EXPECT_EQ(segments(), 1u);
  EXPECT_EQ(page()->Labels.size(), 1u);

  script.queueOpen(clq);
  w->Importer1->trigger();
  // The undamaged file then imports its segment and label.
  EXPECT_EQ(segments(), 2u);
  EXPECT_EQ(page()->Labels.size(), 2u);
}

TEST_F(Document, AGridOverTheWholePageFollowsTheTurnsOfThePage) {
  TDlgGrille& grid = *w->Overlays().DlgGrille;
  // From the default whole-page area, landscape swaps the width and height to 297 x 210.
  w->ChangeOrientation(1);
  EXPECT_EQ(grid.Settings().Width, "297");
  EXPECT_EQ(grid.Settings().Height, "210");
  // At scale 1, the whole-page grid rectangle equals the page size in pixels.
  EXPECT_EQ(grid.GridRect(), (platform::TRect{0, 0, page()->width(), page()->height()}));
  w->ChangeOrientation(0);
  // Turning back to portrait gives exactly the default settings again.
  EXPECT_EQ(grid.Settings(), TGridSettings{});

  // An area set by hand is kept through the turn.
  TGridSettings set;
  set.OriginX = "10";
  set.OriginY = "20";
  set.Width = "100";
  set.Height = "150";
  grid.SetSettings(set);
  w->ChangeOrientation(1);
  EXPECT_EQ(grid.Settings(), set);
}

TEST_F(Document, AGridOverTheWholePageFollowsTheTurnOfAnOpenedFile) {
  // A block of version 1 in landscape whose options record (version 0) has no grid, and a
  // block of version 0 with no options at all: the page turns while it is read.
  const auto layer = [](Bytes& b) {
    b.u16(2).u8(1).u8(0).str({'c', '1'}).i32(0).i32(0).i32(0).i32(0);
    b.i32(0).i32(0).i32(0).i32(0).i32(0).u8(0).u8(0);
  };
  Bytes v1;
  v1.u16(1).u8(1);
  v1.u16(0).u8(0).u8(1).u8(1).u8(0).u8(1);  // options: landscape, drag, copy, no centres
  layer(v1);
  Bytes v0;
  v0.u16(0).u8(1);
  v0.u16(0).u8(1).u8(0).str({'c', '1'}).i32(0).i32(0).i32(0).i32(0);
  v0.i32(0).i32(0).i32(0).i32(0).u8(0);  // a layer of version 0: no points, no background
  // Both files are opened in turn into the same window. Each must turn the page to landscape, and
  // the grid area with it.
  for (const Raw& bytes : {v1.b, v0.b}) {
    const std::string p = path("paysage.blc");
    writeBytes(p, bytes);
    script.queueOpen(p);
    w->Ouvrir1->trigger();
    // On failure, the text of the last call, the error message, is printed.
    EXPECT_EQ(asked("message"), 0u) << script.calls().back().text;
    EXPECT_EQ(w->FileName, p);
    EXPECT_EQ(w->Orientation, 1);
    EXPECT_EQ(page()->Name, "c1");
    const TGridSettings g = w->Overlays().DlgGrille->Settings();
    EXPECT_EQ(g.Width, "297");
    EXPECT_EQ(g.Height, "210");
  }
}

TEST_F(Document, ADocumentSavedInImageModeOpensInImageMode) {
  segment({100, 200}, {300, 260});
  w->SetMode(1);
  ASSERT_EQ(w->ImageMode, 1);
  // A blue pixel marks the paper image, so reading it back can be checked.
  w->Layout().FondBloc.picture().setPixel(5, 6, platform::rgb(0, 0, 255));
  const std::string a = saveAs("image.blc");
  // Nouveau asks nothing after the save. It goes back to mode 0 with white paper.
  w->Nouveau1->trigger();
  EXPECT_EQ(w->ImageMode, 0);
  EXPECT_TRUE(w->TabSetPages->isVisible());
  EXPECT_EQ(w->Layout().FondBloc.picture().pixel(5, 6), platform::clWhite);

  script.queueOpen(a);
  w->Ouvrir1->trigger();
  // Opening restores image mode and the marked paper, and hides the tabs.
  EXPECT_EQ(w->ImageMode, 1);
  EXPECT_FALSE(w->TabSetPages->isVisible());
  EXPECT_FALSE(journal().CanUndo());
  EXPECT_EQ(w->Layout().FondBloc.picture().pixel(5, 6), platform::rgb(0, 0, 255));
  EXPECT_EQ(segments(), 1u);
  EXPECT_EQ(asked("yesno"), 0u);
}

}  // namespace

namespace {

// An options file of version 0 (before grids) in landscape: the grid over the whole page
// follows the page as it turns at the first activation.
TEST(DocumentOptions, AnOldLandscapeOptionsFileTurnsTheWholePageGridToo) {
  QTemporaryDir dir;
  const std::string opt = dir.filePath("Zeridazs.opt").toStdString();
  Bytes v0;
  v0.u16(0).u8(0).u8(1).u8(1).u8(0).u8(2);
  writeBytes(opt, v0.b);
  {
    // The window lives inside a block, so it is destroyed before the global below is reset.
    TFZeridazKWZ w;
    w.DlgOptions->OptionsPath = opt;
    w.Layout().Panel6->setFixedSize(900, 700);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    if (w.FirstActivation) w.FormActivate();
    EXPECT_EQ(w.Orientation, 1);
    const TGridSettings g = w.Overlays().DlgGrille->Settings();
    EXPECT_EQ(g.Width, "297");
    EXPECT_EQ(g.Height, "210");
  }
  // The global is set back to 1 once the window is gone, so the tests that follow start from that
  // value.
  PointSize = 1;
}

}  // namespace
