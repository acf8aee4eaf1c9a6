/*
 * Turns the random-points dialog's texts into a checked plan and scatters the points.
 * CheckRandomPoints reads each entry with WholeNumber, then calls RandomPointsArea with the page
 * size in millimetres to make sure the margins leave room. RandomPoints calls the same area
 * function again and draws coordinates from a TRandomSource. SourceOf builds that source around
 * one Mersenne Twister engine held by shared pointer, seeded either from a fixed value or from the
 * clocks.
 */
#include "uPtAleatoires.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

#include "sheet/objects/ucalcul.h"
#include "uCouleurs.h"

namespace {

TRandomSource SourceOf(std::seed_seq& seed) {
  // Shared, so that copies of the source go on with one sequence instead of replaying it.
  auto engine = std::make_shared<std::mt19937>(seed);
  return [engine](int32_t bound) {
    // The upper end is bound - 1 because uniform_int_distribution's range is closed. With bound 1
    // it always gives 0.
    return std::uniform_int_distribution<int32_t>(0, bound - 1)(*engine);
  };
}

// A typed whole number: surrounding spaces, an optional sign, decimal digits. Values beyond
// any sensible entry saturate rather than fail, so they meet the range checks and their
// clearer messages.
std::optional<int64_t> WholeNumber(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  // When the text is all spaces, find_last_not_of gives npos and end wraps to 0. The npos check on
  // i returns before end is used.
  const size_t end = text.find_last_not_of(' ') + 1;
  if (i == std::string::npos) return std::nullopt;
  const bool negative = text[i] == '-';
  if (text[i] == '-' || text[i] == '+') ++i;
  // A lone sign such as "-" or "+" has no digits and is refused.
  if (i == end) return std::nullopt;
  // Values are capped at 2^40, so a digit string of any length cannot overflow int64_t and still
  // exceeds every range limit. For example, "99999999999999" reads as 1099511627776.
  constexpr int64_t kCap = int64_t(1) << 40;
  int64_t v = 0;
  for (; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = std::min(kCap, v * 10 + (text[i] - '0'));
  }
  // "-0" gives 0, so it is a valid count of zero.
  return negative ? -v : v;
}

int32_t Pixels(int64_t mm, int ppi) {
  // The product is whole; only the division by 25.4 is in floating point.
  return NearestSaturated(double(mm * ppi) / 25.4);
}

constexpr const char* kCountMessage =
    "le nombre de points n'est pas une valeur numérique correcte !";
constexpr const char* kMarginsMessage = "les marges ne sont pas des valeurs numériques correctes !";
static_assert(RandomPointsMax == 10000 && RandomPointThicknessMin == 1 &&
                  RandomPointThicknessMax == 20,
              "the range messages below name these limits");

}  // namespace

TRandomSource SeededRandomSource(uint32_t seed) {
  std::seed_seq s{seed};
  return SourceOf(s);
}

TRandomSource ClockSeededRandomSource() {
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  // The seed takes both halves of the wall-clock count and the low half of the steady clock. Two
  // openings within one wall-clock tick therefore still get different seeds once the steady clock
  // has moved.
  std::seed_seq s{uint32_t(now), uint32_t(uint64_t(now) >> 32), uint32_t(tick)};
  return SourceOf(s);
}

std::optional<TRandomArea> RandomPointsArea(TPageSize pageMm, const TMarginsMm& m, int ppi) {
  if (m.Left < 0 || m.Right < 0 || m.Top < 0 || m.Bottom < 0) return std::nullopt;
  // Widening to int64_t before subtracting keeps large margins from overflowing. For example, a
  // page 210 mm wide with margins of 5 and 5 leaves 200 mm.
  const int64_t w = int64_t(pageMm.width) - m.Left - m.Right;
  const int64_t h = int64_t(pageMm.height) - m.Top - m.Bottom;
  if (w <= 0 || h <= 0) return std::nullopt;
  const TRandomArea a{Pixels(m.Left, ppi), Pixels(m.Top, ppi), Pixels(w, ppi), Pixels(h, ppi)};
  // A millimetre can round to no pixel at a very low resolution.
  if (a.Width <= 0 || a.Height <= 0) return std::nullopt;
  return a;
}

std::vector<platform::TPoint> RandomPoints(TPageSize pageMm, const TMarginsMm& margins, int ppi,
                                           int32_t count, const TRandomSource& random) {
  std::vector<platform::TPoint> points;
  const std::optional<TRandomArea> a = RandomPointsArea(pageMm, margins, ppi);
  // A count of zero or less, or an area with no room, gives an empty vector without calling
  // `random`.
  if (!a || count <= 0) return points;
  points.reserve(size_t(count));
  for (int32_t n = 0; n < count; ++n) {
    // x is drawn before y for each point, so a seeded source gives the same points in the same
    // order.
    const int32_t x = a->X0 + random(a->Width);
    const int32_t y = a->Y0 + random(a->Height);
    points.push_back({x, y});
  }
  return points;
}

std::variant<TRandomPointsPlan, TRandomPointsRefusal> CheckRandomPoints(
    const TRandomPointsEntries& e, int orientation, int ppi) {
  const std::optional<int64_t> count = WholeNumber(e.Count);
  if (!count) return TRandomPointsRefusal{kCountMessage};
  if (*count < 0 || *count > RandomPointsMax)
    return TRandomPointsRefusal{"le nombre de points doit être compris entre 0 et 10 000 !"};

  const std::optional<int64_t> left = WholeNumber(e.Left), right = WholeNumber(e.Right),
                               top = WholeNumber(e.Top), bottom = WholeNumber(e.Bottom);
  if (!left || !right || !top || !bottom) return TRandomPointsRefusal{kMarginsMessage};
  // Margins beyond the page leave no room whatever their exact value.
  auto mm = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, -1, 100000)); };
  const TMarginsMm margins{mm(*left), mm(*right), mm(*top), mm(*bottom)};
  if (!RandomPointsArea(PageSizeMm(orientation), margins, ppi))
    return TRandomPointsRefusal{kMarginsMessage};

  // Width starts at 1, so a plan with zero points is complete without reading the thickness.
  // clBlack is passed as the fallback when ColourIndex names no colour.
  TRandomPointsPlan plan{int32_t(*count), margins, 1,
                         NamedColourAt(e.ColourIndex, platform::clBlack)};
  // With no points to make, an unreadable or out-of-range thickness is never reported.
  if (plan.Count == 0) return plan;
  const std::optional<int64_t> width = WholeNumber(e.Thickness);
  if (!width)
    return TRandomPointsRefusal{
        "« " + e.Thickness + " » n'est pas une valeur entière correcte pour l'épaisseur !", true};
  if (*width < RandomPointThicknessMin || *width > RandomPointThicknessMax)
    return TRandomPointsRefusal{"l'épaisseur doit être comprise entre 1 et 20 !"};
  // The range check above keeps the value within 1..20, so it fits in uint8_t.
  plan.Width = uint8_t(*width);
  return plan;
}
