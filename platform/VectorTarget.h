#pragma once
// A canvas target that keeps drawing as vectors: a Canvas made on it sends lines, shapes, text
// and pictures to a QPainter of a printer or a PDF page as paths and images, at the device's
// resolution. There are no pixels to read or to set one by one.
#include <memory>
#include <string>
#include <vector>

#include "Colour.h"
#include "Types.h"

class QPainter;

namespace platform {

class Bitmap;
class Canvas;
enum class RasterOp;

class VectorTarget {
 public:
  // The painter stays the caller's and must outlive the target; `bounds` is the drawable
  // area in its coordinates (the paper, in device pixels).
  VectorTarget(QPainter& painter, const TRect& bounds);
  ~VectorTarget();
  VectorTarget(const VectorTarget&) = delete;
  VectorTarget& operator=(const VectorTarget&) = delete;

  const TRect& bounds() const { return bounds_; }
  // Hands over the strokes held back for joining; done before any other drawing and before
  // the painter ends.
  void flush();

  // The drawing of a Canvas on this target, with the canvas's pen, brush, font, origin and
  // clip (see Canvas for what each does).
  void polyline(const Canvas& c, const std::vector<TPoint>& pts);
  void polygon(const Canvas& c, const std::vector<TPoint>& pts);
  void ellipse(const Canvas& c, const TRect& box);
  void rectangle(const Canvas& c, const TRect& box);
  void arc(const Canvas& c, const TRect& box, TPoint from, TPoint to);
  void polyBezier(const Canvas& c, const TPoint (&pts)[4]);
  void textOut(const Canvas& c, int x, int y, const std::string& text);
  void fillRect(const Canvas& c, const TRect& r, TColor colour);
  void copyRect(const Canvas& c, const TRect& dest, const Bitmap& src, const TRect& srcRect,
                RasterOp op);
  // Anti-aliased strokes (see Canvas::smoothLine). A line that starts where the previous one
  // ended, in the same colour and width, continues it: a free curve becomes one path.
  void smoothLine(const Canvas& c, TPoint a, TPoint b, int width, TColor colour);
  void smoothArc(const Canvas& c, TPoint centre, int r, double start, double sweep, int width,
                 TColor colour);

 private:
  struct Impl;
  // Sets the painter's clip (target coordinates) and translation when they change.
  void apply(TPoint origin, const TRect& clip);
  // The painter, flushed, clipped and translated for `c`.
  QPainter& painterFor(const Canvas& c);

  QPainter& painter_;
  TRect bounds_;
  std::unique_ptr<Impl> d_;
};

}  // namespace platform
