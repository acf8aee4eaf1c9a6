// Printing the benchmark page (five layers of 2,000 mixed objects) into a PDF file as the print
// command does, vectors at 1200 dpi, against rendering the same page at 96 ppi into a PNG file
// as zeridaz-doc does: paint on a bitmap, encode, write.
//
// Peak memory is that of the document tool doing each job on the saved page, one process per
// job (its maximum resident size), beside the tool only reading the page.
// The summary prints the times, pdf/png, and the peaks in MiB.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchCollector.h"
#include "BenchPage.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Printer.h"
#include "platform/Streams.h"
#include "sheet/layers/uImpression.h"
#include "sheet/layers/uPages.h"
#include "sheet/layers/uSauve.h"

extern char** environ;

namespace {

using bench::kPageHeight;
using bench::kPageWidth;

bench::LayeredPage& ThePage() {
  static bench::LayeredPage page;
  return page;
}

// Files go to a private folder, removed at exit.
const std::string& Folder() {
  static const std::string folder = [] {
    std::string t = (std::filesystem::temp_directory_path() / "bench_print.XXXXXX").string();
    if (!mkdtemp(t.data())) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    return t;
  }();
  return folder;
}

void PrintPdf(benchmark::State& state) {
  TPage& first = ThePage().first();
  const std::string out = Folder() + "/page.pdf";
  for (auto _ : state) {
    const auto printer = platform::pdfFilePrinter(out);
    PrintPage(*printer, &first, nullptr, false, 96);
  }
  state.counters["pdf_bytes"] = double(std::filesystem::file_size(out));
}

// What `zeridaz-doc render FILE OUT.png` does once the document is read.
void RenderPng(benchmark::State& state) {
  TPage& first = ThePage().first();
  const std::string out = Folder() + "/page.png";
  for (auto _ : state) {
    platform::Bitmap page(kPageWidth, kPageHeight, platform::clWhite);
    platform::Canvas canvas(page);
    first.PaintTo(canvas, 1.0);
    QImage img(kPageWidth, kPageHeight, QImage::Format_RGB32);
    for (int y = 0; y < kPageHeight; ++y)
      std::copy_n(page.scanLine(y), kPageWidth, reinterpret_cast<uint32_t*>(img.scanLine(y)));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!img.save(&buffer, "PNG")) {
      state.SkipWithError("PNG");
      break;
    }
    platform::SaveFile file(out);
    file.writeBytes(png.constData(), uint64_t(png.size()));
    file.commit();
  }
  state.counters["png_bytes"] = double(std::filesystem::file_size(out));
}

// The tool's peak resident size for one command, in MiB, as /usr/bin/time reports it;
// negative when it could not be measured. Not through wait4 here: a child spawned from this
// process carries this process's own peak across exec.
double ToolPeakMiB(const std::vector<std::string>& args) {
  const std::string report = Folder() + "/peak.txt";
  std::vector<std::string> words = {"/usr/bin/time", "-f", "%M", "-o", report, ZERIDAZ_DOC};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  std::FILE* f = std::fopen(report.c_str(), "r");
  if (!f) return -1;
  long kib = -1;
  if (std::fscanf(f, "%ld", &kib) != 1) kib = -1;
  std::fclose(f);
  return kib < 0 ? -1 : double(kib) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const std::string document = Folder() + "/page.blc";
  {
    platform::SaveFile file(document);
    WriteBlockFile(file, ThePage().first(), TBlockDocument{});
    file.commit();
  }

  benchmark::RegisterBenchmark("Print/pdf", PrintPdf)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Render/png96", RenderPng)->Unit(benchmark::kMillisecond);
  // Other programs share the machine: repetitions interleaved at random give both jobs the
  // same conditions, and the medians are compared. Options given on the command line win.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=9",
              interleaving = "--benchmark_enable_random_interleaving=true",
              aggregates = "--benchmark_report_aggregates_only=true";
  args.insert(args.begin() + 1, {repetitions.data(), interleaving.data(), aggregates.data()});
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  bench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  const double pdf = collector.median("Print/pdf"), png = collector.median("Render/png96");
  std::printf("\n%d layers x %d objects\n", bench::kLayers, bench::kObjectsPerLayer);
  if (pdf > 0 && png > 0)
    std::printf("time  pdf %.1f ms, png %.1f ms: pdf/png %.3f (target <= 1.0: %s)\n", pdf, png,
                pdf / png, pdf / png <= 1.0 ? "met" : "missed");
  const double readOnly = ToolPeakMiB({"check", document});
  const double pdfPeak = ToolPeakMiB({"render", document, Folder() + "/tool.pdf"});
  const double pngPeak = ToolPeakMiB({"render", document, Folder() + "/tool.png"});
  std::printf(
      "peak  zeridaz-doc check %.1f MiB, render pdf %.1f MiB (target <= 60: %s), "
      "render png %.1f MiB\n",
      readOnly, pdfPeak, pdfPeak > 0 && pdfPeak <= 60 ? "met" : "missed", pngPeak);
  benchmark::Shutdown();

  std::error_code ec;
  std::filesystem::remove_all(Folder(), ec);
  return 0;
}
