/*
 * The text tool turns typed text into labels on the page, either through a hidden one-line
 * QLineEdit shown over the work area or through the modal text dialog when the text spans several
 * lines. BoutEcritClick either arms the text cursor, after which the window's pointer handlers
 * call PlaceAt to open an empty entry, or takes the selected labels' text back into the entry. The
 * entry closes through KeyPress or CommitTextEntry, and a double-click switches it to the dialog.
 * pending_ holds the text taken from edited labels, so that cancelling puts that text back as a
 * label. The Filter routes the entry's keys and double-clicks here.
 */
#include "uTextEntry.h"

#include <QEvent>
#include <QKeyEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/Dialogs.h"
#include "platform/QtBridge.h"
#include "sheet/app/uCurseurs.h"
#include "sheet/layers/uChangeRecorder.h"
#include "sheet/layers/uJournal.h"

namespace {

// The narrowest the entry ever gets, in pixels, even when it is empty.
constexpr int kMinEntryWidth = 120;

// An empty string passes too, because all_of is true on an empty range, so addLabel refuses "" as
// well as text made only of these four characters.
bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
  });
}

// Character height in pixels of a size in points, at 96 pixels per inch.
int charHeight(const platform::Font& f) {
  // Points become pixels at 96/72 and are rounded to the nearest pixel; abs lets a negative size
  // through. Example: size 16 gives 16 × 96 / 72 = 21.33, so 21.
  return int(std::nearbyint(std::abs(f.size) * 96.0 / 72.0));
}

// Deletes the active layer's selection as one undo step: a snapshot before and after, in
// place of one record per object, so that a single "Défaire" brings every edited label back.
void deleteSelectionAsOneChange(TPage& first, TPage& active) {
  // The recorder is detached only while DeleteSelection runs, so no per-object records are
  // written, and it is put back for the changes that follow. The deletion runs on the first layer,
  // while the snapshot is taken of the active one.
  RecordedChange(active, [&] {
    TChangeRecorder* recorder = ChangeRecorder();
    SetChangeRecorder(nullptr);
    first.DeleteSelection();
    SetChangeRecorder(recorder);
  });
}

}  // namespace

