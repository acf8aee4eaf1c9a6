// Windows metafiles, played on a canvas: there is no metafile player on this platform, so
// this interprets the records that drawings use (window, pens, brushes, fonts, lines,
// polygons, rectangles, ellipses, arcs, text, device-independent bitmaps) and skips the
// others by their size. The picture is the metafile's size in pixels: the placeable
// header's box at 96 pixels per inch, else the window extent; the window is stretched
// over it. Every record's size is checked against the bytes left and every parameter read
// against the record's end.
#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>
#include <vector>

#include "UImages.h"
#include "platform/Canvas.h"
#include "platform/Streams.h"

using platform::StreamError;
using platform::TColor;
using platform::TPoint;
using platform::TRect;

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr int kScreenDpi = 96;
// The work a metafile may cost, in pixels written or visited (a few seconds at most): a small
// file repeating huge shapes would otherwise keep the program busy for hours. A pixel of an
// arc's outline costs about a hundred written ones (its angle is computed).
constexpr int64_t kWorkBudget = int64_t(1) << 31;
constexpr int64_t kArcPixel = 128;
// Picture coordinates stay within this distance of the picture: nothing farther shows, and
// the canvas walks every row of a shape's box.
constexpr double kFar = 1 << 20;
constexpr int kMaxPen = 4096;
constexpr double kMaxFontPixels = 2048;

enum Record : uint16_t {
  kEof = 0x0000,
  kSaveDc = 0x001E,
  kSetBkColor = 0x0201,
  kSetBkMode = 0x0102,
  kSetMapMode = 0x0103,
  kSetTextColor = 0x0209,
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kRestoreDc = 0x0127,
  kSelectObject = 0x012D,
  kSetTextAlign = 0x012E,
  kDeleteObject = 0x01F0,
  kLineTo = 0x0213,
  kMoveTo = 0x0214,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kEllipse = 0x0418,
  kRectangle = 0x041B,
  kTextOut = 0x0521,
  kPolyPolygon = 0x0538,
  kRoundRect = 0x061C,
  kArc = 0x0817,
  kExtTextOut = 0x0A32,
  kDibStretchBlt = 0x0B41,
  kStretchDib = 0x0F43,
  kCreatePalette = 0x00F7,
  kDibCreatePatternBrush = 0x0142,
  kCreatePatternBrush = 0x01F9,
  kCreatePenIndirect = 0x02FA,
  kCreateFontIndirect = 0x02FB,
  kCreateBrushIndirect = 0x02FC,
  kCreateRegion = 0x06FF,
};

constexpr uint16_t kPenNull = 5;
constexpr uint16_t kBrushSolid = 0, kBrushNull = 1, kBrushHatched = 2;
constexpr uint16_t kTransparent = 1;
constexpr uint16_t kAlignUpdateCp = 1, kAlignRight = 2, kAlignCentre = 6, kAlignBottom = 8,
                   kAlignBaseline = 24;
constexpr uint16_t kEtoOpaque = 2, kEtoClipped = 4;
constexpr uint32_t kSrcAnd = 0x008800C6;

