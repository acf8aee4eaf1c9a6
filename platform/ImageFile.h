#pragma once
// Pictures that Qt's image readers decode (PNG): what the model cannot read itself.
#include <cstdint>
#include <functional>
#include <span>

#include "Bitmap.h"

namespace platform {

// Told the pixel size an image's header announces, before any pixel is decoded; raises to
// refuse the image.
using ImageSizeCheck = std::function<void(int64_t width, int64_t height)>;

// A bitmap whose pixels are left as the allocator gives them, for decoders that write every
// one: a picture of tens of megabytes is not filled once for nothing. Empty when the memory
// cannot be had.
Bitmap unfilledBitmap(int width, int height);

// A PNG image held in memory, as a 32-bit RGB bitmap; transparent parts are laid on white.
// Raises StreamError (in French) when the data is not a whole, readable PNG image.
Bitmap decodePng(std::span<const uint8_t> bytes, const ImageSizeCheck& check);

}  // namespace platform
