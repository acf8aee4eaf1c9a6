/*
 * Builds one fixed set of page geometry from a seeded random generator and turns it into the
 * sheet's drawing objects on a stack of layers. MakeGeometry fills one Layer record per layer with
 * curves, segments, crosses and arcs, and Geometry keeps that result in a function-local static,
 * so it is built on first use and then shared. Fill converts one record into owned objects on a
 * TPage, limited by a kind mask. LayeredPage owns a white surface, creates the first layer on it,
 * adds the rest, fills layer i from record i and frees them on destruction.
 */
#include "BenchPage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>

#include "sheet/layers/uPages.h"
#include "sheet/objects/uArcs.h"
#include "sheet/objects/uCourbes.h"
#include "sheet/objects/uPointGs.h"
#include "sheet/objects/ucalcul.h"
#include "sheet/objects/usegments.h"

namespace bench {

using platform::TColor;
using platform::TPoint;

namespace {

// The stroke lambda picks its colour uniformly from these six entries.
constexpr TColor kPalette[] = {platform::rgb(0, 0, 0),     platform::rgb(200, 30, 40),
                               platform::rgb(20, 60, 190), platform::rgb(30, 140, 50),
                               platform::rgb(230, 120, 0), platform::rgb(120, 40, 160)};

// The same pages every run: one generator with a fixed seed, drawn in a fixed order.
std::vector<Layer> MakeGeometry() {
  std::mt19937 rng(kSeed);
  // The distributions are rebuilt on each call, so only the generator carries state. Every draw
  // shifts all later ones: reordering, adding or removing any call here changes every object after
  // it.
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto real = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  auto stroke = [&] {
    // Both bounds are inclusive, so the index runs from 0 to 5 and the width from 1 to 3.
    return Stroke{kPalette[uniform(0, int(std::size(kPalette)) - 1)], uniform(1, 3)};
  };
  // Both bounds are inclusive: a margin of 10 gives x in [10, 783] and y in [10, 1112].
  auto inside = [&](int margin) {
    return TPoint{uniform(margin, kPageWidth - 1 - margin),
                  uniform(margin, kPageHeight - 1 - margin)};
  };
  constexpr double kTurn = 2 * std::numbers::pi;

  std::vector<Layer> layers(kLayers);
  for (Layer& l : layers) {
    // Integer division gives 500 of each kind; any remainder of kObjectsPerLayer not divisible by
    // 4 is dropped.
    const int each = kObjectsPerLayer / 4;
    // Pencil strokes: steps of 3 to 8 pixels turning gently, kept on the page.
    for (int i = 0; i < each; ++i) {
      Curve c{stroke(), {}};
      double x = uniform(20, kPageWidth - 21), y = uniform(20, kPageHeight - 21);
      double heading = real(0, kTurn);
      for (int k = 0; k < kCurvePoints; ++k) {
        c.points.push_back({Nearest(x), Nearest(y)});
        // The heading drifts by at most 0.35 rad per point, which keeps strokes smooth.
        heading += real(-0.35, 0.35);
        const double step = real(3, 8);
        // Clamping moves the point but keeps the heading, so a stroke that reaches an edge slides
        // along it within [2, 791] x [2, 1120].
        x = std::clamp(x + step * std::cos(heading), 2.0, kPageWidth - 3.0);
        y = std::clamp(y + step * std::sin(heading), 2.0, kPageHeight - 3.0);
      }
      l.curves.push_back(std::move(c));
    }
    for (int i = 0; i < each; ++i) {
      const TPoint a = inside(2);
      const double angle = real(0, kTurn), length = real(10, 300);
      // Clamping can shorten a segment near an edge and change its direction.
      const TPoint b{std::clamp(Nearest(a.x + length * std::cos(angle)), 2, kPageWidth - 3),
                     std::clamp(Nearest(a.y + length * std::sin(angle)), 2, kPageHeight - 3)};
      l.segments.push_back({stroke(), a, b});
    }
    for (int i = 0; i < each; ++i) l.points.push_back({stroke(), inside(10)});
    for (int i = 0; i < each; ++i) {
      const int r = uniform(8, 120);
      // The centre keeps the whole circle at least 4 px inside: with r = 120, x lies in [124,
      // 669].
      const TPoint c{uniform(r + 4, kPageWidth - 5 - r), uniform(r + 4, kPageHeight - 5 - r)};
      auto onCircle = [&](double a) {
        // The sine is subtracted because screen y grows downward, so angles increase
        // counter-clockwise as seen.
        return TPoint{Nearest(c.x + r * std::cos(a)), Nearest(c.y - r * std::sin(a))};
      };
      // About one arc in four is full.
      const bool full = uniform(0, 3) == 0;
      const TPoint s = onCircle(real(0, kTurn));
      const TPoint e = onCircle(real(0, kTurn));
      l.arcs.push_back({stroke(), c, s, e, full});
    }
  }
  return layers;
}

}  // namespace

const std::vector<Layer>& Geometry() {
  // C++ initialises a local static once, even when calls race, so every caller sees the same
  // vector.
  static const std::vector<Layer> g = MakeGeometry();
  return g;
}

void Fill(TPage& layer, const Layer& g, unsigned kinds) {
  if (kinds & kCurves)
    for (const Curve& c : g.curves) {
      // front() needs at least one point; MakeGeometry gives each curve kCurvePoints of them.
      auto o = std::make_unique<TCourbeLibre>(c.points.front(), layer, c.colour, uint8_t(c.width));
      for (size_t k = 1; k < c.points.size(); ++k) o->AddPoint(c.points[k]);  // draws now
      layer.Curves.push_back(std::move(o));
    }
  if (kinds & kSegments)
    for (const Segment& s : g.segments) {
      // The constructor takes no colour, so it is set on the new object.
      auto o = std::make_unique<TSegment>(uint8_t(1), layer, uint8_t(s.width), s.a, s.b);
      o->color = s.colour;
      layer.Segments.push_back(std::move(o));
    }
  if (kinds & kPoints)
    for (const Cross& p : g.points) {
      auto o = std::make_unique<TPointG>(p.at, nullptr, layer, uint8_t(p.width));
      o->color = p.colour;
      layer.Points.push_back(std::move(o));
    }
  if (kinds & kArcs)
    for (const Arc& a : g.arcs) {
      // The constructor gets end, start, centre in that order, not the record's field order.
      auto o = std::make_unique<TArc>(uint8_t(1), layer, uint8_t(a.width), a.end, a.start, a.centre,
                                      a.full);
      o->color = a.colour;
      layer.Arcs.push_back(std::move(o));
    }
}

LayeredPage::LayeredPage(unsigned kinds) : surface_(kPageWidth, kPageHeight, platform::clWhite) {
  first_ = TPage::Create(nullptr, &surface_);
  first_->SetBounds(0, 0, kPageWidth, kPageHeight);
  // Together with the first, this makes kLayers layers, which LayerAt indexes from 0.
  for (int i = 1; i < kLayers; ++i) first_->AddLayer();
  const std::vector<Layer>& g = Geometry();
  for (int i = 0; i < kLayers; ++i) Fill(*first_->LayerAt(i), g[size_t(i)], kinds);
}

LayeredPage::~LayeredPage() {
  // The layers come from TPage::Create rather than a smart pointer, so they are released here.
  first_->freeAll();
}

}  // namespace bench
