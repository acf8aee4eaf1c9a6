#include "UligneAA.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <numbers>
#include <utility>

#include "sheet/objects/ucalcul.h"

using platform::TColor;
using platform::TPoint;

namespace {

constexpr double kTurn = 2 * std::numbers::pi;

// Coordinates are widened to 64 bits inside: widths and offsets never overflow.
using Coord = int64_t;
using Wide = __int128;

// Nearest, halves to even: what std::nearbyint gives in the default rounding mode, without
// its library call on the hot path. Adding 1.5 * 2^52 leaves no bits below the unit, so the
// addition itself rounds; exact for |v| < 2^51, and channel values stay within 0..255.
inline uint8_t roundChannel(double v) {
  constexpr double kShift = 6755399441055744.0;
  return uint8_t(int((v + kShift) - kShift));
}

struct Channels {
  int r, g, b;
  explicit Channels(TColor c)
      : r(platform::redOf(c)), g(platform::greenOf(c)), b(platform::blueOf(c)) {}
};

// Clipped pixel access to the canvas rows, with the stroke's colours prepared once per call.
class PixelWriter {
 public:
  PixelWriter(const platform::Canvas& canvas, TColor colour, TColor background, uint8_t mode)
      : fg_(colour), bg_(background), fgPixel_(platform::toPixel(colour)), mode_(mode) {
    const platform::RawPixels raw = canvas.raw();
    bits_ = raw.bits;
    stride_ = raw.stride;
    ox_ = raw.origin.x;
    oy_ = raw.origin.y;
    left_ = raw.clip.Left;
    top_ = raw.clip.Top;
    right_ = raw.clip.Right;
    bottom_ = raw.clip.Bottom;
    if (!bits_) right_ = left_;
  }

  bool empty() const { return right_ <= left_ || bottom_ <= top_; }
  Coord left() const { return left_; }
  Coord right() const { return right_; }
  Coord top() const { return top_; }
  Coord bottom() const { return bottom_; }
  bool inside(Coord x, Coord y) const {
    return x >= left_ && x < right_ && y >= top_ && y < bottom_;
  }

  void put(Coord x, Coord y, uint32_t pixel) {
    if (inside(x, y)) *at(x, y) = pixel;
  }
  // Solid run of the stroke colour along a column, y0..y1 inclusive.
  void columnRun(Coord x, Coord y0, Coord y1) {
    if (x < left_ || x >= right_) return;
    y0 = std::max(y0, top_);
    y1 = std::min(y1, bottom_ - 1);
    if (y0 > y1) return;
    uint32_t* p = at(x, y0);
    for (Coord y = y0; y <= y1; ++y, p += stride_) *p = fgPixel_;
  }
  // Solid run along a row, x0..x1 inclusive.
  void rowRun(Coord y, Coord x0, Coord x1) {
    if (y < top_ || y >= bottom_) return;
    x0 = std::max(x0, left_);
    x1 = std::min(x1, right_ - 1);
    if (x0 > x1) return;
    uint32_t* p = at(x0, y);
    std::fill(p, p + (x1 - x0 + 1), fgPixel_);
  }

  // Edge pixel at coverage c against the background, or against the canvas in mode 2.
  uint32_t mixed(double c, const Channels& bg) const {
    return platform::toPixel(platform::rgb(roundChannel(c * (fg_.r - bg.r) + bg.r),
                                           roundChannel(c * (fg_.g - bg.g) + bg.g),
                                           roundChannel(c * (fg_.b - bg.b) + bg.b)));
  }
  void blend(Coord x, Coord y, double c) {
    if (!inside(x, y)) return;
    uint32_t* p = at(x, y);
    if (mode_ == bmPlain) {
      *p = fgPixel_;
    } else if (mode_ == bmCanvas) {
      *p = mixed(c, Channels(platform::fromPixel(*p)));
    } else {
      *p = mixed(c, bg_);
    }
  }
  // The edge pixel a coverage gives when it does not depend on the canvas (modes 0 and 1).
  bool canvasFree() const { return mode_ != bmCanvas; }
  uint32_t edgePixel(double c) const { return mode_ == bmPlain ? fgPixel_ : mixed(c, bg_); }

  const Channels& fg() const { return fg_; }
  const Channels& bg() const { return bg_; }

 private:
  uint32_t* at(Coord x, Coord y) const { return bits_ + (y + oy_) * stride_ + (x + ox_); }

