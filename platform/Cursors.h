#pragma once
#include <string>
#include <vector>

class QWidget;

namespace platform {

// Cursors registered under numbers, as the screen's cursor list. `art` rows use ' ' for
// transparent, 'X' for black and 'o' for white.
void registerCursor(int number, const std::vector<std::string>& art, int hotX, int hotY);
bool hasCursor(int number);
// No pointer shown (a drag that should not be hidden under the arrow).
constexpr int kNoCursor = -1;

// 0 gives the default arrow; kNoCursor hides the pointer.
void applyCursor(QWidget& widget, int number);

}  // namespace platform
