// A canvas on a vector target: the same calls as on a bitmap reach the painter as paths,
// text and pictures, in the same places.
#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/VectorTarget.h"
#include "tests/support/VectorImage.h"

using namespace platform;

namespace {

using Drawing = std::function<void(Canvas&)>;
using vectorimage::inkBox;

// What a paint engine is handed, kept instead of drawn.
class RecordingEngine : public QPaintEngine {
 public:
  // One open stroke as the engine received it, with the pen that was current at that moment.
  struct Stroke {
    QPolygonF points;
    QColor colour;
    qreal width;
    Qt::PenCapStyle cap;
  };
  std::vector<Stroke> polylines;
  // Filled shapes and paths are only counted, not kept.
  int paths = 0, polygons = 0;
  std::vector<QImage> images;
  std::vector<std::pair<QString, int>> texts;  // text and pixel size

  // All features are claimed so that QPainter hands its calls to this engine rather than working
  // round a missing feature.
  RecordingEngine() : QPaintEngine(AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  // QPainter reports pen and font changes here before the draw calls that use them; later strokes
  // and texts record these copies.
  void updateState(const QPaintEngineState& s) override {
    if (s.state() & DirtyPen) pen_ = s.pen();
    if (s.state() & DirtyFont) font_ = s.font();
  }
  void drawPolygon(const QPointF* p, int n, PolygonDrawMode mode) override {
    // Only polyline mode is an open stroke; odd-even, winding and convex polygons are fills.
    if (mode != PolylineMode) {
      ++polygons;
      return;
    }
    polylines.push_back(
        {QPolygonF(QList<QPointF>(p, p + n)), pen_.color(), pen_.widthF(), pen_.capStyle()});
  }
  void drawPath(const QPainterPath&) override { ++paths; }
  void drawImage(const QRectF&, const QImage& img, const QRectF&,
                 Qt::ImageConversionFlags) override {
    images.push_back(img);
  }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  // The size comes from the last font state, so it is the size in effect when the text was drawn.
  void drawTextItem(const QPointF&, const QTextItem& t) override {
    texts.push_back({t.text(), font_.pixelSize()});
  }
  Type type() const override { return User; }

 private:
  QPen pen_;
  QFont font_;
};

// A 1000 x 1000 device at 96 dpi whose painter draws into the recording engine.
class RecordingDevice : public QPaintDevice {
 public:
  RecordingEngine engine;
  // The override is const but QPainter needs a mutable engine; the engine is a member, so it lives
  // as long as the device.
  QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&engine); }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
        return 1000;
      case PdmHeight:
        return 1000;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
      default:
        return QPaintDevice::metric(m);
    }
  }
};

// Records what `draw` sends through a vector canvas.
RecordingEngine& record(RecordingDevice& device, const Drawing& draw) {
  // The painter begins on the device, and the vector target covers the device's whole 1000 x 1000
  // area.
  QPainter painter(&device);
  VectorTarget target(painter, {0, 0, 1000, 1000});
  Canvas canvas(target);
  draw(canvas);
  // Joined stroke pieces wait in the target, so without this flush the last stroke would never
  // reach the engine.
  target.flush();
  // The reference stays valid as long as the caller's device does, after the painter here has
  // ended.
  return device.engine;
}

void expectNear(const TRect& a, const TRect& b, int tolerance) {
  EXPECT_NEAR(a.Left, b.Left, tolerance);
  EXPECT_NEAR(a.Top, b.Top, tolerance);
  EXPECT_NEAR(a.Right, b.Right, tolerance);
  EXPECT_NEAR(a.Bottom, b.Bottom, tolerance);
}

}  // namespace

