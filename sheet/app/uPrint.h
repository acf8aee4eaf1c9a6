#pragma once
// "Fichiers › Imprimer": the print dialog, then the page on paper at its true size.
#include <cstdint>
#include <functional>

#include "platform/Bitmap.h"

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

  // Cancelling the dialog changes nothing; a job that fails ends with a message.
  void Imprimer1Click();

 private:
  Deps deps_;
};
