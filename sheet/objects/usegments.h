#pragma once
// Straight segment between two page points, drawn as a thick anti-aliased line with optional
// arrow heads. Marks (points attached to a segment) refer to it by its serial number.
#include <cstdint>
#include <memory>

#include "platform/Canvas.h"
#include "platform/Streams.h"
#include "platform/Types.h"
#include "sheet/objects/uObjet.h"

// Serial number of the last segment made, program-wide; 0 at start. It never goes down, so an
// id once given is never given again and a mark cannot land on another segment.
extern int32_t LastSegmentId;
// Stored ids above this are taken as crafted and renumbered on reading: the counter must never
// be pushed to the end of its range by a file.
inline constexpr int32_t kMaxStoredSegmentId = int32_t(1) << 30;
// The next fresh id.
int32_t NextSegmentId();

class TSegment : public TObjetSimple {
 public:
  static constexpr uint16_t kVersion = 3;

  // Draws a fresh id from LastSegmentId.
  TSegment(uint8_t kind, TLayerHost& host, uint8_t width, platform::TPoint p1, platform::TPoint p2);

  // Reads a record of any version, then invalidates the bounds. With `renumber` (pasting,
  // importing), an old record without id or a stored id out of range the segment takes a
  // fresh id; otherwise it keeps the stored one and LastSegmentId rises to it if lower.
  // `storedId`, when given, receives the id the record names (0 when it has none), by which
  // the marks read with it find it.
  static std::unique_ptr<TSegment> CreateFromStream(platform::Stream& s, TLayerHost& host,
                                                    bool renumber, int32_t* storedId = nullptr);
  // A fresh id, when the stored one is already taken in the document.
  void Renumber() { id = NextSegmentId(); }
  void SaveToStream(platform::Stream& s) const override;

  // Also makes the segment's marks in the active layer follow, even when s is unchanged.
  void SetSelected(bool s) override;
  // 0 none, 1 head at P2, 2 head at P1, 3 both. Invalidates the bounds before and after.
  void SetArrows(uint8_t a);
  // Invalidates the bounds before and after the change.
  void SetEndpoints(platform::TPoint p1, platform::TPoint p2);

  double InverseSlope() const;
  bool HitTest(int32_t x, int32_t y) override { return Hits(x, y); }
  bool Hits(int32_t x, int32_t y) const;
  // The nearest point of the segment along the axis of its greater extent (page coordinates).
  platform::TPoint ProjectPoint(platform::TPoint p) const;
  // Nearly the same direction and an end of one lies on the other.
  bool IsAlignedWith(const TSegment& other) const;
  // Takes other's ends where self's matching ends (P1 with P1, P2 with P2) lie on it.
  void SnapEndsTo(const TSegment& other);
  // end 1: head at P2; end 2: head at P1. Drawn in the canvas's current pen colour.
  void DrawArrowHead(int end, platform::Canvas& c, double scale) const;
  // The ends of the two barbs of a head (unscaled, before rounding); false for a segment of
  // no length, which has no head.
  bool ArrowBarbs(int end, double& b1x, double& b1y, double& b2x, double& b2y) const;

  void DrawScaled(platform::Canvas& target, double scale) override;
  void Mirror(int axis, int32_t cx, int32_t cy) override;
  void QuarterTurn(bool turn, int32_t a, int32_t b) override;
  void StoreRotationOrigin() override;

  uint8_t kind;
  uint8_t arrows = 0;
  int32_t id = 0;
  platform::TPoint P1;
  platform::TPoint P2;
  platform::TPoint origin1;  // rotation origin
  platform::TPoint origin2;

 protected:
  void DrawFigure(platform::Canvas& c) override;
  platform::TRect PageBox() const override;
  int32_t BoundsMargin() const override { return 14; }
  platform::TRect DrawnBox() const override;
  void Translate(int32_t dx, int32_t dy) override;
  void RotatePoints(double cx, double cy, double c, double s) override;

 private:
  struct Unnumbered {};
  TSegment(TLayerHost& host, Unnumbered) : TObjetSimple(host, 1), kind(1) {}
};
