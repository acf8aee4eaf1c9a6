// Background pictures: the decoders on fixtures built here from the formats' layouts, the
// limits and damaged files, and the layer operations that place and paint a picture.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>
#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Streams.h"
#include "platform/Surface.h"
#include "sheet/layers/UImages.h"
#include "sheet/layers/uPages.h"
#include "tests/support/Bytes.h"
#include "tests/support/Jpeg.h"
#include "tests/support/TempDir.h"

using platform::Bitmap;
using platform::rgb;
using platform::StreamError;
using platform::TColor;
using ::testing::HasSubstr;

namespace {

constexpr TColor kRed = rgb(255, 0, 0), kGreen = rgb(0, 255, 0), kBlue = rgb(0, 0, 255);
constexpr TColor kWhite = platform::clWhite, kBlack = platform::clBlack;

std::string save(const TempDir& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = dir.path + "/" + name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

std::vector<uint8_t> bmpBytes(const Bitmap& b) {
  platform::MemoryStream s;
  platform::writeBitmap(s, b);
  return s.takeBytes();
}

std::vector<uint8_t> pngBytes(const QImage& image) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {data.begin(), data.end()};
}

// ---- PCX: a 128-byte header, run-length encoded scan lines (each plane after the other) ----

std::vector<uint8_t> rle(const std::vector<uint8_t>& line) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < line.size();) {
    size_t run = 1;
    while (i + run < line.size() && line[i + run] == line[i] && run < 63) ++run;
    // A single byte with both top bits set would read as a count: it goes as a run of one.
    if (run > 1 || (line[i] & 0xC0) == 0xC0) out.push_back(uint8_t(0xC0 | run));
    out.push_back(line[i]);
    i += run;
  }
  return out;
}

Bytes pcxHeader(uint8_t bits, uint8_t planes, int w, int h, uint16_t bytesPerLine,
                const std::array<uint8_t, 48>& palette = {}) {
  Bytes b;
  b.u8(10).u8(5).u8(1).u8(bits);
  b.u16(0).u16(0).u16(uint16_t(w - 1)).u16(uint16_t(h - 1)).u16(96).u16(96);
  for (uint8_t v : palette) b.u8(v);
  b.u8(0).u8(planes).u16(bytesPerLine).u16(1).u16(0).u16(0);
  for (int i = 0; i < 54; ++i) b.u8(0);
  return b;
}

void appendLines(Bytes& b, const std::vector<std::vector<uint8_t>>& lines) {
  for (const auto& line : lines) {
    const auto packed = rle(line);
    b.b.insert(b.b.end(), packed.begin(), packed.end());
  }
}