  Channels fg_, bg_;
  uint32_t fgPixel_;
  uint8_t mode_;
  uint32_t* bits_ = nullptr;
  Coord stride_ = 0, ox_ = 0, oy_ = 0;
  Coord left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

// The midpoint loop shared by circle and arc. `v.setup(n)` opens a run of n - 1 pixels of
// constant r, `v.plot(x, r)` draws the eight positions, `v.advance()` moves to the next
// coverage step.
//
// The decision variable depends only on the position reached, not on the path:
// d(x, r) = 2x² + 8x + 2r² + 3r + 3 - 5R - 2R² for the starting radius R. So the walk can
// jump over steps that draw nothing visible and still arrive in the state it would have
// walked to:
// - while r - x stays >= 2 (and the loop goes on), r at step X >= 1 is m(X - 1), the
//   largest r with d(X - 1, r) < 0;
// - once d >= 0 with x - r >= -2, every later step decrements r.
// The quadratics take 128 bits: 2R² alone overflows 64 near the largest radii.
template <class Visitor>
class MidpointWalk {
 public:
  MidpointWalk(Coord r, Coord h, Visitor& v)
      : v_(v),
        R_(r),
        h_(h),
        margin_(std::max<Coord>(2, -2 * h)),
        c_(Wide(3) - 5 * Wide(r) - 2 * Wide(r) * r),
        r_(r),
        d_(3 - 2 * r) {}

  bool going() const { return x_ <= r_ + 2 * h_; }
  Coord x() const { return x_; }

  void step() {
    if (n_ == 1) {
      n_ = RunLength(x_, d_);
      v_.setup(n_);
    }
    v_.plot(x_, r_);
    v_.advance();
    ++x_;
    if (d_ < 0) {
      d_ += 4 * x_ + 6;
    } else {
      d_ += 4 * (x_ - r_) + 5;
      --r_;
      n_ = 1;
    }
  }

  // Moves to step `target`, or past the end of the loop if it ends first, without plotting
  // the steps in between. Only the few steps near the diagonal are walked.
  void skipTo(Coord target) {
    if (R_ >= 2 && target > x_) {
      const Coord t = LastBeforeDiagonal(target);
      if (t > x_) JumpBeforeDiagonal(t);
    }
    while (x_ < target && going()) {
      if (d_ >= 0 && x_ - r_ >= -2) {
        // Each step adds 4(x - r) + 5 > 0 to d: r goes down by one every step from here.
        r_ -= target - x_;
        x_ = target;
        d_ = Coord(D(x_, r_));
        n_ = 1;
        return;
      }
      step();
    }
  }

 private:
  // The length of the run starting at step x, plus one, as the loop has always counted it.
  static Coord RunLength(Coord x, Coord d) {
    Coord n = 1;
    while (d < 0) {
      ++n;
      ++x;
      d += 4 * x + 6;
    }
    return n + 1;
  }

  Wide D(Coord x, Coord r) const {
    return 2 * Wide(x) * x + 8 * Wide(x) + 2 * Wide(r) * r + 3 * Wide(r) + c_;
  }
  // The largest r with d(x, r) < 0, or -1 when there is none from 0 up; d grows with r there
  // and d(x, R + 1) > 0 for x >= 0.
  Coord M(Coord x) const {
    if (D(x, 0) >= 0) return -1;
    Coord lo = 0, hi = R_;
    while (lo < hi) {
      const Coord mid = lo + (hi - lo + 1) / 2;
      if (D(x, mid) < 0)
        lo = mid;
      else
        hi = mid - 1;
    }
    return lo;
  }
  // r at step t, valid while Reached(t).
  Coord RAt(Coord t) const { return t == 0 ? R_ : M(t - 1); }
  // Whether every step before t kept r - x >= margin_: the closed form holds up to t and the
  // loop gets there. r - x only decreases, so the last step decides.
  bool Reached(Coord t) const { return t == 0 || RAt(t - 1) - (t - 1) >= margin_; }

  Coord LastBeforeDiagonal(Coord target) const {
    if (!Reached(x_ + 1)) return x_;
    Coord lo = x_ + 1, hi = target;
    while (lo < hi) {
      const Coord mid = lo + (hi - lo + 1) / 2;
      if (Reached(mid))
        lo = mid;
      else
        hi = mid - 1;
    }
    return lo;
  }

