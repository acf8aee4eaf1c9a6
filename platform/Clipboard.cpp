/*
 * Moves bitmaps to and from the system clipboard through Qt's application clipboard, using the
 * QImage each Bitmap wraps. Reading hands back the RGB32 format the rest of the platform relies
 * on.
 */
#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "QtBridge.h"

namespace platform {

void setClipboardBitmap(const Bitmap& bitmap) {
  QGuiApplication::clipboard()->setImage(qimage(bitmap));
}

bool clipboardHasBitmap() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasImage();
}

std::optional<Bitmap> clipboardBitmap() {
  const QImage image = QGuiApplication::clipboard()->image();
  if (image.isNull()) return std::nullopt;
  Bitmap b;
  // Whatever alpha the clipboard image carried is not kept, unlike decodePng, which lays
  // transparency on white.
  qimage(b) = image.convertToFormat(QImage::Format_RGB32);
  return b;
}

}  // namespace platform
