/*
 * Drives pointer work on the page. A press either places the text entry, or commits it and
 * prepares a drag when the first layer grabs a background picture or already has a selection. The
 * first left-only move then takes the origin and starts a rotation when a rotation centre is
 * shown; later moves turn or shift the selection. The release journals a finished move or
 * hit-selects on a plain click. prepared_, placedText_, moving_, rotating_ and dragOrigin_ carry
 * this sequence and are reset at both press and release.
 */
#include "uPointer.h"

#include <cmath>

#include "sheet/layers/uChangeRecorder.h"
#include "sheet/layers/uJournal.h"
#include "sheet/layers/uPages.h"
#include "sheet/layers/uSettings.h"
#include "sheet/objects/ucalcul.h"

namespace jk = journal_kind;

void TPointerWork::record(uint8_t kind) {
  RecordOnActiveLayer(sheet_.firstLayer(), kind);
}

void TPointerWork::FormMouseDown(platform::MouseButton, platform::ShiftState, int32_t x,
                                 int32_t y) {
  placedText_ = false;
  if (sheet_.textPlacing()) {
    sheet_.placeText({x, y});
    placedText_ = true;
    return;
  }
  sheet_.commitText(true);
  prepared_ = false;
  dragOrigin_.reset();
  moving_ = false;
  rotating_ = false;
  TPage* first = sheet_.firstLayer();
  if (!first) return;
  if (first->GrabBackground(x, y) || first->HasSelection()) {
    prepared_ = true;
    if (sheet_.layersMode() && DragDropEnabled) sheet_.setCursor(-1);
    referenceAngle_ = 0;
  }
}

void TPointerWork::FormMouseMove(platform::ShiftState s, int32_t x, int32_t y) {
  const bool leftOnly = s.left && !s.right && !s.middle && !s.shift && !s.ctrl && !s.alt;
  if (!leftOnly || !DragDropEnabled || !prepared_) return;
  TPage* first = sheet_.firstLayer();
  if (!first) return;
  if (!dragOrigin_) {
    dragOrigin_ = platform::TPoint{x, y};
    if (const std::optional<platform::TPoint> c = sheet_.rotationCentre()) {
      rotating_ = true;
      centre_ = *c;
      first->BeginRotation();
      referenceAngle_ = AngleOf(x - centre_.x, y - centre_.y);
    }
    return;
  }
  // The snapshot before the change is taken at the first step that changes something, so a
  // click with a tremor leaves no undo step that undoes nothing.
  if (!moving_) record(jk::BeforeChange);
  moving_ = true;
  if (rotating_) {
    // Measured from the reference angle taken at drag start rather than from the last step, so
    // 0.52 rad at start and 1.31 rad now turn by 0.79; a move instead uses per-step offsets.
    const double a = AngleOf(x - centre_.x, y - centre_.y) - referenceAngle_;
    first->RotateSelection(centre_.x, centre_.y, std::cos(a), std::sin(a));
  } else {
    first->MoveSelection(x - dragOrigin_->x, y - dragOrigin_->y);
    dragOrigin_ = platform::TPoint{x, y};
  }
}

void TPointerWork::FormMouseUp(platform::ShiftState s, int32_t x, int32_t y) {
  sheet_.setCursor(0);
  sheet_.endTextPlacing();
  TPage* first = sheet_.firstLayer();
  if (moving_) {
    moving_ = false;
    if (first) first->EndMove();
    record(jk::AfterChange);
  } else if (first && !placedText_) {
    int32_t group = 0;
    first->HitSelect(x, y, s.shift, group);
    // HitSelect reports the hit object's group through its last argument; a positive group extends
    // the selection to the whole group.
    if (group > 0) first->SelectGroup(group);
  }
  prepared_ = false;
  placedText_ = false;
  dragOrigin_.reset();
  rotating_ = false;
  sheet_.changed();
}

bool TPointerWork::MoveSelectionBy(int32_t dx, int32_t dy) {
  TPage* first = sheet_.firstLayer();
  if (!first || !DragDropEnabled || Dragging() || sheet_.textEntryOpen()) return false;
  if (!first->HasSelection()) return false;
  RecordedChange(*first->ActiveLayer(), [&] {
    first->MoveSelection(dx, dy);
    first->EndMove();
  });
  sheet_.changed();
  return true;
}