  void JumpBeforeDiagonal(Coord t) {
    const Coord r = RAt(t);
    // The run of r starts at the first step with r: the coverage steps count from there.
    Coord lo = 0, hi = t;
    while (lo < hi) {
      const Coord mid = lo + (hi - lo) / 2;
      if (mid == 0 ? R_ <= r : D(mid - 1, r + 1) >= 0)
        hi = mid;
      else
        lo = mid + 1;
    }
    x_ = t;
    r_ = r;
    d_ = Coord(D(t, r));
    if (lo == t) {
      n_ = 1;
      return;
    }
    // The same additions from the run's start, so the sums come out bit for bit.
    n_ = RunLength(lo, Coord(D(lo, r)));
    v_.setup(n_);
    for (Coord s = lo; s < t; ++s) v_.advance();
  }

  Visitor& v_;
  const Coord R_, h_, margin_;
  const Wide c_;
  Coord x_ = 0, r_, d_, n_ = 1;
};

template <class Visitor>
void MidpointCircle(Coord r, Coord h, Coord cx, Coord cy, const PixelWriter& w, Visitor& v) {
  MidpointWalk<Visitor> walk(r, h, v);
  if (!aadetail::skipping.clipped) {
    while (walk.going()) walk.step();
    return;
  }
  // Step x draws only in columns cx ± x and rows cy ± x (runs and edges alike), so the steps
  // that can reach the clip form four windows; the others are skipped.
  struct Window {
    Coord first, last;
  };
  Window windows[] = {{w.left() - cx, w.right() - 1 - cx},
                      {cx - w.right() + 1, cx - w.left()},
                      {w.top() - cy, w.bottom() - 1 - cy},
                      {cy - w.bottom() + 1, cy - w.top()}};
  std::sort(std::begin(windows), std::end(windows),
            [](const Window& a, const Window& b) { return a.first < b.first; });
  for (const Window& k : windows) {
    if (k.last < walk.x()) continue;
    if (k.first - walk.x() > aadetail::skipping.circleGap) walk.skipTo(k.first);
    while (walk.going() && walk.x() <= k.last) walk.step();
    if (!walk.going()) return;
  }
}

// One of the eight symmetric positions: P, whether its run is vertical, the inner direction
// and the octant it lies in.
struct Plot {
  Coord px, py;
  bool vertical;
  int ux, uy;
  int octant;
};

inline void EightPlots(Coord cx, Coord cy, Coord x, Coord r, Plot (&p)[8]) {
  p[0] = {cx + x, cy + r, true, 0, -1, 1};
  p[1] = {cx + r, cy + x, false, -1, 0, 2};
  p[2] = {cx + r, cy - x, false, -1, 0, 3};
  p[3] = {cx + x, cy - r, true, 0, 1, 4};
  p[4] = {cx - x, cy - r, true, 0, 1, 5};
  p[5] = {cx - r, cy - x, false, 1, 0, 6};
  p[6] = {cx - r, cy + x, false, 1, 0, 7};
  p[7] = {cx - x, cy + r, true, 0, -1, 0};
}

inline void DrawRun(PixelWriter& w, const Plot& p, Coord h) {
  const Coord hr = std::max<Coord>(h, 0);
  if (p.vertical)
    w.columnRun(p.px, p.py - hr, p.py + hr);
  else
    w.rowRun(p.py, p.px - hr, p.px + hr);
}

class CirclePlotter {
 public:
  CirclePlotter(PixelWriter& w, Coord cx, Coord cy, Coord h) : w_(w), cx_(cx), cy_(cy), h_(h) {}
  void setup(Coord n) {
    step_ = 1.0 / double(n);
    c_ = step_;
  }
  void plot(Coord x, Coord r) {
    Plot p[8];
    EightPlots(cx_, cy_, x, r, p);
    const Coord e = h_ + 1;
    if (w_.canvasFree()) {
      // The same two edge colours serve all eight positions of this step.
      const uint32_t inner = w_.edgePixel(c_), outer = w_.edgePixel(1.0 - c_);
      for (const Plot& q : p) {
        DrawRun(w_, q, h_);
        w_.put(q.px + e * q.ux, q.py + e * q.uy, inner);
        w_.put(q.px - e * q.ux, q.py - e * q.uy, outer);
      }
    } else {
      for (const Plot& q : p) {
        DrawRun(w_, q, h_);
        w_.blend(q.px + e * q.ux, q.py + e * q.uy, c_);
        w_.blend(q.px - e * q.ux, q.py - e * q.uy, 1.0 - c_);
      }
    }
  }
  void advance() { c_ += step_; }

