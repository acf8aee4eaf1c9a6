// The page on paper through the same path as the print command, into PDF files read back
// with poppler: true size in both orientations at any resolution, vectors rather than a
// picture, backgrounds and image mode, failures.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "platform/Printer.h"
#include "platform/Surface.h"
#include "sheet/layers/uImpression.h"
#include "sheet/layers/uPages.h"
#include "sheet/overlays/UGrille.h"
#include "tests/support/PdfBack.h"

using platform::Bitmap;
using platform::TPoint;

namespace {

constexpr int kPpi = 96;
constexpr int kBackDpi = 254;  // read back at 254 dpi, a pixel is a tenth of a millimetre

struct Printing : ::testing::Test {
  QTemporaryDir dir;
  std::unique_ptr<platform::Surface> panel;
  TPage* first = nullptr;

  void SetUp() override {
    if (!pdfback::available()) GTEST_SKIP() << "poppler-utils is not installed";
  }
  void TearDown() override {
    if (first) first->freeAll();
  }
  void makePage(bool landscape) {
    if (first) first->freeAll();
    const TPageSize size = PageSizeFor(landscape ? 1 : 0, kPpi);
    panel = std::make_unique<platform::Surface>(size.width, size.height, platform::clWhite);
    first = TPage::Create(nullptr, panel.get());
    first->SetBounds(0, 0, size.width, size.height);
    first->ActivateOnly(0);
  }
  static void addSegment(TPage& layer, TPoint a, TPoint b) {
    layer.Segments.push_back(std::make_unique<TSegment>(1, layer, 2, a, b));
    layer.Segments.back()->color = platform::clBlack;
  }
  QString path(const char* name) { return dir.filePath(name); }
  // Prints into `name` and reads the page back.
  QImage printed(const char* name, bool landscape, const Bitmap* paper = nullptr, int dpi = 1200) {
    const auto printer = platform::pdfFilePrinter(path(name).toStdString(), dpi);
    PrintPage(*printer, first, paper, landscape, kPpi);
    return pdfback::render(path(name), kBackDpi, path(name) + "-back");
  }
  // Page pixels to read-back pixels.
  static int back(double pagePixels) { return int(pagePixels * kBackDpi / kPpi); }
};

TEST_F(Printing, TenCentimetresPrintAsTenCentimetresAtAnyResolution) {
  struct Case {
    bool landscape;
    int dpi;
  };
  for (const Case c : {Case{false, 1200}, Case{true, 1200}, Case{false, 300}, Case{true, 600}}) {
    SCOPED_TRACE(std::string(c.landscape ? "landscape " : "portrait ") + std::to_string(c.dpi));
    makePage(c.landscape);
    // 378 page pixels at 96 ppi are 100.01 mm, across and down.
    addSegment(*first, {100, 200}, {478, 200});
    addSegment(*first, {600, 100}, {600, 478});
    const QImage img = printed("true.pdf", c.landscape, nullptr, c.dpi);
    ASSERT_FALSE(img.isNull());
    // The paper is A4 (Qt rounds it to whole points: 595 x 842).
    EXPECT_NEAR(img.width(), c.landscape ? 2970 : 2100, 3);
    EXPECT_NEAR(img.height(), c.landscape ? 2100 : 2970, 3);

    const auto across = pdfback::longestDarkRun(img, back(200) - 10, back(200) + 10);
    EXPECT_NEAR(across.second, 1000, 5);      // ± 0.5 mm
    EXPECT_NEAR(across.first, back(100), 5);  // from 26.5 mm
    const auto down = pdfback::longestDarkColumnRun(img, back(600) - 10, back(600) + 10);
    EXPECT_NEAR(down.second, 1000, 5);
    EXPECT_NEAR(down.first, back(100), 5);
  }
}

TEST_F(Printing, DrawingsPrintAsVectorsAndPicturesOnlyAsThemselves) {
  makePage(false);
  addSegment(*first, {100, 200}, {478, 200});
  first->Points.push_back(std::make_unique<TPointG>(TPoint{50, 50}, nullptr, *first, 2));
  first->Arcs.push_back(std::make_unique<TArc>(1, *first, 2, TPoint{-1, 0}, TPoint{350, 400},
                                               TPoint{300, 400}, true));
  auto curve = std::make_unique<TCourbeLibre>(TPoint{100, 600}, *first, platform::clBlack, 3);
  for (int i = 1; i < 40; ++i) curve->AddPoint({100 + 5 * i, 600 + (i % 7)});
  first->Curves.push_back(std::move(curve));
  platform::Font font;
  font.color = platform::clBlack;
  font.size = 12;
  first->Labels.push_back(std::make_unique<TLibelle>(TPoint{300, 700}, *first, font, "Bonjour"));

  const QImage img = printed("vector.pdf", false);
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(pdfback::imageCount(path("vector.pdf")), 0);
  QFile f(path("vector.pdf"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("/FontFile2"));  // the label's glyphs, embedded
  // The label's text is on the paper where the page has it.
  int ink = 0;
  for (int y = back(700); y < back(716); ++y)
    for (int x = back(300); x < back(360); ++x) ink += pdfback::dark(img.pixel(x, y));
  EXPECT_GT(ink, 200);

  // A background picture is the file's only picture.
  first->Background = std::make_unique<Bitmap>(40, 30, platform::clWhite);
  printed("background.pdf", false);
  EXPECT_EQ(pdfback::imageCount(path("background.pdf")), 1);
}

TEST_F(Printing, WhiteOfABackgroundLetsLowerLayersShowThrough) {
  makePage(false);
  addSegment(*first, {100, 200}, {478, 200});
  first->AddLayer();
  TPage& upper = *first->Next;
  upper.Background = std::make_unique<Bitmap>(400, 300, platform::clWhite);
  for (int y = 100; y < 150; ++y)
    for (int x = 250; x < 300; ++x) upper.Background->setPixel(x, y, platform::clBlack);
  upper.BackgroundLeft = 50;
  upper.BackgroundTop = 150;
  addSegment(upper, {100, 420}, {478, 420});

  const QImage img = printed("layers.pdf", false);
  ASSERT_FALSE(img.isNull());
  // The lower segment under the picture's white, the picture's black, the upper segment.
  EXPECT_NEAR(pdfback::longestDarkRun(img, back(200) - 10, back(200) + 10).second, 1000, 5);
  EXPECT_TRUE(pdfback::dark(img.pixel(back(50 + 275), back(150 + 125))));
  EXPECT_FALSE(pdfback::dark(img.pixel(back(50 + 200), back(150 + 125))));
  EXPECT_NEAR(pdfback::longestDarkRun(img, back(420) - 10, back(420) + 10).second, 1000, 5);
}

TEST_F(Printing, ImageModePrintsThePaperPictureAtTheTrueSizeOfThePage) {
  for (const bool landscape : {false, true}) {
    SCOPED_TRACE(landscape ? "landscape" : "portrait");
    makePage(landscape);
    addSegment(*first, {100, 500}, {478, 500});  // not in the picture: not printed
    const TPageSize size = PageSizeFor(landscape ? 1 : 0, kPpi);
    Bitmap paper(size.width, size.height, platform::clWhite);
    for (int y = 199; y <= 201; ++y)
      for (int x = 100; x < 478; ++x) paper.setPixel(x, y, platform::clBlack);
    const QImage img = printed("paper.pdf", landscape, &paper);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(pdfback::imageCount(path("paper.pdf")), 1);
    const auto bar = pdfback::longestDarkRun(img, back(200) - 10, back(200) + 10);
    EXPECT_NEAR(bar.second, 1000, 5);
    EXPECT_NEAR(bar.first, back(100), 5);
    EXPECT_EQ(pdfback::longestDarkRun(img, back(500) - 10, back(500) + 10).second, 0);
  }
}

TEST_F(Printing, AFileThatCannotBeWrittenEndsWithAMessageAndChangesNothing) {
  makePage(false);
  addSegment(*first, {100, 200}, {478, 200});
  const std::string missing = path("no-such-folder/page.pdf").toStdString();
  try {
    const auto printer = platform::pdfFilePrinter(missing);
    PrintPage(*printer, first, nullptr, false, kPpi);
    ADD_FAILURE() << "printed into a folder that does not exist";
  } catch (const platform::PrintError& e) {
    EXPECT_EQ(std::string(e.what()), "Impossible d'écrire le fichier « " + missing + " » !");
  }

  // A job that never ends leaves the file that was there as it was.
  QFile old(path("old.pdf"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("former");
  old.close();
  {
    const auto printer = platform::pdfFilePrinter(path("old.pdf").toStdString());
    first->PaintTo(printer->begin(), 12.5);
  }
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "former");
}

TEST(PrintScale, IsPrinterPixelsPerPagePixel) {
  EXPECT_DOUBLE_EQ(PrintScale(1200, 96), 12.5);
  EXPECT_DOUBLE_EQ(PrintScale(600, 96), 6.25);
  EXPECT_DOUBLE_EQ(PrintScale(300, 120), 2.5);
  EXPECT_DOUBLE_EQ(PrintScale(96, 96), 1.0);
}

}  // namespace
