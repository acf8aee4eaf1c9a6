#pragma once
// Background pictures read from files. The format is told by the file's content; the
// extension only decides for content that no magic number names (an old PCX, a damaged
// file). Every decoder checks each length against the bytes left and the picture's size
// before allocating it, and reports a damaged file as a PictureError naming the file.
#include <cstdint>
#include <span>
#include <string>

#include "platform/Bitmap.h"
#include "platform/Streams.h"

// What() is the message shown to the user. A StreamError, so that the commands' handler for
// unreadable files shows it.
class PictureError : public platform::StreamError {
 public:
  using platform::StreamError::StreamError;
};

// The largest picture read: a side of 16,384 pixels and 64 MiB of 32-bit pixels.
inline constexpr int64_t kMaxPictureSide = 16384;
inline constexpr int64_t kMaxPictureBytes = int64_t(64) << 20;

// The open dialog's filter (Qt syntax) and title.
extern const char* const kBackgroundFilter;
extern const char* const kBackgroundDialogTitle;

enum class PictureFormat { Unknown, Bmp, Pcx, Jpeg, Png, Wmf };

// The format the content announces, else the one the extension names (case-insensitive,
// the whole extension: ".jpeg" is JPEG), else Unknown.
PictureFormat PictureFormatOf(std::span<const uint8_t> bytes, const std::string& path);

// Reads a picture file whole and decodes it. Raises PictureError (or StreamError when the
// file cannot be opened) with a message naming the file.
platform::Bitmap LoadPicture(const std::string& path);
// The same from bytes in memory; `path` names the file in messages and gives the extension.
platform::Bitmap DecodePicture(std::span<const uint8_t> bytes, const std::string& path);

// Raises PictureError unless a picture of w x h pixels is within the limits above.
void CheckPictureSize(int64_t w, int64_t h, const std::string& path);

// The decoders, from the whole file in memory. A StreamError from a bounds-checked read
// means the data ended early; DecodePicture turns it into a message naming the file.
platform::Bitmap DecodePcx(std::span<const uint8_t> bytes, const std::string& path);
platform::Bitmap DecodeJpeg(std::span<const uint8_t> bytes, const std::string& path);
platform::Bitmap DecodeWmf(std::span<const uint8_t> bytes, const std::string& path);
