// PCX pictures: run-length encoded, of three kinds (16 colours in 4 planes of 1 bit, 256
// colours in 1 plane of 8 bits with the palette at the end, 24 bits in 3 planes of 8 bits).
#include <array>
#include <vector>

#include "UImages.h"
#include "platform/Colour.h"
#include "platform/ImageFile.h"

namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kHeaderPalette = 16;
constexpr size_t kEndPaletteSize = 769;  // the marker 0x0C then 256 RGB triples
constexpr uint8_t kEndPaletteMarker = 0x0C;

// One byte of input expands to at most this many bytes of output (a run of 63 in two bytes).
constexpr uint64_t kMaxExpansion = 32;

uint16_t u16At(std::span<const uint8_t> b, size_t at) {
  return uint16_t(b[at] | (b[at + 1] << 8));
}

// The RLE stream; a run may go on into the next scan line, as some writers let it.
class RunReader {
 public:
  RunReader(std::span<const uint8_t> data) : data_(data) {}

  void line(uint8_t* out, size_t n) {
    size_t i = 0;
    while (i < n) {
      if (left_ == 0) {
        const uint8_t b = next();
        if ((b & 0xC0) == 0xC0) {
          left_ = b & 0x3F;
          value_ = next();
          continue;  // a run of 0 repeats nothing
        }
        value_ = b;
        left_ = 1;
      }
      const size_t take = std::min<size_t>(left_, n - i);
      std::fill_n(out + i, take, value_);
      i += take;
      left_ -= unsigned(take);
    }
  }

 private:
  uint8_t next() {
    if (pos_ >= data_.size()) throw platform::StreamError("données d'image incomplètes");
    return data_[pos_++];
  }
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  unsigned left_ = 0;
  uint8_t value_ = 0;
};

}  // namespace

platform::Bitmap DecodePcx(std::span<const uint8_t> bytes, const std::string& path) {
  if (bytes.empty() || bytes[0] != 10 || (bytes.size() > 2 && bytes[2] != 1)) {
    throw PictureError("This is not a valid PCX image file.");
  }
  if (bytes.size() < kHeaderSize) throw platform::StreamError("en-tête incomplet");
  const unsigned bits = bytes[3], planes = bytes[65];
  const bool sixteen = bits == 1 && planes == 4;
  const bool indexed = bits == 8 && planes == 1;
  const bool truecolour = bits == 8 && planes == 3;
  if (!sixteen && !indexed && !truecolour) {
    if (planes == 1 && (bits == 1 || bits == 2)) {
      throw PictureError("This is not a 16, 256 or 24bit color PCX image file.");
    }
    throw PictureError(
        "PCX file is in wrong format - It must be an EGA, VGA, MCGA or 24bit image.");
  }

  const int64_t xMin = u16At(bytes, 4), yMin = u16At(bytes, 6);
  const int64_t xMax = u16At(bytes, 8), yMax = u16At(bytes, 10);
  if (xMax < xMin || yMax < yMin) throw platform::StreamError("dimensions négatives");
  const int64_t w = xMax - xMin + 1, h = yMax - yMin + 1;
  CheckPictureSize(w, h, path);
  const size_t bytesPerLine = u16At(bytes, 66);
  if (bytesPerLine < size_t((w * bits + 7) / 8)) {
    throw platform::StreamError("lignes plus courtes que l'image");
  }

  std::array<platform::TColor, 256> palette{};
  size_t end = bytes.size();
  if (indexed) {
    if (bytes.size() < kHeaderSize + kEndPaletteSize ||
        bytes[bytes.size() - kEndPaletteSize] != kEndPaletteMarker) {
      throw platform::StreamError("palette de 256 couleurs absente");
    }
    end = bytes.size() - kEndPaletteSize;
    for (size_t i = 0; i < 256; ++i) {
      const uint8_t* rgb = &bytes[end + 1 + 3 * i];
      palette[i] = platform::rgb(rgb[0], rgb[1], rgb[2]);
    }
  } else if (sixteen) {
    for (size_t i = 0; i < 16; ++i) {
      const uint8_t* rgb = &bytes[kHeaderPalette + 3 * i];
      palette[i] = platform::rgb(rgb[0], rgb[1], rgb[2]);
    }
  }

  // A file far too short for its size is refused before the picture is allocated.
  const std::span<const uint8_t> data = bytes.subspan(kHeaderSize, end - kHeaderSize);
  const uint64_t lineBytes = uint64_t(bytesPerLine) * planes;
  if (data.size() * kMaxExpansion < lineBytes * uint64_t(h)) {
    throw platform::StreamError("données d'image incomplètes");
  }

  platform::Bitmap out = platform::unfilledBitmap(int(w), int(h));
  if (out.isEmpty()) throw PictureError("Mémoire insuffisante pour l'image « " + path + " ».");
  std::vector<uint8_t> line(lineBytes);
  RunReader runs(data);
  for (int y = 0; y < int(h); ++y) {
    runs.line(line.data(), line.size());
    uint32_t* px = out.scanLine(y);
    if (truecolour) {
      const uint8_t* r = line.data();
      const uint8_t* g = r + bytesPerLine;
      const uint8_t* b = g + bytesPerLine;
      for (int x = 0; x < int(w); ++x) px[x] = platform::toPixel(platform::rgb(r[x], g[x], b[x]));
    } else if (indexed) {
      for (int x = 0; x < int(w); ++x) px[x] = platform::toPixel(palette[line[size_t(x)]]);
    } else {
      for (int x = 0; x < int(w); ++x) {
        const size_t byte = size_t(x) / 8;
        const unsigned shift = 7 - unsigned(x) % 8;
        unsigned index = 0;
        for (unsigned p = 0; p < 4; ++p)
          index |= ((line[p * bytesPerLine + byte] >> shift) & 1) << p;
        px[x] = platform::toPixel(palette[index]);
      }
    }
  }
  return out;
}
