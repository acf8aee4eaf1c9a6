/*
 * Picks a picture's format from its first bytes, falling back to the extension, then hands the
 * bytes to one decoder. BMP and PNG are decoded here: each checks the dimensions with
 * CheckPictureSize before the pixels are built. DecodePicture turns any plain StreamError from a
 * decoder into a PictureError naming the file and format. LoadPicture caps the file size before
 * reading the whole file into memory.
 */
#include "UImages.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/ImageFile.h"

// "Tous (*)" lets any file be picked; its content then decides the format. The ".dib" extension is
// accepted by formatOfExtension but not listed here.
const char* const kBackgroundFilter =
    "Images (*.bmp *.pcx *.jpg *.jpeg *.png *.wmf);;PCX Image (*.pcx);;"
    "Fichier image JPEG (*.jpg *.jpeg);;Bitmaps (*.bmp);;Images PNG (*.png);;"
    "Métafichiers (*.wmf);;Tous (*)";
const char* const kBackgroundDialogTitle = "Image de fond";

namespace {

// A file much larger than the largest picture is not read at all: even a 24-bit PCX whose
// runs all fail to compress stays within this.
constexpr uint64_t kMaxFileBytes = uint64_t(256) << 20;

std::string quoted(const std::string& path) {
  return "« " + path + " »";
}

// A shorter input never matches, so nothing past its end is compared.
bool startsWith(std::span<const uint8_t> bytes, std::initializer_list<uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// Little-endian: the bytes 0x00, 0x03 give 0x0300. The caller must ensure at + 1 is within the
// span.
uint16_t u16At(std::span<const uint8_t> b, size_t at) {
  return uint16_t(b[at] | (b[at + 1] << 8));
}

// A standard metafile header: type 1 or 2, nine words, version 1.0 or 3.0.
bool isWmfHeader(std::span<const uint8_t> b) {
  // Eighteen bytes are the nine 16-bit words that the words == 9 test expects.
  if (b.size() < 18) return false;
  const uint16_t type = u16At(b, 0), words = u16At(b, 2), version = u16At(b, 4);
  return (type == 1 || type == 2) && words == 9 && (version == 0x0100 || version == 0x0300);
}

// Manufacturer 10, a known version (0 to 5), encoding 0 or 1 (the reader refuses 0).
bool isPcxHeader(std::span<const uint8_t> b) {
  // Only three loose byte tests, so this is tried after every stronger signature.
  return b.size() >= 3 && b[0] == 10 && b[1] <= 5 && b[2] <= 1;
}

PictureFormat formatOfExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a directory: "/a.b/picture" gives Unknown.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return PictureFormat::Unknown;
  }
  std::string ext = path.substr(dot + 1);
  // Passed through unsigned char because tolower on a negative char is undefined.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (ext == "bmp" || ext == "dib") return PictureFormat::Bmp;
  if (ext == "pcx") return PictureFormat::Pcx;
  if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif") return PictureFormat::Jpeg;
  if (ext == "png") return PictureFormat::Png;
  if (ext == "wmf") return PictureFormat::Wmf;
  return PictureFormat::Unknown;
}

const char* formatName(PictureFormat f) {
  switch (f) {
    case PictureFormat::Bmp:
      return "BMP";
    case PictureFormat::Pcx:
      return "PCX";
    case PictureFormat::Jpeg:
      return "JPEG";
    case PictureFormat::Png:
      return "PNG";
    case PictureFormat::Wmf:
      return "WMF";
    case PictureFormat::Unknown:
      break;
  }
  // Unknown never throws inside DecodePicture's switch, so this empty name never reaches a
  // message.
  return "";
}

// The platform's BMP reader, once the size is known to be within the limits.
platform::Bitmap decodeBmp(std::span<const uint8_t> bytes, const std::string& path) {
  constexpr size_t kFileHeader = 14;
  platform::MemoryStream header(std::vector<uint8_t>(
      bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), kFileHeader + 16)));
  header.seek(kFileHeader);
  const uint32_t headerSize = header.readU32();
  int64_t w, h;
  // A 12-byte header carries unsigned 16-bit sides. Larger headers carry signed 32-bit sides,
  // where a negative height marks rows stored top-down.
  if (headerSize == 12) {
    w = header.readU16();
    h = header.readU16();
  } else {
    w = header.readI32();
    h = header.readI32();
    if (h < 0) h = -h;
  }
  if (w <= 0 || h <= 0) throw platform::StreamError("dimensions nulles");
  CheckPictureSize(w, h, path);

  // Reading the header needed at least 22 bytes, so bytes 2 to 5 exist.
  std::vector<uint8_t> file(bytes.begin(), bytes.end());
  // Some writers leave the file-size field at zero: the file's own size stands for it. A
  // larger value than the file is a file cut short, which the reader refuses.
  const uint32_t declared = uint32_t(file[2]) | (uint32_t(file[3]) << 8) |
                            (uint32_t(file[4]) << 16) | (uint32_t(file[5]) << 24);
  // A 1,000-byte file whose field is 0 gets 1,000 written there, least significant byte first.
  if (declared == 0 && file.size() <= UINT32_MAX) {
    const uint32_t n = uint32_t(file.size());
    for (int i = 0; i < 4; ++i) file[2 + i] = uint8_t(n >> (8 * i));
  }
  platform::MemoryStream s(std::move(file));
  return platform::readBitmap(s);
}

