/*
 * Shows the dialogs seam's requests as real Qt dialogs, each modal over the active window and kept
 * on top. Cancelling one answers nullopt, or false for a question. The file dialogs start in a
 * folder that is checked to exist, with the proposed name already filled in. Saving also appends
 * the default suffix itself when the chosen name has none.
 */
#include "QtDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "QtBridge.h"

namespace platform {

namespace {

QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

QWidget* parentWindow() {
  return QApplication::activeWindow();
}

QMessageBox::Icon iconOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::Information:
      return QMessageBox::Information;
    case MessageKind::Warning:
      return QMessageBox::Warning;
    case MessageKind::Error:
      return QMessageBox::Critical;
  }
  // Reached only for a value outside the enumerators the switch covers.
  return QMessageBox::NoIcon;
}

// The folder the dialog opens in, with the proposed name already selected.
QString startPath(const FileDialogOptions& o) {
  // A folder that does not exist (no Documents folder yet) would be taken for a file name.
  QString dir = qs(o.initialDir);
  // A folder that does not exist gives way to the home folder. An empty one stays empty, leaving
  // the start folder to Qt.
  if (!dir.isEmpty() && !QDir(dir).exists()) dir = QDir::homePath();
  if (o.fileName.empty()) return dir;
  // With no folder, the bare proposed name is the start path.
  if (dir.isEmpty()) return qs(o.fileName);
  return QDir(dir).filePath(qs(o.fileName));
}

// The instruments are windows that stay above all others: a dialog under the ruler could be
// neither read nor answered.
void keepAbove(QWidget& w) {
  w.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

}  // namespace

void QtDialogs::message(const std::string& text, const std::string& caption, MessageKind kind) {
  QMessageBox box(iconOf(kind), qs(caption), qs(text), QMessageBox::NoButton, parentWindow());
  // A single OK button is labelled explicitly and made both the default and the Escape button, so
  // Enter and Escape both close the box.
  QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  keepAbove(box);
  box.exec();
}

bool QtDialogs::askYesNo(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::Question, qs(caption), qs(text), QMessageBox::NoButton,
                  parentWindow());
  // Oui is the default and Non the Escape button. True comes back only when the clicked button is
  // Oui.
  QPushButton* yes = box.addButton(QStringLiteral("Oui"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("Non"), QMessageBox::NoRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(no);
  keepAbove(box);
  box.exec();
  return box.clickedButton() == yes;
}

std::optional<std::string> QtDialogs::openFile(const FileDialogOptions& o) {
  QFileDialog dialog(parentWindow(), qs(o.title), startPath(o), qs(o.filter));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  keepAbove(dialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  // An accepted dialog with no selection, or an empty one, still answers nullopt rather than an
  // empty path.
  if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
  return files.front().toStdString();
}

std::optional<std::string> QtDialogs::saveFile(const FileDialogOptions& o) {
  // The static getSaveFileName cannot take a default suffix.
  QFileDialog dialog(parentWindow(), qs(o.title), startPath(o), qs(o.filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The program asks its own question before replacing a file.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QString suffix = qs(o.defaultSuffix);
  if (!suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
  keepAbove(dialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  // As in openFile, an empty selection answers nullopt.
  if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
  QString path = files.front();
  // Native dialogs may ignore defaultSuffix.
  if (!suffix.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
    if (!path.endsWith(QLatin1Char('.'))) path += QLatin1Char('.');
    path += suffix;
  }
  return path.toStdString();
}

std::optional<std::string> QtDialogs::inputBox(const std::string& caption,
                                               const std::string& prompt,
                                               const std::string& initial) {
  QInputDialog dialog(parentWindow());
  dialog.setWindowTitle(qs(caption));
  dialog.setLabelText(qs(prompt));
  dialog.setTextValue(qs(initial));
  keepAbove(dialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Accepted text is returned even when empty, so an empty answer stays distinct from a cancel.
  return dialog.textValue().toStdString();
}

std::optional<TColor> QtDialogs::pickColour(TColor initial) {
  QColorDialog dialog(toQColor(initial), parentWindow());
  keepAbove(dialog);
  // An accepted dialog with an invalid colour counts as cancelled.
  if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid()) return std::nullopt;
  return fromQColor(dialog.selectedColor());
}

std::optional<Font> QtDialogs::pickFont(const Font& initial) {
  QFontDialog dialog(toQFont(initial), parentWindow());
  keepAbove(dialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // The font dialog has no colour: the initial one is kept.
  return fromQFont(dialog.selectedFont(), initial.color);
}

// Returns exec()'s code unchanged, QDialog::Accepted on acceptance, after the dialog is set to
// stay above the instruments.
int QtDialogs::showModal(QDialog& dialog) {
  keepAbove(dialog);
  return dialog.exec();
}

}  // namespace platform
