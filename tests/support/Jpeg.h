#pragma once
// Encodes a bitmap as a baseline JFIF file with libjpeg, for fixtures made in the test.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

// clang-format off: jpeglib.h needs the declarations of stdio.h first.
#include <jpeglib.h>
// clang-format on

#include "platform/Bitmap.h"

// In memory: `w` x `h` samples of `components` bytes each in `space`, row y given by `row`;
// stored in `stored` (JCS_UNKNOWN: libjpeg's default for the input space).
inline std::vector<uint8_t> EncodeJpegRows(int w, int h, int components, J_COLOR_SPACE space,
                                           int quality, const std::function<JSAMPROW(int)>& row,
                                           J_COLOR_SPACE stored = JCS_UNKNOWN) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  // Encoding valid samples raises no error: one would be a fault of this helper.
  err.error_exit = [](j_common_ptr) { std::abort(); };
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = JDIMENSION(w);
  cinfo.image_height = JDIMENSION(h);
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  jpeg_set_defaults(&cinfo);
  if (stored != JCS_UNKNOWN) jpeg_set_colorspace(&cinfo, stored);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW r = row(int(cinfo.next_scanline));
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

// In memory; `grey` stores one channel (the pixels' blue byte, for grey pictures).
inline std::vector<uint8_t> EncodeJpeg(const platform::Bitmap& picture, int quality,
                                       bool grey = false) {
  // The bitmap's pixels are 0xFFRRGGBB: in memory blue, green, red, then 255.
  return EncodeJpegRows(
      picture.width(), picture.height(), 4, JCS_EXT_BGRX, quality,
      [&](int y) { return reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(picture.scanLine(y))); },
      grey ? JCS_GRAYSCALE : JCS_UNKNOWN);
}
