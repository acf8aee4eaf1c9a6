#include "uImpression.h"

#include "sheet/layers/uPages.h"
#include "sheet/objects/ucalcul.h"

double PrintScale(int dpi, int ppi) {
  return ppi > 0 ? double(dpi) / ppi : 1.0;
}

void PrintPage(platform::Printer& printer, TPage* first, const platform::Bitmap* paper,
               bool landscape, int ppi) {
  printer.setLandscape(landscape);
  const double s = PrintScale(printer.dotsPerInch(), ppi);
  platform::Canvas& canvas = printer.begin();
  if (paper) {
    // The picture is the page: it keeps the page's true size rather than the paper's.
    canvas.stretchDraw({0, 0, Nearest(paper->width() * s), Nearest(paper->height() * s)}, *paper);
  } else if (first) {
    first->PaintTo(canvas, s);
  }
  printer.end();
}
