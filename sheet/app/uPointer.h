#pragma once
// Pointer and keyboard work on the page in layers mode: selecting by click, Shift-click and
// group, dragging or turning the selection, the arrow keys, and placing the text entry.
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/Surface.h"
#include "platform/Types.h"

class TPage;

class TPointerWork {
 public:
  struct Sheet {
    std::function<TPage*()> firstLayer;
    // The text tool: whether the next press places the entry, placing it (page point),
    // ending the entry (commit flag), and clearing the text cursor at the release.
    std::function<bool()> textPlacing;
    std::function<void(platform::TPoint)> placeText;
    std::function<void(bool)> commitText;
    std::function<void()> endTextPlacing;
    std::function<bool()> textEntryOpen;
    // The rotation-centre marker's centre in page coordinates, when it is shown.
    std::function<std::optional<platform::TPoint>()> rotationCentre;
    // Screen cursor number (-1: none while dragging; 0: the default).
    std::function<void(int)> setCursor;
    std::function<bool()> layersMode;
    // After every change that can alter the menus and buttons.
    std::function<void()> changed;
  };

  explicit TPointerWork(Sheet sheet) : sheet_(std::move(sheet)) {}

  // (x, y) in page coordinates.
  void FormMouseDown(platform::MouseButton button, platform::ShiftState shift, int32_t x,
                     int32_t y);
  void FormMouseMove(platform::ShiftState shift, int32_t x, int32_t y);
  void FormMouseUp(platform::ShiftState shift, int32_t x, int32_t y);
  // Arrow keys: the selection moves by (dx, dy), one undo step. False when nothing moved
  // (no selection, dragging off, a text entry open), so the key can go elsewhere.
  bool MoveSelectionBy(int32_t dx, int32_t dy);

  bool Dragging() const { return dragOrigin_.has_value(); }
  bool Moving() const { return moving_; }

 private:
  void record(uint8_t kind);

  Sheet sheet_;
  // A press on a selection or a grabbed picture prepares a drag; the first step takes the
  // origin. An optional, not (-1, -1): a drag may pass through any page point.
  bool prepared_ = false;
  // The press placed the text entry: its release selects nothing.
  bool placedText_ = false;
  std::optional<platform::TPoint> dragOrigin_;
  bool moving_ = false;
  bool rotating_ = false;
  platform::TPoint centre_;
  double referenceAngle_ = 0;
};
