// The background picture of a layer: loaded from a file, pasted, removed.
#include "UImages.h"
#include "uPages.h"

platform::TRect TPage::backgroundRect() const {
  if (!Background) return {};
  return platform::rectXYWH(BackgroundLeft, BackgroundTop, Background->width(),
                            Background->height());
}

void TPage::LoadBackground(const std::string& path) {
  placeBackground(LoadPicture(path));
}

void TPage::PasteBackground(platform::Bitmap picture) {
  placeBackground(std::move(picture));
}

void TPage::placeBackground(platform::Bitmap picture) {
  const platform::TRect before = backgroundRect();
  // A drag under way kept the page with the old picture.
  endLift();
  BackgroundGrabbed = false;
  // Centred; C++ division truncates toward zero, as the offsets are defined.
  BackgroundLeft = (width() - picture.width()) / 2;
  BackgroundTop = (height() - picture.height()) / 2;
  Background = std::make_unique<platform::Bitmap>(std::move(picture));
  RestackLayers();
  // Erased: the picture is ANDed with what lies below, which must be painted afresh.
  invalidateRect(before.united(backgroundRect()), true);
}

void TPage::RemoveBackground() {
  if (!Background) return;
  const platform::TRect before = backgroundRect();
  endLift();
  BackgroundGrabbed = false;
  Background.reset();
  invalidateRect(before, true);
}
