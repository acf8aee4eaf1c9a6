#pragma once
// Text labels typed on the page: the one-line entry EditLibelle, placed with the text cursor
// or over the selected labels being edited, and the text dialog for several lines at once.
// Every label made here is recorded in the undo journal.
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/Canvas.h"
#include "sheet/app/uDlgTexte.h"
#include "sheet/layers/uPages.h"

class TTextEntry {
 public:
  // What the text tool reads and changes of the sheet's window.
  struct Sheet {
    // The chain; its left and top are the page's place in the work area.
    std::function<TPage*()> firstLayer;
    // The window's screen cursor: crTexte while placing, 0 for the default.
    std::function<void(int)> setCursor;
    // A label was made or deleted: the menus follow.
    std::function<void()> changed;
  };

  // The entry's font: Arial with a character height of 21 pixels.
  static platform::Font DefaultFont();

  // The entry becomes a hidden child of `panel6`, the work area.
  TTextEntry(QWidget* panel6, Sheet sheet);
  ~TTextEntry();
  TTextEntry(const TTextEntry&) = delete;
  TTextEntry& operator=(const TTextEntry&) = delete;

  // With labels selected on the active layer, deletes them as one undo step and takes their
  // text back into the entry (or the dialog when it holds several lines); else arms the text
  // cursor. An open entry is finished first.
  void BoutEcritClick();
  // Closes an open entry; a label is made from the typed text (commit) or from the text being
  // edited (cancel), unless that text is blank.
  void CommitTextEntry(bool commit);
  // The dialog on the entry's text; accepted, each non-blank line becomes a label, one font
  // height below the previous line.
  void EditLibelleDblClick();
  // The font picker, filled from the first selected label; confirmed, the selected labels,
  // the entry and the dialog take its font.
  void BoutPoliceClick();

  // For the window's pointer handlers: the text cursor is armed until the next release.
  bool Placing() const { return placing_; }
  // Opens an empty entry whose bottom-left corner is at page point (x, y).
  void PlaceAt(int x, int y);
  void EndPlacing();
  bool IsOpen() const;
  // While the entry is open: Return or Enter commits, Escape cancels. Answers whether the key
  // was taken.
  bool KeyPress(int key);

  const std::string& PendingText() const { return pending_; }
  const platform::Font& EntryFont() const { return entryFont_; }

  QLineEdit* const EditLibelle;
  TDlgTexte* const DlgTexte;

 private:
  class Filter;
  TPage* activeLayer() const;
  void setEntryFont(const platform::Font& f);
  // A label at panel point (x, y), recorded as added; nothing for a blank text.
  bool addLabel(int x, int y, const std::string& text, const platform::Font& font);
  // The dialog on `text`, placed where the entry is.
  void runDialog(const std::string& text);
  void clear();
  void fitWidth();

  Sheet sheet_;
  platform::Font entryFont_;
  std::string pending_;
  bool placing_ = false;
  std::unique_ptr<Filter> filter_;
  // Both widgets may go with their parents first, when the window is torn down.
  QPointer<QLineEdit> entryGuard_;
  QPointer<TDlgTexte> dialogGuard_;
};
