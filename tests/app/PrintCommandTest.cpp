// "Fichiers › Imprimer" in the main window, driven through its dialog as a user would print
// to a PDF file: the page comes out at its true size in the document's orientation.
#include <gtest/gtest.h>

#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "platform/Screen.h"
#include "platform/ScriptedDialogs.h"
#include "sheet/app/uZeridaz.h"
#include "tests/support/PdfBack.h"

namespace {

// Each test gets a fresh main window, a temporary directory for output files, and scripted answers
// for the print dialog and messages.
struct PrintMenu : ::testing::Test {
  QTemporaryDir dir;
  platform::ScriptedDialogs script;
  std::unique_ptr<TFZeridazKWZ> w;
  const int ppi = platform::screenPixelsPerInch();

  void SetUp() override {
    platform::setDialogs(&script);
    w = std::make_unique<TFZeridazKWZ>();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->FormActivate();
  }
  void TearDown() override {
    w.reset();
    platform::setDialogs(nullptr);
  }
  // A 10 cm segment from 2 cm, 5 cm down.
  void drawSegment() {
    TPage& layer = *w->FirstLayer();
    // Converts millimetres to screen pixels at the screen's resolution, rounded to the nearest
    // whole pixel. At 96 ppi, 20 mm gives 75.59, which rounds to 76, and 50 mm gives 188.98, which
    // rounds to 189.
    const auto px = [this](double mm) { return int(std::nearbyint(mm * ppi / 25.4)); };
    layer.Segments.push_back(std::make_unique<TSegment>(
        1, layer, 2, platform::TPoint{px(20), px(50)}, platform::TPoint{px(120), px(50)}));
    layer.Segments.back()->color = platform::clBlack;
  }
  // The user picks "print to file" in the dialog and accepts (or cancels) it.
  void answerDialog(int result, const QString& pdf) {
    // The callback runs on the opened print dialog and sends its printer's output to the given PDF
    // file. A result of 1 accepts the dialog and 0 cancels it.
    script.queueModal(result, [pdf](QDialog& d) {
      QPrinter* printer = static_cast<QPrintDialog&>(d).printer();
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(pdf);
    });
  }
};

TEST_F(PrintMenu, ImprimerComesJustBeforeQuitterWithCtrlP) {
  const QList<QAction*> items = w->Fichiers1->actions();
  const qsizetype at = items.indexOf(w->Imprimer1);
  ASSERT_GE(at, 0);
  ASSERT_LT(at + 1, items.size());
  EXPECT_EQ(items[at + 1], w->Quitter1);
  EXPECT_EQ(w->Imprimer1->text(), "&Imprimer");
  EXPECT_EQ(w->Imprimer1->shortcut(), QKeySequence("Ctrl+P"));
}

TEST_F(PrintMenu, CancellingTheDialogPrintsNothing) {
  drawSegment();
  const QString pdf = dir.filePath("cancelled.pdf");
  // The cancel answer is used up, and afterwards there is no file, no message and no undo step.
  answerDialog(0, pdf);
  w->Imprimer1->trigger();
  EXPECT_TRUE(script.allAnswersUsed());
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_TRUE(script.callsOf("message").empty());
  EXPECT_FALSE(w->Journal().CanUndo());
}

TEST_F(PrintMenu, ThePagePrintsAtItsTrueSizeInItsOrientation) {
  if (!pdfback::available()) GTEST_SKIP() << "poppler-utils is not installed";
  // The value 1 is landscape and 0 is portrait. At 254 dpi, A4 reads as 2970 by 2100 pixels in
  // landscape. The 100 mm segment is 1000 pixels long and starts at 200, found in rows 490 to 510
  // around its 50 mm height. An image count of zero means the PDF holds no embedded bitmaps. The
  // segments are cleared at the end of each pass so each pass prints a single segment.
  for (const uint8_t orientation : {1, 0}) {
    SCOPED_TRACE(int(orientation));
    w->ChangeOrientation(orientation);
    drawSegment();
    const QString pdf = dir.filePath(orientation ? "landscape.pdf" : "portrait.pdf");
    answerDialog(1, pdf);
    w->Imprimer1->trigger();
    ASSERT_TRUE(script.allAnswersUsed());
    EXPECT_TRUE(script.callsOf("message").empty());
    ASSERT_EQ(script.callsOf("modal").back().text, "Imprimer");

    // Read back at 254 dpi: a pixel is a tenth of a millimetre.
    const QImage img = pdfback::render(pdf, 254, pdf + "-back");
    ASSERT_FALSE(img.isNull());
    EXPECT_NEAR(img.width(), orientation ? 2970 : 2100, 3);
    EXPECT_NEAR(img.height(), orientation ? 2100 : 2970, 3);
    const auto run = pdfback::longestDarkRun(img, 490, 510);
    EXPECT_NEAR(run.second, 1000, 5);
    EXPECT_NEAR(run.first, 200, 5);
    EXPECT_EQ(pdfback::imageCount(pdf), 0);
    w->FirstLayer()->Segments.clear();
  }
}

TEST_F(PrintMenu, TheDialogOffersTheFileChosenLastTime) {
  drawSegment();
  const QString pdf = dir.filePath("first.pdf");
  answerDialog(1, pdf);
  w->Imprimer1->trigger();
  ASSERT_TRUE(QFile::exists(pdf));
  QString offered;
  // The second dialog is cancelled, but before that the callback reads the output file it offers.
  script.queueModal(0, [&offered](QDialog& d) {
    offered = static_cast<QPrintDialog&>(d).printer()->outputFileName();
  });
  w->Imprimer1->trigger();
  EXPECT_EQ(offered, pdf);
}

TEST_F(PrintMenu, AFileThatCannotBeWrittenEndsWithTheErrorBox) {
  drawSegment();
  // The subdirectory does not exist, so writing fails and the error box names the path.
  const QString pdf = dir.filePath("missing/page.pdf");
  answerDialog(1, pdf);
  w->Imprimer1->trigger();
  const auto messages = script.callsOf("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "Impossible d'écrire le fichier « " + pdf.toStdString() + " » !");
  EXPECT_EQ(messages[0].caption, "Erreur");
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintMenu, NoPrinterAndNoFileEndsWithAMessage) {
  drawSegment();
  // An empty output file name with no printer ends with the "no printer" message.
  answerDialog(1, QString());
  w->Imprimer1->trigger();
  const auto messages = script.callsOf("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "Aucune imprimante n'est disponible !");
}

}  // namespace
