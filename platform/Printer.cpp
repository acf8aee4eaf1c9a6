/*
 * Implements Printer for the system's printers and for PDF files through one template base. The
 * base owns the QPainter, a VectorTarget over it and the Canvas handed to callers. begin() drops
 * any unfinished job, lets the device open, starts the painter and builds a target and canvas
 * covering the whole paper. end() flushes the target and destroys the canvas and target before
 * ending the painter, then lets the subclass judge the result. Subclasses supply the paint device,
 * the messages and the final step: checking the printer's state, or committing the save file.
 */
#include "Printer.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <optional>

#include "Dialogs.h"
#include "VectorTarget.h"

namespace platform {

namespace {

QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

std::string cannotWrite(const QString& path) {
  return "Impossible d'écrire le fichier « " + path.toStdString() + " » !";
}

// What every paper device shares: A4 without margins, and the job's painter and canvas.
template <class Base>
class PagedPrinter : public Base {
 public:
  void setLandscape(bool landscape) override {
    device().setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  }
  int dotsPerInch() const override { return device().logicalDpiX(); }

  Canvas& begin() override {
    // An earlier job still open is cancelled first, so a second begin() never paints into a job in
    // progress.
    abandon();
    open();
    if (!painter_.begin(&device())) throw PrintError(cannotStart());
    // The full paper in pixels at the device's logical resolution, margins included. For example,
    // A4 portrait at 1200 dpi is about 9921 × 14031.
    const QRect paper = device().pageLayout().fullRectPixels(device().logicalDpiX());
    target_.emplace(painter_, TRect{0, 0, paper.width(), paper.height()});
    canvas_.emplace(*target_);
    return *canvas_;
  }

  void end() override {
    // Without an active painter there is no job, so a repeated end(), or one without begin(), does
    // nothing.
    if (!painter_.isActive()) return;
    // The target is flushed while the painter is still active, and the canvas and target are
    // destroyed before the painter ends, since they draw through it.
    target_->flush();
    canvas_.reset();
    target_.reset();
    finish(painter_.end());
  }

 protected:
  virtual QPagedPaintDevice& device() = 0;
  virtual const QPagedPaintDevice& device() const = 0;
  // Before the painter starts, and the message when it does not.
  virtual void open() {}
  virtual std::string cannotStart() const = 0;
  // After the painter ended (`ended` false when that failed): sends or writes the job.
  virtual void finish(bool ended) = 0;

  // Called from the constructors, so a paper the user picks later in the print dialog overrides
  // A4.
  void prepare() {
    device().setPageSize(QPageSize(QPageSize::A4));
    device().setPageMargins(QMarginsF(0, 0, 0, 0));
  }
  // Drops a job that did not end, sending and writing nothing.
  void abandon() {
    canvas_.reset();
    target_.reset();
    // Only an active painter is cancelled and ended. cancel() lets the device drop the job before
    // the painter's end could send it.
    if (painter_.isActive()) {
      cancel();
      painter_.end();
    }
  }
  virtual void cancel() {}

 private:
  QPainter painter_;
  std::optional<VectorTarget> target_;
  std::optional<Canvas> canvas_;
};

class QtSystemPrinter : public PagedPrinter<SystemPrinter> {
 public:
  // The printer reports its device's resolution, and full-page mode puts (0, 0) at the paper's
  // corner rather than at the printable area.
  QtSystemPrinter() : printer_(QPrinter::HighResolution) {
    printer_.setDocName(QStringLiteral("Zeridaz"));
    printer_.setFullPage(true);
    prepare();
  }
  ~QtSystemPrinter() override { abandon(); }

  bool choose(const std::string& title) override {
    QPrintDialog dialog(&printer_, QApplication::activeWindow());
    dialog.setWindowTitle(qs(title));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // Shown through the dialogs seam so that tests can answer it. Only an Accepted result counts
    // as chosen.
    return dialogs().showModal(dialog) == QDialog::Accepted;
  }

 protected:
  QPagedPaintDevice& device() override { return printer_; }
  const QPagedPaintDevice& device() const override { return printer_; }

  std::string cannotStart() const override {
    if (printer_.outputFormat() == QPrinter::PdfFormat) {
      // PDF output with no file name is reported as no printer being available.
      if (printer_.outputFileName().isEmpty()) return "Aucune imprimante n'est disponible !";
      return cannotWrite(printer_.outputFileName());
    }
    return "Impossible d'imprimer sur « " + printer_.printerName().toStdString() + " » !";
  }

  void cancel() override { printer_.abort(); }

  void finish(bool ended) override {
    // A painter that ended but left the printer in its error state also counts as a failure.
    if (!ended || printer_.printerState() == QPrinter::Error) {
      if (printer_.outputFormat() == QPrinter::PdfFormat)
        throw PrintError(cannotWrite(printer_.outputFileName()));
      throw PrintError("L'impression a échoué !");
    }
  }

 private:
  QPrinter printer_;
};

// The file is written beside its final name and put in place only once whole.
class PdfFilePrinter : public PagedPrinter<Printer> {
 public:
  // file_ is declared before writer_, so it is constructed by the time the writer is given its
  // address.
  PdfFilePrinter(const std::string& path, int dpi) : file_(qs(path)), writer_(&file_) {
    writer_.setCreator(QStringLiteral("Zeridaz"));
    writer_.setResolution(dpi);
    prepare();
  }
  // An unfinished job is abandoned, so its file is never committed.
  ~PdfFilePrinter() override { abandon(); }

 protected:
  QPagedPaintDevice& device() override { return writer_; }
  const QPagedPaintDevice& device() const override { return writer_; }

  void open() override {
    // The file is opened only once. A job begun again after being abandoned reuses the file
    // already open.
    if (!file_.isOpen() && !file_.open(QIODevice::WriteOnly)) throw PrintError(cannotStart());
  }
  std::string cannotStart() const override { return cannotWrite(file_.fileName()); }

  void finish(bool ended) override {
    // commit() puts the finished file in place. When the painter failed, the uncommitted QSaveFile
    // is discarded.
    if (!ended || !file_.commit()) throw PrintError(cannotWrite(file_.fileName()));
  }

 private:
  QSaveFile file_;
  QPdfWriter writer_;
};

}  // namespace

std::unique_ptr<SystemPrinter> SystemPrinter::create() {
  return std::make_unique<QtSystemPrinter>();
}

std::unique_ptr<Printer> pdfFilePrinter(const std::string& path, int dpi) {
  return std::make_unique<PdfFilePrinter>(path, dpi);
}

}  // namespace platform
