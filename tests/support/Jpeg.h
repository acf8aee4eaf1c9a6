#pragma once
// Encodes a bitmap as a baseline JFIF file with libjpeg, for fixtures made in the test.
#include <cstdio>
#include <cstdlib>
#include <vector>

// clang-format off: jpeglib.h needs the declarations of stdio.h first.
#include <jpeglib.h>
// clang-format on

#include "platform/Bitmap.h"

// In memory; `grey` stores one channel (the pixels' blue byte, for grey pictures).
inline std::vector<uint8_t> EncodeJpeg(const platform::Bitmap& picture, int quality,
                                       bool grey = false) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  // Encoding a valid bitmap raises no error: one would be a fault of this helper.
  err.error_exit = [](j_common_ptr) { std::abort(); };
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = JDIMENSION(picture.width());
  cinfo.image_height = JDIMENSION(picture.height());
  // The bitmap's pixels are 0xFFRRGGBB: in memory blue, green, red, then 255.
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&cinfo);
  if (grey) jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(
        const_cast<uint32_t*>(picture.scanLine(int(cinfo.next_scanline))));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}
