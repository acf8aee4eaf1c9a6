#pragma once
// The page on paper at its true size: a page millimetre prints as a millimetre whatever the
// printer's resolution, in portrait and in landscape. The print command and the document
// tool's PDF both go through here.
#include "platform/Bitmap.h"
#include "platform/Printer.h"

class TPage;

// Printer pixels per page pixel: the page was laid out at `ppi` pixels per inch, the printer
// has `dpi` across (its paper width in pixels over that width in inches).
double PrintScale(int dpi, int ppi);

// Turns the paper to the page's orientation, starts the job, paints and ends it. `paper` is the
// image-mode picture, stretched over the page; without one, every visible layer from `first`
// (PaintTo). Raises platform::PrintError when the job cannot start or finish.
void PrintPage(platform::Printer& printer, TPage* first, const platform::Bitmap* paper,
               bool landscape, int ppi);