// Parameters of one record, or any run of bytes: reads past the end raise StreamError.
class Cursor {
 public:
  explicit Cursor(std::span<const uint8_t> b) : b_(b) {}
  size_t left() const { return b_.size() - pos_; }
  size_t position() const { return pos_; }
  void require(size_t n) const {
    if (n > left()) throw StreamError("enregistrement plus long que ses données");
  }
  uint8_t u8() {
    require(1);
    return b_[pos_++];
  }
  uint16_t u16() {
    require(2);
    const uint16_t v = uint16_t(b_[pos_] | (b_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  int16_t i16() { return int16_t(u16()); }
  uint32_t u32() {
    const uint32_t lo = u16();
    return lo | (uint32_t(u16()) << 16);
  }
  int32_t i32() { return int32_t(u32()); }
  std::span<const uint8_t> bytes(size_t n) {
    require(n);
    const auto s = b_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  void skip(size_t n) { bytes(n); }

 private:
  std::span<const uint8_t> b_;
  size_t pos_ = 0;
};

struct Pen {
  uint16_t style = 0;
  int width = 0;  // logical units; 0 is one pixel
  TColor colour = platform::clBlack;
};
struct Brush {
  uint16_t style = kBrushSolid;
  TColor colour = platform::clWhite;
};
struct Font {
  int height = 0;  // logical units; 0 is the default size
  int weight = 400;
  bool italic = false, underline = false, strikeOut = false;
  std::string face;
};
// Palettes, regions and pattern brushes take a slot of the object table but draw nothing.
using Object = std::variant<std::monostate, Pen, Brush, Font>;

// What SaveDC keeps.
struct State {
  double orgX = 0, orgY = 0, extX = 1, extY = 1;
  Pen pen;
  Brush brush;
  Font font;
  TColor textColour = platform::clBlack, bkColour = platform::clWhite;
  uint16_t bkMode = 2;
  uint16_t align = 0;
  TPoint position;  // device
};

TColor colourRef(uint32_t v) {
  return v & 0x00FFFFFF;  // COLORREF is 0x00BBGGRR, as our colours
}

struct Header {
  size_t records = 0;  // offset of the first record
  uint16_t objects = 0;
  bool placeable = false;
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  uint16_t inch = 0;
};

Header readHeader(std::span<const uint8_t> bytes) {
  Header h;
  Cursor c(bytes);
  if (bytes.size() >= 4 && c.u32() == kPlaceableKey) {
    h.placeable = true;
    c.skip(2);  // handle
    h.left = c.i16();
    h.top = c.i16();
    h.right = c.i16();
    h.bottom = c.i16();
    h.inch = c.u16();
    c.skip(6);  // reserved, checksum
  } else {
    c = Cursor(bytes);
  }
  const size_t start = c.position();
  const uint16_t type = c.u16(), words = c.u16(), version = c.u16();
  if ((type != 1 && type != 2) || words < 9 || (version != 0x0100 && version != 0x0300)) {
    throw StreamError("en-tête de métafichier invalide");
  }
  c.skip(4);  // size in words: the file's own length is what counts
  h.objects = c.u16();
  h.records = start + size_t(words) * 2;
  if (h.records > bytes.size()) throw StreamError("en-tête de métafichier incomplet");
  return h;
}

// Calls f(function, parameters) for each record up to EOF; a metafile without one was cut.
template <class F>
void forEachRecord(std::span<const uint8_t> bytes, size_t start, F&& f) {
  Cursor c(bytes.subspan(start));
  for (;;) {
    if (c.left() == 0) throw StreamError("fin du métafichier absente");
    const uint32_t words = c.u32();
    const uint16_t function = c.u16();
    if (words < 3) throw StreamError("enregistrement de taille invalide");
    if (uint64_t(words) * 2 - 6 > c.left()) throw StreamError("enregistrement incomplet");
    Cursor params(c.bytes(size_t(words) * 2 - 6));
    if (function == kEof) return;
    if (!f(function, params)) return;
  }
}

class Player {
 public:
  Player(platform::Bitmap& picture, const Header& h, double orgX, double orgY, double extX,
         double extY)
      : canvas_(picture),
        width_(picture.width()),
        height_(picture.height()),
        maxPen_(std::min(kMaxPen, std::max(width_, height_))),
        objects_(h.objects) {
    s_.orgX = orgX;
    s_.orgY = orgY;
    s_.extX = extX;
    s_.extY = extY;
  }

  void play(uint16_t function, Cursor& p) {
    switch (function) {
      case kSaveDc:
        saved_.push_back(s_);
        break;
      case kRestoreDc: {
        const int n = p.i16();
        // Negative: that many levels back; positive: that level from the first save.
        const size_t level = n < 0 ? saved_.size() - std::min<size_t>(saved_.size(), size_t(-n))
                                   : size_t(std::max(n, 1)) - 1;
        if (level < saved_.size()) {
          s_ = saved_[level];
          saved_.resize(level);
        }
        break;
      }
      case kSetWindowOrg:
        s_.orgY = p.i16();
        s_.orgX = p.i16();
        break;
      case kSetWindowExt: {
        const int16_t y = p.i16(), x = p.i16();
        s_.extY = y ? y : 1;
        s_.extX = x ? x : 1;
        break;
      }
      case kSetMapMode:
        break;  // the window is stretched over the picture whatever the mode
      case kSetBkColor:
        s_.bkColour = colourRef(p.u32());
        break;
      case kSetBkMode:
        s_.bkMode = p.u16();
        break;
      case kSetTextColor:
        s_.textColour = colourRef(p.u32());
        break;
      case kSetTextAlign:
        s_.align = p.u16();
        break;
      case kCreatePenIndirect: {
        Pen pen;
        pen.style = p.u16();
        pen.width = p.i16();
        p.skip(2);
        pen.colour = colourRef(p.u32());
        add(pen);
        break;
      }
      case kCreateBrushIndirect: {
        Brush b;
        b.style = p.u16();
        b.colour = colourRef(p.u32());
        add(b);
        break;
      }
      case kCreateFontIndirect:
        add(readFont(p));
        break;
      case kCreatePalette:
      case kCreatePatternBrush:
      case kDibCreatePatternBrush:
      case kCreateRegion:
        add(std::monostate{});
        break;
      case kSelectObject: {
        const uint16_t i = p.u16();
        if (i >= objects_.size() || !objects_[i]) break;
        if (const auto* pen = std::get_if<Pen>(&*objects_[i])) s_.pen = *pen;
        if (const auto* brush = std::get_if<Brush>(&*objects_[i])) s_.brush = *brush;
        if (const auto* font = std::get_if<Font>(&*objects_[i])) s_.font = *font;
        break;
      }
      case kDeleteObject: {
        const uint16_t i = p.u16();
        if (i < objects_.size()) objects_[i].reset();
        break;
      }
      case kMoveTo: {
        const int16_t y = p.i16(), x = p.i16();
        s_.position = device(x, y);
        break;
      }
      case kLineTo: {
        const int16_t y = p.i16(), x = p.i16();
        const TPoint to = device(x, y);
        if (strokes()) {
          spend(box({s_.position, to}), penPixels());
          canvas_.moveTo(s_.position.x, s_.position.y);
          canvas_.lineTo(to.x, to.y);
        }
        s_.position = to;
        break;
      }
      case kPolyline:
      case kPolygon: {
        const std::vector<TPoint> pts = points(p, size_t(std::max<int16_t>(p.i16(), 0)));
        spend(box(pts), penPixels(), 1, traced(pts, function == kPolygon));
        if (function == kPolyline) {
          if (strokes()) canvas_.polyline(pts);
        } else if (outlineAndFill()) {
          canvas_.polygon(pts);
        }
        break;
      }
      case kPolyPolygon:
        polyPolygon(p);
        break;
      case kRectangle:
      case kRoundRect:
      case kEllipse: {
        if (function == kRoundRect) p.skip(4);  // corner sizes: drawn square
        const int16_t bottom = p.i16(), right = p.i16(), top = p.i16(), left = p.i16();
        const TPoint a = device(left, top), b = device(right, bottom);
        spend(box({a, b}), penPixels());
        if (!outlineAndFill()) break;
        if (function == kEllipse)
          canvas_.ellipse(a.x, a.y, b.x, b.y);
        else
          canvas_.rectangle(a.x, a.y, b.x, b.y);
        break;
      }
      case kArc: {
        const int16_t ye = p.i16(), xe = p.i16(), ys = p.i16(), xs = p.i16();
        const int16_t bottom = p.i16(), right = p.i16(), top = p.i16(), left = p.i16();
        const TPoint a = device(left, top), b = device(right, bottom);
        TPoint s = device(xs, ys), e = device(xe, ye);
        // Counter-clockwise in the metafile is clockwise on the picture when the window
        // mirrors one axis.
        if ((s_.extX < 0) != (s_.extY < 0)) std::swap(s, e);
        spend(box({a, b}), penPixels(), kArcPixel);
        if (strokes()) canvas_.arc(a.x, a.y, b.x, b.y, s.x, s.y, e.x, e.y);
        break;
      }
      case kTextOut: {
        const size_t n = size_t(std::max<int16_t>(p.i16(), 0));
        const auto text = p.bytes(n);
        p.skip(n % 2);
        const int16_t y = p.i16(), x = p.i16();
        drawText(device(x, y), text);
        break;
      }
      case kExtTextOut: {
        const int16_t y = p.i16(), x = p.i16();
        const size_t n = size_t(std::max<int16_t>(p.i16(), 0));
        const uint16_t options = p.u16();
        if (options & (kEtoOpaque | kEtoClipped)) p.skip(8);
        drawText(device(x, y), p.bytes(n));
        break;
      }
      case kStretchDib: {
        const uint32_t rop = p.u32();
        p.skip(2);  // colour usage
        stretchDib(p, rop);
        break;
      }
      case kDibStretchBlt: {
        // Without a bitmap (record of 14 words or fewer) it fills with the brush: not drawn.
        if (p.left() <= 22) break;
        stretchDib(p, p.u32());
        break;
      }
      default:
        break;  // not drawn: skipped by its size
    }
  }

 private:
  void add(Object o) {
    // The lowest free slot, as the player's object table does; a full table drops it.
    for (auto& slot : objects_)
      if (!slot) {
        slot = std::move(o);
        return;
      }
  }

  static Font readFont(Cursor& p) {
    Font f;
    f.height = p.i16();
    p.skip(6);  // width, escapement, orientation
    f.weight = p.i16();
    f.italic = p.u8() != 0;
    f.underline = p.u8() != 0;
    f.strikeOut = p.u8() != 0;
    p.skip(5);  // character set, precisions, quality, pitch
    const auto face = p.bytes(std::min<size_t>(p.left(), 32));
    const auto end = std::find(face.begin(), face.end(), uint8_t(0));
    f.face = platform::cp1252ToUtf8(std::string(face.begin(), end));
    return f;
  }

  double scaleX() const { return width_ / s_.extX; }
  double scaleY() const { return height_ / s_.extY; }
  TPoint device(double x, double y) const {
    auto near = [](double v, int side) {
      return int32_t(std::nearbyint(std::clamp(v, -kFar, side + kFar)));
    };
    return {near((x - s_.orgX) * scaleX(), width_), near((y - s_.orgY) * scaleY(), height_)};
  }

  std::vector<TPoint> points(Cursor& p, size_t n) {
    p.require(n * 4);
    std::vector<TPoint> pts(n);
    for (TPoint& q : pts) {
      const int16_t x = p.i16(), y = p.i16();
      q = device(x, y);
    }
    return pts;
  }

  TRect box(const std::vector<TPoint>& pts) const {
    if (pts.empty()) return {};
    TRect r{pts[0].x, pts[0].y, pts[0].x + 1, pts[0].y + 1};
    for (const TPoint& q : pts) r = r.united({q.x, q.y, q.x + 1, q.y + 1});
    return r;
  }

  // The pixels the canvas steps through along a path (it clips each pixel, not the path),
  // for the pen's width.
  int64_t traced(const std::vector<TPoint>& pts, bool closed) const {
    int64_t n = int64_t(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      if (i + 1 == pts.size() && !closed) break;
      const TPoint a = pts[i], b = pts[(i + 1) % pts.size()];
      n += std::max(std::abs(int64_t(b.x) - a.x), std::abs(int64_t(b.y) - a.y));
    }
    return n * penPixels();
  }

  // A shape of box r drawn with a pen `pen` pixels wide: the pixels written on the picture,
  // and the rows and outline the canvas walks whether they show or not.
  void spend(const TRect& r, int pen = 1, int64_t outlinePixel = 1, int64_t more = 0) {
    const TRect c = TRect{r.Left - pen, r.Top - pen, r.Right + pen, r.Bottom + pen}.intersected(
        {0, 0, width_, height_});
    const int64_t outline =
        (int64_t(r.width()) + r.height() + 2 * int64_t(pen)) * 2 * pen * outlinePixel;
    budget_ -= 1 + int64_t(c.width()) * c.height() + outline + more;
    if (budget_ < 0) throw StreamError("métafichier trop long à dessiner");
  }

  // The pen's width on the picture; one pixel for width 0. A pen wider than the picture
  // covers it as well as one as wide.
  int penPixels() const {
    const double w = std::abs(s_.pen.width * scaleX());
    return std::max(1, int(std::nearbyint(std::min(w, double(maxPen_)))));
  }

  // Sets the canvas pen; false for the null pen.
  bool strokes() {
    if (s_.pen.style == kPenNull) return false;
    canvas_.setPenMode(platform::PenMode::Copy);
    canvas_.setPenColor(s_.pen.colour);
    canvas_.setPenWidth(penPixels());
    return true;
  }

  bool fills() {
    if (s_.brush.style == kBrushNull) {
      canvas_.setBrushStyle(platform::BrushStyle::Clear);
      return false;
    }
    // Hatches and patterns are drawn as their colour: the area stays visible.
    canvas_.setBrushStyle(platform::BrushStyle::Solid);
    canvas_.setBrushColor(s_.brush.colour);
    return true;
  }

  // Sets pen and brush for a closed shape; false when it would draw nothing. The canvas
  // always draws an outline: without a pen it is drawn in the brush's colour.
  bool outlineAndFill() {
    const bool brush = fills();
    if (strokes()) return true;
    if (!brush) return false;
    canvas_.setPenColor(s_.brush.colour);
    canvas_.setPenWidth(1);
    return true;
  }

  // Several polygons filled as one (alternate rule: holes stay open), then outlined.
  void polyPolygon(Cursor& p) {
    const uint16_t count = p.u16();
    p.require(size_t(count) * 2);
    std::vector<size_t> sizes(count);
    size_t total = 0;
    for (size_t& n : sizes) {
      n = p.u16();
      total += n;
    }
    p.require(total * 4);
    std::vector<std::vector<TPoint>> rings;
    rings.reserve(count);
    std::vector<TPoint> all;
    for (size_t n : sizes) {
      rings.push_back(points(p, n));
      all.insert(all.end(), rings.back().begin(), rings.back().end());
    }
    // The fill visits every edge on every row it spans.
    const TRect r = box(all);
    int64_t outlines = 0;
    for (const auto& ring : rings) outlines += traced(ring, true);
    spend(r, penPixels(), 1,
          outlines + int64_t(std::clamp(r.height(), 0, height_)) * int64_t(all.size()));
    if (fills()) fillEvenOdd(rings, s_.brush.colour);
    if (!strokes()) return;
    canvas_.setBrushStyle(platform::BrushStyle::Clear);
    for (const auto& ring : rings) canvas_.polygon(ring);
  }

  // Scan-line fill through pixel centres, writing the picture's rows.
  void fillEvenOdd(const std::vector<std::vector<TPoint>>& rings, TColor colour) {
    const platform::RawPixels raw = canvas_.raw();
    if (!raw.bits) return;
    int top = raw.clip.Bottom, bottom = raw.clip.Top;
    for (const auto& ring : rings)
      for (const TPoint& q : ring) {
        top = std::min(top, q.y);
        bottom = std::max(bottom, q.y);
      }
    top = std::max(top, raw.clip.Top);
    bottom = std::min(bottom, raw.clip.Bottom - 1);
    const uint32_t pixel = platform::toPixel(colour);
    std::vector<double> xs;
    for (int y = top; y <= bottom; ++y) {
      const double cy = y + 0.5;
      xs.clear();
      for (const auto& ring : rings)
        for (size_t i = 0; i < ring.size(); ++i) {
          const TPoint a = ring[i], b = ring[(i + 1) % ring.size()];
          if ((a.y <= cy) == (b.y <= cy)) continue;
          xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / double(b.y - a.y));
        }
      std::sort(xs.begin(), xs.end());
      uint32_t* row = raw.row(y);
      for (size_t i = 0; i + 1 < xs.size(); i += 2) {
        const int from = std::max(raw.clip.Left, int(std::ceil(xs[i] - 0.5)));
        const int to = std::min(raw.clip.Right, int(std::ceil(xs[i + 1] - 0.5)));
        for (int x = from; x < to; ++x) row[x] = pixel;
      }
    }
  }

  void drawText(TPoint at, std::span<const uint8_t> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    const std::string text = platform::cp1252ToUtf8(std::string(bytes.begin(), end));
    if (text.empty()) return;
    spend({}, 1, 1, int64_t(text.size()) * 1024);  // laying out and drawing the glyphs
    platform::Font f;
    if (!s_.font.face.empty()) f.name = s_.font.face;
    const double pixels = std::min(std::abs(s_.font.height * scaleY()), kMaxFontPixels);
    if (s_.font.height != 0) f.size = std::max(1, int(std::nearbyint(pixels * 72 / kScreenDpi)));
    f.bold = s_.font.weight >= 600;
    f.italic = s_.font.italic;
    f.underline = s_.font.underline;
    f.strikeOut = s_.font.strikeOut;
    f.color = s_.textColour;
    canvas_.setFont(f);
    if (s_.align & kAlignUpdateCp) at = s_.position;
    const int w = canvas_.textWidth(text), h = canvas_.textHeight(text);
    switch (s_.align & kAlignCentre) {
      case kAlignRight:
        at.x -= w;
        break;
      case kAlignCentre:
        at.x -= w / 2;
        break;
    }
    if ((s_.align & kAlignBaseline) == kAlignBaseline)
      at.y -= h * 4 / 5;  // about the ascent of the usual fonts
    else if (s_.align & kAlignBottom)
      at.y -= h;
    if (s_.align & kAlignUpdateCp) s_.position.x = at.x + w;
    spend(platform::rectXYWH(at.x, at.y, w, h));
    canvas_.setBrushStyle(s_.bkMode == kTransparent ? platform::BrushStyle::Clear
                                                    : platform::BrushStyle::Solid);
    canvas_.setBrushColor(s_.bkColour);
    canvas_.textOut(at.x, at.y, text);
  }

  // The rest of a StretchDIB or DIBStretchBlt record after its raster operation: source and
  // destination rectangles, then a packed device-independent bitmap.
  void stretchDib(Cursor& p, uint32_t rop) {
    const int16_t srcH = p.i16(), srcW = p.i16(), srcY = p.i16(), srcX = p.i16();
    const int16_t dstH = p.i16(), dstW = p.i16(), dstY = p.i16(), dstX = p.i16();
    const platform::Bitmap dib = readDib(p.bytes(p.left()));
    // Rows of a packed bitmap count from the bottom.
    const TRect src = platform::rectXYWH(srcX, dib.height() - srcY - srcH, srcW, srcH);
    const TPoint a = device(dstX, dstY), b = device(dstX + dstW, dstY + dstH);
    spend(box({a, b}), 1, 1, int64_t(dib.width()) * dib.height());
    canvas_.copyRect({a.x, a.y, b.x, b.y}, dib, src,
                     rop == kSrcAnd ? platform::RasterOp::And : platform::RasterOp::Copy);
  }

  // A packed bitmap (header, colours, pixels) given the file header the BMP reader expects.
  platform::Bitmap readDib(std::span<const uint8_t> dib) {
    Cursor c(dib);
    const uint32_t headerSize = c.u32();
    int64_t w, h;
    uint32_t bits, compression = 0, used = 0;
    if (headerSize == 12) {
      w = c.u16();
      h = c.u16();
      c.skip(2);
      bits = c.u16();
    } else {
      w = c.i32();
      h = std::abs(int64_t(c.i32()));
      c.skip(2);
      bits = c.u16();
      compression = c.u32();
      c.skip(12);
      used = c.u32();
    }
    if (w <= 0 || h <= 0) throw StreamError("image incluse sans dimensions");
    if (w > kMaxPictureSide || h > kMaxPictureSide || w * h * 4 > kMaxPictureBytes)
      throw StreamError("image incluse trop grande");
    uint64_t colours = bits <= 8 ? (used ? used : uint64_t(1) << bits) : 0;
    uint64_t offBits = 14 + uint64_t(headerSize) + colours * (headerSize == 12 ? 3 : 4);
    if (compression == 3 && headerSize == 40) offBits += 12;
    if (dib.size() > UINT32_MAX - 14 || offBits > UINT32_MAX)
      throw StreamError("image incluse trop grande");
    platform::MemoryStream file;
    file.writeU16(0x4D42);
    file.writeU32(uint32_t(14 + dib.size()));
    file.writeU32(0);
    file.writeU32(uint32_t(offBits));
    file.writeBytes(dib.data(), dib.size());
    file.seek(0);
    return platform::readBitmap(file);
  }

  platform::Canvas canvas_;
  const int width_, height_;
  const int maxPen_;
  std::vector<std::optional<Object>> objects_;
  State s_;
  std::vector<State> saved_;
  int64_t budget_ = kWorkBudget;
};

}  // namespace

platform::Bitmap DecodeWmf(std::span<const uint8_t> bytes, const std::string& path) {
  const Header h = readHeader(bytes);
  double orgX = 0, orgY = 0, extX = 0, extY = 0;
  int64_t w = 0, h64 = 0;
  if (h.placeable) {
    if (h.inch == 0) throw StreamError("unités du métafichier nulles");
    orgX = h.left;
    orgY = h.top;
    extX = double(h.right) - h.left;
    extY = double(h.bottom) - h.top;
    w = (std::abs(int64_t(h.right) - h.left) * kScreenDpi + h.inch / 2) / h.inch;
    h64 = (std::abs(int64_t(h.bottom) - h.top) * kScreenDpi + h.inch / 2) / h.inch;
  } else {
    // Without a placeable header the first window extent gives the size, one unit a pixel.
    forEachRecord(bytes, h.records, [&](uint16_t function, Cursor& p) {
      if (function != kSetWindowExt) return true;
      extY = p.i16();
      extX = p.i16();
      return false;
    });
    w = int64_t(std::abs(extX));
    h64 = int64_t(std::abs(extY));
  }
  if (w <= 0 || h64 <= 0) throw StreamError("métafichier sans dimensions");
  CheckPictureSize(w, h64, path);

  platform::Bitmap picture{int(w), int(h64)};
  Player player(picture, h, orgX, orgY, extX ? extX : 1, extY ? extY : 1);
  forEachRecord(bytes, h.records, [&](uint16_t function, Cursor& p) {
    player.play(function, p);
    return true;
  });
  return picture;
}
