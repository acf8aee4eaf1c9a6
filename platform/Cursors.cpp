/*
 * Builds cursors from character art and keeps them in one process-wide map keyed by number, which
 * applyCursor looks up. A number must be registered before applyCursor can show its shape, and
 * registering a number again replaces its cursor.
 */
#include "Cursors.h"

#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <map>

namespace platform {

namespace {
// A function-local static is built on first use, so registration works whatever the order of
// static initialisation.
std::map<int, QCursor>& registry() {
  static std::map<int, QCursor> cursors;
  return cursors;
}
}  // namespace

void registerCursor(int number, const std::vector<std::string>& art, int hotX, int hotY) {
  int w = 0;
  for (const auto& row : art) w = std::max<int>(w, int(row.size()));
  const int h = int(art.size());
  // Kept to at least 1×1, so empty art still gives a valid, fully transparent cursor.
  QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < int(art[y].size()); ++x) {
      if (art[y][x] == 'X') img.setPixel(x, y, qRgba(0, 0, 0, 255));
      if (art[y][x] == 'o') img.setPixel(x, y, qRgba(255, 255, 255, 255));
    }
  registry()[number] = QCursor(QPixmap::fromImage(img), hotX, hotY);
}

bool hasCursor(int number) {
  return registry().count(number) != 0;
}

void applyCursor(QWidget& widget, int number) {
  if (number == kNoCursor) {
    widget.setCursor(Qt::BlankCursor);
    return;
  }
  auto it = registry().find(number);
  // Number 0, or any number never registered, falls back to the widget's inherited cursor.
  if (number == 0 || it == registry().end())
    widget.unsetCursor();
  else
    widget.setCursor(it->second);
}

}  // namespace platform
