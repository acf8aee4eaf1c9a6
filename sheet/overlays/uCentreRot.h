#pragma once
// The rotation-centre marker: a circle crossed by its diagonals on the work area, shown while
// the layer transformation mode is "Rotation". A drag of the selection then turns it about
// the marker's centre. The pupil moves the marker by dragging it.
#include "platform/Surface.h"
#include "platform/Types.h"

class TCentreRot : public platform::Control {
 public:
  static constexpr int kSize = 50;

  // On `panel`, at (20, 60), hidden.
  explicit TCentreRot(platform::Surface* panel);

  void paint(platform::Canvas& canvas) override;
  // Keeps the grab point and starts dragging the marker at once (no threshold).
  void mouseDown(const platform::MouseEvent& e) override;
  // Over itself the marker follows the pointer by the offset from the grab point.
  void dragOver(Control* source, int x, int y, platform::DragState state, bool& accept) override;
  // The work area's drag-over: (x, y) in the panel's coordinates; the grab point stays under it.
  void FollowPointer(int x, int y);
  // Its centre in the panel's coordinates.
  platform::TPoint Centre() const { return {left() + width() / 2, top() + height() / 2}; }

  int32_t GrabX = 0;
  int32_t GrabY = 0;
};