platform::Bitmap decodePngPicture(std::span<const uint8_t> bytes, const std::string& path) {
  // The callback gets the dimensions from the header; throwing from it stops the decode.
  return platform::decodePng(bytes, [&path](int64_t w, int64_t h) {
    if (w <= 0 || h <= 0) throw platform::StreamError("dimensions nulles");
    CheckPictureSize(w, h, path);
  });
}

}  // namespace

PictureFormat PictureFormatOf(std::span<const uint8_t> b, const std::string& path) {
  // Longer signatures are tested first; PCX, with only three loose bytes, comes last.
  if (startsWith(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return PictureFormat::Png;
  if (startsWith(b, {0xFF, 0xD8, 0xFF})) return PictureFormat::Jpeg;
  if (startsWith(b, {'B', 'M'})) return PictureFormat::Bmp;
  if (startsWith(b, {0xD7, 0xCD, 0xC6, 0x9A}) || isWmfHeader(b)) return PictureFormat::Wmf;
  if (isPcxHeader(b)) return PictureFormat::Pcx;
  return formatOfExtension(path);
}

void CheckPictureSize(int64_t w, int64_t h, const std::string& path) {
  // The && stops before the product when a side is too long, so it cannot overflow: at most 16384
  // × 16384 × 4. 4096 × 4096 × 4 is exactly 64 MiB and passes.
  if (w <= kMaxPictureSide && h <= kMaxPictureSide && w * h * 4 <= kMaxPictureBytes) return;
  throw PictureError("L'image " + quoted(path) + " est trop grande (" + std::to_string(w) + " × " +
                     std::to_string(h) +
                     " pixels) : ce programme lit les images d'au plus 16 384 pixels de côté "
                     "et 64 Mio en mémoire.");
}

platform::Bitmap DecodePicture(std::span<const uint8_t> bytes, const std::string& path) {
  if (bytes.empty()) throw PictureError("Le fichier " + quoted(path) + " est vide.");
  const PictureFormat format = PictureFormatOf(bytes, path);
  try {
    switch (format) {
      case PictureFormat::Bmp:
        return decodeBmp(bytes, path);
      case PictureFormat::Pcx:
        return DecodePcx(bytes, path);
      case PictureFormat::Jpeg:
        return DecodeJpeg(bytes, path);
      case PictureFormat::Png:
        return decodePngPicture(bytes, path);
      case PictureFormat::Wmf:
        return DecodeWmf(bytes, path);
      case PictureFormat::Unknown:
        break;
    }
  } catch (const PictureError&) {
    // A PictureError is itself a StreamError; without this clause the next one would wrap it a
    // second time.
    throw;
  } catch (const platform::StreamError& e) {
    throw PictureError("Le fichier " + quoted(path) + " est une image " + formatName(format) +
                       " tronquée ou endommagée (" + e.what() + ").");
  }
  // Reached only by Unknown, which breaks out of the switch.
  throw PictureError("Le fichier " + quoted(path) +
                     " n'est pas une image que ce programme sait lire (BMP, PCX, JPEG, PNG ou "
                     "WMF).");
}

platform::Bitmap LoadPicture(const std::string& path) {
  platform::FileStream file(path, platform::FileStream::Mode::Read);
  // Checked before the vector is allocated, which also keeps the size_t conversion below within
  // range.
  if (file.size() > kMaxFileBytes) {
    throw PictureError("Le fichier " + quoted(path) +
                       " est trop volumineux pour être une image que ce programme lit.");
  }
  std::vector<uint8_t> bytes(size_t(file.size()));
  file.readBytes(bytes.data(), bytes.size());
  return DecodePicture(bytes, path);
}