// Each drawing is made twice, once on an 80 x 60 bitmap canvas and once through a vector canvas
// rendered to an image, and the two ink boxes must agree within one pixel on every edge.
TEST(VectorCanvas, ShapesLandWhereTheBitmapCanvasPutsThem) {
  // Ink in its left column only, so that mirroring shows.
  Bitmap picture(4, 2, clWhite);
  // Only the left column is black, so a mirrored stretch moves the ink to the other side and
  // changes the box, where a symmetric picture would hide it.
  picture.setPixel(0, 0, clBlack);
  picture.setPixel(0, 1, clBlack);
  const std::vector<std::pair<const char*, Drawing>> cases = {
      {"wide line",
       [](Canvas& c) {
         c.setPenWidth(5);
         c.moveTo(10, 12), c.lineTo(70, 40);
       }},
      {"polyline",
       [](Canvas& c) {
         c.polyline({{5, 5}, {60, 5}, {60, 50}});
       }},
      {"filled polygon",
       [](Canvas& c) {
         c.setBrushColor(clBlack);
         c.polygon({{10, 10}, {70, 20}, {30, 55}});
       }},
      {"filled ellipse",
       [](Canvas& c) {
         c.setBrushColor(clBlack);
         c.ellipse(8, 6, 66, 50);
       }},
      {"wide clear ellipse",
       [](Canvas& c) {
         c.setPenWidth(4);
         c.setBrushStyle(BrushStyle::Clear);
         c.ellipse(8, 6, 66, 50);
       }},
      {"rectangle", [](Canvas& c) { c.rectangle(12, 9, 50, 41); }},
      {"upper right quarter arc",
       [](Canvas& c) {
         c.setPenWidth(3);
         c.arc(10, 10, 70, 50, 70, 30, 40, 10);
       }},
      {"bezier",
       [](Canvas& c) {
         c.setPenWidth(3);
         c.polyBezier({{5, 50}, {20, 0}, {50, 0}, {70, 50}});
       }},
      {"filled rectangle",
       [](Canvas& c) {
         c.setBrushColor(clBlack);
         c.fillRect({7, 8, 33, 29});
       }},
      {"stretched picture",
       [&picture](Canvas& c) {
         c.stretchDraw({10, 20, 50, 40}, picture);
       }},
      {"mirrored picture",
       [&picture](Canvas& c) {
         // Left is right of right and top is below bottom, so the picture is flipped on both axes.
         c.stretchDraw({50, 40, 10, 20}, picture);
       }},
  };
  for (const auto& [name, draw] : cases) {
    SCOPED_TRACE(name);
    Bitmap raster(80, 60);
    {
      // The bitmap canvas lives in its own scope, so it is gone before the bitmap is measured.
      Canvas c(raster);
      draw(c);
    }
    const TRect expected = inkBox(raster);
    // Two empty boxes would compare equal, so a drawing that inks nothing stops here instead of
    // passing.
    ASSERT_FALSE(expected.isEmpty());
    expectNear(inkBox(vectorimage::draw(80, 60, draw)), expected, 1);
  }
}

TEST(VectorCanvas, HasNoPixelsToReadAndSetsThemAsDots) {
  RecordingDevice device;
  QPainter painter(&device);
  VectorTarget target(painter, {0, 0, 1000, 1000});
  Canvas c(target);
  EXPECT_TRUE(c.isVector());
  EXPECT_EQ(c.clipRect(), (TRect{0, 0, 1000, 1000}));
  // A vector canvas has no pixels to read, so reading one gives the invalid colour instead of a
  // guess.
  EXPECT_EQ(c.pixel(3, 3), clInvalid);
  EXPECT_EQ(c.raw().bits, nullptr);
  EXPECT_TRUE(c.raw().clip.isEmpty());
  c.floodFill(3, 3, clWhite);
  target.flush();
  // Flood fill needs pixels to read, so on a vector target it draws neither a polygon nor a path.
  EXPECT_EQ(device.engine.polygons + device.engine.paths, 0);

  const Bitmap through = vectorimage::draw(10, 10, [](Canvas& v) { v.setPixel(4, 6, clBlack); });
  EXPECT_EQ(through.pixel(4, 6), clBlack);
  // A set pixel becomes a one-pixel dot; the box's right and bottom are exclusive, so (4, 6) gives
  // {4, 6, 5, 7}.
  EXPECT_EQ(inkBox(through), (TRect{4, 6, 5, 7}));
}

TEST(VectorCanvas, PiecesOfOneStrokeJoinIntoOnePath) {
  RecordingDevice device;
  const RecordingEngine& e = record(device, [](Canvas& c) {
    // A curve: each piece starts where the last ended.
    c.smoothLine(10, 10, 20, 12, 4, clRed);
    c.smoothLine(20, 12, 30, 18, 4, clRed);
    c.smoothLine(30, 18, 35, 30, 4, clRed);
    // Another colour, another width, a gap: new strokes.
    c.smoothLine(35, 30, 40, 40, 4, clBlack);
    c.smoothLine(40, 40, 50, 40, 6, clBlack);
    c.smoothLine(60, 40, 70, 40, 6, clBlack);
    // Anything else drawn in between ends the stroke first.
    c.fillRect({0, 0, 1, 1});
    c.smoothLine(70, 40, 80, 40, 6, clBlack);
  });
  // Five strokes: the red curve; black at width 4 from (35, 30); width 6 from (40, 40); the piece
  // after the gap at (60, 40); and the piece after the fill, even though it starts where the last
  // one ended.
  ASSERT_EQ(e.polylines.size(), 5u);
  // Three joined pieces give four points, each moved half a pixel to the pixel's centre, e.g. (10,
  // 10) becomes (10.5, 10.5).
  EXPECT_EQ(e.polylines[0].points,
            (QPolygonF{{10.5, 10.5}, {20.5, 12.5}, {30.5, 18.5}, {35.5, 30.5}}));
  EXPECT_EQ(e.polylines[0].colour, QColor(255, 0, 0));
  EXPECT_EQ(e.polylines[0].width, 4);
  // Joined pieces use flat caps, so the ends do not reach past the given end points.
  EXPECT_EQ(e.polylines[0].cap, Qt::FlatCap);
  EXPECT_EQ(e.polylines[1].colour, QColor(0, 0, 0));
  EXPECT_EQ(e.polylines[2].width, 6);
  EXPECT_EQ(e.polylines[3].points, (QPolygonF{{60.5, 40.5}, {70.5, 40.5}}));
  EXPECT_EQ(e.polylines[4].points, (QPolygonF{{70.5, 40.5}, {80.5, 40.5}}));
}

