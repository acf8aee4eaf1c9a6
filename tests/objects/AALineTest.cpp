/*
 * Tests the anti-aliased drawing routines: per-channel mixing in BlendPixel, the pixels written by
 * DrawAALine, DrawAACircle and DrawAAArc, the Octant table, clipping and canvas origins, the
 * aadetail::skipping switch, huge coordinates and vector-canvas strokes. Most tests draw through a
 * Canvas onto a fresh Bitmap and read the pixels back. The result is then compared either with a
 * hand-drawn character picture (via Render and ExpectPicture) or with a second drawing of the same
 * figure. Tests that change the global aadetail::skipping do so through SkippingScope, which puts
 * the old value back when the scope ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "sheet/objects/UligneAA.h"
#include "tests/support/VectorImage.h"

using namespace platform;

namespace {

// The canvas starts blue so that every written pixel, white included, can be told apart.
constexpr TColor kUntouched = rgb(0, 0, 255);
// Both greys occur as half-coverage edge pixels in the pictures below, so the legend keeps them
// apart.
constexpr TColor kG127 = rgb(127, 127, 127);
constexpr TColor kG128 = rgb(128, 128, 128);

// '.' untouched, '#' black, 'W' white, '7' and '8' greys 127 and 128.
const std::map<char, TColor> kLineLegend = {
    {'.', kUntouched}, {'#', clBlack}, {'W', clWhite}, {'7', kG127}, {'8', kG128}};

// Builds one character per pixel and ends each row with a newline. A colour not in the legend
// shows as '?'. If two legend entries share a colour, the later key in map order wins.
std::string Render(const Bitmap& b, int x0, int y0, int w, int h,
                   const std::map<char, TColor>& legend) {
  std::string out;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      char ch = '?';
      for (const auto& [k, c] : legend)
        if (b.pixel(x, y) == c) ch = k;
      out += ch;
    }
    out += '\n';
  }
  return out;
}

// Compares the block at (x0, y0) with a picture, one character a pixel.
void ExpectPicture(const Bitmap& b, int x0, int y0, const std::vector<std::string>& rows,
                   const std::map<char, TColor>& legend) {
  // Lays out the expected rows in Render's format. The block's width comes from rows[0], so every
  // row must have that length.
  std::string want;
  for (const auto& r : rows) want += r + '\n';
  EXPECT_EQ(Render(b, x0, y0, int(rows[0].size()), int(rows.size()), legend), want);
}

// Walks only a's width and height, comparing each pixel with the same place in b.
bool SamePixels(const Bitmap& a, const Bitmap& b) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
  return true;
}

// Endpoints of a line in canvas coordinates.
struct Line {
  int x1, y1, x2, y2;
};

// Background mode with a white background and a black colour, so edge pixels come out as greys
// between the two.
void Black(const Line& l, int width, Canvas& c) {
  DrawAALine(l.x1, l.y1, l.x2, l.y2, width, bmBackground, clWhite, clBlack, c);
}

}  // namespace

// ---- BlendPixel ----

TEST(AABlendPixel, MixesPerChannelByMode) {
  // One pixel blend. Here c is the coverage, canvas is the colour already at the pixel, and
  // expected is the result after BlendPixel.
  struct Case {
    const char* name;
    uint8_t mode;
    double c;
    TColor canvas, background, colour, expected;
  };
  // The expected values are consistent with background*(1-c) + colour*c per channel. For example,
  // the quarter case gives 255+0.25*(10-255) = 193.75 -> 194, 196.25 -> 196 and 198.75 -> 199. In
  // canvas mode at 0.5, 51 gives 25.5 -> 26 and 201 gives 100.5 -> 100.
  const Case cases[] = {
      {"coverage 0 writes the background", bmBackground, 0.0, rgb(18, 52, 86), clWhite, clBlack,
       clWhite},
      {"coverage 1 writes the colour", bmBackground, 1.0, rgb(18, 52, 86), clWhite, rgb(10, 20, 30),
       rgb(10, 20, 30)},
      {"quarter coverage", bmBackground, 0.25, clBlack, clWhite, rgb(10, 20, 30),
       rgb(194, 196, 199)},
      // 127.5, 0.5 and 1.5 go to the even neighbour.
      {"halves to even", bmBackground, 0.5, clBlack, rgb(255, 1, 3), clBlack, rgb(128, 0, 2)},
      {"plain ignores coverage", bmPlain, 0.3, clBlack, clWhite, rgb(10, 20, 30), rgb(10, 20, 30)},
      {"canvas at coverage 0 is unchanged", bmCanvas, 0.0, rgb(100, 51, 201), clWhite, clBlack,
       rgb(100, 51, 201)},
      {"canvas mixes with the pixel there", bmCanvas, 0.5, rgb(100, 51, 201), clWhite, clBlack,
       rgb(50, 26, 100)},
  };
  // Each case starts from a fresh bitmap. Checking the neighbour (1, 1) makes sure only the
  // addressed pixel was written.
  for (const Case& k : cases) {
    Bitmap b(4, 4, kUntouched);
    b.setPixel(2, 1, k.canvas);
    Canvas c(b);
    BlendPixel(c, 2, 1, k.c, k.mode, k.background, k.colour);
    EXPECT_EQ(b.pixel(2, 1), k.expected) << k.name;
    EXPECT_EQ(b.pixel(1, 1), kUntouched) << k.name;
  }
}

TEST(AABlendPixel, OutsideTheCanvasIsDropped) {
  Bitmap b(4, 4, kUntouched);
  // The clip is {1, 1, 3, 3}. (3, 1) and (1, 3) fall outside it, so the clip's right and bottom
  // edges are exclusive.
  Canvas c(b, {0, 0}, {1, 1, 3, 3});
  for (TPoint p : {TPoint{-1, 0}, TPoint{0, 0}, TPoint{3, 1}, TPoint{1, 3}, TPoint{4, 4}})
    BlendPixel(c, p.x, p.y, 1.0, bmBackground, clWhite, clBlack);
  EXPECT_TRUE(SamePixels(b, Bitmap(4, 4, kUntouched)));
}

// ---- DrawAALine ----

TEST(AALine, HandComputedPictures) {
  // x0, y0 is the top-left target pixel of the picture block. Each picture character is one pixel.
  struct Case {
    const char* name;
    Line line;
    int width;
    int x0, y0;
    std::vector<std::string> picture;
  };
  // Tracing the first case: the line lies on y = 10 from x 0 to 4. Both endpoints are drawn, so
  // there are five columns. Rows 9 and 10 are black and row 11 is white. Width 4 gives a run of 5
  // rows (2*(4/2)+1) plus the black leading edge, which is six black rows, with the white trailing
  // edge below.
  const std::vector<Case> cases = {
      {"horizontal, width 1: edge above at coverage 1, below at 0",
       {0, 10, 4, 10},
       1,
       0,
       8,
       {".......", "#####..", "#####..", "WWWWW..", "......."}},
      {"horizontal, width 4: five in the run plus two edges",
       {0, 10, 4, 10},
       4,
       0,
       6,
       {".......", "#####..", "#####..", "#####..", "#####..", "#####..", "#####..", "WWWWW..",
        "......."}},
      {"vertical", {10, 0, 10, 4}, 1, 8, 0, {".##W.", ".##W.", ".##W.", ".##W.", ".##W.", "....."}},
      {"vertical, drawn upward",
       {10, 4, 10, 0},
       1,
       8,
       0,
       {".##W.", ".##W.", ".##W.", ".##W.", ".##W."}},
      // slope 2/4.00001: the accumulator passes 1 on the third and fifth rows.
      {"steep",
       {5, 0, 7, 4},
       1,
       3,
       0,
       {".7#8...", ".W##...", "..7#8..", "..W##..", "...7#8.", "......."}},
      // Rising to the right: the trailing edge (coverage acc) lies on the side of the step.
      {"rising",
       {0, 12, 4, 10},
       1,
       0,
       8,
       {"......", "....8.", "..8##.", "8###7.", "##7W..", "7W....", "......"}},
      {"rising, endpoints exchanged",
       {4, 10, 0, 12},
       1,
       0,
       8,
       {"......", "....8.", "..8##.", "8###7.", "##7W..", "7W....", "......"}},
      {"zero length: leading edge at 1, trailing at 0",
       {5, 5, 5, 5},
       1,
       3,
       4,
       {".....", ".##W.", "....."}},
  };
  // Every case gets a clean 20 by 20 bitmap, so pixels from an earlier case cannot leak into a
  // picture.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Bitmap b(20, 20, kUntouched);
    Canvas c(b);
    Black(k.line, k.width, c);
    ExpectPicture(b, k.x0, k.y0, k.picture, kLineLegend);
  }
}

// The band depends on width / 2, so 4 and 5 both give 2*2+3 = 7 pixels across. 6 gives 9, which is
// why that drawing must differ.
TEST(AALine, OddWidthLooksLikeTheEvenWidthBelow) {
  const Line lines[] = {{0, 10, 4, 10}, {3, 4, 40, 19}, {30, 2, 12, 38}, {5, 30, 38, 29}};
  for (const Line& l : lines) {
    Bitmap even(50, 50, kUntouched), odd(50, 50, kUntouched), other(50, 50, kUntouched);
    Canvas ce(even), co(odd), cx(other);
    Black(l, 4, ce);
    Black(l, 5, co);
    Black(l, 6, cx);
    EXPECT_TRUE(SamePixels(even, odd)) << l.x1 << "," << l.y1;
    EXPECT_FALSE(SamePixels(even, other)) << l.x1 << "," << l.y1;
  }
}

// With colour and background both white on a black canvas, each written pixel turns white.
// Counting white pixels therefore counts writes, whatever their coverage.
TEST(AALine, PlainModeWhiteOnBlackIsAHardBand) {
  struct Case {
    Line line;
    int width;
  };
  const Case cases[] = {{{2, 10, 22, 17}, 1},
                        {{2, 10, 22, 17}, 3},
                        {{2, 10, 22, 17}, 6},
                        {{10, 2, 17, 22}, 3},
                        {{22, 14, 2, 10}, 4}};
  for (const Case& k : cases) {
    Bitmap b(30, 40, clBlack);
    Canvas c(b);
    const Line& l = k.line;
    DrawAALine(l.x1, l.y1, l.x2, l.y2, k.width, bmPlain, clWhite, clWhite, c);
    // Run plus two edges. Width 1 gives 3 pixels, width 3 gives 5, width 6 gives 9.
    const int band = 2 * (k.width / 2) + 3;
    // Equal |dx| and |dy| counts as steep here, so the strip is then taken along rows.
    const bool horizontal = std::abs(l.y2 - l.y1) < std::abs(l.x2 - l.x1);
    const int from = horizontal ? std::min(l.x1, l.x2) : std::min(l.y1, l.y2);
    const int to = horizontal ? std::max(l.x1, l.x2) : std::max(l.y1, l.y2);
    const int across = horizontal ? b.height() : b.width();
    // Every column (row for a steep line) along the line holds one white block of `band`.
    for (int a = from - 1; a <= to + 1; ++a) {
      std::string strip;
      for (int t = 0; t < across; ++t) {
        const TColor p = horizontal ? b.pixel(a, t) : b.pixel(t, a);
        // Only the two colours may appear, so a stray grey fails at once and stops the test.
        ASSERT_TRUE(p == clWhite || p == clBlack);
        strip += p == clWhite ? 'W' : '.';
      }
      const size_t first = strip.find('W');
      if (a < from || a > to) {
        EXPECT_EQ(first, std::string::npos) << "outside the line at " << a;
        continue;
      }
      ASSERT_NE(first, std::string::npos) << a;
      // The span from first to last white equals band and so does the count. Together these make
      // the band a single unbroken block.
      EXPECT_EQ(strip.find_last_of('W') - first + 1, size_t(band)) << a << ": " << strip;
      EXPECT_EQ(std::count(strip.begin(), strip.end(), 'W'), band) << a << ": " << strip;
    }
  }
}

TEST(AALine, CanvasModeMixesWithWhatIsThere) {
  // Width 1 horizontal: the trailing edge has coverage 0 and keeps the pixel; the leading
  // edge at coverage 1 takes the colour.
  Bitmap b(10, 20, rgb(100, 51, 201));
  Canvas c(b);
  DrawAALine(0, 10, 4, 10, 1, bmCanvas, clWhite, clBlack, c);
  for (int x = 0; x <= 4; ++x) {
    EXPECT_EQ(b.pixel(x, 9), clBlack);
    EXPECT_EQ(b.pixel(x, 10), clBlack);
    // Row 11 keeps the canvas colour because coverage 0 in canvas mode mixes nothing in.
    EXPECT_EQ(b.pixel(x, 11), rgb(100, 51, 201));
  }
}

// ---- clip and origin ----

TEST(AAClip, NothingOutsideTheClipIsTouched) {
  // TRect fields run Left, Top, Right, Bottom. Later contains calls decide what counts as inside.
  const TRect clip{10, 12, 40, 35};
  // The figures start well outside the clip, one reaching to plus and minus 5000, so every call
  // must cut its writes at the clip edges.
  const std::vector<std::pair<const char*, std::function<void(Canvas&)>>> drawings = {
      {"horizontal across",
       [](Canvas& c) {
         Black({-20, 20, 70, 26}, 5, c);
       }},
      {"steep across",
       [](Canvas& c) {
         Black({25, -30, 18, 90}, 7, c);
       }},
      {"far away",
       [](Canvas& c) {
         Black({-5000, -20, 5000, 80}, 9, c);
       }},
      {"canvas mode",
       [](Canvas& c) { DrawAALine(0, 0, 50, 50, 3, bmCanvas, clWhite, clBlack, c); }},
      {"circle", [](Canvas& c) { DrawAACircle(25, 24, 14, 3, bmBackground, clWhite, clBlack, c); }},
      {"circle in canvas mode",
       [](Canvas& c) { DrawAACircle(12, 30, 9, 2, bmCanvas, clWhite, clBlack, c); }},
      {"arc",
       [](Canvas& c) {
         DrawAAArc(25, 24, 14, 3, {39, 24}, {25, 38}, 0, clWhite, clBlack, c);
       }},
  };
  // Each drawing gets a fresh bitmap. Requiring some painted pixel inside stops a drawing that
  // writes nothing from passing unnoticed.
  for (const auto& [name, draw] : drawings) {
    Bitmap b(50, 50, kUntouched);
    Canvas c(b, {0, 0}, clip);
    draw(c);
    int inside = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x) {
        if (b.pixel(x, y) == kUntouched) continue;
        if (clip.contains(x, y))
          ++inside;
        else
          ADD_FAILURE() << name << ": pixel " << x << "," << y << " outside the clip";
      }
    EXPECT_GT(inside, 0) << name;
  }
}

TEST(AAClip, CanvasOriginShiftsThePixelsAndTheClipCuts) {
  Bitmap b(20, 30, kUntouched);
  // Canvas coordinates are shifted by the origin. The line from canvas x -3 to 4 at y 10 lands on
  // target x 2 to 9, y 17, and the clip starting at x 5 keeps only x 5 to 9.
  Canvas c(b, {5, 7}, {5, 7, 20, 30});  // canvas (0, 0) is target (5, 7)
  Black({-3, 10, 4, 10}, 1, c);
  ExpectPicture(b, 0, 15, {"..........", ".....#####", ".....#####", ".....WWWWW", ".........."},
                {{'.', kUntouched}, {'#', clBlack}, {'W', clWhite}});
  // Target columns 0 to 4 lie left of the clip and must stay untouched on every row.
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 30; ++y) EXPECT_EQ(b.pixel(x, y), kUntouched);
}

// A default-constructed Bitmap has no pixels. Each drawing call must return without writing,
// leaving the bitmap empty.
TEST(AAClip, EmptyTargetDrawsNothing) {
  Bitmap empty;
  Canvas c(empty);
  Black({0, 0, 10, 3}, 3, c);
  DrawAACircle(5, 5, 4, 1, bmCanvas, clWhite, clBlack, c);
  DrawAAArc(5, 5, 4, 1, {9, 5}, {5, 1}, 0, clWhite, clBlack, c);
  BlendPixel(c, 0, 0, 0.5, bmCanvas, clWhite, clBlack);
  EXPECT_TRUE(empty.isEmpty());
}

// ---- Octant ----

TEST(AAOctant, TableAndBoundaries) {
  struct Case {
    int dx, dy, octant;
  };
  // The cases are grouped by the signs of dx and dy, with zero going with the negative side, and
  // then by whether |dx| or |dy| is larger. Ties on the diagonal go to the steep octant, for
  // example (5, 5) gives 1 and (5, -5) gives 4. Going down, right, up and left on screen, the
  // octants count upward from 0.
  const Case cases[] = {
      {0, 0, 5},   {0, 10, 0},  {10, 0, 3},  {0, -10, 5}, {-10, 0, 6},  // centre and axes
      {5, 3, 2},   {3, 5, 1},   {5, 5, 1},                              // dx > 0, dy > 0
      {5, -3, 3},  {3, -5, 4},  {5, -5, 4},                             // dx > 0, dy <= 0
      {-5, 3, 7},  {-3, 5, 0},  {-5, 5, 0},                             // dx <= 0, dy > 0
      {-5, -3, 6}, {-3, -5, 5}, {-5, -5, 5},                            // dx <= 0, dy <= 0
  };
  for (const Case& k : cases)
    EXPECT_EQ(Octant(100, 50, {100 + k.dx, 50 + k.dy}), k.octant) << k.dx << "," << k.dy;
}

// ---- circle and arc ----

namespace {

// '.' untouched, '#' black, 'a' 85, 'b' 170 (coverages 2/3 and 1/3), 'c' 113, 'd' 28.
const std::map<char, TColor> kCircleLegend = {{'.', kUntouched},
                                              {'#', clBlack},
                                              {'a', rgb(85, 85, 85)},
                                              {'b', rgb(170, 170, 170)},
                                              {'c', rgb(113, 113, 113)},
                                              {'d', rgb(28, 28, 28)},
                                              {'W', clWhite}};

}  // namespace

TEST(AACircle, RadiusTwoByHand) {
  // Two steps of one run (n = 3): x = 0 with inner coverage 1/3, x = 1 with 2/3.
  Bitmap b(20, 20, kUntouched);
  Canvas c(b);
  // The centre is (10, 10), so the 9 by 9 picture from (6, 6) covers distances up to 4 in each
  // direction.
  DrawAACircle(10, 10, 2, 1, bmBackground, clWhite, clBlack, c);
  ExpectPicture(b, 6, 6,
                {".........", "...bab...", "...###...", ".b#aba#b.", ".a#b.b#a.", ".b#aba#b.",
                 "...###...", "...bab...", "........."},
                kCircleLegend);
}

TEST(AACircle, ThickPenRunsPastTheDiagonal) {
  // Width 4 (h = 2): the loop goes on to x = r + 2h, so its last step (x = 3, r = 0) adds
  // the square ring at distance 3. Plain edges: every write is black, only the set counts.
  Bitmap b(21, 21, kUntouched);
  Canvas c(b);
  DrawAACircle(10, 10, 2, 4, bmPlain, clWhite, clBlack, c);
  ExpectPicture(
      b, 4, 4,
      {".............", ".....###.....", "....#####....", "...#######...", "..#########..",
       ".###########.", ".###########.", ".###########.", "..#########..", "...#######...",
       "....#####....", ".....###.....", "............."},
      kCircleLegend);
}

TEST(AACircle, CanvasModeMixesOverlapsTwice) {
  // The eight plots meet at x = 0 and near the diagonal; in canvas mode the second blend
  // reads the first one's result.
  Bitmap b(20, 20, clWhite);
  Canvas c(b);
  DrawAACircle(10, 10, 2, 1, bmCanvas, clWhite, clBlack, c);
  // 'd' and 'c' are pixels blended twice. 85 (coverage 2/3) mixed again at 2/3 gives 85/3 = 28.3
  // -> 28. 170 (coverage 1/3) mixed again at 1/3 gives 170*2/3 = 113.3 -> 113.
  ExpectPicture(b, 7, 7,
                {"WWbdbWW", "WW###WW", "b#dcd#b", "d#cWc#d", "b#dcd#b", "WW###WW", "WWbdbWW"},
                kCircleLegend);
}

TEST(AACircle, SymmetricUnderTheEightSymmetries) {
  const int cx = 40, cy = 40;
  // Bit 4 swaps dx and dy, bit 1 mirrors x and bit 2 mirrors y, so s from 1 to 7 gives the seven
  // non-identity symmetries of the square. For example, s = 5 sends (3, 1) to (cx-1, cy+3).
  auto mapped = [&](int s, int dx, int dy) {
    const int a = (s & 4) ? dy : dx, b2 = (s & 4) ? dx : dy;
    return TPoint{cx + ((s & 1) ? -a : a), cy + ((s & 2) ? -b2 : b2)};
  };
  struct Case {
    int r, width;
    uint8_t mode;
    bool sameColours;
  };
  // A pen thick against the radius makes later plots overwrite earlier ones' mixed edges with
  // other coverages: there only the painted set stays symmetric. Plain edges are all one colour.
  const Case cases[] = {{20, 1, bmBackground, true}, {20, 3, bmBackground, true},
                        {20, 4, bmBackground, true}, {20, 7, bmBackground, true},
                        {20, 4, bmPlain, true},      {4, 6, bmPlain, true},
                        {4, 6, bmBackground, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE("r " + std::to_string(k.r) + " width " + std::to_string(k.width) + " mode " +
                 std::to_string(k.mode));
    Bitmap b(81, 81, kUntouched);
    Canvas c(b);
    DrawAACircle(cx, cy, k.r, k.width, k.mode, clWhite, clBlack, c);
    // Painted pixels are counted so that the final check can demand more than 8*r of them, enough
    // to rule out an almost empty ring.
    int painted = 0;
    for (int dy = -40; dy <= 40; ++dy)
      for (int dx = -40; dx <= 40; ++dx) {
        const TColor p = b.pixel(cx + dx, cy + dy);
        painted += p != kUntouched;
        // Every pixel is compared with its seven images. ASSERT stops at the first mismatch
        // instead of flooding the output.
        for (int s = 1; s < 8; ++s) {
          const TPoint q = mapped(s, dx, dy);
          const TColor pq = b.pixel(q.x, q.y);
          if (k.sameColours)
            ASSERT_EQ(pq, p) << dx << "," << dy << " symmetry " << s;
          else
            ASSERT_EQ(pq == kUntouched, p == kUntouched) << dx << "," << dy << " symmetry " << s;
        }
      }
    EXPECT_GT(painted, 8 * k.r);
  }
}

TEST(AAArc, QuarterOfRadiusTwoByHand) {
  // From angle 0 (octant 3) to angle pi/2 (octant 5): octant 4 whole, of octant 3 only the
  // step past the axis, of octant 5 nothing (its ratios are not below the end's 0).
  Bitmap b(20, 20, kUntouched);
  Canvas c(b);
  // (12, 10) lies at angle 0 and (10, 8) at pi/2, straight up on screen, so the quarter runs
  // through the upper right.
  DrawAAArc(10, 10, 2, 1, {12, 10}, {10, 8}, 0, clWhite, clBlack, c);
  ExpectPicture(b, 6, 6,
                {".........", "....ab...", "....##...", "....ba#b.", ".........", ".........",
                 ".........", ".........", "........."},
                kCircleLegend);
}

TEST(AAArc, DrawsOnlyItsAngularRange) {
  const int cx = 60, cy = 60, r = 40;
  // Angles turn counter-clockwise on screen, so the sine is subtracted from cy. nearbyint rounds
  // in the current rounding mode.
  auto onCircle = [&](double deg) {
    const double a = deg * std::numbers::pi / 180.0;
    return TPoint{cx + int(std::nearbyint(r * std::cos(a))),
                  cy - int(std::nearbyint(r * std::sin(a)))};
  };
  struct Case {
    double from, to;  // degrees, counter-clockwise on screen
    int width;
  };
  const Case cases[] = {
      {10, 35, 1},    // one octant, start before end
      {10, 35, 4},    // the same, thick
      {10, 100, 1},   // octants 3 to 5
      {300, 30, 3},   // octants 1 to 3 through angle 0
      {100, 10, 1},   // the end's octant before the start's: wraps round
      {200, 250, 2},  // octants 7 and 0, lower left on screen
      {35, 10, 2},    // the end just before the start in one octant: nearly all round
  };
  // One reference bitmap is reused and refilled for every case.
  Bitmap full(121, 121, kUntouched);
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.from) + " to " + std::to_string(k.to));
    Bitmap arc(121, 121, kUntouched);
    Canvas ca(arc);
    DrawAAArc(cx, cy, r, k.width, onCircle(k.from), onCircle(k.to), 0, clWhite, clBlack, ca);
    full.fill(kUntouched);
    Canvas cf(full);
    DrawAACircle(cx, cy, r, k.width, bmBackground, clWhite, clBlack, cf);

    // The arc's length in degrees, going counter-clockwise from the start. From 300 to 30 gives
    // 90, and from 35 to 10 gives 335.
    const double span = std::fmod(k.to - k.from + 360.0, 360.0);
    // The tolerance grows with the pen. Width 1 allows 2 degrees and width 4 allows 2+2*1.5 = 5.
    const double tol = 2.0 + (k.width / 2) * 1.5;  // edge pixels lie off the plotted point
    bool nearStart = false, nearEnd = false;
    int painted = 0;
    for (int y = 0; y < 121; ++y)
      for (int x = 0; x < 121; ++x) {
        if (arc.pixel(x, y) == kUntouched) continue;
        ++painted;
        ASSERT_NE(full.pixel(x, y), kUntouched) << x << "," << y << " not on the circle";
        const double deg = std::atan2(double(cy - y), double(x - cx)) * 180.0 / std::numbers::pi;
        // The pixel's angle measured from the start, in [0, 360). Pixels just before the start
        // show up near 360, which is why values of 360 - tol and above are also accepted.
        const double rel = std::fmod(deg - k.from + 720.0, 360.0);
        EXPECT_TRUE(rel <= span + tol || rel >= 360.0 - tol)
            << x << "," << y << " at " << deg << " degrees";
        // The arc must reach within 3 degrees of both its start and its end, not just lie
        // somewhere inside the range.
        nearStart |= rel <= 3.0;
        nearEnd |= rel >= span - 3.0 && rel <= span;
      }
    EXPECT_TRUE(nearStart);
    EXPECT_TRUE(nearEnd);
    EXPECT_GT(painted, 0);
  }
}

TEST(AAArc, StartEqualToEndDrawsNothing) {
  // The points include both ends of the axes and the centre itself. Equal start and end must draw
  // nothing in every case.
  for (TPoint p : {TPoint{99, 53}, TPoint{60, 100}, TPoint{20, 60}, TPoint{60, 60}}) {
    Bitmap b(121, 121, kUntouched);
    Canvas c(b);
    DrawAAArc(60, 60, 40, 3, p, p, 0, clWhite, clBlack, c);
    EXPECT_TRUE(SamePixels(b, Bitmap(121, 121, kUntouched))) << p.x << "," << p.y;
  }
}

TEST(AAArc, EdgesMixAgainstTheGivenBackgroundWhateverTheMode) {
  // The arc ignores the mode: canvas mode over grey still mixes with the white given.
  Bitmap plain(20, 20, kUntouched), canvasMode(20, 20, kUntouched);
  Canvas cp(plain), cc(canvasMode);
  DrawAAArc(10, 10, 2, 1, {12, 10}, {10, 8}, bmBackground, clWhite, clBlack, cp);
  DrawAAArc(10, 10, 2, 1, {12, 10}, {10, 8}, bmCanvas, clWhite, clBlack, cc);
  EXPECT_TRUE(SamePixels(plain, canvasMode));
}

// ---- skipping what cannot reach the clip ----

namespace {

// Sets the skipping for one scope.
class SkippingScope {
 public:
  // Saves the global setting before replacing it. The destructor puts it back even when a failed
  // ASSERT leaves the test early.
  explicit SkippingScope(const aadetail::Skipping& s) : saved_(aadetail::skipping) {
    aadetail::skipping = s;
  }
  ~SkippingScope() { aadetail::skipping = saved_; }

 private:
  aadetail::Skipping saved_;
};

// Neighbouring pixels differ, so canvas-mode mixes and misplaced writes show.
Bitmap Patterned(int w, int h) {
  // Constructed without a fill colour; every pixel is then set by the loop.
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.setPixel(x, y, rgb((x * 37 + y * 11) & 255, (x * 5 + y * 29) & 255, (x ^ y) & 255));
  return b;
}

// Returns "" when the bitmaps match over a's size, so a failing EXPECT_EQ prints the first
// differing coordinate.
std::string FirstDifference(const Bitmap& a, const Bitmap& b) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return std::to_string(x) + "," + std::to_string(y);
  return "";
}

TPoint OnCircle(int cx, int cy, int r, double deg) {
  const double a = deg * std::numbers::pi / 180.0;
  // std::lround rounds halves away from zero, while onCircle above uses nearbyint.
  return {cx + int(std::lround(r * std::cos(a))), cy - int(std::lround(r * std::sin(a)))};
}

}  // namespace

TEST(AASkipping, JumpsDrawWhatTheWholeWalkDraws) {
  // The canvas sees x 4..49 and y 10..43; figures reach it from far off, so the walk jumps
  // into runs, across the diagonal and past the thick pen's last steps.
  const TPoint origin{6, -4};
  const TRect clip{10, 6, 56, 40};
  struct Case {
    const char* name;
    std::function<void(Canvas&)> draw;
  };
  // Each helper returns a closure holding its arguments by value, so one case can be drawn several
  // times.
  auto line = [](int x1, int y1, int x2, int y2, int width, uint8_t mode) {
    return
        [=](Canvas& c) { DrawAALine(x1, y1, x2, y2, width, mode, clWhite, rgb(20, 90, 200), c); };
  };
  auto circle = [](int cx, int cy, int r, int width, uint8_t mode) {
    return [=](Canvas& c) { DrawAACircle(cx, cy, r, width, mode, clWhite, rgb(200, 30, 40), c); };
  };
  auto arc = [](int cx, int cy, int r, int width, double from, double to) {
    return [=](Canvas& c) {
      DrawAAArc(cx, cy, r, width, OnCircle(cx, cy, r, from), OnCircle(cx, cy, r, to), 0,
                rgb(250, 240, 200), rgb(10, 100, 30), c);
    };
  };
  std::vector<Case> cases = {
      {"flat line from far left", line(-300, 14, 60, 38, 1, bmBackground)},
      {"rising line drawn leftward", line(90, 20, -450, 41, 4, bmCanvas)},
      {"steep line from far above", line(20, -700, 35, 60, 9, bmPlain)},
      {"steep line drawn upward", line(44, 300, 10, -260, 3, bmBackground)},
      {"long gentle slope", line(-5000, -2480, 60, 40, 2, bmCanvas)},
      {"line ending before the clip", line(-300, 20, 3, 30, 5, bmBackground)},
      {"radius 2 at the corner", circle(3, 9, 2, 3, bmCanvas)},
      {"pen thicker than the radius", circle(0, 8, 3, 9, bmPlain)},
      {"radius 1, thick pen", circle(-2, 5, 1, 8, bmBackground)},
      {"radius 0, thick pen", circle(-3, 8, 0, 9, bmCanvas)},
      {"radius 40, centre inside", circle(30, 30, 40, 3, bmCanvas)},
      {"radius 100, centre left", circle(-86, 27, 100, 5, bmBackground)},
      {"radius 333 across the diagonal", circle(-208, 262, 333, 9, bmPlain)},
      {"radius 1000 at 70 degrees", circle(-315, 967, 1000, 5, bmCanvas)},
      {"radius 3000, centre far right", circle(3040, 27, 3000, 7, bmCanvas)},
      {"radius 300 over the left edge", circle(154, 287, 300, 3, bmBackground)},
      {"radius 3000 at 60 degrees", circle(-1473, 2625, 3000, 2, bmBackground)},
      {"radius 3000 at 30 degrees", circle(-2571, 1527, 3000, 8, bmPlain)},
      {"arc through angle 0, centre inside", arc(20, 27, 40, 3, -27, 27)},
      {"arc nearly all round", arc(-208, 262, 333, 5, 60, 30)},
      {"arc away from the clip", arc(-208, 262, 333, 5, 100, 200)},
      {"arc ending inside the clip", arc(-208, 262, 333, 6, 0, 45)},
      {"short arc of radius 3000", arc(-1473, 2625, 3000, 2, 58, 62)},
      {"arc of radius 3000 through 30 degrees", arc(-2571, 1527, 3000, 1, 25, 140)},
  };
  // Circles centred all round the canvas cross each of its edges.
  int n = 0;
  // Two radii times three by three centres gives 18 circles. Widths cycle 2 to 9 and then 1, and
  // the mode value cycles through 0, 1 and 2.
  for (int r : {37, 150})
    for (int cx : {4 - r / 2, 27, 50 + r / 2})
      for (int cy : {10 - r / 2, 27, 44 + r / 2}) {
        ++n;
        cases.push_back({"circle round the canvas", circle(cx, cy, r, 1 + n % 9, uint8_t(n % 3))});
      }
  for (const Case& k : cases) {
    Bitmap whole = Patterned(64, 48);
    {
      // With clipped set to false the figure is drawn by the whole walk, giving the reference
      // image.
      SkippingScope walk({.clipped = false});
      Canvas c(whole, origin, clip);
      k.draw(c);
    }
    // Each gap setting must reproduce the reference exactly, pixel for pixel, on the same
    // patterned start.
    for (int64_t gap : {0, 1, 3}) {
      // &k - cases.data() is the case's index, which tells apart the many cases that share the
      // name "circle round the canvas".
      SCOPED_TRACE(std::string(k.name) + " (case " + std::to_string(&k - cases.data()) +
                   "), jumps over more than " + std::to_string(gap));
      // lineLead and circleGap both take the gap, and clipped keeps its default value.
      SkippingScope jumps({.lineLead = gap, .circleGap = gap});
      Bitmap skipped = Patterned(64, 48);
      Canvas c(skipped, origin, clip);
      k.draw(c);
      EXPECT_EQ(FirstDifference(skipped, whole), "");
    }
  }
}

TEST(AASkipping, HugeFiguresPaintWhereTheyCrossTheCanvas) {
  // Coordinates as a crafted file may hold them. The canvas sees -40..39 by -30..29 and
  // every figure crosses it; white on black, plain edges.
  constexpr int kMax = std::numeric_limits<int32_t>::max();
  constexpr int kMin = std::numeric_limits<int32_t>::min();
  const TPoint origin{40, 30};
  auto canvasBitmap = [] { return Bitmap(80, 60, clBlack); };

  struct LineCase {
    Line line;
    int width;
  };
  const LineCase lines[] = {{{-2000000000, -1000000000, 2000000000, 1000000000}, 3},
                            {{kMin, -5, kMax, 5}, 1},
                            {{kMax, 4, kMin, -4}, 6},
                            {{7, -2000000000, -7, 2000000000}, 5},
                            {{-3, kMax, 3, kMin}, 2}};
  for (const LineCase& k : lines) {
    const Line& l = k.line;
    SCOPED_TRACE(std::to_string(l.x1) + "," + std::to_string(l.y1) + " to " + std::to_string(l.x2) +
                 "," + std::to_string(l.y2));
    Bitmap b = canvasBitmap();
    Canvas c(b, origin, {0, 0, 80, 60});
    DrawAALine(l.x1, l.y1, l.x2, l.y2, k.width, bmPlain, clWhite, clWhite, c);
    // long double holds differences such as kMax - kMin exactly, which int arithmetic could not.
    const long double x1 = l.x1, y1 = l.y1, x2 = l.x2, y2 = l.y2;
    const bool horizontal = std::abs(y2 - y1) < std::abs(x2 - x1);
    const int band = 2 * (k.width / 2) + 3;
    // Each column (row for a steep line) holds one block of `band` pixels centred on the line.
    for (int a = horizontal ? -40 : -30; a < (horizontal ? 40 : 30); ++a) {
      // The line's exact position at column (or row) a, by linear interpolation between the
      // endpoints.
      const long double ideal = horizontal ? y1 + (a - x1) * (y2 - y1) / (x2 - x1)
                                           : x1 + (a - y1) * (x2 - x1) / (y2 - y1);
      std::vector<int> painted;
      for (int t = horizontal ? -30 : -40; t < (horizontal ? 30 : 40); ++t) {
        const TColor p = horizontal ? b.pixel(a + 40, t + 30) : b.pixel(t + 40, a + 30);
        if (p != clBlack) painted.push_back(t);
      }
      ASSERT_EQ(int(painted.size()), band) << "at " << a;
      EXPECT_EQ(painted.back() - painted.front() + 1, band) << "at " << a;
      // The middle of the painted block must lie within one pixel of the exact line.
      EXPECT_LE(std::abs((painted.front() + painted.back()) / 2.0L - ideal), 1.0L) << "at " << a;
    }
  }

  struct CircleCase {
    int cx, cy, r;
  };
  const int diag3e8 = 212132034, diagMax = 1518500249;  // radius / sqrt(2)
  const CircleCase circles[] = {
      {0, 300000000, 300000000},       // top across the canvas
      {-diag3e8, diag3e8, 300000000},  // crossing at 45 degrees
      {0, kMax, kMax},                 // top, the largest radius
      {0, -kMax, kMax},                // bottom
      {kMax, 0, kMax - 5},             // left side, upright
      {-diagMax, diagMax, kMax},       // 45 degrees, the largest radius
  };
  // Width 2*h+1 = 5 gives the same band as width 4.
  const int h = 2;  // width 5
  for (const CircleCase& k : circles) {
    SCOPED_TRACE("centre " + std::to_string(k.cx) + "," + std::to_string(k.cy) + " radius " +
                 std::to_string(k.r));
    Bitmap b = canvasBitmap();
    Canvas c(b, origin, {0, 0, 80, 60});
    DrawAACircle(k.cx, k.cy, k.r, 2 * h + 1, bmPlain, clWhite, clWhite, c);
    // The stroke covers what lies within a pixel of the circle and nothing beyond its width.
    for (int y = -30; y < 30; ++y)
      for (int x = -40; x < 40; ++x) {
        const long double dx = (long double)x - k.cx, dy = (long double)y - k.cy;
        const long double off = std::abs(std::sqrt(dx * dx + dy * dy) - k.r);
        const bool painted = b.pixel(x + 40, y + 30) != clBlack;
        // Pixels within one pixel of the exact circle must be painted. No painted pixel may lie
        // more than h + 2.5 from it.
        if (off <= 1.0L) {
          EXPECT_TRUE(painted) << x << "," << y << " is " << off << " off";
        }
        if (painted) {
          EXPECT_LE(off, h + 2.5L) << x << "," << y;
        }
      }
  }

  // The upper half of the first circle paints what the circle paints; the lower half nothing.
  const CircleCase& top = circles[0];
  // The circle's right and left ends at the centre's height. Going counter-clockwise on screen
  // from right to left passes over the top, which is the side crossing the canvas.
  const TPoint right{top.cx + top.r, top.cy}, left{top.cx - top.r, top.cy};
  Bitmap whole = canvasBitmap(), upper = canvasBitmap(), lower = canvasBitmap();
  Canvas cw(whole, origin, {0, 0, 80, 60}), cu(upper, origin, {0, 0, 80, 60}),
      cl(lower, origin, {0, 0, 80, 60});
  DrawAACircle(top.cx, top.cy, top.r, 5, bmPlain, clWhite, clWhite, cw);
  DrawAAArc(top.cx, top.cy, top.r, 5, right, left, 0, clWhite, clWhite, cu);
  DrawAAArc(top.cx, top.cy, top.r, 5, left, right, 0, clWhite, clWhite, cl);
  // The upper arc must equal the whole circle here, and the lower arc must leave the black canvas
  // as it was.
  EXPECT_EQ(FirstDifference(upper, whole), "");
  EXPECT_EQ(FirstDifference(lower, canvasBitmap()), "");
}

// On a vector canvas each primitive is one smooth stroke with the pixel walk's geometry: the
// ink covers the same box, give or take the walk's edge pixels.
TEST(AAVector, StrokesCoverWhatThePixelWalkCovers) {
  using Draw = std::function<void(Canvas&)>;
  // Each entry draws onto any Canvas, so the same call can go to a raster bitmap and to
  // vectorimage::draw.
  const std::vector<std::pair<const char*, Draw>> cases = {
      {"shallow line", [](Canvas& c) { DrawAALine(10, 20, 90, 35, 4, 0, clWhite, clBlack, c); }},
      {"steep line", [](Canvas& c) { DrawAALine(40, 5, 25, 70, 6, 0, clWhite, clBlack, c); }},
      {"curve piece in canvas mode",
       [](Canvas& c) { DrawAALine(5, 60, 70, 10, 3, bmCanvas, clWhite, clBlack, c); }},
      {"circle", [](Canvas& c) { DrawAACircle(50, 40, 25, 4, 0, clWhite, clBlack, c); }},
      {"upper right quarter",
       [](Canvas& c) {
         DrawAAArc(50, 40, 25, 4, {75, 40}, {50, 15}, 0, clWhite, clBlack, c);
       }},
      {"three quarters from 12 o'clock",
       [](Canvas& c) {
         DrawAAArc(50, 40, 25, 2, {50, 15}, {75, 40}, 0, clWhite, clBlack, c);
       }},
  };
  for (const auto& [name, draw] : cases) {
    SCOPED_TRACE(name);
    Bitmap raster(100, 80, clWhite);
    Canvas rc(raster);
    draw(rc);
    // The raster starts white, and its ink box from vectorimage::inkBox is the reference for the
    // vector stroke.
    const TRect walk = vectorimage::inkBox(raster);
    const TRect stroke = vectorimage::inkBox(vectorimage::draw(100, 80, draw));
    ASSERT_FALSE(stroke.isEmpty());
    // Each side of the two boxes may differ by up to 2 pixels.
    EXPECT_NEAR(stroke.Left, walk.Left, 2);
    EXPECT_NEAR(stroke.Top, walk.Top, 2);
    EXPECT_NEAR(stroke.Right, walk.Right, 2);
    EXPECT_NEAR(stroke.Bottom, walk.Bottom, 2);
  }
}

TEST(AAVector, AnArcFromAPointToItselfDrawsNothingEitherWay) {
  const auto draw = [](Canvas& c) {
    // The start and the end are the same point on the circle, which must give an empty arc, not a
    // full circle.
    DrawAAArc(50, 40, 25, 4, {75, 40}, {75, 40}, 0, clWhite, clBlack, c);
  };
  Bitmap raster(100, 80, clWhite);
  Canvas rc(raster);
  draw(rc);
  EXPECT_TRUE(vectorimage::inkBox(raster).isEmpty());
  // The vector path must also produce no ink, matching the raster walk.
  EXPECT_TRUE(vectorimage::inkBox(vectorimage::draw(100, 80, draw)).isEmpty());
}