 private:
  PixelWriter& w_;
  Coord cx_, cy_, h_;
  double step_ = 0.0, c_ = 0.0;
};

// Where a point lies inside its octant, compared with a boundary ratio.
bool Before(int k, Coord cx, Coord cy, Coord px, Coord py, double t) {
  if (k == 0) {
    if (cx == px) return false;
  } else if (k == 3 || k == 5 || k == 7) {
    if (cy == py) return true;
  } else {
    if (cy == py) return false;
  }
  return double(cx - px) / double(cy - py) < t;
}

double BoundaryRatio(Coord cx, Coord cy, TPoint q) {
  if (cy != q.y) return double(cx - q.x) / double(cy - q.y);
  return double(cx - q.x) * 1000000.0;
}

class ArcPlotter {
 public:
  ArcPlotter(PixelWriter& w, Coord cx, Coord cy, Coord h, TPoint start, TPoint end)
      : w_(w), cx_(cx), cy_(cy), h_(h) {
    s_ = Octant(int32_t(cx), int32_t(cy), start);
    e_ = Octant(int32_t(cx), int32_t(cy), end);
    tS_ = BoundaryRatio(cx, cy, start);
    tE_ = BoundaryRatio(cx, cy, end);
    // An end that comes before the start within the start's own octant means the arc goes
    // almost all the way round; taken as non-wrapping it would draw nothing at all.
    wraps_ = e_ < s_ || (e_ == s_ && AngleOf(end.x - int32_t(cx), int32_t(cy) - end.y) <
                                         AngleOf(start.x - int32_t(cx), int32_t(cy) - start.y));
  }
  void setup(Coord n) {
    const Channels& fg = w_.fg();
    const Channels& bg = w_.bg();
    dr_ = double(fg.r - bg.r) / double(n);
    dg_ = double(fg.g - bg.g) / double(n);
    db_ = double(fg.b - bg.b) / double(n);
    ar_ = dr_;
    ag_ = dg_;
    ab_ = db_;
  }
  void plot(Coord x, Coord r) {
    Plot p[8];
    EightPlots(cx_, cy_, x, r, p);
    const Channels& fg = w_.fg();
    const Channels& bg = w_.bg();
    const uint32_t inner = platform::toPixel(platform::rgb(
        roundChannel(bg.r + ar_), roundChannel(bg.g + ag_), roundChannel(bg.b + ab_)));
    const uint32_t outer = platform::toPixel(platform::rgb(
        roundChannel(fg.r - ar_), roundChannel(fg.g - ag_), roundChannel(fg.b - ab_)));
    const Coord e = h_ + 1;
    for (const Plot& q : p) {
      if (!OnArc(q)) continue;
      DrawRun(w_, q, h_);
      w_.put(q.px + e * q.ux, q.py + e * q.uy, inner);
      w_.put(q.px - e * q.ux, q.py - e * q.uy, outer);
    }
  }
  void advance() {
    ar_ += dr_;
    ag_ += dg_;
    ab_ += db_;
  }

 private:
  bool OnArc(const Plot& q) const {
    const int k = q.octant;
    const bool afterStart = k > s_ || (k == s_ && !Before(k, cx_, cy_, q.px, q.py, tS_));
    const bool beforeEnd = k < e_ || (k == e_ && Before(k, cx_, cy_, q.px, q.py, tE_));
    return wraps_ ? afterStart || beforeEnd : afterStart && beforeEnd;
  }