// The entry's own keys and double-click, when it has the focus.
class TTextEntry::Filter : public QObject {
 public:
  explicit Filter(TTextEntry& owner) : owner_(owner) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    // Every key goes to KeyPress, and its answer decides whether the line edit still sees the key.
    // Return, Enter and Escape are kept from it while the entry is open, and all other keys reach
    // it, so typing works.
    if (e->type() == QEvent::KeyPress) return owner_.KeyPress(static_cast<QKeyEvent*>(e)->key());
    if (e->type() == QEvent::MouseButtonDblClick) {
      // The double-click is always swallowed, so the line edit never acts on it.
      owner_.EditLibelleDblClick();
      return true;
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  TTextEntry& owner_;
};

platform::Font TTextEntry::DefaultFont() {
  platform::Font f;
  f.name = "Arial";
  f.size = 16;  // a 21-pixel character height
  return f;
}

// Both widgets get Qt parents (the panel and its window), and the QPointer guards watch them from
// then on. The entry starts hidden with the default font.
TTextEntry::TTextEntry(QWidget* panel6, Sheet sheet)
    : EditLibelle(new QLineEdit(panel6)),
      DlgTexte(new TDlgTexte(panel6->window())),
      sheet_(std::move(sheet)),
      filter_(std::make_unique<Filter>(*this)),
      entryGuard_(EditLibelle),
      dialogGuard_(DlgTexte) {
  EditLibelle->setObjectName("EditLibelle");
  EditLibelle->hide();
  setEntryFont(DefaultFont());
  EditLibelle->installEventFilter(filter_.get());
  // Any text change, typed or set by code, refits the width.
  QObject::connect(EditLibelle, &QLineEdit::textChanged, EditLibelle, [this] { fitWidth(); });
}

// A QPointer reads null once Qt has destroyed the widget along with its parent, and deleting null
// does nothing, so each widget is deleted once either way.
TTextEntry::~TTextEntry() {
  delete entryGuard_.data();
  delete dialogGuard_.data();
}

TPage* TTextEntry::activeLayer() const {
  TPage* first = sheet_.firstLayer();
  return first ? first->ActiveLayer() : nullptr;
}

bool TTextEntry::IsOpen() const {
  return !EditLibelle->isHidden();
}

void TTextEntry::BoutEcritClick() {
  TPage* first = sheet_.firstLayer();
  if (!first) return;
  TPage* active = first->ActiveLayer();
  // Labels are taken back only while the entry is closed. With the entry open, it is finished and
  // the cursor is armed instead.
  TLibelle* label = active && !IsOpen() ? active->FirstSelectedLabel() : nullptr;
  if (!label) {
    // The text being typed is finished before a new one is placed.
    CommitTextEntry(true);
    first->SelectAll(false);
    placing_ = true;
    sheet_.setCursor(crTexte);
    return;
  }
  // pending_ keeps the original text, so Escape recreates the deleted labels as one label at the
  // entry's place.
  pending_ = active->SelectedLabelsText();
  DlgTexte->SetText(pending_);
  EditLibelle->setText(QString::fromStdString(pending_));
  EditLibelle->move(label->left(), label->top());
  deleteSelectionAsOneChange(*first, *active);
  sheet_.changed();
  // A QLineEdit cannot hold a line break, so text with several lines goes straight to the dialog.
  if (pending_.find('\n') != std::string::npos) {
    runDialog(pending_);
    return;
  }
  EditLibelle->show();
  EditLibelle->raise();
  EditLibelle->selectAll();
  EditLibelle->setFocus();
}

// On cancel, pending_ still holds what was taken from labels, so the edited text comes back. It is
// empty after PlaceAt, so a cancelled new entry makes nothing.
void TTextEntry::CommitTextEntry(bool commit) {
  if (!IsOpen()) return;
  EditLibelle->hide();
  if (commit) pending_ = EditLibelle->text().toStdString();
  const bool made = addLabel(EditLibelle->x(), EditLibelle->y(), pending_, entryFont_);
  clear();
  if (made) sheet_.changed();
}

void TTextEntry::EditLibelleDblClick() {
  if (IsOpen()) runDialog(EditLibelle->text().toStdString());
}

// The hidden entry's position is still the origin of the first line. A cancel or an empty text
// clears pending_ as well, so text taken back from labels is not recreated.
void TTextEntry::runDialog(const std::string& text) {
  DlgTexte->SetMemoFont(entryFont_);
  DlgTexte->SetText(text);
  EditLibelle->hide();
  const bool accepted = platform::dialogs().showModal(*DlgTexte) == QDialog::Accepted;
  const std::string typed = DlgTexte->Text();
  if (!accepted || typed.empty()) {
    clear();
    return;
  }
  const platform::Font font = DlgTexte->MemoFont();
  setEntryFont(font);
  const int h = charHeight(font);
  bool made = false;
  size_t start = 0;
  // start <= size also walks the part after a trailing newline. That part is empty and skipped by
  // isBlank. Example "ab\ncd": "ab" goes at y, then "cd" at y + h, then start = 6 ends the loop. A
  // blank line still advances i, which keeps its vertical gap.
  for (int i = 0; start <= typed.size(); ++i) {
    size_t end = typed.find('\n', start);
    if (end == std::string::npos) end = typed.size();
    // |= means one label made is enough for the menus to be told.
    made |= addLabel(EditLibelle->x(), EditLibelle->y() + i * h, typed.substr(start, end - start),
                     font);
    start = end + 1;
  }
  clear();
  if (made) sheet_.changed();
}

void TTextEntry::BoutPoliceClick() {
  TPage* active = activeLayer();
  platform::Font font = entryFont_;
  // Starts from the entry's font; the active layer may replace it with the font of a selected
  // label.
  if (active) active->SelectedLabelFont(font);
  const std::optional<platform::Font> picked = platform::dialogs().pickFont(font);
  if (!picked) return;
  if (active) active->SetLabelsFont(*picked);
  setEntryFont(*picked);
  DlgTexte->SetMemoFont(*picked);
}

void TTextEntry::PlaceAt(int x, int y) {
  TPage* first = sheet_.firstLayer();
  if (!first) return;
  CommitTextEntry(true);
  clear();
  // Page point to panel point, lifted by the entry's height so that (x, y) is the bottom-left
  // corner. Example: page at (40, 30), point (100, 200), height 25 gives the top-left at (140,
  // 205).
  EditLibelle->move(x + first->left(), y + first->top() - EditLibelle->height());
  EditLibelle->show();
  EditLibelle->raise();
  EditLibelle->setFocus();
}

void TTextEntry::EndPlacing() {
  if (!placing_) return;
  placing_ = false;
  sheet_.setCursor(0);
}

bool TTextEntry::KeyPress(int key) {
  // When the entry is closed, no key is taken, so arrows can move the selection.
  if (!IsOpen()) return false;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      CommitTextEntry(true);
      return true;
    case Qt::Key_Escape:
      CommitTextEntry(false);
      return true;
    default:
      return false;
  }
}

bool TTextEntry::addLabel(int x, int y, const std::string& text, const platform::Font& font) {
  // An empty label can be neither seen nor selected.
  if (isBlank(text)) return false;
  TPage* first = sheet_.firstLayer();
  TPage* active = first ? first->ActiveLayer() : nullptr;
  if (!active) return false;
  // Panel point back to page point, the reverse of PlaceAt. The label is added through the first
  // layer, but an active layer is required.
  first->AddLabel({x - first->left(), y - first->top()}, text, font);
  RecordOnActiveLayer(first, journal_kind::ObjectAdded + 4);
  return true;
}

void TTextEntry::setEntryFont(const platform::Font& f) {
  entryFont_ = f;
  EditLibelle->setFont(platform::toQFont(f));
  QPalette p = EditLibelle->palette();
  p.setColor(QPalette::Text, platform::toQColor(f.color));
  EditLibelle->setPalette(p);
  // The height follows the new font's size hint before the width is refitted.
  EditLibelle->resize(EditLibelle->width(), EditLibelle->sizeHint().height());
  fitWidth();
}

// The entry grows with its text, so that all of it shows.
void TTextEntry::fitWidth() {
  // Width = text advance plus twice the height, never under 120. Example: height 25 and 200 px of
  // text gives 250; empty text gives max(120, 50) = 120.
  const int text = EditLibelle->fontMetrics().horizontalAdvance(EditLibelle->text());
  EditLibelle->resize(std::max(kMinEntryWidth, text + 2 * EditLibelle->height()),
                      EditLibelle->height());
}

// Only empties the entry and pending_; it does not hide anything.
void TTextEntry::clear() {
  EditLibelle->clear();
  pending_.clear();
}
