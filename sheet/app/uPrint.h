#pragma once
// "Fichiers › Imprimer": the print dialog, then the page on paper at its true size.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Bitmap.h"
#include "platform/Printer.h"

class TPage;

class TPrintCommand {
 public:
  struct Deps {
    std::function<TPage*()> firstLayer;
    std::function<uint8_t()> orientation;  // 0 portrait, 1 landscape
    // The paper image while in image mode, else null.
    std::function<const platform::Bitmap*()> paperImage;
  };
  explicit TPrintCommand(Deps deps) : deps_(std::move(deps)) {}
  ~TPrintCommand();

  // Cancelling the dialog changes nothing; a job that fails ends with a message.
  void Imprimer1Click();

 private:
  Deps deps_;
  // Kept from one print to the next: the dialog offers the printer and file chosen last.
  std::unique_ptr<platform::SystemPrinter> printer_;
};
