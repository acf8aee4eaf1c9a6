#pragma once
// Printing one page: on the system's printers, chosen in the print dialog, or into a PDF file.
// Either way the page is drawn as vectors by a canvas over the device, at its resolution.
#include <memory>
#include <stdexcept>
#include <string>

#include "Canvas.h"

namespace platform {

// A print job that could not start or finish; the text is for the user.
class PrintError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A paper device, A4 unless the user picks another paper, painted from the paper's corner
// (no margins).
class Printer {
 public:
  virtual ~Printer() = default;

  virtual void setLandscape(bool landscape) = 0;
  // Device pixels per inch across the paper: what makes the printed size true.
  virtual int dotsPerInch() const = 0;
  // Starts the job: a canvas over the whole paper, (0, 0) at its top-left corner, in device
  // pixels. PrintError when the device cannot start.
  virtual Canvas& begin() = 0;
  // Ends the job and sends or writes it; PrintError when that fails.
  virtual void end() = 0;
};

// The system's printers; Qt's print dialog also offers printing to a PDF file.
class SystemPrinter : public Printer {
 public:
  static std::unique_ptr<SystemPrinter> create();
  // Shows the print dialog through the dialogs seam; false when cancelled.
  virtual bool choose(const std::string& title) = 0;
};

// A PDF file at `dpi` device pixels per inch, written whole or not at all when the job ends.
std::unique_ptr<Printer> pdfFilePrinter(const std::string& path, int dpi = 1200);

}  // namespace platform
