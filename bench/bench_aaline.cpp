// DrawAALine against QPainter's own anti-aliased drawLine on an image of the same size and
// format. Each iteration draws the same set of lines of one length at several angles; the
// summary prints ours/Qt per width and length and per width overall.
// Then figures with coordinates far beyond the image (as a crafted file may hold) against
// page-sized ones: their cost should follow what is visible, not the whole figure.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "BenchCollector.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "sheet/objects/UligneAA.h"

namespace {

// Side of the square image; every test line is centred on (600, 600).
constexpr int kSize = 1200;
constexpr int kWidths[] = {1, 2, 5};
// With three widths this gives 12 combinations, each registered as ours, Qt flat cap and Qt round
// cap.
constexpr int kLengths[] = {1, 10, 100, 1000};
constexpr double kAngles[] = {0.0, 7.0, 20.0, 45.0, 70.0, 90.0, 115.0, 160.0};

struct Seg {
  int x1, y1, x2, y2;
};

// Lines of `length` pixels centred on the image, one per angle; all lie inside it.
std::vector<Seg> Lines(int length) {
  std::vector<Seg> out;
  for (double deg : kAngles) {
    const double a = deg * std::numbers::pi / 180.0;
    const int dx = int(std::nearbyint(length * std::cos(a)));
    const int dy = int(std::nearbyint(length * std::sin(a)));
    // Halving dx and dy centres the line. For length 100 at 45°, dx = dy = 71, so the line runs
    // from (565, 565) to (636, 636); at 1000 and 0° it runs from x = 100 to 1100, still inside.
    const int x = kSize / 2 - dx / 2, y = kSize / 2 - dy / 2;
    out.push_back({x, y, x + dx, y + dy});
  }
  return out;
}

void Ours(benchmark::State& state, int width, int length) {
  platform::Bitmap bmp(kSize, kSize, platform::clWhite);
  platform::Canvas canvas(bmp);
  const std::vector<Seg> lines = Lines(length);
  for (auto _ : state) {
    for (const Seg& s : lines)
      DrawAALine(s.x1, s.y1, s.x2, s.y2, width, bmBackground, platform::clWhite,
                 platform::rgb(200, 30, 40), canvas);
    // Reading the middle row, which every line crosses near the centre, and clobbering memory keep
    // the drawing from being optimised away.
    benchmark::DoNotOptimize(bmp.scanLine(kSize / 2));
    benchmark::ClobberMemory();
  }
  // Items are lines, eight per iteration, so the rate is per line.
  state.SetItemsProcessed(state.iterations() * int64_t(lines.size()));
}

void QtLine(benchmark::State& state, int width, int length, Qt::PenCapStyle cap) {
  QImage img(kSize, kSize, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  // Antialiasing is switched on so that Qt does comparable anti-aliased work.
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(QColor(200, 30, 40), width, Qt::SolidLine, cap));
  const std::vector<Seg> lines = Lines(length);
  for (auto _ : state) {
    for (const Seg& s : lines) p.drawLine(s.x1, s.y1, s.x2, s.y2);
    benchmark::DoNotOptimize(img.constScanLine(kSize / 2));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(lines.size()));
}

// One figure crossing the image, drawn with width 3.
struct Figure {
  const char* name;
  void (*draw)(platform::Canvas&);
};

// A centre 300,000,600 px below the top still fits in an int, and the circle's top lands on row
// 600.
constexpr int kHugeRadius = 300000000;
const platform::TColor kInk = platform::rgb(200, 30, 40);

const Figure kFigures[] = {
    {"PageLine",
     [](platform::Canvas& c) {
       DrawAALine(100, 300, 1100, 900, 3, bmBackground, platform::clWhite, kInk, c);
     }},
    {"HugeLine",
     [](platform::Canvas& c) {
       // The endpoints lie near the int limits. Across the image's 1,200 columns the line stays
       // close to row 600, so little of it is visible.
       DrawAALine(-2000000000, 300, 2000000000, 900, 3, bmBackground, platform::clWhite, kInk, c);
     }},
    {"PageCircle",
     [](platform::Canvas& c) {
       DrawAACircle(kSize / 2, kSize / 2, 500, 3, bmBackground, platform::clWhite, kInk, c);
     }},
    // The top of the circle runs across the middle of the image.
    {"HugeCircle",
     [](platform::Canvas& c) {
       DrawAACircle(kSize / 2, kSize / 2 + kHugeRadius, kHugeRadius, 3, bmBackground,
                    platform::clWhite, kInk, c);
     }},
    {"PageArc",
     [](platform::Canvas& c) {
       // The endpoints are the ends of the horizontal diameter, (1100, 600) and (100, 600).
       DrawAAArc(kSize / 2, kSize / 2, 500, 3, {kSize / 2 + 500, kSize / 2},
                 {kSize / 2 - 500, kSize / 2}, 0, platform::clWhite, kInk, c);
     }},
    {"HugeArc",
     [](platform::Canvas& c) {
       // The same construction as PageArc, with the endpoints at the ends of the huge circle's
       // horizontal diameter.
       DrawAAArc(kSize / 2, kSize / 2 + kHugeRadius, kHugeRadius, 3,
                 {kSize / 2 + kHugeRadius, kSize / 2 + kHugeRadius},
                 {kSize / 2 - kHugeRadius, kSize / 2 + kHugeRadius}, 0, platform::clWhite, kInk, c);
     }},
};

// Items are not counted here, so the reported figure is the time per figure.
void DrawFigure(benchmark::State& state, const Figure* f) {
  platform::Bitmap bmp(kSize, kSize, platform::clWhite);
  platform::Canvas canvas(bmp);
  for (auto _ : state) {
    f->draw(canvas);
    benchmark::DoNotOptimize(bmp.scanLine(kSize / 2));
    benchmark::ClobberMemory();
  }
}

std::string Name(const char* impl, int width, int length) {
  // For example "Ours/w2/len100"; the summary rebuilds exactly these strings to look up medians.
  return std::string(impl) + "/w" + std::to_string(width) + "/len" + std::to_string(length);
}

}  // namespace

