/*
 * Wraps an RGB32 QImage behind a pointer to Impl and exposes size, single pixels and raw 32-bit
 * rows, so callers work on pixels without touching Qt. Copying duplicates the Impl, while moving
 * swaps pointers so that a moved-from bitmap still holds a valid empty Impl. Pixel reads and
 * writes outside the image are absorbed, and block copies clip to the area both images share and
 * copy each row with memcpy at four bytes per pixel. copyRegion splits its rectangles into
 * horizontal bands and merges overlapping runs, so each pixel is copied once.
 */
#include "Bitmap.h"

#include <algorithm>
#include <cstring>

#include "QtBridge.h"

namespace platform {

Bitmap::Bitmap() : d_(std::make_unique<Impl>()) {}

// A non-positive width or height leaves the default empty image, so isEmpty is true.
Bitmap::Bitmap(int width, int height, TColor fill) : d_(std::make_unique<Impl>()) {
  if (width > 0 && height > 0) {
    d_->image = QImage(width, height, QImage::Format_RGB32);
    d_->image.fill(toPixel(fill));
  }
}

Bitmap::Bitmap(const Bitmap& other) : d_(std::make_unique<Impl>(*other.d_)) {}
Bitmap& Bitmap::operator=(const Bitmap& other) {
  if (this != &other) *d_ = *other.d_;
  return *this;
}
// The moved-from bitmap receives a fresh Impl rather than null, so width(), height() and isEmpty
// still work on it.
Bitmap::Bitmap(Bitmap&& other) noexcept : d_(std::make_unique<Impl>()) {
  std::swap(d_, other.d_);
}
Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
  // Swapping hands this bitmap's old image to `other`, which releases it when it is destroyed or
  // reassigned.
  std::swap(d_, other.d_);
  return *this;
}
Bitmap::~Bitmap() = default;

int Bitmap::width() const {
  return d_->image.width();
}
int Bitmap::height() const {
  return d_->image.height();
}

// Example: growing 100x50 to 120x40 copies the first 100 pixels of rows 0 to 39, and columns 100
// to 119 stay white; a request for the same size returns before any allocation.
void Bitmap::resize(int width, int height) {
  if (width == this->width() && height == this->height()) return;
  if (width <= 0 || height <= 0) {
    d_->image = QImage();
    return;
  }
  QImage next(width, height, QImage::Format_RGB32);
  next.fill(toPixel(clWhite));
  const int w = std::min(width, this->width());
  const int h = std::min(height, this->height());
  for (int y = 0; y < h; ++y)
    std::memcpy(next.scanLine(y), d_->image.constScanLine(y), size_t(w) * 4);
  d_->image = std::move(next);
}

void Bitmap::fill(TColor c) {
  if (!isEmpty()) d_->image.fill(toPixel(c));
}

TColor Bitmap::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return clInvalid;
  return fromPixel(scanLine(y)[x]);
}

void Bitmap::setPixel(int x, int y, TColor c) {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  scanLine(y)[x] = toPixel(c);
}

namespace {

// The rectangle is anchored at the origin with the smaller width and height, so row and column
// indexes stay inside both buffers.
TRect commonArea(const Bitmap& a, const Bitmap& b, const TRect& r) {
  return r.intersected({0, 0, std::min(a.width(), b.width()), std::min(a.height(), b.height())});
}

}  // namespace

void Bitmap::copyRect(const Bitmap& src, const TRect& area) {
  const TRect r = commonArea(*this, src, area);
  if (r.isEmpty()) return;
  const size_t bytes = size_t(r.width()) * 4;
  for (int y = r.Top; y < r.Bottom; ++y)
    std::memcpy(scanLine(y) + r.Left, src.scanLine(y) + r.Left, bytes);
}

void Bitmap::copyRegion(const Bitmap& src, const std::vector<TRect>& areas) {
  std::vector<TRect> rects;
  rects.reserve(areas.size());
  for (const TRect& a : areas)
    if (const TRect r = commonArea(*this, src, a); !r.isEmpty()) rects.push_back(r);
  if (rects.empty()) return;
  // A single rectangle needs no banding.
  if (rects.size() == 1) return copyRect(src, rects.front());

  // Rows where the set of rectangles crossing them changes; between two such rows (a band)
  // the merged spans stay the same.
  std::vector<int> cuts;
  cuts.reserve(rects.size() * 2);
  for (const TRect& r : rects) {
    cuts.push_back(r.Top);
    cuts.push_back(r.Bottom);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  // Every Top is a cut, so sorting by Top lets the band loop admit rectangles in order with one
  // forward index.
  std::sort(rects.begin(), rects.end(),
            [](const TRect& a, const TRect& b) { return a.Top < b.Top; });

  // The rectangles crossing the current band, in order of their left edge, so their spans
  // merge in one pass.
  std::vector<TRect> active;
  std::vector<std::pair<int, int>> spans;
  size_t next = 0;
  // Example: rows [0,10) and [5,20) give cuts 0, 5, 10, 20 and bands [0,5), [5,10), [10,20); both
  // rectangles are active only in the middle band.
  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    const int top = cuts[k], bottom = cuts[k + 1];
    // Rectangles that end at or above this band's top no longer cross it.
    std::erase_if(active, [top](const TRect& r) { return r.Bottom <= top; });
    for (; next < rects.size() && rects[next].Top == top; ++next) {
      const TRect& r = rects[next];
      // upper_bound keeps `active` sorted by Left, with equal lefts placed after existing ones.
      active.insert(
          std::upper_bound(active.begin(), active.end(), r,
                           [](const TRect& a, const TRect& b) { return a.Left < b.Left; }),
          r);
    }
    if (active.empty()) continue;
    spans.clear();
    for (const TRect& r : active) {
      // Touching spans merge too: [0,10) then [10,15) become [0,15), and [0,10) then [5,8) stay
      // [0,10).
      if (!spans.empty() && r.Left <= spans.back().second)
        spans.back().second = std::max(spans.back().second, r.Right);
      else
        spans.emplace_back(r.Left, r.Right);
    }
    for (int y = top; y < bottom; ++y) {
      uint32_t* to = scanLine(y);
      const uint32_t* from = src.scanLine(y);
      for (const auto& [l, r] : spans) std::memcpy(to + l, from + l, size_t(r - l) * 4);
    }
  }
}

uint32_t* Bitmap::scanLine(int y) {
  return reinterpret_cast<uint32_t*>(d_->image.scanLine(y));
}
const uint32_t* Bitmap::scanLine(int y) const {
  return reinterpret_cast<const uint32_t*>(d_->image.constScanLine(y));
}
// Combined with scanLine(0), this lets raw users step from row to row within one buffer.
int Bitmap::strideInPixels() const {
  return int(d_->image.bytesPerLine() / 4);
}

}  // namespace platform
