#pragma once
// The system clipboard's picture: what the platform's bitmap format carries on Windows.
#include <optional>

#include "Bitmap.h"

namespace platform {

// Puts the bitmap on the clipboard as an image, replacing what it held.
void setClipboardBitmap(const Bitmap& bitmap);
// Whether the clipboard holds an image (a screenshot, a picture copied from a browser), without
// decoding it.
bool clipboardHasBitmap();
// The clipboard's image, if it holds one, as a 32-bit RGB bitmap.
std::optional<Bitmap> clipboardBitmap();

}  // namespace platform
