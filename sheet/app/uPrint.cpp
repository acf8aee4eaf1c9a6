#include "uPrint.h"

#include <memory>

#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "sheet/layers/uImpression.h"

void TPrintCommand::Imprimer1Click() {
  const std::unique_ptr<platform::SystemPrinter> printer = platform::SystemPrinter::create();
  const bool landscape = deps_.orientation() == 1;
  // The dialog shows the paper as it will print; the page's orientation holds whatever is
  // picked there.
  printer->setLandscape(landscape);
  if (!printer->choose("Imprimer")) return;
  try {
    PrintPage(*printer, deps_.firstLayer(), deps_.paperImage(), landscape,
              platform::screenPixelsPerInch());
  } catch (const platform::PrintError& e) {
    platform::dialogs().error(e.what());
  }
}
