/*
 * Builds the text dialog: a row of two flat tool buttons above a memo that does not wrap lines.
 * memoFont_ holds the memo's font, and SetMemoFont applies both its face and its colour to the
 * memo's text. The write button accepts the dialog. The font button opens the picker on the
 * current font and then returns the focus to the memo. Each time the dialog is shown, it centres
 * itself on its screen's available area and focuses the memo.
 */
#include "uDlgTexte.h"

#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "platform/QtBridge.h"
#include "sheet/app/uToolBar.h"

TDlgTexte::TDlgTexte(QWidget* parent)
    : QDialog(parent),
      Panel1(new QWidget(this)),
      BoutEcrit(new QToolButton(Panel1)),
      BoutPolice(new QToolButton(Panel1)),
      memo1(new QPlainTextEdit(this)) {
  setObjectName("DlgTexte");
  setWindowTitle("Entrer le texte");
  resize(460, 260);

  Panel1->setObjectName("Panel1");
  auto* tools = new QHBoxLayout(Panel1);
  tools->setContentsMargins(2, 2, 2, 2);
  BoutEcrit->setObjectName("BoutEcrit");
  BoutEcrit->setToolTip("Entrer du texte");
  BoutEcrit->setIcon(TextToolIcon());
  BoutEcrit->setIconSize(QSize(TToolBar::kIconSize, TToolBar::kIconSize));
  BoutPolice->setObjectName("BoutPolice");
  BoutPolice->setText("A");
  BoutPolice->setToolTip("Police de caractères");
  QFont bold = BoutPolice->font();
  bold.setBold(true);
  BoutPolice->setFont(bold);
  // The letter button takes the icon button's size so that the two sit alike in the row.
  BoutPolice->setFixedSize(BoutEcrit->sizeHint());
  // The memo keeps the focus: typing goes on after a click on the tools.
  for (QToolButton* b : {BoutEcrit, BoutPolice}) {
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    tools->addWidget(b);
  }
  tools->addStretch(1);

  memo1->setObjectName("memo1");
  memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(Panel1);
  column->addWidget(memo1, 1);

  connect(BoutEcrit, &QToolButton::clicked, this, &QDialog::accept);
  connect(BoutPolice, &QToolButton::clicked, this, [this] { BoutPoliceClick(); });
  // Applies the default font so that the memo's face and text colour match what MemoFont() reports
  // from the start.
  SetMemoFont(memoFont_);
}

void TDlgTexte::SetMemoFont(const platform::Font& font) {
  memoFont_ = font;
  memo1->setFont(platform::toQFont(font));
  QPalette p = memo1->palette();
  p.setColor(QPalette::Text, platform::toQColor(font.color));
  memo1->setPalette(p);
}

void TDlgTexte::SetText(const std::string& text) {
  QString s = QString::fromStdString(text);
  // Each CR LF pair becomes one newline, so it counts as a single line break and no stray carriage
  // return stays in the memo.
  s.replace("\r\n", "\n");
  memo1->setPlainText(s);
}

std::string TDlgTexte::Text() const {
  return memo1->toPlainText().toStdString();
}

void TDlgTexte::BoutPoliceClick() {
  if (std::optional<platform::Font> f = platform::dialogs().pickFont(memoFont_)) SetMemoFont(*f);
  memo1->setFocus();
}

void TDlgTexte::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Centring moves the frame geometry, so the title bar is included. If there is no screen, the
  // position is left to Qt.
  if (QScreen* s = screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
  }
  memo1->setFocus();
}
