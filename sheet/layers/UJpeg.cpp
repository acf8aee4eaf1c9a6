// JPEG pictures through libjpeg, in its slow, best-quality mode (integer DCT, fancy
// upsampling), decoded straight into the bitmap's rows.
//
// libjpeg reports errors through a callback that must not return. It leaves by longjmp to
// the one function below that calls setjmp; everything with a destructor lives in the
// caller's frame, so the jump skips none.
#include <csetjmp>
#include <cstdio>
#include <vector>

// clang-format off: jpeglib.h needs the declarations of stdio.h first.
#include <jerror.h>
#include <jpeglib.h>
// clang-format on

#include "UImages.h"
#include "platform/Colour.h"
#include "platform/ImageFile.h"

namespace {

// A progressive file may hold any number of scans, each a pass over the whole picture; past
// this many the file is refused rather than decoded for minutes.
constexpr int kMaxScans = 256;
// Our own reason for leaving, beside libjpeg's message codes.
constexpr int kTooManyScans = -1;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  int code = 0;
};

[[noreturn]] void leave(j_common_ptr c, int code) {
  auto* e = reinterpret_cast<ErrorManager*>(c->err);
  e->code = code;
  std::longjmp(e->jump, 1);
}

void onError(j_common_ptr c) {
  leave(c, c->err->msg_code);
}

// Warnings about damaged data end the decoding as errors do: a picture with grey bands
// where the data was lost is not what the user chose.
void onMessage(j_common_ptr c, int level) {
  if (level >= 0) return;  // trace messages
  switch (c->err->msg_code) {
    case JWRN_JFIF_MAJOR:
    case JWRN_ADOBE_XFORM:
      return;  // harmless: the picture is whole
    default:
      leave(c, c->err->msg_code);
  }
}

void onProgress(j_common_ptr c) {
  if (reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > kMaxScans) leave(c, kTooManyScans);
}

enum class Outcome { Done, Failed, TooLarge };

// Everything the decoding needs that has a destructor or outlives a jump.
struct Job {
  jpeg_decompress_struct cinfo{};
  ErrorManager error;
  jpeg_progress_mgr progress{};
  bool created = false;
  int64_t width = 0, height = 0;
  platform::Bitmap bitmap;
  std::vector<JSAMPROW> rows;
  std::vector<JSAMPLE> cmyk;  // one row of four-channel samples, turned into RGB here
  bool inverted = false;      // Adobe's CMYK stores 255 for no ink

  ~Job() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }

  // Within the limits: the bitmap and its row pointers. Called between libjpeg calls, so
  // nothing here is jumped over.
  bool allocate(JDIMENSION w, JDIMENSION h) {
    width = w;
    height = h;
    if (w == 0 || h == 0 || int64_t(w) > kMaxPictureSide || int64_t(h) > kMaxPictureSide ||
        int64_t(w) * h * 4 > kMaxPictureBytes) {
      return false;
    }
    // libjpeg writes every pixel.
    bitmap = platform::unfilledBitmap(int(w), int(h));
    if (bitmap.isEmpty()) return false;
    rows.resize(h);
    for (JDIMENSION y = 0; y < h; ++y)
      rows[y] = reinterpret_cast<JSAMPROW>(bitmap.scanLine(int(y)));
    return true;
  }

  void cmykRow(JDIMENSION y) {
    uint32_t* px = bitmap.scanLine(int(y));
    for (int64_t x = 0; x < width; ++x) {
      const JSAMPLE* s = &cmyk[size_t(x) * 4];
      auto ink = [&](JSAMPLE v) {
        const unsigned k = inverted ? s[3] : 255u - s[3];
        const unsigned c = inverted ? v : 255u - v;
        return uint8_t((c * k + 127) / 255);
      };
      px[x] = platform::toPixel(platform::rgb(ink(s[0]), ink(s[1]), ink(s[2])));
    }
  }
};

Outcome run(Job& job, const unsigned char* data, unsigned long size) {
  j_decompress_ptr cinfo = &job.cinfo;
  cinfo->err = jpeg_std_error(&job.error.pub);
  job.error.pub.error_exit = onError;
  job.error.pub.emit_message = onMessage;
  if (setjmp(job.error.jump)) return Outcome::Failed;

  jpeg_create_decompress(cinfo);
  job.created = true;
  job.progress.progress_monitor = onProgress;
  cinfo->progress = &job.progress;
  jpeg_mem_src(cinfo, data, size);
  jpeg_read_header(cinfo, TRUE);

  cinfo->dct_method = JDCT_ISLOW;
  cinfo->do_fancy_upsampling = TRUE;
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  // The bitmap's pixels are 0xFFRRGGBB: in memory blue, green, red, then 255.
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  job.inverted = cmyk && cinfo->saw_Adobe_marker;
  jpeg_calc_output_dimensions(cinfo);
  if (!job.allocate(cinfo->output_width, cinfo->output_height)) return Outcome::TooLarge;
  if (cmyk) job.cmyk.resize(size_t(cinfo->output_width) * 4);

  jpeg_start_decompress(cinfo);
  while (cinfo->output_scanline < cinfo->output_height) {
    const JDIMENSION y = cinfo->output_scanline;
    if (cmyk) {
      JSAMPROW row = job.cmyk.data();
      jpeg_read_scanlines(cinfo, &row, 1);
      job.cmykRow(y);
    } else {
      jpeg_read_scanlines(cinfo, job.rows.data() + y, cinfo->output_height - y);
    }
  }
  jpeg_finish_decompress(cinfo);
  return Outcome::Done;
}

std::string message(int code, const std::string& path) {
  const std::string file = "Le fichier « " + path + " »";
  switch (code) {
    case JERR_NO_SOI:
      return file + " n'est pas une image JPEG.";
    case JERR_INPUT_EMPTY:
    case JERR_INPUT_EOF:
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
      return file + " est une image JPEG tronquée.";
    case JERR_ARITH_NOTIMPL:
    case JERR_BAD_PRECISION:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_NOTIMPL:
    case JERR_CCIR601_NOTIMPL:
      return file + " est une image JPEG d'un genre que ce programme ne lit pas.";
    case kTooManyScans:
      return file + " est une image JPEG progressive de trop nombreuses passes.";
    default:
      return file + " est une image JPEG endommagée.";
  }
}

}  // namespace

platform::Bitmap DecodeJpeg(std::span<const uint8_t> bytes, const std::string& path) {
  Job job;
  switch (run(job, bytes.data(), static_cast<unsigned long>(bytes.size()))) {
    case Outcome::Done:
      return std::move(job.bitmap);
    case Outcome::TooLarge:
      if (job.width > 0 && job.height > 0) CheckPictureSize(job.width, job.height, path);
      throw PictureError("Le fichier « " + path + " » contient une image JPEG vide ou que la " +
                         "mémoire ne peut contenir.");
    case Outcome::Failed:
      break;
  }
  throw PictureError(message(job.error.code, path));
}