TColor palette16(int i) {
  return rgb(uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 5));
}
TColor palette256(int i) {
  return rgb(uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
}

// 16 x 2, four planes of one bit: row 0 holds the colours 0 to 15, row 1 colour 15 (one run).
std::vector<uint8_t> pcx16() {
  std::array<uint8_t, 48> pal{};
  for (int i = 0; i < 16; ++i) {
    const TColor c = palette16(i);
    pal[size_t(i) * 3] = platform::redOf(c);
    pal[size_t(i) * 3 + 1] = platform::greenOf(c);
    pal[size_t(i) * 3 + 2] = platform::blueOf(c);
  }
  Bytes b = pcxHeader(1, 4, 16, 2, 2, pal);
  auto planar = [](auto index) {
    std::vector<uint8_t> line(8, 0);
    for (int p = 0; p < 4; ++p)
      for (int x = 0; x < 16; ++x)
        if ((index(x) >> p) & 1) line[size_t(p) * 2 + size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    return line;
  };
  appendLines(b, {planar([](int x) { return x; }), planar([](int) { return 15; })});
  return b.b;
}

// 4 x 3, one plane of 8 bits, the palette after the pixels.
const std::vector<std::vector<uint8_t>> kIndices = {
    {0, 1, 200, 255}, {7, 7, 7, 7}, {0xC5, 0xC5, 1, 2}};
std::vector<uint8_t> pcx256() {
  Bytes b = pcxHeader(8, 1, 4, 3, 4);
  appendLines(b, kIndices);
  b.u8(0x0C);
  for (int i = 0; i < 256; ++i) {
    const TColor c = palette256(i);
    b.u8(platform::redOf(c)).u8(platform::greenOf(c)).u8(platform::blueOf(c));
  }
  return b.b;
}

// 3 x 2, three planes of 8 bits (red, green, blue), lines padded to 4 bytes.
std::vector<uint8_t> pcx24() {
  Bytes b = pcxHeader(8, 3, 3, 2, 4);
  appendLines(b, {{255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0},
                  {10, 10, 10, 0, 20, 20, 20, 0, 30, 30, 30, 0}});
  return b.b;
}

TEST(PcxPicture, EachKindDecodesItsColours) {
  const Bitmap sixteen = DecodePcx(pcx16(), "a.pcx");
  ASSERT_EQ(sixteen.width(), 16);
  ASSERT_EQ(sixteen.height(), 2);
  for (int x = 0; x < 16; ++x) {
    EXPECT_EQ(sixteen.pixel(x, 0), palette16(x)) << x;
    EXPECT_EQ(sixteen.pixel(x, 1), palette16(15)) << x;
  }

  const Bitmap indexed = DecodePcx(pcx256(), "b.pcx");
  ASSERT_EQ(indexed.width(), 4);
  ASSERT_EQ(indexed.height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(indexed.pixel(x, y), palette256(kIndices[size_t(y)][size_t(x)])) << x << "," << y;

  const Bitmap truecolour = DecodePcx(pcx24(), "c.pcx");
  ASSERT_EQ(truecolour.width(), 3);
  EXPECT_EQ(truecolour.pixel(0, 0), kRed);
  EXPECT_EQ(truecolour.pixel(1, 0), kGreen);
  EXPECT_EQ(truecolour.pixel(2, 0), kBlue);
  EXPECT_EQ(truecolour.pixel(2, 1), rgb(10, 20, 30));
}

TEST(PcxPicture, OtherKindsAreRefusedWithTheirMessage) {
  const std::string notPcx = "This is not a valid PCX image file.";
  const std::string fewColours = "This is not a 16, 256 or 24bit color PCX image file.";
  const std::string wrongFormat =
      "PCX file is in wrong format - It must be an EGA, VGA, MCGA or 24bit image.";
  struct Case {
    uint8_t first, encoding, bits, planes;
    const std::string& message;
  };
  const Case cases[] = {
      {5, 1, 8, 3, notPcx},       {10, 0, 8, 3, notPcx},      {10, 1, 1, 1, fewColours},
      {10, 1, 2, 1, fewColours},  {10, 1, 4, 1, wrongFormat}, {10, 1, 8, 4, wrongFormat},
      {10, 1, 1, 3, wrongFormat}, {10, 1, 8, 2, wrongFormat}, {10, 1, 24, 1, wrongFormat},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::vector<uint8_t> file = pcx24();
    file[0] = c.first;
    file[2] = c.encoding;
    file[3] = c.bits;
    file[65] = c.planes;
    // Named .pcx: content that no longer looks like a PCX still goes to the PCX reader.
    const std::string path = save(dir, "kind.pcx", file);
    try {
      LoadPicture(path);
      ADD_FAILURE() << int(c.bits) << " bits, " << int(c.planes) << " planes accepted";
    } catch (const PictureError& e) {
      EXPECT_EQ(e.what(), c.message) << int(c.bits) << " bits, " << int(c.planes) << " planes";
    }
  }
}

// ---- WMF: a header, then records of (size in words, function, parameter words) ----

struct Wmf {
  Bytes records;
  Wmf& rec(uint16_t function, std::initializer_list<int> words) {
    records.i32(int32_t(3 + words.size())).u16(function);
    for (int w : words) records.u16(uint16_t(w));
    return *this;
  }
  static int lo(TColor c) { return int(c & 0xFFFF); }
  static int hi(TColor c) { return int(c >> 16); }
  Wmf& pen(uint16_t style, TColor c, int width = 0) {
    return rec(0x02FA, {style, width, 0, lo(c), hi(c)});
  }
  Wmf& brush(uint16_t style, TColor c) { return rec(0x02FC, {style, lo(c), hi(c), 0}); }
  Wmf& select(int i) { return rec(0x012D, {i}); }

  Bytes standardHeader(uint16_t objects) const {
    Bytes b;
    b.u16(1).u16(9).u16(0x0300).i32(int32_t(9 + (records.b.size() + 6) / 2)).u16(objects);
    return b.i32(0).u16(0);
  }
  std::vector<uint8_t> finish(Bytes head, uint16_t objects) const {
    const Bytes h = standardHeader(objects);
    head.b.insert(head.b.end(), h.b.begin(), h.b.end());
    head.b.insert(head.b.end(), records.b.begin(), records.b.end());
    return head.i32(3).u16(0).b;  // EOF
  }
  std::vector<uint8_t> placeable(int16_t right, int16_t bottom, uint16_t inch,
                                 uint16_t objects) const {
    Bytes b;
    b.i32(int32_t(0x9AC6CDD7)).u16(0).u16(0).u16(0).u16(uint16_t(right)).u16(uint16_t(bottom));
    b.u16(inch).i32(0).u16(0);
    return finish(b, objects);
  }
  std::vector<uint8_t> standard(uint16_t objects) const { return finish({}, objects); }
};

// A box of 1000 x 500 units at 960 units an inch: 100 x 50 pixels, every unit a tenth.
std::vector<uint8_t> wmfRectangleAndLine() {
  Wmf m;
  m.rec(0x020B, {0, 0}).rec(0x020C, {500, 1000});  // window origin and extent (y, x)
  m.pen(0, kRed).brush(0, kBlue).select(0).select(1);
  m.rec(0x041B, {300, 400, 100, 100});  // rectangle: bottom, right, top, left
  m.pen(0, kGreen).select(2);
  m.rec(0x0626, {1, 2, 3, 4, 5});                     // an escape: skipped by its size
  m.rec(0x0214, {400, 500}).rec(0x0213, {400, 900});  // move to, line to (y, x)
  return m.placeable(1000, 500, 960, 3);
}

TEST(WmfPicture, ShapesAreDrawnStretchedIntoThePicturesPixels) {
  const Bitmap b = DecodeWmf(wmfRectangleAndLine(), "a.wmf");
  ASSERT_EQ(b.width(), 100);
  ASSERT_EQ(b.height(), 50);
  EXPECT_EQ(b.pixel(25, 20), kBlue);  // inside the rectangle
  EXPECT_EQ(b.pixel(10, 20), kRed);   // its outline
  EXPECT_EQ(b.pixel(25, 10), kRed);
  EXPECT_EQ(b.pixel(45, 20), kWhite);
  EXPECT_EQ(b.pixel(50, 40), kGreen);  // the line
  EXPECT_EQ(b.pixel(89, 40), kGreen);
  EXPECT_EQ(b.pixel(95, 40), kWhite);
  EXPECT_EQ(b.pixel(70, 45), kWhite);
}

// Without a placeable header the window extent is the size. The object table fills its
// lowest free slot (palettes take one too), and several polygons fill with holes left open.
TEST(WmfPicture, StandardHeaderObjectSlotsAndHoles) {
  Wmf m;
  m.rec(0x020C, {40, 60});
  m.rec(0x00F7, {0x300, 0});  // a palette: slot 0
  m.brush(0, kRed);           // slot 1
  m.rec(0x01F0, {0});         // slot 0 freed
  m.brush(0, kBlue);          // slot 0 again
  m.pen(5, kBlack);           // the null pen: slot 2
  m.select(0).select(2);
  m.rec(0x0538, {2, 4, 4, 10, 10, 50, 10, 50, 30, 10, 30, 20, 15, 40, 15, 40, 25, 20, 25});
  const Bitmap b = DecodeWmf(m.standard(3), "b.wmf");
  ASSERT_EQ(b.width(), 60);
  ASSERT_EQ(b.height(), 40);
  EXPECT_EQ(b.pixel(10, 20), kBlue);  // the ring, to its edges: no outline
  EXPECT_EQ(b.pixel(19, 20), kBlue);
  EXPECT_EQ(b.pixel(45, 12), kBlue);
  EXPECT_EQ(b.pixel(20, 20), kWhite);  // the hole
  EXPECT_EQ(b.pixel(30, 20), kWhite);
  EXPECT_EQ(b.pixel(5, 5), kWhite);
}

// A square of 2,048 pixels and an arc drawn with a pen as wide: the canvas would work on its
// outline for tens of seconds.
TEST(WmfPicture, DrawingThatWouldTakeTooLongIsRefused) {
  Wmf m;
  m.pen(0, kRed, 2048).select(0);
  m.rec(0x0817, {0, 0, 0, 2048, 2048, 2048, 0, 0});  // arc: end, start, then the box
  EXPECT_THROW(DecodePicture(m.placeable(2048, 2048, 96, 1), "long.wmf"), PictureError);
}

TEST(WmfPicture, RecordsLongerThanTheFileAreRefused) {
  Wmf m;
  m.rec(0x020C, {40, 60});
  std::vector<uint8_t> file = m.standard(0);
  file[18] = 200;  // the window extent's record now claims 200 words
  EXPECT_THROW(DecodePicture(file, "c.wmf"), PictureError);
}

// ---- JPEG, PNG, BMP ----

void expectNear(TColor got, TColor want, int tolerance, const std::string& where) {
  EXPECT_NEAR(platform::redOf(got), platform::redOf(want), tolerance) << where;
  EXPECT_NEAR(platform::greenOf(got), platform::greenOf(want), tolerance) << where;
  EXPECT_NEAR(platform::blueOf(got), platform::blueOf(want), tolerance) << where;
}

Bitmap halves(int w, int h, TColor left, TColor right) {
  Bitmap b(w, h, left);
  for (int y = 0; y < h; ++y)
    for (int x = w / 2; x < w; ++x) b.setPixel(x, y, right);
  return b;
}

TEST(JpegPicture, ColourAndGreyPicturesKeepTheirColours) {
  const TColor brick = rgb(200, 40, 30), sea = rgb(30, 60, 200);
  const Bitmap colour = DecodeJpeg(EncodeJpeg(halves(32, 16, brick, sea), 95), "a.jpg");
  ASSERT_EQ(colour.width(), 32);
  ASSERT_EQ(colour.height(), 16);
  expectNear(colour.pixel(4, 8), brick, 8, "left");
  expectNear(colour.pixel(28, 8), sea, 8, "right");

  const Bitmap grey = DecodeJpeg(EncodeJpeg(Bitmap(16, 16, rgb(128, 128, 128)), 95, true), "b.jpg");
  expectNear(grey.pixel(8, 8), rgb(128, 128, 128), 3, "grey");
}

// Flat halves of a CMYK JPEG as Adobe's programs write them: with their marker, and the
// samples inverted (255 is no ink).
std::vector<uint8_t> cmykJpeg(int w, int h, std::array<uint8_t, 4> left,
                              std::array<uint8_t, 4> right) {
  std::vector<uint8_t> row;
  for (int x = 0; x < w; ++x) {
    const auto& s = x < w / 2 ? left : right;
    row.insert(row.end(), s.begin(), s.end());
  }
  // Stored as CMYK, with Adobe's marker: libjpeg's default for CMYK input.
  return EncodeJpegRows(w, h, 4, JCS_CMYK, 95, [&](int) { return row.data(); });
}

TEST(JpegPicture, AdobeCmykIsTurnedIntoRgb) {
  // Magenta and yellow inks make red; half the black ink alone makes mid grey.
  const Bitmap b = DecodeJpeg(cmykJpeg(32, 8, {255, 0, 0, 255}, {255, 255, 255, 127}), "c.jpg");
  ASSERT_EQ(b.width(), 32);
  expectNear(b.pixel(4, 4), kRed, 6, "red");
  expectNear(b.pixel(28, 4), rgb(127, 127, 127), 6, "grey");
}

TEST(PngPicture, TransparentPixelsBecomeWhite) {
  TempDir dir;
  QImage image(6, 4, QImage::Format_ARGB32);
  image.fill(QColor(0, 255, 0));
  image.setPixel(1, 1, qRgba(0, 0, 0, 0));
  const std::string path = dir.path + "/a.png";
  ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
  const Bitmap b = LoadPicture(path);
  ASSERT_EQ(b.width(), 6);
  EXPECT_EQ(b.pixel(0, 0), kGreen);
  EXPECT_EQ(b.pixel(1, 1), kWhite);
}

// The content tells the format; case and length of the extension do not matter.
TEST(PictureFormat, FilesAreReadByContentWhateverTheirName) {
  TempDir dir;
  Bitmap bmp(5, 3, kBlue);
  bmp.setPixel(4, 2, kRed);
  const auto jpeg = EncodeJpeg(Bitmap(8, 6, rgb(250, 250, 250)), 90);
  std::vector<uint8_t> sizeless = bmpBytes(bmp);  // some writers leave the size field at 0
  std::fill_n(sizeless.begin() + 2, 4, 0);
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    int width, height;
  } cases[] = {
      {"photo.jpeg", jpeg, 8, 6},      {"photo.JPG", jpeg, 8, 6},
      {"photo.bmp", jpeg, 8, 6},       {"dessin.Bmp", bmpBytes(bmp), 5, 3},
      {"dessin", bmpBytes(bmp), 5, 3}, {"zero.bmp", sizeless, 5, 3},
      {"scan.png", pcx24(), 3, 2},     {"plan.dat", wmfRectangleAndLine(), 100, 50},
  };
  for (const Case& c : cases) {
    const Bitmap b = LoadPicture(save(dir, c.name, c.bytes));
    EXPECT_EQ(b.width(), c.width) << c.name;
    EXPECT_EQ(b.height(), c.height) << c.name;
  }
  const Bitmap b = LoadPicture(save(dir, "dessin.Bmp", bmpBytes(bmp)));
  EXPECT_EQ(b.pixel(0, 0), kBlue);
  EXPECT_EQ(b.pixel(4, 2), kRed);
}

TEST(PictureFormat, OtherFilesAreRefusedWithAMessageNamingThem) {
  TempDir dir;
  const std::string text = save(dir, "notes.txt", {'b', 'o', 'n', 'j', 'o', 'u', 'r'});
  try {
    LoadPicture(text);
    ADD_FAILURE();
  } catch (const PictureError& e) {
    EXPECT_THAT(e.what(), HasSubstr("« " + text + " » n'est pas une image que ce programme"));
  }
  EXPECT_THROW(LoadPicture(save(dir, "vide.png", {})), PictureError);
  EXPECT_THROW(LoadPicture(dir.path + "/absent.bmp"), StreamError);
}

// Every picture cut short, at every length, is refused with a message naming the file.
TEST(PictureFormat, TruncatedFilesAreRefusedAtEveryLength) {
  QImage image(8, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) image.setPixel(x, y, qRgb(x * 30, y * 30, 77));
  const std::vector<uint8_t> png = pngBytes(image);

  Wmf standard;
  standard.rec(0x020C, {20, 30}).pen(0, kRed).select(0).rec(0x0214, {1, 1}).rec(0x0213, {9, 9});
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    size_t whole;  // shorter than this is cut (a PNG's closing chunk carries no pixels)
  } cases[] = {
      {"a.bmp", bmpBytes(halves(7, 5, kRed, kBlue)), 0},
      {"a.pcx", pcx16(), 0},
      {"b.pcx", pcx256(), 0},
      {"c.pcx", pcx24(), 0},
      {"a.jpg", EncodeJpeg(halves(24, 16, kRed, kBlue), 90), 0},
      {"a.png", png, png.size() - 12},
      {"a.wmf", wmfRectangleAndLine(), 0},
      {"b.wmf", standard.standard(1), 0},
  };
  for (Case& c : cases) {
    ASSERT_NO_THROW(DecodePicture(c.bytes, c.name)) << c.name;
    const size_t whole = c.whole ? c.whole : c.bytes.size();
    for (size_t n = 1; n < whole; ++n) {
      const std::vector<uint8_t> cut(c.bytes.begin(), c.bytes.begin() + ptrdiff_t(n));
      try {
        DecodePicture(cut, c.name);
        ADD_FAILURE() << c.name << " cut at " << n << " accepted";
      } catch (const PictureError& e) {
        EXPECT_THAT(e.what(), HasSubstr("« " + c.name + " »")) << "cut at " << n;
      }
    }
  }
}

void putBigEndian(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

// Headers that claim more than the limits are refused from the header alone: the file holds
// nothing like the pixels it announces, and nothing of that size is allocated.
TEST(PictureFormat, PicturesBeyondTheLimitsAreRefusedFromTheirHeader) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;

  std::vector<uint8_t> bmp = bmpBytes(Bitmap(2, 2));
  auto setI32 = [](std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
  };
  setI32(bmp, 18, 100000);
  setI32(bmp, 22, 100000);
  cases.emplace_back("huge.bmp", bmp);

  auto pcxOf = [](int w, int h) {
    std::vector<uint8_t> b = pcx24();
    b[8] = uint8_t(w - 1), b[9] = uint8_t((w - 1) >> 8);
    b[10] = uint8_t(h - 1), b[11] = uint8_t((h - 1) >> 8);
    b[66] = uint8_t(w), b[67] = uint8_t(w >> 8);
    return b;
  };
  cases.emplace_back("side.pcx", pcxOf(20000, 1));      // one side too long
  cases.emplace_back("square.pcx", pcxOf(8192, 8192));  // 256 MiB of pixels

  std::vector<uint8_t> jpeg = EncodeJpeg(Bitmap(8, 8), 90);
  for (size_t i = 2; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // start of frame: height, width at +5, +7
      jpeg[i + 5] = jpeg[i + 7] = 60000 >> 8;
      jpeg[i + 6] = jpeg[i + 8] = 60000 & 0xFF;
      break;
    }
  cases.emplace_back("huge.jpg", jpeg);

  // A real PNG whose header chunk (after the 8-byte signature and the chunk's length and
  // type) now claims 100000 x 100000, its checksum made again.
  QImage small(4, 4, QImage::Format_RGB32);
  small.fill(Qt::white);
  std::vector<uint8_t> png = pngBytes(small);
  putBigEndian(&png[16], 100000);
  putBigEndian(&png[20], 100000);
  putBigEndian(&png[29], uint32_t(crc32(0, &png[12], 17)));
  cases.emplace_back("huge.png", png);

  cases.emplace_back("huge.wmf", Wmf().placeable(32767, 32767, 1, 0));

  for (const auto& [name, bytes] : cases) {
    try {
      DecodePicture(bytes, name);
      ADD_FAILURE() << name << " accepted";
    } catch (const PictureError& e) {
      EXPECT_THAT(e.what(), HasSubstr("« " + name + " » est trop grande")) << name;
    }
  }
}

// ---- The layer's picture ----

constexpr TColor kPanel = rgb(221, 221, 255);

struct LayerPicture : ::testing::Test {
  TempDir dir;
  platform::Surface panel{900, 1200, kPanel};
  TPage* first = nullptr;

  void SetUp() override {
    first = TPage::Create(nullptr, &panel);
    first->SetBounds(0, 0, 794, 1123);
    first->ActivateOnly(0);
  }
  void TearDown() override { first->freeAll(); }
  std::string file(const std::string& name, const Bitmap& b) {
    return save(dir, name, bmpBytes(b));
  }
};

TEST_F(LayerPicture, APictureIsCentredWithOffsetsTruncatedTowardZero) {
  struct Case {
    int w, h, left, top;
  } cases[] = {
      {100, 50, 347, 536},
      {1000, 10, -103, 556},  // wider than the page: cut at both sides
      {797, 1, -1, 561},      // -3 / 2 truncates to -1
      {2, 1124, 396, 0},      // -1 / 2 truncates to 0
  };
  EXPECT_FALSE(first->HasBackground());
  for (const Case& c : cases) {
    first->LoadBackground(file("p.bmp", Bitmap(c.w, c.h, kBlack)));
    ASSERT_TRUE(first->HasBackground());
    EXPECT_EQ(first->Background->width(), c.w);
    EXPECT_EQ(first->BackgroundLeft, c.left) << c.w << " x " << c.h;
    EXPECT_EQ(first->BackgroundTop, c.top) << c.w << " x " << c.h;
  }
  first->PasteBackground(Bitmap(100, 50));
  EXPECT_EQ(first->BackgroundLeft, 347);
  EXPECT_EQ(first->BackgroundTop, 536);
  first->RemoveBackground();
  EXPECT_FALSE(first->HasBackground());
}

TEST_F(LayerPicture, AFailedLoadKeepsThePictureAndItsPlace) {
  first->LoadBackground(file("p.bmp", halves(100, 50, kRed, kBlue)));
  first->BackgroundLeft = 7;  // moved by the user
  const Bitmap* kept = first->Background.get();
  std::vector<uint8_t> damaged = pcx24();
  damaged.resize(damaged.size() - 3);
  EXPECT_THROW(first->LoadBackground(save(dir, "d.pcx", damaged)), PictureError);
  EXPECT_THROW(first->LoadBackground(dir.path + "/absent.jpg"), StreamError);
  ASSERT_EQ(first->Background.get(), kept);
  EXPECT_EQ(kept->width(), 100);
  EXPECT_EQ(kept->pixel(99, 49), kBlue);
  EXPECT_EQ(first->BackgroundLeft, 7);
  EXPECT_EQ(first->BackgroundTop, 536);
}

// The upper layer's picture is ANDed over the lower layer's line: white shows it, black hides
// it. Loading and removing repaint where the picture was, without any other invalidation.
TEST_F(LayerPicture, WhiteShowsTheLowerLayerAndBlackHidesIt) {
  first->SetBounds(20, 30, 120, 100);
  first->AddLayer();
  TPage* upper = first->Next;
  first->Segments.push_back(
      std::make_unique<TSegment>(1, *first, 3, platform::TPoint{5, 50}, platform::TPoint{115, 50}));
  first->Segments.back()->color = kBlue;
  panel.invalidateAll();
  panel.render();
  auto at = [&](int x, int y) { return panel.image().pixel(x + 20, y + 30); };
  ASSERT_EQ(at(30, 50), kBlue);

  upper->LoadBackground(file("w.bmp", halves(100, 20, kWhite, kBlack)));  // at (10, 40)
  panel.render();
  EXPECT_EQ(at(30, 50), kBlue);   // white half
  EXPECT_EQ(at(80, 50), kBlack);  // black half
  EXPECT_EQ(at(80, 45), kBlack);
  EXPECT_EQ(at(30, 45), kPanel);

  upper->LoadBackground(file("s.bmp", Bitmap(10, 10, kBlack)));  // at (55, 45)
  panel.render();
  EXPECT_EQ(at(80, 50), kBlue);  // where the old picture was
  EXPECT_EQ(at(80, 45), kPanel);
  EXPECT_EQ(at(60, 50), kBlack);

  upper->RemoveBackground();
  panel.render();
  EXPECT_EQ(at(60, 50), kBlue);
  EXPECT_EQ(at(60, 46), kPanel);
}

}  // namespace
