// Labels typed in the one-line entry or the text dialog, on a real page with the undo journal
// installed and every dialog scripted.
#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "platform/ScriptedDialogs.h"
#include "platform/SurfaceWidget.h"
#include "sheet/app/uCurseurs.h"
#include "sheet/app/uTextEntry.h"
#include "sheet/layers/uJournal.h"
#include "sheet/layers/uPages.h"
#include "tests/support/TempDir.h"

using platform::Font;
using platform::TPoint;

namespace {

// Also keeps the font each picker was filled with.
struct Dialogs : platform::ScriptedDialogs {
  // Every font the picker was opened with, in call order, so a test can check what each picker was
  // seeded with.
  std::vector<Font> fontsAsked;
  // Only records the initial font; the answer still comes from the fonts queued on the base
  // script.
  std::optional<Font> pickFont(const Font& initial) override {
    fontsAsked.push_back(initial);
    return ScriptedDialogs::pickFont(initial);
  }
};

// A one-layer page at (20, 30) of the work area.
struct TextEntry : ::testing::Test {
  // Declared before the journal, which is built from its path, so the directory exists when the
  // journal is constructed.
  TempDir dir{"textentry"};
  // The widget whose surface the page paints on; SetUp resizes it to 900 by 1200.
  platform::SurfaceWidget panel6{0xFFDDDD};
  // Null until SetUp creates the page; the journal reaches the page through a reference to this
  // pointer, so it sees the page created after the journal itself.
  TPage* first = nullptr;
  TJournal journal{dir.path, [this]() -> TPage*& { return first; }};
  Dialogs script;
  // Each cursor value the entry asks the window to show, in order; 0 is asked for when placing
  // ends.
  std::vector<int> cursors;
  // Counts the entry's change notifications, one for each commit that alters the page.
  int changes = 0;
  // Built last in SetUp and destroyed first in TearDown, while the dialogs, the recorder and the
  // page it uses are still in place.
  std::unique_ptr<TTextEntry> text;

  // Order matters: the page exists and its layer 0 is active before the journal opens, and the
  // recorder and the scripted dialogs are installed before the entry is created.
  void SetUp() override {
    panel6.resize(900, 1200);
    first = TPage::Create(nullptr, &panel6.surface());
    // The page lies at (20, 30) on the panel, so a panel point is a page point plus (20, 30).
    first->SetBounds(20, 30, 794, 1123);
    first->ActivateOnly(0);
    journal.OpenJournal();
    // Installs the journal as the global change recorder, so the page changes the entry makes
    // become undo steps.
    SetChangeRecorder(&journal);
    platform::setDialogs(&script);
    // The entry's callbacks give it the page, let it set the cursor (logged in cursors) and report
    // a change (counted in changes).
    text = std::make_unique<TTextEntry>(
        &panel6, TTextEntry::Sheet{[this] { return first; },
                                   [this](int c) { cursors.push_back(c); }, [this] { ++changes; }});
  }
  // Undoes SetUp in reverse order and frees the page's objects last.
  void TearDown() override {
    text.reset();
    platform::setDialogs(nullptr);
    SetChangeRecorder(nullptr);
    journal.CloseJournal();
    first->freeAll();
  }

