#pragma once
// A layer stand-in for object tests: a panel surface with the page at `origin`, a canvas on
// it, and a record of what the object asked of its layer. Once given objects to paint, a
// control on the panel paints them at every render, as a layer paints its lists.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Surface.h"
#include "sheet/objects/uObjet.h"

class FakeHost : public TLayerHost {
 public:
  explicit FakeHost(int w = 400, int h = 400, platform::TPoint origin = {0, 0})
      : panel(w, h, platform::clWhite),
        origin_(origin),
        window_(panel.image(), origin, {0, 0, w, h}),
        canvas_(window_) {
    layer_.host = this;
    layer_.setBounds(origin.x, origin.y, w - origin.x, h - origin.y);
  }
  // From now on every render paints these, in this order (and the whole page is pending).
  void Paints(std::vector<TObjetGraphique*> objects) {
    painted_ = std::move(objects);
    layer_.setParent(&panel);
  }
  platform::Canvas& LayerCanvas() override { return canvas_; }
  platform::Surface* Owner() const override { return &panel; }
  platform::TPoint PanelOrigin() const override { return origin_; }
  void MarksFollowSelection(const TSegment& s, bool selected) override {
    marksFollowed.push_back({&s, selected});
  }
  TSegment* FindSegmentById(int32_t id) override {
    for (auto& [sid, seg] : segments)
      if (sid == id) return seg;
    return nullptr;
  }
  // Page pixel, read from the panel image.
  platform::TColor pixel(int x, int y) const {
    return panel.image().pixel(x + origin_.x, y + origin_.y);
  }

  // Renders what is pending, then checks that the panel shows what a repaint of everything
  // gives; a failure names the first pixel that differs.
  ::testing::AssertionResult ShowsFreshPage() {
    panel.render();
    const platform::Bitmap shown = panel.image();
    panel.invalidateAll();
    panel.render();
    const platform::Bitmap& fresh = panel.image();
    for (int y = 0; y < fresh.height(); ++y)
      for (int x = 0; x < fresh.width(); ++x)
        if (shown.pixel(x, y) != fresh.pixel(x, y))
          return ::testing::AssertionFailure()
                 << "panel pixel " << x << "," << y << " shows " << shown.pixel(x, y)
                 << ", a fresh paint gives " << fresh.pixel(x, y) << " (0x00BBGGRR, decimal)";
    return ::testing::AssertionSuccess();
  }

  mutable platform::Surface panel;
  std::vector<std::pair<const TSegment*, bool>> marksFollowed;
  std::vector<std::pair<int32_t, TSegment*>> segments;  // what FindSegmentById answers

 private:
  struct Layer : platform::Control {
    FakeHost* host = nullptr;
    void paint(platform::Canvas& c) override {
      host->canvas_.retarget(c);
      for (TObjetGraphique* o : host->painted_) o->Draw();
      host->canvas_.retarget(host->window_);
    }
  };

  platform::TPoint origin_;
  platform::Canvas window_;  // the window canvas: drawing outside a render
  platform::Canvas canvas_;  // what objects draw on
  std::vector<TObjetGraphique*> painted_;
  Layer layer_;
};
