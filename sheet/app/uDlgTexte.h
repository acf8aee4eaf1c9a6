#pragma once
// The text dialog: several lines typed at once, each becoming a label. BoutEcrit accepts;
// closing it any other way cancels.
#include <QDialog>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QWidget>

#include "platform/Canvas.h"

class TDlgTexte : public QDialog {
 public:
  explicit TDlgTexte(QWidget* parent = nullptr);

  // The memo's font, as labels take it.
  const platform::Font& MemoFont() const { return memoFont_; }
  void SetMemoFont(const platform::Font& font);
  // The lines of the memo; a paragraph is a line.
  void SetText(const std::string& text);
  std::string Text() const;

  // The font picker on the memo's font; confirmed, its font becomes the memo's.
  void BoutPoliceClick();

  QWidget* Panel1;
  QToolButton* BoutEcrit;
  QToolButton* BoutPolice;
  QPlainTextEdit* memo1;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  platform::Font memoFont_;
};