int main(int argc, char** argv) {
  for (int w : kWidths)
    for (int len : kLengths) {
      // The temporary name lives until the end of the full expression, which covers this call.
      benchmark::RegisterBenchmark(Name("Ours", w, len).c_str(), Ours, w, len);
      benchmark::RegisterBenchmark(Name("QtFlat", w, len).c_str(), QtLine, w, len, Qt::FlatCap);
      benchmark::RegisterBenchmark(Name("QtRound", w, len).c_str(), QtLine, w, len, Qt::RoundCap);
    }
  for (const Figure& f : kFigures)
    benchmark::RegisterBenchmark(f.name, DrawFigure, &f)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  bench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  auto t = [&](const char* impl, int w, int len) { return collector.median(Name(impl, w, len)); };
  std::printf("\nours/Qt (time per line set; lower is better)\n");
  std::printf("%-6s %-6s %12s %12s %12s %10s %10s\n", "width", "length", "ours", "qt flat",
              "qt round", "vs flat", "vs round");
  for (int w : kWidths) {
    // Summed times weight the long lines most, while the geometric mean weights each length alike.
    // Ratios of 0.5 and 2 give a geometric mean of exp((ln 0.5 + ln 2) / 2) = 1.
    double ours = 0, flat = 0, round = 0, logFlat = 0, logRound = 0;
    int n = 0;
    for (int len : kLengths) {
      const double o = t("Ours", w, len), f = t("QtFlat", w, len), r = t("QtRound", w, len);
      // A combination is left out of every total unless all three medians are positive.
      if (o <= 0 || f <= 0 || r <= 0) continue;
      std::printf("%-6d %-6d %12.1f %12.1f %12.1f %10.3f %10.3f\n", w, len, o, f, r, o / f, o / r);
      ours += o, flat += f, round += r;
      logFlat += std::log(o / f), logRound += std::log(o / r);
      ++n;
    }
    if (n > 0)
      std::printf(
          "width %d: summed time %.3f vs flat, %.3f vs round; geometric mean %.3f vs "
          "flat, %.3f vs round\n",
          w, ours / flat, ours / round, std::exp(logFlat / n), std::exp(logRound / n));
  }

  std::printf("\nhuge/page (time per figure; near 1 when the cost follows what is visible)\n");
  for (const char* kind : {"Line", "Circle", "Arc"}) {
    // These keys must match the Figure names, for example "PageLine" and "HugeLine".
    const double page = collector.median(std::string("Page") + kind);
    const double huge = collector.median(std::string("Huge") + kind);
    if (page > 0 && huge > 0)
      std::printf("%-7s page %12.1f  huge %14.1f  ratio %10.2f\n", kind, page, huge, huge / page);
  }
  benchmark::Shutdown();
  return 0;
}