  PixelWriter& w_;
  Coord cx_, cy_, h_;
  int s_ = 0, e_ = 0;
  bool wraps_ = false;
  double tS_ = 0.0, tE_ = 0.0;
  double dr_ = 0.0, dg_ = 0.0, db_ = 0.0, ar_ = 0.0, ag_ = 0.0, ab_ = 0.0;
};

// Moves the line's accumulator and position over k leading steps from zero.
void Lead(Coord k, double slope, Coord step, double& acc, Coord& pos) {
  if (k <= aadetail::skipping.lineLead) {
    for (Coord i = 0; i < k; ++i) {
      acc += slope;
      if (acc >= 1.0) {
        acc -= 1.0;
        pos += step;
      }
    }
    return;
  }
  // Far off the clip: slope < 1 moves at most once a step, floor(k * slope) times in all.
  // The rounding differs from the walk's in the last bits only.
  const long double total = static_cast<long double>(k) * slope;
  const long double whole = std::floor(total);
  pos += Coord(whole) * step;
  acc = double(total - whole);
  if (acc >= 1.0) {
    acc -= 1.0;
    pos += step;
  }
}

}  // namespace

namespace aadetail {
Skipping skipping;
}  // namespace aadetail

void BlendPixel(platform::Canvas& canvas, int32_t x, int32_t y, double c, uint8_t mode,
                TColor background, TColor colour) {
  PixelWriter w(canvas, colour, background, mode);
  w.blend(x, y, c);
}

void DrawAALine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, uint8_t mode,
                TColor background, TColor colour, platform::Canvas& canvas) {
  // A vector device smooths edges itself: one stroke along the same centre line.
  if (canvas.isVector()) return canvas.smoothLine(x1, y1, x2, y2, width, colour);
  PixelWriter w(canvas, colour, background, mode);
  if (w.empty()) return;
  const Coord h = width / 2;
  const Coord hr = std::max<Coord>(h, 0);
  Coord ax = x1, ay = y1, bx = x2, by = y2;
  if (std::llabs(by - ay) < std::llabs(bx - ax)) {
    if (ax > bx) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
    const Coord step = by >= ay ? 1 : -1;
    const double slope = double((by - ay) * step) / (double(bx - ax) + 0.00001);
    const Coord e = (h + 1) * step;
    const Coord last = std::min(bx, w.right() - 1);
    Coord x = ax, y = ay;
    double acc = 0.0;
    if (aadetail::skipping.clipped) {
      if (last < w.left()) return;
      if (x < w.left()) {
        Lead(w.left() - x, slope, step, acc, y);
        x = w.left();
      }
    }
    for (; x <= last; ++x) {
      acc += slope;
      if (acc >= 1.0) {
        acc -= 1.0;
        y += step;
      }
      if (x < w.left()) continue;
      w.columnRun(x, y - hr, y + hr);
      w.blend(x, y - e, 1.0 - acc);
      w.blend(x, y + e, acc);
    }
  } else {
    if (ay > by) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
    const Coord step = bx >= ax ? 1 : -1;
    const double slope = double((bx - ax) * step) / (double(by - ay) + 0.00001);
    const Coord e = (h + 1) * step;
    const Coord last = std::min(by, w.bottom() - 1);
    Coord x = ax, y = ay;
    double acc = 0.0;
    if (aadetail::skipping.clipped) {
      if (last < w.top()) return;
      if (y < w.top()) {
        Lead(w.top() - y, slope, step, acc, x);
        y = w.top();
      }
    }
    for (; y <= last; ++y) {
      acc += slope;
      if (acc >= 1.0) {
        acc -= 1.0;
        x += step;
      }
      if (y < w.top()) continue;
      w.rowRun(y, x - hr, x + hr);
      w.blend(x - e, y, 1.0 - acc);
      w.blend(x + e, y, acc);
    }
  }
}

void DrawAACircle(int32_t cx, int32_t cy, int32_t r, int32_t width, uint8_t mode, TColor background,
                  TColor colour, platform::Canvas& canvas) {
  if (canvas.isVector()) return canvas.smoothArc(cx, cy, r, 0.0, kTurn, width, colour);
  PixelWriter w(canvas, colour, background, mode);
  if (w.empty()) return;
  const Coord h = width / 2;
  CirclePlotter plotter(w, cx, cy, h);
  MidpointCircle(r, h, cx, cy, w, plotter);
}

void DrawAAArc(int32_t cx, int32_t cy, int32_t r, int32_t width, TPoint start, TPoint end,
               uint8_t /*mode*/, TColor background, TColor colour, platform::Canvas& canvas) {
  if (canvas.isVector()) {
    // Start and end seen from the centre, y upward; the pixel walk draws nothing when they
    // share a radial.
    const double from = AngleOf(start.x - cx, cy - start.y);
    double sweep = AngleOf(end.x - cx, cy - end.y) - from;
    if (sweep < 0) sweep += kTurn;
    if (sweep > 0) canvas.smoothArc(cx, cy, r, from, sweep, width, colour);
    return;
  }
  PixelWriter w(canvas, colour, background, bmBackground);
  if (w.empty()) return;
  const Coord h = width / 2;
  ArcPlotter plotter(w, cx, cy, h, start, end);
  MidpointCircle(r, h, cx, cy, w, plotter);
}

int Octant(int32_t cx, int32_t cy, TPoint p) {
  const Coord dx = Coord(p.x) - cx, dy = Coord(p.y) - cy;
  if (dx > 0) {
    if (dy > 0) return dx > dy ? 2 : 1;
    return dx > -dy ? 3 : 4;
  }
  if (dy > 0) return -dx > dy ? 7 : 0;
  return -dx > -dy ? 6 : 5;
}
