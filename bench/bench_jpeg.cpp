// Loading a photograph as a layer's background picture against libjpeg decoding the same
// file. The picture is a synthetic 4,000 x 3,000 photograph (smooth shading, edges and grain)
// encoded at quality 90 into a temporary file.
//   Load/ours: LoadBackground on a layer of an A4 page (reading the file, decoding, placing),
//              then the page's repaint.
//   Load/ours_decode_only: DecodeJpeg of the bytes in memory.
//   Load/libjpeg: reading the file and libjpeg's decoding into a fresh buffer of 32-bit
//              pixels, with the same settings (integer DCT, fancy upsampling).
// Both sides must give the same pixels, or the figures would compare different work.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// clang-format off: jpeglib.h needs the declarations of stdio.h first.
#include <jpeglib.h>
// clang-format on

#include "BenchCollector.h"
#include "platform/Bitmap.h"
#include "platform/Colour.h"
#include "platform/Streams.h"
#include "platform/Surface.h"
#include "sheet/layers/UImages.h"
#include "sheet/layers/uPages.h"
#include "tests/support/Jpeg.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr int kQuality = 90;
constexpr int kPageWidth = 794, kPageHeight = 1123;

const std::string& Folder() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zk_bench_jpegXXXXXX").string();
    return std::string(::mkdtemp(pattern.data()));
  }();
  return path;
}

const std::string& PhotoPath() {
  static const std::string path = Folder() + "/photo.jpg";
  return path;
}

// Shading, a few hard edges and grain, so that the file has the mix of flat and busy blocks
// of a photograph.
platform::Bitmap Photo() {
  platform::Bitmap b(kWidth, kHeight);
  uint32_t seed = 20240611;
  for (int y = 0; y < kHeight; ++y) {
    uint32_t* row = b.scanLine(y);
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = int(seed >> 28) - 8;
      const double sx = std::sin(x / 310.0), cy = std::cos(y / 240.0);
      int r = int(128 + 90 * sx * cy), g = int(110 + 70 * std::sin((x + y) / 500.0)),
          bl = int(140 - 80 * cy);
      if ((x / 400 + y / 300) % 5 == 0) r = 230, g = 200;  // tiles with sharp borders
      auto clamp = [grain](int v) { return uint8_t(std::clamp(v + grain, 0, 255)); };
      row[x] = platform::toPixel(platform::rgb(clamp(r), clamp(g), clamp(bl)));
    }
  }
  return b;
}

const std::vector<uint8_t>& PhotoBytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> jpeg = EncodeJpeg(Photo(), kQuality);
    std::ofstream(PhotoPath(), std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    return jpeg;
  }();
  return bytes;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  platform::FileStream f(path, platform::FileStream::Mode::Read);
  std::vector<uint8_t> bytes(size_t(f.size()));
  f.readBytes(bytes.data(), bytes.size());
  return bytes;
}

// libjpeg alone: blue, green, red, 255 per pixel, as the bitmap holds them.
std::unique_ptr<uint8_t[]> LibjpegDecode(const std::vector<uint8_t>& jpeg, int& w, int& h) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  err.error_exit = [](j_common_ptr) { std::abort(); };  // the file is known to be whole
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.dct_method = JDCT_ISLOW;
  cinfo.do_fancy_upsampling = TRUE;
  cinfo.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&cinfo);
  w = int(cinfo.output_width);
  h = int(cinfo.output_height);
  const size_t stride = size_t(w) * 4;
  auto pixels = std::make_unique_for_overwrite<uint8_t[]>(stride * size_t(h));
  std::vector<JSAMPROW> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) rows[size_t(y)] = pixels.get() + stride * size_t(y);
  while (cinfo.output_scanline < cinfo.output_height)
    jpeg_read_scanlines(&cinfo, rows.data() + cinfo.output_scanline,
                        cinfo.output_height - cinfo.output_scanline);
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return pixels;
}

void LoadOurs(benchmark::State& state) {
  PhotoBytes();
  platform::Surface surface(kPageWidth, kPageHeight, platform::clWhite);
  TPage* layer = TPage::Create(nullptr, &surface);
  layer->SetBounds(0, 0, kPageWidth, kPageHeight);
  surface.render();
  for (auto _ : state) {
    layer->LoadBackground(PhotoPath());
    surface.render();
    benchmark::DoNotOptimize(surface.image().scanLine(kPageHeight / 2));
    benchmark::ClobberMemory();
  }
  layer->freeAll();
}

void DecodeOurs(benchmark::State& state) {
  const std::vector<uint8_t>& jpeg = PhotoBytes();
  for (auto _ : state) {
    platform::Bitmap b = DecodeJpeg(jpeg, "photo.jpg");
    benchmark::DoNotOptimize(b.scanLine(kHeight / 2));
    benchmark::ClobberMemory();
  }
}

void LoadLibjpeg(benchmark::State& state) {
  PhotoBytes();
  for (auto _ : state) {
    int w = 0, h = 0;
    const auto pixels = LibjpegDecode(ReadFile(PhotoPath()), w, h);
    benchmark::DoNotOptimize(pixels.get());
    benchmark::ClobberMemory();
  }
}

bool SamePixels() {
  const std::vector<uint8_t>& jpeg = PhotoBytes();
  const platform::Bitmap ours = LoadPicture(PhotoPath());
  int w = 0, h = 0;
  const auto theirs = LibjpegDecode(jpeg, w, h);
  if (ours.width() != w || ours.height() != h) return false;
  for (int y = 0; y < h; ++y)
    if (std::memcmp(ours.scanLine(y), theirs.get() + size_t(y) * size_t(w) * 4, size_t(w) * 4))
      return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!SamePixels()) {
    std::fprintf(stderr, "the loaded picture differs from libjpeg's decoding\n");
    return 1;
  }
  // Each side runs five times, the runs shuffled together, and the summary takes medians: a
  // burst of other work on the machine then weighs on both sides alike.
  using Fn = void (*)(benchmark::State&);
  const std::pair<const char*, Fn> runs[] = {{"Load/ours", LoadOurs},
                                             {"Load/ours_decode_only", DecodeOurs},
                                             {"Load/libjpeg", LoadLibjpeg}};
  for (const auto& [name, fn] : runs)
    benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Repetitions(5);
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  bench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  auto ms = [&](const char* name) { return collector.median(name); };
  const double ours = ms("Load/ours"), decode = ms("Load/ours_decode_only"),
               base = ms("Load/libjpeg");
  if (ours > 0 && base > 0) {
    std::printf("\nours/libjpeg (ms; %d x %d JPEG of %zu bytes, quality %d)\n", kWidth, kHeight,
                PhotoBytes().size(), kQuality);
    std::printf("%-28s %10s %10s %8s\n", "", "ours", "libjpeg", "ratio");
    std::printf("%-28s %10.1f %10.1f %8.3f  (target <= 1.2: %s)\n", "load + repaint vs decode",
                ours, base, ours / base, ours / base <= 1.2 ? "met" : "missed");
    if (decode > 0)
      std::printf("%-28s %10.1f %10.1f %8.3f\n", "  decoding from memory", decode, base,
                  decode / base);
  }
  benchmark::Shutdown();

  std::error_code ec;
  std::filesystem::remove_all(Folder(), ec);
  return 0;
}
