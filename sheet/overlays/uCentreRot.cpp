/*
 * Draws the rotation-centre marker and moves it by dragging. A left press keeps the grab point
 * inside the marker and starts a drag. Then dragOver, with the pointer over the marker, or
 * FollowPointer, with the pointer over the work area, moves the marker so that grab point stays
 * under the pointer.
 */
#include "uCentreRot.h"

TCentreRot::TCentreRot(platform::Surface* panel) {
  setVisible(false);
  setBounds(20, 60, kSize, kSize);
  setParent(panel);
}

void TCentreRot::paint(platform::Canvas& canvas) {
  canvas.setPenMode(platform::PenMode::Copy);
  canvas.setPenColor(platform::clBlack);
  canvas.setPenWidth(1);
  canvas.setBrushStyle(platform::BrushStyle::Clear);
  canvas.ellipse(0, 0, width(), height());
  canvas.moveTo(0, 0);
  canvas.lineTo(width(), height());
  canvas.moveTo(0, height());
  canvas.lineTo(width(), 0);
}

void TCentreRot::mouseDown(const platform::MouseEvent& e) {
  if (e.button != platform::MouseButton::Left) return;
  GrabX = e.x;
  GrabY = e.y;
  beginDrag();
}

void TCentreRot::dragOver(Control* source, int x, int y, platform::DragState, bool& accept) {
  if (source != this) return;
  accept = true;
  // Here (x, y) are in the marker's own coordinates, so the pointer's offset from the grab point
  // is added to the current position. FollowPointer gets panel coordinates and places the marker
  // directly.
  setBounds(left() + x - GrabX, top() + y - GrabY, width(), height());
}

void TCentreRot::FollowPointer(int x, int y) {
  setBounds(x - GrabX, y - GrabY, width(), height());
}
