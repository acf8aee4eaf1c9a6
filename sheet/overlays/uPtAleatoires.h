#pragma once
// Random points: the checks of the dialog's entries and the scatter itself. No widgets here:
// the dialog (UDialogPtAleatoires.h) hands its texts over and adds what comes back.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "UGrille.h"
#include "platform/Colour.h"
#include "platform/Types.h"

// A uniform integer in [0, bound), bound > 0.
using TRandomSource = std::function<int32_t(int32_t bound)>;
// The same sequence for the same seed, for tests and reproducible scatters.
TRandomSource SeededRandomSource(uint32_t seed);
// A new sequence at each call: the dialog takes one at each opening.
TRandomSource ClockSeededRandomSource();

// Beyond this the page is a blot and the undo snapshot needlessly large.
inline constexpr int32_t RandomPointsMax = 10000;
// The tool bar offers 1 to 5; typed values stay within what still reads as a point.
inline constexpr int32_t RandomPointThicknessMin = 1, RandomPointThicknessMax = 20;

// The dialog's entries as typed.
struct TRandomPointsEntries {
  std::string Count = "10";
  std::string Left = "5", Right = "5", Top = "5", Bottom = "5";  // whole millimetres
  int32_t ColourIndex = 0;                                       // into NamedColours; -1: none
  std::string Thickness = "1";
  friend bool operator==(const TRandomPointsEntries&, const TRandomPointsEntries&) = default;
};

struct TMarginsMm {
  int32_t Left, Right, Top, Bottom;
};

// Where the points may land, in page pixels: x in [X0, X0 + Width), y in [Y0, Y0 + Height).
struct TRandomArea {
  int32_t X0, Y0, Width, Height;
  friend bool operator==(const TRandomArea&, const TRandomArea&) = default;
};

// The margins taken off the page (`pageMm`, in millimetres) at `ppi` pixels per inch; none when
// a margin is negative or they leave no whole pixel of room.
std::optional<TRandomArea> RandomPointsArea(TPageSize pageMm, const TMarginsMm& margins, int ppi);

// `count` points inside the margins, x then y drawn from `random` for each; none when the
// margins leave no room.
std::vector<platform::TPoint> RandomPoints(TPageSize pageMm, const TMarginsMm& margins, int ppi,
                                           int32_t count, const TRandomSource& random);

// Entries that passed the checks. Count may be 0: the dialog closes and nothing is added.
struct TRandomPointsPlan {
  int32_t Count;
  TMarginsMm Margins;
  uint8_t Width;
  platform::TColor Colour;
};

// Entries that did not: the message to show; ErrorBox for the default error box of a failed
// conversion, else a plain message.
struct TRandomPointsRefusal {
  std::string Message;
  bool ErrorBox = false;
  friend bool operator==(const TRandomPointsRefusal&, const TRandomPointsRefusal&) = default;
};

// The count first, then the margins, then (only when there are points to make) the thickness.
std::variant<TRandomPointsPlan, TRandomPointsRefusal> CheckRandomPoints(
    const TRandomPointsEntries& entries, int orientation, int ppi);