TEST(VectorCanvas, AStrokeThatDoesNotMoveIsADot) {
  RecordingDevice device;
  const RecordingEngine& e = record(device, [](Canvas& c) {
    // A zero-length piece is drawn with a round cap so it shows as a dot; the fill after it keeps
    // the next piece from joining it.
    c.smoothLine(10, 10, 10, 10, 3, clBlack);
    c.fillRect({0, 0, 1, 1});
    c.smoothLine(10, 10, 12, 10, 3, clBlack);
  });
  ASSERT_EQ(e.polylines.size(), 2u);
  EXPECT_EQ(e.polylines[0].cap, Qt::RoundCap);
  EXPECT_EQ(e.polylines[1].cap, Qt::FlatCap);
}

TEST(VectorCanvas, TextAndPicturesReachTheDeviceWhole) {
  Bitmap picture(3, 1, clWhite);
  picture.setPixel(1, 0, clBlack);
  picture.setPixel(2, 0, rgb(200, 100, 50));
  RecordingDevice device;
  const RecordingEngine& e = record(device, [&picture](Canvas& c) {
    Font f;
    // The size is in points at 96 dpi: 150 x 96 / 72 = 200 pixels.
    f.size = 150;  // 200 pixels
    c.setFont(f);
    c.setBrushStyle(BrushStyle::Clear);
    c.textOut(100, 100, "Égalité");
    c.stretchDraw({0, 0, 300, 100}, picture);
    // The same picture, drawn again under AND, reaches the engine as a second image.
    c.stretchDraw({0, 0, 300, 100}, picture, RasterOp::And);
  });
  ASSERT_EQ(e.texts.size(), 1u);
  EXPECT_EQ(e.texts[0].first, QString::fromUtf8("Égalité"));
  EXPECT_EQ(e.texts[0].second, 200);
  ASSERT_EQ(e.images.size(), 2u);
  // Copied as it is; under AND white lets what lies below show and the rest covers it.
  EXPECT_EQ(e.images[0].size(), QSize(3, 1));
  // The first copy keeps white opaque; under AND the white pixel turns fully transparent while
  // black and colour stay opaque.
  EXPECT_EQ(qAlpha(e.images[0].pixel(0, 0)), 255);
  EXPECT_EQ(qAlpha(e.images[1].pixel(0, 0)), 0);
  EXPECT_EQ(e.images[1].pixel(1, 0), qRgba(0, 0, 0, 255));
  EXPECT_EQ(e.images[1].pixel(2, 0), qRgba(200, 100, 50, 255));
}

TEST(VectorCanvas, SmoothArcsRunCounterClockwiseOnScreen) {
  constexpr double pi = std::numbers::pi;
  struct Case {
    const char* name;
    double start, sweep;
    TRect quadrantInked;  // the ink of a quarter arc of radius 30 around (50, 50)
  };
  // Angles are in radians and run counterclockwise on screen, where y grows downward. The ink
  // reaches the radius plus half the pen: 50 + 30 + 1 = 81 gives an exclusive right edge of 82,
  // and 50 - 30 - 1 = 19 gives the top.
  for (const Case& k : {Case{"from 3 to 12 o'clock", 0, pi / 2, {50, 19, 82, 51}},
                        Case{"from 12 to 9 o'clock", pi / 2, pi / 2, {19, 19, 51, 51}},
                        Case{"from 6 to 3 o'clock", 3 * pi / 2, pi / 2, {50, 50, 82, 82}},
                        Case{"whole turn", 0, 2 * pi, {19, 19, 82, 82}}}) {
    SCOPED_TRACE(k.name);
    const Drawing draw = [&k](Canvas& c) { c.smoothArc(50, 50, 30, k.start, k.sweep, 2, clBlack); };
    // The vector canvas and the bitmap canvas must each land within two pixels of the same
    // quadrant.
    expectNear(inkBox(vectorimage::draw(100, 100, draw)), k.quadrantInked, 2);
    // The same stroke on a bitmap canvas.
    Bitmap b(100, 100);
    Canvas c(b);
    draw(c);
    expectNear(inkBox(b), k.quadrantInked, 2);
  }
}
