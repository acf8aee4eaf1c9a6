#pragma once
// Drawing through a vector canvas onto an image, to compare with what a bitmap canvas draws.
#include <QImage>
#include <QPainter>
#include <functional>

#include "platform/Canvas.h"
#include "platform/VectorTarget.h"

namespace vectorimage {

// `draw` through a vector canvas on a white image of w x h, read back as a bitmap.
inline platform::Bitmap draw(int w, int h, const std::function<void(platform::Canvas&)>& draw) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter painter(&img);
    platform::VectorTarget target(painter, {0, 0, w, h});
    platform::Canvas canvas(target);
    draw(canvas);
    target.flush();
  }
  platform::Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.setPixel(x, y, platform::fromPixel(img.pixel(x, y)));
  return b;
}

// The box of the pixels clearly inked (anti-aliased fringes left out).
inline platform::TRect inkBox(const platform::Bitmap& b) {
  platform::TRect box;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) {
      const platform::TColor c = b.pixel(x, y);
      if (platform::redOf(c) + platform::greenOf(c) + platform::blueOf(c) < 3 * 160)
        box = box.united({x, y, x + 1, y + 1});
    }
  return box;
}

}  // namespace vectorimage