  QLineEdit& entry() { return *text->EditLibelle; }
  // Label texts in the page's list order.
  std::vector<std::string> texts() {
    std::vector<std::string> r;
    for (auto& l : first->Labels) r.push_back(l->Text());
    return r;
  }
  std::vector<TPoint> positions() {
    std::vector<TPoint> r;
    for (auto& l : first->Labels) r.push_back(l->Position());
    return r;
  }
  // A label already on the page, recorded as the entry records it, and selected.
  void existing(TPoint at, const std::string& s, const Font& font = TTextEntry::DefaultFont()) {
    // Added straight to the page, not through the entry, then journalled by hand so one undo
    // removes it again.
    first->AddLabel(at, s, font);
    journal.RecordChange(journal_kind::ObjectAdded + 4, *first);
    // Selected, because the text and font buttons act on the selected labels.
    first->Labels.back()->SetSelected(true);
  }
  // Undoes until the journal has nothing left and returns how many steps that took.
  int undoAll() {
    int n = 0;
    for (; journal.CanUndo(); ++n) journal.Undo();
    return n;
  }
  // The page point of the entry's top-left corner.
  TPoint entryCorner() { return {entry().x() - first->left(), entry().y() - first->top()}; }
};

TEST_F(TextEntry, TypedTextBecomesOneLabelWhereTheEntryWas) {
  text->BoutEcritClick();
  EXPECT_TRUE(text->Placing());
  EXPECT_EQ(cursors, std::vector<int>{crTexte});

  // PlaceAt takes page coordinates: with the page at (20, 30), the entry's left edge lands at 100
  // + 20 = 120 and its bottom edge at 200 + 30 = 230.
  text->PlaceAt(100, 200);
  ASSERT_TRUE(text->IsOpen());
  EXPECT_EQ(entry().font().family(), "Arial");
  EXPECT_EQ(entry().font().pixelSize(), 21);
  // Its bottom edge is at the pointer.
  EXPECT_EQ(entry().x(), 120);
  EXPECT_EQ(entry().y() + entry().height(), 230);
  // Taken before typing; the new label must appear at the entry's top-left corner in page
  // coordinates.
  const TPoint corner = entryCorner();

  QTest::keyClicks(&entry(), "abc");
  QTest::keyClick(&entry(), Qt::Key_Return);
  EXPECT_FALSE(text->IsOpen());
  ASSERT_EQ(texts(), std::vector<std::string>{"abc"});
  EXPECT_EQ(positions(), std::vector<TPoint>{corner});
  EXPECT_EQ(first->Labels[0]->GetFont(), TTextEntry::DefaultFont());
  // One commit gives one change notification and, as checked below, one undo step.
  EXPECT_EQ(changes, 1);
  // The entry is emptied on commit, so the next placement starts blank.
  EXPECT_TRUE(entry().text().isEmpty());

  text->EndPlacing();
  EXPECT_FALSE(text->Placing());
  // Ending the placement asks for cursor 0 after the crTexte asked for on the click.
  EXPECT_EQ(cursors, (std::vector<int>{crTexte, 0}));

  EXPECT_EQ(undoAll(), 1);
  EXPECT_TRUE(first->Labels.empty());
}

TEST_F(TextEntry, CancelledOrBlankNewEntryMakesNothing) {
  struct Case {
    const char* typed;
    int key;
    // Escape throws away typed text; Return or Enter on empty or blank text makes nothing either.
    bool fromWindow;  // the window's key handler, else the entry's own keys
  };
  // Cases alternate between the window's handler KeyPress, which returns whether it took the key,
  // and keys sent straight to the line edit.
  const Case cases[] = {{"abc", Qt::Key_Escape, false},
                        {"", Qt::Key_Escape, true},
                        {"", Qt::Key_Return, false},
                        {"   ", Qt::Key_Enter, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.typed + "\" key " + std::to_string(c.key));
    text->PlaceAt(100, 200);
    QTest::keyClicks(&entry(), c.typed);
    // While the entry is open, an ordinary key is left to the window's handler.
    EXPECT_FALSE(text->KeyPress(Qt::Key_A));
    if (c.fromWindow)
      EXPECT_TRUE(text->KeyPress(c.key));
    else
      QTest::keyClick(&entry(), Qt::Key(c.key));
    EXPECT_FALSE(text->IsOpen());
    EXPECT_TRUE(first->Labels.empty());
    // Nothing was journalled and no change was reported, so discarding leaves no undo step behind.
    EXPECT_FALSE(journal.CanUndo());
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(text->KeyPress(Qt::Key_Return));  // closed: the key is not taken
  }
}

TEST_F(TextEntry, DialogLinesBecomeLabelsOneMemoFontHeightApart) {
  Font big = TTextEntry::DefaultFont();
  big.size = 24;  // 32 pixels
  struct Case {
    int result;
    const char* typed;
    // The line is the index of the text's line in the memo, blank lines included, which sets the
    // label's vertical offset.
    std::vector<std::pair<std::string, int>> labels;  // text and line
  };
  const Case cases[] = {
      {QDialog::Accepted, "un\ndeux\ntrois", {{"un", 0}, {"deux", 1}, {"trois", 2}}},
      {QDialog::Accepted, "un\n \ntrois\n", {{"un", 0}, {"trois", 2}}},
      {QDialog::Rejected, "un\ndeux", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    text->PlaceAt(100, 200);
    QTest::keyClicks(&entry(), "abc");
    const TPoint corner = entryCorner();
    const Font entryFont = text->EntryFont();
    std::string memoOnOpen;
    Font memoFontOnOpen;
    // Answers the font picker opened from the dialog's font button inside the modal callback
    // below.
    script.queueFont(big);
    // Runs while the dialog is modal: records what it was opened with, picks the big font through
    // its button and replaces the memo text.
    script.queueModal(c.result, [&](QDialog& d) {
      auto& dlg = dynamic_cast<TDlgTexte&>(d);
      memoOnOpen = dlg.Text();
      memoFontOnOpen = dlg.MemoFont();
      QTest::mouseClick(dlg.BoutPolice, Qt::LeftButton);
      dlg.memo1->setPlainText(QString::fromUtf8(c.typed));
    });
    // A double click on the open entry moves its text into the dialog.
    QTest::mouseDClick(&entry(), Qt::LeftButton);
    ASSERT_TRUE(script.allAnswersUsed());
    EXPECT_EQ(script.callsOf("modal").back().text, "Entrer le texte");
    EXPECT_EQ(memoOnOpen, "abc");
    // The dialog opens with the entry's text and font.
    EXPECT_EQ(memoFontOnOpen, entryFont);
    EXPECT_FALSE(text->IsOpen());

    ASSERT_EQ(first->Labels.size(), c.labels.size());
    for (size_t i = 0; i < c.labels.size(); ++i) {
      EXPECT_EQ(first->Labels[i]->Text(), c.labels[i].first);
      EXPECT_EQ(first->Labels[i]->Position(),
                (TPoint{corner.x, corner.y + 32 * c.labels[i].second}));
      EXPECT_EQ(first->Labels[i]->GetFont(), big);
    }
    // An accepted dialog hands its font on to the entry; a rejected one leaves the entry's font as
    // it was.
    EXPECT_EQ(text->EntryFont(), c.result == QDialog::Accepted ? big : entryFont);
    // Each label is one undo step.
    EXPECT_EQ(undoAll(), int(c.labels.size()));
    EXPECT_TRUE(first->Labels.empty());
    // Nothing of this text is left for the next entry.
    text->PlaceAt(300, 300);
    EXPECT_TRUE(entry().text().isEmpty());
    // Escape closes the new, empty entry without making a label.
    text->KeyPress(Qt::Key_Escape);
    EXPECT_TRUE(first->Labels.empty());
  }
}

TEST_F(TextEntry, EditedLabelsOfSeveralLinesGoToTheDialogAndOneUndoBringsThemBack) {
  existing({60, 70}, "premier");
  existing({60, 100}, "second");
  // Journal position before the edit; one undo must return exactly here, so lifting both labels is
  // a single step.
  const uint64_t before = journal.Position();
  std::string memoOnOpen;
  script.queueModal(QDialog::Rejected,
                    [&](QDialog& d) { memoOnOpen = dynamic_cast<TDlgTexte&>(d).Text(); });

  text->BoutEcritClick();
  // The selected labels are joined with newlines in list order and sent to the dialog rather than
  // to the one-line entry.
  EXPECT_EQ(memoOnOpen, "premier\nsecond");
  // The labels are taken off the page while they are edited, and a rejected dialog does not put
  // them back.
  EXPECT_TRUE(first->Labels.empty());
  EXPECT_FALSE(text->IsOpen());
  EXPECT_FALSE(text->Placing());
  // Editing starts no placement, so no cursor is asked for.
  EXPECT_TRUE(cursors.empty());
  // Lifting the labels counts as one change.
  EXPECT_EQ(changes, 1);

  journal.Undo();
  EXPECT_EQ(journal.Position(), before);
  EXPECT_EQ(texts(), (std::vector<std::string>{"premier", "second"}));
  EXPECT_EQ(positions(), (std::vector<TPoint>{{60, 70}, {60, 100}}));
}

TEST_F(TextEntry, EditedLabelComesBackFromTheEntry) {
  struct Case {
    const char* typed;  // replaces the selected text
    int key;
    std::vector<std::string> labels;
  };
  // Escape brings the original text back whatever was typed; Return commits the typed text; Return
  // on blank text leaves no label.
  const Case cases[] = {{"", Qt::Key_Escape, {"bonjour"}},
                        {"bonsoir", Qt::Key_Return, {"bonsoir"}},
                        {"bonsoir", Qt::Key_Escape, {"bonjour"}},
                        {" ", Qt::Key_Return, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " key " + std::to_string(c.key));
    existing({60, 70}, "bonjour");
    text->BoutEcritClick();
    ASSERT_TRUE(text->IsOpen());
    // The edited label leaves the page while its text is in the entry.
    EXPECT_TRUE(first->Labels.empty());
    EXPECT_EQ(text->PendingText(), "bonjour");
    // The whole text is selected, so typing replaces it.
    EXPECT_EQ(entry().selectedText(), "bonjour");
    // The entry opens with its corner at the label's old position.
    EXPECT_EQ(entryCorner(), (TPoint{60, 70}));

    QTest::keyClicks(&entry(), c.typed);
    QTest::keyClick(&entry(), Qt::Key(c.key));
    EXPECT_FALSE(text->IsOpen());
    EXPECT_EQ(texts(), c.labels);
    if (!c.labels.empty()) {
      EXPECT_EQ(positions(), (std::vector<TPoint>{{60, 70}}));
    }
    // Clears the label this case added and all its steps, so the next case starts on an empty page
    // and journal.
    undoAll();
    EXPECT_TRUE(first->Labels.empty());
  }
}

TEST_F(TextEntry, TextButtonFinishesTheEntryBeforePlacingAnother) {
  text->PlaceAt(100, 200);
  QTest::keyClicks(&entry(), "abc");
  // The click commits the open entry as a label, unselected, and then starts placing a new one.
  text->BoutEcritClick();
  EXPECT_FALSE(text->IsOpen());
  ASSERT_EQ(texts(), std::vector<std::string>{"abc"});
  EXPECT_FALSE(first->Labels[0]->Selected());
  EXPECT_TRUE(text->Placing());
  EXPECT_EQ(cursors, std::vector<int>{crTexte});
}

TEST_F(TextEntry, FontPickerTakesTheSelectedLabelsFontAndGivesItsChoiceToAll) {
  Font blue = TTextEntry::DefaultFont();
  blue.size = 12;
  blue.color = platform::rgb(0, 0, 255);
  // Added and selected by existing.
  existing({60, 70}, "choisi", blue);
  existing({60, 300}, "autre");
  // The second label is deselected, so only the blue one is edited.
  first->Labels[1]->SetSelected(false);
  Font picked;
  picked.name = "Arial";
  picked.size = 20;
  picked.bold = true;
  picked.color = platform::rgb(255, 0, 0);

  // A cancelled picker changes neither the label nor the entry's font.
  script.queueFont(std::nullopt);
  text->BoutPoliceClick();
  EXPECT_EQ(first->Labels[0]->GetFont(), blue);
  EXPECT_EQ(text->EntryFont(), TTextEntry::DefaultFont());

  script.queueFont(picked);
  text->BoutPoliceClick();
  // Both pickers were seeded with the selected label's font, not the entry's.
  EXPECT_EQ(script.fontsAsked, (std::vector<Font>{blue, blue}));
  EXPECT_EQ(first->Labels[0]->GetFont(), picked);
  EXPECT_EQ(first->Labels[0]->Color(), picked.color);
  // Only selected labels get the chosen font.
  EXPECT_EQ(first->Labels[1]->GetFont(), TTextEntry::DefaultFont());
  EXPECT_EQ(text->EntryFont(), picked);
  // The choice also becomes the font of the entry and of the dialog's memo.
  EXPECT_EQ(text->DlgTexte->MemoFont(), picked);

  // With no label selected, the picker starts from the entry's font.
  first->SelectAll(false);
  script.queueFont(std::nullopt);
  text->BoutPoliceClick();
  // The last picker was seeded with the entry's font, set to the earlier choice.
  EXPECT_EQ(script.fontsAsked.back(), picked);
}

TEST(DlgTexte, CentredOnTheScreenAcceptedOnlyByItsButton) {
  // A window in a corner: the dialog centres on the screen, not on its window.
  QWidget owner;
  owner.setGeometry(10, 10, 200, 150);
  owner.show();
  TDlgTexte dlg(&owner);
  EXPECT_EQ(dlg.windowTitle(), "Entrer le texte");
  EXPECT_EQ(dlg.BoutPolice->text(), "A");

  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  const QPoint screenCentre = dlg.screen()->availableGeometry().center();
  // Within one pixel, since the centres of integer rectangles round off.
  EXPECT_LE((dlg.frameGeometry().center() - screenCentre).manhattanLength(), 1);
  dlg.close();
  // Closing the window counts as rejecting the dialog.
  EXPECT_EQ(dlg.result(), QDialog::Rejected);

  dlg.show();
  // Only the dialog's write button accepts it, and the dialog hides.
  QTest::mouseClick(dlg.BoutEcrit, Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_FALSE(dlg.isVisible());
}

}  // namespace
