/*
 * Exercises the binary Stream layer: little-endian typed values, count-prefixed Windows-1252
 * strings, bounds checks, BMP reading and writing, and the file-backed FileStream and SaveFile.
 * The replaced global operator new records the largest single allocation while an AllocationProbe
 * lives, so malformed counts can be shown to throw before anything is sized from them. Layout and
 * bmpFile build expected bytes by hand rather than through the writer under test. StreamFiles
 * gives each file test a fresh temporary directory that teardown removes.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <bit>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "platform/Streams.h"

// Records the largest single allocation while armed, to prove that counts read from the data
// are checked against the bytes that remain before anything is sized from them.
namespace {
// Checked on every allocation in the process; it stays off outside a probe so ordinary allocations
// are not recorded.
std::atomic<bool> gProbeArmed{false};
std::atomic<size_t> gLargestAllocation{0};
}  // namespace

void* operator new(size_t n) {
  if (gProbeArmed.load(std::memory_order_relaxed)) {
    size_t seen = gLargestAllocation.load(std::memory_order_relaxed);
    // The compare-exchange loop only raises the maximum: on failure `seen` is reloaded and the
    // loop stops once n is no longer larger. With seen 100, n 300 stores 300; a later n 200 leaves
    // at once.
    while (n > seen && !gLargestAllocation.compare_exchange_weak(seen, n)) {
    }
  }
  // malloc(0) may return null, which would throw here; asking for one byte keeps a zero-sized new
  // from failing.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Every block comes from malloc above, so each delete form here releases it with free.
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
// The nothrow forms too: left to the runtime, their blocks would reach the free() above from
// another allocator (the standard library's stable_sort takes its buffer this way).
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  // Going through the throwing form records nothrow allocations in the probe too, and turns
  // bad_alloc into the nullptr this form must return.
  try {
    return ::operator new(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace platform {
namespace {

// Resetting the maximum before arming means largest() covers only allocations made since this
// probe was built; the destructor disarms.
struct AllocationProbe {
  AllocationProbe() {
    gLargestAllocation = 0;
    gProbeArmed = true;
  }
  ~AllocationProbe() { gProbeArmed = false; }
  size_t largest() const { return gLargestAllocation; }
};

using Bytes = std::vector<uint8_t>;

// Little-endian fields appended by hand, independent of the Stream writer under test.
struct Layout {
  // Bytes appended so far; each helper returns *this so fields chain.
  Bytes b;
  Layout& u8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  // Low byte first: u16(0xBEEF) appends EF then BE, as in kRecord; u32 splits into two u16 halves
  // the same way.
  Layout& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
  Layout& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
  // Two's complement through uint32_t: i32(-2) appends FE FF FF FF.
  Layout& i32(int32_t v) { return u32(uint32_t(v)); }
  Layout& raw(const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
    return *this;
  }
  Layout& zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
};

// --- typed values

// u8 7F | u16 BEEF | i16 -300 | i32 -2 | u32 01020304 | double 0.1 | true | false | "é€"
const Bytes kRecord = {
    0x7F,                                            //
    0xEF, 0xBE,                                      //
    0xD4, 0xFE,                                      //
    0xFE, 0xFF, 0xFF, 0xFF,                          //
    0x04, 0x03, 0x02, 0x01,                          //
    0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F,  // 0x3FB999999999999A
    0x01, 0x00,                                      //
    0x02, 0x00, 0x00, 0x00, 0xE9, 0x80,              //
};

// Reads in kRecord's order; each read advances, so a record cut anywhere makes one of these reads
// throw.
void readRecord(Stream& s) {
  EXPECT_EQ(s.readU8(), 0x7F);
  EXPECT_EQ(s.readU16(), 0xBEEF);
  EXPECT_EQ(s.readI16(), -300);
  EXPECT_EQ(s.readI32(), -2);
  EXPECT_EQ(s.readU32(), 0x01020304u);
  EXPECT_EQ(s.readDouble(), 0.1);
  EXPECT_TRUE(s.readBool());
  EXPECT_FALSE(s.readBool());
  EXPECT_EQ(s.readString(), "é€");
}

TEST(StreamValues, WritesTheLittleEndianLayout) {
  MemoryStream s;
  s.writeU8(0x7F);
  s.writeU16(0xBEEF);
  s.writeI16(-300);
  s.writeI32(-2);
  s.writeU32(0x01020304);
  s.writeDouble(0.1);
  s.writeBool(true);
  s.writeBool(false);
  s.writeString("é€");
  // Comparing the whole buffer checks the byte order and that nothing extra was written.
  EXPECT_EQ(s.bytes(), kRecord);
}

TEST(StreamValues, ReadsTheLittleEndianLayout) {
  MemoryStream s(kRecord);
  readRecord(s);
  // No bytes left proves the reads consumed exactly the record, the string's count included.
  EXPECT_EQ(s.remaining(), 0u);
}

// Bit patterns are compared, not values, so -0.0 (which == treats as 0.0) and the subnormal 1e-310
// must come back exactly.
TEST(StreamValues, DoublesKeepEveryBit) {
  for (double v : {-0.0, 1e-310, -2.5, 1e300, 3.141592653589793}) {
    MemoryStream s;
    s.writeDouble(v);
    // Writing leaves the position at the end, so it has to be moved back before reading.
    s.seek(0);
    const double back = s.readDouble();
    EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(v)) << v;
  }
}

// Only 0x00 reads false; 0x01, 0x02, 0x80 and 0xFF all read true.
TEST(StreamValues, AnyNonZeroByteReadsTrue) {
  MemoryStream s(Bytes{0x00, 0x01, 0x02, 0x80, 0xFF});
  EXPECT_FALSE(s.readBool());
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(s.readBool()) << i;
}

// --- strings

TEST(StreamStrings, CountThenWindows1252Bytes) {
  // roundTrips is false where a character has no code-page byte and is written as '?', which
  // cannot read back as the original.
  struct Case {
    std::string utf8;
    Bytes bytes;
    bool roundTrips;
  };
  // The count is the number of encoded bytes, not UTF-8 bytes: "é" is two UTF-8 bytes but count 1,
  // and "a😀b" is six UTF-8 bytes but count 3, the emoji becoming a single '?'.
  const Case cases[] = {
      {"", {0, 0, 0, 0}, true},
      {"abc", {3, 0, 0, 0, 'a', 'b', 'c'}, true},
      {"é", {1, 0, 0, 0, 0xE9}, true},
      {"€", {1, 0, 0, 0, 0x80}, true},
      {"ł", {1, 0, 0, 0, '?'}, false},
      {"Œuvre – “ÿ”",
       {11, 0, 0, 0, 0x8C, 'u', 'v', 'r', 'e', ' ', 0x96, ' ', 0x93, 0xFF, 0x94},
       true},
      {"a😀b", {3, 0, 0, 0, 'a', '?', 'b'}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    MemoryStream out;
    out.writeString(c.utf8);
    EXPECT_EQ(out.bytes(), c.bytes);
    if (c.roundTrips) {
      MemoryStream in(c.bytes);
      EXPECT_EQ(in.readString(), c.utf8);
      EXPECT_EQ(in.remaining(), 0u);
    }
  }
}

// Each count exceeds the three bytes that follow: 0x7FFFFFFF, 4, and 0xFFFFFFFF, which is -1 as a
// signed 32-bit value. The 4096 ceiling shows the count was checked against the remaining bytes
// before any buffer was sized from it.
TEST(StreamStrings, BadCountsThrowBeforeAllocating) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"huge", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c'}},
      {"one too many", {4, 0, 0, 0, 'a', 'b', 'c'}},
      {"negative", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream s(c.bytes);
    // Armed only after the MemoryStream is built, so copying the input bytes is not counted.
    AllocationProbe probe;
    EXPECT_THROW(s.readString(), StreamError);
    EXPECT_LT(probe.largest(), 4096u);
  }
}

// --- Windows-1252

TEST(Cp1252, TableMatchesTheCodePage) {
  // Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to the C1 control of the same value; the others map
  // to the characters shown.
  const std::pair<uint8_t, const char*> known[] = {
      {0x41, "A"},      {0x80, "€"}, {0x81, "\u0081"}, {0x82, "‚"}, {0x83, "ƒ"},
      {0x8A, "Š"},      {0x8C, "Œ"}, {0x8D, "\u008D"}, {0x8E, "Ž"}, {0x8F, "\u008F"},
      {0x90, "\u0090"}, {0x91, "‘"}, {0x95, "•"},      {0x98, "˜"}, {0x99, "™"},
      {0x9D, "\u009D"}, {0x9F, "Ÿ"}, {0xA0, "\u00A0"}, {0xE9, "é"}, {0xFF, "ÿ"},
  };
  for (const auto& [byte, utf8] : known) {
    EXPECT_EQ(cp1252ToUtf8(std::string(1, char(byte))), utf8) << int(byte);
    EXPECT_EQ(utf8ToCp1252(utf8), std::string(1, char(byte))) << int(byte);
  }
  // Every byte survives the round trip, so no two bytes share a character.
  std::string all;
  // All 256 bytes, zero and the C1-mapped ones included; an exact round trip means cp1252ToUtf8 is
  // one-to-one and utf8ToCp1252 undoes it.
  for (int b = 0; b < 256; ++b) all += char(b);
  EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);
}

TEST(Cp1252, UnmappedAndInvalidInputBecomesQuestionMarks) {
  // A valid but unmappable character and a sequence cut short each give one '?', overlong forms,
  // surrogates and values past U+10FFFF give one per byte, and a bad continuation byte is kept as
  // its own character.
  const std::pair<const char*, const char*> cases[] = {
      {"\u0080", "?"},               // a C1 control the code page replaces by €
      {"\u0100", "?"},               // just past Latin-1
      {"\xC3", "?"},                 // truncated
      {"\xC3x", "?x"},               // bad continuation keeps the next byte
      {"\xC0\xAF", "??"},            // overlong
      {"\xE0\x80\xAF", "???"},       // overlong three-byte form
      {"\xED\xA0\x80", "???"},       // surrogate
      {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
      {"a\xFF\xFE"
       "b",
       "a??b"},           // bytes never valid in UTF-8
      {"\x80z", "?z"},    // stray continuation
      {"\xE2\x82", "?"},  // € cut short
  };
  // The input is streamed with the failure so the failing case can be identified.
  for (const auto& [in, out] : cases) EXPECT_EQ(utf8ToCp1252(in), out) << in;
}

// --- bounds

TEST(StreamBounds, ReadsPastTheEndThrowAndLeaveThePosition) {
  MemoryStream s(Bytes{1, 2, 3});
  s.readU8();
  // Only two bytes remain after the first read; the failed read does not move the position, so it
  // is still 1.
  EXPECT_THROW(s.readU32(), StreamError);
  EXPECT_EQ(s.position(), 1u);
  EXPECT_THROW(s.readDouble(), StreamError);
  EXPECT_THROW(s.skip(3), StreamError);
  // require checks that n bytes remain without consuming them: with 2 left, require(2) passes and
  // require(3) throws.
  EXPECT_THROW(s.require(3), StreamError);
  EXPECT_NO_THROW(s.require(2));
  // The 3-byte stream cannot be positioned at 4; the unchanged readU16 result shows the failed
  // seek kept the position.
  EXPECT_THROW(s.seek(4), StreamError);
  // Bytes 2 and 3, little-endian, giving 0x0302 and leaving nothing.
  EXPECT_EQ(s.readU16(), 0x0302);
  EXPECT_THROW(s.readU8(), StreamError);
  // A second read at the end throws again; this time the message text is checked.
  try {
    s.readU8();
  } catch (const StreamError& e) {
    EXPECT_STREQ(e.what(), "Lecture au-delà de la fin des données");
  }
}

// Every prefix from 0 bytes up to one byte short must throw somewhere in readRecord; the string's
// count makes even a cut inside its last two bytes detectable.
TEST(StreamBounds, EveryCutOfARecordThrows) {
  for (size_t cut = 0; cut < kRecord.size(); ++cut) {
    MemoryStream s(Bytes(kRecord.begin(), kRecord.begin() + long(cut)));
    EXPECT_THROW(readRecord(s), StreamError) << "cut at " << cut;
  }
}

TEST(StreamBounds, MemoryStreamOverwritesExtendsAndTruncates) {
  MemoryStream s(Bytes{1, 2, 3, 4});
  // Writing four bytes from position 2 overwrites bytes 3 and 4 and grows the buffer to 6.
  s.seek(2);
  s.writeU32(0x08070605);
  EXPECT_EQ(s.bytes(), (Bytes{1, 2, 5, 6, 7, 8}));
  // The position was 6; truncating below it pulls it back to the new size, 3.
  s.truncate(3);
  EXPECT_EQ(s.bytes(), (Bytes{1, 2, 5}));
  EXPECT_EQ(s.position(), 3u);
  // takeBytes moves the buffer out and leaves an empty stream positioned at 0.
  EXPECT_EQ(s.takeBytes(), (Bytes{1, 2, 5}));
  EXPECT_EQ(s.size(), 0u);
  EXPECT_EQ(s.position(), 0u);
}

// --- BMP

// A bitmap's pixels as {top-left, top-right, bottom-left, bottom-right}.
using Quad = std::array<TColor, 4>;
// Sizes are checked first so a wrong decode is reported as such; pixel takes (x, y) with y 0 as
// the top row.
Quad quadOf(const Bitmap& b) {
  EXPECT_EQ(b.width(), 2);
  EXPECT_EQ(b.height(), 2);
  return {b.pixel(0, 0), b.pixel(1, 0), b.pixel(0, 1), b.pixel(1, 1)};
}

const TColor kRed = rgb(0xFF, 0, 0), kGreen = rgb(0, 0xFF, 0), kBlue = rgb(0, 0, 0xFF);
const TColor kOdd = rgb(0x33, 0x22, 0x11);

// 2x2, 8 bits, 4-colour palette, bottom-up, two spare bytes counted in bfSize.
const Bytes kPaletted8 = {
    // BITMAPFILEHEADER: "BM", bfSize 80, reserved, bfOffBits 70
    'B', 'M', 80, 0, 0, 0, 0, 0, 0, 0, 70, 0, 0, 0,
    // BITMAPINFOHEADER: size 40, 2 x 2, 1 plane, 8 bpp, BI_RGB, 8 image bytes, 0 x 0 ppm,
    // 4 colours used, 0 important
    40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    4, 0, 0, 0, 0, 0, 0, 0,
    // palette, B G R reserved: red, green, blue, (33,22,11)
    0x00, 0x00, 0xFF, 0, 0x00, 0xFF, 0x00, 0, 0xFF, 0x00, 0x00, 0, 0x11, 0x22, 0x33, 0,
    // bottom row then top row, each padded to 4 bytes
    2, 3, 0, 0, 0, 1, 0, 0,
    // inside bfSize, after the pixels
    0xAA, 0xAA};

// bfSize 80 counts two bytes past the pixels, which end at 78 (offset 70 plus 8); the reader must
// stop at 80, neither earlier nor at the stream's end, so the appended marker is what comes next.
TEST(BmpRead, PalettedFixtureConsumesExactlyItsFileSize) {
  Bytes data = kPaletted8;
  Layout marker;
  marker.u32(0xDEADBEEF);
  data.insert(data.end(), marker.b.begin(), marker.b.end());
  MemoryStream s(data);
  const Bitmap b = readBitmap(s);
  // Rows are bottom-up: the first stored row (2, 3) becomes blue and odd at the bottom, the second
  // (0, 1) red and green at the top.
  EXPECT_EQ(quadOf(b), (Quad{kRed, kGreen, kBlue, kOdd}));
  EXPECT_EQ(s.position(), 80u);
  EXPECT_EQ(s.readU32(), 0xDEADBEEFu);
}

// Every proper prefix throws, including cuts at 78 and 79 inside the spare bytes, because bfSize
// promises 80.
TEST(BmpRead, EveryCutThrows) {
  for (size_t cut = 0; cut < kPaletted8.size(); ++cut) {
    MemoryStream s(Bytes(kPaletted8.begin(), kPaletted8.begin() + long(cut)));
    EXPECT_THROW(readBitmap(s), StreamError) << "cut at " << cut;
  }
}

// The defaults describe a 2x2, 8-bit, uncompressed image with a 40-byte header; each case
// overrides single fields by designated initializers.
struct Info {
  uint32_t headerSize = 40;
  int32_t width = 2, height = 2;
  uint16_t bits = 8;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
  Bytes inHeader = {};  // fields past the first 40 bytes of a larger header
};

// A BMP file from its parts: headers, then `between` (masks, palette), then the rows.
Bytes bmpFile(const Info& info, const Bytes& between, const Bytes& rows) {
  // A 12-byte header stores width and height as 16-bit fields and has no compression, image-size
  // or colour-count fields.
  Layout h;
  if (info.headerSize == 12) {
    h.u32(12).u16(uint16_t(info.width)).u16(uint16_t(info.height)).u16(1).u16(info.bits);
  } else {
    h.u32(info.headerSize).i32(info.width).i32(info.height).u16(1).u16(info.bits);
    // The image-size field is taken from the rows given; resolutions and the important-colour
    // count are zero.
    h.u32(info.compression).u32(uint32_t(rows.size())).i32(0).i32(0).u32(info.colorsUsed).u32(0);
    h.raw(info.inHeader);
    // A larger header is padded with zeros to headerSize: 124 bytes with 16 bytes of masks gets 68
    // more after the 56 written.
    if (info.headerSize > h.b.size()) h.zeros(info.headerSize - h.b.size());
  }
  // The pixel offset is the 14-byte file header, the info header and `between`; bfSize adds the
  // rows, so the built file has no spare bytes.
  const uint32_t offBits = uint32_t(14 + h.b.size() + between.size());
  Layout f;
  f.u8('B').u8('M').u32(offBits + uint32_t(rows.size())).u16(0).u16(0).u32(offBits);
  return f.raw(h.b).raw(between).raw(rows).b;
}

const Bytes kQuadPalette = {0x00, 0x00, 0xFF, 0, 0x00, 0xFF, 0x00, 0,
                            0xFF, 0x00, 0x00, 0, 0x11, 0x22, 0x33, 0};

// Each case must decode to its quad and consume the file to its last byte; a StreamError becomes a
// plain failure so the remaining cases still run.
TEST(BmpRead, DecodesEveryDepthAndHeader) {
  // The core header's palette has three-byte B G R entries with no reserved byte, and with no
  // colour count it holds all 256 entries: 768 bytes.
  Bytes corePalette = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x11, 0x22, 0x33};
  corePalette.resize(256 * 3, 0);
  // Red, green, blue and alpha masks, in the order a V5 header holds them right after its first 40
  // bytes.
  const Bytes v5Masks = Layout().u32(0x00FF0000).u32(0x0000FF00).u32(0x000000FF).u32(0xFF000000).b;
  const Bytes rows24 = {0xFF, 0x00, 0x00, 0x11, 0x22, 0x33, 0, 0,   // bottom: blue, odd
                        0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0};  // top: red, green
  struct Case {
    const char* name;
    Bytes file;
    Quad expected;
  };
  // The first stored row is the bottom, high bits first. 1 bit: 0x80 gives blue then red at the
  // bottom, 0x40 red then blue on top. 4 bit: 0x23 gives indexes 2 and 3 at the bottom, 0x01 gives
  // 0 and 1 on top. 16 bit: 0x001F is all five blue bits and 0x7FFF all fifteen, which must expand
  // to full blue and white.
  const Case cases[] = {
      {"1 bit",
       bmpFile({.bits = 1, .colorsUsed = 2}, {0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00, 0},
               {0x80, 0, 0, 0, 0x40, 0, 0, 0}),
       {kRed, kBlue, kBlue, kRed}},
      {"4 bit",
       bmpFile({.bits = 4, .colorsUsed = 4}, kQuadPalette, {0x23, 0, 0, 0, 0x01, 0, 0, 0}),
       {kRed, kGreen, kBlue, kOdd}},
      {"8 bit, full palette implied",
       bmpFile({.bits = 8}, Layout().raw(kQuadPalette).zeros(252 * 4).b, {2, 3, 0, 0, 0, 1, 0, 0}),
       {kRed, kGreen, kBlue, kOdd}},
      {"8 bit, core header",
       bmpFile({.headerSize = 12, .bits = 8}, corePalette, {2, 3, 0, 0, 0, 1, 0, 0}),
       {kRed, kGreen, kBlue, kOdd}},
      {"16 bit 5-5-5",
       bmpFile({.bits = 16}, {}, Layout().u16(0x001F).u16(0x7FFF).u16(0x7C00).u16(0x03E0).b),
       {kRed, kGreen, kBlue, clWhite}},
      {"24 bit", bmpFile({.bits = 24}, {}, rows24), {kRed, kGreen, kBlue, kOdd}},
      {"24 bit, top-down",
       bmpFile(
           {.height = -2, .bits = 24}, {},
           {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0, 0xFF, 0x00, 0x00, 0x11, 0x22, 0x33, 0, 0}),
       {kRed, kGreen, kBlue, kOdd}},
      {"24 bit, V5 header",
       bmpFile({.headerSize = 124, .bits = 24}, {}, rows24),
       {kRed, kGreen, kBlue, kOdd}},
      {"32 bit",
       bmpFile({.bits = 32}, {},
               {0xFF, 0x00, 0x00, 0x99, 0x11, 0x22, 0x33, 0x99,    //
                0x00, 0x00, 0xFF, 0x99, 0x00, 0xFF, 0x00, 0x99}),  //
       {kRed, kGreen, kBlue, kOdd}},
      // Masks that put red in the low byte: a reader that assumed B G R X would swap them.
      {"32 bit bitfields, RGBX",
       bmpFile({.bits = 32, .compression = 3}, Layout().u32(0xFF).u32(0xFF00).u32(0xFF0000).b,
               {0x00, 0x00, 0xFF, 0, 0x33, 0x22, 0x11, 0,    //
                0xFF, 0x00, 0x00, 0, 0x00, 0xFF, 0x00, 0}),  //
       {kRed, kGreen, kBlue, kOdd}},
      {"32 bit bitfields, V5 header",
       bmpFile({.headerSize = 124, .bits = 32, .compression = 3, .inHeader = v5Masks}, {},
               {0xFF, 0x00, 0x00, 0xFF, 0x11, 0x22, 0x33, 0xFF,    //
                0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF}),  //
       {kRed, kGreen, kBlue, kOdd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream s(c.file);
    try {
      // bmpFile makes bfSize the file's end, so a full read leaves nothing.
      EXPECT_EQ(quadOf(readBitmap(s)), c.expected);
      EXPECT_EQ(s.remaining(), 0u);
    } catch (const StreamError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST(BmpRead, RefusesMalformedImagesBeforeAllocating) {
  // Sixteen bytes fit a 2x2 24-bit image (rows of 6 bytes padded to 8), so most cases differ from
  // a valid file only in the field named.
  const Bytes rows24(16, 0);
  Bytes shortOfPixels = bmpFile({.bits = 24}, {}, rows24);
  // Byte 2 is bfSize's low byte, so 70 becomes 69; dropping the last byte makes the stream match
  // bfSize while the rows no longer fit.
  shortOfPixels[2] -= 1;  // bfSize one byte short of the rows
  shortOfPixels.pop_back();
  Bytes longerThanStream = bmpFile({.bits = 24}, {}, rows24);
  // bfSize becomes 80 while the stream holds only 70 bytes.
  longerThanStream[2] += 10;
  Bytes offBitsPastEnd = bmpFile({.bits = 24}, {}, rows24);
  // Byte 10 is bfOffBits' low byte, so the offset becomes 255, past bfSize 70.
  offBitsPastEnd[10] = 0xFF;
  Bytes badSignature = kPaletted8;
  badSignature[1] = 'A';
  struct Case {
    const char* name;
    Bytes file;
  };
  // The size cases use 32769 and -32769; the huge case's 32768 x 32768 at 24 bits would need
  // 98304-byte rows, about 3 GiB in all, against 16 bytes present. A 4-bit image allows at most 16
  // colours, so 17 is too many.
  const Case cases[] = {
      {"RLE8", bmpFile({.bits = 8, .compression = 1, .colorsUsed = 4}, kQuadPalette, {0, 0, 0, 1})},
      {"RLE4", bmpFile({.bits = 4, .compression = 2, .colorsUsed = 4}, kQuadPalette, {0, 0, 0, 1})},
      {"JPEG", bmpFile({.bits = 24, .compression = 4}, {}, rows24)},
      {"zero width", bmpFile({.width = 0, .bits = 24}, {}, rows24)},
      {"zero height", bmpFile({.height = 0, .bits = 24}, {}, rows24)},
      {"negative width", bmpFile({.width = -2, .bits = 24}, {}, rows24)},
      {"too wide", bmpFile({.width = 32769, .bits = 24}, {}, rows24)},
      {"too tall, top-down", bmpFile({.height = -32769, .bits = 24}, {}, rows24)},
      {"huge, pixels not in the file",
       bmpFile({.width = 32768, .height = 32768, .bits = 24}, {}, rows24)},
      {"bfSize short of the pixels", shortOfPixels},
      {"bfSize beyond the stream", longerThanStream},
      {"bfOffBits beyond bfSize", offBitsPastEnd},
      {"bad signature", badSignature},
      {"2 bits per pixel", bmpFile({.bits = 2}, {}, rows24)},
      {"palette larger than the depth",
       bmpFile({.bits = 4, .colorsUsed = 17}, Bytes(68, 0), rows24)},
      {"bitfields on a paletted image",
       bmpFile({.bits = 8, .compression = 3}, Bytes(12 + 1024, 0), rows24)},
      {"unknown header size", bmpFile({.headerSize = 24, .bits = 24}, {}, rows24)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream s(c.file);
    AllocationProbe probe;
    // The 64 KiB ceiling shows each file is refused from its header fields before any pixel or
    // palette buffer is sized from them.
    EXPECT_THROW(readBitmap(s), StreamError);
    EXPECT_LT(probe.largest(), 64u * 1024);
  }
}

TEST(BmpWrite, RoundTripsAndReaderStopsAtItsEnd) {
  Bitmap src(5, 3);  // 15 bytes a row: one byte of padding
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      src.setPixel(x, y, rgb(uint8_t(x * 50), uint8_t(y * 90 + 1), uint8_t(x * y * 17 + 3)));
  MemoryStream s;
  writeBitmap(s, src);
  const Bytes& b = s.bytes();
  // Only the first 38 bytes are compared, through the image-size field: bfSize 102 (54 plus three
  // 16-byte rows), no palette, so pixels start at 54.
  const Bytes header = Layout()
                           .u8('B')
                           .u8('M')
                           .u32(54 + 16 * 3)
                           .u16(0)
                           .u16(0)
                           .u32(54)
                           .u32(40)
                           .i32(5)
                           .i32(3)
                           .u16(1)
                           .u16(24)
                           .u32(0)
                           .u32(16 * 3)
                           .b;
  ASSERT_EQ(b.size(), 54u + 16 * 3);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + long(header.size())), header);
  // The first row stored is the bottom one, B G R, then a zero pad byte.
  const TColor bottomLeft = src.pixel(0, 2);
  EXPECT_EQ((Bytes(b.begin() + 54, b.begin() + 57)),
            (Bytes{blueOf(bottomLeft), greenOf(bottomLeft), redOf(bottomLeft)}));
  // Byte 69, that is 54 plus 15, is the pad after the first stored row's five pixels.
  EXPECT_EQ(b[54 + 15], 0);

  // A trailing value after the image shows the reader stops at bfSize instead of at the stream's
  // end.
  s.writeU32(0xCAFEF00D);
  s.seek(0);
  const Bitmap back = readBitmap(s);
  ASSERT_EQ(back.width(), 5);
  ASSERT_EQ(back.height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(back.pixel(x, y), src.pixel(x, y)) << x << "," << y;
  EXPECT_EQ(s.readU32(), 0xCAFEF00Du);

  MemoryStream none;
  EXPECT_THROW(writeBitmap(none, Bitmap()), StreamError);
}

// --- files

class StreamFiles : public ::testing::Test {
 protected:
  // mkdtemp fills in the XXXXXX in place and creates the directory, so the template must be a
  // writable buffer, hence data() on a non-const string.
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zk-streams-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  // remove_all also deletes anything a test left behind.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string path(const char* name) const { return (dir_ / name).string(); }
  static Bytes contents(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    // istreambuf_iterator copies the raw bytes unchanged; a file that cannot be opened gives an
    // empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static void put(const std::string& p, const Bytes& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  }
  // Counting entries shows a save left no other file beside its target.
  size_t entries() const {
    return size_t(std::distance(std::filesystem::directory_iterator(dir_), {}));
  }

  std::filesystem::path dir_;
};

TEST_F(StreamFiles, CreateExclusiveMakesAPrivateFileAndRefusesAnExistingOne) {
  const std::string p = path("doc.bin");
  {
    // 11 bytes: the 4-byte value, the 4-byte count and 3 code-page bytes for "été".
    FileStream f(p, FileStream::Mode::CreateExclusive);
    f.writeU32(0x01020304);
    f.writeString("été");
    EXPECT_EQ(f.size(), 11u);
    EXPECT_EQ(f.position(), 11u);
  }
  struct stat st;
  ASSERT_EQ(stat(p.c_str(), &st), 0);
  // Only the owner's read and write bits are set on the new file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(contents(p), (Bytes{4, 3, 2, 1, 3, 0, 0, 0, 0xE9, 't', 0xE9}));

  // A second exclusive create must fail, leave the 11 bytes as they were, and name the path in its
  // message before the colon and the reason.
  try {
    FileStream again(p, FileStream::Mode::CreateExclusive);
    ADD_FAILURE() << "opened an existing file exclusively";
  } catch (const StreamError& e) {
    EXPECT_NE(std::string(e.what()).find("Impossible d'ouvrir le fichier « " + p + " » : "),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(contents(p).size(), 11u);

  FileStream in(p, FileStream::Mode::Read);
  EXPECT_EQ(in.size(), 11u);
  EXPECT_EQ(in.readU32(), 0x01020304u);
  EXPECT_EQ(in.readString(), "été");
  EXPECT_THROW(in.readU8(), StreamError);
  in.seek(8);
  EXPECT_EQ(in.readU8(), 0xE9);
  // 12 is one past the 11-byte end.
  EXPECT_THROW(in.seek(12), StreamError);
}

TEST_F(StreamFiles, ReadWriteOverwritesInPlaceAndTruncates) {
  const std::string p = path("doc.bin");
  put(p, {1, 2, 3, 4, 5, 6});
  {
    FileStream f(p, FileStream::Mode::ReadWrite);
    // Writing from 4 past the old 6-byte end grows the file to 8.
    f.seek(4);
    f.writeU32(0x0A090807);
    EXPECT_EQ(f.size(), 8u);
    // truncate from position 8 brings the position back to 5, as MemoryStream does.
    f.truncate(5);
    EXPECT_EQ(f.position(), 5u);
    f.seek(1);
    EXPECT_EQ(f.readU16(), 0x0302);
    f.flush();
  }
  // The first four bytes stay as they were and byte 5 is the written value's low byte, 0x07.
  EXPECT_EQ(contents(p), (Bytes{1, 2, 3, 4, 7}));
}

TEST_F(StreamFiles, OpeningWhatIsNotAReadableFileFails) {
  // Neither Read nor ReadWrite creates a missing file, and a directory is refused for reading.
  EXPECT_THROW(FileStream(path("missing"), FileStream::Mode::Read), StreamError);
  EXPECT_THROW(FileStream(path("missing"), FileStream::Mode::ReadWrite), StreamError);
  EXPECT_THROW(FileStream(dir_.string(), FileStream::Mode::Read), StreamError);
}

// Until commit nothing reaches the target: the old contents stay, no other file is left in the
// directory, and a target that did not exist is not created.
TEST_F(StreamFiles, SaveFileTouchesNothingWithoutCommit) {
  const std::string p = path("doc.bin");
  put(p, {9, 9, 9});
  {
    SaveFile f(p);
    f.writeU32(0x11111111);
  }
  EXPECT_EQ(contents(p), (Bytes{9, 9, 9}));
  EXPECT_EQ(entries(), 1u);
  {
    SaveFile f(path("new.bin"));
    f.writeU8(1);
  }
  EXPECT_FALSE(std::filesystem::exists(path("new.bin")));
}

TEST_F(StreamFiles, SaveFileCommitReplacesTheTargetWhole) {
  const std::string p = path("doc.bin");
  put(p, Bytes(100, 9));
  {
    SaveFile f(p);
    f.writeU32(0x04030201);
    f.seek(1);
    f.writeU8(0xEE);
    f.commit();
  }
  // The 100-byte file is replaced by exactly the 4 bytes written, the overwrite at offset 1
  // included.
  EXPECT_EQ(contents(p), (Bytes{1, 0xEE, 3, 4}));
  EXPECT_EQ(entries(), 1u);

  // A target in a missing directory fails only at commit, and the failure leaves no new entry in
  // the test directory.
  SaveFile lost(path("no-such-dir/doc.bin"));
  lost.writeU8(1);
  EXPECT_THROW(lost.commit(), StreamError);
  EXPECT_EQ(entries(), 1u);
}

// Reads are served from a window of the file: across its edges, after writes and after moves
// they must still answer what the file holds.
TEST_F(StreamFiles, BufferedReadsFollowWritesMovesAndWindowEdges) {
  const std::string p = path("big.bin");
  Bytes big(200000);
  // Mixing two periods makes a read from a wrong offset unlikely to give the same bytes.
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7 + i / 251);
  put(p, big);
  FileStream f(p, FileStream::Mode::ReadWrite);
  f.seek(65530);
  auto le = [&](size_t at) {
    return uint32_t(big[at]) | uint32_t(big[at + 1]) << 8 | uint32_t(big[at + 2]) << 16 |
           uint32_t(big[at + 3]) << 24;
  };
  EXPECT_EQ(f.readU32(), le(65530));  // fills a 64 KiB window from 65530
  // Skips to 65530 + 65536 - 2 = 131064, two bytes before the end of the window filled from 65530,
  // so the next read straddles its edge.
  f.skip(65530 + 65536 - 2 - f.position());
  EXPECT_EQ(f.readU32(), le(131064));  // two bytes in the window, two beyond it
  f.seek(10);
  f.writeU32(0xA1B2C3D4);  // inside the window just read
  f.seek(8);
  f.skip(2);
  // seek(8) then skip(2) lands on 10; the read must return the bytes just written, not stale
  // window contents.
  EXPECT_EQ(f.readU32(), 0xA1B2C3D4u);
  Bytes rest(150000);
  f.seek(50000);
  f.readBytes(rest.data(), rest.size());  // larger than the window
  EXPECT_TRUE(std::equal(rest.begin(), rest.end(), big.begin() + 50000));
  // The big read ended at 200000, the end of the file.
  EXPECT_THROW(f.readU8(), StreamError);
}

TEST_F(StreamFiles, SaveFileOnAFullDiskFailsAndKeepsTheOldFile) {
  const std::string p = path("doc.bin");
  put(p, Bytes(100, 9));
  SaveFile f(p);
  // 4000 bytes wait in the save before commit.
  for (int i = 0; i < 1000; ++i) f.writeU32(uint32_t(i));
  // Every write of this process fails past 0 bytes, as on a full disk.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ is ignored so that writing past the limit fails with an error instead of ending the
  // process.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit none = saved;
  none.rlim_cur = 0;
  // Only the soft limit is lowered, so it can be raised back afterwards.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
  bool threw = false;
  try {
    f.commit();
  } catch (const StreamError&) {
    threw = true;
  }
  // Limit and signal are restored before the expectations, so a failed check does not leave the
  // process unable to write.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_TRUE(threw);
  EXPECT_EQ(contents(p), Bytes(100, 9));
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace platform
