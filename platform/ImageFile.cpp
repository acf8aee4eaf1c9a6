/*
 * Makes raw bitmaps and decodes PNG data held in memory into the RGB32 QImage that Bitmap wraps.
 * Decoding reads the header first and hands its size to the caller's check. Only then are the
 * pixels decoded, with a StreamError at each stage that fails.
 */
#include "ImageFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>

#include "QtBridge.h"
#include "Streams.h"

namespace platform {

Bitmap unfilledBitmap(int width, int height) {
  Bitmap b;
  // A zero or negative width or height leaves the bitmap empty.
  if (width > 0 && height > 0) qimage(b) = QImage(width, height, QImage::Format_RGB32);
  return b;
}

Bitmap decodePng(std::span<const uint8_t> bytes, const ImageSizeCheck& check) {
  // No copy: the buffer reads the caller's bytes in place.
  const QByteArray data =
      QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  // Only the PNG reader is tried, whatever the bytes look like, so data in any other format fails
  // canRead.
  reader.setDecideFormatFromContent(false);
  if (!reader.canRead()) throw StreamError("Ce n'est pas une image PNG lisible");
  const QSize size = reader.size();
  if (!size.isValid()) throw StreamError("En-tête PNG invalide");
  // This may throw. No pixel has been decoded yet, so a refused huge image costs no memory.
  check(size.width(), size.height());
  QImage image = reader.read();
  if (image.isNull()) throw StreamError("Image PNG endommagée ou tronquée");
  Bitmap out;
  if (image.hasAlphaChannel()) {
    // Laid on white: what is transparent lets the lower layers show, as white does.
    QImage white(image.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    // Painting over opaque white blends each pixel by its alpha. For example, a half-transparent
    // black pixel comes out mid grey.
    QPainter p(&white);
    p.drawImage(0, 0, image);
    p.end();
    qimage(out) = std::move(white);
  } else {
    qimage(out) = image.convertToFormat(QImage::Format_RGB32);
  }
  return out;
}

}  // namespace platform
